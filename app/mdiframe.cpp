#include "app/mdiframe.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/services.h"
#include "core/cmdbitmaps.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "app/panel.h"
#include "app/viewerpanel.h"
#include "core/viewerwindow.h"
#include "helpers/docmanager.h"
#include "helpers/docview.h"
#include "helpers/fontutil.h"
#include "helpers/menuutil.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stocktext.h"
#include "helpers/tooltips.h"
#include "helpers/winplacement.h"
#include "panes/pane.h"
#include "panes/virtuallist.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMDIChild, wxAuiMDIChildFrame);

namespace {

enum {
  NOTIFY_PANES_MADE = 123,
  NOTIFY_HIDDEN = 129,
  NOTIFY_SHOWN = 131,
  MSG_NEW_WINDOW = 168,
  MSG_NEW_INSTANCE = 169,
};

bool ProcessAtLevelZero(wxEvtHandler* handler, wxEvent& event) {
  if (!handler) return false;
  wxPropagationDisabler noPropagation(event);
  return handler->ProcessEvent(event);
}

// Whether the history already lists its files in a menu of the bar.
bool HistoryUsesBar(wxFileHistory* history, wxMenuBar* bar) {
  for (wxObject* object : history->GetMenus()) {
    wxMenu* menu = static_cast<wxMenu*>(object);
    while (menu->GetParent()) menu = menu->GetParent();
    if (menu->GetMenuBar() == bar) return true;
  }
  return false;
}

wxFileHistory* RecentFiles() {
  wxOrviskModule* module = GetModule();
  if (module && module->GetFileHistory()) return module->GetFileHistory();
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  return manager ? manager->GetFileHistory() : nullptr;
}

// Loads the two-pane child window: the desktop has no native child frame
// here, so the docking library's notebook child takes the XRC frame.
class CMDIChildXmlHandler : public wxXmlResourceHandler {
 public:
  CMDIChildXmlHandler() {
    XRC_ADD_STYLE(wxDEFAULT_FRAME_STYLE);
    XRC_ADD_STYLE(wxCAPTION);
    XRC_ADD_STYLE(wxRESIZE_BORDER);
    XRC_ADD_STYLE(wxMAXIMIZE);
    XRC_ADD_STYLE(wxMINIMIZE_BOX);
    XRC_ADD_STYLE(wxMAXIMIZE_BOX);
    XRC_ADD_STYLE(wxCLOSE_BOX);
    XRC_ADD_STYLE(wxSYSTEM_MENU);
    AddWindowStyles();
  }
  bool CanHandle(wxXmlNode* node) override {
    return IsOfClass(node, "wxMDIChildFrame") && node->GetAttribute("subclass") == "CMDIChild";
  }
  wxObject* DoCreateResource() override {
    wxAuiMDIChildFrame* child = dynamic_cast<wxAuiMDIChildFrame*>(m_instance);
    wxAuiMDIParentFrame* parent = dynamic_cast<wxAuiMDIParentFrame*>(m_parentAsWindow);
    if (!child || !parent) return nullptr;
    if (!child->Create(parent, GetID(), GetText("title"), GetPosition(), GetSize(),
                       GetStyle("style", wxDEFAULT_FRAME_STYLE), GetName()))
      return nullptr;
    SetupWindow(child);
    CreateChildren(child);
    return child;
  }
};

void InstallChildXmlHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  wxXmlResource::Get()->InsertHandler(new CMDIChildXmlHandler);
}

}  // namespace

void SetFolderIcon(wxTopLevelWindow* frame) {
  if (!frame) return;
  const wxIcon icon = wxArtProvider::GetIcon(wxART_FOLDER, wxART_OTHER);
  if (icon.IsOk()) frame->wxTopLevelWindow::SetIcon(icon);
}

// ---- wxMdiFace ---------------------------------------------------------------

