// The lists' own painting, drawn into a bitmap: the row colours of the
// scheme (alternating, marked, current), the column dividers, texts cut
// inside their cells and the focus frame only while the list has the focus.
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "helpers/wx_test_app.h"
#include "panes/listview_fixture.h"

PVX_WX_TEST_APP();

using namespace pvx_test;

namespace {

const wxColour kNormalText(0, 0, 0), kNormal0(255, 255, 255), kNormal1(240, 240, 200);
const wxColour kFocusText(0, 0, 128), kFocus0(10, 200, 10);
const wxColour kSelText(200, 0, 0), kSel0(200, 200, 255), kSel1(180, 180, 240);

struct PaintFixture : ListFixture {
  void SetUp() override {
    ListFixture::SetUp();
    ColorScheme& scheme = options->CurrentScheme();
    scheme.normal = {kNormalText, kNormal0, kNormal1};
    scheme.focus = {kFocusText, kFocus0, kFocus0};
    scheme.selected = {kSelText, kSel0, kSel1};
    options->words[OPT_SHOW_FOCUS] = 1;
  }
  wxImage Paint() {
    wxBitmap bitmap(list->GetClientSize());
    {
      wxMemoryDC dc(bitmap);
      list->PaintRows(dc);
    }
    return bitmap.ConvertToImage();
  }
  static wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  // A pixel of the row away from its text: the padding at the end of the
  // last column.
  wxColour RowBackground(const wxImage& image, long row) {
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(row, rect));
    return At(image, list->GetColumnsWidth() - 2, rect.y + 1);
  }
};

std::vector<RowSpec> Rows() {
  std::vector<RowSpec> rows;
  for (int i = 0; i < 8; ++i) rows.push_back({L"file" + std::to_wstring(i), false, 10});
  rows[6].name = L"a-very-long-file-name-that-cannot-fit-in-sixty-pixels.txt";
  return rows;
}

}  // namespace

TEST_F(PaintFixture, RowColoursFollowTheScheme) {
  MakeList(wxLC_REPORT, Rows());
  ShowAndFocus();
  list->SetMark(2, true);
  list->SetMark(3, true);
  list->SetCurrent(4);
  const wxImage image = Paint();
  EXPECT_EQ(RowBackground(image, 0), kNormal0);
  EXPECT_EQ(RowBackground(image, 1), kNormal1);  // odd rows
  EXPECT_EQ(RowBackground(image, 2), kSel0);
  EXPECT_EQ(RowBackground(image, 3), kSel1);
  EXPECT_EQ(RowBackground(image, 4), kFocus0);  // the cursor row
  // Dividers at the right edge of each column, in the text colour.
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(1, rect));
  EXPECT_EQ(At(image, list->GetColumnWidth(0), rect.y + 1), kNormalText);
}

TEST_F(PaintFixture, FocusFrameOnlyWithTheFocus) {
  MakeList(wxLC_REPORT, Rows());
  ShowAndFocus();
  list->SetCurrent(4);
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(4, rect));
  wxImage image = Paint();
  EXPECT_EQ(At(image, rect.x + 1, rect.y), wxColour(245, 219, 149));

  // The quick search keeps the cursor drawn while the focus is elsewhere,
  // but without the frame.
  auto* other = new wxTextCtrl(frame, wxID_ANY);
  frame->GetSizer()->Add(other);
  frame->Layout();
  list->SetCursorWithoutFocus(true);
  other->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == other; }, 2000));
  image = Paint();
  EXPECT_EQ(At(image, rect.x + 1, rect.y), kFocus0);
  EXPECT_EQ(RowBackground(image, 4), kFocus0);
  list->SetCursorWithoutFocus(false);
  image = Paint();
  EXPECT_EQ(RowBackground(image, 4), kNormal0);
}

TEST_F(PaintFixture, LongTextsStayInsideTheirCell) {
  MakeList(wxLC_REPORT, Rows());
  list->SetColumns({COLUMN_NAME, COLUMN_TYPE, COLUMN_SIZE});
  list->SetColumnWidth(0, 60);
  list->SetColumnWidth(1, 60);
  frame->Show();
  pump_a_while(30);
  const wxImage image = Paint();
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(6, rect));
  // Row 6 is even: the next column (no type text without a folder) stays
  // plain background from its divider on.
  const int start = list->GetColumnWidth(0) + 1;
  for (int x = start; x < start + 40; ++x)
    for (int y = rect.y; y < rect.y + rect.height; ++y)
      ASSERT_EQ(At(image, x, y), kNormal0) << x << "," << y;
  // The name itself was drawn (cut short): its cell is not blank.
  bool drawn = false;
  for (int x = 20; x < 58 && !drawn; ++x)
    for (int y = rect.y; y < rect.y + rect.height; ++y)
      if (At(image, x, y) != kNormal0) drawn = true;
  EXPECT_TRUE(drawn);
}

TEST_F(PaintFixture, AnEmptyListIsClearedToTheBackground) {
  MakeList(wxLC_REPORT, {});
  frame->Show();
  pump_a_while(30);
  const wxImage image = Paint();
  const wxSize size = list->GetClientSize();
  EXPECT_EQ(At(image, size.x / 2, size.y / 2), kNormal0);
  EXPECT_EQ(list->GetLastPaintedEnd(), 0);
}

TEST_F(PaintFixture, IconsNeedRoomInTheRow) {
  MakeList(wxLC_REPORT, Rows());
  wxImage icon(16, 16);
  icon.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 255);
  owner->rowIcon = wxBitmap(icon);
  frame->Show();
  pump_a_while(30);
  // Rows two pixels lower than the icon still show it; lower ones do not.
  list->SetRowHeight(14);
  owner->iconQueries = 0;
  wxImage image = Paint();
  EXPECT_GT(owner->iconQueries, 0);
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(1, rect));
  EXPECT_EQ(At(image, 2 + 8, rect.y + 5), wxColour(255, 0, 255));
  list->SetRowHeight(13);
  owner->iconQueries = 0;
  image = Paint();
  EXPECT_EQ(owner->iconQueries, 0);
}
