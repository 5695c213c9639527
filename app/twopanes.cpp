/*
 * Ties a frame to two panels that share its client area: one with the two panes, one for an
 * internal viewer. Create looks both up in the frame's loaded content and then sets up menu bar,
 * favourites, saved layout and focus in that order, so the frame's child windows must exist before
 * it runs. Either panel may be missing, which is why the methods test the pointers before use.
 * Menu and update events pass through RouteCommand, where the first taker among prompt, viewer and
 * panes ends the search. While a viewer is shown, it also replaces the panes as the source of the
 * frame's keys and as the thing that closes.
 */
#include "app/twopanes.h"

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/icons.h"
#include "core/cmdbitmaps.h"
#include "core/favorites.h"
#include "app/frame.h"
#include "app/keybar.h"
#include "app/mdiframe.h"
#include "core/module.h"
#include "core/options.h"
#include "app/panel.h"
#include "app/prompt.h"
#include "app/viewerpanel.h"
#include "core/viewerwindow.h"
#include "helpers/docview.h"
#include "helpers/menuutil.h"
#include "helpers/shortcutmenu.h"
#include "helpers/tooltips.h"
#include "helpers/winplacement.h"
#include "panes/pane.h"
#include "panes/paneview.h"

namespace {

// The first code is broadcast to the module's single panes, not to the two-pane parts that Notify
// serves. The second is compared with ShowViewer's readOnlyMode.
enum { NOTIFY_KEY_PRESSED = 128, READONLY_KEEP = 2 };

// A sub-handler gets the event with its propagation level set to 0 for the
// call, so that it does not travel up to the frame again.
bool ProcessAtLevelZero(wxEvtHandler* handler, wxEvent& event) {
  if (!handler) return false;
  // The disabler restores the old level when it goes out of scope, so an event the handler
  // declines can still travel on from the caller.
  wxPropagationDisabler noPropagation(event);
  return handler->ProcessEvent(event);
}

// Null without a module; LoadLayout and SaveLayout both test for that.
wxConfigBase* Config() {
  wxOrviskModule* module = GetModule();
  return module ? module->GetConfig() : nullptr;
}

// The focus counts when it is on the window itself or on a control somewhere below it; with no
// focused window the answer is false. The cast is there because IsDescendant takes a non-const
// pointer.
bool IsInside(const wxWindow* window, const wxWindow* focus) {
  return window && focus && (window == focus || window->IsDescendant(const_cast<wxWindow*>(focus)));
}

}  // namespace

wxAcceleratorArray WithoutDeleteKey(const wxAcceleratorArray& entries) {
  wxAcceleratorArray result;
  for (size_t i = 0; i < entries.GetCount(); ++i) {
    // The modifiers are not looked at: from F3, Shift+Delete and Ctrl+A, the result keeps F3 and
    // Ctrl+A, in that order.
    const int key = entries[i].GetKeyCode();
    if (key != WXK_DELETE && key != WXK_NUMPAD_DELETE) result.Add(entries[i]);
  }
  return result;
}

void ApplyFrameAccelerators(wxWindow* window, const wxAcceleratorArray& entries, bool enabled) {
  if (!window) return;
  // The null table removes keys set earlier, so they reach the focused control as ordinary key
  // presses.
  if (!enabled || entries.IsEmpty()) {
    window->SetAcceleratorTable(wxNullAcceleratorTable);
    return;
  }
  SetAcceleratorEntries(window, WithoutDeleteKey(entries));
}

bool CloseDocumentViews(wxDocument* document, wxCloseEvent& event) {
  // Nothing to close counts as closed, so callers may pass a null document.
  if (!document) return true;
  if (wxDocumentEx* extended = dynamic_cast<wxDocumentEx*>(document))
    return extended->CloseAllViews(event);
  // A plain wxDocument does not see the close event, so its refusal is turned into a veto here.
  // CanVeto is asked first because wxWidgets does not accept Veto on an event that cannot be
  // vetoed.
  if (document->DeleteAllViews()) return true;
  if (event.CanVeto()) event.Veto();
  return false;
}

// Menu owner and child root start as the same frame; they are separate, protected members so that
// a derived class can set them apart.
CTwoPanes::CTwoPanes(wxFrame* frame, COrviskFrame* framePart)
    : m_framePart(framePart), m_menuOwner(frame), m_childRoot(frame) {}

