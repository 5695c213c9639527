// The ten menus of the editor windows. Each builder appends the item groups
// its mask selects, a separator before every group that follows another.
// Access keys are unique within each menu: an open menu's key then runs its
// item at once instead of moving between two.
#include <wx/menu.h>
#include <wx/stockitem.h>

#include "helpers/stocktext.h"
#include "srcedit/commandids.h"
#include "srcedit/menumanager.h"

namespace {

// Takes the label straight from wxWidgets, with its access key, so it follows the library's
// wording and translation.
wxString Stock(int id) { return wxGetStockLabel(id, wxSTOCK_WITH_MNEMONIC); }
wxString MenuStock(int id) { return GetStockMenuLabel(id, STOCK_LABEL_MNEMONIC); }

}  // namespace

// Like most builders here, it extends the given menu or creates one when given null. FinishMenu
// gets both pointers, so it can tell a menu made here from one the caller passed in. With a mask
// of 0 the result is the argument itself, which may be null.
wxMenu* wxSourceEditorMenuManager::BuildFileMenu(wxMenu* given) {
  const int mask = GetMenuItemMask(STE_MENU_FILE);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  // The mask picks item groups, while these flags describe the surrounding window. Some items need
  // both, so a set mask bit alone does not guarantee that they appear.
  const bool frame = HasMenuFlag(STE_MENU_FRAME), notebook = HasMenuFlag(STE_MENU_NOTEBOOK);
  if (mask & 0x01) {
    StartGroup(menu);
    AppendItem(menu, wxID_NEW, Stock(wxID_NEW), _("Clear contents and start a new file"),
               wxITEM_NORMAL, "wxART_SREDIT_NEW");
  }
  if (mask & 0x02) {
    // New and Open share one group. With mask 0x03 New has already started it; with 0x02 Open has
    // to start it itself.
    if (!(mask & 0x01)) StartGroup(menu);
    AppendItem(menu, wxID_OPEN, MenuStock(wxID_OPEN), _("Open file"), wxITEM_NORMAL,
               "wxART_SREDIT_OPEN");
  }
  // Closing a page is offered here only inside a frame, and closing all pages only when there is a
  // notebook as well.
  if ((mask & 0x04) && frame) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_CLOSE_PAGE, _("&Close current page"), _("Close current page"),
               wxITEM_NORMAL, "wxART_SREDIT_CLOSE");
    if (notebook)
      AppendItem(menu, ID_SREDIT_CLOSE_ALL, _("Close all pages..."), _("Close all pages"));
  }
  if (mask & 0x08) {
    StartGroup(menu);
    // Starts disabled, as nothing is known about a document while the menu is built.
    // RefreshCommandStates turns it on once the text is modified or has no file on disk.
    AppendItem(menu, wxID_SAVE, Stock(wxID_SAVE), _("Save current file"), wxITEM_NORMAL,
               "wxART_SREDIT_SAVE")
        ->Enable(false);
    AppendItem(menu, wxID_SAVEAS, MenuStock(wxID_SAVEAS), _("Save as file"), wxITEM_NORMAL,
               "wxART_SREDIT_SAVEAS");
    // Also starts disabled, but the editor's own RefreshCommandStates does not cover this id, so
    // its state has to come from elsewhere.
    if (notebook)
      AppendItem(menu, ID_SREDIT_SAVE_ALL, _("Save A&ll"), _("Save all files"), wxITEM_NORMAL,
                 "wxART_SREDIT_SAVEALL")
          ->Enable(false);
    // Added without being disabled; RefreshCommandStates then allows it only for a modified
    // document that exists on disk.
    AppendItem(menu, wxID_REVERT, MenuStock(wxID_REVERT), _("Revert to saved version of the file"));
  }
  if (mask & 0x10) {
    StartGroup(menu);
    // "E&xit" has the x.
    AppendItem(menu, ID_SREDIT_EXPORT, _("&Export..."), _("Export to file"));
  }
  if (mask & 0x20) {
    StartGroup(menu);
    // The command has the editor's own id and borrows just the label of the stock item.
    AppendItem(menu, ID_SREDIT_PROPERTIES, MenuStock(wxID_PROPERTIES),
               _("Show document properties dialog"));
  }
  if (mask & 0x40) {
    StartGroup(menu);
    // The items of this group can be present and still be greyed: RefreshCommandStates switches
    // off each one for which wxSourceEditorUnavailableHelp returns a text.
    AppendItem(menu, wxID_PRINT, MenuStock(wxID_PRINT), _("Print current document"), wxITEM_NORMAL,
               "wxART_SREDIT_PRINT");
    AppendItem(menu, wxID_PREVIEW, MenuStock(wxID_PREVIEW),
               _("Print preview of the current document"), wxITEM_NORMAL,
               "wxART_SREDIT_PRINTPREVIEW");
    AppendItem(menu, ID_SREDIT_PAGE_SETUP, _("Printer pa&ge setup..."),
               _("Setup the printout page"), wxITEM_NORMAL, "wxART_SREDIT_PRINTPAGESETUP");
    AppendItem(menu, ID_SREDIT_PRINT_OPTIONS, _("Printer options..."),
               _("Set other printout options"), wxITEM_NORMAL, "wxART_SREDIT_PRINTPREVIEW");
  }
  // Exit has no mask bit and depends on the frame flag alone, though a mask of 0 has already
  // returned above.
  if (frame) {
    StartGroup(menu);
    AppendItem(menu, wxID_EXIT, MenuStock(wxID_EXIT), _("Exit editor"), wxITEM_NORMAL,
               "wxART_SREDIT_QUIT");
  }
  return FinishMenu(menu, given);
}

