// The editor's input handling and command states: typed keys (auto-indent,
// Escape, the rectangular paste key), the wheel, margin double clicks, brace
// highlighting, the menus that follow the state word, and the guards against
// re-entrance.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "editor_fixture.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"

PVX_WX_TEST_APP();

namespace {

class EditorInputTest : public pvx_test::EditorFrameTest {
 protected:
  void SetUp() override {
    EditorFrameTest::SetUp();
    editor = NewEditor();
    prefs.Create();
    editor->AttachPrefs(prefs);
  }
  void TearDown() override {
    wxSourceEditor::MarginClickClock() = [] { return int64_t(wxGetUTCTimeMillis().GetValue()); };
    EditorFrameTest::TearDown();
  }
  void Focus() {
    editor->SetFocus();
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor->HasFocus(); }));
  }
  // A click in a margin at a line, as the control reports it.
  void ClickMargin(int margin, int line) {
    wxStyledTextEvent click(wxEVT_STC_MARGINCLICK, editor->GetId());
    click.SetEventObject(editor);
    click.SetMargin(margin);
    click.SetPosition(editor->PositionFromLine(line));
    editor->GetEventHandler()->ProcessEvent(click);
  }

  wxSourceEditor* editor = nullptr;
  wxSourceEditorPrefs prefs;
};

TEST_F(EditorInputTest, EnterKeepsTheIndentationOfThePreviousLine) {
  Focus();
  wxUIActionSimulator sim;
  editor->SetText("        indented");
  editor->GotoPos(editor->GetLength());
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor->GetLineCount() == 2; }));
  EXPECT_EQ(8, editor->GetLineIndentation(1));
  EXPECT_EQ(editor->GetLineIndentPosition(1), editor->GetCurrentPos());

  // After a line without indentation nothing is added; without the
  // preference nothing either.
  editor->SetText("flat");
  editor->GotoPos(editor->GetLength());
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor->GetLineCount() == 2; }));
  EXPECT_EQ(0, editor->GetLineIndentation(1));
  prefs.SetIntValue(STE_PREF_AUTOINDENT, 0, false);
  editor->SetText("    deep");
  editor->GotoPos(editor->GetLength());
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor->GetLineCount() == 2; }));
  EXPECT_EQ(0, editor->GetLineIndentation(1));
}

TEST_F(EditorInputTest, EscapeCollapsesTheSelectionOntoTheCaret) {
  Focus();
  editor->SetText("some words");
  editor->SetSelection(0, 4);
  wxUIActionSimulator sim;
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(pvx_test::PumpUntil(
      [&] { return editor->GetSelectionStart() == editor->GetSelectionEnd(); }));
  EXPECT_EQ(4, editor->GetCurrentPos());
  EXPECT_EQ("some words", editor->GetText());
}

TEST_F(EditorInputTest, AltShiftInsertPastesTheClipboardAsABlock) {
  Focus();
  editor->SetText("ab\ncd\nef\n");
  {
    wxClipboardLocker lock;
    ASSERT_FALSE(!lock);
    wxTheClipboard->SetData(new wxTextDataObject("1\n2\n"));
  }
  editor->GotoPos(1);
  wxUIActionSimulator sim;
  sim.Char(WXK_INSERT, wxMOD_ALT | wxMOD_SHIFT);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor->GetText() != "ab\ncd\nef\n"; }));
  EXPECT_EQ("a1b\nc2d\nef\n", editor->GetText());
}

TEST_F(EditorInputTest, AWheelNotchThatReportsNoLinesScrollsThree) {
  wxString text;
  for (int i = 0; i < 200; ++i) text << "line " << i << "\n";
  editor->SetText(text);
  editor->SetFirstVisibleLine(0);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetEventObject(editor);
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 0;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  editor->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(3, editor->GetFirstVisibleLine());
}

TEST_F(EditorInputTest, TwoMarkerMarginClicksWithin600msToggleABookmark) {
  editor->SetText("a\nb\nc\n");
  int64_t now = 1000000;
  wxSourceEditor::MarginClickClock() = [&] { return now; };
  struct Step {
    int64_t after;  // milliseconds after the previous click
    int line;
    bool marked;  // line 1 carries a bookmark afterwards
  };
  const Step steps[] = {
      {0, 1, false},    // first click
      {599, 1, true},   // a double click
      {599, 1, false},  // a third quick click is another double click
      {600, 1, false},  // too late
      {100, 2, false},  // another line
      {100, 1, false},  // back on line 1, but the last click was on line 2
      {100, 1, true},
  };
  for (const Step& step : steps) {
    now += step.after;
    ClickMargin(1, step.line);
    EXPECT_EQ(step.marked, (editor->MarkerGet(1) & 1) != 0) << step.after << " " << step.line;
  }
  // Without the preference a double click is passed on and marks nothing.
  prefs.SetIntValue(STE_PREF_BOOKMARK_DCLICK, 0, false);
  now += 10000;
  ClickMargin(1, 0);
  now += 10;
  ClickMargin(1, 0);
  EXPECT_EQ(0, editor->MarkerGet(0) & 1);
}

