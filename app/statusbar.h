// The main window's status bar: menu help, the current folder, a summary of
// the clipboard and a clock, with pop-up menus on the last two fields; and
// the program's folder dialog.
#pragma once

#include <ctime>

#include <wx/dirdlg.h>
#include <wx/event.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

struct pvx_clipboard_contents;

class CClipboardPopup : public wxEvtHandler {
 public:
  // owner: the window it is pushed on, whose window the box belongs to.
  explicit CClipboardPopup(wxWindow* owner = nullptr);
  ~CClipboardPopup() override;
  // Whether Show awaits the clipboard owner's answer.
  bool IsAskingClipboard() const { return m_read != 0; }

 protected:
  void OnShow(wxCommandEvent& event);
  void OnClear(wxCommandEvent& event);
  void OnUpdateClear(wxUpdateUIEvent& event);
  void OnPlainText(wxCommandEvent& event);
  void OnUpdatePlainText(wxUpdateUIEvent& event);

 private:
  static void OnShowAnswer(const pvx_clipboard_contents& contents, void* data);

  wxWindow* m_owner = nullptr;
  // The read awaiting its answer (0: none), and whether the answer is still
  // to come within the call that asks.
  unsigned long m_read = 0;
  bool m_reading = false;
  wxDECLARE_EVENT_TABLE();
};

class CClockPopup : public wxEvtHandler {
 protected:
  void OnCopyTime(wxCommandEvent& event);
  void OnCopyDate(wxCommandEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

class CStatusBar : public wxStatusBar {
 public:
  enum { FIELD_MESSAGE = 0, FIELD_FOLDER = 1, FIELD_CLIPBOARD = 2, FIELD_CLOCK = 3 };

  CStatusBar();
  // Creates it at once (as Create with the seconds flag set).
  CStatusBar(wxWindow* parent, wxWindowID id, long style = wxSTB_DEFAULT_STYLE);
  ~CStatusBar() override;

  bool Create(wxWindow* parent, wxWindowID id, bool seconds, long style = wxSTB_DEFAULT_STYLE);
  void SetupFields(bool showFolder, bool utc);
  wxString FormatClockTime(time_t when) const;
  void UpdateClock(const wxString* text = nullptr);
  void ResetClock();
  void SetUTC(bool utc);
  bool GetUTC() const { return m_utc; }
  bool GetSeconds() const { return m_seconds; }
  void SetSeconds(bool seconds) { m_seconds = seconds; }
  bool IsClockRunning() const { return m_timer.IsRunning(); }
  // The toolkit's update, then the clipboard field.
  void Update() override;
  // The clipboard field alone, from the shared view of what the clipboard
  // offers (helpers/clipboardoffer.h), which asks the clipboard's owner again
  // when the clipboard has changed; the field shows the answer when it comes
  // (from the event loop) and is drawn with the next paint.
  void UpdateClipboardField();
  // The folder field shows the process's working folder (the active pane's
  // disk folder, where typed commands run). The clock's timer wakes the
  // program only once a second or a minute, so the field also follows at
  // idle moments: a folder change shows at once.
  void UpdateFolderField();
  // The pop-up menu's handler the bar lends its frame.
  CClipboardPopup* GetClipboardPopup() const { return m_clipboardPopup; }

  // Tests give the clock a time of their own (0: the real time).
  static void SetClockSource(time_t (*source)());

 protected:
  // Writing a field repaints at once through Update(); that repaint must not
  // read the clipboard (another program's clipboard is slow to read).
  void DoUpdateStatusText(int number) override;
  void OnLeftDown(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnMotion(wxMouseEvent& event);
  // While a menu of the frame is open the message field shows the help of
  // the item under the pointer, over the whole bar but the clock: a third
  // of the bar cut most help texts short.
  void OnMenuHighlight(wxMenuEvent& event);
  void OnMenuClose(wxMenuEvent& event);

 private:
  void PushHandlers();
  void WidenMessage(bool wide);
  void ArmClock();
  void PopupFieldMenu(const wxString& name, const wxPoint& point);
  void ShowClipboardSummary();

  bool m_seconds = true;
  bool m_utc = false;
  time_t m_lastShown = 0;
  wxTimer m_timer;
  CClipboardPopup* m_clipboardPopup = nullptr;
  CClockPopup* m_clockPopup = nullptr;
  wxWindow* m_handlerOwner = nullptr;
  bool m_writingField = false;
  // The fields' widths as set up (the clock's 0 until then), and whether
  // the message field has the others' room now.
  int m_widths[4] = {-1, -1, -1, 0};
  bool m_wide = false;
  // What the clipboard field shows, and the number of the shared view's
  // answer it was made from (0: none yet).
  wxString m_clipboardSummary;
  unsigned long m_clipboardAnswer = 0;
  unsigned long m_offerListener = 0;
  wxDECLARE_EVENT_TABLE();
};

// The clipboard in one line, from what its owner said it holds: "<Empty>",
// the text in double quotes cut to the length, or the names of the formats
// it holds; carriage returns and line feeds shown as "<CR>" and "<LF>".
wxString SummarizeClipboard(const pvx_clipboard_contents& contents, size_t maxLength,
                            const wxString& emptyText);
// The same from given contents (tests and the clipboard layer).
wxString FormatClipboardSummaryOf(bool hasAnyFormat, const wxString* text,
                                  const wxArrayString& formatNames, size_t maxLength,
                                  const wxString& emptyText);
// Three lines describing now: yesterday's date, today's date and time with
// the offset from UTC, tomorrow's date; each led by its day name when asked.
void DescribeMoment(long timeZoneBias, wxArrayString& lines, bool labels);
// Seconds west of UTC of the local time zone now.
long GetLocalTimeZoneBias();

// The program's folder dialog.
class wxDirDialogEx : public wxDirDialog {
 public:
  wxDirDialogEx(wxWindow* parent, const wxString& message = wxDirSelectorPromptStr,
                const wxString& defaultPath = wxEmptyString, long style = wxDD_DEFAULT_STYLE);
  int ShowModal() override;
  bool m_networkRoot = false;
  bool m_editBox = false;
};
// "..." and the last 37 characters of a longer path.
wxString ShortenFolderStatus(const wxString& path);
