// The menu manager: its numbers, the pop-up menus, the menu bar and the
// operations on a command id in a menu, a menu bar and a tool bar at once.
#include "srcedit/menumanager.h"

#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>

#include "helpers/shortcutmenu.h"
#include "srcedit/commandids.h"
#include "srcedit/editorart.h"
#include "srcedit/editorcommands.h"

wxSourceEditorMenuManager::wxSourceEditorMenuManager() = default;

// All parameters are plain ints, so two masks swapped by a caller still compile. Their order here
// is not the order of the menu bar, and each goes to its slot by name, which keeps the
// enumeration's order out of it.
wxSourceEditorMenuManager::wxSourceEditorMenuManager(int menuFlags, int fileMask, int editMask,
                                                     int searchMask, int toolsMask, int insertMask,
                                                     int viewMask, int bookmarksMask, int prefsMask,
                                                     int windowMask, int helpMask, int toolBarMask)
    : m_menuFlags(menuFlags), m_toolBarMask(toolBarMask) {
  m_masks[STE_MENU_FILE] = fileMask;
  m_masks[STE_MENU_EDIT] = editMask;
  m_masks[STE_MENU_VIEW] = viewMask;
  m_masks[STE_MENU_SEARCH] = searchMask;
  m_masks[STE_MENU_TOOLS] = toolsMask;
  m_masks[STE_MENU_INSERT] = insertMask;
  m_masks[STE_MENU_BOOKMARKS] = bookmarksMask;
  m_masks[STE_MENU_PREFS] = prefsMask;
  m_masks[STE_MENU_WINDOW] = windowMask;
  m_masks[STE_MENU_HELP] = helpMask;
}

// Replaces the flags as a whole, so flags set earlier are lost. The Insert mask is not touched and
// keeps the value it had.
void wxSourceEditorMenuManager::PresetForNotebookFrame() {
  m_menuFlags = STE_MENU_NOTEBOOK;
  m_masks[STE_MENU_FILE] = 0x7F;
  m_masks[STE_MENU_EDIT] = 0xD3;
  m_masks[STE_MENU_VIEW] = 0x2F;
  m_masks[STE_MENU_SEARCH] = 3;
  m_masks[STE_MENU_TOOLS] = 0xBF;
  m_masks[STE_MENU_BOOKMARKS] = 1;
  m_masks[STE_MENU_PREFS] = 15;
  m_masks[STE_MENU_WINDOW] = 15;
  m_masks[STE_MENU_HELP] = 1;
  m_toolBarMask = 0x1770;
}

// An index out of range gives 0, which the rest of the class takes as a menu with no items.
int wxSourceEditorMenuManager::GetMenuItemMask(int menu) const {
  return menu >= 0 && menu < STE_MENU__COUNT ? m_masks[menu] : 0;
}

void wxSourceEditorMenuManager::SetMenuItemMask(int menu, int mask) {
  if (menu >= 0 && menu < STE_MENU__COUNT) m_masks[menu] = mask;
}

// --- builder helpers ---

void wxSourceEditorMenuManager::StartGroup(wxMenu* menu) {
  // Called before a group's first item, so that a menu whose earlier groups are all masked out
  // does not open with a separator.
  if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
}

// An unavailable command is still added, but greyed and with the reason in place of its help text.
// SetEditorCommandsEnabled makes the same test, so enabling the editor commands does not bring it
// back.
wxMenuItem* wxSourceEditorMenuManager::AppendItem(wxMenu* menu, int id, const wxString& label,
                                                  const wxString& help, wxItemKind kind,
                                                  const char* artId) {
  wxBitmap bitmap;
  if (artId) bitmap = GetSourceEditorArtBitmap(artId, wxART_MENU);
  // A command whose dialog is not in this program says so where the user looks for it.
  const wxString why = wxSourceEditorUnavailableHelp(id);
  wxMenuItem* item = NewItemWithBitmap(menu, id, label, why.empty() ? help : why, kind, bitmap);
  menu->Append(item);
  if (!why.empty()) item->Enable(false);
  return item;
}

// A menu given by the caller stays the caller's and is returned even when empty. One made by the
// builder is deleted if nothing was added, and the null result tells the caller to leave out its
// title.
wxMenu* wxSourceEditorMenuManager::FinishMenu(wxMenu* made, wxMenu* given) {
  if (given) return given;
  if (made->GetMenuItemCount() == 0) {
    delete made;
    return nullptr;
  }
  return made;
}

