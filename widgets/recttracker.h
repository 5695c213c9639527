// One rectangle over a scrolled window that the user draws, moves and
// resizes with the mouse and the arrow keys: a rubber band while dragging, a
// dotted frame with eight square handles at rest, cursors that tell what a
// drag would do, optional limits and a line of status text. It is an event
// handler pushed onto the window, which sees the window's mouse and
// character events first; the window draws it from its own paint
// (PaintTracker), so nothing is ever drawn on the screen outside a paint.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>

class wxDC;
class wxFrame;
class wxScrolledWindow;
class wxWindow;

// Sent as command events with the window's id: while dragging, and when a
// change is finished.
wxDECLARE_EVENT(PVX_EVT_TRACKER_CHANGING, wxCommandEvent);
wxDECLARE_EVENT(PVX_EVT_TRACKER_CHANGED, wxCommandEvent);

enum TrackerHit {
  TRACKER_OUTSIDE = -1,
  TRACKER_INSIDE = 0,  // moves the whole rectangle
  TRACKER_TOP = 1,
  TRACKER_RIGHT = 2,
  TRACKER_BOTTOM = 4,
  TRACKER_LEFT = 8
};

class wxRectTracker : public wxEvtHandler {
 public:
  wxRectTracker(wxWindow* window, wxFrame* statusTarget);

  virtual void SetRect(const wxRect& rect);
  // In unscrolled window coordinates; (0, 0, -1, -1) when there is none.
  const wxRect& GetRect() const { return m_rect; }
  bool HasRect() const { return m_rect != NoRect(); }
  void ClearRect();
  void Activate() { m_state &= ~STATE_INACTIVE; }
  void Deactivate() { m_state |= STATE_INACTIVE; }
  void SetLimits(const wxRect& limits) { m_limits = limits; }
  void FinishChange();
  // Which edges the point grabs (TrackerHit bits), 0 inside, -1 outside.
  int HitTest(const wxPoint& point) const;
  bool IsDragging() const { return (m_state & STATE_RUBBER_BAND) != 0; }
  // Draws the rubber band while dragging, else the rectangle with its
  // handles; the DC is in the window's (scrolled) coordinates.
  virtual void PaintTracker(wxDC& dc);
  virtual void KeepRectInLimits(wxRect& rect, int resize) const;

  static wxRect NoRect() { return wxRect(0, 0, -1, -1); }

 protected:
  virtual void OnChar(wxKeyEvent& event);
  virtual void OnMouseMotion(wxMouseEvent& event);
  virtual void OnLeftDown(wxMouseEvent& event);
  virtual void OnLeftUp(wxMouseEvent& event);

 private:
  enum {
    STATE_PRESSED = 1,
    STATE_CAPTURED = 2,
    STATE_INACTIVE = 4,
    STATE_RUBBER_BAND = 8,
  };
  wxPoint Unscrolled(const wxPoint& point) const;
  // The drag's rectangle with the mouse at the point.
  void TrackTo(const wxPoint& at);
  void PaintOutline(wxDC& dc, const wxRect& rect);
  void SendEvent(const wxEventType& type);
  void ShowStatus(const wxString& text);
  wxString RectText() const;

  int m_handleSize = 5;
  int m_handleMask = 255;
  int m_state = 0;
  wxPoint m_press;
  wxPoint m_lastMouse;
  wxRect m_rubberBand = NoRect();
  wxRect m_rect = NoRect();
  wxRect m_limits = NoRect();
  wxWindow* m_window;
  wxFrame* m_status;
};
