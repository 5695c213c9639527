// The X bitmap and SGI RGB readers and the X bitmap writer, against netpbm
// and ImageMagick, on the cases their file layouts make hard, and on
// truncated and crafted files.
#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "formats/imagehandlers.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::command_output;
using pvx_test::read_file;
using pvx_test::shell_quote;
using pvx_test::system_bounded;
using pvx_test::TempDir;
using pvx_test::write_file;

std::string XbmText(const wxImage& image) {
  wxMemoryOutputStream out;
  EXPECT_TRUE(WriteXbmImage(image, out));
  std::string text(out.GetSize(), '\0');
  out.CopyTo(&text[0], text.size());
  return text;
}

wxImage Pixels(int w, int h, const std::vector<unsigned>& colours) {
  wxImage image(w, h, false);
  for (int i = 0; i < w * h; ++i) {
    const unsigned c = colours[size_t(i) % colours.size()];
    image.SetRGB(i % w, i / w, (c >> 16) & 255, (c >> 8) & 255, c & 255);
  }
  return image;
}

bool ReadXbm(const std::string& text, wxImage& image) {
  return ReadXbmImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), image);
}

bool ReadSgi(const std::string& bytes, wxImage& image, wxString* error = nullptr) {
  return ReadSgiImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error);
}

// The pixels of a netpbm file as ImageMagick reads them, as "r,g,b" words.
std::string MagickPixels(const std::string& path) {
  return command_output("convert " + shell_quote(path) +
                        " -depth 8 txt:- | tail -n +2 | "
                        "sed 's/.*(\\([0-9]*\\),\\([0-9]*\\),\\([0-9]*\\).*/\\1,\\2,\\3/'");
}

std::string OurPixels(const wxImage& image) {
  std::string out;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      out += std::to_string(image.GetRed(x, y)) + "," + std::to_string(image.GetGreen(x, y)) + "," +
             std::to_string(image.GetBlue(x, y)) + "\n";
  return out;
}

}  // namespace

TEST(XbmWriter, BitsRowsAndTheClosingLine) {
  // 8 x 1, black first: bits 0, 2, 4, 6 set.
  EXPECT_EQ(XbmText(Pixels(8, 1, {0x000000, 0xFFFFFF})),
            "#define xbm_width 8\r\n#define xbm_height 1\r\n"
            "static unsigned char xbm_bits[] = {\r\n0x55\r\n};\r\n");
  // Nine pixels wide: two bytes a row, only bit 0 of the second used.
  const std::string nine = XbmText(Pixels(9, 1, {0x000000}));
  EXPECT_NE(nine.find("0xff, 0x01\r\n};"), std::string::npos) << nine;
  // Twelve bytes a line, the last byte without ", ".
  const std::string wide = XbmText(Pixels(104, 1, {0x000000}));
  EXPECT_NE(wide.find("0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, \r\n"
                      "0xff\r\n};\r\n"),
            std::string::npos)
      << wide;
}

TEST(XbmWriter, TwoColoursByZeroChannelsOthersByBrightness) {
  // Yellow on white: a zero channel makes it dark, brightness 226 notwithstanding.
  EXPECT_NE(XbmText(Pixels(2, 1, {0xFFFF00, 0xFFFFFF})).find("0x01\r\n"), std::string::npos);
  // Light grey on white: no dark pixel at all.
  EXPECT_NE(XbmText(Pixels(2, 1, {0xC8C8C8, 0xFFFFFF})).find("0x00\r\n"), std::string::npos);
  // Three colours: the weighted test, 128 light and 127 dark.
  EXPECT_NE(XbmText(Pixels(3, 1, {0x808080, 0x7F7F7F, 0xFFFFFF})).find("0x02\r\n"),
            std::string::npos);
}

TEST(XbmWriter, TheIdentifierFromTheFileName) {
  wxImage image = Pixels(1, 1, {0});
  image.SetOption("FileName", "/some/where/my image(1).png");
  EXPECT_EQ(XbmIdentifier(image), "my_image_1__xbm");
  EXPECT_NE(XbmText(image).find("#define my_image_1__xbm_width 1\r\n"), std::string::npos);
}

TEST(XbmReader, NetpbmFilesBothWays) {
  TempDir dir;
  ASSERT_TRUE(pvx_test::have_tool("pbmtoxbm") && pvx_test::have_tool("xbmtopbm"));
  // netpbm's picture read by us.
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir.path()) +
                           " && convert -size 21x9 xc:white -fill black -draw 'line 0,0 20,8' "
                           "-draw 'point 20,0' pbm:a.pbm && pbmtoxbm a.pbm > a.xbm"),
            0);
  wxImage image;
  ASSERT_TRUE(ReadXbm(read_file(dir.file("a.xbm")), image));
  EXPECT_EQ(image.GetWidth(), 21);
  EXPECT_EQ(image.GetHeight(), 9);
  EXPECT_EQ(OurPixels(image), MagickPixels(dir.file("a.pbm")));
  ASSERT_TRUE(image.HasPalette());
  unsigned char r, g, b;
  ASSERT_TRUE(image.GetPalette().GetRGB(0, &r, &g, &b));
  EXPECT_EQ(r + g + b, 0);
  ASSERT_TRUE(image.GetPalette().GetRGB(1, &r, &g, &b));
  EXPECT_EQ(r + g + b, 3 * 255);
  // Ours read by netpbm: the same picture comes back.
  write_file(dir.file("b.xbm"), XbmText(image));
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir.path()) + " && xbmtopbm b.xbm > b.pbm"), 0);
  EXPECT_EQ(command_output("compare -metric AE " + shell_quote(dir.file("a.pbm")) + " " +
                           shell_quote(dir.file("b.pbm")) + " null: 2>&1"),
            "0");
}

