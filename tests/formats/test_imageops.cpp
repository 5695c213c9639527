// The image operations on small pictures whose results can be worked out by
// hand: the filters' borders, the light formula, rotation's rounding, colour
// reduction, the pixels kept by mask and alpha, and the image types.
#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

wxImage Uniform(int w, int h, unsigned char v) {
  wxImage image(w, h, false);
  memset(image.GetData(), v, size_t(w) * size_t(h) * 3);
  return image;
}

int Red(const wxImage& image, int x, int y) { return image.GetRed(x, y); }

}  // namespace

TEST(ImageFilters, BordersCountAsWhite) {
  struct Case {
    const char* what;
    int kind;
    int w, h;
    unsigned char value;
    int x, y;
    int expected;
  } cases[] = {
      {"blur of white 1x1 stays white", IMAGE_FILTER_BLUR, 1, 1, 255, 0, 0, 255},
      {"blur of black 1x1", IMAGE_FILTER_BLUR, 1, 1, 0, 0, 0, 226},
      {"edges of a uniform picture: centre", IMAGE_FILTER_EDGES, 3, 3, 90, 1, 1, 255},
      {"edges of a uniform picture: border", IMAGE_FILTER_EDGES, 3, 3, 90, 0, 0, 255},
      {"emboss centre", IMAGE_FILTER_EMBOSS, 3, 3, 100, 1, 1, 127},
      {"emboss top middle", IMAGE_FILTER_EMBOSS, 3, 3, 100, 1, 0, 0},
      {"emboss bottom middle", IMAGE_FILTER_EMBOSS, 3, 3, 100, 1, 2, 255},
      {"soften of black 1x1", IMAGE_FILTER_SOFTEN, 1, 1, 0, 0, 0, 127},
      {"grey of 100", IMAGE_FILTER_GREY, 1, 1, 100, 0, 0, (306 + 601 + 117) * 100 >> 10},
      {"negative of 100", IMAGE_FILTER_NEGATIVE, 1, 1, 100, 0, 0, 155},
  };
  for (const Case& c : cases) {
    wxImage image = Uniform(c.w, c.h, c.value);
    ASSERT_TRUE(ApplyImageFilter(image, c.kind)) << c.what;
    EXPECT_EQ(Red(image, c.x, c.y), c.expected) << c.what;
  }
  // A light pixel beside darker ones gets darker under the edge filter.
  wxImage spot = Uniform(3, 3, 50);
  spot.SetRGB(1, 1, 200, 200, 200);
  ASSERT_TRUE(ApplyImageFilter(spot, IMAGE_FILTER_EDGES));
  EXPECT_LT(Red(spot, 1, 1), 200);
}

TEST(ImageFilters, AlphaBelow128AndTheMaskColourAreLeftAlone) {
  for (int kind :
       {IMAGE_FILTER_BLUR, IMAGE_FILTER_EDGES, IMAGE_FILTER_GREY, IMAGE_FILTER_NEGATIVE}) {
    wxImage image(2, 1, false);
    image.SetRGB(0, 0, 10, 60, 110);
    image.SetRGB(1, 0, 10, 60, 110);
    image.SetAlpha();
    image.SetAlpha(0, 0, 127);
    image.SetAlpha(1, 0, 128);
    ASSERT_TRUE(ApplyImageFilter(image, kind));
    EXPECT_EQ(image.GetGreen(0, 0), 60) << kind;
    EXPECT_NE(image.GetGreen(1, 0), 60) << kind;
    EXPECT_EQ(image.GetAlpha(1, 0), 128) << kind;
  }
  wxImage masked = Uniform(2, 1, 40);
  masked.SetMaskColour(40, 40, 40);
  masked.SetRGB(1, 0, 80, 80, 80);
  ASSERT_TRUE(ApplyImageFilter(masked, IMAGE_FILTER_NEGATIVE));
  EXPECT_EQ(Red(masked, 0, 0), 40);
  EXPECT_EQ(Red(masked, 1, 0), 175);
  EXPECT_TRUE(masked.HasMask());
  // The light adjustment keeps them too.
  wxImage light(1, 1, false);
  light.SetRGB(0, 0, 50, 50, 50);
  light.SetAlpha();
  light.SetAlpha(0, 0, 127);
  ASSERT_TRUE(AdjustImageLight(light, 40, 0));
  EXPECT_EQ(Red(light, 0, 0), 50);
}

