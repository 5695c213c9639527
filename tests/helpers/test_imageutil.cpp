/*
 * Exercises the image helpers on small pictures built in memory, whose pixels and sizes are known
 * in advance. The loading test encodes a PNG, reads it back through streams and a file, and counts
 * log messages while bad data is tried. The other tests cover pixel arithmetic, alpha to mask
 * conversion, palettes, embedded bitmaps and icons. The last one follows a keyed bitmap store
 * through replacement, creation on demand and clearing.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>

#include "filesystem/fs_test_util.h"
#include "helpers/imageutil.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// Counts log messages instead of showing them, because the override never calls the base class. It
// must be the active target while the code under test runs.
class LogCapture : public wxLog {
 public:
  int count = 0;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString&) override { ++count; }
};

// Encodes a 4 by 3 image with one known pixel at (1, 1). The string gets its full size before
// CopyTo, which writes into existing storage only.
std::string PngBytes() {
  wxImage image(4, 3);
  image.SetRGB(1, 1, 10, 20, 30);
  wxMemoryOutputStream out;
  image.SaveFile(out, wxBITMAP_TYPE_PNG);
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(&bytes[0], bytes.size());
  return bytes;
}

}  // namespace

TEST(ImageUtil, LoadDetectsTheTypeAndStaysQuietOnGarbage) {
  const std::string png = PngBytes();
  wxMemoryInputStream in(png.data(), png.size());
  wxImage image;
  // Passing wxBITMAP_TYPE_ANY asks for detection, and the same variable receives the type that was
  // found.
  wxBitmapType type = wxBITMAP_TYPE_ANY;
  ASSERT_TRUE(LoadImageAutoType(&image, in, false, &type));
  EXPECT_EQ(type, wxBITMAP_TYPE_PNG);
  EXPECT_EQ(image.GetSize(), wxSize(4, 3));
  EXPECT_EQ(image.GetGreen(1, 1), 20);

  wxMemoryInputStream again(png.data(), png.size());
  EXPECT_TRUE(LoadImageAutoType(nullptr, again, false, nullptr));  // only tests the data

  LogCapture* capture = new LogCapture;
  // SetActiveTarget hands back the previous target without deleting it, so the test must put it
  // back and delete the capture itself.
  wxLog* old = wxLog::SetActiveTarget(capture);
  const char garbage[] = "this is no picture at all, not even close";
  wxMemoryInputStream bad(garbage, sizeof garbage);
  type = wxBITMAP_TYPE_ANY;
  EXPECT_FALSE(LoadImageAutoType(&image, bad, false, &type));
  EXPECT_EQ(type, wxBITMAP_TYPE_ANY);
  wxMemoryInputStream wrongType(garbage, sizeof garbage);
  // Naming a type takes a different route from detection, but it must be just as quiet when the
  // data does not fit.
  type = wxBITMAP_TYPE_JPEG;
  EXPECT_FALSE(LoadImageAutoType(&image, wrongType, false, &type));
  wxMemoryInputStream empty("", 0);
  type = wxBITMAP_TYPE_PNG;
  EXPECT_FALSE(LoadImageAutoType(&image, empty, false, &type));
  EXPECT_FALSE(LoadImageFileAutoType(&image, "/nonexistent/x.png", false));
  // Flushing before the swap lets messages still held back reach the counter.
  wxLog::FlushActive();
  wxLog::SetActiveTarget(old);
  EXPECT_EQ(capture->count, 0);
  delete capture;

  pvx_test::TempDir t;
  pvx_test::write_file(t.file("p.png"), png);
  type = wxBITMAP_TYPE_ANY;
  EXPECT_TRUE(LoadImageFileAutoType(&image, t.wfile("p.png"), false, &type));
  EXPECT_EQ(type, wxBITMAP_TYPE_PNG);
}

TEST(ImageUtil, PixelsAndAlpha) {
  wxImage image(5, 4);
  // 5 * 4 gives 20 pixels, and three colour bytes for each give 60. The index runs row by row, so
  // (2, 3) is 3 * 5 + 2 = 17.
  EXPECT_EQ(GetImagePixelCount(image), 20);
  EXPECT_EQ(GetImageDataSize(image), 60);
  EXPECT_EQ(GetImagePixelIndex(image, 2, 3), 17);
  // Without a range check x = 5 would give index 5, which is really the first pixel of row 1.
  EXPECT_EQ(GetImagePixelIndex(image, 5, 0), -1);
  EXPECT_EQ(GetImagePixelIndex(image, 0, -1), -1);
  EXPECT_EQ(GetImagePixelIndex(wxImage(), 0, 0), -1);

  EXPECT_FALSE(ConvertAlphaToMaskIfBinary(image, true));  // no alpha at all
  image.InitAlpha();
  image.SetAlpha(0, 0, 0);
  // InitAlpha made the image opaque, so 128 is now the one value between fully clear and fully
  // opaque. It blocks the conversion unless the last argument is true.
  image.SetAlpha(1, 0, 128);
  wxImage copy = image.Copy();
  EXPECT_FALSE(ConvertAlphaToMaskIfBinary(copy, false));
  EXPECT_TRUE(copy.HasAlpha());
  EXPECT_TRUE(ConvertAlphaToMaskIfBinary(copy, true));
  EXPECT_TRUE(copy.HasMask());
  // Only 0 and 255 remain, so the conversion succeeds without being forced.
  image.SetAlpha(1, 0, 255);
  EXPECT_TRUE(ConvertAlphaToMaskIfBinary(image, false));
  EXPECT_TRUE(image.IsTransparent(0, 0));
  EXPECT_FALSE(image.IsTransparent(1, 0));
  EXPECT_EQ(GetImageMaskColour(image),
            wxColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()));
}

TEST(ImageUtil, PalettesIconsAndSmallBitmaps) {
  unsigned char r[] = {1, 2}, g[] = {3, 4}, b[] = {5, 6};
  wxPalette palette(2, r, g, b);
  // The palette keeps one array per channel, so index 1 takes the second entry of each: 2, 4, 6.
  // Index 2 equals the entry count and yields an invalid colour.
  EXPECT_EQ(ColourFromPaletteIndex(palette, 1), wxColour(2, 4, 6));
  EXPECT_FALSE(ColourFromPaletteIndex(palette, 2).IsOk());
  EXPECT_FALSE(ColourFromPaletteIndex(wxPalette(), 0).IsOk());

  static const char bits[] = {0x0f, 0x00};
  wxBitmap xbm;
  ASSERT_TRUE(LoadBitmapFromXbm(xbm, 8, 2, bits));
  EXPECT_EQ(xbm.GetSize(), wxSize(8, 2));
  // The header reads width 2, height 1, two colours, one character per pixel. The row "ab" is
  // therefore red on the left and blue on the right.
  static const char* const xpm[] = {"2 1 2 1", "a c #FF0000", "b c #0000FF", "ab"};
  wxBitmap picture;
  ASSERT_TRUE(LoadBitmapFromXpm(picture, xpm));
  EXPECT_EQ(picture.ConvertToImage().GetBlue(1, 0), 255);
  EXPECT_FALSE(LoadBitmapFromXpm(picture, nullptr));
  // A see-through colour becomes alpha, not a mask (the toolkit leaks what
  // it makes of masked bitmaps shown on buttons).
  static const char* const clear[] = {"2 1 2 1", "a c None", "b c #0000FF", "ab"};
  ASSERT_TRUE(LoadBitmapFromXpm(picture, clear));
  EXPECT_EQ(picture.GetMask(), nullptr);
  const wxImage seen = picture.ConvertToImage();
  // With no mask on the bitmap, this transparency can only come from alpha.
  EXPECT_TRUE(seen.IsTransparent(0, 0));
  EXPECT_FALSE(seen.IsTransparent(1, 0));
  EXPECT_EQ(seen.GetBlue(1, 0), 255);

  wxIcon icon;
  EXPECT_TRUE(CopyIconFromImage(icon, wxImage(16, 16)));
  EXPECT_EQ(icon.GetWidth(), 16);
  EXPECT_FALSE(CopyIconFromBitmap(icon, wxBitmap()));

  wxMemoryDC screen;
  const wxBitmap same = MakePrintableBitmap(screen, picture);
  // IsSameAs compares the shared data and not the pixels, so a redrawn copy would fail here.
  EXPECT_TRUE(same.IsSameAs(picture));  // not a printer: unchanged
}

TEST(ImageUtil, BitmapMap) {
  wxBitmapMap map;
  wxBitmap out(3, 3);
  EXPECT_FALSE(map.GetBitmap(7, &out));
  EXPECT_EQ(out.GetWidth(), 3);  // untouched
  map.SetBitmap(7, wxBitmap(5, 5));
  // A second value for the same key replaces the first, hence the width of 6 below.
  map.SetBitmap(7, wxBitmap(6, 6));
  map.SetBitmap(8, wxBitmap());
  ASSERT_TRUE(map.GetBitmap(7, &out));
  EXPECT_EQ(out.GetWidth(), 6);
  // A null output pointer turns the call into a plain test for a valid bitmap.
  EXPECT_TRUE(map.GetBitmap(7, nullptr));
  EXPECT_FALSE(map.GetBitmap(8, &out));  // stored but not valid
  map.DeleteAll();
  EXPECT_FALSE(map.GetBitmap(7, nullptr));
  EXPECT_EQ(map.size(), 0u);

  // A key with a maker is made when first asked for, once, valid or not.
  int made = 0;
  map.SetBitmapMaker(1, [&made] {
    ++made;
    return wxBitmap(4, 4);
  });
  map.SetBitmapMaker(2, [&made] {
    ++made;
    return wxBitmap();
  });
  map.SetBitmapMaker(3, [&made] {
    ++made;
    return wxBitmap(9, 9);
  });
  // Keys that have only a maker already count towards the size, though nothing has been made yet.
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(made, 0);
  ASSERT_TRUE(map.GetBitmap(1, &out));
  EXPECT_EQ(out.GetWidth(), 4);
  EXPECT_TRUE(map.GetBitmap(1, nullptr));
  EXPECT_FALSE(map.GetBitmap(2, &out));
  // The invalid result is remembered, so asking again does not run the maker. The count of 2 is
  // one run each for keys 1 and 2.
  EXPECT_FALSE(map.GetBitmap(2, &out));
  EXPECT_EQ(made, 2);
  EXPECT_EQ(map.size(), 3u);
  // A bitmap set later wins over the maker, a maker set later over the bitmap.
  map.SetBitmap(3, wxBitmap(2, 2));
  map.SetBitmapMaker(1, [] { return wxBitmap(8, 8); });
  ASSERT_TRUE(map.GetBitmap(3, &out));
  EXPECT_EQ(out.GetWidth(), 2);
  ASSERT_TRUE(map.GetBitmap(1, &out));
  EXPECT_EQ(out.GetWidth(), 8);
  // Still 2: the bitmap set for key 3 kept its maker from running, and the new maker of key 1 does
  // not count.
  EXPECT_EQ(made, 2);
  map.SetBitmapMaker(5, [&made] {
    ++made;
    return wxBitmap(4, 4);
  });
  // Clearing drops makers that have not run as well, so key 5 is unknown afterwards and the count
  // stays put.
  map.DeleteAll();
  EXPECT_FALSE(map.GetBitmap(5, nullptr));
  EXPECT_EQ(made, 2);
}
