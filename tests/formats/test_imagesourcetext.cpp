// The source text of X bitmaps and X pixmaps: files made by netpbm and
// ImageMagick read from their text, our text read back by those tools to
// the same pixels, a pixmap too small for any fixed share of bytes per
// pixel written whole, and texts that do not parse (truncated, lying about
// their size) refused with the picture left alone.
#include <gtest/gtest.h>

#include <wx/imagxpm.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "formats/imagesourcetext.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::command_output;
using pvx_test::read_file;
using pvx_test::shell_quote;
using pvx_test::system_bounded;
using pvx_test::TempDir;
using pvx_test::write_file;

wxString TextOf(const std::string& bytes) { return wxString::FromUTF8(bytes.data(), bytes.size()); }

// ImageMagick's count of pixels that differ between two pictures.
std::string Differing(const std::string& a, const std::string& b) {
  return command_output("compare -metric AE " + shell_quote(a) + " " + shell_quote(b) +
                        " null: 2>&1");
}

}  // namespace

TEST(ImageSourceText, NetpbmBitmapsBothWays) {
  ASSERT_TRUE(pvx_test::have_tool("pbmtoxbm") && pvx_test::have_tool("xbmtopbm"));
  TempDir dir;
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir.path()) +
                           " && convert -size 13x6 xc:white -fill black -draw 'line 0,0 12,5' "
                           "-draw 'point 12,0' pbm:a.pbm && pbmtoxbm a.pbm > a.xbm"),
            0);
  wxImage image;
  ASSERT_TRUE(ReadImageSourceText(TextOf(read_file(dir.file("a.xbm"))), wxBITMAP_TYPE_XBM, &image));
  EXPECT_EQ(image.GetSize(), wxSize(13, 6));
  EXPECT_EQ(image.GetRed(0, 0), 0);
  EXPECT_EQ(image.GetRed(0, 5), 255);
  EXPECT_EQ(image.GetRed(12, 5), 0);
  EXPECT_EQ(image.GetRed(12, 0), 0);

  // Our text of the picture, turned a quarter: netpbm reads the turn.
  wxString text;
  const wxImage turned = image.Rotate90(true);
  ASSERT_TRUE(WriteImageSourceText(turned, wxBITMAP_TYPE_XBM, dir.file("b.xbm"), &text));
  EXPECT_NE(text.Find("b_xbm_width 6"), wxNOT_FOUND) << text;
  write_file(dir.file("b.xbm"), std::string(text.utf8_str()));
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir.path()) +
                           " && xbmtopbm b.xbm > b.pbm && convert a.pbm -rotate 90 c.pbm"),
            0);
  EXPECT_EQ(Differing(dir.file("b.pbm"), dir.file("c.pbm")), "0");

  // Typed on one line, as C allows: the bytes begin on the brace's line.
  ASSERT_TRUE(ReadImageSourceText(
      "#define b_width 16\n#define b_height 2\nstatic char b_bits[] = {0xff,0x01,0x00,0x80};\n",
      wxBITMAP_TYPE_XBM, &image));
  EXPECT_EQ(image.GetRed(0, 0), 0);
  EXPECT_EQ(image.GetRed(8, 0), 0);
  EXPECT_EQ(image.GetRed(9, 0), 255);
  EXPECT_EQ(image.GetRed(15, 1), 0);
}