wxMenu* wxSourceEditorMenuManager::BuildEditMenu(wxMenu* given) {
  const int mask = GetMenuItemMask(STE_MENU_EDIT);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  // Menus for read-only use leave out most editing items altogether, instead of showing them
  // disabled.
  const bool writable = !HasMenuFlag(STE_MENU_READONLY);
  // The order of these tests sets the order of the groups in the menu; the bit values play no part
  // in it, so 0x10 can come before 0x01.
  if ((mask & 0x10) && writable) {
    StartGroup(menu);
    AppendItem(menu, wxID_UNDO, Stock(wxID_UNDO), _("Undo last operation"), wxITEM_NORMAL,
               "wxART_SREDIT_UNDO");
    AppendItem(menu, wxID_REDO, Stock(wxID_REDO), _("Redo last undo"), wxITEM_NORMAL,
               "wxART_SREDIT_REDO");
  }
  if (mask & 0x01) {
    StartGroup(menu);
    // Copy and Copy as HTML below stay in a read-only menu because they leave the text unchanged.
    if (writable)
      AppendItem(menu, wxID_CUT, Stock(wxID_CUT), _("Cut selected text to clipboard"),
                 wxITEM_NORMAL, "wxART_SREDIT_CUT");
    AppendItem(menu, wxID_COPY, Stock(wxID_COPY), _("Copy selected text to clipboard"),
               wxITEM_NORMAL, "wxART_SREDIT_COPY");
    AppendItem(menu, ID_SREDIT_COPY_HTML, _("Copy as &HTML"),
               _("Copy selected text to clipboard with text markup"), wxITEM_NORMAL,
               "wxART_SREDIT_COPY");
    if (writable) {
      AppendItem(menu, wxID_PASTE, Stock(wxID_PASTE), _("Paste text from clipboard"), wxITEM_NORMAL,
                 "wxART_SREDIT_PASTE");
      // "&Redo" has the r.
      AppendItem(menu, ID_SREDIT_PASTE_RECT, _("Paste R&ect"),
                 _("Paste rectangular text from clipboard (select with Shift+Alt)"), wxITEM_NORMAL,
                 "wxART_SREDIT_PASTE");
    }
    // Tied to the notebook flag and not to writable, as the text goes into a new tab and leaves
    // the current document alone.
    if (HasMenuFlag(STE_MENU_NOTEBOOK))
      AppendItem(menu, ID_SREDIT_PASTE_NEW, _("Paste as &New"),
                 _("Paste text from clipboard into new notebook tab"), wxITEM_NORMAL,
                 "wxART_SREDIT_OPEN");
    // The id is wxID_CLEAR although the label is the stock text of Delete. Handlers and state
    // updates must use wxID_CLEAR.
    AppendItem(menu, wxID_CLEAR, Stock(wxID_DELETE), _("Delete selection"), wxITEM_NORMAL,
               "wxART_SREDIT_CLEAR");
  }
  // Select All has no mask bit: it appears in every Edit menu that is built, in a group of its
  // own.
  StartGroup(menu);
  AppendItem(menu, wxID_SELECTALL, MenuStock(wxID_SELECTALL), _("Selects entire document"));
  if (mask & 0x02) {
    StartGroup(menu);
    // The submenu is filled first and then appended to the menu, which owns it from then on. In a
    // read-only menu it holds just Line Copy.
    auto* lines = new wxMenu;
    if (writable)
      AppendItem(lines, ID_SREDIT_LINE_CUT, _("Line Cu&t"), _("Cut current line to clipboard"));
    AppendItem(lines, ID_SREDIT_LINE_COPY, _("Line &Copy"), _("Copy current line to clipboard"));
    if (writable) {
      AppendItem(lines, ID_SREDIT_LINE_DELETE, _("Line &Delete"), _("Delete current line"));
      // "Line Cu&t" has the t.
      AppendItem(lines, ID_SREDIT_LINE_TRANSPOSE, _("Line T&ranspose"),
                 _("Transpose current line upwards"));
      AppendItem(lines, ID_SREDIT_LINE_DUPLICATE, _("Line D&uplicate"),
                 _("Duplicate current line"));
    }
    // The submenu entry has an id of its own, so the entry itself can be found and not only the
    // items inside it.
    menu->Append(ID_SREDIT_MENU_LINE_EDITING, _("L&ine Editing"), lines);
  }
  if ((mask & 0x20) && writable) {
    StartGroup(menu);
    // The tick is the reverse of editable: RefreshCommandStates sets it whenever the document
    // cannot be edited.
    AppendItem(menu, ID_SREDIT_READONLY, _("Read only"), _("Make document read only"),
               wxITEM_CHECK);
  }
  if ((mask & 0x40) && writable) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_COMPLETEWORD, _("Complete w&ord"), _("Complete word at cursor"));
  }
  // Copying the path does not touch the document, so this group needs no writable test.
  if (mask & 0x80) {
    StartGroup(menu);
    // "&Paste" has the p.
    AppendItem(menu, ID_SREDIT_COPYPATH, _("Cop&y path"), _("Copy full path to clipboard"));
  }
  return FinishMenu(menu, given);
}

