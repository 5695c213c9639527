#include "panes/foldertree.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "core/appdrawing.h"
#include "core/contextmenus.h"
#include "core/coreutils.h"
#include "core/fileoperation.h"
#include "core/fsclasses.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "helpers/drawtext.h"
#include "helpers/sortheader.h"
#include "helpers/volumes.h"
#include "helpers/winplacement.h"
#include "panes/fileitem.h"
#include "panes/pane.h"
#include "panes/panecommands.h"
#include "platform/netmount.h"

namespace {

// The toolkit's directory icon table.
enum { IMAGE_FOLDER = 0, IMAGE_FOLDER_OPEN = 1, IMAGE_COMPUTER = 2, IMAGE_DRIVE = 3 };

const wxString kNetworkPath = " ";

wxString ComputerPath() { return "\\\\" + wxGetHostName(); }

std::mutex g_listerLock;
NetworkLister g_lister;

// The desktop's network places through GIO: "network:///" lists the
// computers (and shares the desktop knows); a computer's own place lists
// its shares. Without the desktop's network support the list is empty.
std::vector<NetworkPlace> ListDesktopNetwork(const wxString& place) {
  std::vector<NetworkPlace> result;
  const std::string uri = place.empty() ? std::string("network:///") : place.utf8_string();
  for (const pvx_net_place& found : pvx_net_list_places(uri))
    result.push_back(
        {wxString::FromUTF8(found.name.c_str()), wxString::FromUTF8(found.uri.c_str())});
  return result;
}

NetworkLister CurrentLister() {
  std::lock_guard<std::mutex> lock(g_listerLock);
  return g_lister ? g_lister : NetworkLister(ListDesktopNetwork);
}

wxDirItemData* ItemData(const wxTreeCtrl* tree, const wxTreeItemId& item) {
  return item.IsOk() ? dynamic_cast<wxDirItemData*>(tree->GetItemData(item)) : nullptr;
}

bool SamePath(const wxString& a, const wxString& b) {
  auto trimmed = [](wxString path) {
    while (path.length() > 1 && path.EndsWith("/")) path.RemoveLast();
    return path;
  };
  return trimmed(a) == trimmed(b);
}

}  // namespace

void SetNetworkLister(NetworkLister lister) {
  std::lock_guard<std::mutex> lock(g_listerLock);
  g_lister = std::move(lister);
}

// ---- sections ----------------------------------------------------------------

wxString wxWinDirCtrl::GetItemPath(const wxTreeItemId& item) const {
  wxDirItemData* data = ItemData(GetTreeCtrl(), item);
  return data ? data->m_path : wxString();
}

wxTreeItemId wxWinDirCtrl::AppendFolderItem(const wxTreeItemId& parent, const wxString& path,
                                            const wxString& text, int image) {
  wxTreeItemId item = AppendItem(parent, text, image, -1, new wxDirItemData(path, text, true));
  GetTreeCtrl()->SetItemHasChildren(item);
  return item;
}

wxTreeItemId wxWinDirCtrl::AddShellSection(const wxString& path, const wxString& text, int image) {
  wxTreeItemId item = AddSection(path, text, image);
  if (image == IMAGE_FOLDER)
    GetTreeCtrl()->SetItemImage(item, IMAGE_FOLDER_OPEN, wxTreeItemIcon_Expanded);
  return item;
}

void wxWinDirCtrl::SetupSections() {
  wxTreeCtrl* tree = GetTreeCtrl();
  if (!tree) return;
  // Set up again (a rebuild, new options): the old sections go first.
  tree->DeleteChildren(GetRootId());
  m_desktop = m_computer = m_network = m_documents = wxTreeItemId();
  if (m_sections & TREE_SECTION_HOME) AddShellSection(wxGetHomeDir(), _("Home"), IMAGE_FOLDER);
  if (m_sections & TREE_SECTION_DESKTOP)
    m_desktop = AddShellSection(wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop),
                                _("Desktop"), IMAGE_FOLDER);
  if (m_sections & TREE_SECTION_DOCUMENTS)
    m_documents =
        AddShellSection(wxStandardPaths::Get().GetDocumentsDir(), _("My Documents"), IMAGE_FOLDER);
  if (m_sections & TREE_SECTION_COMPUTER) {
    m_computer = AddShellSection(ComputerPath(), _("My Computer"), IMAGE_COMPUTER);
    ExpandDir(m_computer);
    tree->Expand(m_computer);
  }
  if (m_sections & TREE_SECTION_NETWORK)
    m_network = AddShellSection(kNetworkPath, _("Network Computers"), IMAGE_COMPUTER);
  if (m_sections & TREE_SECTION_DRIVES) {
    wxArrayString paths, names;
    wxArrayInt kinds;
    GetMountedVolumes(paths, names, kinds);
    for (size_t i = 0; i < paths.size(); ++i) AddShellSection(paths[i], names[i], kinds[i]);
  }
  wxTreeItemIdValue cookie;
  wxTreeItemId first = tree->GetFirstChild(GetRootId(), cookie);
  if (first.IsOk()) tree->ScrollTo(first);
}

