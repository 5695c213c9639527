// The enhanced metafile's bitmaps, paths, clips, hatched brushes and dashed
// pens, written record by record and checked by the pixels drawn; the same
// drawings through the toolkit's SVG context, checked by xmllint and drawn
// by librsvg like the screen; bitmap records that lie about their parts
// draw nothing and stop nothing. Run-length bitmaps (every kind of run, runs
// past the row and the picture), JPEG and PNG bitmaps made by cjpeg and
// ImageMagick, and bitmaps whose colours index the palette.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <wx/dcsvg.h>

#include "filesystem/fs_test_util.h"
#include "formats/vectordrawing.h"
#include "helpers/wx_test_app.h"
#include "support/metafile_writer.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::EmfWriter;
using pvx_test::Words;

constexpr uint32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kYellow = 0x00FFFF;

wxVectorDrawing Loaded(const std::string& bytes) {
  wxVectorDrawing drawing;
  drawing.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return drawing;
}

wxImage Render(const std::string& bytes, wxSize size = wxSize(200, 100)) {
  const wxVectorDrawing drawing = Loaded(bytes);
  EXPECT_TRUE(drawing.IsOk());
  wxBitmap bitmap;
  EXPECT_TRUE(drawing.RenderToBitmap(bitmap, &size));
  return bitmap.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The colour a pixel is nearest to, by name, so that failures read well.
std::string Name(const wxColour& c) {
  const struct {
    const char* name;
    int r, g, b;
  } named[] = {{"red", 255, 0, 0},       {"green", 0, 255, 0},   {"blue", 0, 0, 255},
               {"white", 255, 255, 255}, {"black", 0, 0, 0},     {"yellow", 255, 255, 0},
               {"grey", 128, 128, 128},  {"pink", 255, 128, 128}};
  const char* best = "?";
  int bestDistance = 1 << 30;
  for (const auto& n : named) {
    const int d = std::abs(c.Red() - n.r) + std::abs(c.Green() - n.g) + std::abs(c.Blue() - n.b);
    if (d < bestDistance) bestDistance = d, best = n.name;
  }
  return bestDistance < 90 ? best : "mixed " + c.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
}

std::string NameAt(const wxImage& image, int x, int y) { return Name(At(image, x, y)); }

// A bitmap's header and colour table (for up to eight bits a pixel) and
// its rows, bottom row first unless `topDown`; pixels are 0x00RRGGBB or
// indices into the table.
struct Dib {
  std::string info, bits;
};
Dib MakeDib(int width, int height, int depth, const std::vector<uint32_t>& pixels,
            const std::vector<uint32_t>& table = {}, bool topDown = false, uint32_t compression = 0,
            const std::vector<uint32_t>& masks = {}) {
  Dib d;
  d.info = Words({40, width, topDown ? -height : height});
  pvx_test::PutLe(d.info, 1, 2);
  pvx_test::PutLe(d.info, uint32_t(depth), 2);
  d.info += Words({compression, 0, 0, 0, int64_t(table.size()), 0});
  for (uint32_t m : masks) pvx_test::PutLe(d.info, m, 4);
  for (uint32_t c : table) pvx_test::PutLe(d.info, c, 4);
  const size_t stride = (size_t(width) * depth + 31) / 32 * 4;
  for (int row = 0; row < height; ++row) {
    const int y = topDown ? row : height - 1 - row;
    std::string line(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y * width + x)];
      const size_t bit = size_t(x) * depth;
      if (depth < 8) {
        line[bit / 8] = char(uint8_t(line[bit / 8]) | uint8_t(p << (8 - depth - bit % 8)));
      } else {
        for (int i = 0; i < depth / 8; ++i) line[bit / 8 + size_t(i)] = char((p >> (8 * i)) & 0xFF);
      }
    }
    d.bits += line;
  }
  return d;
}

// Two by two: red, green over blue, white.
Dib Quad() { return MakeDib(2, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}); }

// StretchDIBits of the whole bitmap into the box, with the raster
// operation; the bitmap lies behind the fixed fields.
void StretchDib(EmfWriter& emf, const Dib& dib, int x, int y, int cx, int cy,
                uint32_t rop = 0x00CC0020, int srcW = 0, int srcH = 0, uint32_t usage = 0) {
  std::string fields = Words({0, 0, 0, 0, x, y, 0, 0});
  const std::string bmiBits = dib.info + dib.bits;
  int64_t w = srcW, h = srcH;
  if (!w) {
    uint32_t width = 0, height = 0;
    memcpy(&width, dib.info.data() + 4, 4);
    memcpy(&height, dib.info.data() + 8, 4);
    w = width, h = std::abs(int32_t(height));
  }
  fields += Words({w, h, 80, int64_t(dib.info.size()), 80 + int64_t(dib.info.size()),
                   int64_t(dib.bits.size()), usage, rop, cx, cy});
  emf.Raw(81, fields + bmiBits);
}

// The records copying from a device (BitBlt 76, StretchBlt 77, AlphaBlend
// 114, TransparentBlt 116): their fields up to the bitmap's, with the
// source's size for all but BitBlt.
void Blit(EmfWriter& emf, uint32_t type, const Dib& dib, int x, int y, int cx, int cy,
          uint32_t ropOrBlend, int srcW, int srcH) {
  const int64_t fixed = type == 76 ? 100 : 108;
  std::string fields = Words({0, 0, 0, 0, x, y, cx, cy, ropOrBlend, 0, 0});
  fields += Words({0x3F800000, 0, 0, 0x3F800000, 0, 0});  // the identity transform
  fields += Words({0xFFFFFF, 0, fixed, int64_t(dib.info.size()), fixed + int64_t(dib.info.size()),
                   int64_t(dib.bits.size())});
  if (type != 76) fields += Words({srcW, srcH});
  emf.Raw(type, fields + (dib.info.size() ? dib.info + dib.bits : std::string()));
}