void DrawMdiFace(wxDC& dc, const wxSize& size, const wxString& text, const wxRegion* visible) {
  dc.GradientFillLinear(wxRect(size), *wxBLACK, wxColour(0, 0, 255), wxEAST);
  const wxFont previous = dc.GetFont();
  dc.SetFont(wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
  wxCoord width = 0, height = 0, descent = 0, leading = 0;
  dc.GetTextExtent("Yy", &width, &height, &descent, &leading);
  const wxPoint at(size.x / 20, size.y - height - descent - leading);
  // The name (with room for its outline) hidden: it is not drawn.
  if (visible) {
    const wxSize extent = dc.GetTextExtent(text);
    const wxRect box(at.x - 2, at.y - 2, extent.x + 4, std::max(extent.y, height) + 4);
    if (visible->Contains(box) == wxOutRegion) {
      dc.SetFont(previous);
      return;
    }
  }
  // The outline is drawn in the text background colour.
  dc.SetBackgroundMode(wxTRANSPARENT);
  dc.SetTextForeground(wxColour(255, 255, 0));
  dc.SetTextBackground(wxColour(0, 0, 255));
  DrawOutlinedText(dc, text, at, true);
  dc.SetFont(previous);
}

wxMdiFace::wxMdiFace(wxWindow* client, const wxString& text) : m_client(client), m_text(text) {
  Bind(wxEVT_PAINT, &wxMdiFace::OnPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, &wxMdiFace::OnEraseBackground, this);
  Bind(wxEVT_SIZE, &wxMdiFace::OnSize, this);
  if (m_client) {
    m_client->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_client->PushEventHandler(this);
  }
}

wxMdiFace::~wxMdiFace() {
  if (m_client) m_client->RemoveEventHandler(this);
}

void wxMdiFace::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(m_client);
  // The child windows hide most of the face (a maximised child with its tab
  // row leaves a thin border): only what they leave open is drawn.
  const wxRegion open = GetOpenRegion();
  if (open.IsEmpty()) return;
  dc.SetDeviceClippingRegion(open);
  DrawMdiFace(dc, m_client->GetClientSize(), m_text, &open);
}

wxRegion wxMdiFace::GetOpenRegion() const {
  if (!m_client) return wxRegion();
  wxRegion open(wxRect(m_client->GetClientSize()));
  for (const wxWindow* child : m_client->GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    open.Subtract(child->GetRect());
    if (open.IsEmpty()) break;
  }
  return open;
}

void wxMdiFace::OnEraseBackground(wxEraseEvent&) {}

void wxMdiFace::OnSize(wxSizeEvent& event) {
  m_client->Refresh();
  event.Skip();
}

// ---- CMDIFrame -----------------------------------------------------------------

CMDIFrame::CMDIFrame() : COrviskFrame(this) {
  wxOrviskModule* module = GetModule();
  BuildMainAccelerators(m_accelerators, true, module ? &module->GetVersionList() : nullptr);
  Bind(wxEVT_CHAR_HOOK, &CMDIFrame::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMDIFrame::OnClose, this);
  Bind(wxEVT_SIZE, &CMDIFrame::OnSize, this);
  Bind(wxEVT_ACTIVATE, &CMDIFrame::OnActivate, this);
  Bind(wxEVT_MENU, &CMDIFrame::OnDiskMount, this, XRCID("disk_mount"));
  Bind(wxEVT_MENU, &CMDIFrame::OnNewTextFile, this, XRCID("mkfile_text"));
  Bind(wxEVT_MENU, &CMDIFrame::OnFrameCommand, this, wxID_CLOSE_FRAME, wxID_RESTORE_FRAME);
  Bind(wxEVT_ERASE_BACKGROUND, &CMDIFrame::OnEraseBackground, this);
}

CMDIFrame::~CMDIFrame() {
  // Hidden first: the user sees it go at once, and what follows (the frame's
  // own bar coming back, the children leaving) is neither laid out nor drawn.
  if (IsShown()) Show(false);
  if (wxOrviskModule* module = GetModule()) module->CloseAllPaneDocuments();
  // The children go while this frame is whole: the docking library's child
  // windows reach their parent frame when they are destroyed, which the
  // base destructor no longer is.
  // A child's bar goes with the child: it leaves the frame first. The
  // frame's own bar is not put back into a window that is going; it goes
  // with the frame whether shown, kept aside or never made.
  m_closing = true;
  SetActiveChild(nullptr);
  SetMenuBar(nullptr);
  if (wxAuiMDIClientWindow* client = GetClientWindow()) {
    const wxWindowList children = client->GetChildren();
    for (wxWindow* window : children) {
      if (wxAuiMDIChildFrame* child = dynamic_cast<wxAuiMDIChildFrame*>(window)) {
        wxPendingDelete.DeleteObject(child);
        delete child;
      }
    }
  }
  m_face.reset();
  m_destroying = true;
}

