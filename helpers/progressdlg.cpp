/*
 * Shows a progress dialog that a long operation drives by calling Update or Pulse from its own
 * loop. Those calls process pending events, which is how clicks on Cancel, Skip or the close box
 * get in; the handlers record them in m_state or m_skipRequest, and the operation learns of them
 * from the return value or the skip flag. Values are divided by m_factor before they reach the
 * gauge and the time estimate. Create must come first, while the message and time rows may be made
 * later by MakeProgressItems. Disabled windows are enabled again when the dialog is hidden or
 * destroyed.
 */
#include "helpers/progressdlg.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "helpers/paintedgauge.h"

namespace {
// Stands for a time that is not known or not yet set, both in m_stopTime and in the labels.
const unsigned long kNoTime = static_cast<unsigned long>(-1);
}

void UpdateProgressEstimate(ProgressEstimate& s, unsigned long value, unsigned long range,
                            unsigned long elapsed) {
  // Without progress there is no rate to project from, and the division below would be by zero.
  if (value == 0) return;
  // Works at most once per new second, except that the final value always gets through.
  if (!(s.lastTime < elapsed || value == range)) return;
  s.lastTime = elapsed;
  double busy = static_cast<double>(elapsed) - static_cast<double>(s.paused);
  // Projects only the working time and adds the pauses unscaled. With 30 seconds elapsed, 10 of
  // them paused, and 25 of 100 done, the total is 10 + 20 * 100 / 25 = 90. Doubles keep the
  // product from overflowing.
  double total = static_cast<double>(s.paused) + busy * range / value;
  unsigned long estimate = total > 0 ? static_cast<unsigned long>(total) : 0;
  // The counter measures how many estimates in a row lie on the same side of the displayed one:
  // above zero for higher, below zero for lower. A change of side or an equal estimate resets it.
  if (estimate > s.displayed && s.counter >= 0)
    ++s.counter;
  else if (estimate < s.displayed && s.counter <= 0)
    --s.counter;
  else
    s.counter = 0;
  // A new estimate is shown only after a steady trend, so the label does not jump about; with a
  // delay of 3 the third higher estimate in a row is taken. It is taken at once at the end, when
  // the elapsed time has overtaken the display, and in seconds 1 to 3.
  if (s.counter >= s.delay || s.counter <= -s.delay || value == range || elapsed > s.displayed ||
      (elapsed > 0 && elapsed < 4)) {
    s.displayed = estimate;
    s.counter = 0;
  }
}

// Hours are not wrapped into days: 3725 gives 1:02:05 and 90000 gives 25:00:00.
wxString FormatProgressTime(unsigned long seconds) {
  if (seconds == kNoTime) return _("Unknown");
  return wxString::Format("%u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                          static_cast<unsigned>(seconds / 60 % 60),
                          static_cast<unsigned>(seconds % 60));
}

