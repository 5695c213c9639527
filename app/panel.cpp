/*
 * Builds and runs the docked area of a two-pane window: a wxAuiManager arranges the icon and drive
 * toolbars, the key bar, the command prompt, the two file panes and a folder tree made on demand.
 * BuildLayout must run first, as it supplies the owning CTwoPanes, the shared pane document and
 * the docking records that the other methods look up by name or window. Menu and update-UI events
 * are offered to the active pane before the panel's own handlers. A watcher polls the modifier
 * keys and swaps the key bar's variants inside a single docking pane. Slots for parts that could
 * not be made stay null, so handlers test them before use.
 */
#include "app/panel.h"

#include <wx/aui/auibar.h>
#include <wx/aui/dockart.h>
#include <wx/dirctrl.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/cmdbitmaps.h"
#include "core/drives.h"
#include "app/frame.h"
#include "core/icons.h"
#include "app/keybar.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/popupmenus.h"
#include "app/prompt.h"
#include "app/toolbars.h"
#include "app/twopanes.h"
#include "app/viewerpanel.h"
#include "helpers/docmanager.h"
#include "helpers/docview.h"
#include "helpers/imageutil.h"
#include "helpers/menuutil.h"
#include "helpers/smallwin.h"
#include "helpers/stocktext.h"
#include "helpers/tooltips.h"
#include "helpers/windowswitcher.h"
#include "helpers/winutil.h"
#include "panes/pane.h"
#include "panes/paneview.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPanel, wxPanel);

namespace {

// Texts of the message table used by the layout.
enum {
  MSG_KEYBAR = 10,
  MSG_TOOLBAR = 11,
  MSG_DRIVES = 12,
  MSG_SWITCH_TARGETS = 132,  // "Tree|Left tree|Left panel|Right tree|Right panel|Prompt"
};

// The folder menu's items run from "menu0" to "menu19"; OnFolderMenu builds its ids from this
// count.
enum { KNOWN_FOLDER_COUNT = 20, TOOL_MENU_FLAGS = 0x90 };

// The switcher's targets, in the order of their labels.
enum { TARGET_TREE, TARGET_LEFT_TREE, TARGET_LEFT, TARGET_RIGHT_TREE, TARGET_RIGHT, TARGET_PROMPT };

// Holds the event's propagation off for this call, so a command the handler leaves alone does not
// climb to the parents. Without that, an event sent down to a pane would come back up to the panel
// that sent it.
bool ProcessAtLevelZero(wxEvtHandler* handler, wxEvent& event) {
  if (!handler) return false;
  wxPropagationDisabler noPropagation(event);
  return handler->ProcessEvent(event);
}

// Sends a pane command to the pane's own handlers; true when one took it.
bool SendPaneCommand(CPane* pane, const char* name) {
  if (!pane) return false;
  wxCommandEvent command(wxEVT_MENU, XRCID(name));
  command.SetEventObject(pane);
  return ProcessAtLevelZero(pane->GetEventHandler(), command);
}

// The folder tree beside a pane's views, found among its children.
wxWindow* FindFolderTree(CPane* pane) {
  if (!pane) return nullptr;
  // A breadth-first search with the list as its queue: the pane comes first, then its children,
  // then theirs, so the tree nearest the pane is found. Deleting a node drops the list entry and
  // leaves the window alone.
  wxWindowList pending;
  pending.Append(pane);
  while (!pending.IsEmpty()) {
    wxWindow* window = pending.GetFirst()->GetData();
    pending.DeleteNode(pending.GetFirst());
    if (dynamic_cast<wxGenericDirCtrl*>(window)) return window;
    for (wxWindow* child : window->GetChildren()) pending.Append(child);
  }
  return nullptr;
}

// IsShown tells of a window's own flag and not of its parents', so a view in a hidden pane would
// still count as shown if the pane were not asked too.
bool IsShownWithPane(CPane* pane, wxWindow* window) {
  return pane && window && pane->IsShown() && window->IsShown();
}

// FrameAccelerators returns a reference, so the empty table must outlive the call; a static one
// does.
const wxAcceleratorArray& EmptyAccelerators() {
  static wxAcceleratorArray empty;
  return empty;
}

}  // namespace

CPanel::CPanel() {
  m_manager.SetFlags(wxAUI_MGR_DEFAULT);
  BindRows();
}

// The watcher calls back into this object and the reset helper was given the manager's address, so
// both go before the manager. UnInit then takes the manager's handler off this window while the
// window still exists.
CPanel::~CPanel() {
  m_keyBarWatcher.reset();
  m_resetLayout.reset();
  m_manager.UnInit();
}

