// Find and replace in the editor as the find dialog and the find commands drive it: find
// events with wrap-around and direction, replace of a matching selection, replace-all with
// its message, find-all results and choosing one, bookmarks, the find-next commands, the
// state event of a new find text and the opening of the one find dialog.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "helpers/event_pump.h"
#include "helpers/native_dialog_answer.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/finddialog.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/sourceeditor.h"

PVX_WX_TEST_APP();

namespace {

constexpr int kDown = SREDIT_FIND_DOWN;
constexpr int kWrap = SREDIT_FIND_WRAP;

class FindEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(pvx_test::LoadEditorDialogLayouts(), ""); }
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "find", wxDefaultPosition, wxSize(600, 400));
    editor_ = new wxSourceEditor(frame_, wxID_ANY);
    frame_->Show();
    data_ = editor_->GetFindReplaceData();
    ASSERT_NE(data_, nullptr);
    data_->SetFlags(SREDIT_FIND_DEFAULT_FLAGS);
    data_->SetFindString(wxEmptyString);
    data_->GetFindHistory().Clear();
    data_->GetResults().Clear();
    frame_->Bind(wxEVT_SREDIT_STATE, [this](wxCommandEvent& event) {
      stateMasks_.push_back(event.GetInt());
      event.Skip();
    });
  }
  void TearDown() override {
    for (wxWindow* window : wxTopLevelWindows) window->Destroy();
    pvx_test::PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  void SetText(const char* utf8) {
    editor_->SetText(wxString::FromUTF8(utf8));
    editor_->EmptyUndoBuffer();
  }
  std::string Text() const { return std::string(editor_->GetText().utf8_str()); }
  std::pair<int, int> Selection() const {
    return {editor_->GetSelectionStart(), editor_->GetSelectionEnd()};
  }

  // A find event as the find dialog sends it.
  void Send(wxEventType type, const wxString& find, int flags, const wxString& replace = "",
            long result = -1) {
    wxFindDialogEvent event(type, wxID_ANY);
    event.SetFindString(find);
    event.SetReplaceString(replace);
    event.SetFlags(flags);
    event.SetExtraLong(result);
    editor_->HandleFindEvent(event);
  }

  bool Command(int id, bool checked = false) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetInt(checked ? 1 : 0);
    return editor_->HandleFindCommand(event);
  }

  wxFrame* frame_ = nullptr;
  wxSourceEditor* editor_ = nullptr;
  wxSourceEditorFindReplaceData* data_ = nullptr;
  std::vector<int> stateMasks_;
};

// Find next walks the matches; at the last, wrap-around starts again at the first, and
// without it the search fails: nothing moves and the find text no longer counts as present.
TEST_F(FindEditorTest, FindNextWrapsAroundOnlyWhenAsked) {
  SetText("one two one two");
  Send(wxEVT_FIND, "two", kDown | kWrap);
  EXPECT_EQ(Selection(), std::make_pair(4, 7));
  EXPECT_TRUE(editor_->HasState(STE_CANFIND));
  Send(wxEVT_FIND_NEXT, "two", kDown | kWrap);
  EXPECT_EQ(Selection(), std::make_pair(12, 15));
  Send(wxEVT_FIND_NEXT, "two", kDown | kWrap);
  EXPECT_EQ(Selection(), std::make_pair(4, 7));

  editor_->SetSelection(12, 15);
  Send(wxEVT_FIND_NEXT, "two", kDown);
  EXPECT_EQ(Selection(), std::make_pair(12, 15));
  EXPECT_FALSE(editor_->HasState(STE_CANFIND));
}

