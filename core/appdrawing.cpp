/*
 * Builds the fonts, colours and small pictures of the panes, viewers and bars from the option
 * schemes and the windows' own settings. A font kind is first looked up as a spec for the screen
 * width, then made into a font, with a stock font to fall back on. Row colours are decided in one
 * function, and two thin setters carry them to a DC or a list item. The key bar and the drive
 * button measure text first and derive every position from it, so measuring and drawing must use
 * the same font. No state is kept between calls: results go into the references, windows and DCs
 * passed in.
 */
#include "core/appdrawing.h"

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/listbase.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <vector>

#include "helpers/fontutil.h"
#include "helpers/stocktext.h"

// The whole name is compared, without regard to case: "courier new" is mapped, "Courier New Bold"
// is not.
wxString MapFontFace(const wxString& face) {
  if (face.CmpNoCase("Courier New") == 0 || face.CmpNoCase("Terminal") == 0 ||
      face.CmpNoCase("Courier") == 0)
    return "Monospace";
  if (face.CmpNoCase("Microsoft Sans Serif") == 0 || face.CmpNoCase("MS Sans Serif") == 0)
    return "Sans";
  return face;
}

bool GetFixedFontSpec(int kind, bool wide, FixedFontSpec& spec) {
  // Reset before the kind is looked at, so a refused kind leaves a default spec and not the values
  // of an earlier call.
  spec = FixedFontSpec();
  switch (kind) {
    // The empty face and zero size stay as they are: CreateFixedFont takes the dialog font for
    // this kind without reading them.
    case 0: return true;
    case 1:
      spec.face = MapFontFace("Courier New");
      spec.pointSize = 10;
      return true;
    case 2:
      spec.face = MapFontFace("Terminal");
      spec.pointSize = wide ? 8 : 6;
      return true;
    case 3:
      // The key bar's. A raster face sized in pixels has no counterpart
      // here: a scalable one of 12 pixels draws its labels half as high as
      // the bar, so it is sized in points, as the other kinds are, and bold.
      spec.face = MapFontFace("Terminal");
      spec.pointSize = wide ? 10 : 8;
      spec.bold = true;
      return true;
    case 4:
      spec.face = MapFontFace("Courier New");
      spec.pointSize = wide ? 12 : 8;
      spec.bold = true;
      return true;
    default: return false;
  }
}

// A width of exactly 1152 still counts as narrow.
bool IsWideScreenWidth(int width) { return width > 1152; }

bool IsWideScreen() { return IsWideScreenWidth(wxGetDisplaySize().GetWidth()); }

// An unknown kind returns false with the slot untouched, whereas a failed creation returns false
// with a stock font in it.
bool CreateFixedFont(wxFont& slot, int kind) {
  // Indexed by kind, one entry for each kind GetFixedFontSpec accepts; a new kind needs an entry
  // here too, or the fallback reads past the end.
  static const wxSystemFont kStock[] = {wxSYS_DEFAULT_GUI_FONT, wxSYS_SYSTEM_FIXED_FONT,
                                        wxSYS_DEFAULT_GUI_FONT, wxSYS_ANSI_FIXED_FONT,
                                        wxSYS_OEM_FIXED_FONT};
  FixedFontSpec spec;
  if (!GetFixedFontSpec(kind, IsWideScreen(), spec)) return false;
  wxFont font;
  if (kind == 0) {
    font = MakeGuiFont(true, false);
  } else {
    wxFontInfo info = spec.pointSize ? wxFontInfo(spec.pointSize) : wxFontInfo(spec.pixelSize);
    info.Family(wxFONTFAMILY_MODERN).FaceName(spec.face).Bold(spec.bold);
    font = wxFont(info);
  }
  if (font.IsOk()) {
    slot = font;
    return true;
  }
  slot = wxSystemSettings::GetFont(kStock[kind]);
  return false;
}

void ApplyColorsAndFont(wxWindow* window, const ColorPair& colours, int mode, const wxFont& font,
                        bool children) {
  if (!window) return;
  wxColour text, back;
  switch (mode) {
    case COLOUR_MODE_CLASSIC:
      text = wxColour(0, 255, 255);
      back = wxColour(0, 0, 128);
      break;
    case COLOUR_MODE_SYSTEM:
      text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
      back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
      break;
    // Any mode other than classic and system lands here, not just COLOUR_MODE_PAIR.
    default:
      text = colours.text;
      back = colours.back;
      break;
  }
  // An unset font leaves the window's present font alone; the colours are applied either way.
  if (font.IsOk()) window->SetFont(font);
  window->SetForegroundColour(text);
  window->SetBackgroundColour(back);
  // Reaches direct children only, and gives them the text colour and font but not the background.
  if (children) {
    for (wxWindow* child : window->GetChildren()) {
      child->SetForegroundColour(text);
      if (font.IsOk()) child->SetFont(font);
    }
  }
}