// Sets the bitmap before the item joins a menu, as some ports ignore a later one. The item is not
// appended here; the caller does that, and the menu then owns it.
wxMenuItem* wxSourceEditorMenuManager::NewItemWithBitmap(wxMenu* menu, int id,
                                                         const wxString& label,
                                                         const wxString& help, wxItemKind kind,
                                                         const wxBitmap& bitmap) {
  auto* item = new wxMenuItem(menu, id, label, help, kind);
  // GTK draws no bitmap beside a check or radio item.
  if (bitmap.IsOk() && kind == wxITEM_NORMAL) item->SetBitmap(bitmap);
  return item;
}

// Builds every menu whose mask is not zero and leaves null in the other slots. A builder may
// return null as well, so callers test each slot. The menus belong to the caller until it attaches
// them to a bar or a parent menu.
void wxSourceEditorMenuManager::BuildAllMenus(wxMenu* menus[STE_MENU__COUNT]) {
  wxSourceEditorArtProvider::Install();
  for (int i = 0; i < STE_MENU__COUNT; ++i) menus[i] = nullptr;
  if (m_masks[STE_MENU_FILE]) menus[STE_MENU_FILE] = BuildFileMenu(nullptr);
  if (m_masks[STE_MENU_EDIT]) menus[STE_MENU_EDIT] = BuildEditMenu(nullptr);
  if (m_masks[STE_MENU_SEARCH]) menus[STE_MENU_SEARCH] = BuildSearchMenu(nullptr);
  if (m_masks[STE_MENU_TOOLS]) menus[STE_MENU_TOOLS] = BuildToolsMenu(nullptr);
  if (m_masks[STE_MENU_INSERT]) menus[STE_MENU_INSERT] = BuildInsertMenu(nullptr);
  if (m_masks[STE_MENU_VIEW]) menus[STE_MENU_VIEW] = BuildViewMenu(nullptr);
  if (m_masks[STE_MENU_BOOKMARKS]) menus[STE_MENU_BOOKMARKS] = BuildBookmarksMenu(nullptr);
  if (m_masks[STE_MENU_PREFS]) menus[STE_MENU_PREFS] = BuildPreferencesMenu(nullptr);
  if (m_masks[STE_MENU_WINDOW]) menus[STE_MENU_WINDOW] = BuildWindowMenu(nullptr);
  if (m_masks[STE_MENU_HELP]) menus[STE_MENU_HELP] = BuildHelpMenu(nullptr);
}

namespace {

// Ties a mask index to the submenu's id and its title. Each row has either a stock id or a
// literal, never both. The literals are only marked for translation here, and TitleOf translates
// them when a menu is made.
struct MenuTitle {
  int index;
  int submenuId;
  int stockId;  // 0: the literal
  const char* literal;
};

// The menu bar's order; the editor pop-up's submenus follow it too.
const MenuTitle kMenuTitles[] = {
    {STE_MENU_FILE, ID_SREDIT_MENU_FILE, wxID_FILE, nullptr},
    {STE_MENU_EDIT, ID_SREDIT_MENU_EDIT, wxID_EDIT, nullptr},
    {STE_MENU_VIEW, ID_SREDIT_MENU_VIEW, 0, wxTRANSLATE("&View")},
    {STE_MENU_SEARCH, ID_SREDIT_MENU_SEARCH, 0, wxTRANSLATE("&Search")},
    {STE_MENU_TOOLS, ID_SREDIT_MENU_TOOLS, 0, wxTRANSLATE("&Tools")},
    {STE_MENU_INSERT, ID_SREDIT_MENU_INSERT, 0, wxTRANSLATE("&Insert")},
    {STE_MENU_BOOKMARKS, ID_SREDIT_MENU_BOOKMARKS, 0, wxTRANSLATE("&Bookmarks")},
    {STE_MENU_PREFS, ID_SREDIT_MENU_PREFS, wxID_PREFERENCES, nullptr},
    {STE_MENU_WINDOW, ID_SREDIT_MENU_WINDOW, 0, wxTRANSLATE("&Window")},
    {STE_MENU_HELP, ID_SREDIT_MENU_HELP, wxID_HELP, nullptr},
};

wxString TitleOf(const MenuTitle& title) {
  return title.stockId ? wxGetStockLabel(title.stockId, wxSTOCK_WITH_MNEMONIC)
                       : wxGetTranslation(title.literal);
}

}  // namespace

