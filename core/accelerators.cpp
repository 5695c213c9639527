/*
 * Fills keyboard tables for the main window and the viewers, and fits a loaded menu bar to the
 * build, the window mode and the installed tools. Keys and menu items never refer to each other
 * directly: both use the same command id, either a stock id or one looked up from an XRC name, so
 * a name must be spelled alike in the tables, in the menu resource and in the lookups here. The
 * key tables are appended in priority order. Two small helpers at the end empty a menu without
 * destroying its submenus and copy a list of pointers.
 */
#include "core/accelerators.h"

#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/icons.h"
#include "core/messages.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"

namespace {

// One key binding. The command is held as an XRC name where it has one, so the constant tables
// need no id lookup until a table is actually built.
struct KeyRow {
  int flags;
  int keyCode;
  int stockId;  // used when name is null
  const char* name;
};

void Append(wxAcceleratorArray& entries, int flags, int keyCode, int id) {
  entries.Add(wxAcceleratorEntry(flags, keyCode, id));
}

// Turns the rows into entries in table order, which has to be kept because an earlier row beats a
// later one with the same key. A row with a name ignores its stockId, which is why those rows
// carry 0 there.
void AppendRows(wxAcceleratorArray& entries, const KeyRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const KeyRow& row = rows[i];
    const int id = row.name ? wxXmlResource::GetXRCID(row.name) : row.stockId;
    Append(entries, row.flags, row.keyCode, id);
  }
}

// Commands listed without keys: the key of each comes from StandardAcceleratorFor when the main
// table is built.
const int kStandardRows[] = {wxID_CUT,       wxID_COPY,       wxID_PASTE,    wxID_HELP,
                             wxID_OPEN,      wxID_PRINT,      wxID_PREVIEW,  wxID_ICONIZE_FRAME,
                             wxID_SELECTALL, wxID_PROPERTIES, wxID_BACKWARD, wxID_FORWARD,
                             wxID_ABOUT};

// Space and Insert are bound twice on purpose: the first row that matches
// wins, so the second rows only name the command for menu texts and tips.
const KeyRow kBeforeTools[] = {
    {wxACCEL_CTRL, 'T', 0, "tab"},
    {wxACCEL_NORMAL, WXK_SPACE, wxID_UNDERLINE, nullptr},
    {wxACCEL_NORMAL, WXK_INSERT, wxID_UNDERLINE, nullptr},
    {wxACCEL_NORMAL, WXK_SPACE, 0, "selection_toggle"},
    {wxACCEL_NORMAL, WXK_INSERT, 0, "selection_toggle"},
};

