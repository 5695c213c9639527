/*
 * Builds fonts and system colours for windows, paints text, overlays and swatches, and turns
 * colours into text. The free functions keep no state of their own between calls: results come
 * back as return values or through pointers and references, and a drawing function works on the DC
 * it is handed. Outlined text is made by the drawing function calling itself, and the palette
 * listing formats its lines with FormatColourText. The scrolled window's paint and erase handlers
 * both read the buffered flag and have to agree on it, since whichever way it is set, one of them
 * must see to the background.
 */
#include "helpers/fontutil.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/fontdlg.h>
#include <wx/palette.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "helpers/drawtext.h"
#include "helpers/imageutil.h"

wxFont MakeGuiFont(bool dialogFont, bool bold) {
  wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (dialogFont) {
    // Only the point size is taken over from the GUI font; its family, style and weight are
    // dropped.
    return wxFont(gui.GetPointSize(), wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                  bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, "Sans");
  }
  if (bold) gui.SetWeight(wxFONTWEIGHT_BOLD);
  return gui;
}

// Either pointer may be null: without a window the function just hands out the bold font, without
// a font it just styles the window.
void StyleAsCaption(wxWindow* window, wxFont* font) {
  wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  if (window) {
    window->SetFont(bold);
    window->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT));
    window->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION));
    // A width of -1 sets no minimum, so sizers stay free to choose it; the height is kept at 20
    // pixels or more.
    window->SetMinSize(wxSize(-1, 20));
  }
  if (font) *font = bold;
}

// Each pointer may be null when that colour is not wanted. Both backgrounds receive the same
// system window colour.
void GetDefaultColours(wxColour* text, wxColour* background, wxColour* background2) {
  if (text) *text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  if (background) *background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  if (background2) *background2 = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

// The values passed in preselect the dialog's choice, and an invalid font is left out of that. On
// cancel the function returns before either assignment, so font and colour keep what they had.
bool ChooseFont(wxWindow* parent, wxFont& font, wxColour* colour, const wxString& title) {
  wxFontData data;
  if (font.IsOk()) data.SetInitialFont(font);
  if (colour) data.SetColour(*colour);
  wxFontDialog dialog(parent, data);
  if (!title.empty()) dialog.SetTitle(title);
  if (dialog.ShowModal() != wxID_OK) return false;
  font = dialog.GetFontData().GetChosenFont();
  if (colour) *colour = dialog.GetFontData().GetColour();
  return true;
}

void DrawOutlinedText(wxDC& dc, const wxString& text, const wxPoint& point, bool outlined,
                      const wxBitmap* fontBitmap) {
  if (outlined) {
    // The outline borrows the DC's text foreground, so the old colour is kept here and put back
    // before the last pass, which also leaves the DC as the caller set it.
    const wxColour foreground = dc.GetTextForeground();
    dc.SetTextForeground(dc.GetTextBackground());
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        // Skips the centre; the nested calls pass false for outlined, which ends the recursion
        // after one level. The real text must come last, or the outline copies would cover it.
        if (dx || dy)
          DrawOutlinedText(dc, text, wxPoint(point.x + dx, point.y + dy), false, fontBitmap);
      }
    }
    dc.SetTextForeground(foreground);
    DrawOutlinedText(dc, text, point, false, fontBitmap);
    return;
  }
  if (!fontBitmap || !fontBitmap->IsOk()) {
    dc.DrawText(text, point);
    return;
  }
  // The bitmap is one row of 256 equal cells indexed by character code. With a bitmap 2048 pixels
  // wide a cell is 8 wide, and "A" (65) is copied from x = 520.
  const int glyphWidth = fontBitmap->GetWidth() / 256;
  const int height = fontBitmap->GetHeight();
  wxMemoryDC glyphs;
  glyphs.SelectObjectAsSource(*fontBitmap);
  const bool masked = fontBitmap->GetMask() != nullptr;
  int x = point.x;
  for (const wxUniChar c : text) {
    const unsigned code = c.GetValue();
    if (code < 256)
      dc.Blit(x, point.y, glyphWidth, height, &glyphs, code * glyphWidth, 0, wxCOPY, masked);
    // The position advances even for codes of 256 and above, which have no cell, so such a
    // character leaves a gap one glyph wide.
    x += glyphWidth;
  }
  glyphs.SelectObject(wxNullBitmap);
}

