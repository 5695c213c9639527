// The virtual list at 100,000 rows: geometry, hit tests and the visible
// range stay exact far down the list, keys page through it, and painting
// touches only the rows in view. Row heights per font and the scroll bars.
#include <functional>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "helpers/wx_test_app.h"
#include "panes/listview_fixture.h"
#include "panes/virtuallist.h"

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
  list->Bind(
      wxEVT_MENU,
      [&](wxCommandEvent& e) {
        ++repaints;
        e.Skip();
      },
      XRCID("repaint"));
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

namespace {

// What GTK's bars hold against what a report list's rows, columns, size
// and scroll positions call for (an empty range is one step, one-step thumb).
::testing::AssertionResult BarsShowTheList(CVirtualList* list) {
  const long count = list->GetItemCount();
  const int width = list->GetColumnsWidth();
  const int client = list->GetClientSize().x;
  const int want[2][3] = {
      {static_cast<int>(list->GetTopItem()), count > 0 ? list->GetCountPerPage() : 1,
       count > 0 ? static_cast<int>(count) : 1},
      {list->GetScrollX(), width > client ? client : 1, width > client ? width : 1}};
  const int orients[2] = {wxVERTICAL, wxHORIZONTAL};
  for (int i = 0; i < 2; ++i) {
    const int have[3] = {list->GetScrollPos(orients[i]), list->GetScrollThumb(orients[i]),
                         list->GetScrollRange(orients[i])};
    if (have[0] != want[i][0] || have[1] != want[i][1] || have[2] != want[i][2])
      return ::testing::AssertionFailure()
             << (i ? "horizontal" : "vertical") << " bar " << have[0] << "/" << have[1] << "/"
             << have[2] << ", wanted " << want[i][0] << "/" << want[i][1] << "/" << want[i][2];
  }
  return ::testing::AssertionSuccess();
}

// A list that counts how often its scroll bars are set, and tells what its
// bars showed when it painted.
class CCountingList : public CVirtualList {
 public:
  CCountingList(wxWindow* parent, long style)
      : CVirtualList(parent, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), style) {}
  void SetScrollbar(int orient, int pos, int thumb, int range, bool refresh = true) override {
    ++set;
    CVirtualList::SetScrollbar(orient, pos, thumb, range, refresh);
  }
  void PaintRows(wxDC& dc) override {
    ++paints;
    barsRightAtPaint = !AreScrollbarsDue() && BarsShowTheList(this);
    CVirtualList::PaintRows(dc);
  }
  using CVirtualList::AreScrollbarsDue;
  using CVirtualList::UpdateScrollbars;
  int set = 0;
  int paints = 0;
  bool barsRightAtPaint = false;
};

struct PlainListTest : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(700, 300));
  ~PlainListTest() override { frame->Destroy(); }

  // Shows the frame as the program's windows show themselves.
  void ShowFrame() {
    {
      CVirtualList::CShowing showing(frame);
      frame->Show();
    }
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
  }

  // A row as a drawing context of its own measures it.
  int Expected(wxWindow* window, const wxFont& font) {
    wxClientDC dc(window);
    dc.SetFont(font);
    int width = 0, height = 0, descent = 0, leading = 0;
    dc.GetTextExtent("Yy", &width, &height, &descent, &leading);
    return height + leading + 2;
  }
};

}  // namespace

