// Quick search in a pane list: the keys that start it in each mode, the
// prefix search from the cursor with its wrap-around, case, the box's keys
// and its closing.
#include <wx/uiaction.h>

#include "helpers/wx_test_app.h"
#include "panes/listview_fixture.h"
#include "panes/quicksearch.h"

PVX_WX_TEST_APP();

using namespace pvx_test;

namespace {

std::vector<RowSpec> Rows() {
  return {{L"..", true},      {L"Readme", false}, {L"readme", false},
          {L"report", false}, {L"src", true},     {L"zeta", false}};
}

struct SearchFixture : ListFixture {
  void Open(int mode) {
    options->searchMode = mode;
    MakeList(wxLC_REPORT, Rows());
    ShowAndFocus();
    keys = 0;
    // Key releases are counted wherever the focus is: a key has been handled
    // once its release arrives.
    wxTheApp->Bind(wxEVT_KEY_UP, &SearchFixture::OnKeyUp, this);
  }
  void TearDown() override {
    wxTheApp->Unbind(wxEVT_KEY_UP, &SearchFixture::OnKeyUp, this);
    ListFixture::TearDown();
  }
  void OnKeyUp(wxKeyEvent& e) {
    const int code = e.GetKeyCode();
    if (code != WXK_SHIFT && code != WXK_CONTROL && code != WXK_ALT) ++keys;
    e.Skip();
  }
  bool Type(int key, int modifiers = 0) {
    const int before = keys;
    sim.Char(key, modifiers);
    const bool done = PumpUntil([&] { return keys > before; }, 2000);
    pump_a_while(5);
    return done;
  }
  COrviskDlg* Box() { return list->GetQuickSearch()->GetBox(); }
  wxString BoxText() { return Box() ? Box()->GetText()->GetValue() : wxString("<none>"); }

  wxUIActionSimulator sim;
  int keys = 0;
};

}  // namespace

TEST_F(SearchFixture, LettersSearchFromTheCursorRow) {
  Open(1);
  list->SetCurrent(2);
  ASSERT_TRUE(Type('r'));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(list->GetFocusedItem(), 2);  // the cursor row itself matches
  EXPECT_EQ(BoxText(), "r");
  EXPECT_TRUE(list->IsCursorWithoutFocus());
  ASSERT_TRUE(Type('e'));
  EXPECT_EQ(list->GetFocusedItem(), 2);
  ASSERT_TRUE(Type('p'));
  EXPECT_EQ(list->GetFocusedItem(), 3);
  EXPECT_EQ(BoxText(), "rep");
  // No match: nothing changes, neither the cursor nor the text.
  ASSERT_TRUE(Type('x'));
  EXPECT_EQ(list->GetFocusedItem(), 3);
  EXPECT_EQ(BoxText(), "rep");
  // Escape closes the box and leaves the cursor.
  ASSERT_TRUE(Type(WXK_ESCAPE));
  ASSERT_TRUE(PumpUntil([&] { return Box() == nullptr; }, 2000));
  EXPECT_EQ(list->GetFocusedItem(), 3);
  EXPECT_TRUE(frame->commands.empty());
}

TEST_F(SearchFixture, CaseMattersAndShiftTypesCapitals) {
  Open(1);
  list->SetCurrent(5);
  ASSERT_TRUE(Type('r'));
  EXPECT_EQ(list->GetFocusedItem(), 2);  // wraps past "Readme" to "readme"
  ASSERT_TRUE(Type(WXK_ESCAPE));
  ASSERT_TRUE(PumpUntil([&] { return Box() == nullptr && wxWindow::FindFocus() == list; }, 2000));
  list->SetCurrent(5);
  ASSERT_TRUE(Type('r', wxMOD_SHIFT));
  EXPECT_EQ(list->GetFocusedItem(), 1);
  EXPECT_EQ(BoxText(), "R");
}