bool CMDIFrame::Create(wxDocManager* docManager) {
  // The base class's own Create would bind a close handler that closes every
  // document before this frame's close handling runs.
  m_docManager = docManager;
  if (!wxAuiMDIParentFrame::Create(nullptr, wxID_ANY, GetAppTitle(1), wxDefaultPosition,
                                   wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"))
    return false;
  // The docking frame's own window menu gives "Close All" no access key,
  // beside "Close" and the others that have one.
  if (wxMenu* windows = GetWindowMenu()) {
    const int closeAll = windows->FindItem(wxGetTranslation("Close All"));
    if (closeAll != wxNOT_FOUND) windows->SetLabel(closeAll, wxGetTranslation("Close &All"));
  }
  // The own bar waits until it is shown: the first child's bar replaces it
  // at once (the frame is not shown before).
  wxAcceleratorArray keys;
  AddFrameAccelerators(keys);
  ApplyFrameAccelerators(this, keys, true);
  m_ownBarStandIn.reset(new wxMenuBar);
  KeepOwnBarAside();
  COrviskFrame::Init();
  m_face.reset(new wxMdiFace(GetClientWindow(), GetAppName()));
  return true;
}

wxMenuBar* CMDIFrame::CreateMenuBar() {
  // Made once with its pictures and keys, not loaded and then copied for them.
  wxMenuBar* loaded = LoadMenuBarWithBitmaps("ov_mdi", GetAppBitmapMap(), m_accelerators);
  if (!loaded) return nullptr;
  wxOrviskModule* module = GetModule();
  AdjustMainMenuBar(loaded, true, module ? &module->GetVersionList() : nullptr);
  // The frame's own keys, where the main table has not named them already
  // (the same key would be shown twice).
  wxAcceleratorArray keys;
  AddFrameAccelerators(keys);
  wxAcceleratorArray missing;
  for (size_t i = 0; i < keys.GetCount(); ++i) {
    bool known = false;
    for (size_t j = 0; j < m_accelerators.GetCount() && !known; ++j)
      known = m_accelerators[j].GetCommand() == keys[i].GetCommand() &&
              m_accelerators[j].GetFlags() == keys[i].GetFlags() &&
              m_accelerators[j].GetKeyCode() == keys[i].GetKeyCode();
    if (!known) missing.Add(keys[i]);
  }
  SetMenuBarAcceleratorTexts(loaded, missing);
  return loaded;
}

void CMDIFrame::AddFrameAccelerators(wxAcceleratorArray& entries) {
  entries.Add(StandardAcceleratorFor(wxID_HELP));
  entries.Add(StandardAcceleratorFor(wxID_OPEN));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'M', XRCID("disk_mount")));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'N', wxID_NEW));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'N', XRCID("mkfile_text")));
  entries.Add(wxAcceleratorEntry(wxACCEL_SHIFT, WXK_F4, XRCID("mkfile_text")));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F10, wxID_EXIT));
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F11, XRCID("view_fullscreen")));
  entries.Add(wxAcceleratorEntry(wxACCEL_SHIFT, WXK_F1, wxID_ABOUT));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_F9, wxID_PREFERENCES));
  wxOrviskModule* module = GetModule();
  AddToolAccelerators(entries, module ? module->GetVersionList().size() : 0);
}

void CMDIFrame::SetMenuBar(wxMenuBar* menuBar) {
  wxAuiMDIChildFrame* active = GetActiveChild();
  const bool childsBar = menuBar && active && active->GetMenuBar() == menuBar;
  // The docking frame asks for its own bar by passing the one it keeps
  // aside: the own bar, or the stand-in while the own one is not made.
  const bool ownWanted =
      !childsBar && (!menuBar || menuBar == m_ownBar || menuBar == m_ownBarStandIn.get());
  if (m_closing) {
    // Nothing is put into a window that is going: a child's bar only
    // leaves it (the child deletes the bar).
    if (GetMenuBar() != m_ownBar) wxAuiMDIParentFrame::SetMenuBar(nullptr);
    KeepOwnBarAside();
    return;
  }
  if (ownWanted) {
    // The child's new bar follows at once.
    if (m_swappingChildBar) return;
    if (!m_ownBar) m_ownBar = CreateOwnMenuBar();
    menuBar = m_ownBar;
  }
  // The docking frame shows each active child's bar through this call too;
  // the history is attached to a bar once.
  FileHistoryMenu history(RecentFiles());
  if (menuBar && history.history && !HistoryUsesBar(history.history, menuBar))
    history.Attach(menuBar);
  wxAuiMDIParentFrame::SetMenuBar(menuBar);
  KeepOwnBarAside();
}

