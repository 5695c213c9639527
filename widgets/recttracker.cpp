/*
 * Lets the user draw, move and resize a rectangle over a window with the mouse or the arrow keys.
 * A press fixes the starting point, each drag motion computes a rubber band from it, and the
 * release turns the band into m_rect. The rectangle is kept in unscrolled coordinates and
 * converted back only for painting, so it stays with the content when the window scrolls.
 * KeepRectInLimits bounds both the band and the final rectangle. The window's handlers hear of a
 * drag in progress by the changing event and of its end by the changed event.
 */
#include "widgets/recttracker.h"

#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>

wxDEFINE_EVENT(PVX_EVT_TRACKER_CHANGING, wxCommandEvent);
wxDEFINE_EVENT(PVX_EVT_TRACKER_CHANGED, wxCommandEvent);

// The handlers are bound on the tracker itself, not on the window, so the window's input has to be
// routed to it.
wxRectTracker::wxRectTracker(wxWindow* window, wxFrame* statusTarget)
    : m_window(window), m_status(statusTarget) {
  Bind(wxEVT_CHAR, &wxRectTracker::OnChar, this);
  Bind(wxEVT_MOTION, &wxRectTracker::OnMouseMotion, this);
  Bind(wxEVT_LEFT_DOWN, &wxRectTracker::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &wxRectTracker::OnLeftUp, this);
}

// Neither applies the limits nor sends an event; a caller that needs both goes on to FinishChange,
// as OnChar does.
void wxRectTracker::SetRect(const wxRect& rect) {
  m_rect = rect;
  if (m_window) m_window->Refresh(false);
}

void wxRectTracker::ClearRect() {
  m_rect = NoRect();
  m_rubberBand = NoRect();
  if (m_window) m_window->Refresh(false);
}

// With the view scrolled down 50 pixels, a point at y = 10 becomes y = 60; a window that does not
// scroll keeps its points as they are.
wxPoint wxRectTracker::Unscrolled(const wxPoint& point) const {
  auto* scrolled = dynamic_cast<wxScrolledWindow*>(m_window);
  return scrolled ? scrolled->CalcUnscrolledPosition(point) : point;
}

// Returns the grabbed edges as combined flags, two of them at a corner. The handle zones lie
// inside the frame: with a width of 100 and a handle size of 6, the middle zone runs from 47 to
// 53. Border points between the handles count as inside and so move the rectangle.
int wxRectTracker::HitTest(const wxPoint& point) const {
  const int a = point.x - m_rect.x, b = point.y - m_rect.y;
  const int w = m_rect.width, h = m_rect.height, e = m_handleSize;
  if (a < 0 || b < 0 || a > w || b > h) return TRACKER_OUTSIDE;
  auto middle = [e](int length, int v) { return v >= (length - e) / 2 && v <= (length + e) / 2; };
  // The bottom band is tested first, so it wins where a low rectangle makes the bands overlap.
  if (b >= h - e) {
    if (a >= w - e) return TRACKER_BOTTOM | TRACKER_RIGHT;
    if (middle(w, a)) return TRACKER_BOTTOM;
    if (a <= e) return TRACKER_BOTTOM | TRACKER_LEFT;
    return TRACKER_INSIDE;
  }
  // In a low rectangle the top band can reach the middle zone; those points are left to the side
  // handles below.
  if (b <= e && !middle(h, b)) {
    if (a >= w - e) return TRACKER_TOP | TRACKER_RIGHT;
    if (middle(w, a)) return TRACKER_TOP;
    if (a <= e) return TRACKER_TOP | TRACKER_LEFT;
    return TRACKER_INSIDE;
  }
  if (middle(h, b)) {
    if (a >= w - e) return TRACKER_RIGHT;
    if (a <= e) return TRACKER_LEFT;
  }
  return TRACKER_INSIDE;
}