wxTreeItemId wxWinDirCtrl::FindChild(wxTreeItemId parentId, const wxString& path, bool& done) {
  done = false;
  wxTreeCtrl* tree = GetTreeCtrl();
  if (!tree || !parentId.IsOk()) return wxTreeItemId();
  wxString wanted = path;
  if (!wanted.EndsWith("/")) wanted += '/';
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(parentId, cookie); child.IsOk();
       child = tree->GetNextChild(parentId, cookie)) {
    wxDirItemData* data = ItemData(tree, child);
    if (!data || data->m_path.empty() || data->m_path == kNetworkPath) continue;
    wxString childPath = data->m_path;
    if (!childPath.EndsWith("/")) childPath += '/';
    if (wanted.StartsWith(childPath)) {
      done = childPath.length() == wanted.length();
      return child;
    }
  }
  return wxTreeItemId();
}

void wxWinDirCtrl::ShowHidden(bool show) {
  if (GetShowHidden() == show) return;
  // The rebuild selects the old folder again: that is no user's choice.
  const bool busy = m_busy;
  m_busy = true;
  wxGenericDirCtrl::ShowHidden(show);
  m_busy = busy;
}

void wxWinDirCtrl::SetFocus() {
  if (wxTreeCtrl* tree = GetTreeCtrl())
    tree->SetFocus();
  else
    wxGenericDirCtrl::SetFocus();
}

bool wxWinDirCtrl::ExpandPathUnder(const wxTreeItemId& section, const wxString& path) {
  wxTreeCtrl* tree = GetTreeCtrl();
  bool done = false;
  wxTreeItemId answer;
  wxTreeItemId top = FindChild(GetRootId(), path, done);
  if (top.IsOk() && top == section && done) {
    answer = section;
  } else {
    wxTreeItemId parent = section;
    done = false;
    while (!done) {
      wxDirItemData* data = ItemData(tree, parent);
      // The network is browsed only when the user opens it.
      if (data && !data->m_isExpanded && section != m_network) ExpandDir(parent);
      wxTreeItemId child = FindChild(parent, path, done);
      if (!child.IsOk()) break;
      answer = parent = child;
    }
  }
  if (!answer.IsOk()) return false;
  wxDirItemData* data = ItemData(tree, answer);
  if (data && data->m_isDir && !tree->IsExpanded(answer)) {
    if (!data->m_isExpanded) ExpandDir(answer);
    tree->Expand(answer);
  }
  tree->SelectItem(answer);
  tree->EnsureVisible(answer);
  return true;
}

bool wxWinDirCtrl::SelectFolderPath(const wxString& path) {
  for (const wxTreeItemId& section : {m_desktop, m_documents, m_computer, m_network})
    if (section.IsOk() && ExpandPathUnder(section, path)) break;
  // A path that no section holds is still the tree's default path.
  SetDefaultPath(path);
  return true;
}

void wxWinDirCtrl::ExpandDir(wxTreeItemId parentId) {
  wxDirItemData* data = ItemData(GetTreeCtrl(), parentId);
  if (parentId.IsOk() && parentId == m_computer) {
    ExpandMyComputer(parentId);
    return;
  }
  if (parentId.IsOk() && m_network.IsOk() &&
      (parentId == m_network || GetTreeCtrl()->GetItemParent(parentId) == m_network)) {
    ExpandNetwork(parentId);
    return;
  }
  if (data && data->m_isExpanded) return;
  wxGenericDirCtrl::ExpandDir(parentId);
}

void wxWinDirCtrl::ExpandMyComputer(const wxTreeItemId& item) {
  wxDirItemData* data = ItemData(GetTreeCtrl(), item);
  if (!data || data->m_isExpanded) return;
  data->m_isExpanded = true;
  wxBusyCursor busy;
  wxArrayString paths, names;
  wxArrayInt kinds;
  GetMountedVolumes(paths, names, kinds);
  for (size_t i = 0; i < paths.size(); ++i) AppendFolderItem(item, paths[i], names[i], kinds[i]);
}

// ---- network and look --------------------------------------------------------