void ApplyTripleColorsAndFont(wxWindow* window, const ColorTriple& colours, int mode,
                              const wxFont& font, bool children) {
  ApplyColorsAndFont(window, ColorPair{colours.text, colours.back0}, mode, font, children);
}

// Focus and selection rank differently for text and background: a row with both takes the selected
// text colour on the focus background, provided that background is set. The alternate shade plays
// no part there.
void GetRowColours(wxColour& text, wxColour& background, bool focused, bool selected,
                   bool alternate, const ColorScheme& scheme) {
  text = selected ? scheme.selected.text : focused ? scheme.focus.text : scheme.normal.text;
  if (focused && scheme.focus.back0.IsOk()) {
    background = scheme.focus.back0;
    return;
  }
  const ColorTriple& triple = selected ? scheme.selected : scheme.normal;
  background = alternate ? triple.back1 : triple.back0;
}

void SetRowColoursOnDC(wxDC& dc, bool focused, bool selected, bool alternate,
                       const COptions& options) {
  wxColour text, background;
  GetRowColours(text, background, focused, selected, alternate, options.CurrentScheme());
  dc.SetTextForeground(text);
  // A DC paints this behind text only while its background mode is solid.
  dc.SetTextBackground(background);
}

void SetRowColoursOnItem(wxListItemAttr& item, bool focused, bool selected, bool alternate,
                         const ColorScheme& scheme) {
  wxColour text, background;
  GetRowColours(text, background, focused, selected, alternate, scheme);
  item.SetTextColour(text);
  item.SetBackgroundColour(background);
}

// A false result leaves the control and the colour triple as they were. The changes value is
// written only when the colour differs, so the caller has to initialise it.
bool ChooseViewerFont(wxWindow* parent, wxWindow* control, wxFont& font, ColorTriple& colours,
                      int* changes) {
  if (!control) return false;
  wxColour colour = control->GetForegroundColour();
  if (!ChooseFont(parent, font, &colour, wxString())) return false;
  if (colour != control->GetForegroundColour()) {
    if (changes) *changes = VIEWER_FONT_COLOUR_CHANGED;
    colours.text = colour;
    // The control's present background is stored with the new text colour, so that the triple
    // holds the pair as it is seen on screen.
    colours.back0 = control->GetBackgroundColour();
    control->SetForegroundColour(colour);
  }
  control->SetFont(font);
  control->Refresh();
  return true;
}

bool ApplyPaneTextColour(COptions& options, const wxColour& colour) {
  switch (options.schemeIndex) {
    case 0:
    case 2:
      // The copy has to come before the index moves: afterwards schemeIndex names the custom
      // scheme, which would be copied onto itself.
      options.schemes[COLOR_SCHEME_CUSTOM] = options.schemes[options.schemeIndex];
      options.schemeIndex = COLOR_SCHEME_CUSTOM;
      options.schemes[COLOR_SCHEME_CUSTOM].normal.text = colour;
      return true;
    case COLOR_SCHEME_CUSTOM:
      options.schemes[COLOR_SCHEME_CUSTOM].normal.text = colour;
      return true;
    default: return false;
  }
}

bool ChoosePaneFontColour(wxWindow* parent, COptions& options, wxFont& font) {
  // Held as a copy, because the dialog works on the other variable and the two are compared
  // afterwards.
  const wxColour before = options.CurrentScheme().normal.text;
  wxColour colour = before;
  if (!ChooseFont(parent, font, &colour, wxString())) return false;
  if (colour != before) ApplyPaneTextColour(options, colour);
  // True means the font was accepted, even if the current scheme did not take the colour.
  return true;
}

void DrawPercentGauge(wxDC& dc, const wxSize& size, int value, int range, wxColour bar,
                      wxColour back, const wxFont* font) {
  const wxString text = wxString::Format("%d %%", value);
  // Set before the text is measured, since the centring depends on the extent in this font.
  if (font && font->IsOk()) dc.SetFont(*font);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(text, &tw, &th);
  dc.Clear();
  if (!bar.IsOk()) bar = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  if (!back.IsOk()) back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const int width = size.GetWidth(), height = size.GetHeight();
  // Divided as doubles, because an integer quotient would be 0 until the bar is full. With width
  // 200, value 25 and range 100 this gives 50: the bar covers x 0 to 49 and the rest 50 to 199.
  // Values below zero or above the range are clamped next.
  int filled = range > 0 ? static_cast<int>(width * (static_cast<double>(value) / range)) : 0;
  if (filled < 0) filled = 0;
  if (filled > width) filled = width;
  const wxRect done(0, 0, filled, height), rest(filled, 0, width - filled, height);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(bar));
  if (done.width > 0) dc.DrawRectangle(done);
  dc.SetBrush(wxBrush(back));
  if (rest.width > 0) dc.DrawRectangle(rest);
  const int x = (width - tw) / 2, y = (height - th) / 2 - 1;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // The same text is drawn twice at the same place, each time clipped to one part and in the other
  // part's colour, so a digit lying across the boundary changes colour in the middle. Each clipper
  // lifts its clip when its block ends.
  if (done.width > 0) {
    wxDCClipper clip(dc, done);
    dc.SetTextForeground(back);
    dc.DrawText(text, x, y);
  }
  if (rest.width > 0) {
    wxDCClipper clip(dc, rest);
    dc.SetTextForeground(bar);
    dc.DrawText(text, x, y);
  }
}