// A nonzero `resize` cuts off what sticks out, while zero shifts the rectangle and keeps its size.
// With limits from 0 to 100, x = 90 and width 20 become width 10 at x = 90 when resizing, but x =
// 80 with width 20 when moving.
void wxRectTracker::KeepRectInLimits(wxRect& r, int resize) const {
  const wxRect& l = m_limits;
  // A negative limit size means that there are no limits.
  if (l.width < 0 || l.height < 0) return;
  if (r.x < l.x) {
    if (resize) r.width -= l.x - r.x;
    r.x = l.x;
  }
  if (r.x + r.width > l.x + l.width) {
    if (resize) r.width = l.x + l.width - r.x;
    r.x = l.x + l.width - r.width;
  }
  if (r.y < l.y) {
    if (resize) r.height -= l.y - r.y;
    r.y = l.y;
  }
  if (r.y + r.height > l.y + l.height) {
    if (resize) r.height = l.y + l.height - r.y;
    r.y = l.y + l.height - r.height;
  }
}

// The rectangle is trimmed before the event goes out, so handlers already read the final one.
void wxRectTracker::FinishChange() {
  wxRect r = m_rect;
  KeepRectInLimits(r, 1);
  if (r != m_rect) m_rect = r;
  if (m_window) m_window->Refresh(true);
  SendEvent(PVX_EVT_TRACKER_CHANGED);
}

// Sent in the window's name and processed at once: the handlers have run when this returns.
void wxRectTracker::SendEvent(const wxEventType& type) {
  if (!m_window) return;
  wxCommandEvent event(type, m_window->GetId());
  event.SetEventObject(m_window);
  m_window->GetEventHandler()->ProcessEvent(event);
}

void wxRectTracker::ShowStatus(const wxString& text) {
  if (m_status && HasRect()) m_status->SetStatusText(text, 0);
}

// The second corner is the last pixel inside: x = 10 with width 5 is shown as 10 to 14.
wxString wxRectTracker::RectText() const {
  return wxString::Format("%d,%d->%d,%d(+%d,%d)", m_rect.x, m_rect.y, m_rect.x + m_rect.width - 1,
                          m_rect.y + m_rect.height - 1, m_rect.width, m_rect.height);
}

void wxRectTracker::OnLeftDown(wxMouseEvent& event) {
  m_state |= STATE_PRESSED;
  m_press = Unscrolled(event.GetPosition());
  // A press outside drops the old rectangle and reports that at once; a drag that follows starts a
  // new one.
  if (HitTest(m_press) == TRACKER_OUTSIDE) {
    ClearRect();
    FinishChange();
  }
  if (m_window && !m_window->HasCapture()) {
    m_window->CaptureMouse();
    m_state |= STATE_CAPTURED;
  }
  event.Skip();
}

void wxRectTracker::OnLeftUp(wxMouseEvent& event) {
  if (m_window && m_window->HasCapture()) m_window->ReleaseMouse();
  m_state &= ~STATE_CAPTURED;
  if (m_state & STATE_PRESSED) {
    // The release point ends the drag even when the motion that led there
    // was not seen (the server may send the last move and the release at
    // once).
    const wxPoint at = Unscrolled(event.GetPosition());
    // A plain click has not moved and must not create a band, and a point the last motion already
    // tracked needs no second pass.
    if (!(m_state & STATE_INACTIVE) && at != m_press && at != m_lastMouse) TrackTo(at);
    // Until this point m_rect has kept its value from before the drag.
    if (m_state & STATE_RUBBER_BAND) m_rect = m_rubberBand;
    m_rubberBand = NoRect();
    m_state &= ~(STATE_PRESSED | STATE_RUBBER_BAND);
    m_press = wxPoint(0, 0);
    FinishChange();
  }
  event.Skip();
}

