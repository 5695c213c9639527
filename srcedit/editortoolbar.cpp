// The editor windows' tool bar, their keys and the insert-character menu.
#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>

#include <algorithm>

#include "helpers/keys.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "srcedit/commandids.h"
#include "srcedit/editorart.h"
#include "srcedit/menumanager.h"

// --- tool bar ---

wxString wxSourceEditorMenuManager::MakeStockToolTip(int id) const {
  // The key shown in the tip is looked up through m_entries, so BuildAcceleratorEntries has to run
  // before the bar is filled; otherwise the tips are made from a list without those keys.
  return MakeToolTipWithAccelerator(GetStockMenuLabel(id, STOCK_LABEL_NO_ELLIPSIS), m_entries, id);
}

// Adds the groups whose bits are set in m_toolBarMask to a bar that may already hold tools. The
// result tells whether the bar grew, so a null bar or a mask with none of these bits gives false.
bool wxSourceEditorMenuManager::FillToolBar(wxToolBar* toolBar) {
  if (!toolBar) return false;
  // The art provider must be in place before the first tool asks for its bitmap by one of the art
  // names below.
  wxSourceEditorArtProvider::Install();
  const size_t before = toolBar->GetToolsCount();
  const int mask = m_toolBarMask;
  // The label stays empty because tip and help carry the text: tip is the short hover text, help
  // the longer status bar line. The null bitmap leaves the disabled picture to wxWidgets.
  auto add = [&](int id, const char* artId, const wxString& tip, const wxString& help) {
    toolBar->AddTool(id, wxString(), GetSourceEditorArtBitmap(artId, wxART_TOOLBAR), wxNullBitmap,
                     wxITEM_NORMAL, tip, help);
  };
  auto stock = [&](int id, const char* artId, const wxString& help) {
    add(id, artId, MakeStockToolTip(id), help);
  };
  auto withKeys = [&](int id, const char* artId, const wxString& tip, const wxString& help) {
    add(id, artId, MakeToolTipWithAccelerator(tip, m_entries, id), help);
  };
  // The separator goes in only when something stands before it. On an empty bar mask 0x100 starts
  // straight with Cut, while 0x110 gives New, a separator, then Cut. New, Open and Save do not
  // call this, so they join whatever the bar already holds.
  auto group = [&] {
    if (toolBar->GetToolsCount() > 0) toolBar->AddSeparator();
  };
  if (mask & 0x10) stock(wxID_NEW, "wxART_SREDIT_NEW", _("Clear editor for new file"));
  if (mask & 0x20) stock(wxID_OPEN, "wxART_SREDIT_OPEN", _("Open a file to edit"));
  if (mask & 0x40) {
    stock(wxID_SAVE, "wxART_SREDIT_SAVE", _("Save current file"));
    stock(wxID_SAVEAS, "wxART_SREDIT_SAVEAS", _("Save to a specific filename"));
    if (HasMenuFlag(STE_MENU_NOTEBOOK))
      withKeys(ID_SREDIT_SAVE_ALL, "wxART_SREDIT_SAVEALL", _("Save all files"),
               _("Save all open files"));
    // Save and Save All start out disabled, Save As stays usable. Save All is added only under the
    // notebook flag, hence the lookup before it is touched.
    toolBar->EnableTool(wxID_SAVE, false);
    if (toolBar->FindById(ID_SREDIT_SAVE_ALL)) toolBar->EnableTool(ID_SREDIT_SAVE_ALL, false);
  }
  if (mask & 0x100) {
    group();
    stock(wxID_CUT, "wxART_SREDIT_CUT", _("Cut selected text"));
    stock(wxID_COPY, "wxART_SREDIT_COPY", _("Copy selected text"));
    stock(wxID_PASTE, "wxART_SREDIT_PASTE", _("Paste text at cursor"));
  }
  if (mask & 0x200) {
    group();
    stock(wxID_UNDO, "wxART_SREDIT_UNDO", _("Undo last editing"));
    stock(wxID_REDO, "wxART_SREDIT_REDO", _("Redo last undo"));
  }
  if (mask & 0x400) {
    group();
    stock(wxID_FIND, "wxART_SREDIT_FIND", _("Find text in document..."));
    withKeys(ID_SREDIT_FIND_NEXT, "wxART_SREDIT_FINDDOWN", _("Find next"),
             _("Find next occurance in document"));
    withKeys(ID_SREDIT_FIND_PREV, "wxART_SREDIT_FINDUP", _("Find previous"),
             _("Find previous occurance in document"));
    stock(wxID_REPLACE, "wxART_SREDIT_REPLACE", _("Replace text in document"));
  }
  if (mask & 0x800) {
    group();
    // The combo box has the tool bar as its parent, which AddControl requires and which also makes
    // the bar destroy it. It starts with no choices.
    auto* combo = new wxComboBox(toolBar, ID_SREDIT_TOOLBAR_COMBO, wxString(), wxDefaultPosition,
                                 wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "comboBox");
    toolBar->AddControl(combo);
  }
  // The order of these blocks, not the value of the bits, sets the order on the bar: the 0x8000
  // tools stand before those of 0x1000.
  if (mask & 0x8000) {
    group();
    add(ID_SREDIT_SCALE_DOWN, "wxART_SREDIT_MINUS", _("Scale down"), _("Scale down"));
    add(ID_SREDIT_SCALE_UP, "wxART_SREDIT_PLUS", _("Scale up"), _("Scale up"));
  }
  if (mask & 0x1000) {
    group();
    add(ID_SREDIT_BOOKMARK_TOGGLE, "wxART_ADD_BOOKMARK", _("Toggle bookmark"),
        _("Toggle a bookmark on cursor line"));
    add(ID_SREDIT_BOOKMARK_FIRST, "wxART_GO_UP", _("First bookmark"), _("Goto first bookmark"));
    add(ID_SREDIT_BOOKMARK_PREVIOUS, "wxART_GO_BACK", _("Previous bookmark"),
        _("Goto previous bookmark"));
    add(ID_SREDIT_BOOKMARK_NEXT, "wxART_GO_FORWARD", _("Next bookmark"), _("Goto next bookmark"));
    add(ID_SREDIT_BOOKMARK_LAST, "wxART_GO_DOWN", _("Last bookmark"), _("Goto last bookmark"));
    add(ID_SREDIT_BOOKMARK_CLEAR, "wxART_DEL_BOOKMARK", _("Clear bookmarks"),
        _("Clear all bookmarks"));
  }
  if (mask & 0x2000) {
    group();
    stock(wxID_PRINT, "wxART_SREDIT_PRINT", wxGetStockHelpString(wxID_PRINT));
    stock(wxID_PREVIEW, "wxART_SREDIT_PRINTPREVIEW", wxGetStockHelpString(wxID_PREVIEW));
  }
  if (mask & 0x4000) {
    group();
    stock(wxID_EXIT, "wxART_SREDIT_QUIT", wxGetStockHelpString(wxID_EXIT));
  }
  // Tools added to a wxToolBar are laid out by Realize, so it has to follow the last addition.
  toolBar->Realize();
  return toolBar->GetToolsCount() > before;
}

