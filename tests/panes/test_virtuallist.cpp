// The virtual list at 100,000 rows: geometry, hit tests and the visible
// range stay exact far down the list, keys page through it, and painting
// touches only the rows in view.
#include <wx/dcmemory.h>

#include "helpers/wx_test_app.h"
#include "panes/listview_fixture.h"

PVX_WX_TEST_APP();

using namespace pvx_test;

// The list fixture of listview_fixture.h under a suite name of this file.
using VirtualListFixture = ListFixture;

namespace {
const long kRows = 100000;
}

TEST_F(VirtualListFixture, GeometryAndHitTestsAtAHundredThousandRows) {
  owner->SetManyRows(kRows);
  Attach(wxLC_REPORT);
  frame->Show();
  pump_a_while(30);
  ASSERT_EQ(list->GetItemCount(), kRows);
  const long page = list->GetCountPerPage();
  const int height = list->GetRowHeight();
  ASSERT_GT(page, 3);

  // Far down: the row lands at the bottom of the page, exactly.
  EXPECT_TRUE(list->EnsureVisible(76543));
  EXPECT_EQ(list->GetTopItem(), 76543 - page + 1);
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(76543, rect));
  EXPECT_EQ(rect.y, list->GetRowsArea().y + (page - 1) * height);
  EXPECT_EQ(list->HitTest(wxPoint(5, rect.y + height / 2)), 76543);
  EXPECT_EQ(list->HitTest(wxPoint(5, rect.y + height + height / 2)),
            list->GetRowsArea().Contains(wxPoint(5, rect.y + height + height / 2)) ? 76544 : -1);
  // A visible row scrolls nothing; one above the page comes to the top.
  EXPECT_FALSE(list->EnsureVisible(76543 - 1));
  EXPECT_TRUE(list->EnsureVisible(100));
  EXPECT_EQ(list->GetTopItem(), 100);
  // The last page ends with the last row and cannot scroll further.
  EXPECT_TRUE(list->ScrollToTop(kRows + 50));
  EXPECT_EQ(list->GetTopItem(), kRows - page);
  EXPECT_FALSE(list->GetItemRect(kRows, rect));
  // The header's columns tell which cell is under the point.
  int column = -1;
  list->ScrollToTop(0);
  ASSERT_TRUE(list->GetItemRect(0, rect));
  const long row = list->HitTest(wxPoint(list->GetColumnWidth(0) + 3, rect.y + 1), &column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 1);
}

TEST_F(VirtualListFixture, KeysPageThroughAHundredThousandRows) {
  owner->SetManyRows(kRows);
  Attach(wxLC_REPORT);
  ShowAndFocus();
  int keys = 0;
  list->Bind(wxEVT_KEY_UP, [&](wxKeyEvent& e) {
    ++keys;
    e.Skip();
  });
  const long page = list->GetCountPerPage();
  wxUIActionSimulator sim;
  auto press = [&](int key) {
    const int before = keys;
    sim.Char(key);
    return PumpUntil([&] { return keys > before; }, 2000);
  };
  list->SetCurrent(0);
  ASSERT_TRUE(press(WXK_END));
  EXPECT_EQ(list->GetFocusedItem(), kRows - 1);
  EXPECT_EQ(list->GetTopItem(), kRows - page);
  ASSERT_TRUE(press(WXK_PAGEUP));
  EXPECT_EQ(list->GetFocusedItem(), kRows - page);  // first to the top of the page
  ASSERT_TRUE(press(WXK_PAGEUP));
  EXPECT_EQ(list->GetFocusedItem(), kRows - 2 * page + 1);
  EXPECT_EQ(list->GetTopItem(), kRows - 2 * page + 1);
  ASSERT_TRUE(press(WXK_HOME));
  EXPECT_EQ(list->GetFocusedItem(), 0);
  EXPECT_EQ(list->GetTopItem(), 0);
  ASSERT_TRUE(press(WXK_PAGEDOWN));
  EXPECT_EQ(list->GetFocusedItem(), page - 1);
  ASSERT_TRUE(press(WXK_PAGEDOWN));
  EXPECT_EQ(list->GetFocusedItem(), 2 * page - 2);
  EXPECT_EQ(list->GetTopItem(), page - 1);
}

TEST_F(VirtualListFixture, PaintingTouchesOnlyTheVisibleRows) {
  owner->SetManyRows(kRows);
  Attach(wxLC_REPORT);
  frame->Show();
  pump_a_while(30);
  list->ScrollToTop(50000);
  const wxSize size = list->GetClientSize();
  wxBitmap bitmap(size);
  owner->iconQueries = 0;
  {
    wxMemoryDC dc(bitmap);
    list->PaintRows(dc);
  }
  const long page = list->GetCountPerPage();
  EXPECT_EQ(list->GetLastPaintedFirst(), 50000);
  EXPECT_LE(list->GetLastPaintedEnd() - list->GetLastPaintedFirst(), page + 1);
  EXPECT_GE(list->GetLastPaintedEnd() - list->GetLastPaintedFirst(), page);
  // One icon asked per drawn row, no more.
  EXPECT_LE(owner->iconQueries, page + 1);
}

TEST_F(VirtualListFixture, AScrollPaintsOnceMoreInFull) {
  owner->SetManyRows(1000);
  Attach(wxLC_REPORT);
  frame->Show();
  pump_a_while(50);
  const wxSize size = list->GetClientSize();
  wxBitmap bitmap(size);
  {
    wxMemoryDC dc(bitmap);
    list->PaintRows(dc);  // settles the remembered scroll position
  }
  pump_a_while(30);
  int repaints = 0;
  list->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
    ++repaints;
    e.Skip();
  }, XRCID("repaint"));
  {
    wxMemoryDC dc(bitmap);
    list->PaintRows(dc);
  }
  pump_a_while(30);
  EXPECT_EQ(repaints, 0);  // no scroll, no second paint
  list->ScrollToTop(300);
  {
    wxMemoryDC dc(bitmap);
    list->PaintRows(dc);
  }
  ASSERT_TRUE(PumpUntil([&] { return repaints == 1; }, 2000));
  {
    wxMemoryDC dc(bitmap);
    list->PaintRows(dc);
  }
  pump_a_while(30);
  EXPECT_EQ(repaints, 1);
}