void CPanel::BindRows() {
  Bind(wxEVT_KEY_DOWN, &CPanel::OnKeyDown, this);
  Bind(wxEVT_MENU, &CPanel::OnCtrlTab, this, XRCID("ctrltab"));
  // One pair of handlers serves five ids and tells them apart by the event's id; a new name here
  // also needs a case in WindowOfToggle, unless it is treated apart as "toolbar_f" is.
  for (const char* name : {"toolbar", "toolbar_drive", "toolbar_f", "view_prompt", "tree"}) {
    Bind(wxEVT_MENU, &CPanel::OnToggleToolbar, this, XRCID(name));
    Bind(wxEVT_UPDATE_UI, &CPanel::OnUpdateToolbar, this, XRCID(name));
  }
  Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CPanel::OnBackDropDown, this, wxID_BACKWARD);
  Bind(wxEVT_MENU, &CPanel::OnFolderMenu, this, XRCID("folder"));
  Bind(wxEVT_MENU, &CPanel::OnListViewMenu, this, XRCID("listview"));
  Bind(wxEVT_SIZE, &CPanel::OnSize, this);
  Bind(wxEVT_MENU, &CPanel::OnDebugKey, this, XRCID("debugkey"));
  Bind(wxEVT_MENU, &CPanel::OnPaneToggle, this, XRCID("left_toggle"));
  Bind(wxEVT_MENU, &CPanel::OnPaneToggle, this, XRCID("right_toggle"));
  Bind(wxEVT_UPDATE_UI, &CPanel::OnUpdatePaneToggle, this, XRCID("left_toggle"));
  Bind(wxEVT_UPDATE_UI, &CPanel::OnUpdatePaneToggle, this, XRCID("right_toggle"));
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { SwapPanes(); }, XRCID("panel_swap"));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_panes[0] && m_panes[1]); },
      XRCID("panel_swap"));
  Bind(wxEVT_MENU, &CPanel::OnPaneDrive, this, XRCID("left_drive"));
  Bind(wxEVT_MENU, &CPanel::OnPaneDrive, this, XRCID("right_drive"));
  Bind(wxEVT_MENU, &CPanel::OnPaneTree, this, XRCID("left_tree"));
  Bind(wxEVT_MENU, &CPanel::OnPaneTree, this, XRCID("right_tree"));
}

// Makes the folder tree at first need and returns the same one afterwards. A null result is not
// remembered, so the next call tries again. The new pane is added without an Update here, so
// callers that show it have to bring the layout up to date.
wxWindow* CPanel::EnsureSharedTree() {
  if (m_sharedTree) return m_sharedTree;
  m_sharedTree = Service<CPaneServices>().CreateSharedTree(this);
  if (!m_sharedTree) return nullptr;
  wxAuiPaneInfo info =
      wxAuiPaneInfo().Name("tree").Left().Layer(1).Position(1).CaptionVisible(false).Hide();
  // Reset Layout hides it again, where the built-in arrangement has it.
  if (m_resetLayout) m_resetLayout->AddPanePart(m_manager.SavePaneInfo(info));
  // A layout kept by LayoutShowsSharedTree overrides the defaults above, the hidden state
  // included, so the tree can come up already marked as shown. It is loaded after the reset entry
  // was taken from the untouched defaults.
  if (!m_sharedTreeLayout.empty()) m_manager.LoadPaneInfo(m_sharedTreeLayout, info);
  m_sharedTreeLayout.clear();
  m_manager.AddPane(m_sharedTree, info);
  Service<CPaneServices>().SetTreeBusy(m_sharedTree, false);
  // It works for the active pane from the start.
  CPane* active = GetActivePane();
  // With no current view in this panel, the tree is attached to the left pane, if there is one.
  if (!active) active = m_panes[0];
  if (active) active->AttachFolderTrees();
  return m_sharedTree;
}

// Looks for the tree's part in a saved layout and tells whether it was shown there. As a side
// effect the part is kept for EnsureSharedTree and SaveLayoutPerspective, also when the answer is
// false because the tree was hidden. A layout without such a part leaves the kept text as it was.
bool CPanel::LayoutShowsSharedTree(const wxString& perspective) {
  for (const wxString& part : wxSplit(perspective, '|', '\0')) {
    // The semicolon ends the name: "name=tree;..." matches, while "name=tb0;..." or a longer name
    // beginning with "tree" does not.
    if (!part.StartsWith("name=tree;")) continue;
    m_sharedTreeLayout = part;
    // A scratch record, filled just to read the shown flag; the manager's own panes are not
    // touched.
    wxAuiPaneInfo info;
    m_manager.LoadPaneInfo(part, info);
    return info.IsShown();
  }
  return false;
}

