// The switches of the viewers and text editor pages as the viewers obey
// them: each row of the table sets one stored option through its row of the
// options table, opens a file with F3 or F4 in a pane, and looks at what the
// viewer does.
#include "core/configkeys.h"
#include "core/optionstable.h"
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

}  // namespace
