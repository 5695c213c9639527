#include "app/sdiframe.h"

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/icons.h"
#include "core/module.h"
#include "core/options.h"
#include "app/panel.h"
#include "app/viewerpanel.h"
#include "helpers/docmanager.h"
#include "helpers/tooltips.h"
#include "helpers/winutil.h"
#include "panes/virtuallist.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSDIFrame, wxDocParentFrame);

namespace {

enum { NOTIFY_HIDDEN = 129, NOTIFY_SHOWN = 131 };

bool ProcessAtLevelZero(wxEvtHandler* handler, wxEvent& event) {
  if (!handler) return false;
  wxPropagationDisabler noPropagation(event);
  return handler->ProcessEvent(event);
}

wxFileHistory* RecentFiles() {
  wxOrviskModule* module = GetModule();
  if (module && module->GetFileHistory()) return module->GetFileHistory();
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  return manager ? manager->GetFileHistory() : nullptr;
}

}  // namespace

CSDIFrame::CSDIFrame() : COrviskFrame(this), CTwoPanes(this, this) {
  Bind(wxEVT_UPDATE_UI, &CSDIFrame::OnUpdatePanelOnOff, this, XRCID("panel_onoff"));
  Bind(wxEVT_CHAR_HOOK, &CSDIFrame::OnCharHook, this);
  Bind(wxEVT_SET_FOCUS, &CSDIFrame::OnSetFocus, this);
  Bind(wxEVT_ACTIVATE, &CSDIFrame::OnActivate, this);
  Bind(wxEVT_CLOSE_WINDOW, &CSDIFrame::OnClose, this);
  Bind(wxEVT_MENU, &CSDIFrame::OnCloseCommand, this, wxID_CLOSE);
}

CSDIFrame::~CSDIFrame() {
  SaveLayout();
  if (IsShown()) Show(false);
  m_destroying = true;
}

bool CSDIFrame::Create(wxDocManager* docManager, const wxString& title) {
  // The base class's own Create would bind a close handler that closes every
  // document before this frame's close handling runs.
  m_docManager = docManager;
  m_appTitle = title;
  if (!wxXmlResource::Get()->LoadFrame(this, nullptr, "ov_frame")) return false;
  wxOrviskModule* module = GetModule();
  BuildMainAccelerators(m_accelerators, false, module ? &module->GetVersionList() : nullptr);
  COrviskFrame::Init();
  CTwoPanes::Create();
  COptions* options = GetOptions();
  SetStayOnTop(this, options && options->Word(OPT_ALWAYS_ON_TOP));
  ApplyAccelerators();
  return true;
}

void CSDIFrame::ApplyAccelerators() {
  // The frame's own key is F10 for exit; while the panes are shown the
  // main keys come with it (the desktop keeps no key table in a menu bar).
  const bool enabled = !GetPanel() || GetPanel()->AreAcceleratorsEnabled();
  wxAcceleratorArray keys;
  if (!HasViewer()) keys = m_accelerators;
  keys.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F10, wxID_EXIT));
  ApplyFrameAccelerators(this, keys, enabled);
}

void CSDIFrame::SetMenuBar(wxMenuBar* menuBar) {
  if (!GetMenuBar() && menuBar) {
    FileHistoryMenu history(RecentFiles());
    if (history.history) history.Attach(menuBar);
  }
  wxDocParentFrame::SetMenuBar(menuBar);
}

bool CSDIFrame::Show(bool show) {
  OnBeforeShow(show);
  // The panes' lists were built and sized hidden and left their scroll bars
  // for now: they are set as the window is shown, before GTK lays it out.
  CVirtualList::CShowing showing(show ? this : nullptr);
  const bool result = wxDocParentFrame::Show(show);
  if (wxOrviskModule* module = GetModule())
    module->GetPanes().Broadcast(show ? NOTIFY_SHOWN : NOTIFY_HIDDEN, 0, 0, true);
  return result;
}

void CSDIFrame::SetTitle(const wxString& text) {
  wxTitleClass::SetTitle(text);
  wxDocParentFrame::SetTitle(wxString::Format("%s - %s", text, m_appTitle));
}

bool CSDIFrame::ProcessEvent(wxEvent& event) {
  if (m_destroying) return wxDocParentFrame::ProcessEvent(event);
  if (RouteToViewer(event)) return true;
  if (ProcessAtLevelZero(&m_menuHandler, event)) return true;
  if (RouteCommand(event)) return true;
  const int id = event.GetId();
  if ((id == wxID_CLOSE || id == wxID_EXIT) && IsMenuOrUpdateUIEvent(event)) {
    m_ownTableOnly = true;
    const bool done = wxEvtHandler::ProcessEvent(event);
    m_ownTableOnly = false;
    return done;
  }
  return wxEvtHandler::ProcessEvent(event);
}

bool CSDIFrame::TryBefore(wxEvent& event) {
  if (m_ownTableOnly) return wxFrame::TryBefore(event);
  return wxDocParentFrame::TryBefore(event);
}

bool CSDIFrame::TryAfter(wxEvent& event) {
  if (m_ownTableOnly) return false;
  return wxDocParentFrame::TryAfter(event);
}

void CSDIFrame::OnUpdatePanelOnOff(wxUpdateUIEvent& event) { event.Enable(false); }

void CSDIFrame::OnCharHook(wxKeyEvent& event) {
  // A shown viewer has keys of its own (Ctrl+Home goes to its top).
  if (!HasViewer() && (!GetPanel() || GetPanel()->AreAcceleratorsEnabled()) &&
      TranslateHotKeys(event))
    return;
  if (CTwoPanes::OnCharHook(event)) return;
  event.Skip();
}

void CSDIFrame::OnSetFocus(wxFocusEvent& event) {
  if (CPanel* panel = GetPanel()) panel->SetFocus();
  event.Skip();
}

void CSDIFrame::OnActivate(wxActivateEvent& event) {
  if (event.GetActive()) wxTheApp->SetTopWindow(this);
  event.Skip();
}

void CSDIFrame::HandleClose(wxCloseEvent& event) {
  const bool viewerShown = HasViewer();
  if (!CanClose(event, false)) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  // Closing a shown viewer brings the panes back; the frame stays.
  if (viewerShown && event.CanVeto()) {
    event.Veto();
    return;
  }
  SavePlacement();
  SaveState();
  SaveLayout();
  Destroy();
}

void CSDIFrame::OnClose(wxCloseEvent& event) { HandleClose(event); }

void CSDIFrame::OnCloseCommand(wxCommandEvent&) {
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
  close.SetEventObject(this);
  close.SetCanVeto(true);
  HandleClose(close);
}