namespace pvx {

wxBEGIN_EVENT_TABLE(wxGenericProgressDialog, wxDialog)
  EVT_BUTTON(wxID_CANCEL, wxGenericProgressDialog::OnCancel)
  EVT_BUTTON(wxGenericProgressDialog::ID_SKIP, wxGenericProgressDialog::OnSkip)
  EVT_CLOSE(wxGenericProgressDialog::OnClose)
wxEND_EVENT_TABLE()

wxGenericProgressDialog::wxGenericProgressDialog()
    : m_startTime(wxGetLocalTime()), m_stopTime(kNoTime) {
  // The dialog may vanish at any moment: never the parent of another one.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
  // Set before the window exists; Create passes this style on through GetWindowStyle.
  SetWindowStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

wxGenericProgressDialog::~wxGenericProgressDialog() {
  ReenableOtherWindows();
  if (m_tempLoop) {
    // The loop must stop being the active one before it is deleted, or wxWidgets would keep a
    // dangling pointer to it.
    wxEventLoopBase::SetActive(nullptr);
    delete m_tempLoop;
  }
}

unsigned long wxGenericProgressDialog::Now() const { return wxGetLocalTime(); }

bool wxGenericProgressDialog::Create(const wxString& title, const wxString& message, int maximum,
                                     wxWindow* parent, int style) {
  m_parentTop = parent ? wxGetTopLevelParent(parent) : nullptr;
  m_style = style;
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, GetWindowStyle(),
                        "dialog"))
    return false;
  m_startTime = Now();
  // Has to precede the making of the gauge, whose range is worked out from m_maximum and m_factor.
  SetMaximum(maximum);
  // Event processing during Update needs an active loop. If the application has none running yet,
  // a temporary one serves until the destructor removes it.
  if (!wxEventLoopBase::GetActive()) {
    m_tempLoop = new wxEventLoop;
    wxEventLoopBase::SetActive(m_tempLoop);
  }
  if (!(style & PROGRESS_CAN_ABORT)) EnableCloseButton(false);
  m_state = (style & PROGRESS_CAN_ABORT) ? Continue : Uncancelable;
  // Cleared before CreateButtonSizer runs, because that call fills both pointers in.
  m_abort = m_skipButton = nullptr;

  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  // The rows' places are held by empty sizers, which take no room, until
  // the rows are made.
  m_messageSizer = new wxBoxSizer(wxVERTICAL);
  top->Add(m_messageSizer, 0, wxEXPAND | wxALL, 8);
  m_timeSizer = new wxBoxSizer(wxVERTICAL);
  top->Add(m_timeSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 8);
  if ((m_buttonSizer = CreateButtonSizer((style & PROGRESS_CAN_ABORT) ? wxCANCEL : 0)))
    top->Add(m_buttonSizer, 0, wxEXPAND | wxALL, 8);
  // Kept because the message control may not exist until MakeProgressItems runs.
  m_firstMessage = message;
  if (!m_deferItems) {
    MakeProgressItems();
    top->SetSizeHints(this);
  }
  return true;
}

void wxGenericProgressDialog::MakeProgressItems() {
  // A second call would add the rows again, so only the first one has an effect.
  if (m_itemsMade) return;
  m_itemsMade = true;
  wxSizer* top = GetSizer();
  auto place = [top](wxSizer*& held, wxSizer* made) {
    // Replace and Remove delete the empty sizer that held the place.
    if (made)
      top->Replace(held, made);
    else
      top->Remove(held);
    // The sizer held before is gone by now; the member must follow to the new one, or become null
    // when the row is left out.
    held = made;
  };
  place(m_messageSizer, CreateMessageSizer());
  place(m_timeSizer, CreateTimeSizer());
  if (m_message) m_message->SetLabel(m_firstMessage);
}

// The factor keeps the gauge range below 65536: a maximum of 100 gives factor 1, while 200000
// gives 200000 / 65536 + 1 = 4 and a range of 50000.
void wxGenericProgressDialog::SetMaximum(int maximum) {
  m_maximum = maximum;
  m_factor = maximum / 65536 + 1;
}

wxSizer* wxGenericProgressDialog::CreateMessageSizer() {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  m_message = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText");
  sizer->Add(m_message, 0, wxALL, 8);
  // The gauge takes a third of the first display's width but at most 300 pixels: 266 on a width of
  // 800, 300 on 1920.
  int width = std::min(300, wxDisplay(static_cast<unsigned>(0)).GetClientArea().width / 3);
  m_gauge = new CPaintedGauge(this, wxID_ANY, m_maximum / m_factor, wxDefaultPosition,
                              wxSize(width, -1), 0, "gauge");
  m_gauge->SetValue(0);
  sizer->Add(m_gauge, 0, wxEXPAND | wxALL, 8);
  return sizer;
}

wxSizer* wxGenericProgressDialog::CreateTimeSizer() {
  wxFlexGridSizer* sizer = new wxFlexGridSizer(0, 2, 8, 8);
  // Ties a style bit to its caption and to the member that receives the value label. The member of
  // a row not asked for is not touched, and SetTimeLabel passes over null ones.
  struct Row {
    int bit;
    const char* label;
    wxStaticText** value;
  } rows[] = {{PROGRESS_ELAPSED_TIME, "Elapsed time:", &m_elapsed},
              {PROGRESS_ESTIMATED_TIME, "Estimated time:", &m_estimated},
              {PROGRESS_REMAINING_TIME, "Remaining time:", &m_remaining}};
  for (const Row& row : rows) {
    if (!(m_style & row.bit)) continue;
    sizer->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(row.label)), 1, wxALIGN_RIGHT);
    *row.value = new wxStaticText(this, wxID_ANY, _("unknown"));
    sizer->Add(*row.value, 1);
  }
  return sizer;
}

