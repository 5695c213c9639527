/*
 * Base of a window that shows text in cells of one size: it measures the cell from the font and
 * turns scrollbar, wheel and key input into moves by columns or rows. The sideways position is
 * kept here, and SetLeft clamps it; vertical moves are handed to ScrollRows, ScrollToTop,
 * ScrollToEnd and ScrollToThumb. Painting calls Draw and then Painted. CreateCells must succeed
 * before the cell sizes are used, since measuring needs a real window.
 */
#include "widgets/cellwindow.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

CCellWindow::CCellWindow()
    : m_font(10, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL) {}

bool CCellWindow::CreateCells(wxWindow* parent, int id, long style, const wxString& name) {
  if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                        style | wxVSCROLL | wxHSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE,
                        name))
    return false;
  // wxAutoBufferedPaintDC requires this style. With it the system does not erase the background
  // first, so drawing has to cover the whole client area, which BeginDraw's clear does.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(m_font);
  MeasureCells();
  Bind(wxEVT_PAINT, &CCellWindow::OnPaint, this);
  for (const wxEventTypeTag<wxScrollWinEvent>& type :
       {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
        wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
        wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
    Bind(type, &CCellWindow::OnScroll, this);
  Bind(wxEVT_MOUSEWHEEL, &CCellWindow::OnWheel, this);
  Bind(wxEVT_KEY_DOWN, &CCellWindow::OnKeyDown, this);
  // The system can take the mouse away in the middle of a drag; without this the window would go
  // on believing the button was held.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = false; });
  return true;
}

void CCellWindow::MeasureCells() {
  wxClientDC dc(this);
  dc.SetFont(m_font);
  // Both sizes are kept at 1 or more because the column and row counts divide by them. One "M"
  // stands for the width of a character, which suits a fixed-pitch font.
  m_cellWidth = std::max(1, dc.GetTextExtent("M").x);
  m_cellHeight = std::max(1, dc.GetCharHeight());
}

void CCellWindow::SetCellFont(const wxFont& font) {
  if (!font.IsOk()) return;
  m_font = font;
  SetFont(m_font);
  MeasureCells();
  // A new cell width changes how many columns fit, so the old position is clamped again.
  SetLeft(m_left);
  Refresh(false);
}

void CCellWindow::SetCellColours(const wxColour& text, const wxColour& back) {
  // An invalid colour is accepted and means the system's own, looked up at the time of drawing.
  m_textColour = text;
  m_backColour = back;
  Refresh(false);
}

wxColour CCellWindow::GetCellTextColour() const {
  return m_textColour.IsOk() ? m_textColour : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

wxColour CCellWindow::GetCellBackColour() const {
  return m_backColour.IsOk() ? m_backColour : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

// Counts whole cells: 805 pixels at 10 a cell give 80 columns. A window narrower than a cell still
// counts as one.
int CCellWindow::GetColumnCount() const { return std::max(1, GetClientSize().x / m_cellWidth); }

int CCellWindow::GetVisibleRowCount() const {
  return std::max(1, GetClientSize().y / m_cellHeight);
}

void CCellWindow::SetLeft(int left) {
  // The last position leaves one blank column after the widest row: with 100 columns of text and
  // 80 in view, the limit is 21. Text narrower than the window stays at 0.
  m_left = std::clamp(left, 0, std::max(0, GetWidestRow() - GetColumnCount() + 1));
  ColumnsScrolled();
}

void CCellWindow::SetBar(int orientation, int position, int thumb, int range) {
  BarValues& bar = m_bars[orientation == wxHORIZONTAL ? 0 : 1];
  // Values the bar already has are not set again, which spares a native update. Setting a
  // scrollbar without going through here would leave this record stale.
  if (bar.position == position && bar.thumb == thumb && bar.range == range) return;
  bar = {position, thumb, range};
  SetScrollbar(orientation, position, thumb, range);
}

void CCellWindow::ScrollColumns(int columns) { SetLeft(m_left + columns); }

void CCellWindow::BeginDraw(wxDC& dc) {
  dc.SetBackground(wxBrush(m_backColour.IsOk() ? m_backColour
                                               : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetFont(m_font);
  // Text must not paint its own background, or it would cover the highlight drawn beneath it.
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(GetCellTextColour());
}

// The highlight covers the given number of cells whatever the text's length. The text colour is
// put back for the caller's next piece, but the brush and pen stay changed.
void CCellWindow::DrawSelectedText(wxDC& dc, const wxString& text, int x, int y, int columns) {
  const wxColour foreground = dc.GetTextForeground();
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(x, y, columns * m_cellWidth, m_cellHeight);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  dc.DrawText(text, x, y);
  dc.SetTextForeground(foreground);
}

void CCellWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
  Painted();
}

void CCellWindow::OnScroll(wxScrollWinEvent& event) {
  const wxEventType type = event.GetEventType();
  if (event.GetOrientation() == wxHORIZONTAL) {
    // Moves may overshoot here because SetLeft clamps them; the bottom case relies on that by
    // passing the full row width. Thumb tracking and release share the last branch, so the bar's
    // position has to be in columns.
    const int columns = GetColumnCount();
    if (type == wxEVT_SCROLLWIN_LINEUP)
      SetLeft(m_left - 1);
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
      SetLeft(m_left + 1);
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
      SetLeft(m_left - columns);
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
      SetLeft(m_left + columns);
    else if (type == wxEVT_SCROLLWIN_TOP)
      SetLeft(0);
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
      SetLeft(GetWidestRow());
    else
      SetLeft(event.GetPosition());
    return;
  }
  // A page is one row less than fits, so a row of the old view stays for context: 30 visible rows
  // move by 29, and a one-row window still moves by 1.
  const int page = std::max(1, GetVisibleRowCount() - 1);
  if (type == wxEVT_SCROLLWIN_LINEUP)
    ScrollRows(-1);
  else if (type == wxEVT_SCROLLWIN_LINEDOWN)
    ScrollRows(1);
  else if (type == wxEVT_SCROLLWIN_PAGEUP)
    ScrollRows(-page);
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
    ScrollRows(page);
  else if (type == wxEVT_SCROLLWIN_TOP)
    ScrollToTop();
  else if (type == wxEVT_SCROLLWIN_BOTTOM)
    ScrollToEnd();
  else
    ScrollToThumb(event.GetPosition());
}

void CCellWindow::OnWheel(wxMouseEvent& event) {
  const int lines = event.GetLinesPerAction() > 0 ? event.GetLinesPerAction() : 3;
  // The two axes have opposite signs: a positive rotation means right on the horizontal wheel but
  // up, towards lower rows, on the vertical one.
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
    ScrollColumns(event.GetWheelRotation() > 0 ? lines : -lines);
  else
    ScrollRows(event.GetWheelRotation() > 0 ? -lines : lines);
}

void CCellWindow::OnKeyDown(wxKeyEvent& event) {
  // OnKeyFirst can claim a key before the scrolling keys are tried, and what neither takes goes to
  // OnOtherKey. The scrolling keys are not skipped, so no character event follows them.
  if (OnKeyFirst(event)) return;
  const int page = std::max(1, GetVisibleRowCount() - 1);
  switch (event.GetKeyCode()) {
    case WXK_UP: ScrollRows(-1); return;
    case WXK_DOWN: ScrollRows(1); return;
    case WXK_PAGEUP: ScrollRows(-page); return;
    case WXK_PAGEDOWN:
    case WXK_SPACE: ScrollRows(page); return;
    default: OnOtherKey(event);
  }
}
