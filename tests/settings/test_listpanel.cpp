// The list page base: the states of its buttons (empty list, the 26-entry
// limit, first and last rows, read-only pages), adding, removing, moving,
// editing by double click, and the modified mark.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "settings/listpanel.h"
#include "settings_fixture.h"

// Runs a list page over plain in-memory strings by clicking its buttons and sending list events.
// TextPage supplies the callbacks the panel needs, the fixture loads it into a frame, and Fill
// gives each test its starting rows. The strings and the panel's row count are held apart and must
// stay in step: Fill and AddItem set the count themselves, while RemoveItem changes only the
// strings. The tests then compare strings, count, selection and button states.
PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

// A page of texts on the FTP list's panel.
class TextPage : public CListPanel {
 public:
  TextPage() { m_maxRows = MAX_STORED_ROWS; }
  // A row outside the vector gives an empty text instead of being indexed.
  wxString GetCellText(long row, long column) override {
    if (row < 0 || row >= static_cast<long>(rows.size())) return wxString();
    return column == 0 ? rows[row] : wxString::Format("%ld", row);
  }
  bool AddItem() override {
    // The name takes the size before the push, so with three rows the new one is "new3" at index
    // 3.
    rows.push_back(wxString::Format("new%zu", rows.size()));
    SetRowCount(static_cast<long>(rows.size()));
    return true;
  }
  bool EditItem(long row) override {
    rows[row] += "*";
    // The counter lets a test wait for the edit itself.
    ++edits;
    return true;
  }
  // A negative row means all rows. The count is not touched here, yet the tests expect it to have
  // followed after the click.
  void RemoveItem(long row) override {
    if (row < 0)
      rows.clear();
    else
      rows.erase(rows.begin() + row);
  }
  bool MoveItem(long row, int delta) override {
    // There is no range check, so the first row must not go up nor the last one down; the disabled
    // buttons keep to that.
    std::swap(rows[row], rows[row + delta]);
    return true;
  }
  std::vector<wxString> rows;
  int edits = 0;
};

class ListPanel : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    frame_ = new wxFrame(nullptr, wxID_ANY, "list");
    page_ = new TextPage;
    ASSERT_TRUE(CConfigPanel::LoadPanel(page_, frame_, "config_ftp"));
    page_->Show();
    ASSERT_NE(page_->GetList(), nullptr);
    page_->AddColumns("Connect to|User");
    frame_->Show();
  }
  void TearDown() override {
    frame_->Destroy();
    // Destroy only queues a top-level window for deletion; idle processing deletes it before the
    // base fixture goes.
    wxTheApp->ProcessIdle();
    SettingsTest::TearDown();
  }
  void Fill(int count) {
    page_->rows.clear();
    for (int i = 0; i < count; ++i) page_->rows.push_back(wxString::Format("row%d", i));
    // The count comes last, so that the strings are already there if the panel asks for them.
    page_->SetRowCount(count);
  }
  bool Enabled(int id) { return IsEnabledNow(page_, id); }

  wxFrame* frame_ = nullptr;
  TextPage* page_ = nullptr;
};

TEST_F(ListPanel, ButtonStatesFollowTheListAndTheLimit) {
  const int edit = XRCID("edit");
  Fill(0);
  EXPECT_TRUE(Enabled(wxID_ADD));
  for (int id : {edit, static_cast<int>(wxID_REMOVE), static_cast<int>(wxID_CLEAR),
                 static_cast<int>(wxID_UP), static_cast<int>(wxID_DOWN)})
    EXPECT_FALSE(Enabled(id)) << id;

  Fill(3);
  page_->SelectRow(0);
  EXPECT_FALSE(Enabled(wxID_UP));
  EXPECT_TRUE(Enabled(wxID_DOWN));
  page_->SelectRow(2);
  EXPECT_TRUE(Enabled(wxID_UP));
  EXPECT_FALSE(Enabled(wxID_DOWN));
  // A single row is both first and last, so neither direction is open.
  Fill(1);
  page_->SelectRow(0);
  EXPECT_FALSE(Enabled(wxID_UP));
  EXPECT_FALSE(Enabled(wxID_DOWN));

  Fill(26);
  EXPECT_FALSE(Enabled(wxID_ADD));
  page_->SelectRow(25);
  ClickId(page_, wxID_REMOVE);
  EXPECT_EQ(page_->GetRowCount(), 25);
  EXPECT_TRUE(Enabled(wxID_ADD));

  // Read-only: the list stays, changes are refused, moving stays possible.
  page_->SetReadonly(1);
  // Row 1 of 25 is neither first nor last, so only the read-only state could disable Up.
  page_->SelectRow(1);
  for (int id : {static_cast<int>(wxID_ADD), edit, static_cast<int>(wxID_REMOVE),
                 static_cast<int>(wxID_CLEAR)})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(wxID_UP));
}

TEST_F(ListPanel, CommandsChangeTheEntriesAndMarkThePage) {
  Fill(3);
  EXPECT_FALSE(page_->IsModified());
  page_->SelectRow(1);
  ClickId(page_, wxID_UP);
  EXPECT_EQ(page_->rows[0], "row1");
  EXPECT_EQ(page_->GetSelectedRow(), 0);
  EXPECT_TRUE(page_->IsModified());

  ClickId(page_, wxID_ADD);
  EXPECT_EQ(page_->GetRowCount(), 4);
  EXPECT_EQ(page_->GetSelectedRow(), 3);  // the new row, selected

  // Removes the row that Add has just left selected.
  ClickId(page_, wxID_REMOVE);
  EXPECT_EQ(page_->rows.size(), 3u);
  EXPECT_EQ(page_->GetRowCount(), 3);

  // Remove with nothing selected removes nothing.
  page_->GetList()->SetItemState(page_->GetSelectedRow(), 0, wxLIST_STATE_SELECTED);
  ClickId(page_, wxID_REMOVE);
  EXPECT_EQ(page_->rows.size(), 3u);

  ClickId(page_, wxID_CLEAR);
  EXPECT_TRUE(page_->rows.empty());
  EXPECT_EQ(page_->GetRowCount(), 0);
}

TEST_F(ListPanel, DoubleClickRunsTheEditCommand) {
  Fill(2);
  page_->SelectRow(1);
  wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, page_->GetList()->GetId());
  activated.SetEventObject(page_->GetList());
  activated.m_itemIndex = 1;
  page_->GetList()->GetEventHandler()->ProcessEvent(activated);
  // Pumps events until the edit has run, as the command need not finish inside ProcessEvent.
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return page_->edits == 1; }));
  EXPECT_EQ(page_->rows[1], "row1*");
  EXPECT_TRUE(page_->IsModified());
  EXPECT_EQ(page_->GetList()->GetItemText(1), "row1*");
}

TEST_F(ListPanel, ShowingAgainSelectsTheStoredRow) {
  Fill(3);
  page_->SetSelection(2);
  page_->Hide();
  page_->Show();
  EXPECT_EQ(page_->GetSelectedRow(), 2);
  EXPECT_EQ(MakeListLetters(3), "abc");
  // The letters stop at 26 however many rows are asked for.
  EXPECT_EQ(MakeListLetters(30).length(), 26u);
}

}  // namespace