// Lists measure a font's line once, whichever list asks; each list still
// follows its own font, and a new theme measures again.
TEST_F(PlainListTest, RowHeightsFollowEachFontMeasuredOnce) {
  auto* first = new CVirtualList(frame, wxID_ANY);
  const wxFont normal = first->GetFont();
  const int base = CVirtualList::GetLineMeasurementCount();
  auto* second = new CVirtualList(frame, wxID_ANY);
  EXPECT_EQ(second->GetRowHeight(), Expected(second, normal));
  EXPECT_EQ(first->GetRowHeight(), Expected(first, normal));
  EXPECT_LE(CVirtualList::GetLineMeasurementCount() - base, 1);

  // Fonts that differ in any way are measured apart, a fraction of a point
  // and the weight included.
  const wxFont big = wxFont(wxFontInfo(24).Family(wxFONTFAMILY_SWISS));
  const wxFont fraction = wxFont(wxFontInfo(24.5).Family(wxFONTFAMILY_SWISS));
  const wxFont bold = wxFont(wxFontInfo(24).Family(wxFONTFAMILY_SWISS).Bold());
  const struct {
    const wxFont* font;
    int newMeasurements;
  } steps[] = {{&big, 1}, {&fraction, 1}, {&bold, 1}, {&big, 0}, {&normal, 0}};
  for (const auto& step : steps) {
    const int before = CVirtualList::GetLineMeasurementCount();
    ASSERT_TRUE(first->SetFont(*step.font));
    const int height = first->GetRowHeight();
    EXPECT_EQ(CVirtualList::GetLineMeasurementCount() - before, step.newMeasurements)
        << step.font->GetNativeFontInfoDesc();
    EXPECT_EQ(height, Expected(first, *step.font)) << step.font->GetNativeFontInfoDesc();
    // The other list keeps the height of its own font.
    EXPECT_EQ(second->GetRowHeight(), Expected(second, normal));
  }
  EXPECT_GT(Expected(first, big), Expected(first, normal));

  // After a theme change the line is measured anew.
  wxSysColourChangedEvent themeChanged;
  first->GetEventHandler()->ProcessEvent(themeChanged);
  const int before = CVirtualList::GetLineMeasurementCount();
  first->SetFont(big);
  EXPECT_EQ(first->GetRowHeight(), Expected(first, big));
  EXPECT_EQ(CVirtualList::GetLineMeasurementCount() - before, 1);
}

// A list given its font and rows after it is made (as a pane's lists are)
// measures the font it shows, not the default one first.
TEST_F(PlainListTest, ANewListMeasuresOnlyTheFontItShows) {
  auto* other = new CVirtualList(frame, wxID_ANY);
  wxSysColourChangedEvent themeChanged;  // forgets every font measured so far
  other->GetEventHandler()->ProcessEvent(themeChanged);
  const int before = CVirtualList::GetLineMeasurementCount();
  auto* list = new CVirtualList(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
  list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 100);
  const wxFont shown = wxFont(wxFontInfo(19).Family(wxFONTFAMILY_MODERN));
  list->SetFont(shown);
  list->SetItemCount(100);
  EXPECT_EQ(list->GetRowHeight(), Expected(list, shown));
  EXPECT_EQ(list->GetCountPerPage(), list->GetRowsArea().height / Expected(list, shown));
  EXPECT_EQ(CVirtualList::GetLineMeasurementCount() - before, 1);
}

// A list built and sized in a window not shown yet (as the panes' lists are
// at start) sets no bars on the way; the rows in view follow all the same.
// As the window is shown the bars are set, once each, before GTK lays it
// out; from then on every change shows in the bars at once.
TEST_F(PlainListTest, BarsWaitForTheWindowToShowThenFollowEveryChange) {
  auto* list = new CCountingList(frame, wxLC_REPORT);
  list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 500);
  list->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 500);
  list->SetColumnWidth(1, 400);
  list->SetSize(0, 0, 300, 200);
  list->SetItemCount(1000);
  list->SetSize(0, 0, 320, 220);
  EXPECT_EQ(list->set, 0);
  EXPECT_TRUE(list->AreScrollbarsDue());
  EXPECT_TRUE(list->ScrollToTop(5000));
  EXPECT_EQ(list->GetTopItem(), 1000 - list->GetCountPerPage());
  list->SetItemCount(200);
  EXPECT_EQ(list->GetTopItem(), 200 - list->GetCountPerPage());
  list->SetItemCount(1000);
  list->ScrollToTop(0);
  EXPECT_EQ(list->set, 0);

  {
    // Each bar once; the vertical one again when the sideways bar takes
    // room from the rows.
    CVirtualList::CShowing showing(frame);
    EXPECT_GE(list->set, 2);
    EXPECT_LE(list->set, 3);
    EXPECT_FALSE(list->AreScrollbarsDue());
    EXPECT_TRUE(BarsShowTheList(list));
    frame->Show();
    EXPECT_TRUE(BarsShowTheList(list));
  }
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && list->paints > 0; }));
  EXPECT_TRUE(list->barsRightAtPaint);

  // Shown: each change is in the bars when the call returns.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"smaller", [&] { list->SetSize(0, 0, 250, 150); }},
      {"more rows", [&] { list->SetItemCount(5000); }},
      {"scrolled down", [&] { list->ScrollToTop(4000); }},
      {"fewer rows than the top", [&] { list->SetItemCount(100); }},
      {"taller than its rows", [&] { list->SetSize(0, 0, 250, 3000); }},
      {"back to its size", [&] { list->SetSize(0, 0, 320, 220); }},
      {"narrower columns",
       [&] {
         list->SetColumnWidth(0, 100);
         list->SetColumnWidth(1, 100);
       }},
      {"wider column", [&] { list->SetColumnWidth(0, 900); }},
      {"no rows", [&] { list->SetItemCount(0); }},
      {"a row", [&] { list->SetItemCount(1); }},
  };
  for (const auto& step : changes) {
    const int before = list->set;
    step.change();
    EXPECT_FALSE(list->AreScrollbarsDue()) << step.what;
    EXPECT_TRUE(BarsShowTheList(list)) << step.what;
    EXPECT_GT(list->set, before) << step.what;
  }
}

