// The program's X pixmap handler: pixmaps made by ImageMagick read to the
// very pixels and transparency ImageMagick reads from them (the toolkit's
// own handler cannot be the measure: its reading of a file copies
// overlapping memory, even of a good one), the
// handler put in the toolkit's place once, and hostile texts (what makes
// the toolkit's decoder read past its buffer, headers lying about their
// size or their colour table) refused with the picture left alone.
#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/mstream.h>

#include <cstring>
#include <string>

#include "filesystem/fs_test_util.h"
#include "formats/imagehandlers.h"
#include "formats/xpmhandler.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::read_file;
using pvx_test::shell_quote;
using pvx_test::system_bounded;
using pvx_test::TempDir;

bool LoadWith(wxImageHandler& handler, const std::string& bytes, wxImage& image) {
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  return handler.LoadFile(&image, stream, false);
}

bool SamePixels(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize() || a.HasMask() != b.HasMask() || a.HasAlpha() != b.HasAlpha())
    return false;
  if (a.HasMask() && (a.GetMaskRed() != b.GetMaskRed() || a.GetMaskGreen() != b.GetMaskGreen() ||
                      a.GetMaskBlue() != b.GetMaskBlue()))
    return false;
  return memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3) == 0;
}

// The picture against ImageMagick's RGBA bytes of it: each opaque pixel's
// colour, and each transparent one masked. Empty when they agree, else the
// first pixel that differs.
std::string Differences(const wxImage& image, const std::string& rgba) {
  const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
  if (rgba.size() != pixels * 4) return "ImageMagick has " + std::to_string(rgba.size()) + " bytes";
  for (size_t i = 0; i < pixels; ++i) {
    const int x = int(i % size_t(image.GetWidth())), y = int(i / size_t(image.GetWidth()));
    const auto* p = reinterpret_cast<const unsigned char*>(rgba.data()) + i * 4;
    const bool transparent = p[3] == 0;
    const bool same = transparent ? image.IsTransparent(x, y)
                                  : !image.IsTransparent(x, y) && image.GetRed(x, y) == p[0] &&
                                        image.GetGreen(x, y) == p[1] && image.GetBlue(x, y) == p[2];
    if (!same) return "pixel " + std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}

int XpmHandlersInstalled() {
  int count = 0;
  for (wxObject* object : wxImage::GetHandlers())
    if (static_cast<wxImageHandler*>(object)->GetType() == wxBITMAP_TYPE_XPM) ++count;
  return count;
}

}  // namespace

TEST(XpmHandler, MagickPixmapsReadAsMagickReadsThem) {
  struct Case {
    const char* what;
    const char* arguments;
    wxSize size;
  };
  const Case cases[] = {
      {"two colours", "-size 5x3 xc:red -fill blue -draw 'point 0,0'", wxSize(5, 3)},
      {"one pixel", "-size 1x1 xc:lime", wxSize(1, 1)},
      // 256 colours: two characters a pixel.
      {"two characters a pixel", "-size 256x2 gradient:black-white", wxSize(256, 2)},
      {"transparent pixels", "-size 6x4 xc:none -fill green -draw 'rectangle 1,1 3,2'",
       wxSize(6, 4)},
      // Colours without a name: the toolkit's table of names is not
      // ImageMagick's ("navy" differs).
      {"wide and flat", "-size 300x1 xc:'#123456' -fill yellow -draw 'point 299,0'",
       wxSize(300, 1)},
  };
  TempDir dir;
  CXpmHandler handler;
  for (const Case& c : cases) {
    const std::string file = dir.file("a.xpm"), raw = dir.file("a.rgba");
    ASSERT_EQ(
        system_bounded("convert " + std::string(c.arguments) + " " + shell_quote(file) +
                       " && convert " + shell_quote(file) + " -depth 8 rgba:" + shell_quote(raw)),
        0)
        << c.what;
    wxImage image;
    ASSERT_TRUE(LoadWith(handler, read_file(file), image)) << c.what;
    EXPECT_EQ(image.GetSize(), c.size) << c.what;
    EXPECT_EQ(Differences(image, read_file(raw)), "") << c.what;
  }
}

