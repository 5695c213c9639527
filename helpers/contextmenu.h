// The small base of the program's context menus: it owns the menu it shows,
// remembers where it was last shown, and whether it was asked for from the
// keyboard. Derived menus (the panes', the header's) fill the menu.
#pragma once

#include <wx/gdicmn.h>

class wxMenu;
class wxWindow;

class CContextMenu {
 public:
  CContextMenu() = default;
  CContextMenu(const CContextMenu&) = delete;
  CContextMenu& operator=(const CContextMenu&) = delete;
  virtual ~CContextMenu();

  // Remembers the point and pops the owned menu up there (PopupMenuTracked);
  // false when there is no menu or the pop-up failed.
  virtual bool ShowMenu(wxWindow* window, const wxPoint& point);

  // Takes ownership of the menu, deleting the previous one.
  void SetMenu(wxMenu* menu);
  wxMenu* GetMenu() const { return m_menu; }
  // Deletes the owned menu and loads the XRC menu of the name in its place;
  // false when the resources have no such menu.
  bool LoadMenu(const wxString& name);

  wxPoint m_point;
  bool m_keyboard = false;

 protected:
  wxMenu* m_menu = nullptr;
};