CTwoPanes::~CTwoPanes() {
  // Undoes the Append in Create, so that the module's list does not keep a pointer to a destroyed
  // part.
  if (wxOrviskModule* module = GetModule()) module->GetTwoPanesList().DeleteObject(this);
}

void CTwoPanes::SetIcon(const wxIcon&) {}

void CTwoPanes::SetPaneTitle(const wxString& title) {
  if (m_menuOwner) m_menuOwner->SetTitle(title);
}

// Returns false when there is no frame to search; a missing panel or viewer panel is not a
// failure. BuildLayout has to run before LoadLayout, which looks up the managed panes by name.
bool CTwoPanes::Create() {
  if (!m_childRoot) return false;
  m_panel = dynamic_cast<CPanel*>(m_childRoot->FindWindow(XRCID("pane")));
  m_viewerPanel = dynamic_cast<CViewerPanel*>(m_childRoot->FindWindow(XRCID("viewer")));
  if (m_viewerPanel) m_viewerPanel->SetOwner(this);
  if (m_panel) m_panel->BuildLayout(this);

  InstallMenuBar();
  // Does nothing while the new bar still waits for its items; the callback set in CreateMenuBar
  // fills the favourites then.
  RebuildFavoritesMenu();
  LoadLayout();

  if (wxOrviskModule* module = GetModule()) module->GetTwoPanesList().Append(this);

  if (m_panel) {
    if (wxWindow* shared = m_panel->GetSharedTree())
      Service<CPaneServices>().SetTreeBusy(shared, false);
    if (CPane* left = m_panel->GetPane(0)) {
      left->SetFocus();
      // The focus arrives only once the window manager gives the window the
      // keyboard, which may be late or never (no window manager, another
      // window in front): until then no pane would be active, and the menu's
      // pane commands (the view modes among them) would reach nobody.
      if (!m_panel->GetActivePane()) left->Activate(true, false);
    }
    // LoadLayout changes pane flags and loads the perspective without a layout pass, so this
    // Update makes those changes visible.
    m_panel->GetManager().Update();
  }
  return true;
}

wxMenuBar* CTwoPanes::CreateMenuBar() {
  // Made with its pictures and keys; its menus get their items when first
  // needed (a menu opens, or an item is looked up).
  const wxAcceleratorArray none;
  // The empty local array stands in when there is no frame part, so the menu bar is still made,
  // without keys.
  const wxAcceleratorArray& keys = m_framePart ? m_framePart->GetAccelerators() : none;
  wxMenuBarHack* bar = LoadMenuBarDeferred("ov", GetAppBitmapMap(), keys);
  if (!bar) return nullptr;
  // The adjustment would take the Link menu out: its title never shows.
  bar->RemoveWaitingMenu("menu_link");
  const bool mdi = dynamic_cast<wxAuiMDIParentFrame*>(wxTheApp->GetTopWindow()) != nullptr;
  // Capturing keys by value copies the array behind the reference. The callback can therefore run
  // after this method has returned and its local array is gone, but it also works with the keys as
  // they were when the bar was made.
  bar->OnFilled(this, [this, mdi, keys](wxMenuBar* filled) {
    wxOrviskModule* module = GetModule();
    AdjustMainMenuBar(filled, mdi, module ? &module->GetVersionList() : nullptr);
    // The items the adjustment added (the tools) get their keys too.
    SetMenuBarAcceleratorTexts(filled, keys);
    FillFavoritesMenu(filled);
  });
  return bar;
}

void CTwoPanes::InstallMenuBar() {
  if (!m_menuOwner) return;
  wxMenuBar* bar = CreateMenuBar();
  // If no bar could be made, the frame keeps the one it has.
  if (!bar) return;
  m_menuOwner->SetMenuBar(bar);
  // The Delete key is taken out of the bar's table as well as the window's, or the bar would still
  // take it from the focused control.
  if (m_framePart)
    SetMenuBarAcceleratorTable(bar, WithoutDeleteKey(m_framePart->GetAccelerators()));
  ApplyAccelerators();
}

void CTwoPanes::ApplyAccelerators() {
  // While a viewer is shown its keys replace the frame's (F3 is find next
  // there, Esc closes it).
  if (m_viewerPanel && m_viewerPanel->IsViewerShown()) {
    // Starts empty, so no pane key survives. A viewer that adds nothing leaves an empty list, and
    // ApplyFrameAccelerators then clears the frame's table.
    wxAcceleratorArray entries;
    m_viewerPanel->GetViewer()->AddAccelerators(entries);
    ApplyFrameAccelerators(m_menuOwner, entries, true);
    return;
  }
  // A child frame's bar is shown by its parent: the keys work through the
  // child window itself.
  if (m_framePart)
    ApplyFrameAccelerators(m_menuOwner, m_framePart->GetAccelerators(),
                           !m_panel || m_panel->AreAcceleratorsEnabled());
}

