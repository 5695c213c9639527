// Row colours, the pane colour switch to the custom scheme, font kinds and
// the percentage gauge drawn into memory.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "core/appdrawing.h"
#include "helpers/wx_test_app.h"

// Checks drawing helpers by their results: colours and font specifications are compared directly,
// while the drive button and the gauge are rendered into images whose pixels are then read.
// Nothing is shown on screen; the one frame created supplies the font for measuring and drawing.
// Options objects are built afresh in the tests that need them, so changes to colour schemes do
// not carry over.
PVX_WX_TEST_APP();

namespace {

TEST(AppDrawing, RowColours) {
  COptions options;
  ColorScheme scheme = options.schemes[0];
  wxColour text, back;
  // With just the last flag set, the row takes the second normal background, back1, and the normal
  // text colour.
  GetRowColours(text, back, false, false, true, scheme);
  EXPECT_EQ(text, scheme.normal.text);
  EXPECT_EQ(back, scheme.normal.back1);
  GetRowColours(text, back, true, true, false, scheme);
  EXPECT_EQ(text, scheme.selected.text);
  EXPECT_EQ(back, scheme.focus.back0);  // a set Focus background wins
  // An unset Focus background makes a focused, selected row fall back to the Selected one.
  scheme.focus.back0 = wxNullColour;
  GetRowColours(text, back, true, true, false, scheme);
  EXPECT_EQ(back, scheme.selected.back0);
}

TEST(AppDrawing, PaneColourGoesToTheCustomScheme) {
  COptions options;
  EXPECT_TRUE(ApplyPaneTextColour(options, *wxRED));
  EXPECT_EQ(options.schemeIndex, COLOR_SCHEME_CUSTOM);
  EXPECT_EQ(options.schemes[4].normal.text, *wxRED);
  // Besides the new text colour, the custom scheme in slot 4 holds the background of scheme 0, so
  // the switch changes the text and leaves the background as it was.
  EXPECT_EQ(options.schemes[4].normal.back0, options.schemes[0].normal.back0);
  EXPECT_TRUE(ApplyPaneTextColour(options, *wxGREEN));
  EXPECT_EQ(options.schemes[4].normal.text, *wxGREEN);
  // Under scheme 1 the call refuses, returns false and leaves the choice of scheme alone.
  options.schemeIndex = 1;
  EXPECT_FALSE(ApplyPaneTextColour(options, *wxBLUE));
  EXPECT_EQ(options.schemeIndex, 1);
}

TEST(AppDrawing, FontKindsAndFaces) {
  // The point size depends on both kind and screen width: kind 2 gives 8 points on a wide screen
  // and 6 on a narrow one.
  const struct {
    int kind;
    bool wide;
    int points;
    const char* face;
  } cases[] = {{1, false, 10, "Monospace"},
               {2, true, 8, "Monospace"},
               {2, false, 6, "Monospace"},
               {3, true, 10, "Monospace"},
               {4, true, 12, "Monospace"}};
  for (const auto& c : cases) {
    FixedFontSpec spec;
    ASSERT_TRUE(GetFixedFontSpec(c.kind, c.wide, spec));
    EXPECT_EQ(spec.pointSize, c.points) << c.kind;
    EXPECT_EQ(spec.face, c.face);
  }
  EXPECT_FALSE(IsWideScreenWidth(1152));
  EXPECT_TRUE(IsWideScreenWidth(1280));
  // A Windows face is replaced by a generic one, while a face without a mapping passes through
  // unchanged.
  EXPECT_EQ(MapFontFace("Microsoft Sans Serif"), "Sans");
  EXPECT_EQ(MapFontFace("DejaVu Serif"), "DejaVu Serif");
  for (int kind = 0; kind < 5; ++kind) {
    wxFont font;
    CreateFixedFont(font, kind);
    EXPECT_TRUE(font.IsOk()) << kind;
  }
  COptions* options = CreateOptions();
  EXPECT_EQ(options->fullScreenStyle, 24);
  EXPECT_EQ(options->tools[TOOL_IMAGE_VIEWER].parameters, "%1 /convert=%2 /silent");
  EXPECT_EQ(options->schemes[4].normal.text, options->schemes[0].normal.text);
  delete options;
}

// A drive button shows the volume's whole name beside its icon; the
// rightmost drawn column is past the name's width, never cut at one letter.
TEST(AppDrawing, DriveButtonHoldsTheWholeName) {
  wxFrame frame(nullptr, wxID_ANY, "t");
  wxBitmap iconBitmap(16, 16);
  {
    wxMemoryDC dc(iconBitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
  }
  wxIcon icon;
  icon.CopyFromBitmap(iconBitmap);
  for (const wxString& name : {wxString("C"), wxString("Filesystem"), wxString("backup copy")}) {
    wxImage image;
    ASSERT_TRUE(MakeDriveButtonImage(image, name, icon, &frame)) << name;
    // Measured with the frame's own font, so the limits below follow the font of the machine
    // running the test.
    const int text = frame.GetTextExtent(name).x;
    EXPECT_GE(image.GetWidth(), 16 + text) << name;
    // The scan starts at column 16, past the icon, so the icon's own opaque pixels cannot pass for
    // text. If no text was drawn the value stays -1 and the check fails.
    int rightmost = -1;
    for (int x = 16; x < image.GetWidth(); ++x)
      for (int y = 0; y < image.GetHeight(); ++y)
        if (image.GetAlpha(x, y) == wxALPHA_OPAQUE) rightmost = x;
    // Three quarters leaves room for blank edges and soft pixels: for a name 80 wide, an opaque
    // pixel must lie beyond column 76.
    EXPECT_GT(rightmost, 16 + text * 3 / 4) << name;
  }
  // A very long name is shortened, not drawn across the whole bar.
  wxImage image;
  ASSERT_TRUE(MakeDriveButtonImage(image, wxString(60, 'W'), icon, &frame));
  EXPECT_LT(image.GetWidth(), 16 + frame.GetTextExtent(wxString(60, 'W')).x / 2);
}

TEST(AppDrawing, GaugeFillsAndHandlesAnEmptyRange) {
  wxBitmap bitmap(100, 10);
  wxMemoryDC dc(bitmap);
  DrawPercentGauge(dc, wxSize(100, 10), 50, 100, *wxRED, *wxBLUE, nullptr);
  // The bitmap is taken out of the DC before it is converted, and selected again before the next
  // drawing.
  dc.SelectObject(wxNullBitmap);
  wxImage image = bitmap.ConvertToImage();
  // Half of 100 columns is filled, so x = 2 is in the red part and x = 97 in the blue. Both points
  // keep clear of the border and the middle.
  EXPECT_EQ(image.GetRed(2, 1), 255);
  EXPECT_EQ(image.GetBlue(97, 1), 255);
  dc.SelectObject(bitmap);
  DrawPercentGauge(dc, wxSize(100, 10), 5, 0, *wxRED, *wxBLUE, nullptr);  // no division by 0
  dc.SelectObject(wxNullBitmap);
  image = bitmap.ConvertToImage();
  // With a range of 0 the gauge counts as empty: x = 2, red before, is now background.
  EXPECT_EQ(image.GetBlue(2, 1), 255);
}

}  // namespace