// Beyond plain items this menu can hold three submenus, for guides, margins and folding. The first
// two share bit 0x02 with the items for visible characters, so they come and go together.
wxMenu* wxSourceEditorMenuManager::BuildViewMenu(wxMenu* given) {
  const int mask = GetMenuItemMask(STE_MENU_VIEW);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  if (mask & 0x01) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_WRAP_MODE, _("&Wrap text to window"),
               _("Wrap the text to fit inside window"), wxITEM_CHECK);
  }
  if (mask & 0x02) {
    StartGroup(menu);
    // This item stands for the two below it. RefreshCommandStates ticks it when line ends and
    // whitespace are both shown.
    AppendItem(menu, ID_SREDIT_VIEW_NONPRINT, _("&Nonprinting Characters"),
               _("Show end of line symbols and whitespace"), wxITEM_CHECK);
    AppendItem(menu, ID_SREDIT_VIEW_EOL, _("&EOL"), _("Show end of line symbols"), wxITEM_CHECK);
    AppendItem(menu, ID_SREDIT_VIEW_WHITESPACE, _("Whi&tespace"),
               _("Show whitespace using symbols"), wxITEM_CHECK);
    // A plain separator is enough here, since items of the same group come directly before and
    // after it. StartGroup is for places where it is not certain that something precedes.
    menu->AppendSeparator();
    auto* guides = new wxMenu;
    AppendItem(guides, ID_SREDIT_INDENT_GUIDES, _("Show indent &guides"),
               _("Show indentation column guides"), wxITEM_CHECK);
    AppendItem(guides, ID_SREDIT_EDGE_MODE, _("Show l&ong line guide"),
               _("Show column guide for long lines"), wxITEM_CHECK);
    // The label is provisional: RefreshCommandStates replaces it with one that shows the current
    // column, for instance "(80)". The access key in both texts has to stay unique within the
    // submenu.
    AppendItem(guides, ID_SREDIT_EDGE_COLUMN, _("Set long l&ine guide column..."),
               _("Set column long line guide..."));
    menu->Append(ID_SREDIT_MENU_GUIDES, _("&Guides"), guides);
    menu->AppendSeparator();
    auto* margins = new wxMenu;
    AppendItem(margins, ID_SREDIT_VIEW_LINE_MARGIN, _("Show &line number margin"),
               _("Show line number margin"), wxITEM_CHECK);
    AppendItem(margins, ID_SREDIT_VIEW_MARKER_MARGIN, _("Show &marker margin"),
               _("Show a margin for markers"), wxITEM_CHECK);
    // The width of this margin also decides whether the folding commands are enabled; at width 0
    // they are greyed.
    AppendItem(margins, ID_SREDIT_VIEW_FOLD_MARGIN, _("Show &folding margin"),
               _("Show code folding margin"), wxITEM_CHECK);
    menu->Append(ID_SREDIT_MENU_MARGINS, _("&Margins"), margins);
  }
  if (mask & 0x04) {
    StartGroup(menu);
    // The ids in this submenu are enabled as one range, from ID_SREDIT_FOLDS_TOGGLE_CURRENT to
    // ID_SREDIT_FOLDS_EXPAND_ALL. A further folding command needs an id inside that range to
    // follow the same rule.
    auto* folding = new wxMenu;
    // Each of the two collapse and two expand items has its own key.
    AppendItem(folding, ID_SREDIT_FOLDS_TOGGLE_CURRENT, _("To&ggle current fold"),
               _("Toggle the current fold level"));
    AppendItem(folding, ID_SREDIT_FOLDS_COLLAPSE_LEVEL, _("Collapse folds &below level..."),
               _("Collapse all folds below the level in document"));
    AppendItem(folding, ID_SREDIT_FOLDS_EXPAND_LEVEL, _("E&xpand folds above level..."),
               _("Expand all folds above the level in document"));
    AppendItem(folding, ID_SREDIT_FOLDS_COLLAPSE_ALL, _("&Collapse all folds"),
               _("Collapse all folds in document"));
    AppendItem(folding, ID_SREDIT_FOLDS_EXPAND_ALL, _("Expand &all folds"),
               _("Expand all folds in document"));
    menu->Append(ID_SREDIT_MENU_FOLDING, _("&Folding"), folding);
  }
  if (mask & 0x10) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_HIGHLIGHT_SYNTAX, _("S&yntax coloring"),
               _("Hilight document based on the syntax"), wxITEM_CHECK);
  }
  if (mask & 0x08) {
    StartGroup(menu);
    // Another provisional label, later replaced by one with the current zoom value in brackets.
    AppendItem(menu, ID_SREDIT_ZOOM, _("&Scale font size..."),
               _("Increase or decrease the size of the text"));
  }
  // Full screen is a matter for the frame, so an editor used without one does not offer it even
  // when the bit is set.
  if ((mask & 0x20) && HasMenuFlag(STE_MENU_FRAME)) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_FULLSCREEN, _("Show f&ullscreen"), _("Show the editor fullscreen"),
               wxITEM_CHECK);
  }
  return FinishMenu(menu, given);
}

