// The menu manager of the editor component: the one object that knows which
// menus, items, tools and keys the editor windows have. What it builds is
// chosen by numbers: a flag word saying in which kind of window the menus
// live, one item mask per menu and a tool-bar mask. The windows only hold
// what it built and handle the commands themselves; its static operations
// enable, check and relabel a command id in a menu, a menu bar and a tool bar
// at once (any of them may be absent).
//
// The builders are spread over files by topic: the pop-ups, the menu bar and
// the command states (menumanager.cpp), the ten menus (editormenus.cpp), the
// tool bar, the accelerators and the insert-character menu (editortoolbar.cpp).
#pragma once

#include <wx/accel.h>
#include <wx/menuitem.h>
#include <wx/string.h>

#include <vector>

#include "helpers/keys.h"

class wxMenu;
class wxMenuBar;
class wxToolBar;
class wxAcceleratorTable;
class wxBitmap;

// Where the menus are used.
enum SteMenuFlags {
  STE_MENU_NOTEBOOK = 1,  // several documents: the items acting on every page
  STE_MENU_READONLY = 2,  // a read-only editor: no item that changes the text
  STE_MENU_FRAME = 4,     // a top-level frame: close page, exit, full screen, about
};

// The ten menus, by the index of their item mask.
enum SteMenuIndex {
  STE_MENU_FILE = 0,
  STE_MENU_EDIT,
  STE_MENU_VIEW,
  STE_MENU_SEARCH,
  STE_MENU_TOOLS,
  STE_MENU_INSERT,
  STE_MENU_BOOKMARKS,
  STE_MENU_PREFS,
  STE_MENU_WINDOW,
  STE_MENU_HELP,
  STE_MENU__COUNT
};

// Flags of BuildInsertCharMenu.
enum SteInsertCharFlags { STE_INSERTCHAR_PLAIN = 1, STE_INSERTCHAR_REGEXP = 2 };
// The text an entry of the insert-character menu inserts (the POSIX form of
// the tagged expression with posix); empty for any other id. The caret goes
// caretBack characters before its end (when asked for).
wxString wxSourceEditorInsertCharText(int id, bool posix = false, int* caretBack = nullptr);

class wxSourceEditorMenuManager {
 public:
  // No menu, no tool, no flags: builds nothing until told what.
  wxSourceEditorMenuManager();
  // Note the order of the masks: Search, Tools and Insert before View.
  wxSourceEditorMenuManager(int menuFlags, int fileMask, int editMask, int searchMask,
                            int toolsMask, int insertMask, int viewMask, int bookmarksMask,
                            int prefsMask, int windowMask, int helpMask, int toolBarMask);
  virtual ~wxSourceEditorMenuManager() = default;

  // The numbers of an editor window with a notebook of pages (the Insert mask stays).
  void PresetForNotebookFrame();

  int GetMenuFlags() const { return m_menuFlags; }
  void SetMenuFlags(int flags) { m_menuFlags = flags; }
  bool HasMenuFlag(int flag) const { return (m_menuFlags & flag) != 0; }
  int GetMenuItemMask(int menu) const;
  void SetMenuItemMask(int menu, int mask);
  int GetToolBarMask() const { return m_toolBarMask; }
  void SetToolBarMask(int mask) { m_toolBarMask = mask; }
  // Ids a host enables and disables with the component's own commands.
  std::vector<int>& GetExtraCommandIds() { return m_extraIds; }

  // --- pop-ups and the menu bar (menumanager.cpp) ---
  // The editor's right-click menu: one submenu per menu; none when empty.
  virtual wxMenu* BuildEditorPopup(wxMenu* menu = nullptr);
  // Unsplit, split horizontally, split vertically (radio items).
  virtual wxMenu* BuildSplitterPopup(wxMenu* menu = nullptr);
  // New, open, save all; previous, next, goto; close; windows.
  virtual wxMenu* BuildNotebookPopup(wxMenu* menu = nullptr);
  // Appends the menus; true when the bar holds more menus than before. With
  // forFrame the frame's items are built as if the frame flag were set. A
  // bar that may wait (wxMenuBarHack) gets the menus' titles only: each
  // menu's items are built when the bar's menus are first needed.
  virtual bool FillMenuBar(wxMenuBar* menuBar, bool forFrame = true);
  // Whether the menu of that index gets any item with the masks and flags
  // as they are (the frame flag as if set with forFrame), without building
  // it: a waiting bar shows no title of a menu that would stay empty.
  bool MenuHasItems(int menu, bool forFrame) const;
  // The bar itself, or none while its menus wait for their items: a state
  // set there now would be lost, and looking for an item would build them.
  static wxMenuBar* ReadyMenuBar(wxMenuBar* menuBar);