TEST(XbmReader, BytesBeginAfterTheBraceOnItsLineToo) {
  // netpbm's picture with its first row of bytes moved up to the brace's
  // line, as C allows: the same pixels as netpbm's own file.
  TempDir dir;
  ASSERT_TRUE(pvx_test::have_tool("pbmtoxbm"));
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir.path()) +
                           " && convert -size 21x9 xc:white -fill black -draw 'line 0,0 20,8' "
                           "pbm:a.pbm && pbmtoxbm a.pbm > a.xbm && sed -e '/{$/N' -e 's/{\\n/{/' "
                           "a.xbm > b.xbm"),
            0);
  const std::string joined = read_file(dir.file("b.xbm"));
  ASSERT_NE(joined.find("= { 0x"), std::string::npos) << joined;
  wxImage image;
  ASSERT_TRUE(ReadXbm(joined, image));
  EXPECT_EQ(OurPixels(image), MagickPixels(dir.file("a.pbm")));

  // Hand-written files: the declaration and a hot spot are no bytes, even
  // where "char" begins like a hex number.
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"bytes on the brace's line",
       "#define a_width 16\n#define a_height 2\nstatic char a_bits[] = { 0x01,\n0x80, 0xff, 0x00 "
       "};\n"},
      {"all on one line",
       "#define a_width 16\n#define a_height 2\nstatic char a_bits[] = {0x01,0x80,0xff,0x00};\n"},
      {"declaration starting like a number",
       "#define a_width 16\n#define a_height 2\nchar a_bits[] =\n{ 0x01, 0x80,\n 0xff, 0x00 };\n"},
      {"hot spot",
       "#define a_width 16\n#define a_height 2\n#define a_x_hot 3\n#define a_y_hot 1\n"
       "static unsigned char a_bits[] = {\n 0x01, 0x80, 0xff, 0x00 };\n"},
  };
  for (const Case& c : cases) {
    wxImage bits;
    ASSERT_TRUE(ReadXbm(c.text, bits)) << c.what;
    ASSERT_EQ(bits.GetSize(), wxSize(16, 2)) << c.what;
    std::string rows;
    for (int y = 0; y < 2; ++y, rows += '|')
      for (int x = 0; x < 16; ++x) rows += bits.GetRed(x, y) ? '.' : '#';
    EXPECT_EQ(rows, "#..............#|########........|") << c.what;
  }
}

TEST(XbmReader, RefusesWhatIsNotWhole) {
  wxImage image;
  const std::string head = "#define a_width 16\n#define a_height 2\nstatic char a_bits[] = {\n";
  EXPECT_TRUE(ReadXbm(head + "0x01, 0x02,\n0x03, 0x04 };\n", image));
  EXPECT_EQ(image.GetRed(0, 0), 0);
  EXPECT_EQ(image.GetRed(1, 0), 255);
  // Surplus bytes are ignored; too few fail.
  EXPECT_TRUE(ReadXbm(head + "1,2,3,4,5,6};\n", image));
  EXPECT_FALSE(ReadXbm(head + "0x01, 0x02, 0x03};\n", image));
  // No size, a zero size, a size beyond the numbers allowed, a size the text
  // cannot hold.
  EXPECT_FALSE(ReadXbm("#define a_width\n#define a_height 2\n0,0,0,0\n", image));
  EXPECT_FALSE(ReadXbm("#define a_width 0\n#define a_height 2\n0,0\n", image));
  EXPECT_FALSE(ReadXbm("#define a_width 99999999999999999999\n#define a_height 1\n0\n", image));
  EXPECT_FALSE(ReadXbm("#define a_width 65535\n#define a_height 65535\n0,0\n", image));
  EXPECT_FALSE(ReadXbm("", image));
  // A comment first: the handler does not take it.
  CXbmHandler handler;
  const std::string comment = "/* a */\n" + head + "1,2,3,4};";
  wxMemoryInputStream stream(comment.data(), comment.size());
  EXPECT_FALSE(handler.CanRead(stream));
}

