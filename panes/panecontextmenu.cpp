#include "panes/panecontextmenu.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include "core/drives.h"
#include "core/module.h"
#include "core/options.h"
#include "core/popupmenus.h"
#include "helpers/xrcutil.h"
#include "panes/foldertree.h"
#include "panes/pane.h"

COrviskContextMenuImpl::COrviskContextMenuImpl(CPane* pane) : m_pane(pane) {
  m_firstId = XrcIdFromPattern("expctx%d", 0);
  m_lastId = XrcIdFromPattern("expctx%d", 999);
}

wxMenu* COrviskContextMenuImpl::GetMenu(wxWindow*, const wxPoint&, const wxArrayString&) {
  return LoadPopupMenu(POPUP_OV);
}

bool COrviskContextMenuImpl::Popup(wxWindow* window, const wxPoint& screenPoint) {
  wxArrayString paths;
  bool direct = false;
  bool fromTree = false;
  {
    wxBusyCursor busy;
    // The status line and the other pane's quick view follow the selection
    // before the menu takes the mouse.
    m_pane->SetSelectionChanged();
    COptions* options = GetOptions();
    const int setting = !options                     ? 0
                        : wxGetKeyState(WXK_CONTROL) ? options->mouseRightCtrl
                                                     : options->mouseRight;
    direct = setting == 1;
    COrviskTree* tree = m_pane->GetFolderTree();
    fromTree = tree && window && window == tree->GetTreeCtrl();
    if (fromTree) {
      // The folder tree's menu is the menu of its folder under the mouse
      // (made the tree's selection by the click), not of the list's marks.
      // Sections and places off the disk have no desktop actions.
      const wxString path = tree->GetItemPath(tree->GetTreeCtrl()->GetSelection());
      if (!path.empty() && path[0] == '/') paths.Add(path);
    } else {
      paths = m_pane->GetSelectedPaths();
      if (paths.empty() && m_pane->HasFolder()) paths.Add(m_pane->GetFolder()->GetPath('/'));
    }
    if (!paths.empty() && (fromTree || m_pane->IsDisk()) && IsVolumeRoot(paths[0])) direct = true;
  }
  const bool useShell = fromTree ? !paths.empty() : m_pane->IsDisk();
  m_lastPaths = paths;
  m_lastDirect = direct && useShell;
  m_ownMenu = m_lastDirect;
  const wxPoint client = window ? window->ScreenToClient(screenPoint) : screenPoint;
  return PopupWithShellMenu(window, client, paths, useShell);
}

bool IsVolumeRoot(const wxString& path) {
  if (path == "/") return true;
  wxString trimmed = path;
  while (trimmed.size() > 1 && trimmed.EndsWith("/")) trimmed.RemoveLast();
  for (const DriveInfo& drive : GetDrives()) {
    wxString root = drive.root;
    while (root.size() > 1 && root.EndsWith("/")) root.RemoveLast();
    if (root == trimmed) return true;
  }
  return false;
}