wxDirCtrlImpl::wxDirCtrlImpl() : m_self(std::make_shared<wxDirCtrlImpl*>(this)) {}

wxDirCtrlImpl::~wxDirCtrlImpl() { *m_self = nullptr; }

void wxDirCtrlImpl::ExpandNetwork(const wxTreeItemId& item) {
  wxTreeCtrl* tree = GetTreeCtrl();
  wxDirItemData* data = ItemData(tree, item);
  if (!data || data->m_isExpanded) return;
  data->m_isExpanded = true;
  const bool computers = item == m_network;
  const wxString place = computers ? wxString() : data->m_path;
  // Browsing the network can take seconds: a worker lists, the window goes
  // on, and the result is added when it comes (to the item, when it still
  // exists: a rebuild in between drops it).
  ++m_pendingListings;
  std::weak_ptr<wxDirCtrlImpl*> self = m_self;
  void* key = item.GetID();
  NetworkLister lister = CurrentLister();
  std::thread([self, key, place, lister]() {
    std::vector<NetworkPlace> places = lister(place);
    wxTheApp->CallAfter([self, key, places]() mutable {
      std::shared_ptr<wxDirCtrlImpl*> alive = self.lock();
      if (!alive || !*alive) return;
      wxDirCtrlImpl* tree = *alive;
      --tree->m_pendingListings;
      tree->AddNetworkPlaces(wxTreeItemId(key), std::move(places));
    });
  }).detach();
}

void wxDirCtrlImpl::AddNetworkPlaces(const wxTreeItemId& item, std::vector<NetworkPlace> places) {
  wxTreeCtrl* tree = GetTreeCtrl();
  // The item must still be one of ours: the network section or a computer
  // below it.
  bool known = item == m_network;
  if (!known && m_network.IsOk()) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(m_network, cookie); child.IsOk();
         child = tree->GetNextChild(m_network, cookie))
      if (child == item) known = true;
  }
  if (!known) return;
  std::sort(places.begin(), places.end(),
            [](const NetworkPlace& a, const NetworkPlace& b) { return a.name < b.name; });
  const int image = item == m_network ? IMAGE_COMPUTER : IMAGE_FOLDER;
  for (const NetworkPlace& place : places) AppendFolderItem(item, place.path, place.name, image);
  if (places.empty()) tree->SetItemHasChildren(item, false);
}

bool wxDirCtrlImpl::ApplyShowHidden() {
  const bool wanted = GetOptions() && GetOptions()->Word(OPT_HIDDEN_SYSTEM) != 0;
  if (GetShowHidden() == wanted) return false;
  ShowHidden(wanted);
  return true;
}

void wxDirCtrlImpl::RefreshSections() {
  if (!ApplyShowHidden()) SetupSections();
  HideHorizontalScrollbar(GetTreeCtrl());
}

bool wxDirCtrlImpl::ApplyLook() {
  if (COptions* options = GetOptions()) {
    if (wxTreeCtrl* tree = GetTreeCtrl()) {
      if (options->fonts[0].IsOk()) tree->SetFont(options->fonts[0]);
      const ColorScheme& scheme = options->CurrentScheme();
      if (scheme.normal.text.IsOk()) tree->SetForegroundColour(scheme.normal.text);
      if (scheme.normal.back0.IsOk()) tree->SetBackgroundColour(scheme.normal.back0);
      tree->Refresh();
    }
  }
  return ApplyShowHidden();
}

bool wxDirCtrlImpl::IsItemRenameable(const wxTreeItemId& item) const {
  if (!item.IsOk()) return false;
  wxTreeCtrl* tree = GetTreeCtrl();
  if (item == m_desktop || item == m_computer || item == m_documents || item == m_network ||
      item == tree->GetRootItem())
    return false;
  const wxTreeItemId parent = tree->GetItemParent(item);
  if (parent.IsOk() && (parent == m_computer || parent == m_network)) return false;
  // A section straight under the root (a drive section) is no folder to rename either.
  if (parent == tree->GetRootItem()) return false;
  return true;
}

bool wxDirCtrlImpl::IsSelectionRenameable() const {
  wxTreeCtrl* tree = GetTreeCtrl();
  return tree && IsItemRenameable(tree->GetSelection());
}

// ---- the pane's tree ---------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(COrviskTree, wxGenericDirCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(CSharedTree, COrviskTree);

