// The find and replace dialog as a user meets it: opened from the editor's find command,
// typed into and answered with keys and clicks through the display server; its buttons follow
// the texts and the boxes, its result list leads back to the match, and the snippet menu
// inserts where the caret was.
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/control.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include <string>

#include "editor_fixture.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/finddialog.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/sourceeditor.h"
#include "support/keyboard_walk.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::PressKey;
using pvx_test::PumpUntil;

class FindDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(pvx_test::LoadEditorDialogLayouts(), ""); }
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "find", wxPoint(0, 0), wxSize(700, 500));
    editor_ = new wxSourceEditor(frame_, wxID_ANY);
    editor_->SetText("alpha beta\ngamma beta\nbeta\n");
    editor_->SetFileName(wxFileName("/somewhere/notes.txt"), false);
    frame_->Show();
    data_ = editor_->GetFindReplaceData();
    ASSERT_NE(data_, nullptr);
    data_->SetFlags(SREDIT_FIND_DEFAULT_FLAGS);
    data_->SetFindString(wxEmptyString);
    data_->SetReplaceString(wxEmptyString);
    data_->GetFindHistory().Clear();
    data_->GetReplaceHistory().Clear();
    data_->GetResults().Clear();
    data_->SetDialogSize(wxDefaultSize);
    ASSERT_TRUE(PumpUntil([&] { return frame_->IsShownOnScreen(); }));
  }
  void TearDown() override {
    for (wxWindow* window : wxTopLevelWindows) window->Destroy();
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  static wxSourceEditorFindReplaceDialog* Dialog() {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxSourceEditorFindReplaceDialog*>(window);
      if (dialog && !wxTheApp->IsScheduledForDestruction(dialog)) return dialog;
    }
    return nullptr;
  }

  // The dialog as the find or replace command opens it, shown, its find text focused.
  wxSourceEditorFindReplacePanel* Open(int command) {
    wxCommandEvent event(wxEVT_MENU, command);
    EXPECT_TRUE(editor_->HandleFindCommand(event));
    wxSourceEditorFindReplaceDialog* dialog = Dialog();
    if (!dialog) return nullptr;
    dialog->Raise();
    wxSourceEditorFindReplacePanel* panel = dialog->GetPanel();
    const bool focused = PumpUntil([&] {
      if (!dialog->IsShownOnScreen()) return false;
      wxWindow* focus = wxWindow::FindFocus();
      if (focus && (focus == panel->GetFindCombo() || focus->GetParent() == panel->GetFindCombo()))
        return true;
      panel->GetFindCombo()->SetFocus();
      return false;
    });
    EXPECT_TRUE(focused);
    return panel;
  }

  void Type(wxComboBox* combo, const char* text) {
    const wxString wanted = combo->GetValue() + text;
    wxUIActionSimulator().Text(text);
    EXPECT_TRUE(PumpUntil([&] { return combo->GetValue() == wanted; })) << combo->GetValue();
  }

  void Click(wxWindow* window, bool twice = false) {
    wxUIActionSimulator sim;
    const wxRect rect = window->GetScreenRect();
    sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    PumpUntil([&] { return window->GetScreenRect().Contains(wxGetMousePosition()); });
    if (twice)
      sim.MouseDblClick();
    else
      sim.MouseClick();
  }

  static wxWindow* Child(wxWindow* panel, int id) { return panel->FindWindow(id); }
  static wxCheckBox* Box(wxWindow* panel, int id) {
    return dynamic_cast<wxCheckBox*>(panel->FindWindow(id));
  }

  std::pair<int, int> Selection() const {
    return {editor_->GetSelectionStart(), editor_->GetSelectionEnd()};
  }

  wxFrame* frame_ = nullptr;
  wxSourceEditor* editor_ = nullptr;
  wxSourceEditorFindReplaceData* data_ = nullptr;
};

// Typed text and Enter find the next match each time; Escape closes the dialog and the text
// stays in the find history.
TEST_F(FindDialogTest, TypedTextAndEnterFindTheMatchesEscapeCloses) {
  wxSourceEditorFindReplacePanel* panel = Open(wxID_FIND);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(Child(panel, ID_SREDIT_FIND_BUTTON)->IsEnabled());
  EXPECT_FALSE(Child(panel, ID_SREDIT_REPLACE_COMBO)->IsShown());
  Type(panel->GetFindCombo(), "beta");
  EXPECT_TRUE(Child(panel, ID_SREDIT_FIND_BUTTON)->IsEnabled());
  PressKey(WXK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return Selection() == std::make_pair(6, 10); }));
  PressKey(WXK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return Selection() == std::make_pair(17, 21); }));
  EXPECT_EQ(data_->GetFindHistory()[0], "beta");

  // The key's release goes to no window of ours once the dialog is gone.
  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(PumpUntil([] { return Dialog() == nullptr; }));
}