// The rows that come after the Ctrl+digit keys of the tools. A key bound both to a tool and here
// would go to the tool.
const KeyRow kAfterTools[] = {
    {wxACCEL_NORMAL, WXK_F2, 0, "rename"},
    {wxACCEL_NORMAL, WXK_F3, 0, "view"},
    {wxACCEL_NORMAL, WXK_F4, 0, "edit"},
    {wxACCEL_NORMAL, WXK_F5, 0, "file_copy"},
    {wxACCEL_NORMAL, WXK_F6, 0, "file_renmov"},
    {wxACCEL_NORMAL, WXK_F7, 0, "mkdir"},
    {wxACCEL_NORMAL, WXK_F8, wxID_CLEAR, nullptr},
    {wxACCEL_NORMAL, WXK_F9, 0, "pulldown"},
    {wxACCEL_NORMAL, WXK_F10, wxID_EXIT, nullptr},
    {wxACCEL_NORMAL, WXK_F11, 0, "view_fullscreen"},
    {wxACCEL_NORMAL, WXK_F12, 0, "usermenu"},
    {wxACCEL_SHIFT, WXK_F4, 0, "mkfile_text"},
    {wxACCEL_SHIFT, WXK_F9, 0, "save_config"},
    {wxACCEL_SHIFT, WXK_F10, 0, "network_nethood"},
    {wxACCEL_SHIFT, WXK_F12, 0, "usermenu_new"},
    {wxACCEL_CTRL, WXK_F1, 0, "left_toggle"},
    {wxACCEL_CTRL, WXK_F2, 0, "right_toggle"},
    {wxACCEL_CTRL, WXK_F3, wxID_VIEW_SORTNAME, nullptr},
    {wxACCEL_CTRL, WXK_F4, wxID_VIEW_SORTTYPE, nullptr},
    {wxACCEL_CTRL, WXK_F5, wxID_VIEW_SORTDATE, nullptr},
    {wxACCEL_CTRL, WXK_F6, wxID_VIEW_SORTSIZE, nullptr},
    {wxACCEL_CTRL, WXK_F7, 0, "sort_none"},
    {wxACCEL_CTRL, WXK_F9, wxID_PREFERENCES, nullptr},
    {wxACCEL_ALT, WXK_F1, 0, "left_drive"},
    {wxACCEL_ALT, WXK_F2, 0, "right_drive"},
    {wxACCEL_ALT, WXK_F3, 0, "int_view"},
    {wxACCEL_ALT, WXK_F4, 0, "int_edit"},
    {wxACCEL_ALT, WXK_F5, 0, "file_compress"},
    {wxACCEL_ALT, WXK_F7, 0, "cmd_find"},
    {wxACCEL_ALT, WXK_F8, 0, "cmd_history"},
    {wxACCEL_ALT, WXK_F9, 0, "file_decompress"},
    {wxACCEL_ALT, WXK_F10, 0, "cmd_tree"},
    {wxACCEL_SHIFT, WXK_RETURN, 0, "file_open"},
    {wxACCEL_CTRL, WXK_RETURN, wxID_APPLY, nullptr},
    {wxACCEL_NORMAL, WXK_RETURN, 0, "file_openexplore"},
    {wxACCEL_NORMAL, WXK_DELETE, wxID_CLEAR, nullptr},
    {wxACCEL_CTRL, 'F', 0, "ftp_connect"},
    {wxACCEL_CTRL, '=', 0, "panel_clone"},
    {wxACCEL_CTRL, 'U', 0, "panel_swap"},
    {wxACCEL_CTRL, 'D', 0, "fav_add"},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'D', 0, "fav_edit"},
    {wxACCEL_CTRL, WXK_PAGEDOWN, wxID_DOWN, nullptr},
    {wxACCEL_CTRL, WXK_PAGEUP, wxID_UP, nullptr},
    {wxACCEL_NORMAL, WXK_BACK, wxID_UP, nullptr},
    {wxACCEL_CTRL, WXK_HOME, wxID_HOME, nullptr},
    {wxACCEL_CTRL, '\\', wxID_HOME, nullptr},
    {wxACCEL_CTRL, 'N', 0, "mkfile_text"},
    {wxACCEL_ALT | wxACCEL_SHIFT, WXK_F4, 0, "int_mkfile_text"},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'N', wxID_NEW, nullptr},
    {wxACCEL_NORMAL, WXK_NUMPAD_ADD, wxID_ADD, nullptr},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'C', 0, "copy_full"},
    {wxACCEL_SHIFT, WXK_NUMPAD_ADD, 0, "copy_full"},
    {wxACCEL_CTRL, WXK_NUMPAD_ADD, wxID_SELECTALL, nullptr},
    {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT, nullptr},
    {wxACCEL_CTRL, WXK_INSERT, wxID_COPY, nullptr},
    {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE, nullptr},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'A', 0, "selection_none"},
    {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, 0, "selection_none"},
    {wxACCEL_NORMAL, WXK_NUMPAD_SUBTRACT, wxID_REMOVE, nullptr},
    {wxACCEL_NORMAL, WXK_NUMPAD_MULTIPLY, 0, "selection_inv"},
    {wxACCEL_SHIFT, '*', 0, "selection_inv"},
    {wxACCEL_CTRL, 'L', 0, "pane_info"},
    // Bound twice: the first row wins, as with Space and Insert.
    {wxACCEL_CTRL, 'Q', 0, "quick_key"},
    {wxACCEL_CTRL, 'Q', 0, "mode_quick"},
    {wxACCEL_ALT, WXK_HOME, 0, "folder"},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'O', 0, "dir_cmd"},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'X', 0, "explorer"},
    {wxACCEL_CTRL, 'Z', wxID_UNDO, nullptr},
    {wxACCEL_CTRL, 'M', 0, "disk_mount"},
    {wxACCEL_CTRL, 'J', 0, "disk_eject"},
    {wxACCEL_CTRL, 'S', wxID_SAVEAS, nullptr},
    {wxACCEL_CTRL, WXK_TAB, 0, "ctrltab"},
    {wxACCEL_CTRL | wxACCEL_SHIFT, WXK_TAB, 0, "ctrltab"},
};