wxTreeCtrl* COrviskTree::CreateTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                        const wxSize& size, long treeStyle) {
  auto* tree = new COrviskTreeCtrl(parent, id, pos, size, treeStyle);
  tree->SetOwner(this);
  tree->SetName("treeCtrl");
  tree->Bind(wxEVT_TREE_SEL_CHANGED, &COrviskTree::OnSelChanged, this);
  tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &COrviskTree::OnActivated, this);
  tree->Bind(wxEVT_AUX1_DOWN, &COrviskTree::OnMouseAux, this);
  tree->Bind(wxEVT_AUX2_DOWN, &COrviskTree::OnMouseAux, this);
  return tree;
}

void COrviskTree::AttachToPane() {
  if (auto* tree = dynamic_cast<COrviskTreeCtrl*>(GetTreeCtrl())) tree->SetOwner(this);
  RefreshSections();
  // A tree made shown (the shared one) never passes through Show.
  SetIconLoading(IsShown());
}

void COrviskTree::SetupSections() {
  // A tree made by the resource loader stays empty until its pane attaches it.
  if (m_pane) wxDirCtrlImpl::SetupSections();
}

void COrviskTree::ReCreateTree() {
  // The old items' icons are of no use to the new ones.
  if (auto* tree = dynamic_cast<COrviskTreeCtrl*>(GetTreeCtrl()))
    if (TreeImageList* icons = tree->GetIconList()) icons->Reset();
  m_busy = true;
  wxDirCtrlImpl::ReCreateTree();
  m_busy = false;
}

void COrviskTree::ExpandDir(wxTreeItemId parentId) {
  wxTreeCtrl* tree = GetTreeCtrl();
  wxDirItemData* data = ItemData(tree, parentId);
  if (data && data->m_isExpanded) return;
  wxDirCtrlImpl::ExpandDir(parentId);
  // The toolkit appends its children with its own folder image: setting it
  // again asks for each folder's own icon, closed and open.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(parentId, cookie); child.IsOk();
       child = tree->GetNextChild(parentId, cookie)) {
    const int normal = tree->GetItemImage(child, wxTreeItemIcon_Normal);
    tree->SetItemImage(child, normal, wxTreeItemIcon_Normal);
    if (normal == IMAGE_FOLDER) {
      const int expanded = tree->GetItemImage(child, wxTreeItemIcon_Expanded);
      tree->SetItemImage(child, expanded >= 0 ? expanded : IMAGE_FOLDER_OPEN,
                         wxTreeItemIcon_Expanded);
    }
  }
}

bool COrviskTree::Show(bool show) {
  const bool changed = wxDirCtrlImpl::Show(show);
  SetIconLoading(show);
  return changed;
}

void COrviskTree::SetIconLoading(bool run) {
  if (auto* tree = dynamic_cast<COrviskTreeCtrl*>(GetTreeCtrl()))
    if (TreeImageList* icons = tree->GetIconList()) icons->SetThreadRunning(run);
}

CSharedTree* FindSharedTree(const wxWindow* pane) {
  const wxWindow* parent = pane ? pane->GetParent() : nullptr;
  if (!parent) return nullptr;
  for (wxWindow* child : parent->GetChildren())
    if (auto* tree = dynamic_cast<CSharedTree*>(child)) return tree;
  return nullptr;
}

bool COrviskTree::FollowPath(const wxString& path) {
  if (m_busy) return false;
  m_busy = true;
  bool result = true;
  wxTreeCtrl* tree = GetTreeCtrl();
  if (!SamePath(path, GetDefaultPath()) || !SamePath(GetItemPath(tree->GetSelection()), path))
    result = SelectFolderPath(path);
  m_busy = false;
  return result;
}

bool COrviskTree::OpenInPane(const wxString& path) {
  if (!IsShown() || m_busy || !m_pane) return true;
  m_busy = true;
  bool result = true;
  if (!SamePath(path, m_pane->GetDirectoryPath())) {
    wxBusyCursor busy;
    bool showErrors = true;
    result = m_pane->SetDirectoryPath(path, &showErrors);
  }
  m_busy = false;
  return result;
}

bool COrviskTree::OnItemChosen(const wxTreeItemId& item, bool connect) {
  if (!item.IsOk() || item == GetComputerItem() || item == GetNetworkItem()) return false;
  if (m_busy) return true;
  const wxString path = GetItemPath(item);
  if (m_network.IsOk() && !path.StartsWith("/")) {
    // The network's computers are browsed, not opened; their shares are
    // addresses the pane cannot read until they are connected.
    if (GetTreeCtrl()->GetItemParent(item) == m_network) return false;
    const std::string address = path.utf8_string();
    if (!pvx_net_is_network_uri(address)) return false;
    wxString folder;
    if (!connect) {
      folder = wxString::FromUTF8(pvx_net_local_path(address).c_str());
      return folder.empty() || OpenInPane(folder);
    }
    if (!Service<CFileOpServices>().OpenNetworkPlace(this, path, folder)) return false;
    return OpenInPane(folder);
  }
  return OpenInPane(path);
}

