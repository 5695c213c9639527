// Fonts, colours and drawing of the settings pages, colour panels and viewer
// windows: dialog and caption fonts, the system colours of the colour
// schemes, the font dialog, outlined text and bitmap fonts, colour swatches
// and colour texts, and the double-buffered scrolled window base.
#pragma once

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

class wxDC;
class wxPalette;
class wxWindow;

// With dialogFont the program's dialog font ("Sans" at the GUI font's size),
// otherwise the system GUI font; bold when asked.
wxFont MakeGuiFont(bool dialogFont, bool bold);
// The look of an inactive caption for a page title; font receives the font.
void StyleAsCaption(wxWindow* window, wxFont* font = nullptr);
void GetDefaultColours(wxColour* text, wxColour* background, wxColour* background2);
// The font dialog; on OK font (and colour, when given) take the choice.
bool ChooseFont(wxWindow* parent, wxFont& font, wxColour* colour, const wxString& title);
// Outlined: the text in the DC's text background colour at the eight points
// around the point, then in the foreground colour at the point. Otherwise,
// with a font bitmap of 256 glyphs side by side, the glyphs are blitted.
void DrawOutlinedText(wxDC& dc, const wxString& text, const wxPoint& point, bool outlined,
                      const wxBitmap* fontBitmap = nullptr);
// Draws over a control's own painting: drawFunction(window, overlayDC,
// targetDC, rectangle, userData). On this toolkit the control has painted
// itself when the caller's paint handler runs, so the overlay is drawn on
// the given DC within its clipping box.
typedef void (*OverlayDrawFunction)(wxWindow* window, wxDC& overlay, wxDC& target,
                                    const wxRect& rect, void* userData);
void PaintNativeWithOverlay(wxWindow* window, wxDC& dc, OverlayDrawFunction drawFunction,
                            void* userData);
// A swatch of the colour (16 x 16 for wxDefaultSize), framed in black when
// asked; magenta shows where the colour did not paint and is masked.
bool MakeColourSwatch(wxBitmap& bitmap, const wxColour& colour, const wxSize& size, bool framed);
// "rgb(255, 0, 0) red"; a colour without a name gives the CSS form alone.
wxString FormatColourText(const wxColour& colour);
// One line per palette entry ("%d:\t%s" by default) up to the first entry
// without a valid colour.
wxArrayString& ListPaletteColours(wxArrayString& lines, const wxPalette& palette,
                                  const wxString& format = wxString());

// A scrolled window painting through a buffer (no erase, no flicker) while
// buffered is set.
class wxScrolledWindowEx : public wxScrolledWindow {
 public:
  wxScrolledWindowEx() = default;
  wxScrolledWindowEx(wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxScrolledWindowStyle, const wxString& name = wxPanelNameStr);

  bool buffered = true;

 protected:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};