// Finds an item by its XRC name, or gives null when the bar has none, so callers test the result
// or pass it to a function that accepts null. When asked, it also reports the menu that directly
// holds the item, which may be a submenu.
wxMenuItem* FindBarItem(wxMenuBar* menuBar, const char* name, wxMenu** menu = nullptr) {
  return menuBar->FindItem(wxXmlResource::GetXRCID(name), menu);
}

// A label is a format with the product name as its one argument. Only the
// first "%s" is replaced: a label is never a format of anything else, and a
// stray conversion must not reach a printf-style call.
wxString FormatWithAppName(const wxString& text) {
  wxString result = text;
  result.Replace("%s", GetVersionString(VERSION_PRODUCT), false);
  return result;
}

}  // namespace

// The XRC name for a tool's zero-based index: 0 gives "dlltool0". An index at or past
// TOOL_COMMAND_COUNT gives an empty string, so callers limit their count first.
wxString GetToolCommandName(size_t index) {
  if (index >= TOOL_COMMAND_COUNT) return wxString();
  return wxString::Format("dlltool%d", static_cast<int>(index));
}

// Binds Ctrl and a digit to each tool. The digit is one more than the index: index 2 gets Ctrl+3
// and the command "dlltool2", the same id AddToolMenuItems gives that tool's menu item.
void AddToolAccelerators(wxAcceleratorArray& entries, size_t count) {
  // Only the reserved "dlltool" ids reach a tool: a row past them would
  // name a command nobody handles.
  const size_t limit = TOOL_COMMAND_COUNT;
  if (count > limit) count = limit;
  for (size_t i = 0; i < count; ++i)
    Append(entries, wxACCEL_CTRL, '1' + static_cast<int>(i),
           wxXmlResource::GetXRCID(GetToolCommandName(i)));
}

// Appends to whatever entries already holds and does not clear it, so rows put there earlier take
// precedence. A null or empty tools list adds no tool keys.
void BuildMainAccelerators(wxAcceleratorArray& entries, bool mdi,
                           const std::vector<wxVersionInfoEx>* tools) {
  for (int id : kStandardRows) {
    wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    Append(entries, entry.GetFlags(), entry.GetKeyCode(), id);
  }
  Append(entries, wxACCEL_CTRL, 'R', wxID_REFRESH);
  // Outside MDI there is no child window to close, so Ctrl+W leaves the program;
  // PrepareMainMenuBar drops the Close item under the same condition.
  Append(entries, wxACCEL_CTRL, 'W', mdi ? wxID_CLOSE : wxID_EXIT);
  AppendRows(entries, kBeforeTools, WXSIZEOF(kBeforeTools));
  if (tools && !tools->empty()) AddToolAccelerators(entries, tools->size());
  AppendRows(entries, kAfterTools, WXSIZEOF(kAfterTools));
}