wxString CPanel::SaveLayoutPerspective() {
  const wxString perspective = SaveAuiPerspectiveWithoutBarDocks(m_manager);
  // A tree not made this time keeps the place and size it had.
  if (!m_sharedTree && !m_sharedTreeLayout.empty())
    return InsertAuiPanePart(perspective, m_sharedTreeLayout);
  return perspective;
}

const wxAcceleratorArray& CPanel::FrameAccelerators() const {
  COrviskFrame* frame = m_twoPanes ? m_twoPanes->GetFramePart() : nullptr;
  return frame ? frame->GetAccelerators() : EmptyAccelerators();
}

// Called once the owner is known. The order matters: the owner is stored first because filling the
// bars reads its frame's accelerators, the document comes before the panes because each is given
// one of its views, and the prompt comes before the panes because they are handed it.
void CPanel::BuildLayout(CTwoPanes* twoPanes) {
  m_twoPanes = twoPanes;

  // One document holds the two panes' views.
  wxOrviskModule* module = GetModule();
  wxDocManager* manager = module && module->GetDocManager()
                              ? static_cast<wxDocManager*>(module->GetDocManager())
                              : wxDocManager::GetDocumentManager();
  wxDocTemplate* paneTemplate =
      manager ? FindTemplateForDocClass(manager, wxCLASSINFO(PaneDoc)) : nullptr;
  if (paneTemplate) {
    m_paneDocument = paneTemplate->CreateDocument(wxString(), wxDOC_SILENT);
    if (m_paneDocument) {
      m_paneDocument->SetFilename(wxString(), false);
      // A new document normally has the one view its template made. SetDocument also enters the
      // second view in the document's list, so item 0 serves the left pane and item 1 the right
      // one.
      if (m_paneDocument->GetViews().GetCount() < 2) {
        PaneView* second = new PaneView;
        second->SetDocument(m_paneDocument);
      }
    }
  }

  m_manager.SetManagedWindow(this);
  m_manager.SetFlags(m_manager.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE |
                     wxAUI_MGR_TRANSPARENT_DRAG);

  CreateIconToolbar();
  // The name given to each docking pane is its key: GetPane finds it by this text and saved
  // layouts store it. Changing one cuts the pane off from layouts saved before.
  m_manager.AddPane(m_iconToolbar, wxAuiPaneInfo()
                                       .Name("tb0")
                                       .ToolbarPane()
                                       .Top()
                                       .Row(0)
                                       .LeftDockable(false)
                                       .RightDockable(false)
                                       .Caption(GetMessageText(MSG_TOOLBAR)));
  // There is no drive bar yet, so this takes the branch with the default place, row 1 under the
  // icon toolbar.
  RebuildDriveToolbarPane(false);

  // The variants for held modifiers are made when one is first shown.
  CreateKeyBar(0);
  m_manager.AddPane(m_keyBars[0], wxAuiPaneInfo()
                                      .Name("keybar")
                                      .ToolbarPane()
                                      .Bottom()
                                      .Row(0)
                                      .LeftDockable(false)
                                      .RightDockable(false)
                                      .Caption(GetMessageText(MSG_KEYBAR)));
  // CreateKeyBar leaves its bar hidden; this one is the variant shown at the start.
  m_keyBars[0]->Show();
  m_keyBarPane = &m_manager.GetPane("keybar");

  CreatePrompt();
  if (m_prompt)
    m_manager.AddPane(
        m_prompt, wxAuiPaneInfo()
                      .Name("prompt")
                      .ToolbarPane()
                      .Bottom()
                      .Row(1)
                      .LeftDockable(false)
                      .RightDockable(false)
                      .Resizable()
                      .DockFixed()
                      // Its own height at least: a squashed
                      // line hides the typed command.
                      .MinSize(-1, m_prompt->GetBestSize().y)
                      .BestSize(m_prompt->GetBestSize())
                      .Caption(GetStringToken(GetMessageText(MSG_SWITCH_TARGETS), TARGET_PROMPT)));
  const wxString groups[2] = {"Left", "Right"};
  for (int i = 0; i < 2; ++i) {
    // The view stays null when there is no document or it has too few views; the pane is then set
    // up without one, and GetActivePane and SavePaneSettings pass over it.
    PaneView* view = nullptr;
    if (m_paneDocument && static_cast<size_t>(i) < m_paneDocument->GetViews().GetCount())
      view = dynamic_cast<PaneView*>(
          static_cast<wxView*>(m_paneDocument->GetViews().Item(i)->GetData()));
    CPane* pane = CreatePaneFromXrc(this);
    if (!pane) continue;
    m_panes[i] = pane;
    m_paneWindows[i] = pane;
    // The folders named on the command line: the first in the pane that
    // starts active (the left one), a second in the other.
    pane->Init(twoPanes, groups[i], view, module ? module->TakeStartFolder(i) : wxString());
    pane->SetPrompt(m_prompt);
    wxAuiPaneInfo info;
    info.Name(wxString::Format("pane%d", i)).Centre().Layer(i).Position(0);
    // Assigned rather than added to: this drops the defaults such as the caption, close button,
    // border and floating, and leaves a pane that can just be resized.
    info.state = wxAuiPaneInfo::optionResizable;
    m_manager.AddPane(pane, info);
  }

  m_manager.SetFlags(m_manager.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE |
                     wxAUI_MGR_TRANSPARENT_DRAG);
  m_resetLayout.reset(new wxAuiPerspective(&m_manager, XRCID("view_resetlayout")));
  // Linked after the loop, when both slots have been filled or have stayed null; a lone pane is
  // given null as its partner.
  if (m_panes[0]) m_panes[0]->SetOtherPane(m_panes[1]);
  if (m_panes[1]) m_panes[1]->SetOtherPane(m_panes[0]);

  // GTK gives no message hook before key translation: the key bar follows
  // the modifiers by polling them.
  m_keyBarWatcher.reset(new CKeyBarWatcher([this](int) { OnModifiersChanged(); }));
}

