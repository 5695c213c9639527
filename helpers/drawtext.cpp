/*
 * Fits and draws short texts, bitmaps and backgrounds on a device context, and builds small
 * display strings. DrawTextInRect measures with the font already set on the DC, so
 * SetupDCFromWindow comes first when the window's look is wanted. DrawTextAligned and
 * DrawHatchedClientArea only choose an alignment or a colour and leave the painting to
 * DrawTextInRect and DrawHatchedRect. The functions share no state of their own.
 */
#include "helpers/drawtext.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <cstdlib>
#include <cwchar>

#include "helpers/drawutil.h"
#include "helpers/stocktext.h"
#include "helpers/textutil.h"

// A text exactly as wide as the rectangle still fits. Alignment 0 is left, wxALIGN_RIGHT is right
// and other values centre; a text that is cut ignores the alignment.
void DrawTextInRect(wxDC& dc, const wxString& text, const wxRect& rect, int alignment) {
  const wxSize extent = dc.GetTextExtent(text);
  const int y = rect.y + (rect.height - extent.y) / 2;
  if (extent.x <= rect.width) {
    int x;
    if (alignment == 0)
      x = rect.x;
    else if (alignment == wxALIGN_RIGHT)
      x = rect.GetRight() + 1 - extent.x;
    else
      x = rect.x + (rect.width - extent.x) / 2;
    dc.DrawText(text, x, y);
    return;
  }
  wxString dots("...");
  const int dotsWidth = dc.GetTextExtent(dots).x;
  // The text gives way first and the dots only afterwards: with a width of 50 and dots 9 wide,
  // characters go until the rest measures at most 41. Below a width of 9 no text is left and dots
  // go too.
  wxString copy = text;
  while (!copy.empty() && dc.GetTextExtent(copy).x + dotsWidth > rect.width) copy.RemoveLast();
  while (!dots.empty() && dc.GetTextExtent(copy + dots).x > rect.width) dots.RemoveLast();
  dc.DrawText(copy + dots, rect.x, y);
}

void DrawTextAligned(wxDC& dc, const wxString& text, const wxRect& rect, int kind) {
  const int alignment = kind == 1 ? wxALIGN_RIGHT : kind == 2 ? wxALIGN_CENTRE : 0;
  DrawTextInRect(dc, text, rect, alignment);
}

void EllipsizeForWindow(wxWindow* window, wxString& text) {
  if (!window) return;
  const int available = window->GetClientSize().x - 4;
  bool removed = false;
  // The bare text is measured until something has been removed, so a text that fits gets no dots.
  // The limit is exclusive: a client width of 100 leaves 96, where a 95 wide text stays whole and
  // a 96 wide one is cut.
  while (!text.empty() && window->GetTextExtent(removed ? text + "..." : text).x >= available) {
    text.RemoveLast();
    removed = true;
  }
  if (removed) text += "...";
}

wxString EllipsizeMiddleForWindow(const wxString& text, wxWindow* window) {
  if (!window) return text;
  wxClientDC dc(window);
  dc.SetFont(window->GetFont());
  return EllipsizeText(text, dc, ELLIPSIZE_MIDDLE, window->GetClientSize().x, 0);
}

bool DrawDottedFrame(wxDC& dc, const wxRect& rect) {
  dc.SetPen(wxPen(wxColour(245, 219, 149), 1, wxPENSTYLE_SOLID));
  const int bottom = rect.y + rect.height - 1;
  const int right = rect.x + rect.width - 1;
  for (int x = 0; x < rect.width; x += 2) {
    dc.DrawPoint(rect.x + x, rect.y);
    dc.DrawPoint(rect.x + x, bottom);
  }
  // Stops before the bottom row, which the loop above has already dotted.
  for (int y = 0; y < rect.height - 1; y += 2) {
    dc.DrawPoint(rect.x, rect.y + y);
    dc.DrawPoint(right, rect.y + y);
  }
  dc.SetPen(wxNullPen);
  return true;
}

void DrawGradientBackground(wxDC& dc, const wxSize& size, const wxColour& colour) {
  dc.GradientFillLinear(wxRect(0, 0, size.x, size.y), *wxBLACK, colour, wxEAST);
}

void DrawBitmapAt(wxDC& dc, const wxBitmap& bitmap, const wxPoint* devicePoint, bool useMask) {
  if (!bitmap.IsOk()) return;
#if wxUSE_PALETTE
  if (bitmap.GetPalette()) dc.SetPalette(*bitmap.GetPalette());
#endif
  // DrawBitmap expects logical coordinates; without the conversion a scrolled or scaled DC would
  // move the bitmap.
  const wxPoint device = devicePoint ? *devicePoint : wxPoint(0, 0);
  dc.DrawBitmap(bitmap, dc.DeviceToLogicalX(device.x), dc.DeviceToLogicalY(device.y), useMask);
}