void DrawPercentGauge(wxDC& dc, wxWindow* window, const wxColour& bar, const wxColour& back,
                      const wxFont* font) {
  wxGauge* gauge = wxDynamicCast(window, wxGauge);
  // A null window or one that is not a wxGauge draws nothing.
  if (!gauge) return;
  DrawPercentGauge(dc, gauge->GetClientSize(), gauge->GetValue(), gauge->GetRange(), bar, back,
                   font);
}

wxSize MeasureKeyBarCell(wxDC& dc, int* charWidth) {
  wxCoord w = 0, h = 0;
  dc.GetTextExtent("0", &w, &h);
  if (charWidth) *charWidth = w;
  // Two characters for the number, one pixel between, six characters for the label. The width of
  // "0" stands for every character, which holds for a fixed-width font.
  return wxSize(8 * w + 1, h);
}

void DrawKeyBarLabel(wxDC& dc, int index, const wxSize& cell, int w, const wxString& labels,
                     const ColorQuad& colours, const wxRect* centre) {
  // Without a rectangle the cell sits at the origin, as the bitmaps need it.
  int x = 0, y = 0;
  if (centre) {
    x = centre->x + (centre->width - cell.GetWidth()) / 2;
    y = centre->y + (centre->height - cell.GetHeight()) / 2;
  }
  const int h = cell.GetHeight();
  const wxString number = wxString::Format("%2d", index + 1);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetBrush(wxBrush(colours.colour[1]));
  dc.DrawRectangle(x, y, 2 * w + 1, h);
  dc.SetTextForeground(colours.colour[0]);
  dc.DrawText(number, x, y);
  // With w = 7 the number's box is 15 pixels wide, the label starts at 15 and its box is 42 wide,
  // which ends exactly at the cell width of 57.
  const int labelX = x + w * static_cast<int>(number.length()) + 1;
  dc.SetBrush(wxBrush(colours.colour[3]));
  dc.DrawRectangle(labelX, y, 6 * w, h);
  dc.SetTextForeground(colours.colour[2]);
  // The text is not clipped here: a label wider than its box runs on until the drawing surface
  // ends, which for the bitmaps is the cell's edge.
  dc.DrawText(GetStringToken(labels, index), labelX, y);
}

std::vector<wxBitmap> MakeKeyBarBitmaps(int count, const wxString& labels, const wxFont& font,
                                        const ColorQuad& colours) {
  std::vector<wxBitmap> bitmaps;
  if (count <= 0) return bitmaps;
  // Every cell has the same size: measured once for the whole bar.
  wxMemoryDC measure;
  // A memory DC needs a bitmap selected before it can measure text; one pixel is enough.
  wxBitmap probe(1, 1);
  measure.SelectObject(probe);
  if (font.IsOk()) measure.SetFont(font);
  int w = 0;
  const wxSize cell = MeasureKeyBarCell(measure, &w);
  measure.SelectObject(wxNullBitmap);
  wxMemoryDC dc;
  for (int index = 0; index < count; ++index) {
    wxBitmap bitmap(cell.GetWidth(), cell.GetHeight());
    dc.SelectObject(bitmap);
    if (font.IsOk()) dc.SetFont(font);
    DrawKeyBarLabel(dc, index, cell, w, labels, colours);
    // Released before it is stored, because a bitmap should not be used elsewhere while a DC still
    // has it selected.
    dc.SelectObject(wxNullBitmap);
    bitmaps.push_back(bitmap);
  }
  return bitmaps;
}

wxBitmap MakeKeyBarBitmap(int index, const wxString& labels, const wxFont& font,
                          const ColorQuad& colours) {
  if (index < 0) return wxBitmap();
  // Draws all the keys up to this one and keeps the last; for a whole bar, one call of
  // MakeKeyBarBitmaps saves the repeated work.
  return MakeKeyBarBitmaps(index + 1, labels, font, colours)[static_cast<size_t>(index)];
}