void CTwoPanes::RebuildFavoritesMenu() {
  wxMenuBar* bar = m_menuOwner ? m_menuOwner->GetMenuBar() : nullptr;
  // A bar whose menus are not made yet gets the favourites with its items.
  if (auto* waiting = dynamic_cast<wxMenuBarHack*>(bar); waiting && waiting->HasMenusToFill())
    return;
  // A frame without a menu bar arrives here as null, which FillFavoritesMenu accepts.
  FillFavoritesMenu(bar);
}

void CTwoPanes::FillFavoritesMenu(wxMenuBar* bar) {
  wxOrviskModule* module = GetModule();
  CFavorites* favorites = module ? module->GetFavorites() : nullptr;
  if (!bar || !favorites) return;
  wxMenu* menu = nullptr;
  // The menu is found through an item it contains, not by title or position, so a translated title
  // or a removed neighbour does not matter.
  if (bar->FindItem(XRCID("fav_add"), &menu) && menu) favorites->FillMenu(menu);
}

void CTwoPanes::LoadLayout() {
  wxConfigBase* config = Config();
  if (!m_panel) return;
  wxAuiManager& manager = m_panel->GetManager();
  if (config) {
    config->SetPath("/WndPos");
    bool flag = true;
    // Read returns false for a key that is not stored, and the block is skipped: without saved
    // settings, the layout from BuildLayout stays as it is.
    if (config->Read("EnableToolbar", &flag)) {
      m_panel->SetActiveKeyBar(flag ? 0 : -1);
      if (wxAuiPaneInfo& pane = manager.GetPane("keybar"); pane.IsOk()) pane.Show(flag);
      m_panel->ShowKeyBar();
    }
    if (config->Read("EnablePrompt", &flag)) {
      if (wxAuiPaneInfo& pane = manager.GetPane("prompt"); pane.IsOk()) pane.Show(flag);
    }
    if (config->Read("EnableIconToolbar", &flag)) {
      if (wxAuiPaneInfo& pane = manager.GetPane("tb0"); pane.IsOk()) pane.Show(flag);
    }
    wxString perspective;
    // Loaded after the three flags because a perspective sets the visibility of the managed panes
    // itself and so overrides them; the flags decide when no perspective is stored.
    if (config->Read("WndPos1", &perspective) && !perspective.empty()) {
      // wxAUI skips perspective entries whose pane is not managed yet, so a shared tree named
      // there must exist before the load or its saved place would be lost.
      if (m_panel->LayoutShowsSharedTree(perspective)) m_panel->EnsureSharedTree();
      manager.LoadPerspective(perspective, false);
      if (wxWindow* shared = m_panel->GetSharedTree())
        Service<CPaneServices>().SetTreeIconThreadRunning(shared,
                                                          manager.GetPane("tree").IsShown());
      m_panel->RedockDriveToolbarPane();
    }
    // The config object is shared through the module, so the path goes back to the root for code
    // that reads relative keys later.
    config->SetPath("/");
  }
  // A perspective string carries the captions of its panes, so the current ones are set again
  // after loading.
  m_panel->SetPaneCaptions();
}

// Writes the same four keys that LoadLayout reads. A pane the manager does not know fails IsOk and
// is stored as hidden.
void CTwoPanes::SaveLayout() {
  wxConfigBase* config = Config();
  if (!config || !m_panel) return;
  wxAuiManager& manager = m_panel->GetManager();
  config->SetPath("/WndPos");
  config->Write("EnableToolbar",
                manager.GetPane("keybar").IsOk() && manager.GetPane("keybar").IsShown());
  config->Write("EnablePrompt",
                manager.GetPane("prompt").IsOk() && manager.GetPane("prompt").IsShown());
  config->Write("EnableIconToolbar",
                manager.GetPane("tb0").IsOk() && manager.GetPane("tb0").IsShown());
  config->Write("WndPos1", m_panel->SaveLayoutPerspective());
  config->SetPath("/");
}