void SetupDCFromWindow(wxDC& dc, wxWindow* window) {
  if (!window) window = dc.GetWindow();
  if (!window) return;
  const wxColour back = window->GetBackgroundColour();
  dc.SetBackground(wxBrush(back, wxBRUSHSTYLE_SOLID));
  dc.SetTextBackground(back);
  dc.SetTextForeground(window->GetForegroundColour());
  dc.SetFont(window->GetFont());
}

void DrawHatchedClientArea(wxDC& dc, wxWindow* window, const wxColour* colour) {
  if (!window) return;
  // A hatch colour left invalid is passed on as null, which makes DrawHatchedRect use its default.
  wxColour hatch;
  if (colour)
    hatch = *colour;
  else if (window->GetBackgroundColour() == wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW))
    hatch = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  const wxSize client = window->GetClientSize();
  DrawHatchedRect(dc, wxRect(0, 0, client.x, client.y), hatch.IsOk() ? &hatch : nullptr);
}

wxString QuoteString(const wxString& text, wxChar opening, const wxString& prefix) {
  wxChar closing;
  switch (opening) {
    case '"': closing = '"'; break;
    case '(': closing = ')'; break;
    case '[': closing = ']'; break;
    default: closing = '?'; break;
  }
  return prefix + wxString(opening) + text + wxString(closing);
}

wxString FormatLabelValue(const wxString& label, const wxString& value, const wxString& format) {
  return wxString::Format(format, label, value);
}

wxString FormatPositionOfTotal(int index, int total) {
  const wxString position = index == -1 ? wxString("-") : wxString::Format("%d", index + 1);
  return wxString::Format("%s/%d", position, total);
}

wxString FormatDateTimeLong(const wxDateTime& date, bool withTime) {
  if (!date.IsValid()) return wxString();
  // A locale that reports no format falls back to the standard %x and %X.
  wxString format = wxLocale::GetInfo(wxLOCALE_LONG_DATE_FMT);
  if (format.empty()) format = "%x";
  if (withTime) {
    const wxString time = wxLocale::GetInfo(wxLOCALE_TIME_FMT);
    format += " " + (time.empty() ? wxString("%X") : time);
  }
  return date.Format(format, wxDateTime::Local);
}

// Nothing ties dayIndex to the date: the relative name comes from one and the weekday from the
// other, so the caller keeps them in step.
wxString FormatDayDate(int dayIndex, const wxDateTime& date, bool withTime, bool withDayName) {
  wxString text;
  if (withDayName) text = wxString::Format("%s: ", GetRelativeDayName(dayIndex));
  return text + wxString::Format("%s %s", date.Format("%A", wxDateTime::Local),
                                 FormatDateTimeLong(date, withTime));
}

wxString FormatGmtOffset(long seconds) {
  // The sign is turned round because the seconds count westwards: 19800 gives GMT-05:30:00, and 0
  // gives a plus.
  const wxChar sign = seconds <= 0 ? '+' : '-';
  const long value = std::labs(seconds);
  return wxString::Format("GMT%c%02ld:%02ld:%02ld", sign, value / 3600, (value / 60) % 60,
                          value % 60);
}

bool ParseFloat(const wxString& text, float& value) {
  // Reads a leading number and ignores what follows, so "12px" gives 12. Without a number the
  // value stays untouched.
  return std::swscanf(text.wc_str(), L"%g", &value) == 1;
}

void AppendZoomPercentages(wxArrayString& list, bool withPercent) {
  const char* suffix = withPercent ? "%" : "";
  for (int zoom = 10; zoom <= 100; zoom += 5) list.Add(wxString::Format("%d%s", zoom, suffix));
  for (int zoom : {110, 120, 150, 200}) list.Add(wxString::Format("%d%s", zoom, suffix));
}

// The 100% item is ticked and disabled at a zoom of 100; ids other than the three zoom commands
// are enabled.
bool UpdateZoomCommandUI(wxUpdateUIEvent& event, const ZoomRange& zoom) {
  bool enabled = true;
  switch (event.GetId()) {
    case wxID_ZOOM_100:
      event.Check(zoom.current == 100);
      enabled = zoom.current != 100;
      break;
    case wxID_ZOOM_IN: enabled = zoom.current < zoom.maximum; break;
    case wxID_ZOOM_OUT: enabled = zoom.minimum < zoom.current; break;
    default: break;
  }
  event.Enable(enabled);
  return enabled;
}

wxString FormatColourAsText(const wxColour& colour, bool withName) {
  return colour.GetAsString(wxC2S_CSS_SYNTAX | (withName ? wxC2S_NAME : 0));
}

wxPathFormat PathFormatFromSeparator(wxChar separator) {
  if (separator == '/') return wxPATH_UNIX;
  if (separator == '\\') return wxPATH_DOS;
  return wxPATH_NATIVE;
}

void SlashesToSeparator(wxString& text, wxChar separator) {
  ReplaceChar(text, '/', separator ? separator : wxChar('\\'));
}

// The caller owns the buffer object, and the text must outlive it.
wxStringBuffer* NewStringBuffer(wxString& text, size_t length) {
  return new wxStringBuffer(text, length);
}