wxSizer* wxGenericProgressDialog::CreateButtonSizer(long flags) {
  wxSizer* sizer = wxDialog::CreateButtonSizer(flags);
  if (!sizer) sizer = new wxBoxSizer(wxHORIZONTAL);
  // The base class has made the Cancel button by now if the flags asked for it; otherwise the
  // search finds nothing and m_abort is null.
  m_abort = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton);
  if (m_style & PROGRESS_CAN_SKIP) {
    m_skipButton = new wxButton(this, ID_SKIP, _("&Skip"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    size_t count = sizer->GetItemCount();
    // Skip goes in front of the last item, at index 2 of 3 items, or at index 0 in an empty sizer.
    sizer->Insert(count ? count - 1 : 0, m_skipButton, 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
  }
  // With neither button a spacer keeps the row from collapsing to nothing.
  if (!(m_style & (PROGRESS_CAN_SKIP | PROGRESS_CAN_ABORT))) sizer->Add(8, 8);
  return sizer;
}

wxString wxGenericProgressDialog::GetMessage() const {
  return m_message ? m_message->GetLabel() : wxString();
}

// Yield(true) returns quietly when a yield is already under way. Handlers such as OnCancel and
// OnClose may run inside this call, so callers must look at m_state again afterwards.
void wxGenericProgressDialog::YieldIfNeeded() {
  // Not SafeYield: it would disable this dialog too, and its Cancel button
  // must stay clickable while the operation runs.
  if (wxTheApp) wxTheApp->Yield(true);
}

// An empty message means that the current one stays.
void wxGenericProgressDialog::UpdateMessage(const wxString& message) {
  if (message.empty() || !m_message || message == m_message->GetLabel()) return;
  m_message->SetLabel(message);
  YieldIfNeeded();
}

void wxGenericProgressDialog::SetTimeLabel(unsigned long seconds, wxStaticText* text) {
  if (!text) return;
  wxString label = FormatProgressTime(seconds);
  // An unchanged label is left alone, which spares a needless repaint on frequent updates.
  if (text->GetLabel() != label) text->SetLabel(label);
}

// Value and range are both in gauge units, so their quotient is the true share of work done.
void wxGenericProgressDialog::UpdateTimes(int scaledValue) {
  unsigned long elapsed = Now() - m_startTime;
  UpdateProgressEstimate(m_estimate, scaledValue, m_maximum / m_factor, elapsed);
  unsigned long displayed = m_estimate.displayed;
  SetTimeLabel(displayed, m_estimated);
  // The times are unsigned, so a difference below zero would wrap to a huge number; it is shown as
  // 0 instead.
  SetTimeLabel(displayed > elapsed ? displayed - elapsed : 0, m_remaining);
  SetTimeLabel(elapsed, m_elapsed);
}

// Returns false once the user has cancelled, and also while the gauge has not been made. Reaching
// the maximum ends the run: the dialog either hides or stays open modally until it is closed.
bool wxGenericProgressDialog::Update(int value, const wxString& message, bool* skip) {
  YieldIfNeeded();
  wxDialog::Update();
  // A skip request is handed over once, and only to a caller whose flag is still false; otherwise
  // it waits for a later call.
  if (m_skipRequest && skip && !*skip) {
    *skip = true;
    m_skipRequest = false;
    EnableSkip(true);
  }
  if (m_state == Canceled) return false;
  if (!m_gauge) return false;
  int scaled = value / m_factor;
  m_gauge->SetValue(scaled);
  UpdateMessage(message);
  // At a scaled value of 0 no estimate is possible yet, so the time labels stay as they are.
  if ((m_elapsed || m_estimated || m_remaining) && scaled != 0) UpdateTimes(scaled);
  if (scaled == m_maximum / m_factor) {
    // A repeated call with the maximum must not open the modal loop a second time.
    if (m_state == Finished) return true;
    m_state = Finished;
    if (m_style & PROGRESS_AUTO_HIDE) {
      // The other windows are enabled before hiding, since a disabled window could not take over
      // the activation.
      ReenableOtherWindows();
      Hide();
    } else {
      EnableClose();
      EnableSkip(false);
      EnableCloseButton(true);
      if (message.empty() && m_message) m_message->SetLabel(_("Done."));
      YieldIfNeeded();
      // Blocks until the user closes the dialog, which OnCancel and OnClose permit now that the
      // state is Finished.
      ShowModal();
    }
  } else {
    YieldIfNeeded();
  }
  wxDialog::Update();
  return m_state != Canceled;
}

// For work of unknown length: the gauge only shows activity, and the total and remaining times
// read as unknown. Skip and cancel are reported as in Update.
bool wxGenericProgressDialog::Pulse(const wxString& message, bool* skip) {
  YieldIfNeeded();
  wxDialog::Update();
  if (m_skipRequest && skip && !*skip) {
    *skip = true;
    m_skipRequest = false;
    EnableSkip(true);
  }
  if (m_state == Canceled) return false;
  if (!m_gauge) return false;
  m_gauge->Pulse();
  UpdateMessage(message);
  if (m_elapsed || m_estimated || m_remaining) {
    SetTimeLabel(Now() - m_startTime, m_elapsed);
    SetTimeLabel(kNoTime, m_estimated);
    SetTimeLabel(kNoTime, m_remaining);
  }
  YieldIfNeeded();
  return m_state != Canceled;
}

void wxGenericProgressDialog::Resume() {
  m_state = Continue;
  // Puts the counter at its threshold, so the next estimate above the displayed one is shown
  // without waiting for a trend.
  m_estimate.counter = m_estimate.delay;
  // Time spent stopped counts as a pause, so that it does not make the work look slower in the
  // estimate.
  if (m_stopTime != kNoTime) m_estimate.paused += Now() - m_stopTime;
  EnableAbort(true);
  EnableSkip(true);
  m_skipRequest = false;
}

// Before the end this only marks the run as cancelled and notes the time; the dialog stays, and
// Resume can carry on. After the end the event is skipped so that wxDialog closes the dialog.
void wxGenericProgressDialog::OnCancel(wxCommandEvent& event) {
  if (m_state == Finished) {
    event.Skip();
    return;
  }
  m_state = Canceled;
  EnableAbort(false);
  EnableSkip(false);
  m_stopTime = Now();
}

void wxGenericProgressDialog::OnSkip(wxCommandEvent&) {
  // The button stays disabled until Update or Pulse has passed the request on.
  EnableSkip(false);
  m_skipRequest = true;
}

void wxGenericProgressDialog::OnClose(wxCloseEvent& event) {
  // Without the abort style closing is refused while work goes on; Update later sets the state to
  // Finished, which lets it through.
  if (m_state == Uncancelable) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  if (m_state == Finished) {
    event.Skip();
    return;
  }
  m_state = Canceled;
  EnableAbort(false);
  EnableSkip(false);
  m_stopTime = Now();
  // The operation still uses the dialog, so the close box only cancels and the window must not be
  // destroyed here.
  if (event.CanVeto()) event.Veto();
}

bool wxGenericProgressDialog::Show(bool show) {
  if (!show) ReenableOtherWindows();
  return wxDialog::Show(show);
}

// Disables either the application's other top-level windows or just the parent's. The tests make
// repeated calls harmless and record what ReenableOtherWindows has to undo.
void wxGenericProgressDialog::DisableOtherWindows() {
  if (m_style & PROGRESS_APP_MODAL) {
    if (!m_disabler) m_disabler = new wxWindowDisabler(this);
  } else if (m_parentTop && !m_parentDisabled) {
    m_parentTop->Disable();
    m_parentDisabled = true;
  }
}

// Called from Update, Show and the destructor, possibly in succession; clearing both marks leaves
// nothing for a second call to do.
void wxGenericProgressDialog::ReenableOtherWindows() {
  if (m_disabler) {
    delete m_disabler;
    m_disabler = nullptr;
  }
  if (m_parentDisabled) {
    m_parentTop->Enable();
    m_parentDisabled = false;
  }
}

void wxGenericProgressDialog::EnableSkip(bool enable) {
  if ((m_style & PROGRESS_CAN_SKIP) && m_skipButton) m_skipButton->Enable(enable);
}

void wxGenericProgressDialog::EnableAbort(bool enable) {
  if ((m_style & PROGRESS_CAN_ABORT) && m_abort) m_abort->Enable(enable);
}

void wxGenericProgressDialog::EnableClose() {
  if ((m_style & PROGRESS_CAN_ABORT) && m_abort) {
    m_abort->Enable();
    // The button keeps its Cancel id, so a click on Close still arrives in OnCancel.
    m_abort->SetLabel(_("Close"));
  }
}

}  // namespace pvx