// The replace dialog's layout: "&Find" is the default button,
// every control reached by Tab and none cut; the snippet buttons show their arrow.
TEST_F(FindDialogTest, TheReplaceLayoutIsWalkedWhole) {
  wxSourceEditorFindReplacePanel* panel = Open(wxID_REPLACE);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Dialog()->GetDefaultItem(), Child(panel, ID_SREDIT_FIND_BUTTON));
  for (int id : {ID_SREDIT_FIND_MENU_BUTTON, ID_SREDIT_REPLACE_MENU_BUTTON}) {
    auto* arrow = dynamic_cast<wxBitmapButton*>(Child(panel, id));
    ASSERT_NE(arrow, nullptr) << id;
    EXPECT_EQ(arrow->GetBitmapLabel().GetSize(), wxSize(5, 9)) << id;
  }
  // Raised, the dialog takes its activation (and lays itself out) before its picture.
  Dialog()->Raise();
  pvx_test::PumpFor(300);
  const pvx_test::KeyboardWalk walk = pvx_test::WalkWithTab(Dialog(), "srcedit-replace.png");
  pvx_test::ExpectWalkedWhole(walk);
  Dialog()->Close();
  EXPECT_TRUE(PumpUntil([] { return Dialog() == nullptr; }));
}

// The "Close" button and the window's own close both end the dialog, and the editor hears of
// it (a find-close event); the find data stays for the next dialog.
TEST_F(FindDialogTest, CloseButtonAndCloseBoxEndTheDialog) {
  int closes = 0;
  frame_->Bind(wxEVT_FIND_CLOSE, [&](wxFindDialogEvent&) { ++closes; });
  editor_->Bind(wxEVT_FIND_CLOSE, [&](wxFindDialogEvent& event) {
    ++closes;
    event.Skip();
  });
  wxSourceEditorFindReplacePanel* panel = Open(wxID_FIND);
  ASSERT_NE(panel, nullptr);
  Type(panel->GetFindCombo(), "gamma");
  PressKey(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Selection() == std::make_pair(11, 16); }));
  wxWindow* close = Child(panel, wxID_CANCEL);
  EXPECT_EQ(wxControl::RemoveMnemonics(close->GetLabel()), "Close");
  Click(close);
  EXPECT_TRUE(PumpUntil([] { return Dialog() == nullptr; }));
  EXPECT_EQ(closes, 1);

  panel = Open(wxID_FIND);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetFindCombo()->GetValue(), "gamma");
  Dialog()->Close();
  EXPECT_TRUE(PumpUntil([] { return Dialog() == nullptr; }));
  EXPECT_EQ(closes, 2);
}

// With regular expressions ticked "Backwards" is unticked and cannot be ticked; unticking
// them gives it back.
TEST_F(FindDialogTest, RegularExpressionsTakeBackwardsAway) {
  wxSourceEditorFindReplacePanel* panel = Open(wxID_FIND);
  ASSERT_NE(panel, nullptr);
  wxCheckBox* backwards = Box(panel, ID_SREDIT_FIND_BACKWARDS);
  wxCheckBox* regex = Box(panel, ID_SREDIT_FIND_REGEX);
  Click(backwards);
  ASSERT_TRUE(PumpUntil([&] { return backwards->GetValue(); }));
  EXPECT_EQ(panel->GetFlags() & SREDIT_FIND_DOWN, 0);
  Click(regex);
  ASSERT_TRUE(PumpUntil([&] { return regex->GetValue(); }));
  EXPECT_FALSE(backwards->GetValue());
  EXPECT_FALSE(backwards->IsEnabled());
  EXPECT_NE(panel->GetFlags() & SREDIT_FIND_DOWN, 0);
  Click(regex);
  ASSERT_TRUE(PumpUntil([&] { return !regex->GetValue(); }));
  EXPECT_TRUE(backwards->IsEnabled());
}

// "Replace All" stays off while the replacement equals the find text (ignoring case unless
// "Match case" is ticked); clicked, it replaces and says how often.
TEST_F(FindDialogTest, ReplaceAllFollowsTheTextsAndReplaces) {
  wxSourceEditorFindReplacePanel* panel = Open(wxID_REPLACE);
  ASSERT_NE(panel, nullptr);
  wxWindow* replaceAll = Child(panel, ID_SREDIT_REPLACE_ALL_BUTTON);
  Type(panel->GetFindCombo(), "beta");
  panel->GetReplaceCombo()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != panel->GetFindCombo(); }));
  Type(panel->GetReplaceCombo(), "BETA");
  EXPECT_FALSE(replaceAll->IsEnabled());
  Click(Box(panel, ID_SREDIT_FIND_MATCHCASE));
  ASSERT_TRUE(PumpUntil([&] { return replaceAll->IsEnabled(); }));

  pvx_test::DialogDriver driver;
  Click(replaceAll);
  ASSERT_TRUE(PumpUntil([&] { return !driver.messages.empty(); }));
  EXPECT_EQ(driver.captions[0], "Finished replacing");
  EXPECT_EQ(driver.messages[0], "Replaced 3 occurances of\n'beta' with 'BETA'.");
  EXPECT_EQ(editor_->GetText(), "alpha BETA\ngamma BETA\nBETA\n");
  EXPECT_EQ(data_->GetReplaceHistory()[0], "BETA");
}