wxMenu* wxSourceEditorMenuManager::BuildSearchMenu(wxMenu* given) {
  const int mask = GetMenuItemMask(STE_MENU_SEARCH);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  if (mask & 0x01) {
    StartGroup(menu);
    AppendItem(menu, wxID_FIND, MenuStock(wxID_FIND), _("Find text"), wxITEM_NORMAL,
               "wxART_SREDIT_FIND");
    // Both this item and the one for the previous match follow the state bit STE_CANFIND, so they
    // are greyed and enabled together.
    AppendItem(menu, ID_SREDIT_FIND_NEXT, _("Find &Next"), _("Find next occurance"), wxITEM_NORMAL,
               "wxART_SREDIT_FINDNEXT");
    AppendItem(menu, ID_SREDIT_FIND_PREV, _("Find &Previous"), _("Find previous occurance"),
               wxITEM_NORMAL, "wxART_SREDIT_FINDUP");
    // The tick mirrors the wxFR_DOWN flag in the shared find data, so the menu and the find dialog
    // can show the same direction.
    AppendItem(menu, ID_SREDIT_FIND_DOWN, _("Search For&ward"),
               _("Search forward/reverse in document"), wxITEM_CHECK);
    // Replace changes the text and is therefore left out of a read-only menu, while the search
    // items remain.
    if (!HasMenuFlag(STE_MENU_READONLY))
      AppendItem(menu, wxID_REPLACE, MenuStock(wxID_REPLACE), _("Replace text"), wxITEM_NORMAL,
                 "wxART_SREDIT_REPLACE");
  }
  if (mask & 0x02) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_GOTO_LINE, _("&Go To..."), _("Goto line number"));
  }
  return FinishMenu(menu, given);
}