// Backwards from a selected match finds the match before it, also where the matches touch
// ("abab", "aaa") and whichever end of the selection the caret is at.
TEST_F(FindEditorTest, FindPreviousFromASelectedMatchFindsTheOneBefore) {
  const struct {
    const char* text;
    const char* find;
    int anchor, caret;
    int flags;
    int start, end;
  } cases[] = {
      {"abab", "ab", 2, 4, 0, 0, 2},     {"abab", "ab", 4, 2, 0, 0, 2},
      {"aaa", "a", 2, 3, 0, 1, 2},       {"aaa", "a", 1, 2, 0, 0, 1},
      {"xAx ax", "ax", 4, 6, 0, 1, 3},   {"xAx ax", "ax", 4, 6, SREDIT_FIND_MATCHCASE, 4, 6},
      {"abab", "ab", 0, 2, kWrap, 2, 4}, {"a1 b2 c3", "[a-z][0-9]", 6, 8, SREDIT_FIND_REGEX, 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.find);
    SetText(c.text);
    editor_->SetAnchor(c.anchor);
    editor_->SetCurrentPos(c.caret);
    Send(wxEVT_FIND_NEXT, c.find, c.flags);
    EXPECT_EQ(Selection(), std::make_pair(c.start, c.end));
  }
}

// A regular expression that matches nothing but a place ("^") moves from line to line.
TEST_F(FindEditorTest, EmptyMatchesMoveOnFromTheCaret) {
  SetText("a\nb\nc");
  editor_->GotoPos(0);
  std::vector<int> found;
  for (int i = 0; i < 4; ++i) {
    Send(wxEVT_FIND_NEXT, "^", kDown | kWrap | SREDIT_FIND_REGEX);
    found.push_back(editor_->GetCurrentPos());
  }
  EXPECT_EQ(found, (std::vector<int>{2, 4, 0, 2}));
}

// Replace changes a selection that is a match and selects the replacement; a selection that
// is not a match stays as it is. With a regular expression the tagged parts are filled in.
TEST_F(FindEditorTest, ReplaceChangesOnlyAMatchingSelection) {
  SetText("foo Foo food");
  editor_->SetSelection(4, 7);
  Send(wxEVT_FIND_REPLACE, "foo", kDown, "bar");
  EXPECT_EQ(Text(), "foo bar food");
  EXPECT_EQ(Selection(), std::make_pair(4, 7));
  EXPECT_EQ(editor_->GetCurrentPos(), 7);

  editor_->SetSelection(4, 7);
  Send(wxEVT_FIND_REPLACE, "foo", kDown, "baz");
  editor_->SetSelection(8, 12);
  Send(wxEVT_FIND_REPLACE, "foo", kDown, "baz");
  EXPECT_EQ(Text(), "foo bar food");

  // Backwards the caret stays before the replacement, where the search goes on.
  editor_->SetSelection(0, 3);
  Send(wxEVT_FIND_REPLACE, "foo", 0, "fooo");
  EXPECT_EQ(Text(), "fooo bar food");
  EXPECT_EQ(editor_->GetCurrentPos(), 0);

  SetText("key=value");
  editor_->SetSelection(0, 9);
  Send(wxEVT_FIND_REPLACE, "\\([a-z]+\\)=\\([a-z]+\\)", kDown | SREDIT_FIND_REGEX, "\\2=\\1");
  EXPECT_EQ(Text(), "value=key");
}

// Replace All replaces every match as one undo step and says how many in the message the
// Part words; with the replacement equal to the find text nothing happens and nothing shows.
TEST_F(FindEditorTest, ReplaceAllReportsItsCountAndUndoesAtOnce) {
  SetText("a b a b a");
  wxString caption, message;
  pvx_test::DialogAnswer answer(wxID_OK, [&](wxDialog* dialog) {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    ASSERT_NE(box, nullptr);
    caption = box->GetTitle();
    message = box->GetMessage();
  });
  Send(wxEVT_FIND_REPLACE_ALL, "a", kDown | kWrap, "a");
  EXPECT_EQ(answer.count, 0);
  EXPECT_EQ(Text(), "a b a b a");

  Send(wxEVT_FIND_REPLACE_ALL, "a", kDown | kWrap, "ab");
  EXPECT_EQ(Text(), "ab b ab b ab");
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(caption, "Finished replacing");
  EXPECT_EQ(message, "Replaced 3 occurances of\n'a' with 'ab'.");
  EXPECT_FALSE(editor_->HasState(STE_CANFIND));
  editor_->Undo();
  EXPECT_EQ(Text(), "a b a b a");

  // A regular expression that matches empty places ends.
  Send(wxEVT_FIND_REPLACE_ALL, "x*", kDown | SREDIT_FIND_REGEX, "-");
  EXPECT_EQ(Text(), "-a- -b- -a- -b- -a");
}

