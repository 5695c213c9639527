// The program's own progress dialog for long operations on the main thread:
// a message, a gauge, optional elapsed/estimated/remaining time rows and
// optional Cancel and Skip buttons. The operation calls Update or Pulse
// between steps; those calls keep the interface alive and report a cancel.
// Built in two steps (construct, then Create); subclasses replace the
// message area, the time area and the button row.
//
// The toolkit has a class of the same name; ours lives in the namespace pvx.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxEventLoopBase;
class wxStaticText;
class wxWindowDisabler;
class CPaintedGauge;

// Style bits of Create.
enum {
  PROGRESS_CAN_ABORT = 0x01,
  PROGRESS_APP_MODAL = 0x02,
  PROGRESS_AUTO_HIDE = 0x04,
  PROGRESS_ELAPSED_TIME = 0x08,
  PROGRESS_ESTIMATED_TIME = 0x10,
  PROGRESS_SMOOTH = 0x20,
  PROGRESS_REMAINING_TIME = 0x40,
  PROGRESS_CAN_SKIP = 0x80,
};

// The smoothed estimate of the total time. A new estimate is shown only
// after three in a row moved the same way, in the first seconds, at the
// end, or once the elapsed time has passed the shown estimate.
struct ProgressEstimate {
  unsigned long displayed = 0;  // shown estimate, seconds
  unsigned long lastTime = 0;   // elapsed time of the last estimate
  int counter = 0;
  int delay = 3;
  unsigned long paused = 0;  // seconds spent in the cancel question
};
void UpdateProgressEstimate(ProgressEstimate& estimate, unsigned long value, unsigned long range,
                            unsigned long elapsed);
// "1:02:05"; the all-ones value gives "Unknown".
wxString FormatProgressTime(unsigned long seconds);

namespace pvx {

class wxGenericProgressDialog : public wxDialog {
 public:
  enum State { Uncancelable = -1, Canceled = 0, Continue = 1, Finished = 2 };
  enum { ID_SKIP = 32000 };

  wxGenericProgressDialog();
  ~wxGenericProgressDialog() override;

  bool Create(const wxString& title, const wxString& message, int maximum, wxWindow* parent,
              int style);

  // value from 0 to the maximum; false once cancelled (or without gauge).
  // Reaching the maximum finishes the dialog: hidden with auto hide, else
  // it shows "Done." and a Close button and waits for the user.
  virtual bool Update(int value, const wxString& message = wxString(), bool* skip = nullptr);
  virtual bool Pulse(const wxString& message = wxString(), bool* skip = nullptr);
  using wxDialog::Update;

  // Back to work after the user declined to cancel.
  void Resume();
  bool Show(bool show = true) override;
  void DisableOtherWindows();
  void ReenableOtherWindows();
  void EnableSkip(bool enable);
  void EnableAbort(bool enable);
  void EnableClose();

  State GetState() const { return m_state; }
  int GetMaximum() const { return m_maximum; }
  int GetFactor() const { return m_factor; }
  CPaintedGauge* GetGauge() const { return m_gauge; }
  wxStaticText* GetMessageText() const { return m_message; }
  wxString GetMessage() const;
  wxButton* GetAbortButton() const { return m_abort; }
  wxButton* GetSkipButton() const { return m_skipButton; }
  wxStaticText* GetElapsedText() const { return m_elapsed; }
  wxStaticText* GetEstimatedText() const { return m_estimated; }
  wxStaticText* GetRemainingText() const { return m_remaining; }

 protected:
  // Makes the message, gauge and time rows in their places, once. A dialog
  // that opens on other content sets m_deferItems before Create and makes
  // them only when it shows them: its window comes up sooner, and a run
  // makes them while its work already goes on.
  virtual void MakeProgressItems();
  bool HasProgressItems() const { return m_itemsMade; }
  virtual wxSizer* CreateMessageSizer();
  virtual wxSizer* CreateTimeSizer();
  virtual wxSizer* CreateButtonSizer(long flags);
  // Seconds of the clock the times are measured with.
  virtual unsigned long Now() const;

  void SetMaximum(int maximum);
  void UpdateMessage(const wxString& message);
  void SetTimeLabel(unsigned long seconds, wxStaticText* text);
  void UpdateTimes(int scaledValue);
  // Processes pending interface events so that the dialog stays responsive.
  void YieldIfNeeded();

  void OnCancel(wxCommandEvent& event);
  void OnSkip(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  int m_style = 0;
  wxWindow* m_parentTop = nullptr;
  CPaintedGauge* m_gauge = nullptr;
  wxStaticText* m_message = nullptr;
  wxStaticText* m_elapsed = nullptr;
  wxStaticText* m_estimated = nullptr;
  wxStaticText* m_remaining = nullptr;
  State m_state = Uncancelable;
  int m_maximum = 0;
  int m_factor = 1;
  unsigned long m_startTime;
  unsigned long m_stopTime;
  bool m_skipRequest = false;
  wxButton* m_abort = nullptr;
  wxButton* m_skipButton = nullptr;
  ProgressEstimate m_estimate;
  wxWindowDisabler* m_disabler = nullptr;
  bool m_parentDisabled = false;
  wxEventLoopBase* m_tempLoop = nullptr;
  wxSizer* m_messageSizer = nullptr;
  wxSizer* m_timeSizer = nullptr;
  wxSizer* m_buttonSizer = nullptr;
  bool m_deferItems = false;

  wxDECLARE_EVENT_TABLE();
  wxDECLARE_NO_COPY_CLASS(wxGenericProgressDialog);

 private:
  bool m_itemsMade = false;
  wxString m_firstMessage;  // the message, until its row is made
};

}  // namespace pvx