void CTwoPanes::Notify(int code, long a, long b) {
  CPaneServices& tree = Service<CPaneServices>();
  // Null when there is no panel or no shared tree; the drive cases then leave out the tree but
  // still rebuild the drive toolbar if there is a panel.
  wxWindow* shared = m_panel ? m_panel->GetSharedTree() : nullptr;
  switch (code) {
    case NOTIFY_FAVORITES_CHANGED: RebuildFavoritesMenu(); break;
    case NOTIFY_SESSION_END:
      if (m_panel) m_panel->SavePaneSettings();
      break;
    case NOTIFY_DRIVE_ARRIVED:
      if (shared) tree.OnTreeDriveArrived(shared, a, b);
      if (m_panel) m_panel->RebuildDriveToolbarPane(true);
      break;
    case NOTIFY_DRIVE_REMOVED:
      if (shared) tree.OnTreeDriveRemoved(shared, a);
      if (m_panel) m_panel->RebuildDriveToolbarPane(true);
      break;
    case NOTIFY_MEDIUM_CHANGED:
      if (shared) tree.OnTreeMediumChanged(shared, a);
      break;
    default: break;
  }
}

CPane* CTwoPanes::GetActivePane() const { return m_panel ? m_panel->GetActivePane() : nullptr; }

CFilePane* CTwoPanes::GetActiveFilePane() const { return GetActivePane(); }

wxDocument* CTwoPanes::GetActivePaneDocument() const {
  PaneView* view = GetActivePaneView();
  return view ? view->GetDocument() : nullptr;
}

int CTwoPanes::IndexOfPane(const wxWindow* pane) const {
  return m_panel ? m_panel->IndexOfPane(pane) : -1;
}

void CTwoPanes::EnableAccelerators(bool enable) {
  if (m_panel) m_panel->EnableAccelerators(enable);
}

const wxArrayString& CTwoPanes::GetDriveRoots() const {
  // The method returns a reference, so the empty answer has to outlive the call.
  static const wxArrayString none;
  return m_panel ? m_panel->GetDriveRoots() : none;
}

PaneView* CTwoPanes::GetActivePaneView() const {
  CPane* pane = GetActivePane();
  return pane ? pane->GetView() : nullptr;
}

wxString CTwoPanes::GetActivePanePath() const {
  CPane* pane = GetActivePane();
  return pane ? pane->GetDirectoryPath() : wxString();
}

int CTwoPanes::ShowViewer(int readOnlyMode, wxViewerWindow* viewer, int border) {
  if (!viewer || !m_viewerPanel) return 0;
  if (wxWindow* window = viewer->GetWindow()) {
    // Made once and reused: hiding a viewer empties the sizer but leaves it on the panel.
    if (!m_viewerPanel->GetSizer()) m_viewerPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    if (window->GetParent() != m_viewerPanel) window->Reparent(m_viewerPanel);
    m_viewerPanel->GetSizer()->Add(window, 1, wxEXPAND | wxLEFT, border);
  }
  const int ready = viewer->CreateKeyBar();
  if (ready != 1) return ready;
  // Must come before the panel's ShowViewer, which discards the menu bar and returns when no
  // viewer is set.
  m_viewerPanel->SetViewer(viewer);
  m_viewerPanel->ShowViewer(true, viewer->CreateMenuBar(0));
  // With mode 1 and a document whose mode is 0, SetReadonly(1) is called; with mode 1 on both
  // sides nothing is set.
  if (readOnlyMode != READONLY_KEEP) {
    if (wxReadonlyClass* document = dynamic_cast<wxReadonlyClass*>(viewer->GetDocument()))
      if (document->GetReadonly() != readOnlyMode) document->SetReadonly(readOnlyMode);
  }
  // The panel has saved the window's old title by now; updating earlier would save the viewer's
  // title in its place.
  viewer->UpdateTitle();
  return 1;
}

bool CTwoPanes::CanClose(wxCloseEvent& event, bool force) {
  // The result tells whether the viewer closed; neither the exit question nor the pane's document
  // is reached.
  if (HasViewer()) return m_viewerPanel->CloseViewer(event);
  if (!force) {
    wxOrviskModule* module = GetModule();
    // Asked before any view is touched, so a refusal leaves the pane's document open.
    if (module && !module->QueryExit(m_menuOwner)) return false;
  }
  PaneView* view = GetActivePaneView();
  wxDocument* document = view ? view->GetDocument() : nullptr;
  if (!document) return true;
  return CloseDocumentViews(document, event);
}