// --- keys ---

void wxSourceEditorMenuManager::BuildAcceleratorEntries() {
  // The list is filled once. A menu mask changed after the first call does not alter it, so the
  // masks must be set beforehand.
  if (m_entriesBuilt) return;
  m_entriesBuilt = true;
  auto standard = [&](int id) { m_entries.Add(StandardAcceleratorFor(id)); };
  auto key = [&](int flags, int code, int id) {
    m_entries.Add(wxAcceleratorEntry(flags, code, id));
  };
  const int C = wxACCEL_CTRL, S = wxACCEL_SHIFT, A = wxACCEL_ALT;
  // Keys are added just for menus that have items switched on, so a key does not fire a command
  // whose menu was left out.
  if (GetMenuItemMask(STE_MENU_FILE)) {
    for (int id :
         {wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_PRINT, wxID_PREVIEW, wxID_EXIT})
      standard(id);
    key(A, WXK_RETURN, ID_SREDIT_PROPERTIES);
    key(C, 'W', ID_SREDIT_CLOSE_PAGE);
    key(C | S, 'W', ID_SREDIT_CLOSE_ALL);
    // A second key for the command of Ctrl+W. Two keys may share one command; it is two commands
    // on one key that must be avoided when adding entries here.
    key(C, WXK_F4, ID_SREDIT_CLOSE_PAGE);
    key(C | S, 'A', ID_SREDIT_SAVE_ALL);
  }
  if (GetMenuItemMask(STE_MENU_EDIT)) {
    for (int id : {wxID_UNDO, wxID_REDO, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_SELECTALL})
      standard(id);
    key(C | S, 'V', ID_SREDIT_PASTE_NEW);
    key(C | A, 'V', ID_SREDIT_PASTE_RECT);
    key(C, 'L', ID_SREDIT_LINE_CUT);
    key(C | S, 'T', ID_SREDIT_LINE_COPY);
    key(C | S, 'C', ID_SREDIT_COPYPATH);
    key(S, WXK_NUMPAD_ADD, ID_SREDIT_COPYPATH);
    key(C | S, 'L', ID_SREDIT_LINE_DELETE);
    key(C, WXK_SPACE, ID_SREDIT_COMPLETEWORD);
    key(C, 'T', ID_SREDIT_LINE_TRANSPOSE);
    key(C, 'D', ID_SREDIT_LINE_DUPLICATE);
  }
  if (GetMenuItemMask(STE_MENU_VIEW)) {
    key(0, WXK_F11, ID_SREDIT_FULLSCREEN);
    key(C, WXK_F10, ID_SREDIT_VIEW_NONPRINT);
  }
  if (GetMenuItemMask(STE_MENU_SEARCH)) {
    standard(wxID_FIND);
    // Replace gets its key spelled out here, while Find takes the one from StandardAcceleratorFor.
    key(C, 'H', wxID_REPLACE);
    key(0, WXK_F3, ID_SREDIT_FIND_NEXT);
    key(S, WXK_F3, ID_SREDIT_FIND_PREV);
    key(0, WXK_F2, ID_SREDIT_FIND_DOWN);
    key(C, 'G', ID_SREDIT_GOTO_LINE);
  }
  if (GetMenuItemMask(STE_MENU_INSERT)) key(C, 'I', ID_SREDIT_INSERT_TEXT);
  if (GetMenuItemMask(STE_MENU_TOOLS)) {
    key(C | S, 'U', ID_SREDIT_UPPERCASE);
    key(C, 'U', ID_SREDIT_LOWERCASE);
    key(C, 'J', ID_SREDIT_LINES_JOIN);
    key(C, 'K', ID_SREDIT_LINES_SPLIT);
    key(C | A, 'W', ID_SREDIT_TRAILING_WHITESPACE);
  }
  if (GetMenuItemMask(STE_MENU_BOOKMARKS)) {
    // Plain F4 does not clash with Ctrl+F4 of the file keys, because the flags are part of the
    // key. F5 and F6 step backward and forward; with Shift they go to the first and last bookmark.
    key(0, WXK_F4, ID_SREDIT_BOOKMARK_TOGGLE);
    key(S, WXK_F5, ID_SREDIT_BOOKMARK_FIRST);
    key(0, WXK_F5, ID_SREDIT_BOOKMARK_PREVIOUS);
    key(0, WXK_F6, ID_SREDIT_BOOKMARK_NEXT);
    key(S, WXK_F6, ID_SREDIT_BOOKMARK_LAST);
    key(S, WXK_F4, ID_SREDIT_BOOKMARK_CLEAR);
  }
  if (GetMenuItemMask(STE_MENU_PREFS)) key(C, WXK_F9, ID_SREDIT_SHOW_PREF_DIALOG);
  // Ctrl+Shift+L and Ctrl+Shift+T delete and copy the line (above): a second
  // entry for the split commands would leave one key with two commands, of
  // which only the first ever runs. The splits are in the Window menu.
  if (GetMenuItemMask(STE_MENU_WINDOW)) {
    key(S, WXK_F8, ID_SREDIT_PREVIOUS_PAGE);
    key(0, WXK_F8, ID_SREDIT_NEXT_PAGE);
  }
}