bool COrviskTree::RenameSelected(const wxString& newName) {
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId item = tree->GetSelection();
  if (!IsItemRenameable(item) || newName.empty() || newName.Find('/') != wxNOT_FOUND ||
      newName == "." || newName == "..")
    return false;
  const wxString path = GetItemPath(item);
  wxFileName name(path);
  const wxString parentPath = name.GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX);
  const wxString oldName = name.GetFullName();
  if (oldName == newName) return false;
  COVFileSystem parent;
  if (!parent.OpenFromRoot(parentPath.empty() ? wxString("/") : parentPath, nullptr)) return false;
  const wxString from = parent.MakeItemPath(oldName.wc_str(), false, 0);
  const wxString to = parent.MakeItemPath(newName.wc_str(), false, 0);
  if (!RenameEntry(m_pane ? static_cast<wxWindow*>(m_pane) : this, &parent, from, to)) return false;
  const wxTreeItemId parentItem = tree->GetItemParent(item);
  const wxString newPath = (parentPath == "/" ? wxString() : parentPath) + "/" + newName;
  m_busy = true;
  if (parentItem.IsOk()) ReloadDirCtrlItem(this, parentItem);
  SelectFolderPath(newPath);
  m_busy = false;
  // The pane that showed the folder (or a folder below it) goes with it.
  if (m_pane) {
    const wxString shown = m_pane->GetDirectoryPath();
    if (SamePath(shown, path) || shown.StartsWith(path + "/")) {
      bool showErrors = false;
      m_pane->SetDirectoryPath(newPath + shown.Mid(path.length()), &showErrors);
    } else {
      m_pane->MarkDirectoryChanged();
    }
  }
  return true;
}

void COrviskTree::ForgetFolder(const wxString& path) {
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId item = tree->GetSelection();
  wxString parentPath = wxFileName(path).GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX);
  if (parentPath.empty()) parentPath = "/";
  m_busy = true;
  if (item.IsOk() && SamePath(GetItemPath(item), path)) {
    const wxTreeItemId parentItem = tree->GetItemParent(item);
    if (parentItem.IsOk()) {
      // Selected first, so that the selection never rests on a deleted item.
      tree->SelectItem(parentItem);
      ReloadDirCtrlItem(this, parentItem);
    }
  }
  SelectFolderPath(parentPath);
  m_busy = false;
}

void COrviskTree::ReloadSelected() {
  wxTreeCtrl* tree = GetTreeCtrl();
  const wxTreeItemId item = tree ? tree->GetSelection() : wxTreeItemId();
  wxDirItemData* data = ItemData(tree, item);
  // Only a folder of the disk: the sections and the network's places are
  // not read from a folder.
  if (!data || !data->m_path.StartsWith("/") || !data->m_isExpanded) return;
  const bool busy = m_busy;
  m_busy = true;
  if (tree->IsExpanded(item)) {
    ReloadDirCtrlItem(this, item);
  } else {
    data->m_isExpanded = false;
    tree->DeleteChildren(item);
    tree->SetItemHasChildren(item);
  }
  m_busy = busy;
}

void COrviskTree::OnSelChanged(wxTreeEvent& event) {
  OnItemChosen(event.GetItem());
  if (m_pane) m_pane->SetSelectionChanged();
  event.Skip();
}

void COrviskTree::OnActivated(wxTreeEvent& event) {
  OnItemChosen(event.GetItem(), true);
  event.Skip();
}

void COrviskTree::OnMouseAux(wxMouseEvent& event) {
  if (!m_pane) return;
  const int id = event.GetEventType() == wxEVT_AUX1_DOWN ? wxID_BACKWARD : wxID_FORWARD;
  wxQueueEvent(m_pane, new wxCommandEvent(wxEVT_MENU, id));
}

bool CreateFolderTreeControl(COrviskTree* tree, wxWindow* parent) {
  return tree->Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                      wxDIRCTRL_DIR_ONLY | wxDIRCTRL_EDIT_LABELS | wxNO_BORDER, wxString(), 0,
                      "treeCtrl");
}

// ---- the inner tree control --------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(COrviskTreeCtrl, wxTreeCtrl);

