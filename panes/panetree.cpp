// The pane's side of its folder trees: its own tree beside the views,
// shown and hidden by "mode_tree", and the window's shared tree, which
// works for the active pane. Both select the folder the pane shows.
#include <wx/filename.h>
#include <wx/splitter.h>
#include <wx/xrc/xmlres.h>

#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "panes/foldertree.h"
#include "panes/pane.h"

namespace {

// Where the sash goes when the user shows the tree.
constexpr int kTreeSash = 150;

}  // namespace

COrviskTree* CPane::GetFolderTree() const { return dynamic_cast<COrviskTree*>(m_tree); }

void CPane::CreateFolderTree() {
  if (m_tree || !m_splitter) return;
  // Made here rather than by the resource loader: a splitter loaded with
  // two windows starts split, and the tree starts hidden. It is made the
  // first time it is shown, not with the pane: the first tree control of
  // the program loads the desktop's whole table of file types (a tenth of
  // the start), for a tree most users never open.
  auto* tree = new COrviskTree;
  tree->Hide();
  if (!tree->Create(m_splitter, XRCID("newtree"), wxString(), wxDefaultPosition, wxDefaultSize,
                    wxDIRCTRL_DIR_ONLY | wxDIRCTRL_EDIT_LABELS | wxNO_BORDER, wxString(), 0,
                    "newtree")) {
    delete tree;
    return;
  }
  m_tree = tree;
}

void CPane::AttachFolderTrees() {
  if (COrviskTree* tree = GetFolderTree()) {
    tree->SetPane(this);
    tree->AttachToPane();
    tree->ApplyLook();
  }
  if (CSharedTree* shared = FindSharedTree(this)) {
    if (!shared->GetPane()) {
      shared->SetPane(this);
      shared->AttachToPane();
      shared->ApplyLook();
    }
  }
}

bool CPane::IsFolderTreeShown() const {
  return m_tree && m_splitter && m_splitter->IsSplit() && m_splitter->GetWindow1() == m_tree;
}

void CPane::ShowFolderTree(bool show) {
  wxWindow* views = FindWindow(XRCID("panel_split"));
  if (!m_splitter || !views) return;
  if (show == IsFolderTreeShown()) return;
  if (show && !m_tree) {
    CreateFolderTree();
    COrviskTree* tree = GetFolderTree();
    if (!tree) return;
    tree->SetPane(this);
    tree->AttachToPane();
    tree->ApplyLook();
  }
  if (show) {
    m_tree->Show();
    m_splitter->SplitVertically(m_tree, views, kTreeSash);
    FollowFolderInTrees();
  } else {
    if (wxWindow* focus = wxWindow::FindFocus();
        focus && (focus == m_tree || m_tree->IsDescendant(focus)))
      if (wxWindow* view = GetViewWindow()) view->SetFocus();
    m_splitter->Unsplit(m_tree);
  }
  m_splitter->UpdateSize();
  // The tree scrolled to its folder before it had its size: only now can
  // the folder be brought into view.
  if (COrviskTree* tree = show ? GetFolderTree() : nullptr)
    if (wxTreeCtrl* ctrl = tree->GetTreeCtrl(); ctrl && ctrl->GetSelection().IsOk())
      ctrl->EnsureVisible(ctrl->GetSelection());
}

void CPane::FollowFolderInTrees() {
  if (!HasFolder()) return;
  const wxString path = GetFolder()->IsOnDisk() ? GetDirectoryPath() : wxString();
  if (path.empty()) return;
  wxString folder = path;
  while (!folder.empty() && !wxFileName::DirExists(folder)) {
    const int slash = folder.Find('/', true);
    folder = slash <= 0 ? wxString("/") : folder.Left(static_cast<size_t>(slash));
  }
  if (COrviskTree* tree = GetFolderTree(); tree && IsFolderTreeShown()) tree->FollowPath(folder);
  if (!IsActivePane()) return;
  COptions* options = GetOptions();
  const bool follow = !options || options->Word(OPT_TREE_FOLLOW) != 0;
  if (CSharedTree* shared = FindSharedTree(this); shared && follow && shared->IsShown()) {
    shared->SetPane(this);
    shared->FollowPath(folder);
  }
}

void CPane::ReloadFolderTrees() {
  if (!HasFolder() || !GetFolder()->IsOnDisk()) return;
  // A hidden tree is read again too: shown later, it selects the folder
  // without reading a branch it read before.
  if (COrviskTree* tree = GetFolderTree()) tree->ReloadSelected();
  if (!IsActivePane()) return;
  if (CSharedTree* shared = FindSharedTree(this); shared && shared->IsShown())
    shared->ReloadSelected();
}

void CPane::OnModeTree(wxCommandEvent&) { ShowFolderTree(!IsFolderTreeShown()); }

void CPane::OnUpdateModeTree(wxUpdateUIEvent& event) {
  event.Enable(m_splitter != nullptr && IsShownOnScreen());
  event.Check(IsFolderTreeShown());
}