void CMDIFrame::KeepOwnBarAside() {
  // What the docking frame keeps aside while a child's bar is shown (and
  // deletes with the frame) is the frame's own bar, never a child's: a
  // child deletes its bar itself. While the own bar is not made a stand-in
  // is kept, so that the last child's going still asks for the own bar.
  if (m_ownBar && GetMenuBar() == m_ownBar)
    m_pMyMenuBar = nullptr;
  else if (m_ownBar || m_closing)
    m_pMyMenuBar = m_ownBar;
  else
    m_pMyMenuBar = m_ownBarStandIn.get();
}

wxMenuBar* CMDIFrame::CreateOwnMenuBar() {
  wxMenuBar* bar = CreateMenuBar();
  if (!bar) bar = new wxMenuBar;
  wxAcceleratorArray keys;
  AddFrameAccelerators(keys);
  // The bar's own table only (it is in no frame yet): the frame's keys are
  // set with the frame and by its children.
  SetMenuBarAcceleratorTable(bar, WithoutDeleteKey(keys));
  return bar;
}

CMDIFrame::ChildBarSwap::ChildBarSwap(wxAuiMDIParentFrame* parent)
    : m_frame(dynamic_cast<CMDIFrame*>(parent)) {
  if (m_frame) {
    m_was = m_frame->m_swappingChildBar;
    m_frame->m_swappingChildBar = true;
  }
}

CMDIFrame::ChildBarSwap::~ChildBarSwap() {
  if (m_frame) m_frame->m_swappingChildBar = m_was;
}

bool CMDIFrame::Show(bool show) {
  // Shown with no child's bar (none could be made): the frame's own.
  if (show && !GetMenuBar()) SetMenuBar(nullptr);
  OnBeforeShow(show);
  // The panes' lists were built and sized hidden and left their scroll bars
  // for now: they are set as the window is shown, before GTK lays it out.
  CVirtualList::CShowing showing(show ? this : nullptr);
  const bool result = wxAuiMDIParentFrame::Show(show);
  if (wxOrviskModule* module = GetModule())
    module->GetPanes().Broadcast(show ? NOTIFY_SHOWN : NOTIFY_HIDDEN, 0, 0, true);
  return result;
}

bool CMDIFrame::Layout() {
  const bool done = wxAuiMDIParentFrame::Layout();
  if (done) FitClientWindow();
  return done;
}

void CMDIFrame::FitClientWindow() {
  if (wxWindow* client = GetClientWindow()) client->SetSize(GetClientSize());
}

CMDIChild* CMDIFrame::GetActiveTwoPaneChild() const {
  return dynamic_cast<CMDIChild*>(const_cast<CMDIFrame*>(this)->GetActiveChild());
}

CMDIChild* CMDIFrame::NewChild() {
  wxWindow* client = GetClientWindow();
  if (client) client->Freeze();
  CMDIChild* child = new CMDIChild;
  if (!child->Create(this)) {
    if (child->GetHandle())
      child->Destroy();
    else
      delete child;
    if (client) client->Thaw();
    return nullptr;
  }
  child->Show();
  child->CTwoPanes::Create();
  if (CPanel* panel = child->GetPanel())
    for (int i = 0; i < 2; ++i)
      if (CPane* pane = panel->GetPane(i)) pane->Notify(NOTIFY_PANES_MADE, 0, 0);
  child->Layout();
  if (client) client->Thaw();
  return child;
}