// The keys of a viewer window, also appended without clearing. Find and replace each get their
// standard key and a function key. With noReplace set, neither replace key is bound, so F4 stays
// free.
void BuildViewerAccelerators(wxAcceleratorArray& entries, bool noReplace) {
  const wxAcceleratorEntry find = StandardAcceleratorFor(wxID_FIND);
  Append(entries, find.GetFlags(), find.GetKeyCode(), wxID_FIND);
  Append(entries, wxACCEL_NORMAL, WXK_F7, wxID_FIND);
  const int next = wxXmlResource::GetXRCID("find_next");
  const int prev = wxXmlResource::GetXRCID("find_prev");
  Append(entries, wxACCEL_NORMAL, WXK_F3, next);
  Append(entries, wxACCEL_SHIFT, WXK_F3, prev);
  Append(entries, wxACCEL_SHIFT, WXK_F7, prev);
  Append(entries, wxACCEL_CTRL, 'G', wxXmlResource::GetXRCID("goto"));
  if (!noReplace) {
    const wxAcceleratorEntry replace = StandardAcceleratorFor(wxID_REPLACE);
    Append(entries, replace.GetFlags(), replace.GetKeyCode(), wxID_REPLACE);
    Append(entries, wxACCEL_NORMAL, WXK_F4, wxID_REPLACE);
  }
}

void ApplyMenuBarAccelerators(wxMenuBar* menuBar, const wxAcceleratorArray& entries) {
  if (menuBar) SetMenuBarAcceleratorTable(menuBar, entries);
}

// Gives the sort, refresh and pane items a help text made from their stock label. Items the bar
// does not hold are passed over.
void SetStockMenuHelp(wxMenuBar* menuBar) {
  // Looked up once, on the first call, and not at program start; the id of an XRC name stays the
  // same for the whole run.
  static const int kXrcIds[] = {wxXmlResource::GetXRCID("sort_none"), wxID_REFRESH,
                                wxXmlResource::GetXRCID("pane_info"),
                                wxXmlResource::GetXRCID("mode_quick")};
  const int ids[] = {wxID_VIEW_SORTNAME, wxID_VIEW_SORTTYPE, wxID_VIEW_SORTDATE, wxID_VIEW_SORTSIZE,
                     kXrcIds[0],         kXrcIds[1],         kXrcIds[2],         kXrcIds[3]};
  if (!menuBar) return;
  for (int id : ids) {
    // The range runs from wxID_LOWEST up to but not including wxID_HIGHEST. Of the four ids taken
    // from kXrcIds, wxID_REFRESH is the one that passes.
    if (id < wxID_LOWEST || id > wxID_HIGHEST - 1) continue;  // XRC ids have no stock label
    if (wxMenuItem* item = menuBar->FindItem(id))
      item->SetHelp(GetStockMenuLabel(id, STOCK_LABEL_NO_ELLIPSIS));
  }
}

// Works on the full label, not its plain text, so the mnemonic and the key shown after the tab
// survive. Null is accepted, so a failed lookup can be passed straight in.
void FormatMenuLabelWithAppName(wxMenuItem* item) {
  if (item) item->SetItemLabel(FormatWithAppName(item->GetItemLabel()));
}

void FormatMenuHelpWithAppName(wxMenuItem* item) {
  if (item) item->SetHelp(FormatWithAppName(item->GetHelp()));
}

// Adds one item per tool, up to the same limit as the accelerators; the menu takes ownership of
// the items. A negative position appends. Otherwise the tools go in as a block in their own order:
// with position 3, three tools land at 3, 4 and 5. Numbering starts at 1, so the number shown
// matches the tool's Ctrl+digit key.
void AddToolMenuItems(wxMenu* menu, const std::vector<wxVersionInfoEx>& tools, bool numbering,
                      int position) {
  if (!menu) return;
  const size_t limit = TOOL_COMMAND_COUNT;
  const size_t count = tools.size() < limit ? tools.size() : limit;
  for (size_t i = 0; i < count; ++i) {
    const wxVersionInfoEx& tool = tools[i];
    const int id = wxXmlResource::GetXRCID(GetToolCommandName(i));
    const wxString label =
        numbering ? MakeMruMenuLabel(static_cast<int>(i) + 1, tool.displayName) : tool.displayName;
    wxMenuItem* item = new wxMenuItem(menu, id, label, tool.description);
    if (tool.bitmap.IsOk()) item->SetBitmap(tool.bitmap);
    if (position < 0)
      menu->Append(item);
    else
      menu->Insert(static_cast<size_t>(position) + i, item);
  }
}

