// The menu manager of the editor component: enabling, checking and
// relabelling a command id in a menu, a menu bar and a tool bar at once
// (any of them may be absent), and the editor's pop-up menu and accelerators.
#pragma once

#include <wx/string.h>

class wxMenu;
class wxMenuBar;
class wxToolBar;
class wxAcceleratorTable;

class wxSourceEditorMenuManager {
 public:
  virtual ~wxSourceEditorMenuManager() = default;

  // A new pop-up menu for an editor (owned by the caller); null when none.
  virtual wxMenu* CreateEditorPopupMenu() { return nullptr; }
  // Accelerators from the items of a pop-up menu and a menu bar that carry
  // accelerator keys.
  virtual wxAcceleratorTable CreateAcceleratorTable(wxMenu* menu, wxMenuBar* menuBar);

  // Each returns true when the id was found in any of the three.
  static bool EnableCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar, int id,
                            bool enable);
  static bool CheckCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar, int id,
                           bool check);
  // The label of the menu item and the menu bar item (tools keep theirs).
  static bool SetCommandLabel(wxMenu* menu, wxMenuBar* menuBar, int id, const wxString& label);
};