void CMDIFrame::NewWindow() {
  bool asked = false;
  if (GetActiveTwoPaneChild()) {
    wxArrayString choices;
    choices.Add(GetMessageText(MSG_NEW_WINDOW));
    choices.Add(GetMessageText(MSG_NEW_INSTANCE));
    int selection = 0;
    if (!ShowSingleChoiceDialog(&selection, GetStockMenuLabel(wxID_NEW, 0) + ":", GetAppName(),
                                choices, this, -1, -1))
      return;
    if (selection == 1) {
      COrviskFrame::NewWindow();
      return;
    }
    asked = true;
  }
  CMDIChild* child = NewChild();
  if (!child) return;
  if (CPanel* panel = child->GetPanel())
    for (int i = 0; i < 2; ++i)
      if (CPane* pane = panel->GetPane(i)) pane->Notify(NOTIFY_SHOWN, 0, 0);
  if (asked) child->Restore();
}

bool CMDIFrame::ProcessEvent(wxEvent& event) {
  if (m_destroying) return wxEvtHandler::ProcessEvent(event);
  CMDIChild* child = GetActiveTwoPaneChild();
  if (child && child->RouteToViewer(event)) return true;
  if (ProcessAtLevelZero(&m_menuHandler, event)) return true;
  if (child && child->RouteCommand(event)) return true;
  const int id = event.GetId();
  if ((id == wxID_CLOSE || id == wxID_EXIT) && child && child->HasViewer() &&
      IsMenuOrUpdateUIEvent(event)) {
    m_skipDocManager = true;
    const bool done = wxEvtHandler::ProcessEvent(event);
    m_skipDocManager = false;
    return done;
  }
  if (id == XRCID("mkfile_text") && child && child->HasViewer() && IsMenuOrUpdateUIEvent(event)) {
    COptions* options = GetOptions();
    if (!options || !options->editorInternal) return false;
  }
  // The docking frame's own processing would offer the event to the active
  // child again; the child's table comes in TryBefore instead.
  return wxEvtHandler::ProcessEvent(event);
}

bool CMDIFrame::TryBefore(wxEvent& event) {
  if (m_destroying) return wxFrame::TryBefore(event);
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_MENU || type == wxEVT_UPDATE_UI) {
    if (wxAuiMDIChildFrame* child = GetActiveChild()) {
      // The child's own table (close, minimise), unless the event comes up
      // from inside the child.
      wxWindow* from = static_cast<wxWindow*>(event.GetPropagatedFrom());
      if (!(from && (from == child || child->IsDescendant(from))) &&
          child->ProcessWindowEventLocally(event))
        return true;
    }
  }
  if (m_skipDocManager) return wxFrame::TryBefore(event);
  return CMDIFrameBase::TryBefore(event);
}

void CMDIFrame::OnCharHook(wxKeyEvent& event) {
  CMDIChild* child = GetActiveTwoPaneChild();
  // A shown viewer has keys of its own (Ctrl+Home goes to its top).
  if (!(child && child->HasViewer()) && TranslateHotKeys(event)) return;
  if (child && child->OnCharHook(event)) return;
  event.Skip();
}

void CMDIFrame::OnClose(wxCloseEvent& event) {
  wxOrviskModule* module = GetModule();
  if (module && module->HasTaskBarIcon() && event.CanVeto()) {
    Iconize(true);
    event.Veto();
    return;
  }
  CMDIChild* child = GetActiveTwoPaneChild();
  if (child && !child->CanClose(event, false)) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  SaveState();
  // Every document shown in this frame or one of its children is asked,
  // whichever child is active; one that refuses keeps the frame open.
  if (wxDocManager* manager = GetDocumentManager()) {
    bool closed = CloseDocumentsOfFrame(manager, this);
    if (wxWindow* client = GetClientWindow())
      for (wxWindow* page : client->GetChildren())
        if (closed && dynamic_cast<wxAuiMDIChildFrame*>(page))
          closed = CloseDocumentsOfFrame(manager, page);
    if (!closed && event.CanVeto()) {
      event.Veto();
      return;
    }
    if (closed) m_docManager = nullptr;
  }
  Destroy();
}

void CMDIFrame::OnSize(wxSizeEvent&) { FitClientWindow(); }

void CMDIFrame::OnActivate(wxActivateEvent& event) {
  if (event.GetActive()) wxTheApp->SetTopWindow(this);
  event.Skip();
}

void CMDIFrame::OnDiskMount(wxCommandEvent&) {
  wxString drive;
  Service<CSettingsServices>().ShowMountDialog(this, wxString(), drive, wxGetCwd());
}