// Run this once for each freshly loaded bar: a second call would append the separator and the tool
// items again. Items are looked up one by one, and a missing one is skipped.
void PrepareMainMenuBar(wxMenuBar* menuBar, bool mdi, const std::vector<wxVersionInfoEx>* tools) {
  if (!menuBar) return;
  const wxString website = GetVersionString(VERSION_WEBSITE);
  // The pages' addresses; a build that names no site leaves the help to
  // the items' state, which says why they are off.
  if (!website.empty()) {
    if (wxMenuItem* item = FindBarItem(menuBar, "help_website")) item->SetHelp(website);
    if (wxMenuItem* item = FindBarItem(menuBar, "help_changelog"))
      item->SetHelp(website + "/changelog");
  }
  if (wxMenuItem* item = FindBarItem(menuBar, "disk_mount")) item->SetHelp(GetMessageText(225));
  if (wxMenuItem* item = FindBarItem(menuBar, "disk_eject")) item->SetHelp(GetMessageText(226));
  if (wxMenuItem* item = FindBarItem(menuBar, "tree")) item->SetHelp(GetMessageText(6));

  FormatMenuLabelWithAppName(FindBarItem(menuBar, "help_website"));
  FormatMenuHelpWithAppName(FindBarItem(menuBar, "help_update"));
  if (wxMenuItem* item = menuBar->FindItem(wxID_NEW)) {
    FormatMenuLabelWithAppName(item);
    FormatMenuHelpWithAppName(item);
  }

  if (!mdi) {
    wxMenu* menu = nullptr;
    // Destroy removes the item and deletes it, and it must be called on the menu that holds the
    // item, hence the lookup through the out parameter.
    if (menuBar->FindItem(wxID_CLOSE, &menu) && menu) menu->Destroy(wxID_CLOSE);
  }
  // "file_associate" stays: on this system it is the desktop's open-with
  // choice, which every version offers.

  wxMenu* linkMenu = nullptr;
  // The menu holding "link_server" is dropped whole. The search compares top-level menus, because
  // the bar can remove a menu only by its index there.
  if (FindBarItem(menuBar, "link_server", &linkMenu) && linkMenu) {
    for (size_t i = 0; i < menuBar->GetMenuCount(); ++i) {
      if (menuBar->GetMenu(i) != linkMenu) continue;
      // Remove hands the menu back to the caller, so it is deleted here. The loop must then stop:
      // linkMenu dangles and the later menus have moved down by one.
      delete menuBar->Remove(i);
      break;
    }
  }

  SetStockMenuHelp(menuBar);

  if (tools && !tools->empty()) {
    wxMenu* toolMenu = nullptr;
    // The tools go at the end of whichever menu holds "cmd_tasklist", set off by a separator.
    if (FindBarItem(menuBar, "cmd_tasklist", &toolMenu) && toolMenu) {
      toolMenu->AppendSeparator();
      AddToolMenuItems(toolMenu, *tools, true, -1);
    }
  }
}

// Empties a menu but keeps the menu itself. Each pass takes the item at position 0, since the rest
// move up after a removal.
void ClearNativeMenu(wxMenu* menu) {
  if (!menu) return;
  while (menu->GetMenuItemCount() > 0) {
    // A submenu of a removed item belongs to whoever built it (the shell
    // menu of a context menu), so only the item itself goes.
    wxMenuItem* item = menu->Remove(menu->FindItemByPosition(0));
    // Deleting an item also deletes its submenu, so the link is cut first; without this the
    // submenu's owner would be left with a dangling pointer.
    item->SetSubMenu(nullptr);
    delete item;
  }
}

// Returns a new vector that the caller must delete, or null when there would be nothing in it. The
// pointers are copied, not what they point to. With leadingNull, {a, b} becomes {null, a, b}, and
// an empty array still gives a vector holding one null.
std::vector<void*>* CopyPointerArray(const std::vector<void*>& array, bool leadingNull) {
  if (array.empty() && !leadingNull) return nullptr;
  auto* copy = new std::vector<void*>();
  copy->reserve(array.size() + (leadingNull ? 1 : 0));
  if (leadingNull) copy->push_back(nullptr);
  copy->insert(copy->end(), array.begin(), array.end());
  return copy;
}