COrviskTreeCtrl::COrviskTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style) {
  Bind(wxEVT_CHAR, &COrviskTreeCtrl::OnChar, this);
  Bind(wxEVT_CHAR_HOOK, &COrviskTreeCtrl::OnCharHook, this);
  Bind(wxEVT_CONTEXT_MENU, &COrviskTreeCtrl::OnContextMenu, this);
  Bind(wxEVT_SET_FOCUS, &COrviskTreeCtrl::OnFocus, this);
  Bind(wxEVT_TREE_ITEM_ACTIVATED, &COrviskTreeCtrl::OnItemActivated, this);
  Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &COrviskTreeCtrl::OnBeginLabelEdit, this);
  Bind(wxEVT_TREE_END_LABEL_EDIT, &COrviskTreeCtrl::OnEndLabelEdit, this);
  Bind(wxEVT_TREE_DELETE_ITEM, &COrviskTreeCtrl::OnDeleteItem, this);
  // The control paints everything itself, its background included.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &COrviskTreeCtrl::OnPaint, this);
  RequestContextMenuOnRightDoubleClick(this);
  m_icons = std::make_unique<TreeImageList>(this);
}

COrviskTreeCtrl::~COrviskTreeCtrl() {
  // The toolkit deletes the items after this body: their requests go with
  // the list now, and no delete event may reach a list that is gone.
  Unbind(wxEVT_TREE_DELETE_ITEM, &COrviskTreeCtrl::OnDeleteItem, this);
  wxTreeCtrl::SetImageList(nullptr);
  m_icons.reset();
}

void COrviskTreeCtrl::SetImageList(wxImageList* images) {
  if (!m_icons || !images || images == m_icons->GetImageList()) {
    wxTreeCtrl::SetImageList(images);
    return;
  }
  m_icons->SetBaseImages(images);
  wxTreeCtrl::SetImageList(m_icons->GetImageList());
}

void COrviskTreeCtrl::SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which) {
  wxDirItemData* data = ItemData(this, item);
  // The network section is no folder: it keeps the computer image.
  if (data && data->m_path == kNetworkPath) return;
  // Only the disk's folders have icons of their own to ask for; the
  // computer, the network's places and the volumes of no path keep the
  // toolkit's.
  if (!m_icons || !data || !data->m_path.StartsWith("/") ||
      GetImageList() != m_icons->GetImageList()) {
    wxTreeCtrl::SetItemImage(item, image, which);
    return;
  }
  const int index = m_icons->RequestItemIcon(item, data->m_path, image, which);
  if (index >= 0) wxTreeCtrl::SetItemImage(item, index, which);
}

void COrviskTreeCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DrawRows(dc);
}

void COrviskTreeCtrl::DrawRows(wxDC& dc) {
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (!m_anchor) return;
  // The toolkit's own drawing, as its paint handler does it.
  PrepareDC(dc);
  dc.SetFont(m_normalFont);
  dc.SetPen(m_dottedPen);
  int y = 2;
  PaintLevel(m_anchor, dc, 0, y);
  // The labels' places are in window coordinates.
  dc.SetDeviceOrigin(0, 0);
  DrawLabels(dc);
}

wxTreeItemId COrviskTreeCtrl::NextShownItem(const wxTreeItemId& item) const {
  wxTreeItemIdValue cookie;
  if (IsExpanded(item) || item == GetRootItem())
    if (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk()) return child;
  for (wxTreeItemId at = item; at.IsOk(); at = GetItemParent(at))
    if (wxTreeItemId next = GetNextSibling(at); next.IsOk()) return next;
  return wxTreeItemId();
}

void COrviskTreeCtrl::DrawLabels(wxDC& dc) {
  COptions* options = GetOptions();
  if (!options) return;
  const ColorScheme& scheme = options->CurrentScheme();
  const wxColour window = scheme.normal.back0.IsOk() ? scheme.normal.back0 : GetBackgroundColour();
  const bool focused = WindowHasFocus(this);
  const bool frame = focused && options->Word(OPT_SHOW_FOCUS) != 0;
  const wxSize client = GetClientSize();
  dc.SetFont(m_normalFont);
  dc.SetPen(*wxTRANSPARENT_PEN);
  // Every shown row in order (the toolkit's "visible" items leave out a
  // deep folder whose label starts right of the window's edge); those
  // above the window are passed, the first below it ends the walk.
  for (wxTreeItemId item = GetRootItem(); item.IsOk(); item = NextShownItem(item)) {
    wxRect label;
    if (!GetBoundingRect(item, label, true) || label.GetBottom() < 0) continue;
    if (label.y >= client.y) break;
    // The toolkit's label and its selection reach a few pixels either side
    // of the text: all of it goes under the scheme's background.
    dc.SetBrush(wxBrush(window));
    dc.DrawRectangle(label.x - 3, label.y, label.width + 6, label.height);
    const bool selected = IsSelected(item);
    SetRowColoursOnDC(dc, selected && focused, selected, false, *options);
    const wxString text = GetItemText(item);
    const wxRect highlight(label.x - 1, label.y + 1, dc.GetTextExtent(text).x + 3,
                           label.height - 2);
    dc.SetBrush(wxBrush(dc.GetTextBackground()));
    dc.DrawRectangle(highlight);
    DrawTextInRect(dc, text, label, 0);
    if (selected && frame) {
      DrawDottedFrame(dc, highlight);
      dc.SetPen(*wxTRANSPARENT_PEN);
    }
  }
  dc.SetBrush(wxNullBrush);
}