// Walks the menu and its submenus and appends their keys to entries, keeping what is already there
// so that several menus can share one list. The result is true when a key was found, even if it
// was a duplicate and nothing was added.
bool wxSourceEditorMenuManager::CollectMenuAccelerators(wxMenu* menu,
                                                        std::vector<wxAcceleratorEntry>& entries) {
  if (!menu) return false;
  bool any = false;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->GetSubMenu()) {
      // The |= always evaluates the call, so a later submenu is still searched once a key has been
      // found; a short-circuiting || would skip it.
      any |= CollectMenuAccelerators(item->GetSubMenu(), entries);
      continue;
    }
    wxAcceleratorEntry* accel = item->GetAccel();
    if (!accel) continue;
    any = true;
    // The entry is parsed from the item's label and does not carry the item's command, so the id
    // is put in here. GetAccel hands over a new object, which is copied first and then deleted.
    const wxAcceleratorEntry entry(accel->GetFlags(), accel->GetKeyCode(), item->GetId());
    delete accel;
    // Only a match of flags, key and command counts as a duplicate. Ctrl+C for the same id in the
    // popup and in the Edit menu goes in once; Ctrl+C for a different id is still appended, behind
    // the first.
    const bool known =
        std::any_of(entries.begin(), entries.end(), [&](const wxAcceleratorEntry& e) {
          return e.GetFlags() == entry.GetFlags() && e.GetKeyCode() == entry.GetKeyCode() &&
                 e.GetCommand() == entry.GetCommand();
        });
    if (!known) entries.push_back(entry);
  }
  return any;
}

