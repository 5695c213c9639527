// The "Image viewer" tool as the converter of pictures no loader of ours
// reads: it runs from an argument vector (a file name with blanks, quotes or
// shell words reaches it as one word, never through a shell), is waited for,
// and its PNG in the temporary folder is loaded and removed; an old PNG of
// that name is removed before it runs. A tool that is off, missing or
// writes nothing gives no picture.
#include <sys/stat.h>

#include <wx/image.h>
#include <wx/wfstream.h>

#include "core/options.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "viewers/extviewer.h"

PVX_WX_TEST_APP();

namespace {

class ImageConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxInitAllImageHandlers();
    temp_ = dir_.file("temp");
    mkdir(temp_.c_str(), 0700);
    // The picture the converter "makes": a 3x2 red PNG.
    fixture_ = dir_.file("made.png");
    wxImage made(3, 2);
    made.SetRGB(wxRect(0, 0, 3, 2), 255, 0, 0);
    ASSERT_TRUE(made.SaveFile(fixture_, wxBITMAP_TYPE_PNG));
    record_ = dir_.file("record.txt");
    // Records each word it got, notes a PNG already there, then writes one.
    tool_.path = wxString::FromUTF8(dir_.file("convert.sh"));
    pvx_test::write_file(dir_.file("convert.sh"),
                         "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record_ +
                             "'\nout=\"${2#/convert=}\"\n[ -e \"$out\" ] && echo stale >> '" +
                             record_ + "'\ncp '" + fixture_ + "' \"$out\"\n");
    chmod(dir_.file("convert.sh").c_str(), 0755);
    tool_.enable = 1;
    tool_.parameters = "%1 /convert=%2 /silent";
  }

  bool Convert(const std::string& file, wxImage* image) {
    wxFileInputStream stream(wxString::FromUTF8(file));
    return ConvertWithImageTool(stream, nullptr, wxString::FromUTF8(file), tool_,
                                wxString::FromUTF8(temp_), image);
  }

  pvx_test::TempDir dir_;
  std::string temp_, fixture_, record_;
  ToolEntry tool_;
};

TEST_F(ImageConverterTest, ToolGetsOneWordPerFileAndItsPngIsShown) {
  const std::string picture = dir_.file("odd 'name' $(touch hacked).pcx");
  pvx_test::write_file(picture, "not a picture we read");
  const std::string png = temp_ + "/odd 'name' $(touch hacked).png";
  pvx_test::write_file(png, "an old picture");
  wxImage image;
  ASSERT_TRUE(Convert(picture, &image));
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(image.GetRed(0, 0), 255);
  // The words: the picture, "/convert=" and the PNG, "/silent"; the old PNG
  // was gone before the tool ran, and the new one is gone now.
  EXPECT_EQ(pvx_test::read_file(record_), picture + "\n/convert=" + png + "\n/silent\n");
  EXPECT_FALSE(pvx_test::exists(png));
  EXPECT_FALSE(pvx_test::exists(dir_.file("hacked")));
  EXPECT_FALSE(pvx_test::exists("hacked"));
  // The picture itself is left alone.
  EXPECT_EQ(pvx_test::read_file(picture), "not a picture we read");
}

TEST_F(ImageConverterTest, NoPictureWithoutAWorkingTool) {
  const std::string picture = dir_.file("p.pcx");
  pvx_test::write_file(picture, "x");
  struct Case {
    const char* what;
    int enable;
    const char* program;  // relative to the test folder; empty: none
    const char* script;   // written to the program when given
  } cases[] = {
      {"switched off", 0, "convert.sh", nullptr},
      {"no program", 1, "", nullptr},
      {"program missing", 1, "gone.sh", nullptr},
      {"writes nothing", 1, "quiet.sh", "#!/bin/sh\nexit 0\n"},
      {"writes no picture", 1, "junk.sh",
       "#!/bin/sh\nout=\"${2#/convert=}\"\necho junk > \"$out\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tool_.enable = c.enable;
    tool_.path = *c.program ? wxString::FromUTF8(dir_.file(c.program)) : wxString();
    if (c.script) {
      pvx_test::write_file(dir_.file(c.program), c.script);
      chmod(dir_.file(c.program).c_str(), 0755);
    }
    wxImage image;
    EXPECT_FALSE(Convert(picture, &image));
    EXPECT_FALSE(image.IsOk());
    EXPECT_FALSE(pvx_test::exists(temp_ + "/p.png"));
  }
}

}  // namespace