void COrviskTreeCtrl::OnDeleteItem(wxTreeEvent& event) {
  // Sent for every item of a deleted branch, not only its top.
  if (m_icons) m_icons->CancelItem(event.GetItem());
  event.Skip();
}

void COrviskTreeCtrl::OnChar(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && !event.ControlDown() && !event.AltDown()) {
    // The tree's own folder is deleted, never the pane's list selection;
    // sections, drives and computers are refused there.
    CPane* pane = m_owner ? m_owner->GetPane() : nullptr;
    if (pane && pane->HasFolder() && !pane->IsOperationRunning())
      pane->FileOperationOnTreeFolder(m_owner, FILEOP_DELETE);
    return;
  }
  if (key == WXK_F2 && !event.HasAnyModifiers() && m_owner &&
      m_owner->IsItemRenameable(GetSelection())) {
    EditLabel(GetSelection());
    return;
  }
  event.Skip();
}

void COrviskTreeCtrl::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Enter is also the window's key for opening the entry under the list's
  // cursor, and the window's keys come before the tree's own: while the
  // tree has the keys (its label editor, a child of the tree, keeps its
  // own Enter) it is the tree's, as a double click is. The folder opens in
  // the pane, which takes the keys, and a folder no handler takes shows its
  // branch open (Left closes it again).
  if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasAnyModifiers() ||
      event.GetEventObject() != this) {
    event.Skip();
    return;
  }
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk()) return;
  wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, this, item);
  if (!HandleWindowEvent(activated) && ItemHasChildren(item) && !IsExpanded(item)) Expand(item);
}

void COrviskTreeCtrl::OnContextMenu(wxContextMenuEvent& event) {
  CPane* pane = m_owner ? m_owner->GetPane() : nullptr;
  if (!pane) {
    event.Skip();
    return;
  }
  wxTreeItemId item = GetTreeContextItem(this, event);
  if (!item.IsOk()) {
    event.Skip();
    return;
  }
  if (item != GetSelection()) SelectItem(item);
  // The menu's commands act on the tree's folder while the tree has the
  // keyboard; a right click leaves it where it was otherwise.
  if (FindFocus() != this) SetFocus();
  wxPoint point = event.GetPosition();
  const bool keyboard = point == wxDefaultPosition;
  if (keyboard) {
    wxRect rect;
    // The label of a deep folder may reach past the tree's right edge: the
    // menu opens inside the tree.
    wxPoint centre;
    if (GetBoundingRect(item, rect, true)) {
      centre = rect.GetPosition() + rect.GetSize() / 2;
      centre.x = std::max(0, std::min(centre.x, GetClientSize().x / 2));
    }
    point = ClientToScreen(centre);
  }
  if (!pane->ShowViewContextMenu(this, point, keyboard)) event.Skip();
}

void COrviskTreeCtrl::OnFocus(wxFocusEvent& event) {
  if (m_owner && m_owner->GetPane()) {
    CPane* pane = m_owner->GetPane();
    if ((m_owner->IsPaneTree() || pane->GetTree() == m_owner) && !pane->IsActivePane())
      pane->Activate(true, true);
    // The status line describes the tree's folder while it has the keys.
    if (m_owner->IsPaneTree()) pane->SetSelectionChanged();
  }
  event.Skip();
}

void COrviskTreeCtrl::OnItemActivated(wxTreeEvent& event) {
  if (m_owner && m_owner->GetPane()) {
    CPane* pane = m_owner->GetPane();
    if (!pane->IsActivePane()) pane->Activate(true, true);
    if (wxWindow* view = pane->GetViewWindow()) view->SetFocus();
  }
  event.Skip();
}

void COrviskTreeCtrl::OnBeginLabelEdit(wxTreeEvent& event) {
  // Not passed on: the toolkit's own handler would rename on its own.
  if (!m_owner || !m_owner->IsItemRenameable(event.GetItem())) {
    event.Veto();
    if (GetParent()) GetParent()->SetFocus();
    return;
  }
  if (CPane* pane = m_owner->GetPane()) pane->SetLabelEditing(true);
}