wxAcceleratorTable wxSourceEditorMenuManager::BuildAcceleratorTable(wxMenu* menu,
                                                                    wxMenuBar* menuBar) {
  std::vector<wxAcceleratorEntry> entries;
  // The popup menu is collected before the menu bar, so its entries come first in the table and
  // win where both use a key for different commands.
  CollectMenuAccelerators(menu, entries);
  // Keys written in the items of menus still waiting would be missed.
  ::FillMenuBar(menuBar);
  if (menuBar)
    for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
      CollectMenuAccelerators(menuBar->GetMenu(i), entries);
  // Without keys the result is an empty table, and the array constructor is not called with a
  // count of zero.
  if (entries.empty()) return wxAcceleratorTable();
  return wxAcceleratorTable(int(entries.size()), entries.data());
}

// --- the insert-character menu ---

namespace {

struct InsertChar {
  int id;
  // Marked for translation in the table and translated when the menu is built, so the language set
  // at that time applies.
  const char* label;
  const char* text;
  // "[]" with 1 puts the caret between the brackets; the tagged expression is four characters
  // long, and 2 puts it between the escaped parentheses. 0 leaves it at the end.
  int caretBack;  // the caret stands this many characters before the end
};

// The plain characters first, then the regular-expression pieces; each of
// those shows what it inserts after its name.
const InsertChar kInsertChars[] = {
    {ID_SREDIT_INSERT_TAB, wxTRANSLATE("&Tab character"), "\t", 0},
    {ID_SREDIT_INSERT_CR, wxTRANSLATE("&Carriage return"), "\r", 0},
    {ID_SREDIT_INSERT_LF, wxTRANSLATE("&Line feed"), "\n", 0},
    {ID_SREDIT_REGEXP_ANY_CHAR, wxTRANSLATE("&Any character"), ".", 0},
    {ID_SREDIT_REGEXP_CHAR_IN_RANGE, wxTRANSLATE("Character in &range"), "[]", 1},
    {ID_SREDIT_REGEXP_CHAR_NOT_IN_RANGE, wxTRANSLATE("Character &not in range"), "[^]", 1},
    {ID_SREDIT_REGEXP_LINE_START, wxTRANSLATE("&Beginning of line"), "^", 0},
    {ID_SREDIT_REGEXP_LINE_END, wxTRANSLATE("&End of line"), "$", 0},
    {ID_SREDIT_REGEXP_TAGGED, wxTRANSLATE("Ta&gged expression"), "\\(\\)", 2},
    {ID_SREDIT_REGEXP_ZERO_OR_MORE, wxTRANSLATE("&0 or more matches"), "*", 0},
    {ID_SREDIT_REGEXP_ONE_OR_MORE, wxTRANSLATE("&1 or more matches"), "+", 0},
    {ID_SREDIT_REGEXP_ZERO_OR_ONE, wxTRANSLATE("0 &or 1 matches"), "?", 0},
    {ID_SREDIT_REGEXP_ALNUM, wxTRANSLATE("Alp&hanumeric characters"), "[a-zA-Z0-9]", 0},
    {ID_SREDIT_REGEXP_ALPHA, wxTRANSLATE("Alphabe&tical characters"), "[a-zA-Z]", 0},
    {ID_SREDIT_REGEXP_NUMERIC, wxTRANSLATE("N&umeric characters"), "[0-9]", 0},
    {ID_SREDIT_REGEXP_TABS, wxTRANSLATE("Tab &characters"), "\\t", 0},
};
// Must equal the number of plain rows at the head of the table, since both loops of
// BuildInsertCharMenu split there. A plain row added without raising it would show up in the
// regexp submenu.
constexpr int kPlainInsertChars = 3;

}  // namespace