void Fill(EmfWriter& emf, uint32_t index, uint32_t colour) {
  emf.Brush(index, colour);
  emf.Select(index);
  emf.Select(0x80000008);  // no outline
}

}  // namespace

// Bitmaps of every depth, through each record that carries one, land in
// their destination box stretched as asked; a negative width mirrors them.
TEST(EmfDrawing, BitmapsAreCopiedIntoTheirBoxes) {
  const Dib quad = Quad();
  const Dib paletted =
      MakeDib(2, 2, 8, {0, 1, 2, 3}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, true);
  const Dib mono = MakeDib(2, 2, 1, {1, 0, 0, 1}, {0x000000, 0xFFFFFF});
  const Dib masked = MakeDib(2, 2, 16, {0xF800, 0x07E0, 0x001F, 0xFFFF}, {}, false, 3,
                             {0xF800, 0x07E0, 0x001F});  // 5-6-5
  const Dib rgb32 = MakeDib(2, 2, 32, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  std::vector<uint32_t> blocks;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      blocks.push_back(y < 3 ? (x < 5 ? 0xFF0000 : 0x00FF00) : (x < 5 ? 0x0000FF : 0xFFFFFF));
  const Dib big = MakeDib(10, 6, 24, blocks);
  struct Case {
    const char* what;
    std::function<void(EmfWriter&)> write;
    const char* quadrants[4];  // top-left, top-right, bottom-left, bottom-right
  };
  const Case cases[] = {
      {"stretched 24-bit",
       [&](EmfWriter& e) { StretchDib(e, quad, 20, 20, 100, 60); },
       {"red", "green", "blue", "white"}},
      {"8-bit from the top",
       [&](EmfWriter& e) { StretchDib(e, paletted, 20, 20, 100, 60); },
       {"red", "green", "blue", "white"}},
      {"1-bit",
       [&](EmfWriter& e) { StretchDib(e, mono, 20, 20, 100, 60); },
       {"white", "black", "black", "white"}},
      {"16-bit masks",
       [&](EmfWriter& e) { StretchDib(e, masked, 20, 20, 100, 60); },
       {"red", "green", "blue", "white"}},
      {"32-bit",
       [&](EmfWriter& e) { StretchDib(e, rgb32, 20, 20, 100, 60); },
       {"red", "green", "blue", "white"}},
      {"mirrored",
       [&](EmfWriter& e) { StretchDib(e, quad, 120, 20, -100, 60); },
       {"green", "red", "white", "blue"}},
      {"StretchBlt",
       [&](EmfWriter& e) { Blit(e, 77, quad, 20, 20, 100, 60, 0x00CC0020, 2, 2); },
       {"red", "green", "blue", "white"}},
      {"SetDIBitsToDevice at its own size",
       [&](EmfWriter& e) {
         // Ten pixels a logical unit: the bitmap's 10 x 6 pixels cover 100 x 60.
         e.MapMode(8);
         e.WindowExt(20, 10);
         e.ViewportExt(200, 100);
         e.Raw(80, Words({0, 0, 0, 0, 2, 2, 0, 0, 10, 6, 76, int64_t(big.info.size()),
                          76 + int64_t(big.info.size()), int64_t(big.bits.size()), 0, 0, 6}) +
                       big.info + big.bits);
       },
       {"red", "green", "blue", "white"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmfWriter emf(200, 100);
    c.write(emf);
    const wxImage image = Render(emf.Bytes());
    EXPECT_EQ(NameAt(image, 45, 35), c.quadrants[0]);
    EXPECT_EQ(NameAt(image, 95, 35), c.quadrants[1]);
    EXPECT_EQ(NameAt(image, 45, 65), c.quadrants[2]);
    EXPECT_EQ(NameAt(image, 95, 65), c.quadrants[3]);
    EXPECT_EQ(NameAt(image, 10, 10), "white");
    EXPECT_EQ(NameAt(image, 150, 50), "white");
  }
}

// Copies that mix with what is below: a transparent colour lets it show,
// alpha blending mixes by the constant and the pixels' own opacity, and the
// pair of a mask's "and" and the picture's "or" draws only the picture.
TEST(EmfDrawing, CopiesMixWithWhatIsBelow) {
  const Dib quad = Quad();
  EmfWriter emf(200, 100);
  Fill(emf, 1, kYellow);
  emf.Rectangle(0, 0, 200, 100);
  // Green keyed out: the yellow below shows through the top-right quarter.
  Blit(emf, 116, quad, 0, 0, 60, 40, 0x00FF00, 2, 2);
  // Half of red over yellow: orange.
  const Dib red = MakeDib(1, 1, 24, {0xFF0000});
  Blit(emf, 114, red, 80, 0, 40, 40, 0x00800000, 1, 1);
  // 32-bit pixels of their own opacity: opaque blue, and one left clear.
  const Dib alpha = MakeDib(2, 1, 32, {0xFF0000FF, 0x00000000});
  Blit(emf, 114, alpha, 140, 0, 60, 40, 0x01FF0000, 2, 1);
  // A mask and its picture: black where the shape is, white elsewhere,
  // then the shape's colours on black.
  StretchDib(emf, MakeDib(2, 1, 24, {0x000000, 0xFFFFFF}), 0, 60, 100, 40, 0x008800C6);
  StretchDib(emf, MakeDib(2, 1, 24, {0x0000FF, 0x000000}), 0, 60, 100, 40, 0x00EE0086);
  const wxImage image = Render(emf.Bytes());
  EXPECT_EQ(NameAt(image, 15, 10), "red");
  EXPECT_EQ(NameAt(image, 45, 10), "yellow");
  const wxColour orange = At(image, 100, 20);
  EXPECT_NEAR(orange.Red(), 255, 4);
  EXPECT_NEAR(orange.Green(), 128, 6);
  EXPECT_NEAR(orange.Blue(), 0, 4);
  EXPECT_EQ(NameAt(image, 155, 20), "blue");
  EXPECT_EQ(NameAt(image, 185, 20), "yellow");
  EXPECT_EQ(NameAt(image, 25, 80), "blue");
  EXPECT_EQ(NameAt(image, 75, 80), "yellow");
}

// Bitmap records that lie about where their parts are, or ask for more
// than there is, draw nothing; the records after them are drawn.
TEST(EmfDrawing, BitmapRecordsThatLieDrawNothingAndStopNothing) {
  const Dib quad = Quad();
  auto stretch = [&](int64_t offInfo, int64_t infoSize, int64_t offBits, int64_t bitsSize,
                     const std::string& tail) {
    std::string f = Words({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, offInfo, infoSize, offBits, bitsSize, 0,
                           0x00CC0020, 100, 100});
    return f + tail;
  };
  const std::string both = quad.info + quad.bits;
  const int64_t infoSize = int64_t(quad.info.size()), bitsSize = int64_t(quad.bits.size());
  std::string huge = quad.info;
  huge[4] = huge[5] = huge[6] = 0x7F;  // 2 billion pixels wide
  std::string deep = quad.info;
  deep[14] = 7;  // 7 bits a pixel
  // Run-length rows from the top down are no bitmap.
  std::string runLength = MakeDib(2, 2, 8, {0, 1, 2, 3}, {0, 0, 0, 0}, true).info;
  runLength[16] = 1;
  const struct {
    const char* what;
    std::string payload;
  } cases[] = {
      {"header past the record", stretch(80, 4000, 80 + infoSize, bitsSize, both)},
      {"rows past the record", stretch(80, infoSize, 80 + infoSize, 4000, both)},
      {"offset wrapping around", stretch(0xFFFFFFF0, infoSize, 80 + infoSize, bitsSize, both)},
      {"offset into the fixed fields", stretch(0, infoSize, 80 + infoSize, bitsSize, both)},
      {"rows too few", stretch(80, infoSize, 80 + infoSize, bitsSize - 4, both)},
      {"too many pixels", stretch(80, infoSize, 80 + infoSize, bitsSize, huge + quad.bits)},
      {"no such depth", stretch(80, infoSize, 80 + infoSize, bitsSize, deep + quad.bits)},
      {"run-length rows from the top", stretch(80, 56, 136, 8, runLength + std::string(8, '\0'))},
      {"header cut short", stretch(80, 20, 100, bitsSize, both)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EmfWriter emf(200, 100);
    emf.Raw(81, c.payload);
    Fill(emf, 1, kBlue);
    emf.Rectangle(150, 0, 200, 50);
    const wxImage image = Render(emf.Bytes());
    EXPECT_EQ(NameAt(image, 10, 10), "white");
    EXPECT_EQ(NameAt(image, 175, 25), "blue");
  }
}

// A path is recorded, not drawn, until it is filled or stroked: its lines,
// curves and closed shapes in one outline, open figures closed by the fill.
TEST(EmfDrawing, PathsAreFilledAndStroked) {
  EmfWriter emf(200, 100);
  Fill(emf, 1, kRed);
  emf.Pen(2, kBlue, 4);
  // A triangle of lines, filled: nothing shows before FillPath.
  emf.Raw(59, "");
  emf.MoveTo(10, 90);
  emf.LineTo(50, 10);
  emf.LineTo(90, 90);  // left open: the fill closes it
  emf.Raw(60, "");
  emf.Raw(62, Words({0, 0, 0, 0}));
  // A box and an ellipse in one path, stroked and filled, with the outline.
  emf.Select(2);
  emf.Raw(59, "");
  emf.Rectangle(110, 10, 150, 50);
  emf.Record(42, {160, 10, 195, 50});
  emf.Raw(60, "");
  emf.Raw(63, Words({0, 0, 0, 0}));
  // An open curve, stroked only: a line, not an area.
  emf.Raw(59, "");
  emf.MoveTo(110, 90);
  emf.Raw(5, Words({0, 0, 0, 0, 3, 130, 60, 170, 60, 190, 90}));  // PolyBezierTo
  emf.Raw(60, "");
  emf.Raw(64, Words({0, 0, 0, 0}));
  // A path given up draws nothing.
  emf.Raw(59, "");
  emf.Rectangle(0, 0, 200, 100);
  emf.Raw(68, "");
  const wxImage image = Render(emf.Bytes());
  EXPECT_EQ(NameAt(image, 50, 70), "red");
  EXPECT_EQ(NameAt(image, 50, 95), "white");  // below the closing line
  EXPECT_EQ(NameAt(image, 15, 30), "white");  // outside the triangle
  EXPECT_EQ(NameAt(image, 130, 30), "red");
  EXPECT_EQ(NameAt(image, 110, 30), "blue");  // the outline
  EXPECT_EQ(NameAt(image, 177, 30), "red");
  EXPECT_EQ(NameAt(image, 160, 30), "blue");
  EXPECT_EQ(NameAt(image, 150, 75), "white");  // under the curve: not filled
  // The curve passes the middle of its control points' row at three quarters.
  bool curve = false;
  for (int y = 60; y < 80; ++y) curve = curve || NameAt(image, 150, y) == "blue";
  EXPECT_TRUE(curve);
}

// Clips: a rectangle the drawing is cut to, one cut out of it, a path's
// area, a region of rectangles; saving and restoring the state takes the
// clip along; an empty region clears it.
TEST(EmfDrawing, ClipsCutWhatIsDrawnAfterThem) {
  auto whole = [](EmfWriter& e, uint32_t colour, uint32_t index) {
    Fill(e, index, colour);
    e.Rectangle(0, 0, 200, 100);
  };
  EmfWriter emf(200, 100);
  emf.Record(33, {});                // SaveDC
  emf.Record(30, {10, 10, 90, 90});  // IntersectClipRect
  emf.Record(29, {40, 40, 60, 60});  // ExcludeClipRect
  whole(emf, kRed, 1);
  emf.Record(34, {0xFFFFFFFF});  // RestoreDC: no clip again
  // A triangle's path as the clip.
  emf.Raw(59, "");
  emf.MoveTo(100, 90);
  emf.LineTo(150, 10);
  emf.LineTo(199, 90);
  emf.Raw(61, "");
  emf.Raw(60, "");
  emf.Record(67, {5});  // SelectClipPath, replacing
  Fill(emf, 2, kGreen);
  emf.Rectangle(100, 0, 200, 100);
  // A region of two rectangles replaces it.
  std::string region = Words({32, 1, 2, 32, 100, 0, 200, 10});
  region += Words({100, 0, 120, 5, 180, 0, 200, 5});
  emf.Raw(75, Words({int64_t(region.size()), 5}) + region);
  Fill(emf, 3, kBlue);
  emf.Rectangle(100, 0, 200, 100);
  emf.Raw(75, Words({0, 5}));  // the whole picture again
  Fill(emf, 4, kYellow);
  emf.Rectangle(0, 95, 50, 100);
  const wxImage image = Render(emf.Bytes());
  EXPECT_EQ(NameAt(image, 20, 20), "red");
  EXPECT_EQ(NameAt(image, 50, 50), "white");  // cut out
  EXPECT_EQ(NameAt(image, 5, 5), "white");    // outside
  EXPECT_EQ(NameAt(image, 95, 50), "white");
  EXPECT_EQ(NameAt(image, 150, 60), "green");
  EXPECT_EQ(NameAt(image, 110, 30), "white");  // beside the triangle
  EXPECT_EQ(NameAt(image, 110, 2), "blue");
  EXPECT_EQ(NameAt(image, 190, 2), "blue");
  EXPECT_EQ(NameAt(image, 150, 2), "white");  // between the region's two
  EXPECT_EQ(NameAt(image, 25, 98), "yellow");
}

// A hatched brush draws its lines in its colour; on an opaque background
// the gaps take the background colour, on a transparent one what is below
// shows. Dashed pens leave gaps of their style's length: a one-pixel
// pen's in pixels, a wide geometric pen's in its widths.
TEST(EmfDrawing, HatchesAndDashesLeaveTheirGaps) {
  EmfWriter emf(200, 100);
  emf.Select(0x80000008);
  emf.Record(39, {1, 2, kBlue, 0});  // horizontal hatch
  emf.Select(1);
  emf.Record(25, {kYellow});  // SetBkColor
  emf.Rectangle(0, 0, 50, 50);
  emf.Record(18, {1});               // transparent
  emf.Record(39, {2, 2, kBlue, 1});  // vertical hatch
  emf.Select(2);
  emf.Rectangle(50, 0, 100, 50);
  emf.Pen(3, kRed, 1);
  emf.Record(38, {4, 1, 1, 0, kRed});  // a dashed pen of one pixel
  emf.Select(4);
  emf.MoveTo(0, 70);
  emf.LineTo(200, 70);
  // Geometric, four wide, dash-dot: 12 on, 4 off, 4 on, 4 off.
  emf.Raw(95, Words({5, 0, 0, 0, 0, 0x00010003, 4, 0, kGreen, 0, 0}));
  emf.Select(5);
  emf.MoveTo(0, 90);
  emf.LineTo(200, 90);
  const wxImage image = Render(emf.Bytes());
  auto count = [&](int x0, int y0, int x1, int y1, const char* name) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += NameAt(image, x, y) == name;
    return n;
  };
  EXPECT_GT(count(5, 5, 45, 45, "blue"), 100);
  EXPECT_GT(count(5, 5, 45, 45, "yellow"), 800);
  EXPECT_EQ(count(5, 5, 45, 45, "white"), 0);
  EXPECT_GT(count(55, 5, 95, 45, "blue"), 100);
  EXPECT_GT(count(55, 5, 95, 45, "white"), 800);
  EXPECT_EQ(count(55, 5, 95, 45, "yellow"), 0);
  // Rows of the hatch are horizontal in the first box, columns in the second.
  int rows = 0, columns = 0;
  for (int y = 5; y < 45; ++y) rows += count(5, y, 45, y + 1, "blue") == 40;
  for (int x = 55; x < 95; ++x) columns += count(x, 5, x + 1, 45, "blue") == 40;
  EXPECT_GE(rows, 4);
  EXPECT_GE(columns, 4);
  // The dashes: runs along each line, their gaps in the background colour
  // (white, which is also what is below).
  // A line along a row of pixel edges is smoothed over both rows.
  auto runs = [&](int y) {
    std::vector<int> lengths;
    int run = 0;
    for (int x = 0; x < 200; ++x) {
      if (NameAt(image, x, y) != "white") {
        ++run;
      } else if (run) {
        lengths.push_back(run);
        run = 0;
      }
    }
    return lengths;
  };
  const std::vector<int> thin = runs(70);
  ASSERT_GE(thin.size(), 6u);
  EXPECT_NEAR(thin[1], 18, 2);
  const std::vector<int> wide = runs(90);
  ASSERT_GE(wide.size(), 10u);
  EXPECT_NEAR(wide[2], 12, 2);
  EXPECT_NEAR(wide[3], 4, 2);
}

// All of it through the toolkit's SVG context: xmllint takes the file,
// librsvg draws it as the screen does (within the edges' smoothing), and
// its rectangular clips are exact.
TEST(EmfDrawing, SvgExportDrawsTheSame) {
  EmfWriter emf(200, 100);
  StretchDib(emf, Quad(), 0, 0, 60, 40);
  emf.Record(30, {70, 0, 130, 50});
  Fill(emf, 1, kRed);
  emf.Record(42, {60, 0, 140, 60});  // an ellipse cut by the clip
  emf.Raw(75, Words({0, 5}));
  emf.Select(0x80000008);
  emf.Record(39, {2, 2, kBlue, 4});  // cross hatch on yellow
  emf.Select(2);
  emf.Record(25, {kYellow});
  emf.Rectangle(150, 0, 200, 50);
  emf.Raw(59, "");
  emf.MoveTo(10, 95);
  emf.LineTo(60, 55);
  emf.LineTo(110, 95);
  emf.Raw(61, "");
  emf.Raw(60, "");
  Fill(emf, 3, kGreen);
  emf.Raw(62, Words({0, 0, 0, 0}));
  emf.Record(38, {4, 1, 1, 0, kBlue});
  emf.Select(4);
  emf.MoveTo(120, 80);
  emf.LineTo(199, 80);
  // Geometric and four wide: dashes of 12, gaps of 4.
  emf.Raw(95, Words({5, 0, 0, 0, 0, 0x00010001, 4, 0, kGreen, 0, 0}));
  emf.Select(5);
  emf.MoveTo(120, 65);
  emf.LineTo(199, 65);
  const wxVectorDrawing drawing = Loaded(emf.Bytes());
  ASSERT_TRUE(drawing.IsOk());

  pvx_test::TempDir dir;
  const std::string svg = dir.file("all.svg"), png = dir.file("all.png");
  {
    wxSVGFileDC dc(wxString::FromUTF8(svg), 200, 100, 96);
    dc.SetBitmapHandler(new wxSVGBitmapEmbedHandler);
    const wxRect whole(0, 0, 200, 100);
    drawing.Play(dc, &whole);
    ASSERT_TRUE(dc.IsOk());
  }
  EXPECT_EQ(pvx_test::system_bounded(("xmllint --noout '" + svg + "'").c_str()), 0);
  ASSERT_EQ(
      pvx_test::system_bounded(("rsvg-convert -b white -o '" + png + "' '" + svg + "'").c_str()),
      0);
  wxImage drawn;
  ASSERT_TRUE(drawn.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
  const wxImage shown = Render(emf.Bytes());
  ASSERT_GE(drawn.GetWidth(), 199);
  ASSERT_GE(drawn.GetHeight(), 99);
  int differing = 0, compared = 0;
  for (int y = 0; y < 99; ++y)
    for (int x = 0; x < 199; ++x) {
      if ((x >= 148 && y < 52) || (y >= 62 && y <= 83 && x >= 118)) continue;
      ++compared;
      const wxColour a = At(drawn, x, y), b = At(shown, x, y);
      if (std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
              std::abs(a.Blue() - b.Blue()) >
          96)
        ++differing;
    }
  // Hatches and dashes are patterns of both libraries' own phase: their
  // boxes are compared by the share of each colour instead.
  EXPECT_LT(differing, compared / 40) << differing << " of " << compared;
  for (const wxImage* image : {static_cast<const wxImage*>(&drawn), &shown}) {
    SCOPED_TRACE(image == &drawn ? "svg" : "screen");
    EXPECT_EQ(NameAt(*image, 10, 10), "red");
    EXPECT_EQ(NameAt(*image, 50, 30), "white");
    EXPECT_EQ(NameAt(*image, 100, 30), "red");
    EXPECT_EQ(NameAt(*image, 65, 30), "white");  // the ellipse beyond the clip
    EXPECT_EQ(NameAt(*image, 60, 85), "green");
    // The hatch's lines (smoothed over two pixels in the SVG) on yellow.
    int lines = 0, yellow = 0;
    for (int y = 5; y < 45; ++y)
      for (int x = 155; x < 195; ++x) {
        const std::string name = NameAt(*image, x, y);
        yellow += name == "yellow";
        lines += name != "yellow" && name != "white";
      }
    EXPECT_GT(lines, 150);
    EXPECT_GT(yellow, 600);
    // Dashes of 18 and gaps of 6 (yellow: the background colour set).
    int dash = 0;
    for (int x = 120; x < 199; ++x) {
      const wxColour c = At(*image, x, 80);
      dash += c.Blue() > c.Red() + 60;
    }
    EXPECT_GT(dash, 30);
    EXPECT_LT(dash, 75);
    std::vector<int> runs{0};
    for (int x = 120; x < 199; ++x) {
      if (NameAt(*image, x, 65) == "green")
        ++runs.back();
      else if (runs.back())
        runs.push_back(0);
    }
    ASSERT_GE(runs.size(), 4u);
    EXPECT_NEAR(runs[1], 12, 2);
  }
}

namespace {

// The colours of the run-length and palette tests by letter: red, green,
// blue, white, black (K), grey (E); yellow (Y) is the background, which
// shows where a bitmap leaves its pixels clear.
const std::vector<uint32_t> kLetterTable = {0xFF0000, 0x00FF00, 0x0000FF,
                                            0xFFFFFF, 0x000000, 0x808080};
std::string Letter(const std::string& name) {
  if (name == "red") return "R";
  if (name == "green") return "G";
  if (name == "blue") return "B";
  if (name == "white") return "W";
  if (name == "black") return "K";
  if (name == "grey") return "E";
  if (name == "yellow") return "Y";
  return "?";
}

// A 4 x 2 bitmap of the compression and the rows' bytes, stretched over a
// yellow picture of 200 x 100 (each pixel 50 x 50); its pixels read back as
// letters, top row first, the rows parted by "/".
std::string DrawnLetters(const Dib& dib, uint32_t usage = 0,
                         const std::function<void(EmfWriter&)>& before = nullptr) {
  EmfWriter emf(200, 100);
  Fill(emf, 1, kYellow);
  emf.Rectangle(0, 0, 200, 100);
  if (before) before(emf);
  StretchDib(emf, dib, 0, 0, 200, 100, 0x00CC0020, 0, 0, usage);
  const wxImage image = Render(emf.Bytes());
  std::string letters;
  for (int y = 0; y < 2; ++y) {
    if (y) letters += "/";
    for (int x = 0; x < 4; ++x) letters += Letter(NameAt(image, 25 + 50 * x, 25 + 50 * y));
  }
  return letters;
}

Dib RunLengthDib(int depth, const std::string& rows, int width = 4, int height = 2) {
  Dib d = MakeDib(width, height, depth, std::vector<uint32_t>(size_t(width * height), 0),
                  kLetterTable, false, depth == 8 ? 1 : 2);
  // The header's image size is the runs' length.
  const uint32_t length = uint32_t(rows.size());
  memcpy(&d.info[20], &length, 4);
  d.bits = rows;
  return d;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(char(v));
  return out;
}

}  // namespace

// Run-length rows, bottom row first: encoded and absolute runs (odd counts
// padded, and in 4 bits a pixel taken by turns from the byte), ends of line
// and of bitmap, deltas; pixels passed over stay clear. A run past its row
// stops at the row's end instead of going on into the next, one past the
// picture stops the bitmap, and runs that end early keep what they gave.
TEST(EmfDrawing, RunLengthBitmapsDrawEveryKindOfRun) {
  const struct {
    const char* what;
    int depth;
    std::string rows;
    const char* letters;
  } cases[] = {
      {"encoded runs", 8, Bytes({4, 0, 0, 0, 2, 1, 2, 2, 0, 1}), "GGBB/RRRR"},
      {"absolute run of an odd count", 8, Bytes({0, 3, 2, 3, 4, 0, 1, 5, 0, 0, 4, 1, 0, 1}),
       "GGGG/BWKE"},
      {"delta", 8, Bytes({1, 0, 0, 2, 2, 1, 1, 2, 0, 1}), "YYYB/RYYY"},
      {"end of line early", 8, Bytes({2, 0, 0, 0, 1, 1, 0, 1}), "GYYY/RRYY"},
      {"end of bitmap early", 8, Bytes({4, 3, 0, 1, 4, 0}), "YYYY/WWWW"},
      {"run past the row", 8, Bytes({10, 0, 0, 0, 1, 2, 0, 1}), "BYYY/RRRR"},
      {"absolute run past the row", 8, Bytes({0, 6, 1, 1, 1, 1, 2, 2, 0, 0, 1, 3, 0, 1}),
       "WYYY/GGGG"},
      {"delta past the picture", 8, Bytes({4, 0, 0, 2, 0, 5, 4, 1, 0, 1}), "YYYY/RRRR"},
      {"runs ending without their end", 8, Bytes({4, 1}), "YYYY/GGGG"},
      {"absolute run cut short", 8, Bytes({0, 4, 2, 3}), "YYYY/BWYY"},
      {"4 bits, encoded run of an odd count", 4, Bytes({3, 0x12, 1, 0x30, 0, 0, 4, 0x45, 0, 1}),
       "KEKE/GBGW"},
      {"4 bits, absolute run of an odd count", 4,
       Bytes({0, 3, 0x34, 0x50, 1, 0x00, 0, 0, 0, 4, 0x01, 0x23, 0, 1}), "RGBW/WKER"},
      {"4 bits, absolute run cut short", 4, Bytes({0, 8, 0x12}), "YYYY/GBYY"},
      {"indices past the table are black", 8, Bytes({4, 9, 0, 1}), "YYYY/KKKK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DrawnLetters(RunLengthDib(c.depth, c.rows)), c.letters);
  }
  // Rows that ask for more than the picture may hold draw nothing: a
  // bitmap of 2 billion pixels in a few bytes.
  Dib huge = RunLengthDib(8, Bytes({4, 0, 0, 1}));
  huge.info[4] = huge.info[5] = huge.info[6] = 0x7F;
  EXPECT_EQ(DrawnLetters(huge), "YYYY/YYYY");
}

// A bitmap whose colour table holds indices into the palette (the usage
// DIB_PAL_COLORS): the default palette's colours, then a palette the file
// makes, selects and changes; a palette deleted leaves the default.
TEST(EmfDrawing, PaletteIndexBitmapsTakeThePalettesColours) {
  const auto paletted = [](std::initializer_list<int> indices, const std::string& rows,
                           uint32_t compression = 0) {
    Dib d;
    d.info = Words({40, 4, 2});
    pvx_test::PutLe(d.info, 1, 2);
    pvx_test::PutLe(d.info, 8, 2);
    d.info += Words({compression, int64_t(rows.size()), 0, 0, int64_t(indices.size()), 0});
    for (int i : indices) pvx_test::PutLe(d.info, uint32_t(i), 2);
    while (d.info.size() % 4) d.info.push_back('\0');
    d.bits = rows;
    return d;
  };
  // Plain rows of 4 bytes, bottom row first: 0 1 2 3 under 3 2 1 0.
  const std::string rows = Bytes({0, 1, 2, 3, 3, 2, 1, 0});
  // The default palette: black 0, red 13, green 14, blue 16, white 19.
  EXPECT_EQ(DrawnLetters(paletted({13, 14, 16, 19}, rows), 1), "WBGR/RGBW");
  EXPECT_EQ(DrawnLetters(paletted({13, 14, 16, 19}, Bytes({4, 1, 0, 0, 4, 3, 0, 1}), 1), 1),
            "WWWW/GGGG");
  const auto palette = [](EmfWriter& e) {
    // Palette 3 of four entries (red, green, blue, flags): black, grey,
    // white, red; entry 3 then set to blue.
    e.Raw(49, Words({3}) + Bytes({0,   3, 4,   0,   0,   0, 0,   0, 128, 128,
                                  128, 0, 255, 255, 255, 0, 255, 0, 0,   0}));
    e.Raw(48, Words({3}));
    e.Raw(50, Words({3, 3, 1}) + Bytes({0, 0, 255, 0}));
  };
  EXPECT_EQ(DrawnLetters(paletted({0, 1, 2, 3}, rows), 1, palette), "BWEK/KEWB");
  // Past the palette's end: black. Colours of the table's own (usage 0)
  // ignore the palette.
  EXPECT_EQ(DrawnLetters(paletted({9, 9, 9, 9}, rows), 1, palette), "KKKK/KKKK");
  const Dib direct = MakeDib(4, 2, 8, {0, 1, 2, 3, 3, 2, 1, 0}, kLetterTable);
  EXPECT_EQ(DrawnLetters(direct, 0, palette), "RGBW/WBGR");
  const auto deleted = [&](EmfWriter& e) {
    palette(e);
    e.Record(40, {3});
  };
  EXPECT_EQ(DrawnLetters(paletted({13, 14, 16, 19}, rows), 1, deleted), "WBGR/RGBW");
  // Neither colours nor palette indices: nothing drawn.
  EXPECT_EQ(DrawnLetters(direct, 2), "YYYY/YYYY");
}

namespace {

// A 16 x 16 picture of four quarters (red, lime above blue, white) as
// ImageMagick writes it, as a PNG or through cjpeg as a JPEG.
std::string Quarters(pvx_test::TempDir& dir, bool jpeg) {
  const std::string ppm = dir.file("quarters.ppm"), out = dir.file(jpeg ? "q.jpg" : "q.png");
  const std::string draw =
      "convert -size 16x16 xc:white -fill red -draw 'rectangle 0,0 7,7' "
      "-fill lime -draw 'rectangle 8,0 15,7' -fill blue -draw "
      "'rectangle 0,8 7,15' ";
  const std::string command = jpeg ? draw + "ppm:'" + ppm + "' && cjpeg -quality 95 -sample 1x1 '" +
                                         ppm + "' > '" + out + "'"
                                   : draw + "png:'" + out + "'";
  EXPECT_EQ(pvx_test::system_bounded(command.c_str()), 0) << command;
  return pvx_test::read_file(out);
}

// The file as the rows of a bitmap of the width and height the header says.
Dib Embedded(const std::string& file, bool jpeg, int width = 16, int height = 16) {
  Dib d;
  d.info = Words({40, width, height});
  pvx_test::PutLe(d.info, 1, 2);
  pvx_test::PutLe(d.info, 0, 2);
  d.info += Words({jpeg ? 4 : 5, int64_t(file.size()), 0, 0, 0, 0});
  d.bits = file;
  return d;
}

}  // namespace

// JPEG and PNG files as bitmaps: drawn into their box like any bitmap, on
// the screen and through the SVG context; one whose own size differs from
// the header's, one cut short and one of no such format draw nothing, and
// the records after them are drawn.
TEST(EmfDrawing, JpegAndPngBitmapsAreDrawn) {
  if (!pvx_test::have_tool("cjpeg") || !pvx_test::have_tool("convert"))
    GTEST_SKIP() << "cjpeg or ImageMagick missing";
  pvx_test::TempDir dir;
  const std::string jpeg = Quarters(dir, true), png = Quarters(dir, false);
  ASSERT_GT(jpeg.size(), 100u);
  ASSERT_GT(png.size(), 50u);
  for (bool isJpeg : {true, false}) {
    SCOPED_TRACE(isJpeg ? "JPEG" : "PNG");
    const std::string& file = isJpeg ? jpeg : png;
    EmfWriter emf(200, 100);
    StretchDib(emf, Embedded(file, isJpeg), 20, 20, 100, 60);
    const wxImage image = Render(emf.Bytes());
    EXPECT_EQ(NameAt(image, 45, 35), "red");
    EXPECT_EQ(NameAt(image, 95, 35), "green");
    EXPECT_EQ(NameAt(image, 45, 65), "blue");
    EXPECT_EQ(NameAt(image, 95, 65), "white");
    EXPECT_EQ(NameAt(image, 10, 10), "white");
    EXPECT_EQ(NameAt(image, 150, 50), "white");

    const std::string svg = dir.file("embedded.svg"), drawn = dir.file("embedded.png");
    {
      wxSVGFileDC dc(wxString::FromUTF8(svg), 200, 100, 96);
      dc.SetBitmapHandler(new wxSVGBitmapEmbedHandler);
      const wxRect whole(0, 0, 200, 100);
      Loaded(emf.Bytes()).Play(dc, &whole);
      ASSERT_TRUE(dc.IsOk());
    }
    EXPECT_EQ(pvx_test::system_bounded(("xmllint --noout '" + svg + "'").c_str()), 0);
    ASSERT_EQ(pvx_test::system_bounded(
                  ("rsvg-convert -b white -o '" + drawn + "' '" + svg + "'").c_str()),
              0);
    wxImage fromSvg;
    ASSERT_TRUE(fromSvg.LoadFile(wxString::FromUTF8(drawn), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(NameAt(fromSvg, 45, 35), "red");
    EXPECT_EQ(NameAt(fromSvg, 95, 35), "green");
    EXPECT_EQ(NameAt(fromSvg, 45, 65), "blue");
    EXPECT_EQ(NameAt(fromSvg, 95, 65), "white");

    const struct {
      const char* what;
      Dib dib;
    } lies[] = {
        {"another size", Embedded(file, isJpeg, 8, 8)},
        {"cut short", Embedded(file.substr(0, file.size() / 3), isJpeg)},
        {"the other format", Embedded(file, !isJpeg)},
    };
    for (const auto& lie : lies) {
      SCOPED_TRACE(lie.what);
      EmfWriter bad(200, 100);
      StretchDib(bad, lie.dib, 20, 20, 100, 60);
      Fill(bad, 1, kBlue);
      bad.Rectangle(150, 0, 200, 50);
      const wxImage shown = Render(bad.Bytes());
      // A JPEG cut short ends in grey rows, as JPEG readers show it; never
      // in the colours of memory.
      const std::string top = NameAt(shown, 45, 35);
      EXPECT_TRUE(top == "white" || (isJpeg && lie.what[0] == 'c')) << top;
      EXPECT_EQ(NameAt(shown, 175, 25), "blue");
    }
  }
}

// Run-length pixels left clear and palette colours reach the SVG export
// as they reach the screen.
TEST(EmfDrawing, SvgExportDrawsRunLengthAndPaletteBitmaps) {
  EmfWriter emf(200, 100);
  Fill(emf, 1, kYellow);
  emf.Rectangle(0, 0, 200, 100);
  StretchDib(emf, RunLengthDib(8, Bytes({1, 0, 0, 2, 2, 1, 1, 2, 0, 1})), 0, 0, 200, 100);
  const Dib fromDefault = [] {
    Dib d;
    d.info = Words({40, 1, 1});
    pvx_test::PutLe(d.info, 1, 2);
    pvx_test::PutLe(d.info, 8, 2);
    d.info += Words({0, 4, 0, 0, 1, 0});
    pvx_test::PutLe(d.info, 14, 2);  // green
    d.info += std::string(2, '\0');
    d.bits = std::string(4, '\0');
    return d;
  }();
  StretchDib(emf, fromDefault, 100, 0, 50, 50, 0x00CC0020, 0, 0, 1);
  pvx_test::TempDir dir;
  const std::string svg = dir.file("runs.svg"), png = dir.file("runs.png");
  {
    wxSVGFileDC dc(wxString::FromUTF8(svg), 200, 100, 96);
    dc.SetBitmapHandler(new wxSVGBitmapEmbedHandler);
    const wxRect whole(0, 0, 200, 100);
    Loaded(emf.Bytes()).Play(dc, &whole);
    ASSERT_TRUE(dc.IsOk());
  }
  EXPECT_EQ(pvx_test::system_bounded(("xmllint --noout '" + svg + "'").c_str()), 0);
  ASSERT_EQ(
      pvx_test::system_bounded(("rsvg-convert -b white -o '" + png + "' '" + svg + "'").c_str()),
      0);
  wxImage drawn;
  ASSERT_TRUE(drawn.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
  const wxImage shown = Render(emf.Bytes());
  for (const wxImage* image : {static_cast<const wxImage*>(&drawn), &shown}) {
    SCOPED_TRACE(image == &drawn ? "svg" : "screen");
    EXPECT_EQ(NameAt(*image, 25, 75), "red");
    EXPECT_EQ(NameAt(*image, 75, 75), "yellow");  // passed over by the delta
    EXPECT_EQ(NameAt(*image, 175, 25), "blue");
    EXPECT_EQ(NameAt(*image, 125, 25), "green");  // the default palette's
    EXPECT_EQ(NameAt(*image, 175, 75), "yellow");
  }
}