void PaintNativeWithOverlay(wxWindow* window, wxDC& dc, OverlayDrawFunction drawFunction,
                            void* userData) {
  if (!window || !drawFunction) return;
  wxRect rect;
  dc.GetClippingBox(rect);
  // An empty clipping box is taken to mean no clipping, and the whole client area is handed on
  // instead.
  if (rect.IsEmpty()) rect = wxRect(window->GetClientSize());
  dc.SetTextBackground(window->GetBackgroundColour());
  dc.SetFont(window->GetFont());
  // The same DC serves as overlay and as target, so whatever the callback draws lands on the
  // target at once.
  drawFunction(window, dc, dc, rect, userData);
}

bool MakeColourSwatch(wxBitmap& bitmap, const wxColour& colour, const wxSize& size, bool framed) {
  const wxSize used = size == wxDefaultSize ? wxSize(16, 16) : size;
  wxBitmap swatch;
  if (used.x <= 0 || used.y <= 0 || !swatch.Create(used)) return false;
  const wxColour magenta(255, 0, 255);
  {
    // The inner block ends the memory DC's life before the bitmap is converted, as a bitmap should
    // not be read while it is still selected into a DC.
    wxMemoryDC dc(swatch);
    const wxPen pen = framed ? *wxBLACK_PEN : *wxTRANSPARENT_PEN;
    dc.SetPen(pen);
    dc.SetBrush(wxBrush(magenta));
    dc.DrawRectangle(wxRect(used));
    // With an invalid colour the magenta fill stays, so the swatch comes out empty apart from its
    // frame, if it has one.
    if (colour.IsOk()) {
      dc.SetBrush(wxBrush(colour));
      dc.DrawRectangle(wxRect(used));
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
  }
  // What stayed magenta is see-through.
  wxImage image = swatch.ConvertToImage();
  image.SetMaskColour(magenta.Red(), magenta.Green(), magenta.Blue());
  bitmap = MakeUnmaskedBitmap(image);
  return bitmap.IsOk();
}

// The two forms are equal when the colour has no name; comparing them avoids printing the same
// text twice.
wxString FormatColourText(const wxColour& colour) {
  const wxString css = FormatColourAsText(colour, false);
  const wxString named = FormatColourAsText(colour, true);
  return named == css ? css : css + " " + named;
}

// Appends to lines without clearing them. A caller's format must take the index as an integer
// first and the colour text as a string second.
wxArrayString& ListPaletteColours(wxArrayString& lines, const wxPalette& palette,
                                  const wxString& format) {
  const wxString used = format.empty() ? wxString("%d:\t%s") : format;
  for (int i = 0;; ++i) {
    const wxColour colour = ColourFromPaletteIndex(palette, i);
    if (!colour.IsOk()) break;
    lines.Add(wxString::Format(used, i, FormatColourText(colour)));
  }
  return lines;
}

wxBEGIN_EVENT_TABLE(wxScrolledWindowEx, wxScrolledWindow)
  EVT_PAINT(wxScrolledWindowEx::OnPaint)
  EVT_ERASE_BACKGROUND(wxScrolledWindowEx::OnEraseBackground)
wxEND_EVENT_TABLE()

wxScrolledWindowEx::wxScrolledWindowEx(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : wxScrolledWindow(parent, id, pos, size, style, name) {}

void wxScrolledWindowEx::OnPaint(wxPaintEvent& event) {
  // Skipping passes the event on to the base class's own paint handling.
  if (!buffered) {
    event.Skip();
    return;
  }
  wxWindow* target = GetTargetWindow();
  wxBufferedPaintDC dc(target);
  const wxPoint origin = target->GetClientAreaOrigin();
  dc.SetBrush(wxBrush(target->GetBackgroundColour()));
  dc.SetPen(*wxTRANSPARENT_PEN);
  // The fill comes before DoPrepareDC because that call shifts the origin by the scroll position;
  // filled afterwards, the rectangle would move with the scrolled content and leave part of the
  // buffer unpainted.
  dc.DrawRectangle(wxRect(origin, target->GetClientSize()));
  DoPrepareDC(dc);
  OnDraw(dc);
}

void wxScrolledWindowEx::OnEraseBackground(wxEraseEvent& event) {
  // While buffered, the event is swallowed because OnPaint fills the background itself; erasing
  // first would show as flicker.
  if (!buffered) event.Skip();
}