void COrviskTreeCtrl::OnEndLabelEdit(wxTreeEvent& event) {
  // Not passed on: the toolkit's own handler renames without our checks.
  CPane* pane = m_owner ? m_owner->GetPane() : nullptr;
  if (pane) pane->SetLabelEditing(false);
  if (event.IsEditCancelled()) return;
  // The label is set anew by the reload after a rename; the old one stays
  // after a refusal.
  event.Veto();
  if (m_owner) {
    const wxString name = event.GetLabel();
    m_owner->CallAfter([owner = m_owner, name] { owner->RenameSelected(name); });
  }
}

// ---- the tree's icons --------------------------------------------------------

TreeImageList::TreeImageList(COrviskTreeCtrl* tree) : wxImageListThread(tree, 16), m_tree(tree) {}

TreeImageList::~TreeImageList() { StopThread(); }

void TreeImageList::SetBaseImages(const wxImageList* images) {
  Reset();
  m_base.clear();
  for (int i = 0; i < images->GetImageCount(); ++i) m_base.push_back(images->GetBitmap(i));
  wxImageList* list = GetImageList();
  std::lock_guard<std::recursive_mutex> lock(m_queueLock);
  list->RemoveAll();
  for (const wxBitmap& bitmap : m_base) list->Add(bitmap);
}

int TreeImageList::RequestItemIcon(const wxTreeItemId& item, const wxString& path, int image,
                                   wxTreeItemIcon which) {
  wxBitmap placeholder;
  {
    std::lock_guard<std::recursive_mutex> lock(m_queueLock);
    if (image < 0 || image >= GetImageList()->GetImageCount()) return -1;
    placeholder = GetImageList()->GetBitmap(image);
  }
  if (!placeholder.IsOk()) return -1;
  // The worker sees only the path and the state: it must not touch the item.
  const int index =
      RequestIcon(path, reinterpret_cast<void*>(static_cast<intptr_t>(which)), &placeholder);
  m_requests[index] = Target{item, which};
  m_byItem.emplace(item.GetID(), index);
  return index;
}

void TreeImageList::CancelItem(const wxTreeItemId& item) {
  auto range = m_byItem.equal_range(item.GetID());
  for (auto it = range.first; it != range.second; ++it) {
    RemoveRequest(it->second, nullptr);
    m_requests.erase(it->second);
  }
  m_byItem.erase(range.first, range.second);
}

void TreeImageList::Reset() {
  RemoveAll();
  m_requests.clear();
  m_byItem.clear();
  std::lock_guard<std::recursive_mutex> lock(m_queueLock);
  for (const wxBitmap& bitmap : m_base) GetImageList()->Add(bitmap);
}

void TreeImageList::OnIconReady(wxIconReadyEvent& event) {
  const auto found = m_requests.find(event.GetIndex());
  // Cancelled: its item is gone, or the list was emptied.
  if (found == m_requests.end()) return;
  const Target target = found->second;
  m_requests.erase(found);
  auto range = m_byItem.equal_range(target.item.GetID());
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == event.GetIndex()) {
      m_byItem.erase(it);
      break;
    }
  wxImageListThread::OnIconReady(event);
  // Set straight on the toolkit's tree (no new request): it redraws the row.
  m_tree->wxTreeCtrl::SetItemImage(target.item, event.GetIndex(), target.which);
}

bool TreeImageList::LoadIcon(IconSource& icon, const IconRequest& request) {
  const wxString path(request.path);
  // Only folders of the disk have icons to ask for; the network's places
  // and the computer keep theirs.
  if (path == kNetworkPath || !path.StartsWith("/")) return false;
  const auto which = static_cast<wxTreeItemIcon>(reinterpret_cast<intptr_t>(request.data));
  const bool open = which == wxTreeItemIcon_Expanded || which == wxTreeItemIcon_SelectedExpanded;
  std::vector<wxString> names;
  if (GetFileItemHostIcons() && QueryDiskIconNames(path, names)) {
    // A plain folder (its type's generic icon first) has an open form in
    // the theme; a special folder's own icon is kept open or not.
    const bool plainFolder = names.front() == "inode-directory" || names.front() == "folder";
    if (open && plainFolder) names.insert(names.begin(), wxString("folder-open"));
    icon.themeNames = names;
  }
  icon.stock = IconSource::STOCK_FOLDER;
  const wxString name = path.AfterLast('/');
  icon.faded = name.StartsWith(".") && name != "." && name != "..";
  return true;
}
