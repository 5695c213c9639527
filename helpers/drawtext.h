// Drawing shared by owner-drawn lists and trees, viewers and the About box
// (text cut to fit with "...", dotted frames, gradients, hatched backgrounds,
// bitmaps at device positions), and the small text formatters whose exact
// output users see: bracketed names, label-and-value lines, positions such as
// 3/10, long dates, GMT offsets, zoom percentages and colour names.
#pragma once

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxBitmap;
class wxDC;

class wxUpdateUIEvent;
class wxWindow;

// Draws the text vertically centred in the rectangle; a text too wide is cut
// with "..." (as many dots as fit) and drawn from the left.
void DrawTextInRect(wxDC& dc, const wxString& text, const wxRect& rect, int alignment);
// kind 1 right, 2 centred, anything else left.
void DrawTextAligned(wxDC& dc, const wxString& text, const wxRect& rect, int kind);
// Shortens the text at its end with "..." to the window's client width - 4.
void EllipsizeForWindow(wxWindow* window, wxString& text);
// The text shortened in its middle to the window's client width.
wxString EllipsizeMiddleForWindow(const wxString& text, wxWindow* window);
bool DrawDottedFrame(wxDC& dc, const wxRect& rect);
void DrawGradientBackground(wxDC& dc, const wxSize& size, const wxColour& colour);
// Draws the bitmap at a device point (the origin when none is given).
void DrawBitmapAt(wxDC& dc, const wxBitmap& bitmap, const wxPoint* devicePoint, bool useMask);
// Background, text colours and font of the window (or of the DC's own window).
void SetupDCFromWindow(wxDC& dc, wxWindow* window = nullptr);
void DrawHatchedClientArea(wxDC& dc, wxWindow* window, const wxColour* colour = nullptr);

// prefix + opening + text + closing: "(" ")", "[" "]", '"' '"', else "?".
wxString QuoteString(const wxString& text, wxChar opening, const wxString& prefix = wxString());
wxString FormatLabelValue(const wxString& label, const wxString& value,
                          const wxString& format = "%s:\t%s");
// "3/10" for index 2 of 10; "-/10" for index -1.
wxString FormatPositionOfTotal(int index, int total);
// The locale's long date, with its time when asked.
wxString FormatDateTimeLong(const wxDateTime& date, bool withTime);
// "Today: Monday <long date>": the relative day name of dayIndex (0 yesterday,
// 1 today, 2 tomorrow) when asked, then the weekday and the long date.
wxString FormatDayDate(int dayIndex, const wxDateTime& date, bool withTime, bool withDayName);
// "GMT+01:00:00" for -3600 (seconds west of UTC).
wxString FormatGmtOffset(long seconds);
bool ParseFloat(const wxString& text, float& value);
// 10, 15, ... 100, 110, 120, 150, 200, with "%" when asked.
void AppendZoomPercentages(wxArrayString& list, bool withPercent);
struct ZoomRange {
  int minimum;
  int maximum;
  int current;
};
bool UpdateZoomCommandUI(wxUpdateUIEvent& event, const ZoomRange& zoom);
// rgb(r, g, b), or the colour's name when it has one and withName is set.
wxString FormatColourAsText(const wxColour& colour, bool withName);
wxPathFormat PathFormatFromSeparator(wxChar separator);
// Every '/' becomes the separator ('\\' for 0).
void SlashesToSeparator(wxString& text, wxChar separator);
// A writable buffer of length characters inside the text; deleting it gives
// the buffer back to the text.
wxStringBuffer* NewStringBuffer(wxString& text, size_t length);
