// The program's PNG handler: the text fields it keeps, what it writes (read
// back by pngcheck and ImageMagick), its bit depths and palettes, and the
// limits on what it decodes.
#include <gtest/gtest.h>

#include <png.h>

#include <thread>

#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "filesystem/fs_test_util.h"
#include "formats/imagehandlers.h"
#include "formats/pnghandler.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::command_output;
using pvx_test::read_file;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

struct Chunk {
  const char* key;
  const char* text;
};

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// A 2 x 2 grey PNG with the given text chunks before the pixels and `after`
// behind them, made by libpng itself.
std::string PngWithText(const std::vector<Chunk>& before, const std::vector<Chunk>& after,
                        png_uint_32 width = 2, png_uint_32 height = 2) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  std::vector<png_text> texts;
  for (const Chunk& c : before) {
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(c.key);
    t.text = const_cast<char*>(c.text);
    texts.push_back(t);
  }
  if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));
  png_write_info(png, info);
  std::vector<png_byte> row(width, 128);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
  texts.clear();
  for (const Chunk& c : after) {
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(c.key);
    t.text = const_cast<char*>(c.text);
    texts.push_back(t);
  }
  if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

// The PNG with another size in its header (and the header's CRC made good).
std::string WithSize(std::string png, uint32_t width, uint32_t height) {
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + size_t(i)] = char(v >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  put(29, Crc32(png.substr(12, 17)));
  return png;
}

bool Load(const std::string& bytes, wxImage& image, PngTextMetadata* text = nullptr) {
  wxMemoryInputStream in(bytes.data(), bytes.size());
  return LoadPngImage(in, image, text, false);
}

std::string Save(const wxImage& image) {
  wxMemoryOutputStream out;
  PngTextMetadata text;
  text.text[PNG_TEXT_SOFTWARE] = "Plenavox 1.0";
  EXPECT_TRUE(SavePngImage(image, out, &text, false));
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(&bytes[0], bytes.size());
  return bytes;
}

std::string Check(const TempDir& dir, const std::string& bytes) {
  write_file(dir.file("c.png"), bytes);
  return command_output("pngcheck -v -t " + shell_quote(dir.file("c.png")) + " 2>&1");
}

// n distinct colours in a row.
wxImage Colours(int n) {
  wxImage image(n, 1, false);
  for (int i = 0; i < n; ++i) image.SetRGB(i, 0, i & 255, i >> 8, 7);
  return image;
}

}  // namespace

TEST(PngText, FirstOfEachKeywordBeforeThePixelsWithoutCase) {
  PngTextMetadata text;
  text.text[PNG_TEXT_AUTHOR] = "stale";
  wxImage image;
  ASSERT_TRUE(Load(PngWithText({{"TITLE", "upper"}, {"Title", "second"}, {"comment", "c"}},
                               {{"Author", "after the pixels"}}),
                   image, &text));
  EXPECT_EQ(text.text[PNG_TEXT_TITLE], "upper");
  EXPECT_EQ(text.text[PNG_TEXT_COMMENT], "c");
  EXPECT_EQ(text.text[PNG_TEXT_AUTHOR], "");
  // A file without text clears every field.
  ASSERT_TRUE(Load(PngWithText({}, {}), image, &text));
  for (const std::string& field : text.text) EXPECT_EQ(field, "");
}

TEST(PngText, OnlyTheMainThreadsLoadIsKept) {
  CPngHandler handler;
  const std::string titled = PngWithText({{"Title", "main"}}, {});
  wxMemoryInputStream in(titled.data(), titled.size());
  wxImage image;
  ASSERT_TRUE(handler.LoadFile(&image, in, false));
  EXPECT_EQ(GetLoadedPngText().text[PNG_TEXT_TITLE], "main");
  // The icon loaders' PNGs, read on their threads, leave it alone.
  const std::string other = PngWithText({{"Title", "worker"}}, {});
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      wxMemoryInputStream stream(other.data(), other.size());
      wxImage icon;
      EXPECT_TRUE(handler.LoadFile(&icon, stream, false));
    }
  });
  for (int i = 0; i < 50; ++i) EXPECT_EQ(GetLoadedPngText().text[PNG_TEXT_TITLE], "main");
  worker.join();
  EXPECT_EQ(GetLoadedPngText().text[PNG_TEXT_TITLE], "main");
  ClearLoadedPngText();
  EXPECT_EQ(GetLoadedPngText().text[PNG_TEXT_TITLE], "");
}