TEST(SgiReader, NetpbmAndMagickFilesVerbatimAndRunLength) {
  TempDir dir;
  ASSERT_TRUE(pvx_test::have_tool("pnmtosgi"));
  // A picture with rows that differ, so that the bottom-up order shows.
  ASSERT_EQ(
      system_bounded(
          "cd " + shell_quote(dir.path()) +
          " && convert -size 37x11 gradient:red-blue -fill green -draw 'point 3,1' "
          "-depth 8 ppm:c.ppm && convert -size 9x5 gradient:white-black -depth 8 pgm:g.pgm && "
          "pnmtosgi -verbatim c.ppm > c.rgb && pnmtosgi -rle c.ppm > cr.rgb && "
          "pnmtosgi -rle g.pgm > gr.rgb && "
          "convert -size 6x3 xc:'rgba(10,200,30,0.5)' -depth 8 sgi:a.sgi"),
      0);
  for (const char* name : {"c.rgb", "cr.rgb"}) {
    wxImage image;
    ASSERT_TRUE(ReadSgi(read_file(dir.file(name)), image)) << name;
    EXPECT_FALSE(image.HasAlpha());
    EXPECT_EQ(OurPixels(image), MagickPixels(dir.file("c.ppm"))) << name;
  }
  wxImage grey;
  ASSERT_TRUE(ReadSgi(read_file(dir.file("gr.rgb")), grey));
  EXPECT_EQ(OurPixels(grey), MagickPixels(dir.file("g.pgm")));
  wxImage rgba;
  ASSERT_TRUE(ReadSgi(read_file(dir.file("a.sgi")), rgba));
  ASSERT_TRUE(rgba.HasAlpha());
  EXPECT_EQ(rgba.GetGreen(2, 1), 200);
  EXPECT_NEAR(rgba.GetAlpha(2, 1), 128, 1);
  // The handler is found by the stream's first bytes.
  const std::string bytes = read_file(dir.file("cr.rgb"));
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  CSgiRgbHandler handler;
  EXPECT_TRUE(handler.CanRead(stream));
}

TEST(SgiReader, RefusesTruncatedAndCraftedFiles) {
  TempDir dir;
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir.path()) +
                           " && convert -size 40x20 plasma:fractal -seed 3 -depth 8 ppm:p.ppm && "
                           "pnmtosgi -verbatim p.ppm > v.rgb && pnmtosgi -rle p.ppm > r.rgb"),
            0);
  const std::string verbatim = read_file(dir.file("v.rgb"));
  const std::string rle = read_file(dir.file("r.rgb"));
  wxImage image;
  wxString error;
  ASSERT_TRUE(ReadSgi(verbatim, image));
  ASSERT_TRUE(ReadSgi(rle, image));
  // Every cut short fails: no picture of leftover memory.
  for (size_t cut : {size_t(0), size_t(100), size_t(511), size_t(600), verbatim.size() - 1})
    EXPECT_FALSE(ReadSgi(verbatim.substr(0, cut), image)) << cut;
  for (size_t cut : {size_t(520), rle.size() / 2, rle.size() - 1})
    EXPECT_FALSE(ReadSgi(rle.substr(0, cut), image)) << cut;
  // A run-length table pointing past the end.
  std::string far = rle;
  far[512] = char(0x7F);
  EXPECT_FALSE(ReadSgi(far, image, &error));
  EXPECT_FALSE(error.empty());
  // A run that writes more than its row: a packet of 127 copies.
  std::string overlong = rle;
  const size_t start = size_t(uint8_t(rle[514])) << 8 | uint8_t(rle[515]);
  overlong[start] = 0x7F;
  EXPECT_FALSE(ReadSgi(overlong, image));
  // Two bytes a channel, a zero size, a picture larger than the limit.
  std::string wide = verbatim;
  wide[3] = 2;
  EXPECT_FALSE(ReadSgi(wide, image));
  std::string empty = verbatim;
  empty[6] = empty[7] = 0;
  EXPECT_FALSE(ReadSgi(empty, image));
  std::string huge = rle;
  huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
  EXPECT_FALSE(ReadSgi(huge, image, &error));
  EXPECT_NE(error.Find("too large"), wxNOT_FOUND) << error;
}

TEST(SgiReader, AnEmptyRunKeepsThePreviousRow) {
  // 2 x 2 grey, run-length: row 0 is "10 20", row 1's run ends at once.
  std::string file(512, '\0');
  file[0] = 0x01, file[1] = char(0xDA), file[2] = 1, file[3] = 1, file[5] = 2;
  file[7] = 2, file[9] = 2, file[11] = 1;
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  const uint32_t rows = 512 + 16;
  file += be32(rows) + be32(rows + 4) + be32(4) + be32(1);
  file += std::string{char(0x82), 10, 20, 0} + std::string(1, '\0');
  wxImage image;
  ASSERT_TRUE(ReadSgi(file, image));
  // Scan line 0 is the bottom row; the empty line 1 kept its values.
  EXPECT_EQ(image.GetRed(0, 1), 10);
  EXPECT_EQ(image.GetRed(1, 1), 20);
  EXPECT_EQ(image.GetRed(0, 0), 10);
  EXPECT_EQ(image.GetRed(1, 0), 20);
}