// Driven by a table instead of separate calls: each row whose bit is in the mask becomes one item,
// in table order. Since the commands of this menu change the text, a read-only menu gets none of
// them and the argument comes back unchanged.
wxMenu* wxSourceEditorMenuManager::BuildToolsMenu(wxMenu* given) {
  if (HasMenuFlag(STE_MENU_READONLY)) return given;
  const int mask = GetMenuItemMask(STE_MENU_TOOLS);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  // Labels and help are kept untranslated, because the table is filled once. wxTRANSLATE only
  // marks the strings for the catalogue, and the lookup happens each time a menu is built.
  struct Row {
    int bit, id;
    const char* label;
    const char* help;
  };
  // Rows with the same bit must stand next to each other. The loop compares a row with the last
  // one added, so a bit that turned up again further down would open a second group.
  static const Row kRows[] = {
      {0x01, ID_SREDIT_UPPERCASE, wxTRANSLATE("Selection &uppercase"),
       wxTRANSLATE("Convert the selected text to uppercase")},
      {0x01, ID_SREDIT_LOWERCASE, wxTRANSLATE("Selection &lowercase"),
       wxTRANSLATE("Convert the selected text to lowercase")},
      {0x02, ID_SREDIT_INCREASE_INDENT, wxTRANSLATE("&Increase indent"),
       wxTRANSLATE("Increase indent of selected text or current line")},
      {0x02, ID_SREDIT_DECREASE_INDENT, wxTRANSLATE("&Decrease indent"),
       wxTRANSLATE("Decrease indent of selected text or current line")},
      {0x04, ID_SREDIT_LINES_JOIN, wxTRANSLATE("&Join selected lines"),
       wxTRANSLATE("Join selected lines together")},
      {0x04, ID_SREDIT_LINES_SPLIT, wxTRANSLATE("&Split selected lines"),
       wxTRANSLATE("Split selected lines to edge marker")},
      {0x08, ID_SREDIT_TABS_TO_SPACES, wxTRANSLATE("Convert &tabs to spaces"),
       wxTRANSLATE("Convert tabs to spaces in selection or current line")},
      {0x08, ID_SREDIT_SPACES_TO_TABS, wxTRANSLATE("Convert s&paces to tabs"),
       wxTRANSLATE("Convert spaces to tabs in selection or current line")},
      {0x10, ID_SREDIT_CONVERT_EOL, wxTRANSLATE("Convert &EOL characters..."),
       wxTRANSLATE("Convert all end of line characters in doc")},
      {0x20, ID_SREDIT_TRAILING_WHITESPACE, wxTRANSLATE("Remove trailing &whitespace"),
       wxTRANSLATE("Remove whitespace at the ends of lines")},
      {0x20, ID_SREDIT_REMOVE_CHARSAROUND, wxTRANSLATE("Remove w&hitespace at cursor"),
       wxTRANSLATE("Remove whitespace before and after cursor")},
      {0x80, ID_SREDIT_COLUMNIZE, wxTRANSLATE("&Columnize..."),
       wxTRANSLATE("Reformat selected lines in columns...")},
  };
  // No row uses bit 0, so the first row that is added starts a group. Mask 0x05, for example,
  // gives the two case items, then a new group with join and split.
  int lastBit = 0;
  for (const Row& row : kRows) {
    if (!(mask & row.bit)) continue;
    if (row.bit != lastBit) StartGroup(menu);
    lastBit = row.bit;
    AppendItem(menu, row.id, wxGetTranslation(row.label), wxGetTranslation(row.help));
  }
  return FinishMenu(menu, given);
}

