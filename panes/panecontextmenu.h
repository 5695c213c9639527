// The pane's context menu: the program's menu "popup_ov" with the desktop's
// actions for the selected items (or for the pane's folder when nothing is
// selected) in its desktop submenu, or the desktop's actions alone when the
// right-click setting asks for them, for a volume's root, and never for a
// folder off the disk (an archive, an FTP site), whose submenu stays
// disabled.
#pragma once

#include "core/contextmenus.h"

class CPane;

class COrviskContextMenuImpl : public COrviskContextMenu {
 public:
  explicit COrviskContextMenuImpl(CPane* pane);

  // The application's "popup_ov" menu.
  wxMenu* GetMenu(wxWindow* window, const wxPoint& point, const wxArrayString& items) override;
  // Shows the menu for the pane's selection at the screen point; true when a
  // menu was shown.
  bool Popup(wxWindow* window, const wxPoint& screenPoint);

  // What Popup decided last (for tests): the paths and whether the desktop's
  // actions formed the menu alone.
  const wxArrayString& GetLastPaths() const { return m_lastPaths; }
  bool WasDirect() const { return m_lastDirect; }

 private:
  CPane* m_pane;
  wxArrayString m_lastPaths;
  bool m_lastDirect = false;
};

// Whether the path is the root of a mounted volume ("/" included), where the
// desktop's actions (unmount, eject) are what the user came for.
bool IsVolumeRoot(const wxString& path);