// Tells from mask and flags alone whether a menu would get items, so that a title can stand before
// its menu is built. It has to change along with the builders: a bit counted here that adds no
// item gives a title with an empty menu.
bool wxSourceEditorMenuManager::MenuHasItems(int menu, bool forFrame) const {
  const int mask = GetMenuItemMask(menu);
  const bool frame = forFrame || HasMenuFlag(STE_MENU_FRAME);
  const bool writable = !HasMenuFlag(STE_MENU_READONLY);
  switch (menu) {
    case STE_MENU_FILE:  // Exit stands in a frame's File menu whatever else does
      // Mask 0x04 alone gives 0 against 0x7B, so such a File menu appears only in a frame, where
      // Exit fills it.
      return mask && ((mask & 0x7B) || frame);
    case STE_MENU_EDIT:    // Select All is always there
    case STE_MENU_WINDOW:  // and Close
      return mask != 0;
    // Bit 0x20 counts only in a frame: mask 0x20 alone gives no View menu in an editor's pop-up,
    // while 0x21 does.
    case STE_MENU_VIEW: return (mask & 0x1F) || ((mask & 0x20) && frame);
    case STE_MENU_SEARCH: return (mask & 0x03) != 0;
    // Read-only drops Tools and Insert whatever their masks say. Bit 0x40 is not counted: mask
    // 0x40 alone gives no Tools menu.
    case STE_MENU_TOOLS: return writable && (mask & 0xBF);
    case STE_MENU_INSERT: return writable && (mask & 0x03);
    case STE_MENU_BOOKMARKS:
    // Both need bit 0x01, but Help also needs a frame.
    case STE_MENU_HELP: return (mask & 0x01) && (menu == STE_MENU_BOOKMARKS || frame);
    case STE_MENU_PREFS: return (mask & 0x0F) != 0;
    default: return false;
  }
}

// Returns null while the bar still has menus waiting to be filled, and the command functions below
// then treat it as no bar at all. A state or label set in that time is not kept for later, so it
// has to be set again once the menus are filled.
wxMenuBar* wxSourceEditorMenuManager::ReadyMenuBar(wxMenuBar* menuBar) {
  auto* bar = dynamic_cast<wxMenuBarHack*>(menuBar);
  return bar && bar->HasMenusToFill() ? nullptr : menuBar;
}

// Fills one waiting menu when its turn comes. FillMenuBar has returned by then, so the frame flag
// it was asked for is raised again around the builder and dropped afterwards. A flag that was
// already set is left in place.
void wxSourceEditorMenuManager::BuildMenuInto(int index, wxMenu* menu, bool forFrame) {
  const bool setFrame = forFrame && !HasMenuFlag(STE_MENU_FRAME);
  if (setFrame) m_menuFlags |= STE_MENU_FRAME;
  wxSourceEditorArtProvider::Install();
  switch (index) {
    case STE_MENU_FILE: BuildFileMenu(menu); break;
    case STE_MENU_EDIT: BuildEditMenu(menu); break;
    case STE_MENU_VIEW: BuildViewMenu(menu); break;
    case STE_MENU_SEARCH: BuildSearchMenu(menu); break;
    case STE_MENU_TOOLS: BuildToolsMenu(menu); break;
    case STE_MENU_INSERT: BuildInsertMenu(menu); break;
    case STE_MENU_BOOKMARKS: BuildBookmarksMenu(menu); break;
    case STE_MENU_PREFS: BuildPreferencesMenu(menu); break;
    case STE_MENU_WINDOW: BuildWindowMenu(menu); break;
    case STE_MENU_HELP: BuildHelpMenu(menu); break;
    default: break;
  }
  if (setFrame) m_menuFlags &= ~STE_MENU_FRAME;
}

bool wxSourceEditorMenuManager::FillMenuBar(wxMenuBar* menuBar, bool forFrame) {
  if (!menuBar) return false;
  // The result is judged by growth, so a bar that had menus before the call still gives false if
  // none is added.
  const size_t before = menuBar->GetMenuCount();
  if (auto* waiting = dynamic_cast<wxMenuBarHack*>(menuBar)) {
    // Some 150 items with their pictures are a good part of a new window's
    // making, and none is seen before a menu opens: the titles stand now.
    for (const MenuTitle& title : kMenuTitles) {
      if (!m_masks[title.index] || !MenuHasItems(title.index, forFrame)) continue;
      const int index = title.index;
      // The callback keeps a pointer to this manager, which must outlive the waiting menus. It
      // reads masks and flags when it runs, so a mask changed meanwhile alters the items but not
      // the title already placed.
      waiting->AppendWaitingMenu(TitleOf(title), [this, index, forFrame](wxMenu* menu) {
        BuildMenuInto(index, menu, forFrame);
      });
    }
    return menuBar->GetMenuCount() > before;
  }
  const bool setFrame = forFrame && !HasMenuFlag(STE_MENU_FRAME);
  if (setFrame) m_menuFlags |= STE_MENU_FRAME;
  wxMenu* menus[STE_MENU__COUNT];
  BuildAllMenus(menus);
  // The bar's order comes from kMenuTitles, not from the order in which BuildAllMenus builds.
  // Append hands each menu to the bar.
  for (const MenuTitle& title : kMenuTitles)
    if (menus[title.index]) menuBar->Append(menus[title.index], TitleOf(title));
  if (setFrame) m_menuFlags &= ~STE_MENU_FRAME;
  return menuBar->GetMenuCount() > before;
}