TEST(ImageSourceText, MagickPixmapsBothWaysAndSmallOnesWrittenWhole) {
  TempDir dir;
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir.path()) +
                           " && convert -size 5x3 xc:red -fill blue -draw 'point 0,0' "
                           "-fill lime -draw 'point 4,2' a.xpm"),
            0);
  wxImage image;
  ASSERT_TRUE(ReadImageSourceText(TextOf(read_file(dir.file("a.xpm"))), wxBITMAP_TYPE_XPM, &image));
  ASSERT_EQ(image.GetSize(), wxSize(5, 3));
  EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)), *wxBLUE);
  EXPECT_EQ(wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1)), *wxRED);
  EXPECT_EQ(image.GetGreen(4, 2), 255);

  wxString text;
  ASSERT_TRUE(WriteImageSourceText(image, wxBITMAP_TYPE_XPM, dir.file("b.xpm"), &text));
  write_file(dir.file("b.xpm"), std::string(text.utf8_str()));
  EXPECT_EQ(Differing(dir.file("a.xpm"), dir.file("b.xpm")), "0");

  // Two by two pixels of three colours: the header and the colour table
  // alone are many times ten bytes a pixel, and all of it is there.
  wxImage small(2, 2);
  small.SetRGB(0, 0, 255, 0, 0);
  small.SetRGB(1, 1, 0, 0, 255);
  ASSERT_TRUE(WriteImageSourceText(small, wxBITMAP_TYPE_XPM, "s.xpm", &text));
  EXPECT_GT(text.length(), 10u * 4 + 1);
  wxImage back;
  ASSERT_TRUE(ReadImageSourceText(text, wxBITMAP_TYPE_XPM, &back));
  ASSERT_EQ(back.GetSize(), wxSize(2, 2));
  EXPECT_EQ(back.GetRed(0, 0), 255);
  EXPECT_EQ(back.GetBlue(1, 1), 255);
  EXPECT_EQ(back.GetRed(1, 0) + back.GetGreen(1, 0) + back.GetBlue(1, 0), 0);
}

TEST(ImageSourceText, TextsThatDoNotParseLeaveThePictureAlone) {
  const std::string xpm =
      "/* XPM */\nstatic const char *p[] = {\n\"2 2 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n"
      "\"ab\",\n\"ba\"};\n";
  wxImage good;
  ASSERT_TRUE(ReadImageSourceText(TextOf(xpm), wxBITMAP_TYPE_XPM, &good));
  ASSERT_EQ(good.GetSize(), wxSize(2, 2));
  struct Case {
    const char* what;
    std::string text;
    int type;
  };
  const Case cases[] = {
      {"empty", "", wxBITMAP_TYPE_XPM},
      {"no array", "/* XPM */ nothing here", wxBITMAP_TYPE_XPM},
      {"cut in the pixels", xpm.substr(0, xpm.find("\"ba\"")), wxBITMAP_TYPE_XPM},
      // A header asking for a billion pixels of a text of a hundred bytes:
      // refused before the decoder takes memory for them.
      {"lying size",
       "/* XPM */\nstatic const char *p[] = {\n\"40000 30000 1 1\",\n\"a c #FF0000\",\n\"a\"};\n",
       wxBITMAP_TYPE_XPM},
      {"too many colours",
       "/* XPM */\nstatic const char *p[] = {\n\"1 1 900000 1\",\n\"a c #FF0000\",\n\"a\"};\n",
       wxBITMAP_TYPE_XPM},
      // What the toolkit's decoder would read past its buffer for.
      {"comment not closed", xpm.substr(0, xpm.find("\"2 2")) + "/* open", wxBITMAP_TYPE_XPM},
      {"string not closed", xpm.substr(0, xpm.size() - 5), wxBITMAP_TYPE_XPM},
      {"quote at the end", xpm + "'", wxBITMAP_TYPE_XPM},
      {"fewer lines than colours",
       "/* XPM */\nstatic const char *p[] = {\n\"1 1 3 1\",\n\"a c #FF0000\",\n\"a\"};\n",
       wxBITMAP_TYPE_XPM},
      {"rows shorter than the width",
       "/* XPM */\nstatic const char *p[] = {\n\"9 2 1 1\",\n\"a c #FF0000\",\n\"a\",\n\"a\"};\n",
       wxBITMAP_TYPE_XPM},
      {"xbm without bits", "#define a_width 8\n#define a_height 2\n", wxBITMAP_TYPE_XBM},
      {"xbm cut", "#define a_width 16\n#define a_height 2\nstatic char a_bits[] = {0x01,",
       wxBITMAP_TYPE_XBM},
      {"another type", xpm, wxBITMAP_TYPE_PNG},
  };
  for (const Case& c : cases) {
    wxImage image = good;
    EXPECT_FALSE(ReadImageSourceText(TextOf(c.text), c.type, &image)) << c.what;
    EXPECT_TRUE(image.IsSameAs(good)) << c.what;
  }
  EXPECT_FALSE(IsXpmTextDecodable("", 0));
  EXPECT_TRUE(IsXpmTextDecodable(xpm.data(), xpm.size()));
}
