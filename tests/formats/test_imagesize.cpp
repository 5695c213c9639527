// Sizes read from headers before any decoder runs (pictures of every type
// ImageMagick writes, and crafted ones that declare more than the limit),
// and the program's JPEG reader: the same pixels as libjpeg's own tool, a
// reduced read, a refusal before allocating, and ink colours left to the
// toolkit.
#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::read_file;
using pvx_test::shell_quote;
using pvx_test::system_bounded;
using pvx_test::TempDir;

class ImageSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    RegisterProgramImageHandlers();
  }
  std::string Make(const std::string& name, const std::string& options =
                                                "-size 37x23 "
                                                "gradient:red-blue") {
    const std::string path = dir.file(name);
    EXPECT_EQ(system_bounded("convert " + options + " " + shell_quote(path)), 0) << name;
    return path;
  }
  TempDir dir;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

bool SizeOf(const std::vector<uint8_t>& bytes, wxBitmapType type, ImageHeaderSize& size) {
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  const bool known = ReadImageHeaderSize(stream, type, size);
  EXPECT_EQ(stream.TellI(), 0);
  return known;
}

}  // namespace

TEST_F(ImageSizeTest, EveryTypeTellsItsSizeAndTheStreamStaysWhereItWas) {
  ASSERT_TRUE(pvx_test::have_tool("convert"));
  const struct {
    const char* name;
    wxBitmapType type;
  } cases[] = {{"a.jpg", wxBITMAP_TYPE_JPEG}, {"a.gif", wxBITMAP_TYPE_GIF},
               {"a.bmp", wxBITMAP_TYPE_BMP},  {"a.pcx", wxBITMAP_TYPE_PCX},
               {"a.ppm", wxBITMAP_TYPE_PNM},  {"a.tga", wxBITMAP_TYPE_TGA},
               {"a.tif", wxBITMAP_TYPE_TIFF}, {"plain.pgm", wxBITMAP_TYPE_PNM}};
  for (const auto& c : cases) {
    const std::string options = std::string(c.name) == "plain.pgm"
                                    ? "-size 37x23 gradient: -compress none"
                                    : "-size 37x23 gradient:red-blue";
    const std::string text = read_file(Make(c.name, options));
    ImageHeaderSize size;
    ASSERT_TRUE(SizeOf(Bytes(text), c.type, size)) << c.name;
    EXPECT_EQ(size.width, 37) << c.name;
    EXPECT_EQ(size.height, 23) << c.name;
    EXPECT_TRUE(IsImageHeaderSizeAllowed(size)) << c.name;
  }
  // A JPEG read as a GIF, or a type without a reader here, tells nothing.
  ImageHeaderSize size;
  EXPECT_FALSE(SizeOf(Bytes(read_file(dir.file("a.jpg"))), wxBITMAP_TYPE_GIF, size));
  EXPECT_FALSE(SizeOf(Bytes(read_file(dir.file("a.jpg"))), wxBITMAP_TYPE_XPM, size));
}

TEST_F(ImageSizeTest, HeadersBeyondTheLimitAreRefusedBeforeDecoding) {
  // A JPEG whose frame header, after a comment segment, says 60000 x 60000.
  std::string jpeg = read_file(Make("big.jpg", "-size 16x16 xc:red -set comment hello"));
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  for (size_t at : {sof + 5, sof + 7}) jpeg[at] = char(0xEA), jpeg[at + 1] = char(0x60);
  const std::vector<uint8_t> bytes = Bytes(jpeg);
  {
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    SetLastImageLoadError(wxString());
    EXPECT_FALSE(CheckImageStreamSize(stream));
    EXPECT_NE(GetLastImageLoadError().Find("60000 x 60000"), wxNOT_FOUND)
        << GetLastImageLoadError();
    EXPECT_EQ(stream.TellI(), 0);
  }
  {
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    SetLastImageLoadError(wxString());
    EXPECT_FALSE(ReadJpegImage(stream, image));
    EXPECT_FALSE(image.IsOk());
    EXPECT_NE(GetLastImageLoadError().Find("60000"), wxNOT_FOUND);
  }
  // A GIF of a small screen whose one frame is 40000 x 40000.
  std::string gif("GIF89a\x10\x00\x10\x00\x00\x00\x00", 13);
  gif += std::string("\x2C\x00\x00\x00\x00\x40\x9C\x40\x9C\x00\x02\x02\x44\x01\x00\x3B", 16);
  wxMemoryInputStream gifStream(gif.data(), gif.size());
  EXPECT_FALSE(CheckImageStreamSize(gifStream));
  // Many frames of an allowed size that pass the limit together.
  std::string many("GIF89a\x00\x40\x00\x40\x00\x00\x00", 13);
  for (int i = 0; i < 5; ++i)
    many += std::string("\x2C\x00\x00\x00\x00\x00\x40\x00\x40\x00\x02\x02\x44\x01\x00", 15);
  many += ";";
  ImageHeaderSize size;
  ASSERT_TRUE(SizeOf(Bytes(many), wxBITMAP_TYPE_GIF, size));
  EXPECT_EQ(size.frames, 5);
  EXPECT_FALSE(IsImageHeaderSizeAllowed(size));
  // A cut header says nothing, and the decoder is left to refuse it.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(sof) + 3);
  wxMemoryInputStream cutStream(cut.data(), cut.size());
  EXPECT_TRUE(CheckImageStreamSize(cutStream));
}

