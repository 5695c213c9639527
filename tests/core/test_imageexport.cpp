// The name and type a picture is saved under (the chosen type's extension
// for a bare name, "PHOTO.JPG" a JPEG), the export of a picture made
// elsewhere (reduced to the type's colours, read back by ImageMagick, the
// caller's picture untouched, a failed write said and nothing left), and
// the lines that describe a picture.
#include <gtest/gtest.h>

#include <wx/image.h>

#include "core/imageexport.h"
#include "filesystem/fs_test_util.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::command_output;
using pvx_test::shell_quote;
using pvx_test::TempDir;

class ImageExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    RegisterProgramImageHandlers();
  }
};

// Width x height pixels of as many colours as there are pixels.
wxImage Colourful(int w, int h) {
  wxImage image(w, h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetRGB(x, y, (unsigned char)(x * 7), (unsigned char)(y * 11), (unsigned char)(x ^ y));
  return image;
}

int RowOf(int type) {
  const std::vector<ImageTypeRow>& table = GetImageTypeTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].type == type) return int(i);
  return -1;
}

}  // namespace

TEST_F(ImageExportTest, TheChosenTypeNamesTheFile) {
  const struct {
    const char* path;
    int filterType;  // the filter's type (save dialogs: a row of the table)
    bool saving;
    const char* expectedPath;
    int expectedType;
  } cases[] = {
      {"/t/out", wxBITMAP_TYPE_JPEG, true, "/t/out.jpg", wxBITMAP_TYPE_JPEG},
      {"/t/out", wxBITMAP_TYPE_BMP, true, "/t/out.bmp", wxBITMAP_TYPE_BMP},
      {"/t/PHOTO.JPG", wxBITMAP_TYPE_PNG, true, "/t/PHOTO.JPG", wxBITMAP_TYPE_JPEG},
      {"/t/scan.Tiff", wxBITMAP_TYPE_PNG, true, "/t/scan.Tiff", wxBITMAP_TYPE_TIFF},
      {"/t/x.xyz", wxBITMAP_TYPE_GIF, true, "/t/x.xyz", wxBITMAP_TYPE_GIF},
      {"/t/a.png", wxBITMAP_TYPE_GIF, true, "/t/a.png", wxBITMAP_TYPE_PNG},
      // Opening names no type: what the file holds decides.
      {"/t/noext", 0, false, "/t/noext", kAnyImageType},
  };
  for (const auto& c : cases) {
    int type = 0;
    const int index = c.saving ? RowOf(c.filterType) : 0;
    EXPECT_EQ(ResolveImageFileName(c.path, index, c.saving, &type), c.expectedPath) << c.path;
    EXPECT_EQ(type, c.expectedType) << c.path;
  }
}

TEST_F(ImageExportTest, ExportReducesToTheTypeAndLeavesThePictureAlone) {
  ASSERT_TRUE(pvx_test::have_tool("identify"));
  TempDir dir;
  const wxImage picture = Colourful(40, 30);
  const unsigned long colours = picture.CountColours();
  ASSERT_GT(colours, 256u);
  const struct {
    const char* name;
    int type;
    const char* format;
    int mostColours;
  } cases[] = {{"a.gif", wxBITMAP_TYPE_GIF, "GIF", 256},
               {"a.xbm", 7, "XBM", 2},
               {"a.png", wxBITMAP_TYPE_PNG, "PNG", 1200},
               {"A.JPG", wxBITMAP_TYPE_JPEG, "JPEG", 1200}};
  for (const auto& c : cases) {
    const std::string path = dir.file(c.name);
    EXPECT_EQ(ExportImageToFile(picture, wxString::FromUTF8(path), c.type, "made by a test"), 1)
        << c.name;
    const std::string info =
        command_output("identify -format '%m %wx%h %k' " + shell_quote(path) + " 2>&1");
    EXPECT_EQ(info.rfind(std::string(c.format) + " 40x30 ", 0), 0u) << info;
    EXPECT_LE(std::atoi(info.substr(info.rfind(' ') + 1).c_str()), c.mostColours) << info;
  }
  EXPECT_NE(command_output("identify -format '%c' " + shell_quote(dir.file("a.gif"))).find("made"),
            std::string::npos);
  EXPECT_EQ(picture.CountColours(), colours);
  // Nowhere to write: 0, nothing there; an unknown type: 0.
  const std::string missing = dir.file("none/a.png");
  EXPECT_EQ(ExportImageToFile(picture, wxString::FromUTF8(missing), wxBITMAP_TYPE_PNG, ""), 0);
  EXPECT_FALSE(pvx_test::exists(missing));
  EXPECT_EQ(ExportImageToFile(picture, wxString::FromUTF8(dir.file("b.png")), kAnyImageType, ""),
            0);
}

TEST_F(ImageExportTest, TheLinesThatDescribeAPicture) {
  wxImage image(4, 2, false);
  image.SetRGB(wxRect(0, 0, 4, 2), 255, 0, 0);
  image.SetRGB(1, 0, 0, 255, 0);
  image.SetRGB(2, 0, 0, 0, 255);
  ASSERT_TRUE(AddImagePalette(image));
  image.SetMaskColour(0, 0, 255);
  ImageFileFacts facts;
  facts.size = 2048;
  facts.type = wxBITMAP_TYPE_PNG;
  facts.frames = 3;
  wxArrayString lines, tags;
  wxArrayString extra;
  extra.Add("Title:\tDunes");
  extra.Add(wxString());
  const int made = FormatImageInfo(
      lines, tags, image, "/x/a.png",
      "Name|Dimension|Modified|Size|Palette|Mask|Alpha channel|Tags|Type|Frames", "%d colors",
      facts, extra, IMAGE_INFO_ALPHA | IMAGE_INFO_MASK | IMAGE_INFO_PALETTE);
  ASSERT_EQ(made, int(lines.size()));
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Name:\t/x/a.png");
  EXPECT_EQ(lines[1], "Type:\tPortable Network Graphics");
  EXPECT_EQ(lines[2], "Dimension:\t4 x 2");
  EXPECT_TRUE(lines[3].StartsWith("Size:\t")) << lines[3];
  EXPECT_EQ(lines[4], "Palette:\t3 colors");
  EXPECT_TRUE(lines[5].StartsWith("Mask:\t")) << lines[5];
  EXPECT_EQ(lines[6], "Alpha channel:\tNo");
  EXPECT_EQ(lines[7], "Frames:\t3");
  // A palette of a few colours is listed entry by entry.
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "Palette:");
  EXPECT_TRUE(lines[10].StartsWith("0:\t")) << lines[10];
  EXPECT_EQ(lines.size(), 13u);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0], "Title:\tDunes");
  // Without the flags and facts only what is known.
  wxArrayString few, noTags;
  EXPECT_EQ(FormatImageInfo(few, noTags, image, "", "N|D|M|S|P|K|A|T|Y|F", "%d", ImageFileFacts(),
                            wxArrayString(), 0),
            1);
  EXPECT_EQ(few[0], "D:\t4 x 2");
}