TEST(PngWriter, TimeSoftwareAndResolutionChunks) {
  TempDir dir;
  ASSERT_TRUE(pvx_test::have_tool("pngcheck"));
  wxImage image = Colours(3);
  image.SetOption("Resolution", 72);
  image.SetOption("ResolutionUnit", 1);
  const std::string report = Check(dir, Save(image));
  EXPECT_NE(report.find("chunk tIME"), std::string::npos) << report;
  EXPECT_NE(report.find("Creation Time"), std::string::npos) << report;
  EXPECT_NE(report.find("+0000"), std::string::npos) << report;
  EXPECT_NE(report.find("Plenavox 1.0"), std::string::npos) << report;
  EXPECT_NE(report.find("2834x2834 pixels/meter"), std::string::npos) << report;
  EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
}

TEST(PngWriter, PaletteUpTo256KeysElseColour) {
  TempDir dir;
  EXPECT_NE(Check(dir, Save(Colours(256))).find("8-bit palette"), std::string::npos);
  EXPECT_NE(Check(dir, Save(Colours(257))).find("24-bit RGB,"), std::string::npos);
  // The mask colour takes a slot of its own: 256 other colours need RGBA.
  wxImage masked = Colours(257);
  masked.SetMaskColour(0, 0, 7);
  const std::string report = Check(dir, Save(masked));
  EXPECT_NE(report.find("32-bit RGB+alpha"), std::string::npos) << report;
  wxImage back;
  ASSERT_TRUE(Load(read_file(dir.file("c.png")), back));
  EXPECT_TRUE(back.HasMask());
  EXPECT_TRUE(back.IsTransparent(0, 0));
  EXPECT_FALSE(back.IsTransparent(1, 0));
  // A palette stays at 8 bits whatever the option asks.
  wxImage few = Colours(4);
  few.SetOption("PngBitDepth", 16);
  EXPECT_NE(Check(dir, Save(few)).find("8-bit palette"), std::string::npos);
}

TEST(PngWriter, SixteenBitSamplesAreTheByteRepeated) {
  TempDir dir;
  wxImage image(2, 1, false);
  image.SetRGB(0, 0, 255, 255, 255);
  image.SetRGB(1, 0, 1, 128, 0);
  image.SetAlpha();
  image.SetAlpha(0, 0, 255);
  image.SetAlpha(1, 0, 77);
  image.SetOption("PngFormat", 0);
  image.SetOption("PngBitDepth", 16);
  const std::string bytes = Save(image);
  EXPECT_NE(Check(dir, bytes).find("64-bit RGB+alpha"), std::string::npos);
  const std::string pixels =
      command_output("convert " + shell_quote(dir.file("c.png")) + " -depth 16 txt:- | tail -n +2");
  // White is 0xFFFF and fully opaque; 1 is 257, 128 is 32896, alpha 77 is 19789.
  EXPECT_NE(pixels.find("#FFFFFFFFFFFFFFFF"), std::string::npos) << pixels;
  EXPECT_NE(pixels.find("#0101808000004D4D"), std::string::npos) << pixels;
  // Other depths than 8 and 16 are written at 8.
  image.SetOption("PngBitDepth", 4);
  EXPECT_NE(Check(dir, Save(image)).find("32-bit RGB+alpha"), std::string::npos);
}

TEST(PngReader, MaskOrAlphaAndTheLimit) {
  // Only opaque and fully transparent pixels: a mask of an unused colour.
  wxImage image(3, 1, false);
  image.SetRGB(0, 0, 1, 0, 0);
  image.SetAlpha();
  image.SetAlpha(0, 0, 255);
  image.SetAlpha(1, 0, 0);
  image.SetAlpha(2, 0, 255);
  image.SetOption("PngFormat", 0);
  wxImage back;
  ASSERT_TRUE(Load(Save(image), back));
  EXPECT_FALSE(back.HasAlpha());
  ASSERT_TRUE(back.HasMask());
  EXPECT_TRUE(back.IsTransparent(1, 0));
  EXPECT_FALSE(back.IsTransparent(0, 0));
  EXPECT_FALSE(back.IsTransparent(2, 0));
  // A partly transparent pixel keeps the alpha plane.
  image.SetAlpha(1, 0, 100);
  ASSERT_TRUE(Load(Save(image), back));
  ASSERT_TRUE(back.HasAlpha());
  EXPECT_EQ(back.GetAlpha(1, 0), 100);
  // A header larger than the limit is refused with its words, before any
  // pixel is made; a truncated file fails.
  SetLastImageLoadError(wxString());
  CPngHandler handler;
  const std::string huge = WithSize(PngWithText({}, {}), 40000, 40000);
  wxMemoryInputStream in(huge.data(), huge.size());
  EXPECT_FALSE(handler.LoadFile(&back, in, false));
  EXPECT_NE(GetLastImageLoadError().Find("too large"), wxNOT_FOUND);
  const std::string small = Save(image);
  EXPECT_FALSE(Load(small.substr(0, small.size() - 20), back));
}
