/*
 * Checks text formatters on plain values and drawing helpers by the pixels they leave. The drawing
 * tests select a bitmap into a memory DC, clear it to white, call the helper and take the bitmap
 * out of the DC again before they read it. That order matters, since a bitmap should not be read
 * while a DC still holds it. The zoom commands are checked through update events, comparing the
 * returned state with the one stored in the event.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/event.h>

#include "helpers/drawtext.h"
#include "helpers/drawutil.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

TEST(DrawText, Formatters) {
  // The opening mark decides the closing one, and the third argument is put in front of both. A
  // '<' has no partner here and is closed with a question mark.
  EXPECT_EQ(QuoteString("txt", '(', " "), " (txt)");
  EXPECT_EQ(QuoteString("a", '<'), "<a?");
  EXPECT_EQ(QuoteString("a", '['), "[a]");
  EXPECT_EQ(QuoteString("a", '"'), "\"a\"");
  EXPECT_EQ(FormatLabelValue("Size", "3 KB"), "Size:\t3 KB");
  EXPECT_EQ(FormatLabelValue("a", "b", "%s=%s"), "a=b");
  // The position counts from zero, so 2 is shown as 3; a negative one is shown as a dash.
  EXPECT_EQ(FormatPositionOfTotal(2, 10), "3/10");
  EXPECT_EQ(FormatPositionOfTotal(-1, 0), "-/0");
  EXPECT_EQ(FormatGmtOffset(0), "GMT+00:00:00");
  // The offset is given in seconds west of Greenwich, so the sign turns round: 18000 seconds are
  // five hours and print as -05. In the next line -5405 seconds print as +01:30:05.
  EXPECT_EQ(FormatGmtOffset(18000), "GMT-05:00:00");
  EXPECT_EQ(FormatGmtOffset(-3600 - 1800 - 5), "GMT+01:30:05");
  float f = 0;
  // Parsing stops at the first character that does not belong to the number, so the trailing x
  // does no harm; text without a leading number fails.
  EXPECT_TRUE(ParseFloat("2.5e1x", f));
  EXPECT_FLOAT_EQ(f, 25.0f);
  EXPECT_FALSE(ParseFloat("abc", f));

  wxArrayString zooms;
  AppendZoomPercentages(zooms, true);
  // Stops the test on a wrong count, because the fixed indexes below would otherwise read past the
  // end.
  ASSERT_EQ(zooms.size(), 23u);
  EXPECT_EQ(zooms[0], "10%");
  EXPECT_EQ(zooms[18], "100%");
  EXPECT_EQ(zooms[22], "200%");
  zooms.clear();
  AppendZoomPercentages(zooms, false);
  EXPECT_EQ(zooms[19], "110");

  EXPECT_EQ(PathFormatFromSeparator('/'), wxPATH_UNIX);
  EXPECT_EQ(PathFormatFromSeparator('\\'), wxPATH_DOS);
  EXPECT_EQ(PathFormatFromSeparator(':'), wxPATH_NATIVE);
  wxString path = "a/b/c";
  // A separator of 0 stands for the backslash.
  SlashesToSeparator(path, 0);
  EXPECT_EQ(path, "a\\b\\c");
  path = "a/b";
  SlashesToSeparator(path, '|');
  EXPECT_EQ(path, "a|b");

  wxString text = "abc";
  wxStringBuffer* buffer = NewStringBuffer(text, 10);
  EXPECT_EQ(wxString(static_cast<wxChar*>(*buffer)), "abc");
  wxStrcpy(static_cast<wxChar*>(*buffer), "xyz12");
  // wxStringBuffer writes back to its string in the destructor, so the text has its new value only
  // after this delete.
  delete buffer;
  EXPECT_EQ(text, "xyz12");

  EXPECT_EQ(FormatColourAsText(wxColour(255, 0, 0), true), "red");
  EXPECT_EQ(FormatColourAsText(wxColour(255, 0, 0), false), "rgb(255, 0, 0)");
  // A colour without a name falls back to the rgb form even when names are wanted.
  EXPECT_EQ(FormatColourAsText(wxColour(1, 2, 3), true), "rgb(1, 2, 3)");

  const wxDateTime date(15, wxDateTime::Mar, 2021, 13, 5, 0);
  EXPECT_TRUE(FormatDateTimeLong(date, false).Contains("2021"));
  EXPECT_GT(FormatDateTimeLong(date, true).length(), FormatDateTimeLong(date, false).length());
  const wxString day = FormatDayDate(1, date, false, true);
  // 15 March 2021 was a Monday. The last argument alone decides about the "Today: " in front.
  EXPECT_TRUE(day.StartsWith("Today: Monday ")) << day;
  EXPECT_TRUE(FormatDayDate(1, date, false, false).StartsWith("Monday "));
}

TEST(DrawText, ZoomCommands) {
  // The range is 10 to 400. Zooming in is off at 400 and on at 399, zooming out is off at 10 and
  // on at 11. The 100 percent command is checked and disabled when the zoom is already there, and
  // an unrelated id comes back enabled.
  struct Case {
    int id, current;
    bool enabled, checked;
  } cases[] = {
      {wxID_ZOOM_100, 100, false, true}, {wxID_ZOOM_100, 50, true, false},
      {wxID_ZOOM_IN, 400, false, false}, {wxID_ZOOM_IN, 399, true, false},
      {wxID_ZOOM_OUT, 10, false, false}, {wxID_ZOOM_OUT, 11, true, false},
      {wxID_OPEN, 100, true, false},
  };
  for (const Case& c : cases) {
    wxUpdateUIEvent event(c.id);
    EXPECT_EQ(UpdateZoomCommandUI(event, ZoomRange{10, 400, c.current}), c.enabled) << c.id;
    EXPECT_EQ(event.GetEnabled(), c.enabled);
    EXPECT_EQ(event.GetChecked(), c.checked);
  }
}

namespace {

// Columns of the bitmap where any pixel is not white.
int InkWidth(const wxBitmap& bitmap) {
  // The result is the rightmost dark column plus one: ink up to column 9 gives 10, a blank bitmap
  // gives 0. The limit of 128 leaves out the pale edge pixels of smoothed text.
  const wxImage image = bitmap.ConvertToImage();
  int right = 0;
  for (int x = 0; x < image.GetWidth(); ++x)
    for (int y = 0; y < image.GetHeight(); ++y)
      if (image.GetRed(x, y) < 128) right = x + 1;
  return right;
}

}  // namespace

TEST(DrawText, TextInRectIsCutWithTheDotsThatFit) {
  wxBitmap bitmap(200, 30);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.SetTextForeground(*wxBLACK);
  const int dots = dc.GetTextExtent("...").x;
  const int one = dc.GetTextExtent(".").x;
  ASSERT_GT(dots, 2);

  dc.Clear();
  // One pixel less than three dots need, so fewer must be drawn.
  DrawTextInRect(dc, "a rather long piece of text", wxRect(0, 0, dots - 1, 30), 0);
  dc.SelectObject(wxNullBitmap);
  EXPECT_LE(InkWidth(bitmap), dots - 1);
  EXPECT_GT(InkWidth(bitmap), 0);  // some dots, not all three

  dc.SelectObject(bitmap);
  dc.Clear();
  DrawTextInRect(dc, "long text", wxRect(0, 0, one - 1, 30), 0);
  dc.SelectObject(wxNullBitmap);
  EXPECT_EQ(InkWidth(bitmap), 0);  // nothing fits

  dc.SelectObject(bitmap);
  dc.Clear();
  const int w = dc.GetTextExtent("ab").x;
  DrawTextInRect(dc, "ab", wxRect(0, 0, 150, 30), wxALIGN_RIGHT);
  dc.SelectObject(wxNullBitmap);
  // Two pixels of slack, since a glyph may leave a little space at its right side.
  EXPECT_GE(InkWidth(bitmap), 150 - 2);
  EXPECT_LE(InkWidth(bitmap), 150);
  (void)w;
}

TEST(DrawText, DisabledBitmapAndFills) {
  wxImage image(2, 1);
  image.SetRGB(0, 0, 0, 0, 0);
  image.SetRGB(1, 0, 255, 0, 255);
  image.SetMaskColour(255, 0, 255);
  const wxImage grey = MakeDisabledBitmap(wxBitmap(image), 192).ConvertToImage();
  // Black at a brightness of 192 becomes 115, which is 60 percent of 192 without the fraction.
  EXPECT_EQ(grey.GetRed(0, 0), 115);
  EXPECT_EQ(grey.GetGreen(0, 0), 115);
  EXPECT_TRUE(grey.IsTransparent(1, 0));  // the mask colour is left alone

  wxBitmap bitmap(20, 20);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  FillRectangle(dc, wxRect(2, 2, 5, 5), *wxBLUE);
  // The seed lies outside the blue square, which covers 2 to 6 in both directions. The fill
  // spreads over the white and stops at the blue, so (4, 4) keeps its colour.
  EXPECT_TRUE(FloodFillAt(dc, wxPoint(15, 15), *wxRED));
  dc.SelectObject(wxNullBitmap);
  const wxImage out = bitmap.ConvertToImage();
  EXPECT_EQ(out.GetBlue(4, 4), 255);
  EXPECT_EQ(out.GetRed(4, 4), 0);
  EXPECT_EQ(out.GetRed(15, 15), 255);
  EXPECT_EQ(out.GetBlue(15, 15), 0);
}
