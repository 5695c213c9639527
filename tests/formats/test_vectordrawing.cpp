// The vector drawing: enhanced metafiles through our record player, old
// ones through libwmf, drawn to pixels; what is not a metafile is refused,
// damaged records keep what came before them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <wx/graphics.h>

#include "filesystem/fs_test_util.h"
#include "formats/vectordrawing.h"
#include "helpers/wx_test_app.h"
#include "support/metafile_writer.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::EmfWriter;
using pvx_test::WmfWriter;

constexpr uint32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;

// Red box from (10, 10) to (60, 40), a blue line three wide along y = 90.
EmfWriter BoxAndLine() {
  EmfWriter emf(200, 100);
  emf.Brush(1, kRed);
  emf.Select(1);
  emf.Pen(2, kBlue, 3);
  emf.Select(2);
  emf.Rectangle(10, 10, 60, 40);
  emf.MoveTo(0, 90);
  emf.LineTo(199, 90);
  return emf;
}

WmfWriter WmfBox() {
  WmfWriter wmf;
  wmf.WindowOrg(0, 0);
  wmf.WindowExt(200, 100);
  wmf.Brush(kRed);
  wmf.Select(0);
  wmf.Rectangle(10, 10, 60, 40);
  return wmf;
}

wxVectorDrawing Loaded(const std::string& bytes) {
  wxVectorDrawing drawing;
  drawing.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return drawing;
}

wxImage Render(const wxVectorDrawing& drawing, wxSize size) {
  wxBitmap bitmap;
  EXPECT_TRUE(drawing.RenderToBitmap(bitmap, &size));
  return bitmap.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool IsRed(const wxColour& c) { return c.Red() > 200 && c.Green() < 60 && c.Blue() < 60; }
bool IsBlue(const wxColour& c) { return c.Blue() > 200 && c.Red() < 60 && c.Green() < 60; }
bool IsWhite(const wxColour& c) { return c.Red() > 240 && c.Green() > 240 && c.Blue() > 240; }

}  // namespace

TEST(VectorDrawing, EnhancedMetafileIsDrawnWhereItsRecordsSay) {
  const wxVectorDrawing drawing = Loaded(BoxAndLine().Bytes());
  ASSERT_TRUE(drawing.IsOk());
  EXPECT_TRUE(drawing.IsEnhanced());
  EXPECT_EQ(drawing.GetSize(), wxSize(200, 100));

  const wxImage own = Render(drawing, wxSize(200, 100));
  EXPECT_TRUE(IsRed(At(own, 35, 25)));
  EXPECT_TRUE(IsWhite(At(own, 80, 25)));
  EXPECT_TRUE(IsBlue(At(own, 100, 90)));
  EXPECT_TRUE(IsWhite(At(own, 100, 80)));
  // Twice the size: everything twice as far.
  const wxImage twice = Render(drawing, wxSize(400, 200));
  EXPECT_TRUE(IsRed(At(twice, 110, 70)));
  EXPECT_TRUE(IsWhite(At(twice, 130, 70)));
  EXPECT_TRUE(IsBlue(At(twice, 200, 180)));
}

TEST(VectorDrawing, MappingModesScaleTheRecords) {
  // Logical units of a thousand across mapped onto the 200 x 100 frame.
  EmfWriter emf(200, 100);
  emf.MapMode(8);  // anisotropic
  emf.WindowExt(1000, 1000);
  emf.ViewportExt(200, 100);
  emf.Brush(1, kRed);
  emf.Select(1);
  emf.Select(0x80000008);  // no outline
  emf.Rectangle(0, 0, 500, 500);
  const wxImage image = Render(Loaded(emf.Bytes()), wxSize(200, 100));
  EXPECT_TRUE(IsRed(At(image, 95, 45)));
  EXPECT_TRUE(IsWhite(At(image, 105, 45)));
  EXPECT_TRUE(IsWhite(At(image, 95, 55)));
}

TEST(VectorDrawing, OldMetafilesAreDrawnThroughLibwmf) {
  const std::string plain = WmfBox().Bytes();
  const std::string placeable = WmfBox().Placeable(0, 0, 200, 100, 200);
  const wxVectorDrawing a = Loaded(plain), b = Loaded(placeable);
  ASSERT_TRUE(a.IsOk());
  ASSERT_TRUE(b.IsOk());
  EXPECT_FALSE(a.IsEnhanced());
  // A plain metafile says nothing of its size: the window its records set
  // gives its shape (200 by 100), a thousand on the longer side. A placeable
  // one gives its box in hundredths of a millimetre (an inch by half an inch
  // here: 200 by 100 units at 200 units an inch).
  EXPECT_EQ(a.GetSize(), wxSize(1000, 500));
  EXPECT_EQ(b.GetSize(), wxSize(2540, 1270));
  // The window the records set (200 by 100) fills the picture, whatever box
  // the placeable header gives: one as large as the window, one larger in
  // finer units (an inch by half an inch at 1440 units an inch), one that
  // frames only part of the window.
  struct Case {
    int right, bottom, unitsPerInch;
  };
  for (const Case c : {Case{200, 100, 200}, Case{1440, 720, 1440}, Case{100, 50, 100}}) {
    SCOPED_TRACE(c.right);
    const wxVectorDrawing drawing =
        Loaded(WmfBox().Placeable(0, 0, c.right, c.bottom, c.unitsPerInch));
    ASSERT_TRUE(drawing.IsOk());
    const wxImage image = Render(drawing, wxSize(200, 100));
    EXPECT_TRUE(IsRed(At(image, 35, 25))) << At(image, 35, 25).GetAsString();
    EXPECT_TRUE(IsRed(At(image, 50, 32))) << At(image, 50, 32).GetAsString();
    // The default pen is a thin line, not a band scaled up with the units.
    EXPECT_TRUE(IsRed(At(image, 13, 13))) << At(image, 13, 13).GetAsString();
    EXPECT_TRUE(IsWhite(At(image, 75, 25))) << At(image, 75, 25).GetAsString();
    EXPECT_TRUE(IsWhite(At(image, 150, 70))) << At(image, 150, 70).GetAsString();
  }
}