TEST_F(EditorInputTest, ABracePairOnOneLineIsHighlightedWithGuideZero) {
  editor->SetLexer(wxSTC_LEX_CPP);
  editor->SetText("int f(int a) {\n  return (a);\n}\n");
  editor->Colourise(0, -1);
  const int close = editor->GetText().Find("a);") + 1;
  editor->GotoPos(close + 1);
  int brace = -1, partner = -1;
  editor->FindMatchingBrace(&brace, &partner);
  EXPECT_EQ(close, brace);
  EXPECT_EQ(editor->GetText().Find("(a)"), partner);
  editor->SetHighlightGuide(5);
  editor->UpdateBraceHighlight();
  EXPECT_EQ(0, editor->GetHighlightGuide());
  // Not after a brace: nothing found.
  editor->GotoPos(1);
  editor->FindMatchingBrace(&brace, &partner);
  EXPECT_EQ(-1, brace);
  EXPECT_EQ(-1, partner);
}

TEST_F(EditorInputTest, TheMenusFollowTheStateWord) {
  auto* bar = new wxMenuBar;
  auto* file = new wxMenu;
  file->Append(wxID_SAVE, "&Save");
  file->Append(wxID_REVERT, "&Revert");
  auto* edit = new wxMenu;
  edit->Append(wxID_CUT, "Cu&t");
  edit->Append(wxID_COPY, "&Copy");
  edit->Append(wxID_UNDO, "&Undo");
  edit->AppendCheckItem(ID_SREDIT_READONLY, "Read only");
  edit->Append(ID_SREDIT_TAB_WIDTH, "Set tab &width...");
  edit->Append(ID_SREDIT_EOL_MODE, "&EOL Mode...");
  bar->Append(file, "&File");
  bar->Append(edit, "&Edit");
  frame->SetMenuBar(bar);
  editor->GetOptions().SetMenuBar(bar);

  editor->RefreshAllCommandStates();
  EXPECT_TRUE(bar->IsEnabled(wxID_SAVE));  // never saved
  EXPECT_FALSE(bar->IsEnabled(wxID_REVERT));
  EXPECT_FALSE(bar->IsEnabled(wxID_COPY));
  EXPECT_EQ("Set tab &width (4)...", bar->GetLabel(ID_SREDIT_TAB_WIDTH));
  // Line feeds by default, as files on this system are written.
  EXPECT_EQ("&EOL Mode (LF)...", bar->GetLabel(ID_SREDIT_EOL_MODE));

  // Typing and selecting reach the menus through the state event.
  editor->AddText("text");
  editor->SetSelection(0, 2);
  editor->RecomputeStateBits(true);
  EXPECT_TRUE(bar->IsEnabled(wxID_COPY));
  EXPECT_TRUE(bar->IsEnabled(wxID_CUT));
  EXPECT_TRUE(bar->IsEnabled(wxID_UNDO));
  editor->SetEditable(false);
  EXPECT_TRUE(bar->IsChecked(ID_SREDIT_READONLY));
  EXPECT_FALSE(bar->IsEnabled(wxID_CUT));
  editor->GetOptions().SetMenuBar(nullptr);
}

TEST_F(EditorInputTest, AMenuCommandFromInsideAnotherCountsAsHandledAndRunsNothing) {
  int inner = 0;
  editor->SetText("x\n");
  // A parent handler stands for a dialog that sends a command while the
  // first still runs.
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
    ++inner;
    event.Skip();
  });
  wxCommandEvent first(wxEVT_MENU, ID_SREDIT_LINE_DUPLICATE);
  first.SetEventObject(editor);
  editor->GetEventHandler()->ProcessEvent(first);
  EXPECT_EQ(3, editor->GetLineCount());
  EXPECT_EQ("x", editor->GetLineTextNoEOL(1));
  // An id the editor does not know travels on to its parent.
  wxCommandEvent unknown(wxEVT_MENU, 4999);
  unknown.SetEventObject(editor);
  editor->GetEventHandler()->ProcessEvent(unknown);
  EXPECT_EQ(1, inner);
}

TEST_F(EditorInputTest, ASearchOverAllDocumentsIsLeftToTheParent) {
  int atParent = 0;
  frame->Bind(wxEVT_FIND, [&](wxFindDialogEvent&) { ++atParent; });
  editor->SetText("abc abc");
  wxFindDialogEvent all(wxEVT_FIND, editor->GetId());
  all.SetEventObject(editor);
  all.SetFindString("abc");
  all.SetFlags(0x4000 | wxFR_DOWN);
  editor->GetEventHandler()->ProcessEvent(all);
  EXPECT_EQ(1, atParent);
  EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd());
}

TEST_F(EditorInputTest, TheDummyEditorsHandlersDoNothing) {
  wxSourceEditor* dummy = NewEditor(wxSourceEditorDummyName);
  dummy->SetText("x");
  const unsigned bits = dummy->GetStateBits();
  pvx_test::EditorEventRecorder recorder(frame);
  wxFocusEvent focus(wxEVT_SET_FOCUS, dummy->GetId());
  focus.SetEventObject(dummy);
  dummy->GetEventHandler()->ProcessEvent(focus);
  wxStyledTextEvent update(wxEVT_STC_UPDATEUI, dummy->GetId());
  update.SetEventObject(dummy);
  dummy->GetEventHandler()->ProcessEvent(update);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(bits, dummy->GetStateBits());
}

}  // namespace