wxMenu* wxSourceEditorMenuManager::BuildInsertMenu(wxMenu* given) {
  if (HasMenuFlag(STE_MENU_READONLY)) return given;
  const int mask = GetMenuItemMask(STE_MENU_INSERT);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  // Both items share one group, which is started only if at least one of them will follow.
  if (mask & 0x03) StartGroup(menu);
  if (mask & 0x01)
    AppendItem(menu, ID_SREDIT_INSERT_TEXT, _("I&nsert text..."),
               _("Prepend, Append, or insert text at column..."));
  if (mask & 0x02)
    AppendItem(menu, ID_SREDIT_INSERT_DATETIME, _("Insert &date and time"),
               _("Insert date and time"));
  return FinishMenu(menu, given);
}

// A single bit stands for the whole menu, so it is either complete or not built at all, and the
// other bits of the mask are ignored.
wxMenu* wxSourceEditorMenuManager::BuildBookmarksMenu(wxMenu* given) {
  if (!(GetMenuItemMask(STE_MENU_BOOKMARKS) & 0x01)) return given;
  wxMenu* menu = given ? given : new wxMenu;
  StartGroup(menu);
  AppendItem(menu, ID_SREDIT_BOOKMARKS, _("&Bookmarks..."), _("View all bookmarks"), wxITEM_NORMAL,
             "wxART_HELP_BOOK");
  // Fixed separators are right here because the items on both sides are unconditional.
  menu->AppendSeparator();
  AppendItem(menu, ID_SREDIT_BOOKMARK_TOGGLE, _("&Toggle bookmark"),
             _("Toggle a bookmark on cursor line"), wxITEM_NORMAL, "wxART_ADD_BOOKMARK");
  menu->AppendSeparator();
  AppendItem(menu, ID_SREDIT_BOOKMARK_FIRST, _("&First bookmark"), _("Goto first bookmark"),
             wxITEM_NORMAL, "wxART_GO_UP");
  AppendItem(menu, ID_SREDIT_BOOKMARK_PREVIOUS, _("&Previous bookmark"),
             _("Goto previous bookmark"), wxITEM_NORMAL, "wxART_GO_BACK");
  AppendItem(menu, ID_SREDIT_BOOKMARK_NEXT, _("&Next bookmark"), _("Goto next bookmark"),
             wxITEM_NORMAL, "wxART_GO_FORWARD");
  AppendItem(menu, ID_SREDIT_BOOKMARK_LAST, _("&Last bookmark"), _("Goto last bookmark"),
             wxITEM_NORMAL, "wxART_GO_DOWN");
  menu->AppendSeparator();
  AppendItem(menu, ID_SREDIT_BOOKMARK_CLEAR, _("&Clear all bookmarks"), _("Clear all bookmarks"),
             wxITEM_NORMAL, "wxART_DEL_BOOKMARK");
  // Items have been added whenever this point is reached, so the menu is returned directly,
  // without the FinishMenu step of the other builders.
  return menu;
}