// Hangs each menu that has items as a submenu with a separator between neighbours, and one before
// the first if the given menu already holds items. With nothing to show and no menu given, the
// result is null.
wxMenu* wxSourceEditorMenuManager::BuildEditorPopup(wxMenu* given) {
  wxMenu* menu = given ? given : new wxMenu;
  wxMenu* menus[STE_MENU__COUNT];
  BuildAllMenus(menus);
  for (const MenuTitle& title : kMenuTitles) {
    if (!menus[title.index]) continue;
    if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
    menu->Append(title.submenuId, TitleOf(title), menus[title.index]);
  }
  return FinishMenu(menu, given);
}

wxMenu* wxSourceEditorMenuManager::BuildSplitterPopup(wxMenu* given) {
  wxMenu* menu = given ? given : new wxMenu;
  // Adjacent radio items form one group, so the three exclude each other. A separator or plain
  // item between them would split the group.
  menu->AppendRadioItem(ID_SREDIT_UNSPLIT, _("&Unsplit editor"), _("Unsplit the editor"));
  menu->AppendRadioItem(ID_SREDIT_SPLIT_HORIZONTAL, _("Split editor &horizontally"),
                        _("Split editor horizontally"));
  menu->AppendRadioItem(ID_SREDIT_SPLIT_VERTICAL, _("Split editor &vertically"),
                        _("Split editor vertically"));
  return menu;
}

wxMenu* wxSourceEditorMenuManager::BuildNotebookPopup(wxMenu* given) {
  wxMenu* menu = given ? given : new wxMenu;
  menu->Append(wxID_NEW, _("&Add empty page"));
  menu->Append(wxID_OPEN, _("&Open file(s)..."));
  menu->Append(ID_SREDIT_SAVE_ALL, _("&Save all files"));
  menu->AppendSeparator();
  menu->Append(ID_SREDIT_PREVIOUS_PAGE, _("Previous page"));
  menu->Append(ID_SREDIT_NEXT_PAGE, _("Next page"));
  // This submenu and the one for closing a page start empty; no page is listed here.
  menu->Append(ID_SREDIT_MENU_GOTO_PAGE, _("Goto page"), new wxMenu);
  menu->AppendSeparator();
  menu->Append(ID_SREDIT_CLOSE_PAGE, _("Close current page"));
  menu->Append(ID_SREDIT_CLOSE_ALL, _("Close all pages..."));
  menu->Append(ID_SREDIT_MENU_CLOSE_PAGE, _("Close page"), new wxMenu);
  menu->AppendSeparator();
  // Only this item goes through AppendItem, which greys it if its dialog is unavailable.
  AppendItem(menu, ID_SREDIT_WINDOWS, _("&Windows..."), _("Manage opened windows"));
  return menu;
}

// --- command states ---