TEST_F(SearchFixture, CtrlEnterFindsTheNextMatchAndWraps) {
  Open(1);
  list->SetCurrent(0);
  ASSERT_TRUE(Type('r'));
  EXPECT_EQ(list->GetFocusedItem(), 2);
  ASSERT_TRUE(Type(WXK_RETURN, wxMOD_CONTROL));
  EXPECT_EQ(list->GetFocusedItem(), 3);
  ASSERT_TRUE(Type(WXK_RETURN, wxMOD_CONTROL));
  EXPECT_EQ(list->GetFocusedItem(), 2);  // around to the first match
  ASSERT_NE(Box(), nullptr);
  // With a single match the next match beeps and stays.
  ASSERT_TRUE(Type('e'));
  ASSERT_TRUE(Type('p'));
  EXPECT_EQ(BoxText(), "rep");
  EXPECT_EQ(list->GetFocusedItem(), 3);
  ASSERT_TRUE(Type(WXK_RETURN, wxMOD_CONTROL));
  EXPECT_EQ(list->GetFocusedItem(), 3);
  // Up and Down move the cursor from the box.
  ASSERT_TRUE(Type(WXK_DOWN));
  EXPECT_EQ(list->GetFocusedItem(), 4);
  ASSERT_TRUE(Type(WXK_UP));
  EXPECT_EQ(list->GetFocusedItem(), 3);
}

TEST_F(SearchFixture, EnterOpensAndShiftEnterOpensOtherwise) {
  Open(1);
  list->SetCurrent(0);
  ASSERT_TRUE(Type('s'));
  EXPECT_EQ(list->GetFocusedItem(), 4);
  ASSERT_TRUE(Type(WXK_RETURN));
  ASSERT_TRUE(PumpUntil([&] { return !frame->commands.empty() && Box() == nullptr; }, 2000));
  EXPECT_EQ(frame->commands, (std::vector<int>{XRCID("file_openexplore")}));
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == list; }, 2000));

  frame->commands.clear();
  ASSERT_TRUE(Type('z'));
  ASSERT_TRUE(Type(WXK_RETURN, wxMOD_SHIFT));
  ASSERT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }, 2000));
  EXPECT_EQ(frame->commands, (std::vector<int>{XRCID("file_open")}));
}

TEST_F(SearchFixture, SpaceAndModeZeroNeverStart) {
  Open(1);
  int chars = 0;
  list->Bind(wxEVT_CHAR, [&](wxKeyEvent& e) {
    ++chars;
    e.Skip();
  });
  ASSERT_TRUE(Type(' '));
  EXPECT_EQ(Box(), nullptr);
  list->SetQuickSearchMode(0);
  ASSERT_TRUE(Type('r'));
  EXPECT_EQ(Box(), nullptr);
  EXPECT_EQ(chars, 2);  // both went on to the list
}

TEST_F(SearchFixture, AltLetterStartsInModeTwo) {
  Open(2);
  list->SetCurrent(0);
  ASSERT_TRUE(Type('r'));  // a plain letter does not start it
  EXPECT_EQ(Box(), nullptr);
  ASSERT_TRUE(Type('r', wxMOD_ALT));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(BoxText(), "r");
  EXPECT_EQ(list->GetFocusedItem(), 2);
}

TEST_F(SearchFixture, LosingTheFocusClosesTheBox) {
  Open(1);
  list->SetCurrent(0);
  ASSERT_TRUE(Type('z'));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(list->GetFocusedItem(), 5);
  auto* other = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(300, 10));
  other->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return Box() == nullptr; }, 2000));
  EXPECT_EQ(list->GetFocusedItem(), 5);
  EXPECT_TRUE(frame->commands.empty());
}

TEST(QuickSearchFind, EmptyListsAndWrapping) {
  // The search itself, without windows of its own beyond the list.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "f");
  TestOwner owner(frame);
  owner.SetRows({{L"alpha"}, {L"beta"}, {L"alpine"}});
  auto* list = new CListViewImpl(frame, wxID_ANY);
  list->AttachToPane(&owner);
  EXPECT_EQ(FindRowByPrefix(list, 0, "al"), -1);  // no rows yet
  list->SetRowCount(3);
  EXPECT_EQ(FindRowByPrefix(list, 0, "al"), 0);
  EXPECT_EQ(FindRowByPrefix(list, 1, "al"), 2);
  EXPECT_EQ(FindRowByPrefix(list, 3, "be"), 1);
  EXPECT_EQ(FindRowByPrefix(list, 0, "Al"), -1);
  frame->Destroy();
}
