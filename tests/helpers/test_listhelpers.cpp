/*
 * Checks the list control helpers against a real wxListCtrl in report mode: filling it from
 * tab-separated lines, selecting rows and finding the column under a point. The fixture gives each
 * test a new frame and list. Rows and columns go by index, with -1 standing for no row or no
 * column. Geometry is checked only once the frame is shown and its events have run.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "helpers/listhelpers.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

struct ListFixture : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(400, 300));
  wxListCtrl* list =
      new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxLC_REPORT);
  ~ListFixture() override { frame->Destroy(); }
};

}  // namespace

TEST_F(ListFixture, FillFromLinesMakesColumnsAndCells) {
  wxArrayString lines;
  // The two tabs in a row leave an empty cell, so this line has four fields and sets the column
  // count; the shorter "Name" line still gets its row.
  lines.Add("Size\t100\t\tbytes");
  lines.Add("Name");
  EXPECT_EQ(FillListCtrlFromLines(list, lines, true, true), 2u);
  ASSERT_EQ(list->GetColumnCount(), 4);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(GetListItemText(list, 0, 0), "Size:");
  EXPECT_EQ(GetListItemText(list, 0, 1), "100");
  EXPECT_EQ(GetListItemText(list, 0, 2), "");
  EXPECT_EQ(GetListItemText(list, 0, 3), "bytes");
  EXPECT_EQ(GetListItemText(list, 1, 0), "Name:");
  EXPECT_EQ(GetListItemText(list, 5, 0), "");
}

TEST_F(ListFixture, FillFromNoLinesMakesOneColumn) {
  EXPECT_EQ(FillListCtrlFromLines(list, wxArrayString(), true, false), 0u);
  EXPECT_EQ(list->GetColumnCount(), 1);
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ListFixture, SelectionAndColumnHitTest) {
  EXPECT_TRUE(SelectListItem(list, -1, false));
  list->AppendColumn("a", wxLIST_FORMAT_LEFT, 80);
  list->AppendColumn("b", wxLIST_FORMAT_LEFT, 60);
  AppendListItem(list, "one", 1);
  AppendListItem(list, "two", 2);
  EXPECT_FALSE(SelectListItem(list, 2, true));
  EXPECT_TRUE(SelectListItem(list, 1, true));
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
  EXPECT_TRUE(SelectListItem(list, -1, false));
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);

  frame->Show();
  wxYield();
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(0, row));
  // The hit test takes the rows area's coordinates (below the header).
  const int y = row.height / 2;
  int column = 99;
  EXPECT_EQ(HitTestWithColumn(list, wxPoint(row.x + 10, y), nullptr, &column), 0);
  EXPECT_EQ(column, 0);
  // The columns are 80 and 60 wide, so from the row's left edge they cover 0-79 and 80-139: 90
  // falls in column 1, and 200 is past both.
  HitTestWithColumn(list, wxPoint(row.x + 90, y), nullptr, &column);
  EXPECT_EQ(column, 1);
  HitTestWithColumn(list, wxPoint(row.x + 200, y), nullptr, &column);
  EXPECT_EQ(column, -1);

  wxRect cell;
  ASSERT_TRUE(GetSubItemRectEx(list, 0, 1, cell));
  EXPECT_EQ(cell.x, row.x + 80);
  EXPECT_EQ(cell.width, 60);

  wxArrayInt widths;
  EXPECT_EQ(GetColumnWidths(list, widths), 2u);
  EXPECT_EQ(widths[1], 60);
}