// Escape is tried in a fixed order: it sends the quick view command to a pane in quick view, else
// posts the exit command if the option is set, else moves the focus to a visible prompt.
bool CTwoPanes::OnCharHook(wxKeyEvent& event) {
  // While a name is edited in place, Tab and Escape belong to the edit box.
  if (m_panel && !m_panel->AreAcceleratorsEnabled()) return false;
  if (OnTabKey(event)) return true;
  if (event.GetKeyCode() != WXK_ESCAPE || GetTrackedPopupMenu()) return false;
  CPane* pane = GetActivePane();
  if (!pane) return false;
  const wxWindow* focus = wxWindow::FindFocus();
  // Escape counts when the focus is in the active pane's view or in either pane's tree; elsewhere,
  // such as in the prompt, the key is left to the control that has it.
  bool inPane = IsInside(pane->GetViewWindow(), focus);
  for (int i = 0; !inPane && m_panel && i < 2; ++i) {
    CPane* each = m_panel->GetPane(i);
    if (each && each->TreeHasFocus(nullptr)) inPane = true;
  }
  if (!inPane) return false;
  if (pane->IsQuickView()) {
    wxCommandEvent command(wxEVT_MENU, XRCID("mode_quick"));
    command.SetEventObject(pane);
    ProcessAtLevelZero(pane->GetEventHandler(), command);
    return true;
  }
  COptions* options = GetOptions();
  if (options && options->Word(OPT_ESC_CLOSES)) {
    // Posted, not run at once, so the frame is not closed in the middle of handling this key.
    PostMenuCommand(wxTheApp->GetTopWindow(), wxID_EXIT);
    return false;
  }
  CPrompt* prompt = m_panel ? m_panel->GetPrompt() : nullptr;
  if (pane->IsShown() && prompt && prompt->IsShown()) {
    if (prompt->GetComboBox())
      prompt->GetComboBox()->SetFocus();
    else
      prompt->SetFocus();
    return true;
  }
  return false;
}

bool CTwoPanes::OnTabKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if ((key != WXK_TAB && key != WXK_NUMPAD_TAB) || event.ControlDown() || event.AltDown() ||
      GetTrackedPopupMenu() || !m_panel)
    return false;
  // Tab (and Shift+Tab: there are two panes) in a pane's file list goes to
  // the other pane's list, before the toolkit's own navigation would move
  // the focus on to the next control of the window.
  const wxWindow* focus = wxWindow::FindFocus();
  for (int i = 0; i < 2; ++i) {
    CPane* pane = m_panel->GetPane(i);
    // When the other pane does not take the focus, the false result leaves Tab to the toolkit's
    // navigation.
    if (pane && IsInside(pane->GetViewWindow(), focus)) return pane->FocusOtherPane(true);
  }
  return false;
}

bool CTwoPanes::RouteToPrompt(wxEvent& event) {
  if (!IsMenuOrUpdateUIEvent(event) || !m_panel || !m_panel->GetPrompt()) return false;
  return ProcessAtLevelZero(m_panel->GetPrompt()->GetEventHandler(), event);
}

bool CTwoPanes::RouteToViewer(wxEvent& event) {
  if (!IsMenuOrUpdateUIEvent(event) || !HasViewer()) return false;
  return ProcessAtLevelZero(m_viewerPanel->GetEventHandler(), event);
}

bool CTwoPanes::RouteCommand(wxEvent& event) {
  // Key presses are announced to the panes and then carry on through the method; the broadcast
  // does not consume them.
  if (event.GetEventType() == wxEVT_CHAR_HOOK) {
    if (wxOrviskModule* module = GetModule())
      module->GetPanes().Broadcast(NOTIFY_KEY_PRESSED, 0, 0, true);
  }
  if (RouteToPrompt(event)) return true;
  if (RouteToViewer(event)) return true;
  // The panes get commands only while they are visible and no viewer covers them, so a menu
  // command cannot act on a hidden pane.
  if (m_panel && m_panel->IsShown() && m_viewerPanel && !m_viewerPanel->IsViewerShown() &&
      IsMenuOrUpdateUIEvent(event))
    return ProcessAtLevelZero(m_panel->GetEventHandler(), event);
  return false;
}

bool CTwoPanes::OpenHexViewer(const wxString& fileName, std::unique_ptr<wxInputStream>& stream,
                              const ViewerFileInfo* info) {
  return Service<CViewerServices>().OpenHexViewer(this, fileName, stream, info);
}

wxWindow* CTwoPanes::GetViewerParent() const { return m_viewerPanel; }
