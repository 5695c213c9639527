/*
 * Checks the font, colour and drawing helpers by reading back what they produce. Text results are
 * compared exactly, while drawings go into memory bitmaps that are turned into images and probed
 * pixel by pixel. Probes of drawn edges and letters use thresholds where smoothing may shift the
 * colour.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/palette.h>
#include <wx/settings.h>

#include "helpers/fontutil.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

TEST(FontUtil, FontsAndColourTexts) {
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  EXPECT_EQ(MakeGuiFont(false, false), gui);
  const wxFont dialog = MakeGuiFont(true, true);
  EXPECT_EQ(dialog.GetFaceName(), "Sans");
  EXPECT_EQ(dialog.GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(MakeGuiFont(false, true).GetWeight(), wxFONTWEIGHT_BOLD);

  EXPECT_EQ(FormatColourText(*wxBLACK), "rgb(0, 0, 0) black");
  EXPECT_EQ(FormatColourText(wxColour(1, 2, 3)), "rgb(1, 2, 3)");

  wxArrayString lines;
  ListPaletteColours(lines, wxPalette());
  EXPECT_TRUE(lines.empty());
  // One array per channel, read downwards: entry 0 is (255, 0, 0) and entry 1 is (1, 2, 3). Only
  // the first has a colour name to append.
  unsigned char r[] = {255, 1}, g[] = {0, 2}, b[] = {0, 3};
  ListPaletteColours(lines, wxPalette(2, r, g, b));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0:\trgb(255, 0, 0) red");
  EXPECT_EQ(lines[1], "1:\trgb(1, 2, 3)");

  wxColour text, back, back2;
  // A null pointer stands for a colour the caller does not want.
  GetDefaultColours(&text, &back, nullptr);
  EXPECT_EQ(text, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  EXPECT_EQ(back, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  EXPECT_FALSE(back2.IsOk());
}

TEST(FontUtil, Swatches) {
  wxBitmap swatch;
  ASSERT_TRUE(MakeColourSwatch(swatch, wxColour(0, 128, 0), wxDefaultSize, true));
  EXPECT_EQ(swatch.GetSize(), wxSize(16, 16));
  wxImage image = swatch.ConvertToImage();
  EXPECT_LT(image.GetRed(0, 8), 40);  // black frame
  // Green is the channel that tells frame from fill here: the fill is (0, 128, 0), so its red is
  // low as well.
  EXPECT_LT(image.GetGreen(0, 8), 40);
  EXPECT_EQ(image.GetGreen(8, 8), 128);
  EXPECT_FALSE(image.IsTransparent(8, 8));

  // An invalid colour paints nothing, and the size given replaces the default of 16 x 16.
  ASSERT_TRUE(MakeColourSwatch(swatch, wxColour(), wxSize(4, 3), false));
  image = swatch.ConvertToImage();
  EXPECT_EQ(image.GetSize(), wxSize(4, 3));
  EXPECT_TRUE(image.IsTransparent(2, 1));  // nothing painted: see-through magenta
  // See-through by alpha, never by a mask: the toolkit leaks what it makes
  // of a masked bitmap each time a combo box item shows one.
  EXPECT_EQ(swatch.GetMask(), nullptr);
  EXPECT_TRUE(image.HasAlpha());
}

TEST(FontUtil, OutlinedText) {
  wxBitmap bitmap(60, 30);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetTextForeground(*wxBLACK);
  dc.SetTextBackground(wxColour(255, 0, 0));
  DrawOutlinedText(dc, "H", wxPoint(10, 5), true);
  // The bitmap has to leave the DC before its pixels are read, so that the drawing is complete.
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  int outline = 0, ink = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 30; ++y) {
      // The outline takes the DC's text background, pure red. White paper also has high red, so
      // low green is needed to leave it out, and blended edge pixels may count as neither.
      if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60) ++outline;
      if (image.GetRed(x, y) < 60) ++ink;
    }
  EXPECT_GT(outline, 0);
  EXPECT_GT(ink, 0);
  EXPECT_EQ(dc.GetTextForeground(), *wxBLACK);  // restored

  // A bitmap font: 256 glyphs of 2 x 4; 'A' is black, everything else white.
  wxBitmap font(512, 4);
  {
    // The inner scope ends this DC before the font is used, because a bitmap may be selected into
    // one DC at a time.
    wxMemoryDC f(font);
    f.SetBackground(*wxWHITE_BRUSH);
    f.Clear();
    f.SetBrush(*wxBLACK_BRUSH);
    f.SetPen(*wxBLACK_PEN);
    // Glyph cells lie side by side by character code: 'A' is 65, so its cell starts at x = 130 and
    // is 2 wide.
    f.DrawRectangle('A' * 2, 0, 2, 4);
  }
  wxBitmap target(20, 4);
  wxMemoryDC out(target);
  out.SetBackground(*wxWHITE_BRUSH);
  out.Clear();
  // Each character advances 2 pixels, so the four start at x = 0, 2, 4 and 6. U+263A lies past the
  // 256 glyphs: it draws nothing but keeps its place, or the last 'A' would land at 4.
  DrawOutlinedText(out, wxString("xA") + wxUniChar(0x263A) + "A", wxPoint(0, 0), false, &font);
  out.SelectObject(wxNullBitmap);
  const wxImage glyphs = target.ConvertToImage();
  EXPECT_EQ(glyphs.GetRed(0, 1), 255);  // 'x'
  EXPECT_EQ(glyphs.GetRed(2, 1), 0);    // 'A'
  EXPECT_EQ(glyphs.GetRed(4, 1), 255);  // beyond the font: nothing
  EXPECT_EQ(glyphs.GetRed(6, 1), 0);    // 'A'
}