void wxRectTracker::OnMouseMotion(wxMouseEvent& event) {
  const wxPoint at = Unscrolled(event.GetPosition());
  m_lastMouse = at;
  ShowStatus(
      wxString::Format(_("Mouse position : %d, %d / RectSize : %s"), at.x, at.y, RectText()));
  if (m_state & STATE_INACTIVE) return;
  if (!event.Dragging() || !(m_state & STATE_PRESSED)) {
    if (m_window && !event.Dragging()) {
      // Indexed by the edge flags from HitTest; combinations that name no handle get the arrow.
      // The negative outside value must not reach the table, hence the test below.
      static const wxStockCursor kCursors[16] = {
          wxCURSOR_HAND,     wxCURSOR_SIZENS,   wxCURSOR_SIZEWE,   wxCURSOR_SIZENESW,
          wxCURSOR_SIZENS,   wxCURSOR_ARROW,    wxCURSOR_SIZENWSE, wxCURSOR_ARROW,
          wxCURSOR_SIZEWE,   wxCURSOR_SIZENWSE, wxCURSOR_ARROW,    wxCURSOR_ARROW,
          wxCURSOR_SIZENESW, wxCURSOR_ARROW,    wxCURSOR_ARROW,    wxCURSOR_ARROW};
      const int hit = HasRect() ? HitTest(at) : TRACKER_OUTSIDE;
      m_window->SetCursor(wxCursor(hit < 0 ? wxCURSOR_ARROW : kCursors[hit]));
    }
    event.Skip();
    return;
  }
  TrackTo(at);
  event.Skip();
}

// Each call starts again from m_press and the unchanged m_rect, so offsets do not add up over the
// motions and the same handle stays grabbed for the whole drag.
void wxRectTracker::TrackTo(const wxPoint& at) {
  m_state |= STATE_RUBBER_BAND;
  int hit = HasRect() ? HitTest(m_press) : TRACKER_OUTSIDE;
  // A new rectangle starts as one pixel, so dragging from (10,10) to (15,12) gives 6 by 3 with
  // both end points included.
  wxRect r = hit == TRACKER_OUTSIDE ? wxRect(m_press.x, m_press.y, 1, 1) : m_rect;
  const int dx = at.x - m_press.x, dy = at.y - m_press.y;
  if (hit == TRACKER_OUTSIDE) {
    r.width += dx;
    r.height += dy;
  } else if (hit == TRACKER_INSIDE) {
    r.x += dx;
    r.y += dy;
  } else {
    if (hit & TRACKER_RIGHT) r.width += dx;
    if (hit & TRACKER_BOTTOM) r.height += dy;
    // Position and size change by opposite amounts, which holds the right edge still.
    if (hit & TRACKER_LEFT) r.x += dx, r.width -= dx;
    if (hit & TRACKER_TOP) r.y += dy, r.height -= dy;
  }
  ShowStatus(wxString::Format(_("Mouse click : %d, %d / Hit : %d / RectSize : %s"), m_press.x,
                              m_press.y, hit, RectText()));
  // Turned over: the size stays positive and the grabbed edges swap.
  if (r.width < 0) {
    // Example: x = 10 and width 20 with the left edge dragged 25 to the right give x = 35 and
    // width -5, turned here into x = 30 and width 5. The fixed edge remains at 30.
    r.x += r.width;
    r.width = -r.width;
    if (hit > 0 && (hit & (TRACKER_LEFT | TRACKER_RIGHT))) hit ^= TRACKER_LEFT | TRACKER_RIGHT;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
    if (hit > 0 && (hit & (TRACKER_TOP | TRACKER_BOTTOM))) hit ^= TRACKER_TOP | TRACKER_BOTTOM;
  }
  KeepRectInLimits(r, hit);
  m_rubberBand = r;
  if (m_window) m_window->Refresh(false);
  SendEvent(PVX_EVT_TRACKER_CHANGING);
}

