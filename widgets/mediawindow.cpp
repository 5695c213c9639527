/*
 * Drives a media control through load and play as a small state machine held in m_state. SetFile
 * arms it, OnIdle asks for the load, OnLoaded records the answer, and a later OnIdle starts
 * playing. One timer, m_wait, serves first as the loading deadline and then as the check that
 * playing began. Refusal, early stop and timeout all end in Fail, which posts a single event
 * carrying the path.
 */
#include "widgets/mediawindow.h"

#include <wx/log.h>

#include "widgets/media.h"

wxDEFINE_EVENT(PVX_EVT_MEDIA_LOAD_FAILED, wxCommandEvent);

wxMediaWindow::wxMediaWindow() = default;

wxMediaWindow::~wxMediaWindow() = default;

bool wxMediaWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
  wxLogNull quiet;
  if (!wxMediaCtrl::Create(parent, id, wxEmptyString, pos, size, style, wxEmptyString,
                           wxDefaultValidator, name))
    return false;
  SetBackgroundColour(*wxWHITE);
  Bind(wxEVT_IDLE, &wxMediaWindow::OnIdle, this);
  Bind(wxEVT_MEDIA_LOADED, &wxMediaWindow::OnLoaded, this);
  Bind(wxEVT_MEDIA_STOP, &wxMediaWindow::OnStopped, this);
  m_wait.SetOwner(this);
  Bind(wxEVT_TIMER, &wxMediaWindow::OnWaitOver, this);
  Bind(wxEVT_ERASE_BACKGROUND, &wxMediaWindow::OnEraseBackground, this);
  Hide();
  ShowPlayerControls(
      wxMediaCtrlPlayerControls(wxMEDIACTRLPLAYERCONTROLS_STEP | wxMEDIACTRLPLAYERCONTROLS_VOLUME));
  return true;
}

void wxMediaWindow::SetFile(const wxFileName& file) {
  Stop();
  // A deadline still running for the previous file would otherwise fail the new one.
  m_wait.Stop();
  m_file = file;
  m_state = FILE_SET;
  m_loadedOk = false;
}

// Only the name is copied out of `media`, so the caller keeps the object.
bool wxMediaWindow::Open(const wxFileName& file, const wxMedia* media) {
  if (!file.IsOk() || file.GetFullPath().empty()) return false;
  SetFile(media ? static_cast<const wxFileName&>(*media) : file);
  return true;
}

bool wxMediaWindow::Show(bool show) {
  if (!show) Stop();
  return wxMediaCtrl::Show(show);
}

bool wxMediaWindow::Destroy() {
  m_wait.Stop();
  Stop();
  return wxMediaCtrl::Destroy();
}

void wxMediaWindow::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (m_state == FILE_SET && m_file.IsOk() && !m_file.GetFullPath().empty()) {
    wxLogNull quiet;
    // Set before the call, because OnLoaded ignores a report that arrives in any other state.
    m_state = LOAD_ASKED;
    // The control reports a file it can play by its loaded event; one it
    // cannot is refused at once, stops the player, or is never reported.
    m_loadedOk = Load(m_file.GetFullPath());
    if (!m_loadedOk) {
      Fail();
      return;
    }
    m_wait.StartOnce(kLoadWaitMs);
    if (m_takesFocus) {
      SetFocus();
      wxActivateEvent activate(wxEVT_ACTIVATE, true, GetId());
      activate.SetEventObject(this);
      wxPostEvent(this, activate);
    }
  } else if (m_state == LOADED) {
    if (m_loadedOk) Play();
    m_state = PLAYING;
    // GStreamer reports even a file it cannot decode as loaded; one it can
    // has a length once it plays.
    m_wait.StartOnce(kPlayCheckMs);
  }
}

void wxMediaWindow::OnLoaded(wxMediaEvent& event) {
  event.Skip();
  if (m_state == LOAD_ASKED) {
    m_state = LOADED;
    // Play is called from OnIdle, and without this an idle event might not come until the next
    // input.
    wxWakeUpIdle();
  }
}

void wxMediaWindow::OnStopped(wxMediaEvent& event) {
  event.Skip();
  // The player stops by itself before loading only when it gave up.
  if (m_state == LOAD_ASKED) Fail();
}

void wxMediaWindow::OnWaitOver(wxTimerEvent&) {
  // The loading deadline runs on through LOADED, until OnIdle restarts the timer for playing.
  if (m_state == LOAD_ASKED || m_state == LOADED || (m_state == PLAYING && Length() <= 0)) Fail();
}

// The state changes first, so a later stop or loaded report cannot raise a second failure. The
// event is posted, so listeners run after the current handler has returned.
void wxMediaWindow::Fail() {
  m_wait.Stop();
  m_state = LOAD_FAILED;
  m_loadedOk = false;
  wxCommandEvent failed(PVX_EVT_MEDIA_LOAD_FAILED, GetId());
  failed.SetEventObject(this);
  failed.SetString(m_file.GetFullPath());
  wxPostEvent(this, failed);
}