CPrompt* CPanel::CreatePrompt() {
  m_prompt = CPrompt::Load(this);
  if (m_prompt)
    m_prompt->SetBackgroundColour(
        m_manager.GetArtProvider()->GetColour(wxAUI_DOCKART_BACKGROUND_COLOUR));
  return m_prompt;
}

// The current view belongs to the document manager and not to this panel, so the result is null
// when that view lies in another window or is not one of the two panes' views. Callers must expect
// null even while both panes exist.
CPane* CPanel::GetActivePane() const {
  wxOrviskModule* module = GetModule();
  wxDocManager* manager = module && module->GetDocManager()
                              ? static_cast<wxDocManager*>(module->GetDocManager())
                              : wxDocManager::GetDocumentManager();
  wxView* current = manager ? manager->GetCurrentView() : nullptr;
  if (!current) return nullptr;
  for (CPane* pane : m_panes)
    if (pane && pane->GetView() && static_cast<wxView*>(pane->GetView()) == current) return pane;
  return nullptr;
}

void CPanel::SwapPanes() {
  // Both arrays change together, so an index keeps meaning a side. With A on the left and B on the
  // right, slot 0 and "pane0" both hold B afterwards, while the place, size and shown state stay
  // with the "pane0" record.
  std::swap(m_panes[0], m_panes[1]);
  std::swap(m_paneWindows[0], m_paneWindows[1]);
  wxAuiPaneInfo& first = m_manager.GetPane("pane0");
  wxAuiPaneInfo& second = m_manager.GetPane("pane1");
  if (first.IsOk() && second.IsOk()) std::swap(first.window, second.window);
  m_manager.Update();
  Refresh();
}

void CPanel::SavePaneSettings() {
  for (CPane* pane : m_panes)
    if (pane && pane->GetView()) pane->GetView()->SaveSettings();
}

// Refreshes the toolbars' best sizes and the caption texts, then lays out once at the end rather
// than after each change.
void CPanel::SetPaneCaptions() {
  if (m_iconToolbar) SetAuiPaneBestSizeToWindow(&m_manager, m_iconToolbar);
  if (m_driveToolbar) SetAuiPaneBestSizeToWindow(&m_manager, m_driveToolbar);
  const struct {
    const char* name;
    wxString caption;
  } captions[] = {
      {"tb0", GetMessageText(MSG_TOOLBAR)},
      {"tb1", GetMessageText(MSG_DRIVES)},
      {"keybar", GetMessageText(MSG_KEYBAR)},
      {"prompt", GetStringToken(GetMessageText(MSG_SWITCH_TARGETS), TARGET_PROMPT)},
  };
  for (const auto& row : captions) {
    // GetPane never returns null: for an unknown name it gives a shared invalid record, which must
    // not be written to. This matters for "prompt", which is missing when the prompt could not be
    // loaded.
    wxAuiPaneInfo& pane = m_manager.GetPane(row.name);
    if (pane.IsOk()) pane.Caption(row.caption);
  }
  m_manager.Update();
}