// Find all lists one result per match in the Part's format; choosing result n selects that
// match; a result of another editor, or one whose place the text no longer has, changes
// nothing.
TEST_F(FindEditorTest, FindAllResultsNameTheirEditorAndLeadBackToTheMatch) {
  SetText("alpha\nbeta\ngamma beta\nbeta");
  editor_->SetFileName(wxFileName("/somewhere/notes.txt"), false);
  Send(wxEVT_FIND, "beta", kDown | SREDIT_FIND_ALL);
  const wxArrayString& results = data_->GetResults();
  ASSERT_EQ(results.GetCount(), 3u);
  const wxString serial = results[0].BeforeFirst('@');
  EXPECT_EQ(results[0], serial + "@6,10|notes.txt (   2) beta\n");
  EXPECT_EQ(results[1], serial + "@17,21|notes.txt (   3) gamma beta\n");
  // The last line has no line end; its result still ends its line of the list.
  EXPECT_EQ(results[2], serial + "@22,26|notes.txt (   4) beta\n");

  editor_->GotoPos(0);
  Send(wxEVT_FIND_NEXT, "beta", kDown | SREDIT_FIND_ALL, "", 1);
  EXPECT_EQ(Selection(), std::make_pair(17, 21));

  auto* other = new wxSourceEditor(frame_, wxID_ANY);
  other->SetText("beta beta");
  data_->GetResults().Clear();
  wxFindDialogEvent event(wxEVT_FIND, wxID_ANY);
  event.SetFindString("beta");
  event.SetFlags(kDown | SREDIT_FIND_ALL);
  event.SetExtraLong(-1);
  other->HandleFindEvent(event);
  ASSERT_EQ(results.GetCount(), 2u);
  EXPECT_NE(results[0].BeforeFirst('@'), serial);
  editor_->SetSelection(0, 1);
  Send(wxEVT_FIND_NEXT, "beta", kDown | SREDIT_FIND_ALL, "", 1);
  EXPECT_EQ(Selection(), std::make_pair(0, 1));

  data_->GetResults().Clear();
  data_->GetResults().Add(serial + "@20,99|notes.txt (   3) gone\n");
  data_->GetResults().Add(serial + "garbage");
  data_->GetResults().Add(serial + "@5,2|notes.txt (   1) backwards\n");
  for (long n = 0; n < 4; ++n) {
    Send(wxEVT_FIND_NEXT, "beta", kDown | SREDIT_FIND_ALL, "", n);
    EXPECT_EQ(Selection(), std::make_pair(0, 1)) << n;
  }
}

// Bookmark all puts the bookmark on each matching line once.
TEST_F(FindEditorTest, BookmarkAllMarksEveryMatchingLine) {
  SetText("x\nbeta beta\nx\nbeta\n");
  Send(wxEVT_FIND, "beta", kDown | SREDIT_FIND_BOOKMARKALL);
  EXPECT_EQ(editor_->MarkerNext(0, 1), 1);
  EXPECT_EQ(editor_->MarkerNext(2, 1), 3);
  EXPECT_EQ(editor_->MarkerNext(4, 1), -1);
  EXPECT_TRUE(data_->GetResults().IsEmpty());
}

