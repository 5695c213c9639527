// A progress bar drawn by the program itself, so that it can carry its value
// as text ("42 %") on every platform; the native gauge cannot be painted
// over.
#pragma once

#include <wx/control.h>

class wxColour;
class wxDC;

// Draws a gauge into the rectangle: the done part in the bar colour, the
// rest in the background colour and, when asked, the percentage centred,
// in the background colour over the bar and in the bar colour elsewhere.
// Null colours mean the system highlight and window colours.
void DrawPercentGauge(wxDC& dc, const wxRect& rect, int value, int range,
                      const wxColour* bar = nullptr, const wxColour* background = nullptr,
                      bool withText = true);
// "42 %": the value's share of the range in whole percent.
wxString FormatGaugePercent(int value, int range);

class CPaintedGauge : public wxControl {
 public:
  CPaintedGauge() {}
  CPaintedGauge(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = "gauge") {
    Create(parent, id, range, pos, size, style, name);
  }
  bool Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "gauge");

  void SetRange(int range);
  int GetRange() const { return m_range; }
  // Kept within 0..range.
  void SetValue(int value);
  int GetValue() const { return m_value; }
  // Indeterminate mode: a block moves one step along the bar.
  void Pulse();
  bool IsPulsing() const { return m_pulse >= 0; }
  // Whether the percentage is drawn on the bar.
  void SetPercentText(bool show);
  bool HasPercentText() const { return m_percentText; }

  // Paints the gauge as it looks now into the DC (the paint handler's work).
  void PaintTo(wxDC& dc);

 protected:
  wxSize DoGetBestClientSize() const override;
  bool AcceptsFocus() const override { return false; }

 private:
  void OnPaint(wxPaintEvent& event);

  int m_range = 100;
  int m_value = 0;
  int m_pulse = -1;
  bool m_percentText = false;

  wxDECLARE_DYNAMIC_CLASS(CPaintedGauge);
  wxDECLARE_EVENT_TABLE();
};
