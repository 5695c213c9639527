// The folder tree beside a pane's views, and the one the two-pane window
// shares between its panes. It shows the desktop's sections (Desktop, the
// documents folder, the computer with its mounted volumes, the network's
// computers and their shares) and, below them, the folders of the disk,
// each read only when its branch is first opened. Choosing a folder opens
// it in the pane; the pane makes its trees select the folder it shows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/dirctrl.h>
#include <wx/treectrl.h>

#include "widgets/iconthread.h"

class CPane;
class COrviskTree;

// The sections a tree can show (bits of its section set).
enum {
  TREE_SECTION_HOME = 0x01,
  TREE_SECTION_DESKTOP = 0x02,
  TREE_SECTION_DOCUMENTS = 0x04,
  TREE_SECTION_COMPUTER = 0x08,
  TREE_SECTION_DRIVES = 0x10,
  TREE_SECTION_NETWORK = 0x20,
};

// One place of the network: the name shown and where it leads.
struct NetworkPlace {
  wxString name;
  wxString path;
};
// Lists the network's computers (an empty place) or a computer's shares.
// It runs on a worker thread, so it must not touch any window.
using NetworkLister = std::function<std::vector<NetworkPlace>(const wxString& place)>;
// Replaces the lister (tests give their own); an empty one restores the
// desktop's (GIO's "network:" places).
void SetNetworkLister(NetworkLister lister);

// The tree with the desktop's sections in place of the toolkit's drive list.
class wxWinDirCtrl : public wxGenericDirCtrl {
 public:
  wxWinDirCtrl() = default;

  void SetupSections() override;
  // Exact, '/'-separated matching: '\\' is an ordinary character of a name.
  wxTreeItemId FindChild(wxTreeItemId parentId, const wxString& path, bool& done) override;
  void ShowHidden(bool show) override;
  void SetFocus() override;

  // Makes the tree select the folder, looking for it below each section in
  // turn; the default path becomes the folder in every case. (The toolkit's
  // own SelectPath returns nothing, hence the name.)
  virtual bool SelectFolderPath(const wxString& path);
  bool ExpandPathUnder(const wxTreeItemId& section, const wxString& path);

  wxTreeItemId GetDesktopItem() const { return m_desktop; }
  wxTreeItemId GetComputerItem() const { return m_computer; }
  wxTreeItemId GetNetworkItem() const { return m_network; }
  wxTreeItemId GetDocumentsItem() const { return m_documents; }
  int GetSectionSet() const { return m_sections; }
  wxString GetItemPath(const wxTreeItemId& item) const;
  bool IsBusy() const { return m_busy; }

 protected:
  void ExpandDir(wxTreeItemId parentId) override;
  virtual void ExpandMyComputer(const wxTreeItemId& item);
  virtual void ExpandNetwork(const wxTreeItemId& /*item*/) {}
  wxTreeItemId AppendFolderItem(const wxTreeItemId& parent, const wxString& path,
                                const wxString& text, int image);
  wxTreeItemId AddShellSection(const wxString& path, const wxString& text, int image);

  wxTreeItemId m_desktop, m_computer, m_network, m_documents;
  // Set while the tree and the pane drive each other, so that neither
  // answers the other's change again.
  bool m_busy = false;
  const int m_sections =
      TREE_SECTION_DESKTOP | TREE_SECTION_DOCUMENTS | TREE_SECTION_COMPUTER | TREE_SECTION_NETWORK;
};

// Network browsing and the look and option operations.
class wxDirCtrlImpl : public wxWinDirCtrl {
 public:
  wxDirCtrlImpl();
  ~wxDirCtrlImpl() override;

  bool ApplyShowHidden();
  void RefreshSections();
  bool ApplyLook();
  bool IsItemRenameable(const wxTreeItemId& item) const;
  bool IsSelectionRenameable() const;
  // How many network listings are still running (tests wait for none).
  int GetPendingNetworkListings() const { return m_pendingListings; }

 protected:
  // The listing runs on a worker; its result is added when it arrives, to
  // the item when it still exists.
  void ExpandNetwork(const wxTreeItemId& item) override;

 private:
  void AddNetworkPlaces(const wxTreeItemId& item, std::vector<NetworkPlace> places);
  // Cleared when the tree goes, so that late results are dropped.
  std::shared_ptr<wxDirCtrlImpl*> m_self;
  int m_pendingListings = 0;
};

// The tree of one pane: it opens folders in the pane and follows it.
class COrviskTree : public wxDirCtrlImpl {
 public:
  COrviskTree() = default;

  void SetPane(CPane* pane) { m_pane = pane; }
  CPane* GetPane() const { return m_pane; }
  bool IsPaneTree() const { return m_paneTree; }
  void SetPaneTree(bool paneTree) { m_paneTree = paneTree; }