// Composes the picture in three passes: an image that starts fully transparent, then the icon's
// visible pixels at the left, then the label's pixels right of them. The caller's image is
// assigned only at the end, so a false result leaves it unchanged.
bool MakeDriveButtonImage(wxImage& image, const wxString& letter, const wxIcon& icon,
                          wxWindow* window) {
  if (!window || !icon.IsOk()) return false;
  // Marker colour for icon pixels to be left out: the alpha pass paints it in, and the copy loop
  // skips every pixel that has it.
  static const unsigned char kMask[3] = {160, 160, 160};
  // The label is a volume's name here, not one letter: the button is as wide
  // as the whole name (a very long one is shortened with an ellipsis).
  wxString label = letter;
  const size_t kLongest = 16;
  // Fifteen characters and the ellipsis make sixteen again.
  if (label.length() > kLongest) label = label.Left(kLongest - 1) + wxString::FromUTF8("\u2026");
  wxCoord wq = 0, hq = 0;
  // An empty label is measured as "Q", so that the button keeps a normal text height and width.
  window->GetTextExtent(label.empty() ? wxString("Q") : label, &wq, &hq);
  const int height = wxMax(icon.GetHeight(), hq + 1);
  // An icon of 16 by 16 with a label of 40 by 15 gives a button 60 wide and 16 high: the label's
  // bitmap, 44 wide, starts at x = 16.
  const int width = icon.GetWidth() + wq + 4;

  wxBitmap iconBitmap;
  iconBitmap.CopyFromIcon(icon);
  wxImage iconImage = iconBitmap.ConvertToImage();
  // Pixels that are not fully opaque become the marker, so soft icon edges are dropped and not
  // blended.
  if (wxDisplayDepth() >= 24 && iconImage.HasAlpha()) {
    for (int py = 0; py < iconImage.GetHeight(); ++py)
      for (int px = 0; px < iconImage.GetWidth(); ++px)
        if (iconImage.GetAlpha(px, py) != wxALPHA_OPAQUE)
          iconImage.SetRGB(px, py, kMask[0], kMask[1], kMask[2]);
  }

  wxImage result(width, height);
  // Creates the alpha channel, opaque at first, which the loop then clears; SetAlpha needs the
  // channel to exist.
  result.InitAlpha();
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) result.SetAlpha(px, py, wxALPHA_TRANSPARENT);
  for (int py = 0; py < iconImage.GetHeight() && py < height; ++py)
    for (int px = 0; px < iconImage.GetWidth(); ++px) {
      const unsigned char r = iconImage.GetRed(px, py), g = iconImage.GetGreen(px, py),
                          b = iconImage.GetBlue(px, py);
      if (r == kMask[0] && g == kMask[1] && b == kMask[2]) continue;
      if (iconImage.HasMask() && r == iconImage.GetMaskRed() && g == iconImage.GetMaskGreen() &&
          b == iconImage.GetMaskBlue())
        continue;
      result.SetRGB(px, py, r, g, b);
      result.SetAlpha(px, py, wxALPHA_OPAQUE);
    }

  const wxColour back = window->GetBackgroundColour();
  wxBitmap letterBitmap(wq + 4, height);
  {
    // The inner block ends the DC's life, and with it the selection of the bitmap, before the
    // bitmap is converted to an image.
    wxMemoryDC dc(letterBitmap);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    dc.SetFont(window->GetFont());
    dc.SetTextForeground(window->GetForegroundColour());
    // Not negative, as the height is at least hq + 1.
    dc.DrawText(label, 0, (height - hq - 1) / 2);
  }
  const wxImage letterImage = letterBitmap.ConvertToImage();
  const int left = icon.GetWidth();
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < letterImage.GetWidth(); ++px) {
      const unsigned char r = letterImage.GetRed(px, py), g = letterImage.GetGreen(px, py),
                          b = letterImage.GetBlue(px, py);
      // Only exact background pixels are left transparent. Smoothed letter edges keep their blend
      // with this background, so the image has to be made again when the window's colours change.
      if (r == back.Red() && g == back.Green() && b == back.Blue()) continue;
      result.SetRGB(left + px, py, r, g, b);
      result.SetAlpha(left + px, py, wxALPHA_OPAQUE);
    }
  image = result;
  return true;
}

bool MakeDriveButtonBitmap(wxBitmap& bitmap, const wxString& letter, const wxIcon& icon,
                           wxWindow* window) {
  wxImage image;
  if (!MakeDriveButtonImage(image, letter, icon, window)) return false;
  bitmap = wxBitmap(image);
  return bitmap.IsOk();
}