// A window shown without notice (not as the program shows its windows)
// still paints its lists with their bars; a list emptied as it closes
// leaves its bars alone, unless it is painted after all.
TEST_F(PlainListTest, BarsAreRightAtTheFirstPaintAndLeftAloneWhenClosing) {
  auto* list = new CCountingList(frame, wxLC_REPORT);
  list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 900);
  list->SetItemCount(1000);
  EXPECT_EQ(list->set, 0);
  frame->Show();
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && list->paints > 0; }));
  EXPECT_TRUE(list->barsRightAtPaint);
  EXPECT_TRUE(BarsShowTheList(list));

  list->HoldScrollbars();
  const int before = list->set;
  list->SetItemCount(0);
  list->SetSize(0, 0, 200, 100);
  EXPECT_EQ(list->set, before);
  EXPECT_TRUE(list->AreScrollbarsDue());
  const int paints = list->paints;
  list->Refresh();
  ASSERT_TRUE(PumpUntil([&] { return list->paints > paints; }));
  EXPECT_TRUE(list->barsRightAtPaint);
  list->SetItemCount(1000);
  EXPECT_TRUE(BarsShowTheList(list));
}

// The bars are set only when they would show something else, and always
// when they do: even after the user moved one behind the list's back.
TEST_F(PlainListTest, ScrollBarsAreSetOnlyWhenTheyChange) {
  auto* list = new CCountingList(frame, wxLC_REPORT);
  list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 500);
  list->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 500);
  ShowFrame();
  list->SetSize(0, 0, 300, 200);
  list->SetItemCount(1000);
  const int page = list->GetCountPerPage();
  EXPECT_EQ(list->GetScrollRange(wxVERTICAL), 1000);
  EXPECT_EQ(list->GetScrollThumb(wxVERTICAL), page);
  EXPECT_EQ(list->GetScrollRange(wxHORIZONTAL), 1000);

  // Nothing changed: nothing is set.
  list->set = 0;
  for (int i = 0; i < 5; ++i) {
    list->SetItemCount(1000);
    list->SetColumnWidth(1, 500);
  }
  EXPECT_EQ(list->set, 0);

  // A scrolled list sets its bar; a bar moved behind the list's back is put
  // back at the next update.
  list->ScrollToTop(500);
  EXPECT_EQ(list->GetScrollPos(wxVERTICAL), 500);
  list->CVirtualList::SetScrollPos(wxVERTICAL, 10);
  list->UpdateScrollbars();
  EXPECT_EQ(list->GetScrollPos(wxVERTICAL), 500);

  // Emptied, the bars show nothing to scroll; filled again, they come back.
  list->SetItemCount(0);
  EXPECT_LE(list->GetScrollRange(wxVERTICAL), list->GetScrollThumb(wxVERTICAL));
  list->SetItemCount(1000);
  EXPECT_EQ(list->GetScrollRange(wxVERTICAL), 1000);
  EXPECT_EQ(list->GetScrollThumb(wxVERTICAL), page);

  // The list layout scrolls sideways by newspaper columns only.
  list->SetReportView(false);
  EXPECT_LE(list->GetScrollRange(wxVERTICAL), list->GetScrollThumb(wxVERTICAL));
  const int perColumn = list->GetCountPerPage();
  const int columns = (1000 + perColumn - 1) / perColumn;
  EXPECT_EQ(list->GetScrollRange(wxHORIZONTAL), columns);
  EXPECT_EQ(list->GetScrollThumb(wxHORIZONTAL), list->GetColumnsPerPage());
}
