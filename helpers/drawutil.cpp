/*
 * Paints plain, hatched and flood-filled areas and computes a low-contrast copy of a bitmap. The
 * painting functions set their own pen or brush and put null ones back, so callers must select
 * theirs again afterwards.
 */
#include "helpers/drawutil.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/pen.h>
#include <wx/settings.h>

void FillRectangle(wxDC& dc, const wxRect& rect, const wxColour& colour) {
  dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
  dc.DrawRectangle(rect);
  dc.SetPen(wxNullPen);
  dc.SetBrush(wxNullBrush);
}

void DrawHatchedRect(wxDC& dc, const wxRect& rect, const wxColour* colour) {
  const wxColour hatch = colour ? *colour : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  // Clears the whole DC with its background brush, not just the rectangle, so the background must
  // be set before.
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(hatch, wxBRUSHSTYLE_CROSSDIAG_HATCH));
  dc.DrawRectangle(rect);
  dc.SetBrush(wxNullBrush);
  dc.SetPen(wxNullPen);
}

bool FloodFillAt(wxDC& dc, const wxPoint& point, const wxColour& colour) {
  wxColour found;
  if (!dc.GetPixel(point, &found)) return false;
  dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
  const bool filled = dc.FloodFill(point, found, wxFLOOD_SURFACE);
  dc.SetBrush(wxNullBrush);
  return filled;
}

wxBitmap MakeDisabledBitmap(const wxBitmap& bitmap, unsigned char level) {
  wxImage image = bitmap.ConvertToImage();
  if (!image.IsOk()) return wxBitmap();
  const bool masked = image.HasMask();
  const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
  unsigned char* data = image.GetData();
  const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  // Pulls a channel towards the level, keeping 0.4 of its distance: with level 200, a value of 100
  // becomes 200 - 40 = 160.
  auto grey = [level](unsigned char c) {
    double v = level + 0.4 * (static_cast<double>(c) - level);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<unsigned char>(v);
  };
  for (size_t i = 0; i < pixels; ++i, data += 3) {
    // Changing these pixels would stop them matching the mask colour, and they would no longer be
    // transparent.
    if (masked && data[0] == mr && data[1] == mg && data[2] == mb) continue;
    data[0] = grey(data[0]);
    data[1] = grey(data[1]);
    data[2] = grey(data[2]);
  }
  return wxBitmap(image, -1);
}