// "Replace" and "Replace & Find" work on a selected match only, and walk the matches.
TEST_F(FindDialogTest, ReplaceAndFindWalksTheMatches) {
  wxSourceEditorFindReplacePanel* panel = Open(wxID_REPLACE);
  ASSERT_NE(panel, nullptr);
  Type(panel->GetFindCombo(), "beta");
  panel->GetReplaceCombo()->ChangeValue("be");
  panel->UpdateButtons();
  EXPECT_FALSE(Child(panel, ID_SREDIT_REPLACE_FIND_BUTTON)->IsEnabled());
  Click(Child(panel, ID_SREDIT_FIND_BUTTON));
  ASSERT_TRUE(PumpUntil([&] { return Selection() == std::make_pair(6, 10); }));
  wxWindow* replaceFind = Child(panel, ID_SREDIT_REPLACE_FIND_BUTTON);
  ASSERT_TRUE(PumpUntil([&] { return replaceFind->IsEnabled(); }));
  Click(replaceFind);
  ASSERT_TRUE(PumpUntil([&] { return editor_->GetText() == "alpha be\ngamma beta\nbeta\n"; }));
  EXPECT_TRUE(PumpUntil([&] { return Selection() == std::make_pair(15, 19); }));
}

// A find-all search lists "notes.txt (   n) line"; a double click on a listed line selects
// that match in the editor.
TEST_F(FindDialogTest, FindAllListsTheMatchesAndADoubleClickGoesToOne) {
  wxSourceEditorFindReplacePanel* panel = Open(wxID_FIND);
  ASSERT_NE(panel, nullptr);
  Type(panel->GetFindCombo(), "beta");
  Click(Box(panel, ID_SREDIT_FIND_ALL));
  ASSERT_TRUE(PumpUntil([&] { return panel->IsResultListShown(); }));
  PressKey(WXK_RETURN);
  wxSourceEditor* list = panel->GetResultList();
  ASSERT_TRUE(PumpUntil([&] { return list->GetLineCount() >= 3; }));
  EXPECT_EQ(list->GetText(),
            "notes.txt (   1) alpha beta\nnotes.txt (   2) gamma beta\nnotes.txt (   3) beta\n");
  EXPECT_EQ(list->GetStyleAt(0), 3);
  EXPECT_EQ(list->GetStyleAt(10), 4);

  editor_->SetSelection(0, 0);
  list->GotoPos(list->PositionFromLine(1));
  ASSERT_TRUE(PumpUntil([&] { return list->IsShownOnScreen(); }));
  const wxPoint at = list->PointFromPosition(list->PositionFromLine(1) + 3);
  wxUIActionSimulator sim;
  const wxPoint screen = list->ClientToScreen(at + wxPoint(2, 4));
  sim.MouseMove(screen);
  PumpUntil([&] { return wxGetMousePosition() == screen; });
  sim.MouseDblClick();
  EXPECT_TRUE(PumpUntil([&] { return Selection() == std::make_pair(17, 21); }));
  EXPECT_EQ(list->MarkerNext(0, 1), 1);
  // The list holds the mouse until the second click's release has come.
  EXPECT_TRUE(PumpUntil([] { return wxWindow::GetCapture() == nullptr; }));
}

// A dialog for an editor alone has no "All documents", and an all-documents scope becomes
// the search from the cursor.
TEST_F(FindDialogTest, AnEditorAlonesDialogSearchesFromTheCursor) {
  data_->SetFlags(SREDIT_FIND_DOWN | SREDIT_FIND_ALLDOCS);
  wxSourceEditorFindReplacePanel* panel = Open(wxID_FIND);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(Child(panel, ID_SREDIT_SCOPE_ALLDOCS)->IsShown());
  EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Child(panel, ID_SREDIT_SCOPE_FROMCURSOR))->GetValue());
  EXPECT_EQ(data_->GetFlags() & SREDIT_FIND_SCOPE_MASK, unsigned(SREDIT_FIND_FROMCURSOR));
}

// "Character in range" goes where the caret was in the find text and leaves the caret
// between its brackets; "Tagged expression" follows the POSIX choice.
TEST_F(FindDialogTest, SnippetsGoWhereTheCaretWas) {
  wxSourceEditorFindReplacePanel* panel = Open(wxID_FIND);
  ASSERT_NE(panel, nullptr);
  wxComboBox* find = panel->GetFindCombo();
  Type(find, "abcd");
  PressKey(WXK_LEFT);
  PressKey(WXK_LEFT);
  ASSERT_TRUE(PumpUntil([&] { return find->GetInsertionPoint() == 2; }));
  EXPECT_TRUE(panel->InsertSnippet(find, ID_SREDIT_REGEXP_CHAR_IN_RANGE));
  EXPECT_EQ(find->GetValue(), "ab[]cd");
  EXPECT_EQ(find->GetInsertionPoint(), 3);
  EXPECT_TRUE(panel->InsertSnippet(find, ID_SREDIT_REGEXP_TAGGED));
  EXPECT_EQ(find->GetValue(), "ab[\\(\\)]cd");
  EXPECT_EQ(find->GetInsertionPoint(), 5);
  EXPECT_FALSE(panel->InsertSnippet(find, wxID_OK));
}

}  // namespace