  void AttachToPane();
  bool FollowPath(const wxString& path);
  bool OpenInPane(const wxString& path);
  // A folder of the disk opens in the pane. A network share opens at the
  // folder its connection has; connect says whether it may be connected
  // first (Enter or a double click) or opens only when it is connected
  // already (the selection passing over it).
  bool OnItemChosen(const wxTreeItemId& item, bool connect = false);
  // The selected folder renamed in place; false when it could not be.
  bool RenameSelected(const wxString& newName);
  // The folder is gone (deleted or moved away): its parent is read again
  // and selected.
  void ForgetFolder(const wxString& path);
  // The selected folder's branch is read again (its folders changed); a
  // branch the user closed stays closed and is read when next opened.
  void ReloadSelected();

  void SetupSections() override;
  void ReCreateTree() override;
  // The icon thread runs only while the tree is shown.
  bool Show(bool show = true) override;
  void SetIconLoading(bool run);

 protected:
  wxTreeCtrl* CreateTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long treeStyle) override;
  void ExpandDir(wxTreeItemId parentId) override;

 private:
  void OnSelChanged(wxTreeEvent& event);
  void OnActivated(wxTreeEvent& event);
  void OnMouseAux(wxMouseEvent& event);

  CPane* m_pane = nullptr;
  bool m_paneTree = true;

  wxDECLARE_DYNAMIC_CLASS(COrviskTree);
};

// The two-pane window's tree: it opens folders in the active pane.
class CSharedTree : public COrviskTree {
 public:
  CSharedTree() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS(CSharedTree);
};

class COrviskTreeCtrl;

// The tree's images: the toolkit's directory icons first, then one image per
// item image asked for since, each a copy of the toolkit's icon until the
// folder's own icon arrives from the worker.
class TreeImageList : public wxImageListThread {
 public:
  explicit TreeImageList(COrviskTreeCtrl* tree);
  ~TreeImageList() override;

  // The images every item starts from (the toolkit's table); kept so that
  // emptying the list keeps their indices.
  void SetBaseImages(const wxImageList* images);
  // Appends a copy of the image at the index and asks for the folder's own
  // icon in its place; the new index, or -1 when there is no such image.
  int RequestItemIcon(const wxTreeItemId& item, const wxString& path, int image,
                      wxTreeItemIcon which);
  // Drops the requests of an item that goes away: no result reaches it.
  void CancelItem(const wxTreeItemId& item);
  // Drops every request and every image but the toolkit's.
  void Reset();
  size_t GetPendingItems() const { return m_requests.size(); }

  void OnIconReady(wxIconReadyEvent& event) override;
  bool LoadIcon(IconSource& icon, const IconRequest& request) override;

 private:
  struct Target {
    wxTreeItemId item;
    wxTreeItemIcon which;
  };
  COrviskTreeCtrl* m_tree;
  std::vector<wxBitmap> m_base;
  // Main thread only: what each queued image index is for, and the other
  // way round, so that deleting a branch finds its items' requests.
  std::map<int, Target> m_requests;
  std::unordered_multimap<void*, int> m_byItem;
};

// The inner tree control: keys, focus, context menu, label editing and the
// folders' own icons.
class COrviskTreeCtrl : public wxTreeCtrl {
 public:
  COrviskTreeCtrl() = default;
  COrviskTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                  long style);
  ~COrviskTreeCtrl() override;
  void SetOwner(COrviskTree* owner) { m_owner = owner; }
  COrviskTree* GetOwner() const { return m_owner; }
  TreeImageList* GetIconList() const { return m_icons.get(); }

  // The toolkit's table becomes the base of our own list.
  void SetImageList(wxImageList* images) override;
  // Shows a copy of the image at once and asks for the folder's own icon
  // (the open form for the expanded state). Nothing for the network section.
  void SetItemImage(const wxTreeItemId& item, int image,
                    wxTreeItemIcon which = wxTreeItemIcon_Normal) override;
  // Draws the control: the toolkit's drawing (lines, expanders, icons),
  // then each shown label over it in the panes' colour scheme, the
  // selected one framed while the tree has the keys and the options show
  // the focus.
  void DrawRows(wxDC& dc);

 private:
  void OnChar(wxKeyEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnItemActivated(wxTreeEvent& event);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void OnDeleteItem(wxTreeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void DrawLabels(wxDC& dc);
  // The row after the item, in the order the tree shows its open branches.
  wxTreeItemId NextShownItem(const wxTreeItemId& item) const;

  COrviskTree* m_owner = nullptr;
  std::unique_ptr<TreeImageList> m_icons;

  wxDECLARE_DYNAMIC_CLASS(COrviskTreeCtrl);
};

// Makes a tree window as the two-pane window makes its shared one.
bool CreateFolderTreeControl(COrviskTree* tree, wxWindow* parent);
// The window's shared tree beside the pane; null when there is none.
CSharedTree* FindSharedTree(const wxWindow* pane);
