/*
 * Draws a progress bar with an optional percentage, or a moving block while progress is unknown.
 * The setters change the state and ask for a repaint; the paint handler then draws through
 * PaintTo, which picks the block when m_pulse is 0 or more and DrawPercentGauge otherwise.
 * DrawPercentGauge depends on no control and can paint into any DC.
 */
#include "helpers/paintedgauge.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

wxString FormatGaugePercent(int value, int range) {
  // Widened before multiplying, as 30,000,000 * 100 would overflow an int. The division cuts off:
  // 2 of 3 gives 66 %. An empty range gives 0 %.
  long long percent = range > 0 ? static_cast<long long>(value) * 100 / range : 0;
  return wxString::Format("%d %%", static_cast<int>(percent));
}

void DrawPercentGauge(wxDC& dc, const wxRect& rect, int value, int range, const wxColour* bar,
                      const wxColour* background, bool withText) {
  wxColour barColour = bar ? *bar : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  wxColour backColour = background ? *background : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  // The outer max comes last, so even a negative range ends in 0. With a width of 200, 42 of 100
  // then fills 84 pixels.
  value = std::max(0, std::min(value, range));
  int done = range > 0 ? static_cast<int>(static_cast<long long>(rect.width) * value / range) : 0;
  wxRect doneRect(rect.x, rect.y, done, rect.height);
  wxString text = withText ? FormatGaugePercent(value, range) : wxString();
  wxSize extent = text.empty() ? wxSize() : dc.GetTextExtent(text);
  wxPoint textAt(rect.x + (rect.width - extent.x) / 2, rect.y + (rect.height - extent.y) / 2);

  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(backColour));
  dc.DrawRectangle(rect);
  // The text is drawn twice at the same place: here in the bar colour, then in the background
  // colour clipped to the done part. A digit across the edge thus changes colour exactly there.
  if (!text.empty()) {
    dc.SetTextForeground(barColour);
    dc.DrawText(text, textAt);
  }
  if (done > 0) {
    wxDCClipper clip(dc, doneRect);
    dc.SetBrush(wxBrush(barColour));
    dc.DrawRectangle(doneRect);
    if (!text.empty()) {
      dc.SetTextForeground(backColour);
      dc.DrawText(text, textAt);
    }
  }
  dc.SetBrush(wxNullBrush);
  dc.SetPen(wxNullPen);
}

wxIMPLEMENT_DYNAMIC_CLASS(CPaintedGauge, wxControl);

wxBEGIN_EVENT_TABLE(CPaintedGauge, wxControl)
  EVT_PAINT(CPaintedGauge::OnPaint)
wxEND_EVENT_TABLE()

bool CPaintedGauge::Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name) {
  // The caller's border style is replaced by a simple border.
  if (!wxControl::Create(parent, id, pos, size, (style & ~wxBORDER_MASK) | wxBORDER_SIMPLE,
                         wxDefaultValidator, name))
    return false;
  m_range = std::max(0, range);
  // The system no longer erases the background, so PaintTo must cover the whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetInitialSize(size);
  return true;
}

void CPaintedGauge::SetRange(int range) {
  m_range = std::max(0, range);
  // Keeps the value within the new range: 80 of 100 becomes 50 when the range drops to 50.
  m_value = std::min(m_value, m_range);
  Refresh();
}

void CPaintedGauge::SetValue(int value) {
  value = std::max(0, std::min(value, m_range));
  m_pulse = -1;
  if (value == m_value) return;
  m_value = value;
  Refresh();
}

void CPaintedGauge::Pulse() {
  // Starts at 0 from the idle -1, runs to 19 and wraps around.
  m_pulse = (m_pulse + 1) % 20;
  Refresh();
}

void CPaintedGauge::SetPercentText(bool show) {
  if (show == m_percentText) return;
  m_percentText = show;
  Refresh();
}

wxSize CPaintedGauge::DoGetBestClientSize() const { return wxSize(100, GetCharHeight() + 4); }

void CPaintedGauge::PaintTo(wxDC& dc) {
  dc.SetFont(GetFont());
  wxRect rect(GetClientSize());
  if (m_pulse >= 0) {
    // A block of a fifth of the bar moves along it.
    wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(rect);
    int block = std::max(1, rect.width / 5);
    // Dividing by 19, the last step, brings the block flush with the right edge: at a width of 100
    // it is 20 wide and ends at x = 80.
    int x = rect.x + (rect.width - block) * m_pulse / 19;
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(x, rect.y, block, rect.height);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    return;
  }
  DrawPercentGauge(dc, rect, m_value, m_range, nullptr, nullptr, m_percentText);
}

void CPaintedGauge::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  PaintTo(dc);
}