TEST(VectorDrawing, WhatIsNoMetafileIsRefused) {
  std::string emf = BoxAndLine().Bytes();
  std::string wrongSignature = emf;
  wrongSignature[40] = 'X';
  std::string oldVersion = emf;
  oldVersion[46] = 0;  // version 0x0000 (a 16-bit one)
  std::string placeableOfNothing = WmfBox().Placeable(0, 0, 100, 100, 96);
  placeableOfNothing[22 + 4] = 5;  // the inner header's version
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is no drawing at all and it is long enough to have a header"},
      {"header cut short", emf.substr(0, 60)},
      {"wrong signature", wrongSignature},
      {"16-bit version", oldVersion},
      {"placeable key alone", std::string("\xD7\xCD\xC6\x9A", 4) + std::string(30, '\0')},
      {"placeable header of no metafile", placeableOfNothing},
  };
  for (const auto& c : cases) {
    const wxVectorDrawing drawing = Loaded(c.bytes);
    EXPECT_FALSE(drawing.IsOk()) << c.what;
    EXPECT_EQ(drawing.GetSize(), wxSize(0, 0)) << c.what;
  }
}

TEST(VectorDrawing, ADamagedRecordKeepsWhatCameBefore) {
  EmfWriter emf = BoxAndLine();
  emf.Broken();
  emf.Brush(3, kBlue);
  emf.Select(3);
  emf.Rectangle(100, 10, 150, 40);
  const wxVectorDrawing drawing = Loaded(emf.Bytes());
  ASSERT_TRUE(drawing.IsOk());
  const wxImage image = Render(drawing, wxSize(200, 100));
  EXPECT_TRUE(IsRed(At(image, 35, 25)));
  EXPECT_TRUE(IsWhite(At(image, 125, 25)));

  // An old metafile cut inside a record draws the records before it.
  WmfWriter wmf = WmfBox();
  wmf.Brush(kBlue);
  wmf.Select(1);
  wmf.Rectangle(100, 10, 150, 40);
  std::string cut = wmf.Bytes();
  cut.resize(cut.size() - 10);
  const wxVectorDrawing old = Loaded(cut);
  ASSERT_TRUE(old.IsOk());
  const wxImage oldImage = Render(old, wxSize(200, 100));
  EXPECT_TRUE(IsRed(At(oldImage, 35, 25)));
  EXPECT_TRUE(IsWhite(At(oldImage, 125, 25)));
}

TEST(VectorDrawing, AnOldMetafileLibwmfCannotDrawInTimeIsGivenUp) {
  // One ellipse thirty thousand times its window: libwmf fills it row by row
  // far beyond the picture and would hold the window for minutes.
  WmfWriter hostile;
  hostile.WindowOrg(0, 0);
  hostile.WindowExt(1, 1);
  hostile.Brush(kRed);
  hostile.Select(0);
  hostile.Record(0x0418, {32767, 32767, -32768, -32768});
  const wxVectorDrawing drawing = Loaded(hostile.Bytes());
  ASSERT_TRUE(drawing.IsOk());
  const auto start = std::chrono::steady_clock::now();
  wxImage picture(60, 40, false);
  picture.SetRGB(wxRect(0, 0, 60, 40), 255, 255, 255);
  {
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(picture));
    // Painted twice at one size: the drawing given up is not tried again.
    const wxRect whole(0, 0, 60, 40);
    drawing.Play(*gc, &whole);
    drawing.Play(*gc, &whole);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 7.5);
  EXPECT_TRUE(IsWhite(At(picture, 30, 20)));
  // The same program draws an honest metafile right after.
  const wxImage box = Render(Loaded(WmfBox().Bytes()), wxSize(200, 100));
  EXPECT_TRUE(IsRed(At(box, 35, 25)));
}

TEST(VectorDrawing, SavedOnlyAsTheKindItIs) {
  pvx_test::TempDir dir;
  const std::string emfBytes = BoxAndLine().Bytes(), wmfBytes = WmfBox().Bytes();
  const wxVectorDrawing emf = Loaded(emfBytes), wmf = Loaded(wmfBytes);
  EXPECT_TRUE(emf.SaveAs(dir.file("a.emf"), true));
  EXPECT_EQ(pvx_test::read_file(dir.file("a.emf")), emfBytes);
  EXPECT_FALSE(emf.SaveAs(dir.file("a.wmf"), false));
  EXPECT_FALSE(pvx_test::exists(dir.file("a.wmf")));
  EXPECT_TRUE(wmf.SaveAs(dir.file("b.wmf"), false));
  EXPECT_EQ(pvx_test::read_file(dir.file("b.wmf")), wmfBytes);
  EXPECT_FALSE(wmf.SaveAs(dir.file("b.emf"), true));
  EXPECT_FALSE(wxVectorDrawing().SaveAs(dir.file("c.emf"), true));

  // And read back from the file.
  wxVectorDrawing again;
  EXPECT_TRUE(again.LoadMetafile(dir.file("a.emf")));
  EXPECT_EQ(again.GetSize(), wxSize(200, 100));
  EXPECT_FALSE(again.LoadMetafile(dir.file("missing.emf")));
  EXPECT_FALSE(again.IsOk());
}
