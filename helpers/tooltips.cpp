#include "helpers/tooltips.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "helpers/menuutil.h"
#include "helpers/sortheader.h"
#include "helpers/winplacement.h"

wxDEFINE_EVENT(PVX_EVT_IDLE_ONCE, wxIdleEvent);

// GTK sizes its tip windows to their text, so the tip needs no priming with
// a long text.
void InitToolTipDelay(wxWindow* control, int delay) {
  wxToolTip::SetDelay(delay);
  control->UnsetToolTip();
}

void ResetToolTip(wxWindow* control, const wxString& text) {
  control->UnsetToolTip();
  control->SetToolTip(text);
}

void SetMaxLengthToolTip(wxTextCtrl* text) {
  text->SetToolTip(wxString::Format(_("Maximum length is %d"), GetTextMaxLength(text)));
}

void ToolTipTimer::Timer::Notify() {
  // The toolkit's notification needs an owner to send its event to.
  if (GetOwner()) wxTimer::Notify();
  m_owner->OnToolTipTimer();
}

ToolTipTimer::ToolTipTimer(int delay) : m_timer(new Timer(this)), m_delay(delay) {}

ToolTipTimer::~ToolTipTimer() { delete m_timer; }

void ToolTipTimer::Start(wxWindow* control) {
  if (control) InitToolTipDelay(control, m_delay);
  m_timer->Start(m_delay, wxTIMER_CONTINUOUS);
}

void ListCtrlToolTipTimer::StartOnList() { Start(GetListCtrl()); }

void ListCtrlToolTipTimer::OnToolTipTimer() {
  wxListCtrl* list = GetListCtrl();
  long row = -1;
  if (!list || !GetItemUnderMouse(list, &row)) return;
  m_lastItem = row;
  const wxString text = GetToolTipText(row);
  // Setting the same tip again would make GTK hide and show it.
  if (list->GetToolTipText() != text) list->SetToolTip(text);
}

wxIdleOnceEvtHandler::wxIdleOnceEvtHandler(wxWindow* window) : m_window(window) {
  m_window->Bind(wxEVT_IDLE, &wxIdleOnceEvtHandler::OnIdle, this);
  m_window->Bind(wxEVT_DESTROY, &wxIdleOnceEvtHandler::OnDestroy, this);
}

wxIdleOnceEvtHandler::~wxIdleOnceEvtHandler() {
  if (!m_window) return;
  m_window->Unbind(wxEVT_IDLE, &wxIdleOnceEvtHandler::OnIdle, this);
  m_window->Unbind(wxEVT_DESTROY, &wxIdleOnceEvtHandler::OnDestroy, this);
}

void wxIdleOnceEvtHandler::OnDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  // A handler may outlive its window (the application keeps the top
  // window's until its own end): once the window goes there is nothing left
  // to unbind. Destroy events of children pass by on their way up.
  if (event.GetEventObject() == m_window) m_window = nullptr;
}

void wxIdleOnceEvtHandler::OnIdle(wxIdleEvent& event) {
  event.Skip();
  wxWindow* window = m_window;
  if (!window) return;
  window->Unbind(wxEVT_IDLE, &wxIdleOnceEvtHandler::OnIdle, this);
  window->Unbind(wxEVT_DESTROY, &wxIdleOnceEvtHandler::OnDestroy, this);
  m_window = nullptr;
  // The window's own handler may delete this handler: nothing of it is used
  // from here on.
  wxIdleEvent once(event);
  once.SetEventType(PVX_EVT_IDLE_ONCE);
  once.Skip(false);
  wxEvtHandler* handler = window->GetEventHandler();
  handler->AddPendingEvent(once);
  handler->ProcessPendingEvents();
}

wxEscKeyHandler::wxEscKeyHandler(wxWindow* window) : m_window(window), m_commandId(wxID_EXIT) {
  m_window->Bind(wxEVT_CHAR_HOOK, &wxEscKeyHandler::OnCharHook, this);
}

wxEscKeyHandler::~wxEscKeyHandler() {
  m_window->Unbind(wxEVT_CHAR_HOOK, &wxEscKeyHandler::OnCharHook, this);
}

void wxEscKeyHandler::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) PostCommandEvent(m_window, wxEVT_MENU, m_commandId);
  event.Skip();
}

namespace {

bool HasFocusInside(wxWindow* window) {
  for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
    if (w == window) return true;
    if (w->IsTopLevel()) break;
  }
  return false;
}

}  // namespace

bool SwitchFocusOnCtrlTab(wxWindow* first, wxWindow* second, const wxKeyEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type != wxEVT_KEY_DOWN && type != wxEVT_CHAR_HOOK) return false;
  if (event.GetKeyCode() != WXK_TAB || !event.ControlDown()) return false;
  wxWindow* target = HasFocusInside(second) ? first : second;
  if (target && target->IsShown()) target->SetFocus();
  return true;
}

bool IsMenuOrUpdateUIEvent(const wxEvent& event) {
  const wxEventType type = event.GetEventType();
  return type == wxEVT_MENU || type == wxEVT_UPDATE_UI;
}

bool RouteEventToFocusedWindow(wxWindow* const* windows, size_t count, wxEvent& event,
                               wxWindow* focused) {
  if (!IsMenuOrUpdateUIEvent(event)) return false;
  if (!focused) focused = wxWindow::FindFocus();
  if (!focused) return false;
  for (size_t i = 0; i < count; ++i) {
    if (windows[i] != focused) continue;
    const int level = event.StopPropagation();
    const bool processed = focused->GetEventHandler()->ProcessEvent(event);
    event.ResumePropagation(level);
    return processed;
  }
  return false;
}

bool IsSpaceColumnRightClick(wxListCtrl* list, const wxEvent& event, bool suppress) {
  return list && !suppress && event.GetId() == list->GetId() &&
         event.GetEventType() == wxEVT_LIST_COL_RIGHT_CLICK && wxGetKeyState(WXK_SPACE);
}