TEST(ImageFilters, MirrorsMoveEveryPixelWithItsAlpha) {
  wxImage image(2, 2, false);
  image.SetRGB(0, 0, 1, 1, 1);
  image.SetAlpha();
  image.SetAlpha(0, 0, 5);
  wxImage mirrored = image;
  ASSERT_TRUE(ApplyImageFilter(mirrored, IMAGE_FILTER_MIRROR));
  EXPECT_EQ(Red(mirrored, 1, 0), 1);
  EXPECT_EQ(mirrored.GetAlpha(1, 0), 5);
  wxImage flipped = image;
  ASSERT_TRUE(ApplyImageFilter(flipped, IMAGE_FILTER_FLIP));
  EXPECT_EQ(Red(flipped, 0, 1), 1);
  EXPECT_EQ(flipped.GetAlpha(0, 1), 5);
  // An unknown kind succeeds and changes nothing.
  wxImage same = image;
  EXPECT_TRUE(ApplyImageFilter(same, 42));
  EXPECT_EQ(Red(same, 0, 0), 1);
}

TEST(ImageLight, TheFormula) {
  struct Case {
    int value, brightness, contrast, expected;
  } cases[] = {
      {100, 0, 0, 100},      // nothing to do
      {100, 20, 0, 120},     // brightness alone
      {0, 0, -100, 128},     // no contrast: brightness + 128
      {255, 50, -100, 178},  // the same, whatever the channel
      {200, 0, 100, 255},    // doubled around 128, clamped
      {100, 0, 100, 72},    {10, -200, 0, 0},
  };
  for (const Case& c : cases) {
    wxImage image = Uniform(1, 1, static_cast<unsigned char>(c.value));
    ASSERT_TRUE(AdjustImageLight(image, c.brightness, c.contrast));
    EXPECT_EQ(Red(image, 0, 0), c.expected) << c.value << " " << c.brightness << " " << c.contrast;
  }
}

TEST(ImageRotation, RoundingQuarterTurnsAndTheFreeRotation) {
  wxImage image(3, 2, false);
  image.SetRGB(0, 0, 9, 9, 9);
  wxImage turned = image;
  // 89.5 rounds to 90: a quarter turn clockwise puts the top-left at the top-right.
  ASSERT_TRUE(RotateImageDegrees(turned, 89.5));
  EXPECT_EQ(turned.GetWidth(), 2);
  EXPECT_EQ(turned.GetHeight(), 3);
  EXPECT_EQ(Red(turned, 1, 0), 9);
  wxImage half = image;
  ASSERT_TRUE(RotateImageDegrees(half, 180));
  EXPECT_EQ(Red(half, 2, 1), 9);
  wxImage same = image;
  ASSERT_TRUE(RotateImageDegrees(same, 360.4));
  EXPECT_EQ(Red(same, 0, 0), 9);
  EXPECT_EQ(same.GetWidth(), 3);
  // -90 is the free rotation, which turns about the centre and grows the picture.
  wxImage free = Uniform(20, 10, 200);
  ASSERT_TRUE(RotateImageDegrees(free, -90));
  EXPECT_GE(free.GetHeight(), 20);
  wxImage rgba = image;
  rgba.SetAlpha();
  ASSERT_TRUE(RotateImageDegrees(rgba, 270));
  EXPECT_TRUE(rgba.HasAlpha());
}

TEST(ImageColours, ReductionPalettesAndDepth) {
  // Two colours already: no quantizing, then black for the darker by sum.
  wxImage two(2, 1, false);
  two.SetRGB(0, 0, 200, 10, 10);
  two.SetRGB(1, 0, 10, 10, 100);
  ASSERT_TRUE(MakeImageTwoColour(two));
  EXPECT_EQ(Red(two, 0, 0), 255);
  EXPECT_EQ(Red(two, 1, 0), 0);
  EXPECT_EQ(two.GetOptionInt("PngBitDepth"), 1);
  EXPECT_EQ(GetImageColourDepth(two), 1);
  // Many colours to 16: the quantizer, its palette cut to 16 entries.
  wxImage many(64, 4, false);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 4; ++y) many.SetRGB(x, y, x * 4, y * 60, 255 - x * 4);
  many.SetMaskColour(0, 0, 255);
  std::vector<uint8_t> indices;
  ASSERT_TRUE(ReduceImageColours(many, 16, &indices));
  EXPECT_LE(many.CountColours(), 16u + 1);
  EXPECT_EQ(indices.size(), 64u * 4);
  EXPECT_EQ(GetImageColourDepth(many), 4);
  // The mask colour's pixels keep it.
  EXPECT_EQ(Red(many, 0, 0), 0);
  EXPECT_EQ(many.GetBlue(0, 0), 255);
  // A palette of the colours in order of first appearance.
  wxImage few(3, 1, false);
  few.SetRGB(0, 0, 5, 5, 5);
  few.SetRGB(1, 0, 7, 7, 7);
  few.SetRGB(2, 0, 5, 5, 5);
  ASSERT_TRUE(AddImagePalette(few));
  unsigned char r, g, b;
  ASSERT_TRUE(few.GetPalette().GetRGB(1, &r, &g, &b));
  EXPECT_EQ(r, 7);
  EXPECT_EQ(Red(few, 1, 0), 7);
  EXPECT_EQ(CountDistinctPaletteColours(few), 2);
  EXPECT_EQ(GetImageColourDepth(few), 1);
  EXPECT_EQ(GetImageColourDepth(Uniform(1, 1, 0)), 24);
  // The mask colour counts once more when the palette lacks it.
  few.SetMaskColour(1, 2, 3);
  EXPECT_EQ(CountImageColours(few), 3u);
}

