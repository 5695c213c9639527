// The program's pop-up menus: XRC menus loaded by index, copied with the
// command bitmaps, shown at the mouse or under a tool and deleted again.
#pragma once

#include <wx/string.h>

class wxBitmapMap;
class wxMenu;
class wxWindow;

enum PopupMenuIndex {
  POPUP_STOP = 0,
  POPUP_DRIVE = 1,
  POPUP_TRAY = 2,
  POPUP_OV = 3,
  POPUP_TOOLBARS = 4,
  POPUP_TASKMENU = 5,
  POPUP_ROWCELL = 6,
  POPUP_COPY = 7,
  POPUP_COPYSAVE = 8,
  POPUP_LISTVIEW = 9,
  POPUP_PANE = 10,
  POPUP_TREE = 11,
  POPUP_MENU_COUNT = 12
};

// The XRC name of the index; empty outside 0-11.
wxString GetPopupMenuName(int index);
// A new copy of the XRC menu of the index whose items carry the bitmaps of
// the map (the application's command bitmaps when none); null when the menu
// cannot be loaded or the index is out of range. The caller deletes it.
wxMenu* LoadPopupMenu(int index, const wxBitmapMap* bitmaps = nullptr);
// Shows the menu of the index at the mouse position; the chosen command id,
// or wxID_NONE (-3) when nothing was chosen. The command is not dispatched.
int PopupMenuByIndex(wxWindow* window, const wxBitmapMap* bitmaps, int index);
// "popup_copy" with its Copy entry bearing commandId; true exactly when that
// entry was chosen.
bool PopupCopyMenu(wxWindow* window, const wxBitmapMap* bitmaps, int commandId);
// The menu of the index below the tool, with the shortcut texts of the main
// window; the chosen command is dispatched to the bar's handlers.
void PopupMenuUnderTool(wxWindow* toolBar, int toolId, int menuIndex,
                        const wxBitmapMap* bitmaps = nullptr);
// The same for an XRC menu given by name ("popup_del"). False when it cannot
// be loaded.
// flags: the pop-up position flags of PopupMenuBelowTool.
bool PopupNamedMenuUnderTool(wxWindow* toolBar, int toolId, const wxString& menuName,
                             const wxBitmapMap* bitmaps = nullptr, int flags = 0x90);