// Offers menu and update-UI events to the active pane and tells whether it took them. A hidden
// pane gets none, so commands then fall through to the panel.
bool CPanel::RouteToActivePane(wxEvent& event) {
  if (!IsMenuOrUpdateUIEvent(event)) return false;
  CPane* pane = GetActivePane();
  if (!pane || !pane->IsShown()) return false;
  // An event coming up from the pane itself has been there already.
  wxWindow* from = static_cast<wxWindow*>(event.GetPropagatedFrom());
  if (from && (from == pane || pane->IsDescendant(from))) return false;
  return ProcessAtLevelZero(pane->GetEventHandler(), event);
}

bool CPanel::TryBefore(wxEvent& event) {
  // This runs before the handlers bound in BindRows, so for an id both know, the active pane wins.
  if (RouteToActivePane(event)) return true;
  return wxPanel::TryBefore(event);
}

void CPanel::SetFocus() {
  // While a viewer is shown, requests to focus the panel are dropped, so the keyboard is not
  // pulled away from the viewer.
  if (m_twoPanes && m_twoPanes->HasViewer()) return;
  wxPanel::SetFocus();
}

void CPanel::SetFocusFromKbd() {
  if (m_twoPanes && m_twoPanes->HasViewer()) return;
  wxPanel::SetFocusFromKbd();
}

// ---- toolbars and key bars -------------------------------------------------

void CPanel::CreateIconToolbar() {
  m_iconToolbar = new wxAuiToolBarEx(this, XRCID("toolbar"), wxDefaultPosition, wxDefaultSize, 0);
  FillIconToolbar(m_iconToolbar, GetAppBitmapMap(), FrameAccelerators());
  m_iconToolbar->Realize();
}

// An index outside the range is ignored. The slot is overwritten without a look at what it holds,
// so call this for an empty slot, as ShowKeyBar does.
void CPanel::CreateKeyBar(int index) {
  if (index < 0 || index >= KEY_BAR_COUNT) return;
  CKeyBar* bar =
      new CKeyBar(this, this, XRCID(GetKeyBarName(index)), wxDefaultPosition, wxDefaultSize, 0);
  bar->SetPanel(this);
  m_keyBars[index] = bar;
  // Filling realizes the bar.
  FillKeyBar(bar, 0, index, FrameAccelerators());
  bar->Hide();
}

void CPanel::CreateDriveToolbar() {
  m_driveToolbar =
      new CDriveToolbar(this, XRCID("toolbar_drive"), wxDefaultPosition, wxDefaultSize, 0);
  m_driveToolbar->SetBackgroundStyle(wxBG_STYLE_PAINT);
  FillDriveToolbar(m_driveToolbar, "drive", m_driveRoots);
  m_driveToolbar->Realize();
}

// Replaces the drive bar with a newly filled one. An existing bar's docking record is carried
// over, so the new one keeps its row, position and shown state; the first time, the default place
// is used. With update false the caller has to run the manager's Update.
void CPanel::RebuildDriveToolbarPane(bool update) {
  wxAuiPaneInfo info;
  wxAuiPaneInfo* existing = m_driveToolbar ? &m_manager.GetPane(m_driveToolbar) : nullptr;
  if (existing && existing->IsOk()) {
    // A copy, because detaching removes the record that "existing" points to.
    info = *existing;
    m_manager.DetachPane(m_driveToolbar);
    m_driveToolbar->Destroy();
    m_driveToolbar = nullptr;
    // The record must not name the destroyed bar while it is changed.
    info.window = nullptr;
    // The old bar's best size fitted its old buttons; clearing it lets the new bar be measured.
    info.BestSize(wxDefaultSize);
  } else {
    info.Name("tb1").ToolbarPane().Top().Row(1).LeftDockable(false).RightDockable(false).Show();
  }
  info.Gripper(true).Caption(GetMessageText(MSG_DRIVES));
  CreateDriveToolbar();
  m_manager.AddPane(m_driveToolbar, info);
  if (update) m_manager.Update();
}

void CPanel::RedockDriveToolbarPane() {
  wxAuiPaneInfo* existing = m_driveToolbar ? &m_manager.GetPane(m_driveToolbar) : nullptr;
  if (!existing || !existing->IsOk()) {
    RebuildDriveToolbarPane(false);
    return;
  }
  // The saved size is that of the last session's drives.
  wxAuiPaneInfo info = *existing;
  // Unlike a rebuild, the bar itself is kept; taking it out and adding it again has the manager
  // work from a record without the stored size.
  m_manager.DetachPane(m_driveToolbar);
  info.BestSize(wxDefaultSize);
  info.Gripper(true).Caption(GetMessageText(MSG_DRIVES));
  m_manager.AddPane(m_driveToolbar, info);
}