// Arrows move the rectangle by 1, or by 10 with Ctrl; with Shift they move its right or bottom
// edge instead. Keys it does not use are skipped so that others can handle them.
void wxRectTracker::OnChar(wxKeyEvent& event) {
  if ((m_state & STATE_INACTIVE) || !HasRect() || m_rect.width <= 0 || m_rect.height <= 0) {
    event.Skip();
    return;
  }
  const int step = event.ControlDown() ? 10 : 1;
  const bool shift = event.ShiftDown();
  wxRect r = m_rect;
  // Stays zero for a move, so that KeepRectInLimits shifts the rectangle at a border rather than
  // shrinking it.
  int resize = 0;
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
      if (m_window && m_window->HasCapture()) {
        m_window->ReleaseMouse();
        m_state &= ~STATE_CAPTURED;
        FinishChange();
      } else {
        ClearRect();
      }
      return;
    case WXK_LEFT:
      if (shift)
        r.width -= step, resize = TRACKER_RIGHT;
      else
        r.x -= step;
      break;
    case WXK_RIGHT:
      if (shift)
        r.width += step, resize = TRACKER_RIGHT;
      else
        r.x += step;
      break;
    case WXK_UP:
      if (shift)
        r.height -= step, resize = TRACKER_BOTTOM;
      else
        r.y -= step;
      break;
    case WXK_DOWN:
      if (shift)
        r.height += step, resize = TRACKER_BOTTOM;
      else
        r.y += step;
      break;
    default: event.Skip(); return;
  }
  KeepRectInLimits(r, resize);
  SetRect(r);
  FinishChange();
}

// White dots over a solid black line keep the outline visible on both dark and light pictures.
void wxRectTracker::PaintOutline(wxDC& dc, const wxRect& rect) {
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(rect);
  dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_DOT));
  dc.DrawRectangle(rect);
}

// Expects a DC in window coordinates, without a scroll offset of its own, since toWindow already
// subtracts the scroll position.
void wxRectTracker::PaintTracker(wxDC& dc) {
  auto* scrolled = dynamic_cast<wxScrolledWindow*>(m_window);
  auto toWindow = [&](wxRect r) {
    if (scrolled) r.SetPosition(scrolled->CalcScrolledPosition(r.GetPosition()));
    return r;
  };
  if ((m_state & STATE_RUBBER_BAND) && m_rubberBand.width >= 0 && m_rubberBand.height >= 0) {
    // The band in grey while the drag lasts; the frame comes at the end.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxLIGHT_GREY, 1));
    dc.DrawRectangle(toWindow(m_rubberBand));
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawRectangle(toWindow(m_rubberBand));
  } else if (m_rect.width >= 0 && m_rect.height >= 0 && HasRect()) {
    const wxRect r = toWindow(m_rect);
    PaintOutline(dc, r);
    if (m_handleMask) {
      const int e = m_handleSize, x = r.x, y = r.y, w = r.width, h = r.height;
      // Clockwise from the top-left corner, matching the bits of m_handleMask: bit 0 is top left,
      // bit 4 bottom right. The squares sit one pixel in from the outline: for x = 10, width 100
      // and size 6, the right ones cover 103 to 108 and the frame's last column is 109.
      const wxPoint spots[8] = {{x + 1, y + 1},
                                {x + (w - e) / 2, y + 1},
                                {x + w - e - 1, y + 1},
                                {x + w - e - 1, y + (h - e) / 2},
                                {x + w - e - 1, y + h - e - 1},
                                {x + (w - e) / 2, y + h - e - 1},
                                {x + 1, y + h - e - 1},
                                {x + 1, y + (h - e) / 2}};
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(*wxBLACK_BRUSH);
      for (int i = 0; i < 8; ++i)
        if (m_handleMask & (1 << i)) dc.DrawRectangle(spots[i].x, spots[i].y, e, e);
    }
  }
  dc.SetPen(wxNullPen);
  dc.SetBrush(wxNullBrush);
}