// Looks up the text a menu id inserts. caretBack may be null; for an id not in the table the text
// is empty and *caretBack is not written, so the caller should set it beforehand.
wxString wxSourceEditorInsertCharText(int id, bool posix, int* caretBack) {
  for (const InsertChar& entry : kInsertChars) {
    if (entry.id != id) continue;
    wxString text = entry.text;
    int back = entry.caretBack;
    // POSIX syntax groups with bare parentheses, so the table's escaped form is replaced. The text
    // shrinks from four characters to two, and the caret goes back 1 instead of 2 to stay inside.
    if (id == ID_SREDIT_REGEXP_TAGGED && posix) {
      text = "()";
      back = 1;
    }
    if (caretBack) *caretBack = back;
    return text;
  }
  return wxString();
}

// Appends to the given menu, or to a new one when it is null. The two flags are independent: with
// both, the plain characters come first and the regexp submenu after them.
wxMenu* wxSourceEditorMenuManager::BuildInsertCharMenu(wxMenu* given, int flags) {
  wxMenu* menu = given ? given : new wxMenu;
  if (flags & STE_INSERTCHAR_PLAIN)
    for (int i = 0; i < kPlainInsertChars; ++i)
      menu->Append(kInsertChars[i].id, wxGetTranslation(kInsertChars[i].label));
  if (flags & STE_INSERTCHAR_REGEXP) {
    auto* regexp = new wxMenu;
    for (size_t i = kPlainInsertChars; i < WXSIZEOF(kInsertChars); ++i) {
      // The tab piece is a backslash and a "t", not a real tab, which wxWidgets would take as the
      // start of the accelerator text in a label.
      const InsertChar& entry = kInsertChars[i];
      // "&" would read as an access key; no piece holds one.
      regexp->Append(
          entry.id, wxGetTranslation(entry.label) + "   " + wxSourceEditorInsertCharText(entry.id));
      // Parts the operators from the character classes that follow. It hangs on this id, so moving
      // its row in the table moves the separator too.
      if (entry.id == ID_SREDIT_REGEXP_ZERO_OR_ONE) regexp->AppendSeparator();
    }
    // From here on the submenu belongs to menu and is deleted with it.
    menu->Append(ID_SREDIT_MENU_REGEXP, _("&Regexp"), regexp);
  }
  return FinishMenu(menu, given);
}