void wxSourceEditorMenuManager::SetEditorCommandsEnabled(bool enable, wxMenu* menu,
                                                         wxMenuBar* menuBar, wxToolBar* toolBar) {
  // The state is remembered as well as applied. Enabling turns on Undo, Paste and the rest without
  // asking the editor whether they apply now, so any finer state has to be set after this call.
  m_editorCommandsEnabled = enable;
  auto set = [&](int id) {
    // A command whose dialog this program lacks stays off.
    EnableCommand(menu, menuBar, toolBar, id, enable && wxSourceEditorUnavailableHelp(id).empty());
  };
  // Both ends of the preference range are included.
  for (int id = ID_SREDIT_PREF_FIRST; id <= ID_SREDIT_PREF_LAST; ++id) set(id);
  for (int id : m_extraIds) set(id);
  // An id missing from a menu or tool bar does no harm, because EnableCommand looks it up first.
  // wxID_NEW and wxID_OPEN are not in this list, which leaves them usable without an editor.
  static const int kIds[] = {
      wxID_SAVE,
      wxID_SAVEAS,
      ID_SREDIT_SAVE_ALL,
      ID_SREDIT_CLOSE_PAGE,
      ID_SREDIT_CLOSE_ALL,
      ID_SREDIT_PROPERTIES,
      wxID_PRINT,
      wxID_PREVIEW,
      wxID_PRINT_SETUP,
      ID_SREDIT_PAGE_SETUP,
      ID_SREDIT_PRINT_OPTIONS,
      wxID_CUT,
      wxID_COPY,
      ID_SREDIT_COPY_PRIMARY,
      wxID_PASTE,
      ID_SREDIT_PASTE_RECT,
      wxID_SELECTALL,
      wxID_FIND,
      ID_SREDIT_FIND_NEXT,
      ID_SREDIT_FIND_DOWN,
      wxID_REPLACE,
      ID_SREDIT_GOTO_LINE,
      wxID_UNDO,
      wxID_REDO,
      ID_SREDIT_UPPERCASE,
      ID_SREDIT_INCREASE_INDENT,
      ID_SREDIT_DECREASE_INDENT,
      ID_SREDIT_LINES_JOIN,
      ID_SREDIT_LINES_SPLIT,
      ID_SREDIT_TABS_TO_SPACES,
      ID_SREDIT_SPACES_TO_TABS,
      ID_SREDIT_CONVERT_EOL,
      ID_SREDIT_TRAILING_WHITESPACE,
      ID_SREDIT_FOLDS_TOGGLE_CURRENT,
      ID_SREDIT_FOLDS_COLLAPSE_LEVEL,
      ID_SREDIT_FOLDS_EXPAND_LEVEL,
      ID_SREDIT_FOLDS_COLLAPSE_ALL,
      ID_SREDIT_FOLDS_EXPAND_ALL,
      ID_SREDIT_BOOKMARK_TOGGLE,
      ID_SREDIT_BOOKMARK_FIRST,
      ID_SREDIT_BOOKMARK_PREVIOUS,
      ID_SREDIT_BOOKMARK_NEXT,
      ID_SREDIT_BOOKMARK_LAST,
      ID_SREDIT_BOOKMARK_CLEAR,
      ID_SREDIT_SHOW_PREF_DIALOG,
      ID_SREDIT_SAVE_PREFERENCES,
      ID_SREDIT_UNSPLIT,
      ID_SREDIT_SPLIT_HORIZONTAL,
      ID_SREDIT_SPLIT_VERTICAL,
  };
  for (int id : kIds) set(id);
}

// Any of the three targets may be null. Each is searched before it is changed, because wxWidgets
// asserts on an unknown menu id. The result is true if at least one target has the command.
bool wxSourceEditorMenuManager::EnableCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar,
                                              int id, bool enable) {
  menuBar = ReadyMenuBar(menuBar);
  bool found = false;
  if (menu && menu->FindItem(id)) {
    menu->Enable(id, enable);
    found = true;
  }
  if (menuBar && menuBar->FindItem(id)) {
    menuBar->Enable(id, enable);
    found = true;
  }
  if (toolBar && toolBar->FindById(id)) {
    toolBar->EnableTool(id, enable);
    found = true;
  }
  return found;
}

bool wxSourceEditorMenuManager::CheckCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar,
                                             int id, bool check) {
  menuBar = ReadyMenuBar(menuBar);
  bool found = false;
  if (menu) {
    wxMenuItem* item = menu->FindItem(id);
    if (item) {
      // Checking a plain item would assert, so it is left as it is but still counts as found.
      if (item->IsCheckable()) item->Check(check);
      found = true;
    }
  }
  if (menuBar) {
    wxMenuItem* item = menuBar->FindItem(id);
    if (item) {
      if (item->IsCheckable()) item->Check(check);
      found = true;
    }
  }
  if (toolBar && toolBar->FindById(id)) {
    // ToggleTool sends no command event, so setting the state does not run the command.
    toolBar->ToggleTool(id, check);
    found = true;
  }
  return found;
}

// Takes no tool bar, so a tool with this id keeps its label. As with the states, a bar still
// waiting for its menus is passed over and does not count as found.
bool wxSourceEditorMenuManager::SetCommandLabel(wxMenu* menu, wxMenuBar* menuBar, int id,
                                                const wxString& label) {
  menuBar = ReadyMenuBar(menuBar);
  bool found = false;
  if (menu && menu->FindItem(id)) {
    menu->SetLabel(id, label);
    found = true;
  }
  if (menuBar && menuBar->FindItem(id)) {
    menuBar->SetLabel(id, label);
    found = true;
  }
  return found;
}