// Makes the variant at m_activeKeyBar the visible one and reports whether anything changed. Going
// from 0 to 2 for the first time hides bar 0, skips slot 1 while it is empty, makes bar 2, shows
// it and points the "keybar" pane at it, and returns true. A repeat call returns false.
bool CPanel::ShowKeyBar() {
  bool changed = false;
  for (int i = 0; i < KEY_BAR_COUNT; ++i) {
    const bool show = i == m_activeKeyBar;
    if (show && !m_keyBars[i]) CreateKeyBar(i);
    CKeyBar* bar = m_keyBars[i];
    if (!bar) continue;
    if (bar->IsShown() == show) continue;
    bar->Show(show);
    if (show) {
      wxAuiPaneInfo& pane = m_manager.GetPane("keybar");
      if (pane.IsOk()) pane.Window(bar);
    }
    changed = true;
  }
  return changed;
}

void CPanel::UpdateKeyBar() {
  wxAuiPaneInfo& pane = m_manager.GetPane("keybar");
  // A key bar the user has hidden stays hidden, whatever modifiers are held.
  if (!pane.IsOk() || !pane.IsShown()) return;
  m_activeKeyBar = GetKeyBarModifierIndex();
  // Modifier changes come often, so the layout is redone just when another bar came up.
  if (ShowKeyBar()) {
    m_manager.Update();
    Layout();
  }
}

void CPanel::OnModifiersChanged() {
  // The bar stays while a viewer is shown or the active pane shows an FTP
  // site, as the keys mean something else there.
  if (!m_twoPanes || m_twoPanes->HasViewer()) return;
  CPane* pane = GetActivePane();
  if (pane && pane->IsFtp()) return;
  UpdateKeyBar();
}

// ---- events -----------------------------------------------------------------

void CPanel::OnKeyDown(wxKeyEvent& event) { event.Skip(); }

void CPanel::OnSize(wxSizeEvent& event) { event.Skip(); }

// Asking for "tree" makes the tree when it is missing, so code that merely queries state has to
// test m_sharedTree first. Null means the part does not exist or the id is not one of these.
wxWindow* CPanel::WindowOfToggle(int id) {
  if (id == XRCID("toolbar")) return m_iconToolbar;
  if (id == XRCID("toolbar_drive")) return m_driveToolbar;
  if (id == XRCID("view_prompt")) return m_prompt;
  if (id == XRCID("tree")) return EnsureSharedTree();
  return nullptr;
}

void CPanel::OnToggleToolbar(wxCommandEvent& event) {
  if (event.GetId() == XRCID("toolbar_f")) {
    // Looked up by name, as the window in this pane changes with the modifiers held.
    wxAuiPaneInfo& pane = m_manager.GetPane("keybar");
    if (pane.IsOk()) TogglePaneInfo(&m_manager, pane, true);
    return;
  }
  wxWindow* window = WindowOfToggle(event.GetId());
  if (!window) return;
  ToggleAuiPane(&m_manager, window, true);
  if (window == m_sharedTree) {
    // The tree's icon thread follows its visibility, read after the toggle, so it does not run for
    // a hidden tree.
    Service<CPaneServices>().SetTreeIconThreadRunning(m_sharedTree,
                                                      m_manager.GetPane(m_sharedTree).IsShown());
  }
}

void CPanel::OnUpdateToolbar(wxUpdateUIEvent& event) {
  if (event.GetId() == XRCID("toolbar_f")) {
    const wxAuiPaneInfo& pane = m_manager.GetPane("keybar");
    event.Check(pane.IsOk() && pane.IsShown());
    return;
  }
  if (event.GetId() == XRCID("tree") && !m_sharedTree) {
    // Not made yet: hidden, and on offer where the program has a tree.
    event.Check(false);
    event.Enable(Service<CPaneServices>().HasSharedTree());
    return;
  }
  // A missing tree was dealt with above, so this lookup cannot create one while a menu is being
  // updated.
  wxWindow* window = WindowOfToggle(event.GetId());
  if (!window) {
    event.Check(false);
    event.Enable(false);
    return;
  }
  const wxAuiPaneInfo& pane = m_manager.GetPane(window);
  event.Check(pane.IsOk() && pane.IsShown());
}

