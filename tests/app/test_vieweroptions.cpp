// The switches of the viewers and text editor pages as the viewers obey
// them: each row of the table sets one stored option through its row of the
// options table, opens a file with F3 or F4 in a pane, and looks at what the
// viewer does.
#include "core/configkeys.h"
#include "core/optionstable.h"
#include <sys/stat.h>

#include <wx/image.h>

#include "viewers/hexwindow.h"
#include "viewers/imageviewer.h"
#include "viewers/textwindow.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace viewers_test;

namespace {

class ViewerOptionsTest : public ViewersFixture {};

// Sets the option of the entry (among the text editor's group) to the value.
void SetOption(int key, int value) {
  const OptionRow* row = FindOptionRow(key);
  ASSERT_NE(row, nullptr) << key;
  ASSERT_NE(row->number, nullptr) << row->Name();
  *row->number(*GetOptions()) = value;
}

TEST_F(ViewerOptionsTest, TheTextEditorsSwitchesShapeTheTextWindow) {
  // A line with a tab and one too wide for the window.
  pvx_test::write_file(root_ + "/tabs.txt", "\tx\n" + std::string(600, 'w') + "\n");
  CSDIFrame* frame = Open();
  struct Case {
    int wordWrap;
    int tabWidth;
    int key;  // F3 views, F4 edits
    bool wrapped;
    int xColumn;  // the column the "x" after the tab stands in
  } cases[] = {
      {1, 4, WXK_F4, true, 4},  {0, 4, WXK_F4, false, 4}, {1, 2, WXK_F4, true, 2},
      {0, 8, WXK_F4, false, 8}, {1, 0, WXK_F4, true, 8},  // no width: the usual 8
      {1, 4, WXK_F3, false, 8},                           // viewing is not the simple editor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wrap " << c.wordWrap << " tab " << c.tabWidth << " key "
                                    << (c.key == WXK_F4 ? "F4" : "F3"));
    SetOption(CFG_KEY_EDITOR_ENABLEWORDWRAP, c.wordWrap);
    SetOption(CFG_KEY_EDITOR_TABWIDTH, c.tabWidth);
    PressOn("tabs.txt", c.key);
    auto* viewer = Shown<TextWindow>(frame);
    ASSERT_NE(viewer, nullptr);
    CTextCanvas* canvas = viewer->GetCanvas();
    EXPECT_EQ(canvas->GetWrap(), c.wrapped);
    std::vector<CTextCanvas::Row> rows;
    int64_t next = 0, rowCount = 0;
    canvas->LayoutLine(0, rows, &next, 0, INT64_MAX, &rowCount);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].text.find(L'x'), static_cast<size_t>(c.xColumn));
    canvas->LayoutLine(next, rows, nullptr, 0, INT64_MAX, &rowCount);
    EXPECT_EQ(rowCount > 1, c.wrapped) << rowCount;
    EXPECT_EQ(viewer->IsEditable(), c.key == WXK_F4);
    pvx_test::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
  }
}

// The viewers page's picture switches: the internal image viewer
// ("Viewers/Image/Enable") and the external image viewer
// ("Tools/Image viewer/Enable"), which converts what no loader of ours reads.
// Each row sets the two, presses F3 on a file and names the viewer that
// shows it (and, for a picture, its width).
TEST_F(ViewerOptionsTest, TheViewersPicturesSwitchesChooseTheViewer) {
  wxInitAllImageHandlers();
  wxImage picture(5, 3);
  picture.SetRGB(wxRect(0, 0, 5, 3), 0, 0, 255);
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(root_ + "/real.png"), wxBITMAP_TYPE_PNG));
  // A picture of a kind only the tool reads: bytes no loader takes.
  pvx_test::write_file(root_ + "/odd.pcd", std::string("\x01\x02\x03\xff\xfe\x00\x00", 7));
  // The tool writes a 7x2 PNG where it is told to.
  wxImage made(7, 2);
  made.SetRGB(wxRect(0, 0, 7, 2), 0, 255, 0);
  const std::string fixture = dir_.file("made.png");
  ASSERT_TRUE(made.SaveFile(wxString::FromUTF8(fixture), wxBITMAP_TYPE_PNG));
  const std::string tool = dir_.file("convert.sh");
  pvx_test::write_file(tool, "#!/bin/sh\ncp '" + fixture + "' \"${2#/convert=}\"\n");
  chmod(tool.c_str(), 0755);
  COptions* options = GetOptions();
  options->tools[TOOL_IMAGE_VIEWER].path = wxString::FromUTF8(tool);
  options->tools[TOOL_IMAGE_VIEWER].parameters = "%1 /convert=%2 /silent";

  CSDIFrame* frame = Open();
  enum { IMAGE, HEX };
  struct Case {
    const char* file;
    int image, external;
    int shown;
    int width;  // of the picture shown
  } cases[] = {
      {"real.png", 1, 0, IMAGE, 5}, {"real.png", 0, 0, HEX, 0},  {"odd.pcd", 1, 0, HEX, 0},
      {"odd.pcd", 1, 1, IMAGE, 7},  {"odd.pcd", 0, 1, IMAGE, 7},  // the converted picture needs no
                                                                  // loader of ours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.file << " image " << c.image << " external " << c.external);
    options->viewerEnable[VIEWER_IMAGE] = c.image;
    options->tools[TOOL_IMAGE_VIEWER].enable = c.external;
    ForgetViewerChoices();
    PressOn(c.file, WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return frame->HasViewer(); }));
    wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
    if (c.shown == IMAGE) {
      auto* image = dynamic_cast<ImageViewer*>(viewer);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetCanvas()->GetImageSource().GetWidth(), c.width);
    } else {
      EXPECT_NE(dynamic_cast<HexWindow*>(viewer), nullptr);
    }
    pvx_test::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
  }
}

}  // namespace
