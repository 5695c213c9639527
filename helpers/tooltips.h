// Small event-driven pieces that windows attach to themselves: timers that
// keep a list's tool tip in step with the row under the mouse, a one-shot
// handler that lets a window finish its set-up at its first idle moment, an
// Escape key that becomes a command, the Ctrl+Tab switch between the two
// sides of a split window, and event tests of the frames' command routing.
#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;
class wxWindow;

// Sent once to a window by wxIdleOnceEvtHandler at its first idle moment
// (a copy of that idle event).
wxDECLARE_EVENT(PVX_EVT_IDLE_ONCE, wxIdleEvent);

// Sets the toolkit's tool-tip delay and clears the control's tip.
void InitToolTipDelay(wxWindow* control, int delay);
// Removes the control's tip and sets the text as a new one.
void ResetToolTip(wxWindow* control, const wxString& text);
// "Maximum length is %d" with the control's text limit.
void SetMaxLengthToolTip(wxTextCtrl* text);

class ToolTipTimer {
 public:
  explicit ToolTipTimer(int delay);
  ToolTipTimer(const ToolTipTimer&) = delete;
  ToolTipTimer& operator=(const ToolTipTimer&) = delete;
  virtual ~ToolTipTimer();

  // Repeats every delay milliseconds until the owner is destroyed.
  void Start(wxWindow* control);
  bool IsRunning() const { return m_timer->IsRunning(); }
  int GetDelay() const { return m_delay; }
  virtual void OnToolTipTimer() = 0;

  long m_lastItem = -1;
  int m_lastColumn = -1;

 private:
  class Timer : public wxTimer {
   public:
    explicit Timer(ToolTipTimer* owner) : m_owner(owner) {}
    void Notify() override;

   private:
    ToolTipTimer* m_owner;
  };
  Timer* m_timer;
  int m_delay;
};

class ListCtrlToolTipTimer : public ToolTipTimer {
 public:
  ListCtrlToolTipTimer(wxListCtrl* list, int delay) : ToolTipTimer(delay), m_list(list) {}
  void StartOnList();
  // The tip of the row under the mouse; nothing changes when the mouse is
  // over no row.
  void OnToolTipTimer() override;
  virtual wxListCtrl* GetListCtrl() const { return m_list; }
  virtual wxString GetToolTipText(long row) = 0;

 private:
  wxListCtrl* m_list;
};

// Turns the window's first idle event into one PVX_EVT_IDLE_ONCE event for
// the window. It may be deleted before or after the window.
class wxIdleOnceEvtHandler : public wxEvtHandler {
 public:
  explicit wxIdleOnceEvtHandler(wxWindow* window);
  ~wxIdleOnceEvtHandler() override;
  bool HasFired() const { return m_window == nullptr; }

 private:
  void OnIdle(wxIdleEvent& event);
  void OnDestroy(wxWindowDestroyEvent& event);
  wxWindow* m_window;
};

// Escape in the window (or any control inside it) posts the command to the
// window; the key still goes on to the focused control.
class wxEscKeyHandler : public wxEvtHandler {
 public:
  explicit wxEscKeyHandler(wxWindow* window);
  ~wxEscKeyHandler() override;

 private:
  void OnCharHook(wxKeyEvent& event);
  wxWindow* m_window;
  int m_commandId;
};

// For a key-down (or char-hook) event of Ctrl+Tab: the focus goes to the
// second window, or to the first when the second (or a control inside it)
// has it; true, the key is consumed. False for every other event.
bool SwitchFocusOnCtrlTab(wxWindow* first, wxWindow* second, const wxKeyEvent& event);
bool IsMenuOrUpdateUIEvent(const wxEvent& event);
// Menu and update-interface events only: when the focused window (the given
// one, else the one with the keyboard focus) is one of the windows, its own
// handler processes the event without passing it to its parents.
bool RouteEventToFocusedWindow(wxWindow* const* windows, size_t count, wxEvent& event,
                               wxWindow* focused);
// A right click on a column header of the list while the space key is down.
bool IsSpaceColumnRightClick(wxListCtrl* list, const wxEvent& event, bool suppress);