void CPanel::OnBackDropDown(wxAuiToolBarEvent& event) {
  CPane* pane = GetActivePane();
  CDirHistory* history = pane ? pane->GetHistory() : nullptr;
  wxAuiToolBar* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
  // The menu opens on a click on the arrow, and at history position 0 on a click on the button
  // itself. Any other click is skipped, so the toolbar goes on with its usual command.
  if (!pane || !bar || !(event.IsDropDownClicked() || (history && history->position == 0))) {
    event.Skip();
    return;
  }
  // Keeps the button looking pressed while the menu is open; it is released below, also when there
  // was no menu or nothing was chosen.
  bar->SetToolSticky(wxID_BACKWARD, true);
  wxMenu* menu = pane->BuildHistoryMenu();
  if (menu) {
    const int chosen = GetPopupSelectionBelowTool(bar, wxID_BACKWARD, menu, TOOL_MENU_FLAGS);
    delete menu;
    if (chosen >= 0) pane->GoHistory(chosen);
  }
  bar->SetToolSticky(wxID_BACKWARD, false);
}

void CPanel::OnFolderMenu(wxCommandEvent&) {
  if (!m_iconToolbar) return;
  COptions* options = GetOptions();
  const wxString plugins = options ? options->pluginFolder : wxString();
  const wxString downloads = options ? options->downloadsFolder : wxString();
  wxOrviskModule* module = GetModule();
  const wxSize small(16, 16);
  wxBitmap fallback;
  if (module && module->GetIcon(0, true).IsOk()) fallback.CopyFromIcon(module->GetIcon(0, true));
  wxBitmapMap bitmaps;
  for (int i = 0; i < KNOWN_FOLDER_COUNT; ++i) {
    const int id = XRCID(wxString::Format("menu%d", i));
    wxFileName folder;
    wxIcon icon;
    // Item 0 is never resolved and takes the fallback. The others use their folder's icon if the
    // folder is found and its icon loads, else the fallback too; without a valid fallback an item
    // gets no bitmap.
    if (i > 0 && ResolveKnownFolder(nullptr, i, folder, plugins, downloads) &&
        LoadIconFile(icon, folder.GetFullPath(), small, false, 0) && icon.IsOk()) {
      wxBitmap bitmap;
      bitmap.CopyFromIcon(icon);
      bitmaps.SetBitmap(id, bitmap);
    } else if (fallback.IsOk()) {
      bitmaps.SetBitmap(id, fallback);
    }
  }
  PopupMenuUnderTool(m_iconToolbar, XRCID("folder"), POPUP_DRIVE, &bitmaps);
}

void CPanel::OnListViewMenu(wxCommandEvent&) {
  if (m_iconToolbar) PopupMenuUnderTool(m_iconToolbar, XRCID("listview"), POPUP_LISTVIEW);
}

void CPanel::OnDebugKey(wxCommandEvent&) {
  SetDriveToolbarDebug(!GetDriveToolbarDebug());
  RebuildDriveToolbarPane(true);
}

void CPanel::OnPaneToggle(wxCommandEvent& event) {
  const int index = event.GetId() == XRCID("left_toggle") ? 0 : 1;
  // The pane's own "toggle" first; the docking layout is the panel's.
  if (!SendPaneCommand(m_panes[index], "toggle")) TogglePane(index);
}

void CPanel::OnUpdatePaneToggle(wxUpdateUIEvent& event) {
  event.Check(IsPaneShown(event.GetId() == XRCID("left_toggle") ? 0 : 1));
}

// Goes by the docking record alone, whereas TogglePane also looks at the window's own flag. The
// cast is needed because the manager's GetPane is not const.
bool CPanel::IsPaneShown(int index) const {
  wxWindow* window = m_paneWindows[index];
  if (!window) return false;
  const wxAuiPaneInfo& info = const_cast<wxAuiManager&>(m_manager).GetPane(window);
  return info.IsOk() && info.IsShown();
}

void CPanel::TogglePane(int index) {
  wxWindow* window = m_paneWindows[index];
  if (!window) return;
  wxAuiPaneInfo& info = m_manager.GetPane(window);
  if (!info.IsOk()) return;
  // A pane counts as shown when both its record and its window say so. If they disagree, the
  // toggle shows the pane, which brings them back in step.
  const bool show = !(info.IsShown() && window->IsShown());
  // One pane always stays: hiding the last one brings the other back in
  // its place (the two are never hidden together).
  if (!show && !IsPaneShown(1 - index)) {
    if (wxWindow* otherWindow = m_paneWindows[1 - index]) {
      wxAuiPaneInfo& otherInfo = m_manager.GetPane(otherWindow);
      if (!otherInfo.IsOk()) return;
      otherInfo.Show(true);
      otherWindow->Show(true);
    } else {
      return;
    }
  }
  info.Show(show);
  window->Show(show);
  m_manager.Update();
  // The keys and the commands go on to the pane still shown.
  CPane* other = m_panes[1 - index];
  // Needed just when the pane now hidden was the active one; otherwise the focus stays where it
  // is.
  if (!show && other && GetActivePane() == m_panes[index]) other->FocusFromCaption(true);
}