wxMenu* wxSourceEditorMenuManager::BuildPreferencesMenu(wxMenu* given) {
  const int mask = GetMenuItemMask(STE_MENU_PREFS);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  if (mask & 0x01) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_SHOW_PREF_DIALOG, _("Show &preference dialog..."),
               _("Show preference dialog..."));
  }
  if (mask & 0x02) {
    StartGroup(menu);
    // The four check items of this group are built unticked; their ticks have to be set from the
    // preferences afterwards.
    AppendItem(menu, ID_SREDIT_USE_TABS, _("Use &tabs"), _("Tab key inserts a tab character"),
               wxITEM_CHECK);
    AppendItem(menu, ID_SREDIT_TAB_INDENTS, _("Tab &indents"), _("Tab key indents"), wxITEM_CHECK);
    AppendItem(menu, ID_SREDIT_BACKSPACE_UNINDENTS, _("&Backspace unindents"),
               _("Backspace key unindents"), wxITEM_CHECK);
    AppendItem(menu, ID_SREDIT_AUTO_INDENT, _("&Auto indent"),
               _("Indent new lines to previous indentation"), wxITEM_CHECK);
    // This label and the one for the indent width are replaced by RefreshCommandStates with texts
    // that show the present number.
    AppendItem(menu, ID_SREDIT_TAB_WIDTH, _("Set tab &width..."),
               _("Set the number of spaces to show for tab character"));
    AppendItem(menu, ID_SREDIT_INDENT_WIDTH, _("Set indent wi&dth..."),
               _("Set the number of spaces to use for indentation"));
  }
  if (mask & 0x04) {
    StartGroup(menu);
    // Later relabelled with the short name of the current mode, such as "CRLF", in brackets.
    AppendItem(menu, ID_SREDIT_EOL_MODE, _("&EOL Mode..."), _("Set the end of line mode"));
  }
  if (mask & 0x08) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_SAVE_PREFERENCES, _("Save preferences"),
               _("Save current preferences"), wxITEM_NORMAL, "wxART_SREDIT_SAVE");
  }
  return FinishMenu(menu, given);
}

// The entries for splitting, the sidebar, pages and the window list each have a bit. The closing
// entry at the end has none.
wxMenu* wxSourceEditorMenuManager::BuildWindowMenu(wxMenu* given) {
  const int mask = GetMenuItemMask(STE_MENU_WINDOW);
  if (!mask) return given;  // a menu of mask 0 is not built
  wxMenu* menu = given ? given : new wxMenu;
  if (mask & 0x01) {
    StartGroup(menu);
    // The splitter's pop-up builder is reused to append its items to this menu, so the same
    // commands appear in both places.
    BuildSplitterPopup(menu);
  }
  if (mask & 0x02) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_SHOW_SIDEBAR, _("&Show sidebar"), _("Show the sidebar panel"),
               wxITEM_CHECK);
  }
  if (mask & 0x04) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_PREVIOUS_PAGE, _("Pr&evious page"), _("Goto previous page"));
    AppendItem(menu, ID_SREDIT_NEXT_PAGE, _("Ne&xt page"), _("Goto next page"));
  }
  if (mask & 0x08) {
    StartGroup(menu);
    AppendItem(menu, ID_SREDIT_WINDOWS, _("&Windows..."), _("Manage opened windows"));
  }
  // Added for any mask other than 0. The id is the one the File menu uses for closing the current
  // page, so both entries run the same command and a state set for that id applies to both.
  StartGroup(menu);
  AppendItem(menu, ID_SREDIT_CLOSE_PAGE, _("&Close"), wxString());
  return FinishMenu(menu, given);
}

wxMenu* wxSourceEditorMenuManager::BuildHelpMenu(wxMenu* given) {
  // Unlike the other builders, this one creates the menu before looking at the mask, so FinishMenu
  // is reached even when no item is added.
  wxMenu* menu = given ? given : new wxMenu;
  // About needs the frame flag as well as its bit, so an editor without a frame does not get the
  // item.
  if ((GetMenuItemMask(STE_MENU_HELP) & 0x01) && HasMenuFlag(STE_MENU_FRAME)) {
    StartGroup(menu);
    AppendItem(menu, wxID_ABOUT, MenuStock(wxID_ABOUT), _("About this program"), wxITEM_NORMAL,
               "wxART_SREDIT_APP");
  }
  return FinishMenu(menu, given);
}
