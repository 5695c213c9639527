/*
 * Checks the texts made for sizes, points and grouped numbers, and the loading of icons by file,
 * index and size. An ICO file with two images is put together by hand from two that the toolkit
 * writes, so that choosing by index can be tested. Each image has its own size and colour, which
 * show which one was loaded.
 */
#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <clocale>

#include "filesystem/fs_test_util.h"
#include "helpers/iconutil.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// One ICO file holding the images of two single-image files.
std::string IcoOf(const wxImage& a, const wxImage& b) {
  auto save = [](const wxImage& image) {
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_ICO);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
  };
  const std::string first = save(a), second = save(b);
  // Reads a little-endian number. Going through unsigned char keeps bytes of 0x80 and above from
  // being sign-extended into the higher bits.
  auto u32 = [](const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<unsigned char>(s[at + 1]) << 8 |
           static_cast<unsigned char>(s[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
  };
  auto put32 = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  // An ICO file is a 6-byte header, then 16 bytes per image, whose data offset sits at byte 12: 6
  // + 12 = 18 for the first. Taking all that follows the offset is right only because each file
  // holds a single image.
  const std::string dataA = first.substr(u32(first, 18)), dataB = second.substr(u32(second, 18));
  std::string out = first.substr(0, 6) + first.substr(6, 16) + second.substr(6, 16);
  // The image count is at byte 4. Header and two entries take 6 + 2 * 16 = 38 bytes, so the first
  // image's data starts at 38 and the second's follows it; the second entry begins at byte 22.
  out[4] = 2;
  put32(out, 6 + 12, 38);
  put32(out, 22 + 12, static_cast<uint32_t>(38 + dataA.size()));
  return out + dataA + dataB;
}

}  // namespace

TEST(IconUtil, NumberTexts) {
  // The fourth argument is how many numbers to show, so 2 drops the depth, and the last one adds
  // the brackets.
  EXPECT_EQ(FormatImageSize(640, 480, 24, 3, true), "(640 x 480 x 24)");
  EXPECT_EQ(FormatImageSize(640, 480, 24, 2, true), "(640 x 480)");
  EXPECT_EQ(FormatImageSize(1, 2, 3, 2, false), "1 x 2");
  EXPECT_EQ(FormatImageSizeOf(wxSize(3, 4), false), "3 x 4");
  EXPECT_EQ(FormatPoint(wxPoint(-1, 7), true), "(-1,7)");
  // The C locale has no thousands separator, so "," is used.
  std::setlocale(LC_NUMERIC, "C");
  // -100 guards against counting the sign as a digit, which would give "-,100". The last case is
  // the smallest int, which has no positive counterpart in int; it is written as a subtraction
  // because 2147483648 does not fit an int either.
  struct {
    int n;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234567, "1,234,567"},
               {-1000, "-1,000"},
               {-100, "-100"},
               {-2147483647 - 1, "-2,147,483,648"}};
  for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.n), c.text) << c.n;
}

TEST(IconUtil, IconsFromFilesAndImages) {
  pvx_test::TempDir t;
  wxImage red(16, 16), blue(32, 32);
  red.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 0);
  blue.SetRGB(wxRect(0, 0, 32, 32), 0, 0, 255);
  pvx_test::write_file(t.file("two.ico"), IcoOf(red, blue));
  const wxIconLocation location(t.wfile("two.ico"));

  wxIcon icon;
  // Indexes count from zero, so 1 is the blue image, and the default size keeps its own width of
  // 32.
  ASSERT_TRUE(LoadIconFromLocation(icon, location, wxDefaultSize, 1));
  EXPECT_EQ(icon.GetWidth(), 32);
  wxImage image;
  ASSERT_TRUE(LoadImageFromIcon(image, icon));
  EXPECT_GT(image.GetBlue(5, 5), 240);  // the ICO writer may round colours
  EXPECT_LT(image.GetRed(5, 5), 20);
  // Index 0 is the red 16 x 16 image, here scaled down to the 8 x 8 asked for.
  ASSERT_TRUE(LoadIconFromLocation(icon, location, wxSize(8, 8), 0));
  EXPECT_EQ(icon.GetWidth(), 8);
  ASSERT_TRUE(LoadImageFromIcon(image, icon));
  EXPECT_GT(image.GetRed(2, 2), 240);
  EXPECT_LT(image.GetBlue(2, 2), 20);
  EXPECT_FALSE(LoadIconFromLocation(icon, wxIconLocation(t.wfile("none.ico")), wxDefaultSize));

  EXPECT_FALSE(AssignIconHandle(icon, nullptr));
  // Still the 8 wide icon from above: neither the missing file nor the null handle has replaced
  // it.
  EXPECT_EQ(icon.GetWidth(), 8);  // left alone
  EXPECT_FALSE(LoadFileTypeIcon(icon, wxDefaultSize, "/x/noextension", ""));
  // The dot belongs to the folder "x.y", not to the file name, so there is still no extension to
  // look up.
  EXPECT_FALSE(LoadFileTypeIcon(icon, wxDefaultSize, "/x.y/noextension", ""));
}