void CPanel::OnPaneDrive(wxCommandEvent& event) {
  SendPaneCommand(m_panes[event.GetId() == XRCID("left_drive") ? 0 : 1], "pane_drive");
}

void CPanel::OnPaneTree(wxCommandEvent& event) {
  SendPaneCommand(m_panes[event.GetId() == XRCID("left_tree") ? 0 : 1], "mode_tree");
}

void CPanel::OnCtrlTab(wxCommandEvent&) {
  const wxString labels = GetMessageText(MSG_SWITCH_TARGETS);
  SwitchWindowArray entries(6);
  // The order must match the label tokens and the TARGET_ values, as one index serves all of them.
  // The shared tree is passed as it is, perhaps null, so opening the switcher does not create it.
  wxWindow* windows[6] = {
      m_sharedTree,
      FindFolderTree(m_panes[0]),
      m_panes[0] ? m_panes[0]->GetViewWindow() : nullptr,
      FindFolderTree(m_panes[1]),
      m_panes[1] ? m_panes[1]->GetViewWindow() : nullptr,
      m_prompt,
  };
  // The shared tree and the prompt belong to the panel itself, so they have no pane whose
  // visibility counts.
  CPane* owners[6] = {nullptr, m_panes[0], m_panes[0], m_panes[1], m_panes[1], nullptr};
  wxWindow* focus = wxWindow::FindFocus();
  int selection = 0;
  for (int i = 0; i < 6; ++i) {
    entries[i].title = GetStringToken(labels, i);
    entries[i].window = windows[i];
    if (owners[i])
      entries[i].shown = IsShownWithPane(owners[i], windows[i]);
    else
      entries[i].shown = windows[i] && windows[i]->IsShown();
    // The entry holding the keyboard focus, directly or in a descendant, is preselected; with no
    // match the first entry stays selected.
    if (windows[i] && focus && (focus == windows[i] || windows[i]->IsDescendant(focus)))
      selection = i;
  }
  if (!ShowWindowSwitcher(GetParent(), selection, entries)) return;
  if (selection < 0 || selection >= 6) return;
  ActivateSwitchTarget(selection);
}

// Brings the chosen target into view and focuses it. For the left tree with the left pane hidden
// and no tree made, it shows the pane, sends "mode_tree", searches again and focuses what it
// finds.
void CPanel::ActivateSwitchTarget(int index) {
  CPane* owner = (index == TARGET_LEFT_TREE || index == TARGET_LEFT)     ? m_panes[0]
                 : (index == TARGET_RIGHT_TREE || index == TARGET_RIGHT) ? m_panes[1]
                                                                         : nullptr;
  // A function and not a fixed pointer, as the pane's tree can come into being while the steps
  // below run. For the shared tree, asking is what creates it.
  auto targetWindow = [&]() -> wxWindow* {
    switch (index) {
      case TARGET_TREE: return EnsureSharedTree();
      case TARGET_LEFT_TREE: return FindFolderTree(m_panes[0]);
      case TARGET_LEFT: return m_panes[0] ? m_panes[0]->GetViewWindow() : nullptr;
      case TARGET_RIGHT_TREE: return FindFolderTree(m_panes[1]);
      case TARGET_RIGHT: return m_panes[1] ? m_panes[1]->GetViewWindow() : nullptr;
      case TARGET_PROMPT: return m_prompt;
      default: return nullptr;
    }
  };
  wxWindow* window = targetWindow();
  const bool shown = owner ? IsShownWithPane(owner, window) : (window && window->IsShown());
  if (!shown) {
    // As in OnPaneToggle, the pane's own "toggle" is tried first and the docking toggle is the
    // fallback. The pane has to be visible before anything inside it can take the focus.
    if (owner && !owner->IsShown() && !SendPaneCommand(owner, "toggle"))
      TogglePane(owner == m_panes[0] ? 0 : 1);
    if (index == TARGET_TREE && m_sharedTree) ToggleAuiPane(&m_manager, m_sharedTree, true);
    if (index == TARGET_LEFT_TREE || index == TARGET_RIGHT_TREE) {
      // Skipped when the tree's own flag is already on and just its pane was hidden; showing the
      // pane was then enough.
      if (!window || !window->IsShown()) SendPaneCommand(owner, "mode_tree");
      window = targetWindow();  // the tree may have been made just now
    }
    if (index == TARGET_PROMPT && m_prompt) ToggleAuiPane(&m_manager, m_prompt, true);
    if (window) window->Show();
  }
  // Still null if the target could not be made; the focus then stays where it was.
  if (window) window->SetFocus();
}
