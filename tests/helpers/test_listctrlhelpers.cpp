/*
 * Tests helpers that copy, read, retitle and search report-mode list controls. Most tests share a
 * fixture with a two-row list in a frame and read results back from the control or from the
 * clipboard. A search takes one of two routes: a virtual list is asked for its texts row by row,
 * while a plain list uses its own search. The virtual list here counts requests outside its rows,
 * so a search that runs past the end can be noticed.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <algorithm>

#include "helpers/clipboard.h"
#include "helpers/listctrlhelpers.h"
#include "helpers/listhelpers.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// A virtual list whose rows are "name\tkind" lines; it records the highest
// row it was asked for.
class VirtualList : public wxListCtrl {
 public:
  // A virtual list stores no rows itself. It learns only their number here and asks OnGetItemText
  // for each text it needs.
  VirtualList(wxWindow* parent, const std::vector<std::pair<wxString, wxString>>& rows)
      : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 200),
                   wxLC_REPORT | wxLC_VIRTUAL),
        rows_(rows) {
    AppendColumn("Name");
    AppendColumn("Kind");
    SetItemCount(static_cast<long>(rows.size()));
  }
  wxString OnGetItemText(long item, long column) const override {
    highest = std::max(highest, item);
    if (item < 0 || item >= static_cast<long>(rows_.size())) {
      // An invalid row is counted and answered with an empty text, so a stray request shows up in
      // a check and does not read beyond the vector.
      ++outOfRange;
      return wxString();
    }
    return column == 0 ? rows_[item].first : rows_[item].second;
  }
  // Both counters are mutable because OnGetItemText is const.
  mutable long highest = -1;
  mutable int outOfRange = 0;

 private:
  std::vector<std::pair<wxString, wxString>> rows_;
};

struct ListCtrlFixture : ::testing::Test {
  // The frame is declared before the list because members are initialised in that order and the
  // list needs it as its parent. Destroying the frame also deletes the list.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(400, 300));
  wxListCtrl* list =
      new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxLC_REPORT);
  ~ListCtrlFixture() override { frame->Destroy(); }

  // Two rows: a | b and c | (empty).
  void FillTwoByTwo() {
    list->AppendColumn("First", wxLIST_FORMAT_LEFT, 80);
    list->AppendColumn("Second", wxLIST_FORMAT_LEFT, 80);
    list->InsertItem(0, "a");
    list->SetItem(0, 1, "b");
    list->InsertItem(1, "c");
  }
  static wxString Clipboard() {
    wxString text;
    GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD);
    return text;
  }
};

}  // namespace

// Each value stays under its column when the text is pasted into a table:
// an empty cell first, in the middle or last keeps its separators.
TEST_F(ListCtrlFixture, CopyAllKeepsThePlaceOfEveryEmptyCell) {
  FillTwoByTwo();
  ASSERT_TRUE(CopyListCtrlToClipboard(list, LIST_COPY_ALL, wxPoint(), ';'));
  // Two columns need one separator in each row, so the empty last cell still leaves "c;". Rows are
  // joined by CR LF with nothing after the last one.
  EXPECT_EQ(Clipboard(), "a;b\r\nc;");
  list->AppendColumn("Third", wxLIST_FORMAT_LEFT, 80);
  list->SetItem(0, 0, "");
  list->SetItem(0, 2, "z");
  list->SetItem(1, 2, "y");
  ASSERT_TRUE(CopyListCtrlToClipboard(list, LIST_COPY_ALL, wxPoint(), ';'));
  // With three columns each row has two separators, wherever the empty cell falls.
  EXPECT_EQ(Clipboard(), ";b;z\r\nc;;y");
}

TEST_F(ListCtrlFixture, CopyRowNeedsACurrentRow) {
  FillTwoByTwo();
  SetClipboardText("before", CLIPBOARD_TARGET_CLIPBOARD);
  // No row is current yet, so the copy fails, and it must do so before touching the clipboard.
  EXPECT_FALSE(CopyListCtrlToClipboard(list, LIST_COPY_ROW, wxPoint(), ';'));
  EXPECT_EQ(Clipboard(), "before");
  SelectListItem(list, 0, true);
  ASSERT_TRUE(CopyListCtrlToClipboard(list, LIST_COPY_ROW, wxPoint(), '\t'));
  EXPECT_EQ(Clipboard(), "a\tb");
  // Mode 7 is refused even though a row is current by now.
  EXPECT_FALSE(CopyListCtrlToClipboard(list, 7, wxPoint(), ';'));
}

TEST_F(ListCtrlFixture, CopyCellTakesTheCellUnderThePoint) {
  FillTwoByTwo();
  frame->Show();
  // Pending events are handled first, so that the list is laid out before rows are measured and
  // points are hit.
  wxYield();
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(0, row));  // in the list's coordinates
  SetClipboardText("before", CLIPBOARD_TARGET_CLIPBOARD);
  // Below the rows: nothing is hit and the clipboard keeps its text.
  EXPECT_FALSE(CopyListCtrlToClipboard(list, LIST_COPY_CELL, wxPoint(10, 280), ';'));
  EXPECT_EQ(Clipboard(), "before");
  // The first column is 80 wide, so x = 90 falls into the second, and y is the middle of row 0.
  EXPECT_TRUE(
      CopyListCtrlToClipboard(list, LIST_COPY_CELL, wxPoint(90, row.y + row.height / 2), ';'));
  EXPECT_EQ(Clipboard(), "b");
}

TEST_F(ListCtrlFixture, RowTextsAndColumnTitles) {
  FillTwoByTwo();
  wxArrayString texts;
  // The last argument puts the column title, a colon and a tab before each value.
  EXPECT_EQ(GetListRowTexts(list, &texts, 0, true), 2u);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "First:\ta");
  EXPECT_EQ(texts[1], "Second:\tb");
  wxString joined;
  // The empty cell counts too: the result is 2 and the separator after c remains.
  EXPECT_EQ(JoinListRowTexts(list, &joined, 1, false, '|'), 2u);
  EXPECT_EQ(joined, "c|");
  EXPECT_EQ(GetListColumnTitle(list, 1), "Second");
  // A column that does not exist has an empty title, and setting one fails without adding a
  // column.
  EXPECT_EQ(GetListColumnTitle(list, 5), "");
  EXPECT_FALSE(SetListColumnTitle(list, 2, "x"));
}

TEST_F(ListCtrlFixture, SetListColumnsAppendsAndRemoves) {
  FillTwoByTwo();
  wxArrayString titles;
  titles.Add("One");
  // The list had two columns, so one is removed here, and the later call with three titles appends
  // two.
  SetListColumns(list, titles);
  ASSERT_EQ(list->GetColumnCount(), 1);
  EXPECT_EQ(GetListColumnTitle(list, 0), "One");
  titles.Add("Two");
  titles.Add("Three");
  SetListColumns(list, titles);
  ASSERT_EQ(list->GetColumnCount(), 3);
  EXPECT_EQ(GetListColumnTitle(list, 2), "Three");

  wxArrayInt indexes;
  indexes.Add(2);
  indexes.Add(0);
  // The indexes choose titles and their order, so 2 and 0 give Three, then One.
  SetListColumnsByIndex(list, titles, indexes);
  ASSERT_EQ(list->GetColumnCount(), 2);
  EXPECT_EQ(GetListColumnTitle(list, 0), "Three");
  EXPECT_EQ(GetListColumnTitle(list, 1), "One");
}

TEST_F(ListCtrlFixture, ColumnImageKeepsTheAlignment) {
  list->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 80);
  auto read = [&](int column) {
    wxListItem item;
    // GetColumn fills in only the fields named in the mask, so all three that are checked must be
    // requested.
    item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_FORMAT | wxLIST_MASK_TEXT);
    list->GetColumn(column, item);
    return item;
  };
  EXPECT_TRUE(SetListColumnImage(list, 0, 1));
  EXPECT_EQ(read(0).GetImage(), 1);
  // -1 takes the image away. The alignment and the title must survive the change.
  EXPECT_TRUE(SetListColumnImage(list, 0, -1));
  const wxListItem item = read(0);
  EXPECT_EQ(item.GetImage(), -1);
  EXPECT_EQ(item.GetAlign(), wxLIST_FORMAT_RIGHT);
  EXPECT_EQ(item.GetText(), "Size");
  EXPECT_FALSE(SetListColumnImage(list, 1, 0));
}

TEST(FindListItem, VirtualListSearches) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  auto* list = new VirtualList(
      frame, {{"alpha", "file"}, {"Beta", "folder"}, {"beta", "link"}, {"gamma", "file"}});
  // The start row itself is tested first, so BETA from row 2 finds row 2. Without
  // LIST_FIND_FORWARD the search runs upwards: from row 1 it tries 1 and 0, then goes on at the
  // bottom and finds gamma in row 3. A text found nowhere gives -1 after the wrap.
  struct Case {
    long start;
    const char* text;
    int flags;
    long expected;
  } cases[] = {
      {0, "BETA", LIST_FIND_FORWARD, 1},  // equal, any case
      {2, "BETA", LIST_FIND_FORWARD, 2},
      {0, "beta", LIST_FIND_FORWARD | LIST_FIND_MATCH_CASE, 2},  // not "Beta"
      {0, "Be", LIST_FIND_FORWARD | LIST_FIND_PARTIAL | LIST_FIND_MATCH_CASE, 1},
      {0, "fold", LIST_FIND_FORWARD | LIST_FIND_PARTIAL, -1},  // first column only
      {0, "FOLD", LIST_FIND_FORWARD | LIST_FIND_PARTIAL | LIST_FIND_ALL_COLUMNS, 1},
      {0, "alpha\nfile", LIST_FIND_FORWARD | LIST_FIND_ALL_COLUMNS, 0},
      {9, "alpha", LIST_FIND_FORWARD, 0},  // beyond the end: wraps to row 0
      {3, "alpha", LIST_FIND_FORWARD, 0},  // wraps to the top
      {1, "gamma", 0, 3},                  // backward wraps to the bottom
      {3, "delta", 0, -1},
      {0, "delta", LIST_FIND_FORWARD, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindListItem(list, c.start, c.text, c.flags), c.expected)
        << c.text << " from " << c.start << " flags " << c.flags;
  // A backward search from beyond the end never asks for rows the list
  // does not have.
  list->outOfRange = 0;
  // With four rows, a start of 9 must be brought back to row 3 before any text is requested. The
  // counter is set to 0 just before, so earlier searches do not matter.
  EXPECT_EQ(FindListItem(list, 9, "alpha", 0), 0);
  EXPECT_EQ(list->outOfRange, 0);
  frame->Destroy();
}

TEST_F(ListCtrlFixture, FindOnAPlainListUsesTheControlsSearch) {
  FillTwoByTwo();
  list->InsertItem(2, "apple");
  // A partial match ignores case here. Row 0 holds only "a", too short for AP, so apple in row 2
  // is found.
  EXPECT_EQ(FindListItem(list, 0, "AP", LIST_FIND_PARTIAL | LIST_FIND_FORWARD), 2);
  // Without the partial flag apple does not equal "a", so the search passes row 2 and wraps to row
  // 0.
  EXPECT_EQ(FindListItem(list, 1, "a", LIST_FIND_FORWARD), 0);  // wraps
  // The text b stands only in the second column, which this search does not look at.
  EXPECT_EQ(FindListItem(list, 0, "b", LIST_FIND_FORWARD), -1);
}
