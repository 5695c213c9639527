// The two-pane panel "pane" inside each main frame: it owns the frame's
// docking layout (the two file panes, the icon toolbar, the drive toolbar,
// the function-key bar, the command prompt and the shared folder tree),
// persists it, toggles its parts, offers menu commands to the active pane
// before its own table, and offers a window switcher (Ctrl+Tab).
#pragma once
#include <memory>
#include <wx/arrstr.h>
#include <wx/aui/framemanager.h>
#include <wx/panel.h>
#include "app/twopanes.h"
#include "helpers/keys.h"

class CDriveToolbar;
class CKeyBar;
class CKeyBarWatcher;
class CPane;
class CPrompt;
class CTwoPanes;
class PaneView;
class wxAuiPerspective;
class wxAuiToolBar;
class wxAuiToolBarEx;
class wxAuiToolBarEvent;
class wxDocument;

enum { KEY_BAR_COUNT = 4 };

class CPanel : public wxPanel {
 public:
  CPanel();
  ~CPanel() override;

  // The window's shared folder tree is made the first time it is wanted:
  // its icons read the desktop's whole file-type table, work that a start
  // with the tree hidden need not wait for. The tree, null when it cannot
  // be made.
  wxWindow* EnsureSharedTree();
  // Whether a saved layout shows the shared tree; the tree's part of the
  // layout is kept for when it is made.
  bool LayoutShowsSharedTree(const wxString& perspective);
  // The layout with the tree's saved part kept while the tree was not made.
  wxString SaveLayoutPerspective();
  void BuildLayout(CTwoPanes* twoPanes);
  CPrompt* CreatePrompt();

  CPane* GetActivePane() const;
  int IndexOfPane(const wxWindow* window) const {
    if (window && window == m_paneWindows[0]) return 0;
    if (window && window == m_paneWindows[1]) return 1;
    return -1;
  }
  CPane* GetPane(int index) const { return (index == 0 || index == 1) ? m_panes[index] : nullptr; }
  void SwapPanes();
  // Shows or hides the left (0) or right (1) pane; the last shown pane
  // stays.
  void TogglePane(int index);
  bool IsPaneShown(int index) const;
  void SavePaneSettings();
  void SetPaneCaptions();

  // Menu and update-interface events go to the active pane's handlers
  // first; true when it took the event.
  bool RouteToActivePane(wxEvent& event);

  // Toolbars and key bars.
  void CreateIconToolbar();
  void CreateKeyBar(int index);
  void CreateDriveToolbar();
  void RebuildDriveToolbarPane(bool update);
  // Gives the drive bar its own size, gripper and caption again after a
  // saved layout was loaded over it; its buttons stay as drawn.
  void RedockDriveToolbarPane();
  bool ShowKeyBar();
  void UpdateKeyBar();

  // The menu-command accelerators of the frame are off while a name is
  // edited in place, so that the typed keys reach the edit field.
  void EnableAccelerators(bool enable) {
    if (m_acceleratorsEnabled == enable) return;
    m_acceleratorsEnabled = enable;
    if (m_twoPanes) m_twoPanes->ApplyAccelerators();
  }
  bool AreAcceleratorsEnabled() const { return m_acceleratorsEnabled; }

  CTwoPanes* GetTwoPanes() const { return m_twoPanes; }
  wxAuiManager& GetManager() { return m_manager; }
  CPrompt* GetPrompt() const { return m_prompt; }
  wxWindow* GetSharedTree() const { return m_sharedTree; }
  wxAuiToolBarEx* GetIconToolbar() const { return m_iconToolbar; }
  CDriveToolbar* GetDriveToolbar() const { return m_driveToolbar; }
  // Null for a modifier's variant never shown yet (made when first shown).
  CKeyBar* GetKeyBar(int index) const { return m_keyBars[index]; }
  int GetActiveKeyBar() const { return m_activeKeyBar; }
  void SetActiveKeyBar(int index) { m_activeKeyBar = index; }
  wxArrayString& GetDriveRoots() { return m_driveRoots; }
  wxAuiPerspective* GetResetLayout() const { return m_resetLayout.get(); }
  wxDocument* GetPaneDocument() const { return m_paneDocument; }

  // Nothing while the frame shows a viewer in place of the panes.
  void SetFocus() override;
  void SetFocusFromKbd() override;

  // The switcher's choice (0 tree, 1 left tree, 2 left panel, 3 right tree,
  // 4 right panel, 5 prompt) made visible and focused.
  void ActivateSwitchTarget(int index);
  // The modifier keys changed: the key bar follows them unless a viewer is
  // shown or the active pane shows an FTP site.
  void OnModifiersChanged();

 protected:
  bool TryBefore(wxEvent& event) override;

  void OnKeyDown(wxKeyEvent& event);
  void OnCtrlTab(wxCommandEvent& event);
  void OnToggleToolbar(wxCommandEvent& event);
  void OnUpdateToolbar(wxUpdateUIEvent& event);
  void OnBackDropDown(wxAuiToolBarEvent& event);
  void OnFolderMenu(wxCommandEvent& event);
  void OnListViewMenu(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnDebugKey(wxCommandEvent& event);
  void OnPaneToggle(wxCommandEvent& event);
  void OnUpdatePaneToggle(wxUpdateUIEvent& event);
  void OnPaneDrive(wxCommandEvent& event);
  void OnPaneTree(wxCommandEvent& event);

 private:
  void BindRows();
  const wxAcceleratorArray& FrameAccelerators() const;
  // The window of a toggle command ("toolbar", "tree", ...), null when none.
  wxWindow* WindowOfToggle(int id);

  CTwoPanes* m_twoPanes = nullptr;
  CKeyBar* m_keyBars[KEY_BAR_COUNT] = {nullptr, nullptr, nullptr, nullptr};
  int m_activeKeyBar = 0;
  wxAuiPaneInfo* m_keyBarPane = nullptr;
  wxAuiToolBarEx* m_iconToolbar = nullptr;
  CDriveToolbar* m_driveToolbar = nullptr;
  wxArrayString m_driveRoots;
  wxAuiManager m_manager;
  std::unique_ptr<wxAuiPerspective> m_resetLayout;
  CPrompt* m_prompt = nullptr;
  wxWindow* m_sharedTree = nullptr;
  // The shared tree's part of the layout read at start, until it is made.
  wxString m_sharedTreeLayout;
  CPane* m_panes[2] = {nullptr, nullptr};
  // The same two panes as windows (the pane class is not known here).
  wxWindow* m_paneWindows[2] = {nullptr, nullptr};
  bool m_acceleratorsEnabled = true;
  wxDocument* m_paneDocument = nullptr;
  std::unique_ptr<CKeyBarWatcher> m_keyBarWatcher;

  wxDECLARE_DYNAMIC_CLASS(CPanel);
  wxDECLARE_NO_COPY_CLASS(CPanel);
};
