// Filling, hatching and flood-filling rectangles, and the greyed copy of a
// bitmap that disabled tools and menu items show.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;

// A solid rectangle with a 1-pixel outline of the colour; pen and brush are
// reset to null afterwards.
void FillRectangle(wxDC& dc, const wxRect& rect, const wxColour& colour);
// Clears the DC, then fills the rectangle with a cross-diagonal hatch of the
// colour (default: the system grey-text colour).
void DrawHatchedRect(wxDC& dc, const wxRect& rect, const wxColour* colour = nullptr);
// Flood-fills the area of the colour found at the point; false when the
// pixel cannot be read.
bool FloodFillAt(wxDC& dc, const wxPoint& point, const wxColour& colour);
// Every channel c becomes level + 0.4 x (c - level); pixels of the image's
// mask colour stay as they are.
wxBitmap MakeDisabledBitmap(const wxBitmap& bitmap, unsigned char level);