TEST_F(ImageSizeTest, TheJpegReaderGivesLibjpegsPixelsWholeAndReduced) {
  ASSERT_TRUE(pvx_test::have_tool("djpeg"));
  const std::string path = Make("photo.jpg", "-size 64x48 plasma:fractal -quality 85");
  // djpeg's PPM of the same file, pixel for pixel.
  const std::string ppm = dir.file("photo.ppm");
  ASSERT_EQ(system_bounded("djpeg -outfile " + shell_quote(ppm) + " " + shell_quote(path)), 0);
  wxImage theirs(wxString::FromUTF8(ppm), wxBITMAP_TYPE_PNM);
  ASSERT_TRUE(theirs.IsOk());
  wxFileInputStream stream(wxString::FromUTF8(path));
  wxImage ours;
  ASSERT_TRUE(ReadJpegImage(stream, ours));
  ASSERT_EQ(ours.GetSize(), wxSize(64, 48));
  EXPECT_EQ(memcmp(ours.GetData(), theirs.GetData(), 64 * 48 * 3), 0);
  // A quarter of the size, as djpeg -scale 1/4 reads it.
  const std::string quarter = dir.file("quarter.ppm");
  ASSERT_EQ(
      system_bounded("djpeg -scale 1/4 -outfile " + shell_quote(quarter) + " " + shell_quote(path)),
      0);
  wxImage theirsSmall(wxString::FromUTF8(quarter), wxBITMAP_TYPE_PNM);
  wxFileInputStream again(wxString::FromUTF8(path));
  wxImage small;
  ASSERT_TRUE(ReadJpegImage(again, small, nullptr, 4));
  ASSERT_EQ(small.GetSize(), wxSize(16, 12));
  EXPECT_EQ(memcmp(small.GetData(), theirsSmall.GetData(), 16 * 12 * 3), 0);
  // The toolkit's list reads JPEG through the program's handler.
  wxImageHandler* handler = wxImage::FindHandler(wxBITMAP_TYPE_JPEG);
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->IsKindOf(wxCLASSINFO(CJpegHandler)));
  wxImage loaded(wxString::FromUTF8(path), wxBITMAP_TYPE_JPEG);
  EXPECT_EQ(loaded.GetSize(), wxSize(64, 48));
}

TEST_F(ImageSizeTest, InkColoursAndBrokenFilesGoTheirWays) {
  // CMYK: the program's reader declines, the handler hands it to the toolkit's.
  const std::string cmyk = Make("ink.jpg", "-size 20x10 xc:red -colorspace CMYK");
  wxFileInputStream stream(wxString::FromUTF8(cmyk));
  wxImage image;
  bool ink = false;
  EXPECT_FALSE(ReadJpegImage(stream, image, &ink));
  EXPECT_TRUE(ink);
  wxImage loaded(wxString::FromUTF8(cmyk), wxBITMAP_TYPE_JPEG);
  ASSERT_TRUE(loaded.IsOk());
  EXPECT_EQ(loaded.GetSize(), wxSize(20, 10));
  EXPECT_GT(loaded.GetRed(5, 5), 200);
  EXPECT_LT(loaded.GetGreen(5, 5), 60);
  // Not a JPEG at all, and an unknown reduction: false, nothing made.
  const std::string junk = "not a picture";
  wxMemoryInputStream text(junk.data(), junk.size());
  EXPECT_FALSE(ReadJpegImage(text, image));
  wxFileInputStream again(wxString::FromUTF8(cmyk));
  EXPECT_FALSE(ReadJpegImage(again, image, nullptr, 3));
}

TEST_F(ImageSizeTest, PicturesWrittenToMemoryAreWholeAndSeeksOverwrite) {
  CByteOutputStream out;
  out.Write("abcdef", 6);
  EXPECT_EQ(out.SeekO(2), 2);
  out.Write("XY", 2);
  EXPECT_EQ(out.TellO(), 4);
  out.SeekO(0, wxFromEnd);
  out.Write("g", 1);
  EXPECT_EQ(std::string(out.GetBytes().begin(), out.GetBytes().end()), "abXYefg");
  // TIFF's writer seeks back to its directory; GIF writes small blocks (of
  // 256 colours, all it holds).
  wxImage picture(300, 200, false);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) picture.SetRGB(x, y, (x % 16) * 16, (y % 16) * 16, 0);
  for (wxBitmapType type : {wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_JPEG}) {
    CByteOutputStream file;
    wxImage copy = picture.Copy();
    // The toolkit's GIF writer takes its colours from the palette.
    if (type == wxBITMAP_TYPE_GIF) ASSERT_TRUE(AddImagePalette(copy));
    ASSERT_TRUE(copy.SaveFile(file, type)) << type;
    wxMemoryInputStream back(file.GetBytes().data(), file.GetBytes().size());
    wxImage read;
    ASSERT_TRUE(read.LoadFile(back, type)) << type;
    EXPECT_EQ(read.GetSize(), wxSize(300, 200)) << type;
  }
}