void CMDIFrame::OnNewTextFile(wxCommandEvent&) {
  if (wxOrviskModule* module = GetModule()) module->OpenDocument(1);
}

void CMDIFrame::OnFrameCommand(wxCommandEvent& event) { event.Skip(); }

void CMDIFrame::OnEraseBackground(wxEraseEvent&) {}

// ---- CMDIChild -----------------------------------------------------------------

CMDIChild::CMDIChild() : CTwoPanes(this, nullptr) {
  Bind(wxEVT_CLOSE_WINDOW, &CMDIChild::OnClose, this);
  Bind(wxEVT_MENU, &CMDIChild::OnCloseCommand, this, wxID_CLOSE);
  Bind(wxEVT_MENU, &CMDIChild::OnPanelOnOff, this, XRCID("panel_onoff"));
  Bind(wxEVT_UPDATE_UI, &CMDIChild::OnUpdatePanelOnOff, this, XRCID("panel_onoff"));
  Bind(wxEVT_MENU_OPEN, &CMDIChild::OnMenuOpen, this);
  Bind(wxEVT_ACTIVATE, &CMDIChild::OnActivate, this);
  Bind(wxEVT_ICONIZE, &CMDIChild::OnIconize, this);
  Bind(wxEVT_MAXIMIZE, &CMDIChild::OnMaximize, this);
}

CMDIChild::~CMDIChild() {
  SaveLayout();
  if (wxMenuBar* bar = GetMenuBar()) FileHistoryMenu(RecentFiles()).Detach(bar);
}

bool CMDIChild::Create(CMDIFrame* parent) {
  if (!parent) return false;
  SetFramePart(parent);
  InstallChildXmlHandler();
  if (!wxXmlResource::Get()->LoadObject(this, parent, "ov_mdi", "wxMDIChildFrame")) return false;
  SetFolderIcon(this);
  const int index = FindAcceleratorEntry(parent->GetAccelerators(), wxID_CLOSE_FRAME);
  SetSystemMenuItemAccelerator(
      this, wxID_CLOSE_FRAME,
      index >= 0 ? GetAcceleratorText(parent->GetAccelerators()[index]) : wxString(), false);
  return true;
}

void CMDIChild::SetIcon(const wxIcon& icon) {
  if (!icon.IsOk())
    SetFolderIcon(this);
  else
    wxAuiMDIChildFrame::SetIcon(icon);
}

void CMDIChild::SetTitle(const wxString& title) { wxAuiMDIChildFrame::SetTitle(title); }

bool CMDIChild::Show(bool show) {
  const bool done = wxAuiMDIChildFrame::Show(show);
  if (done && GetPanel())
    for (int i = 0; i < 2; ++i)
      if (CPane* pane = GetPanel()->GetPane(i)) pane->RelayoutView();
  return done;
}

void CMDIChild::SetMenuBar(wxMenuBar* menuBar) {
  if (!GetMenuBar() && menuBar) {
    FileHistoryMenu history(RecentFiles());
    if (history.history) history.Attach(menuBar);
  }
  CMDIFrame::ChildBarSwap swap(GetMDIParentFrame());
  wxAuiMDIChildFrame::SetMenuBar(menuBar);
}

void CMDIChild::ApplyAccelerators() {
  CTwoPanes::ApplyAccelerators();
  // The keys of the parent frame reach a focused control inside the child
  // too; they are off with the child's.
  CMDIFrame* parent = dynamic_cast<CMDIFrame*>(GetMDIParentFrame());
  if (!parent) return;
  wxAcceleratorArray keys;
  parent->AddFrameAccelerators(keys);
  ApplyFrameAccelerators(parent, keys, !GetPanel() || GetPanel()->AreAcceleratorsEnabled());
}

void CMDIChild::HandleClose(wxCloseEvent& event) {
  const bool viewerShown = HasViewer();
  if (!CanClose(event, true)) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  // Closing a shown viewer brings the panes back; the child stays.
  if (viewerShown) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  Destroy();
}

void CMDIChild::OnClose(wxCloseEvent& event) { HandleClose(event); }

void CMDIChild::OnCloseCommand(wxCommandEvent&) {
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
  close.SetEventObject(this);
  close.SetCanVeto(true);
  HandleClose(close);
}

// A notebook page cannot be minimised: the command has nothing to do here.
void CMDIChild::OnPanelOnOff(wxCommandEvent&) {}