// "Find Next" and "Find Previous" search with the stored text and flags (Previous the other
// way) and leave the stored flags as they were; "Search Forward" sets the direction.
TEST_F(FindEditorTest, FindCommandsUseTheStoredTextAndFlags) {
  SetText("ab ab ab");
  data_->SetFindString("ab");
  data_->SetFlags(kDown | SREDIT_FIND_ALL);
  editor_->GotoPos(0);
  EXPECT_TRUE(Command(ID_SREDIT_FIND_NEXT));
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  EXPECT_TRUE(Command(ID_SREDIT_FIND_NEXT));
  EXPECT_EQ(Selection(), std::make_pair(3, 5));
  EXPECT_TRUE(Command(ID_SREDIT_FIND_PREV));
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  EXPECT_TRUE(data_->GetResults().IsEmpty());
  EXPECT_EQ(editor_->GetFindFlags(), kDown | SREDIT_FIND_ALL);

  EXPECT_TRUE(Command(ID_SREDIT_FIND_DOWN, false));
  EXPECT_EQ(editor_->GetFindFlags(), SREDIT_FIND_ALL);
  EXPECT_TRUE(Command(ID_SREDIT_FIND_DOWN, true));
  EXPECT_EQ(editor_->GetFindFlags(), kDown | SREDIT_FIND_ALL);
  EXPECT_FALSE(Command(ID_SREDIT_GOTO_LINE));
}

// A new find text is announced once (state event, changed mask 0x080), however many editors
// are told; the same text again says nothing.
TEST_F(FindEditorTest, ANewFindTextIsAnnouncedOnce) {
  stateMasks_.clear();
  editor_->SetFindString("first-text", true);
  editor_->SetFindString("first-text", true);
  EXPECT_EQ(stateMasks_, std::vector<int>{0x080});
  EXPECT_TRUE(editor_->HasState(STE_CANFIND));
  EXPECT_EQ(data_->GetFindHistory()[0], "first-text");
  editor_->SetFindString("", true);
  EXPECT_FALSE(editor_->HasState(STE_CANFIND));
}

// The dialog takes a selection of up to 99 characters as its find text; one dialog is open
// at a time: asking again for the same kind brings it forward, for the other kind replaces
// it. An editor alone gets a dialog without the all-documents scope.
TEST_F(FindEditorTest, OpeningTheDialogTakesTheSelectionAndKeepsOneDialog) {
  SetText((std::string(99, 'a') + "\n" + std::string(100, 'b')).c_str());
  data_->SetFindString("old");
  editor_->SetSelection(0, 99);
  editor_->OpenFindReplaceDialog(false);
  EXPECT_EQ(editor_->GetFindString(), wxString(99, 'a'));
  auto find = [] {
    return dynamic_cast<wxSourceEditorFindReplaceDialog*>(
        wxWindow::FindWindowByName(wxSourceEditorFindReplaceDialogNameStr));
  };
  wxSourceEditorFindReplaceDialog* first = find();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetParent(), editor_);
  EXPECT_EQ(first->GetFindStyle(), SREDIT_FINDPANEL_NO_ALLDOCUMENTS);
  EXPECT_EQ(first->GetPanel()->GetFindCombo()->GetValue(), wxString(99, 'a'));
  EXPECT_FALSE(first->GetPanel()->FindWindow(ID_SREDIT_SCOPE_ALLDOCS)->IsShown());

  editor_->SetSelection(100, 200);
  editor_->OpenFindReplaceDialog(false);
  EXPECT_EQ(editor_->GetFindString(), wxString(99, 'a'));
  EXPECT_EQ(find(), first);

  editor_->OpenFindReplaceDialog(true);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return find() && find() != first; }));
  EXPECT_EQ(find()->GetFindStyle(), SREDIT_FINDPANEL_REPLACE | SREDIT_FINDPANEL_NO_ALLDOCUMENTS);
  EXPECT_EQ(find()->GetTitle(), "Replace");
  EXPECT_TRUE(Command(wxID_FIND));
  ASSERT_TRUE(pvx_test::PumpUntil(
      [&] { return find() && !(find()->GetFindStyle() & SREDIT_FINDPANEL_REPLACE); }));
  EXPECT_EQ(find()->GetTitle(), "Find");
}

}  // namespace