TEST(ImageEdits, ClearCombineAndFill) {
  wxImage image = Uniform(4, 4, 200);
  ASSERT_TRUE(ClearImageRect(image, wxRect(1, 1, 2, 2)));
  EXPECT_EQ(Red(image, 1, 1), 0);
  EXPECT_EQ(Red(image, 0, 0), 200);
  image.SetAlpha();
  ASSERT_TRUE(ClearImageRect(image, wxRect(0, 0, 1, 1)));
  EXPECT_EQ(image.GetAlpha(0, 0), 0);
  // Joining: sizes and where each lands.
  struct Case {
    int flag, w, h, otherX, otherY;
  } cases[] = {{IMAGE_JOIN_ABOVE, 3, 5, 0, 0},
               {IMAGE_JOIN_BELOW, 3, 5, 0, 2},
               {IMAGE_JOIN_LEFT, 4, 3, 0, 0},
               {IMAGE_JOIN_RIGHT, 4, 3, 3, 0},
               {0, 4, 3, 3, 0}};
  for (const Case& c : cases) {
    wxImage mine = Uniform(3, 2, 10);
    ASSERT_TRUE(CombineImages(mine, Uniform(1, 3, 99), c.flag));
    EXPECT_EQ(mine.GetWidth(), c.w) << c.flag;
    EXPECT_EQ(mine.GetHeight(), c.h) << c.flag;
    EXPECT_EQ(Red(mine, c.otherX, c.otherY), 99) << c.flag;
  }
  // The fill takes the area of the clicked colour, not what lies beyond a wall.
  wxImage room = Uniform(5, 3, 255);
  for (int y = 0; y < 3; ++y) room.SetRGB(2, y, 0, 0, 0);
  ASSERT_TRUE(FillImageTransparent(room, wxPoint(0, 1)));
  ASSERT_TRUE(room.HasMask());
  EXPECT_TRUE(room.IsTransparent(0, 0));
  EXPECT_TRUE(room.IsTransparent(1, 2));
  EXPECT_FALSE(room.IsTransparent(2, 1));
  EXPECT_FALSE(room.IsTransparent(4, 1));
  EXPECT_FALSE(FillImageTransparent(room, wxPoint(9, 9)));
}

TEST(ImageTypes, ExtensionsWithoutCaseAndTheFilters) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
  RegisterProgramImageHandlers();
  EXPECT_EQ(GetImageTypeOfFile("PHOTO.JPG"), wxBITMAP_TYPE_JPEG);
  EXPECT_EQ(GetImageTypeOfFile("x.Jpeg"), wxBITMAP_TYPE_JPEG);
  EXPECT_EQ(GetImageTypeOfFile("x.TIFF"), wxBITMAP_TYPE_TIFF);
  EXPECT_EQ(GetImageTypeOfFile("x.xbm"), 7);
  EXPECT_EQ(GetImageTypeOfFile("x.doc"), kAnyImageType);
  EXPECT_EQ(GetImageTypeOfFile("noextension"), kAnyImageType);
  EXPECT_TRUE(IsGifFileName("a/b.GIF"));
  EXPECT_EQ(GetMaxDepthOfFile("a.xbm"), 1);
  EXPECT_EQ(GetMaxDepthOfFile("a.gif"), 8);
  EXPECT_EQ(GetMaxDepthOfFile("a.png"), 0);
  EXPECT_EQ(GetImageTypeName(wxBITMAP_TYPE_GIF, 3), "Animation");
  EXPECT_EQ(GetImageTypeName(wxBITMAP_TYPE_PNG, 1), "Portable Network Graphics");
  // Saving: one filter per row, PNG first, so the index is the row.
  const wxString save = BuildImageFileFilters(true, 1, "Image Files");
  EXPECT_TRUE(
      save.StartsWith("Portable Network Graphics (png)|*.png|JPEG image (jpg jpeg)|*.jpg;*.jpeg"))
      << save;
  wxArrayString parts = wxSplit(save, '|');
  EXPECT_EQ(parts.size(), 2 * GetImageTypeTable().size());
  EXPECT_TRUE(
      BuildImageFileFilters(false, 1, "Image Files").StartsWith("Image Files (png jpg jpeg"));
  // JPEG at quality 95 and readable again.
  wxMemoryOutputStream out;
  ASSERT_TRUE(SaveImageToStream(Uniform(8, 8, 90), out, wxBITMAP_TYPE_JPEG));
  EXPECT_GT(out.GetSize(), 100u);
}