void CMDIChild::OnUpdatePanelOnOff(wxUpdateUIEvent& event) {
  event.Check(true);
  event.Enable(false);
}

void CMDIChild::OnMenuOpen(wxMenuEvent& event) {
  if (wxAuiMDIParentFrame* parent = GetMDIParentFrame())
    if (event.GetMenu()) parent->DoMenuUpdates(event.GetMenu());
  event.Skip();
}

void CMDIChild::OnActivate(wxActivateEvent& event) {
  if (event.GetActive() && !HasViewer())
    if (CPanel* panel = GetPanel()) panel->SetFocus();
  event.Skip();
}

void CMDIChild::OnIconize(wxIconizeEvent& event) {
  if (!event.IsIconized()) ActivateWindow(this);
  event.Skip();
}

void CMDIChild::OnMaximize(wxMaximizeEvent& event) { event.Skip(); }

// ---- ViewerMDIChildFrame -------------------------------------------------------------

ViewerMDIChildFrame::~ViewerMDIChildFrame() {
  if (wxMenuBar* bar = GetMenuBar()) FileHistoryMenu(RecentFiles()).Detach(bar);
}

bool ViewerMDIChildFrame::Create(CMDIFrame* parent) {
  if (!wxAuiMDIChildFrame::Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxDEFAULT_FRAME_STYLE | wxMAXIMIZE, "frame"))
    return false;
  Bind(wxEVT_CLOSE_WINDOW, &ViewerMDIChildFrame::OnClose, this);
  Bind(wxEVT_UPDATE_UI, &ViewerMDIChildFrame::OnUpdateHexView, this, XRCID("hexview"));
  Bind(wxEVT_MENU, &ViewerMDIChildFrame::OnRecentFile, this, wxID_FILE1,
       wxID_FILE1 + kViewerRecentFileCount - 1);
  return true;
}

void ViewerMDIChildFrame::SetViewer(wxViewerWindow* viewer) {
  if (!viewer) return;
  if (viewer->GetViewerIcon().IsOk()) SetIcon(viewer->GetViewerIcon());
  m_document = viewer->GetDocument();
  m_viewer = viewer;
  if (wxMenuBar* bar = viewer->CreateMenuBar(0)) {
    wxMenuBar* copy = CloneMenuBarWithBitmaps(bar, GetAppBitmapMap(), true);
    viewer->SetMenuBarCopy(copy);
    SetMenuBar(copy);
    SetMenuBarAcceleratorTable(copy, wxAcceleratorArray());
  }
  if (!GetSizer()) {
    if (wxWindow* window = viewer->GetWindow()) {
      wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
      sizer->Add(window, 1, wxEXPAND);
      SetSizer(sizer, true);
    }
  }
}

void ViewerMDIChildFrame::SetMenuBar(wxMenuBar* menuBar) {
  if (!GetMenuBar() && menuBar) {
    FileHistoryMenu history(RecentFiles());
    if (history.history) history.Attach(menuBar);
  }
  CMDIFrame::ChildBarSwap swap(GetMDIParentFrame());
  wxAuiMDIChildFrame::SetMenuBar(menuBar);
}

bool ViewerMDIChildFrame::TryAfter(wxEvent& event) {
  if (m_document && IsMenuOrUpdateUIEvent(event)) {
    wxDocManager* manager = m_document->GetDocumentManager();
    wxView* view = manager ? manager->GetCurrentView() : nullptr;
    if (view && view->GetDocument() == m_document && ProcessAtLevelZero(view, event)) return true;
  }
  return wxAuiMDIChildFrame::TryAfter(event);
}

void ViewerMDIChildFrame::OnClose(wxCloseEvent& event) {
  if (!m_document) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  if (!CloseDocumentViews(m_document, event)) return;
  m_document = nullptr;
  Destroy();
}

void ViewerMDIChildFrame::OnUpdateHexView(wxUpdateUIEvent& event) { event.Enable(false); }

void ViewerMDIChildFrame::OnRecentFile(wxCommandEvent& event) {
  if (!m_document || !m_viewer) return;
  OpenViewerRecentFile(this, m_viewer, static_cast<size_t>(event.GetId() - wxID_FILE1));
  m_document = m_viewer->GetDocument();
}