TEST(XpmHandler, TakesTheToolkitsPlaceOnceAndLoadsByTheImage) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
  ASSERT_NE(wxImage::FindHandler(wxBITMAP_TYPE_XPM), nullptr);
  RegisterProgramImageHandlers();
  RegisterProgramImageHandlers();
  wxImageHandler* handler = wxImage::FindHandler(wxBITMAP_TYPE_XPM);
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->IsKindOf(wxCLASSINFO(CXpmHandler)));
  EXPECT_EQ(XpmHandlersInstalled(), 1);
  EXPECT_EQ(wxImage::FindHandler(wxString("xpm"), wxBITMAP_TYPE_ANY), handler);

  // A file of any type finds it by its first line; one not closed is
  // refused by every handler, with nothing shown of it.
  TempDir dir;
  ASSERT_EQ(system_bounded("convert -size 4x2 xc:red " + shell_quote(dir.file("a.xpm"))), 0);
  wxImage image;
  ASSERT_TRUE(image.LoadFile(dir.file("a.xpm"), wxBITMAP_TYPE_ANY));
  EXPECT_EQ(image.GetSize(), wxSize(4, 2));
  EXPECT_EQ(image.GetRed(3, 1), 255);
  const std::string open = "/* XPM */\nstatic char *p[] = {\n\"4 2 1 1\",\n\"a c red\",\n\"aaaa";
  wxMemoryInputStream stream(open.data(), open.size());
  wxLogNull quiet;
  wxImage refused;
  EXPECT_FALSE(refused.LoadFile(stream, wxBITMAP_TYPE_ANY));
  EXPECT_FALSE(refused.IsOk());
}

TEST(XpmHandler, HostileTextsRefusedWithThePictureLeftAlone) {
  const std::string good =
      "/* XPM */\nstatic const char *p[] = {\n\"2 2 2 1\",\n\"a c #FF0000\",\n\"b c None\",\n"
      "\"ab\",\n\"ba\"};\n";
  CXpmHandler handler;
  wxImage before;
  ASSERT_TRUE(LoadWith(handler, good, before));
  ASSERT_EQ(before.GetSize(), wxSize(2, 2));
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"no strings", "/* XPM */\nstatic char *p[] = { 0 };\n", ""},
      // Where the toolkit's decoder reads past the end of its buffer.
      {"comment not closed", "/* XPM */\nstatic char *p[] = {\n/* columns rows", ""},
      {"comment not closed after the pixels", good + "/* the end", ""},
      {"string not closed", good.substr(0, good.size() - 6), ""},
      {"single quote at the end", good + "'", ""},
      // Counts the lines do not hold.
      {"cut in the colours", good.substr(0, good.find("\"b c")), ""},
      {"fewer rows than the height",
       "/* XPM */\nstatic char *p[] = {\n\"1 3 1 1\",\n\"a c red\",\n\"a\",\n\"a\"};\n", ""},
      {"rows shorter than the width",
       "/* XPM */\nstatic char *p[] = {\n\"4 1 1 1\",\n\"a c red\",\n\"aa\"};\n", ""},
      {"colour line shorter than its key",
       "/* XPM */\nstatic char *p[] = {\n\"1 1 2 20\",\n\"\",\n\"b\",\n"
       "\"aaaaaaaaaaaaaaaaaaaa\"};\n",
       ""},
      {"too many characters a pixel",
       "/* XPM */\nstatic char *p[] = {\n\"1 1 1 40\",\n\"a c red\",\n\"a\"};\n", ""},
      {"a million colours of one line",
       "/* XPM */\nstatic char *p[] = {\n\"1 1 1000000 1\",\n\"a c red\",\n\"a\"};\n", ""},
      {"zero width", "/* XPM */\nstatic char *p[] = {\n\"0 1 1 1\",\n\"a c red\",\n\"\"};\n", ""},
      {"number beyond any picture",
       "/* XPM */\nstatic char *p[] = {\n\"99999999999999999999 1 1 1\",\n\"a c red\"};\n", ""},
      // Beyond the program's limit: refused before memory is taken, with
      // the reason.
      {"larger than the limit",
       "/* XPM */\nstatic char *p[] = {\n\"40000 30000 1 1\",\n\"a c red\",\n\"a\"};\n",
       "The picture is too large (40000 x 30000 pixels)."},
      {"one side beyond the limit",
       "/* XPM */\nstatic char *p[] = {\n\"70000 1 1 1\",\n\"a c red\",\n\"a\"};\n",
       "The picture is too large (70000 x 1 pixels)."},
  };
  for (const Case& c : cases) {
    wxImage image = before;
    EXPECT_FALSE(LoadWith(handler, c.text, image)) << c.what;
    EXPECT_TRUE(SamePixels(image, before)) << c.what;
    EXPECT_EQ(GetLastImageLoadError(), wxString(c.error)) << c.what;
  }
  // Comments between the lines are passed over, and a text of many of
  // them takes no longer than its length: 300,000 of them read at once.
  std::string comments;
  for (int i = 0; i < 300000; ++i) comments += "/**/";
  std::string commented = good;
  commented.insert(good.find("\"ab\""), comments);
  wxImage read;
  ASSERT_TRUE(LoadWith(handler, commented, read));
  EXPECT_TRUE(SamePixels(read, before));
  // The bytes after a NUL are no part of the text, as for the decoder.
  std::string cut = good;
  cut[good.find("\"ba\"")] = '\0';
  wxImage image;
  EXPECT_FALSE(LoadWith(handler, cut, image));
}
