// The program's own look: the fixed fonts of panes, viewers and key bar, the
// colour modes of viewer windows, the row colours of the pane scheme, the
// font-and-colour dialogs, and three small drawings: the percentage gauge,
// the key-bar cells and the drive-button image.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/string.h>

#include "core/options.h"

class wxDC;
#include <wx/listbase.h>
class wxWindow;

// The font family this system has for a face named in the defaults:
// "Courier New" and "Terminal" give "Monospace", "Microsoft Sans Serif" and
// "MS Sans Serif" give "Sans"; other faces stay as they are.
wxString MapFontFace(const wxString& face);

// What a font kind asks for on a wide or narrow screen.
struct FixedFontSpec {
  wxString face;      // empty for kind 0 (the dialog font)
  int pointSize = 0;  // 0 when sized in pixels
  wxSize pixelSize;   // kind 3
  bool bold = false;
};
// Kinds 0-4; false for any other kind.
bool GetFixedFontSpec(int kind, bool wideScreen, FixedFontSpec& spec);
// Creates the font of the kind in the slot; when it is not usable the slot
// gets the kind's stock font and the result is false.
bool CreateFixedFont(wxFont& slot, int kind);
// Wider than 1152 pixels.
bool IsWideScreen();
bool IsWideScreenWidth(int width);

enum { COLOUR_MODE_CLASSIC = 0, COLOUR_MODE_SYSTEM = 1, COLOUR_MODE_PAIR = 2 };
void ApplyColorsAndFont(wxWindow* window, const ColorPair& colours, int mode, const wxFont& font,
                        bool children);
void ApplyTripleColorsAndFont(wxWindow* window, const ColorTriple& colours, int mode,
                              const wxFont& font, bool children);

// Text: Selected when selected, else Focus when focused, else Normal.
// Background: a set Focus first background on a focused row; otherwise the
// Selected or Normal triple's second background on an alternate row, else
// its first.
void GetRowColours(wxColour& text, wxColour& background, bool focused, bool selected,
                   bool alternate, const ColorScheme& scheme);
void SetRowColoursOnDC(wxDC& dc, bool focused, bool selected, bool alternate,
                       const COptions& options);
void SetRowColoursOnItem(wxListItemAttr& item, bool focused, bool selected, bool alternate,
                         const ColorScheme& scheme);

// Flags of ChooseViewerFont.
enum { VIEWER_FONT_COLOUR_CHANGED = 2 };
bool ChooseViewerFont(wxWindow* parent, wxWindow* control, wxFont& font, ColorTriple& colours,
                      int* changes);
// Keeps a changed pane text colour: with scheme 0 or 2 current, the custom
// scheme becomes a copy of it and current; with the custom scheme current,
// its Normal text colour changes; with 1 or 3 nothing is kept (false).
bool ApplyPaneTextColour(COptions& options, const wxColour& colour);
bool ChoosePaneFontColour(wxWindow* parent, COptions& options, wxFont& font);

// "%d %%" centred on a bar filled to value / range (0 % for an empty range),
// the digits inverted where the bar has passed. Unset colours become the
// system highlight and window colours.
void DrawPercentGauge(wxDC& dc, const wxSize& size, int value, int range, wxColour bar,
                      wxColour back, const wxFont* font);
// The same for a gauge window (its value and range).
void DrawPercentGauge(wxDC& dc, wxWindow* gauge, const wxColour& bar, const wxColour& back,
                      const wxFont* font);

// The key-bar cell: 8 characters + 1 pixel wide, one line high.
wxSize MeasureKeyBarCell(wxDC& dc, int* charWidth);
// The key number "%2d" of index + 1 in the first pair, then token index of
// the label text in the second pair; centred in the rectangle when given.
void DrawKeyBarLabel(wxDC& dc, int index, const wxSize& cell, int charWidth, const wxString& labels,
                     const ColorQuad& colours, const wxRect* centre = nullptr);
wxBitmap MakeKeyBarBitmap(int index, const wxString& labels, const wxFont& font,
                          const ColorQuad& colours);
// The bitmaps of keys 0 .. count - 1, the cell measured once.
std::vector<wxBitmap> MakeKeyBarBitmaps(int count, const wxString& labels, const wxFont& font,
                                        const ColorQuad& colours);

// The drive icon with the drive's short name right of it, drawn in the
// window's colours and font; the window's background is transparent.
bool MakeDriveButtonImage(wxImage& image, const wxString& letter, const wxIcon& icon,
                          wxWindow* window);
bool MakeDriveButtonBitmap(wxBitmap& bitmap, const wxString& letter, const wxIcon& icon,
                           wxWindow* window);