  // --- the ten menus (editormenus.cpp): each appends to the menu given, or
  // makes one and returns none when it stayed empty ---
  virtual wxMenu* BuildFileMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildEditMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildToolsMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildViewMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildSearchMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildInsertMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildBookmarksMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildPreferencesMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildWindowMenu(wxMenu* menu = nullptr);
  virtual wxMenu* BuildHelpMenu(wxMenu* menu = nullptr);

  // --- the tool bar and the keys (editortoolbar.cpp) ---
  // Adds the tool groups of the mask and realizes the bar; true when it grew.
  virtual bool FillToolBar(wxToolBar* toolBar);
  // The stock label of the id without mnemonic and dots, with its keys.
  wxString MakeStockToolTip(int id) const;
  // Fills the key list once; later calls do nothing (a host may then edit it).
  void BuildAcceleratorEntries();
  bool HasAcceleratorEntries() const { return m_entriesBuilt; }
  wxAcceleratorArray& GetAcceleratorEntries() { return m_entries; }
  const wxAcceleratorArray& GetAcceleratorEntries() const { return m_entries; }
  // A table of the keys written in the labels of the menu and the menu bar
  // (either may be absent), each key and command once.
  wxAcceleratorTable BuildAcceleratorTable(wxMenu* menu, wxMenuBar* menuBar);
  // Appends the keys of the menu's items (submenus included) that the list
  // does not hold yet; true when any item carried one.
  static bool CollectMenuAccelerators(wxMenu* menu, std::vector<wxAcceleratorEntry>& entries);
  // The menu of special characters (flag 1) and regular-expression pieces
  // (flag 2) a text field offers beside it; none when empty.
  static wxMenu* BuildInsertCharMenu(wxMenu* menu, int flags);

  // --- command states ---
  // Enables or disables the editor's commands (all but new, open, exit and a
  // few that work without an editor) where they stand.
  virtual void SetEditorCommandsEnabled(bool enable, wxMenu* menu, wxMenuBar* menuBar,
                                        wxToolBar* toolBar);
  bool GetEditorCommandsEnabled() const { return m_editorCommandsEnabled; }

  // A menu item of the kind with the bitmap when it is valid; not appended.
  static wxMenuItem* NewItemWithBitmap(wxMenu* menu, int id, const wxString& label,
                                       const wxString& help, wxItemKind kind,
                                       const wxBitmap& bitmap);
  // Each returns true when the id was found in the menu or the menu bar, or
  // stands on the tool bar.
  static bool EnableCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar, int id,
                            bool enable);
  static bool CheckCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar, int id,
                           bool check);
  // The label of the menu item and the menu bar item (tools keep theirs).
  static bool SetCommandLabel(wxMenu* menu, wxMenuBar* menuBar, int id, const wxString& label);

 protected:
  // A builder's helpers: a menu to append to, a separator before a group that
  // follows another, an item with the menu client's bitmap of the art id.
  static wxMenu* StartMenu(wxMenu* menu) { return menu; }
  static void StartGroup(wxMenu* menu);
  static wxMenuItem* AppendItem(wxMenu* menu, int id, const wxString& label, const wxString& help,
                                wxItemKind kind = wxITEM_NORMAL, const char* artId = nullptr);
  // Deletes a menu the builder made itself and left empty.
  static wxMenu* FinishMenu(wxMenu* made, wxMenu* given);
  // The menus of the masks, in the menu bar's order; none where a mask is 0
  // or a menu stayed empty.
  void BuildAllMenus(wxMenu* menus[STE_MENU__COUNT]);
  // Builds the menu of that index into the menu given.
  void BuildMenuInto(int index, wxMenu* menu, bool forFrame);

 private:
  bool m_editorCommandsEnabled = true;
  std::vector<int> m_extraIds;
  int m_menuFlags = 0;
  int m_masks[STE_MENU__COUNT] = {};
  int m_toolBarMask = 0;
  wxAcceleratorArray m_entries;
  bool m_entriesBuilt = false;
};
