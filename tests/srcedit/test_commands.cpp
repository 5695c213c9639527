// The editor's commands as menus, tools and keys send them: a menu event with the command's id
// reaches the editor's event handler, and the dialogs a command asks are answered by the
// command hooks (or, for the toolkit's own dialogs, by a modal hook).
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/fileconf.h>
#include <wx/numdlg.h>

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <unistd.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "filesystem/fs_test_util.h"
#include "helpers/clipboard.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/editorcommands.h"

// Checks what the text, view state and preferences of a source editor become once commands are
// sent to it. The fixture fills the shared command hooks with functions that record each question
// and answer it from a queue; a test queues its answers, sends the command, then compares the
// recorded questions and the editor's state. An empty queue stands for a cancelled dialog, so
// answers must be queued before the command goes out. Hooks and settings outlive a single test, so
// whatever a test replaces has to be put back. The clipboard test reads through a second process
// and keeps this one's main loop turning meanwhile.
PVX_WX_TEST_APP();

namespace {

// What a dialog was asked, and the answers the test gives, in order.
struct Asked {
  // A number question fills the three strings and the value with its range; a choice question
  // fills message, caption, choices and selection. Fields the question doesn't have keep their
  // defaults, so a selection of -1 also marks a number question.
  wxString message, prompt, caption;
  long value = 0, minimum = 0, maximum = 0;
  wxArrayString choices;
  int selection = -1;
};

// Fixture for tests that send commands to real editor controls. Each test starts with empty
// queues, as a new fixture object is made for it, and with hooks that answer from them.
class CommandsTest : public pvx_test::EditorFrameTest {
 protected:
  // Installs the two recording hooks after the base set-up. Both capture this, so they must not
  // outlive the fixture; TearDown takes them out again.
  void SetUp() override {
    EditorFrameTest::SetUp();
    wxSourceEditorCommandHooks& hooks = GetSourceEditorCommandHooks();
    hooks.askNumber = [this](wxWindow*, const wxString& message, const wxString& prompt,
                             const wxString& caption, long value, long minimum, long maximum,
                             long* result) {
      Asked a;
      a.message = message;
      a.prompt = prompt;
      a.caption = caption;
      a.value = value;
      a.minimum = minimum;
      a.maximum = maximum;
      // Recorded before any answer is looked up, so a cancelled dialog is in the list too.
      asked.push_back(a);
      if (duringDialog) {
        // Once only; the function may start another command.
        const std::function<void()> during = std::move(duringDialog);
        // A moved-from function has no guaranteed empty state, so it is cleared explicitly. This
        // happens before the call: a question asked from inside it then finds nothing to run and
        // can't recurse.
        duringDialog = nullptr;
        during();
      }
      // The result is left untouched on cancel; only a queued number is written to it.
      if (numbers.empty()) return false;  // cancelled
      const long answer = numbers.front();
      numbers.pop_front();
      *result = answer;
      return true;
    };
    hooks.askChoice = [this](wxWindow*, const wxString& message, const wxString& caption,
                             const wxArrayString& choices, int selection) {
      Asked a;
      a.message = message;
      a.caption = caption;
      a.choices = choices;
      a.selection = selection;
      asked.push_back(a);
      // A choice reports cancel as -1, since 0 is the valid index of the first entry.
      if (choiceAnswers.empty()) return -1;
      const int answer = choiceAnswers.front();
      choiceAnswers.pop_front();
      return answer;
    };
  }
  void TearDown() override {
    // Comes first because the hooks hold this and, in some tests, references to locals of a test
    // body that has already returned.
    ResetSourceEditorCommandHooks();
    EditorFrameTest::TearDown();
    // A selection the control makes goes to the primary selection as a data object the
    // toolkit keeps until that selection is taken again.
    if (wxTheClipboard->Open()) {
      // The switch is a lasting state of the one clipboard object, so it is set back to false
      // after clearing; otherwise later clipboard calls would go to the primary selection.
      wxTheClipboard->UsePrimarySelection(true);
      wxTheClipboard->Clear();
      wxTheClipboard->UsePrimarySelection(false);
      wxTheClipboard->Close();
    }
  }

  // Sends the command as a menu item does; true when something handled it.
  bool Command(wxSourceEditor* editor, int id, bool checked = false) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(editor);
    // The integer of a menu event carries the item's check mark, which is how on/off commands
    // learn the new state. Commands without a check ignore the default of 0.
    event.SetInt(checked ? 1 : 0);
    // ProcessEvent runs the handlers before it returns, so callers can compare the editor's state
    // right away without pumping events.
    return editor->GetEventHandler()->ProcessEvent(event);
  }
  // Makes an editor with known text and LF line ends. With withPrefs false it attaches a
  // preferences object on which Create() was not called, which the tests use as "no preferences".
  wxSourceEditor* EditorWithText(const char* utf8, bool withPrefs) {
    wxSourceEditor* editor = NewEditor();
    if (withPrefs) {
      wxSourceEditorPrefs prefs;
      prefs.Create();
      editor->AttachPrefs(prefs);
    } else {
      editor->AttachPrefs(wxSourceEditorPrefs());
    }
    editor->SetEOLMode(wxSTC_EOL_LF);
    editor->SetText(wxString::FromUTF8(utf8));
    // Setting the text is itself undoable. Dropping that step means a single undo in a test can
    // only take back the command under test.
    editor->EmptyUndoBuffer();
    return editor;
  }
  static std::string Text(wxSourceEditor* editor) {
    return std::string(editor->GetText().utf8_str());
  }
  // Counts from 0, as the control does, while the dialogs and bookmark entries count from 1.
  static int CaretLine(wxSourceEditor* editor) {
    return editor->LineFromPosition(editor->GetCurrentPos());
  }

  // Grows over the whole test; tests clear it when they want to count the questions of one command
  // alone.
  std::vector<Asked> asked;
  // Answers are taken from the front, one for each question, and not reused. Leftovers would
  // answer the next question, so a test should queue exactly what it expects to be asked.
  std::deque<long> numbers;
  std::deque<int> choiceAnswers;
  // Runs while a number question is open, that is, with the asking command still on the stack. It
  // applies to askNumber only, not to askChoice.
  std::function<void()> duringDialog;
};

// Runs each command three times on a fresh editor: cancelled, answered with a value inside the
// range, and answered with the lowest value. The pass without preferences checks the control
// alone; the pass with them also checks the stored value.
TEST_F(CommandsTest, NumberEntriesSetThePreferenceOrTheControl) {
  struct Case {
    int id;
    const char* message;
    const char* caption;
    long minimum, maximum, answer;
    int pref;
    // Reads the value back from the control, so that with preferences attached the test also
    // proves the change travelled from the preference to the control.
    std::function<int(wxSourceEditor*)> read;
  } cases[] = {
      {ID_SREDIT_TAB_WIDTH, "Characters to expand tabs", "Set tab width", 0, 255, 2,
       STE_PREF_TAB_WIDTH, [](wxSourceEditor* e) { return e->GetTabWidth(); }},
      {ID_SREDIT_EDGE_COLUMN, "Column to show long line marker", "Set long line marker", 0, 255,
       255, STE_PREF_EDGE_COLUMN, [](wxSourceEditor* e) { return e->GetEdgeColumn(); }},
      {ID_SREDIT_INDENT_WIDTH, "Characters to indent", "Set indentation width", 0, 255, 3,
       STE_PREF_INDENT_WIDTH, [](wxSourceEditor* e) { return e->GetIndent(); }},
      {ID_SREDIT_ZOOM, "Scale font sizes : -10...20 (not all fonts supported)",
       "Change text font size", -10, 20, -3, STE_PREF_ZOOM,
       [](wxSourceEditor* e) { return e->GetZoom(); }},
  };
  for (bool withPrefs : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(wxString::Format("%d %d", c.id, int(withPrefs)).ToStdString());
      wxSourceEditor* editor = EditorWithText("text", withPrefs);
      const int before = c.read(editor);
      // Cancelled: nothing changes.
      asked.clear();
      // The queue is empty here, as earlier rounds used up both of their numbers, so the hook
      // cancels. A cancelled command still counts as handled and the event goes no further.
      EXPECT_TRUE(Command(editor, c.id));
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].message, c.message);
      EXPECT_EQ(asked[0].caption, c.caption);
      EXPECT_EQ(asked[0].value, before);
      EXPECT_EQ(asked[0].minimum, c.minimum);
      EXPECT_EQ(asked[0].maximum, c.maximum);
      EXPECT_EQ(c.read(editor), before);
      // Answered: the control shows the value, through the preference when there is one.
      numbers.push_back(c.answer);
      EXPECT_TRUE(Command(editor, c.id));
      EXPECT_EQ(c.read(editor), c.answer);
      if (withPrefs) EXPECT_EQ(editor->GetEditorPrefs().GetIntValue(c.pref), c.answer);
      // The lowest value is taken too (a tab width of 0 the control itself ignores).
      numbers.push_back(c.minimum);
      EXPECT_TRUE(Command(editor, c.id));
      if (withPrefs) EXPECT_EQ(editor->GetEditorPrefs().GetIntValue(c.pref), c.minimum);
      // A new editor for each round keeps the last answer from becoming the next round's starting
      // value.
      editor->Destroy();
      Pump();
    }
  }
}

TEST_F(CommandsTest, PreferenceSwitchesReachEveryEditorOrPassOnWithoutPreferences) {
  wxSourceEditor* bare = EditorWithText("x", false);
  // Unhandled, the event travels on and nothing handles it.
  EXPECT_FALSE(Command(bare, ID_SREDIT_VIEW_EOL, true));
  EXPECT_FALSE(bare->GetViewEOL());

  wxSourceEditor* a = EditorWithText("x", true);
  wxSourceEditor* b = NewEditor();
  // Both editors now work on the same preference data. A switch set through either one shows in
  // the other, which the two commands below check in both directions.
  b->AttachPrefs(a->GetEditorPrefs());
  EXPECT_TRUE(Command(a, ID_SREDIT_VIEW_EOL, true));
  EXPECT_EQ(a->GetEditorPrefs().GetIntValue(STE_PREF_VIEW_EOL), 1);
  EXPECT_TRUE(a->GetViewEOL());
  EXPECT_TRUE(b->GetViewEOL());
  EXPECT_TRUE(Command(b, ID_SREDIT_VIEW_EOL, false));
  EXPECT_FALSE(a->GetViewEOL());
  // An id of the range without a menu item still reaches the preference.
  EXPECT_TRUE(Command(a, ID_SREDIT_PREF_FIRST + STE_PREF_USE_TABS, true));
  // The command id is the range's first id plus the preference's index, so the preference can be
  // worked out from the id without a table entry.
  EXPECT_EQ(a->GetEditorPrefs().GetIntValue(STE_PREF_USE_TABS), 1);
  // Ids beyond the component's are not its business.
  EXPECT_FALSE(Command(a, ID_SREDIT_FULLSCREEN));
}

TEST_F(CommandsTest, ACommandFromInsideAnotherOfTheSameEditorIsRefused) {
  wxSourceEditor* editor = EditorWithText("a\nb\nc", false);
  wxSourceEditor* other = EditorWithText("1\n2", false);
  // Both flags start opposite to what is expected, so the test fails if the function below is not
  // run at all.
  bool innerHandled = true;
  bool otherHandled = false;
  duringDialog = [&] {
    wxCommandEvent inner(wxEVT_MENU, ID_SREDIT_SCALE_UP);
    // Called directly, not through ProcessEvent, so that the result is this editor's own answer
    // and not that of some other handler the event might reach.
    innerHandled = editor->HandleMenuCommand(inner);
    wxCommandEvent elsewhere(wxEVT_MENU, ID_SREDIT_SCALE_UP);
    otherHandled = other->HandleMenuCommand(elsewhere);
  };
  const int zoom = editor->GetZoom();
  // No number is queued, so the outer command ends as cancelled after the inner ones were tried;
  // it moves nothing and changes no zoom itself.
  EXPECT_TRUE(Command(editor, ID_SREDIT_GOTO_LINE));
  EXPECT_FALSE(innerHandled);
  EXPECT_EQ(editor->GetZoom(), zoom);
  // The guard belongs to one editor: a command in progress in the first doesn't stop the second.
  EXPECT_TRUE(otherHandled);
  EXPECT_EQ(other->GetZoom(), zoom + 1);
  // Once the first command is over, the editor takes commands again.
  EXPECT_TRUE(Command(editor, ID_SREDIT_SCALE_UP));
  EXPECT_EQ(editor->GetZoom(), zoom + 1);
}

TEST_F(CommandsTest, GoToLineAndEndOfLineModes) {
  wxSourceEditor* editor = EditorWithText("one\ntwo\nthree", false);
  editor->GotoLine(1);
  numbers = {3};
  EXPECT_TRUE(Command(editor, ID_SREDIT_GOTO_LINE));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, "Line number : 1...3");
  EXPECT_EQ(asked[0].caption, "Goto line");
  EXPECT_EQ(asked[0].value, 2);
  EXPECT_EQ(asked[0].minimum, 1);
  EXPECT_EQ(asked[0].maximum, 3);
  EXPECT_EQ(CaretLine(editor), 2);

  // The mode for new line ends; the old ones stay.
  asked.clear();
  // The index of a choice is also the control's mode value: 0 is CRLF, 1 is CR and 2 is LF. The
  // order of the entries must therefore not change on its own.
  choiceAnswers = {0};
  EXPECT_TRUE(Command(editor, ID_SREDIT_EOL_MODE));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, "Current EOL : LF (Unix)");
  EXPECT_EQ(asked[0].caption, "Select EOL mode");
  EXPECT_EQ(asked[0].choices.size(), 3u);
  EXPECT_EQ(asked[0].choices[0], "CRLF (Dos/MS Windows)");
  EXPECT_EQ(asked[0].selection, wxSTC_EOL_LF);
  EXPECT_EQ(editor->GetEOLMode(), wxSTC_EOL_CRLF);
  // Still LF between the lines although the mode is now CRLF: the mode only governs line ends
  // typed later.
  EXPECT_EQ(Text(editor), "one\ntwo\nthree");
  // Converting changes every line end.
  asked.clear();
  choiceAnswers = {wxSTC_EOL_CR};
  EXPECT_TRUE(Command(editor, ID_SREDIT_CONVERT_EOL));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, "Current EOL : CRLF (Dos/MS Windows)");
  EXPECT_EQ(asked[0].caption, "Convert End of Line chars");
  // The text had LF ends while the mode said CRLF, so conversion goes by the ends really present
  // and not by the mode. It also sets the mode to the new kind.
  EXPECT_EQ(Text(editor), "one\rtwo\rthree");
  EXPECT_EQ(editor->GetEOLMode(), wxSTC_EOL_CR);
  // Cancelled: nothing.
  EXPECT_TRUE(Command(editor, ID_SREDIT_CONVERT_EOL));
  EXPECT_EQ(Text(editor), "one\rtwo\rthree");
}

TEST_F(CommandsTest, Bookmarks) {
  // Longer than a bookmark entry shows, to check how the text is cut.
  const std::string longLine(150, 'x');
  wxSourceEditor* editor = EditorWithText(("a\nb\n" + longLine + "\nd\ne").c_str(), false);
  // None yet: one entry that goes nowhere.
  editor->GotoLine(3);
  choiceAnswers = {0};
  EXPECT_TRUE(Command(editor, ID_SREDIT_BOOKMARKS));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, "Choose a bookmark to go to");
  EXPECT_EQ(asked[0].caption, "Bookmarks");
  ASSERT_EQ(asked[0].choices.size(), 1u);
  EXPECT_EQ(asked[0].choices[0], "No bookmarks in document");
  EXPECT_EQ(CaretLine(editor), 3);

  for (int line : {1, 2, 4}) {
    editor->GotoLine(line);
    EXPECT_TRUE(Command(editor, ID_SREDIT_BOOKMARK_TOGGLE));
  }
  const struct {
    int id, from, to;
  } moves[] = {
      {ID_SREDIT_BOOKMARK_FIRST, 4, 1},    {ID_SREDIT_BOOKMARK_NEXT, 1, 2},
      {ID_SREDIT_BOOKMARK_NEXT, 2, 4},     {ID_SREDIT_BOOKMARK_NEXT, 4, 4},
      {ID_SREDIT_BOOKMARK_PREVIOUS, 4, 2}, {ID_SREDIT_BOOKMARK_PREVIOUS, 1, 1},
      {ID_SREDIT_BOOKMARK_LAST, 0, 4},
  };
  for (const auto& move : moves) {
    editor->GotoLine(move.from);
    EXPECT_TRUE(Command(editor, move.id));
    EXPECT_EQ(CaretLine(editor), move.to) << move.id << " from " << move.from;
  }
  asked.clear();
  choiceAnswers = {1};
  editor->GotoLine(0);
  EXPECT_TRUE(Command(editor, ID_SREDIT_BOOKMARKS));
  ASSERT_EQ(asked[0].choices.size(), 3u);
  // An entry keeps the line end of its line, so the last line of the document, which has none,
  // shows none.
  EXPECT_EQ(asked[0].choices[0], "2     : b\n");
  // The prefix "3     : " takes 8 characters and 92 of the line's 150 follow, 100 in all before
  // the dots. The dots replace the rest, line end included.
  EXPECT_EQ(asked[0].choices[1], "3     : " + longLine.substr(0, 92) + "...");
  EXPECT_EQ(asked[0].choices[2], "5     : e");
  EXPECT_EQ(CaretLine(editor), 2);
  // Toggling again removes one; clearing removes all.
  editor->GotoLine(1);
  EXPECT_TRUE(Command(editor, ID_SREDIT_BOOKMARK_TOGGLE));
  // MarkerGet returns a bit for each marker number on the line. Bookmarks are marker 0, so their
  // bit is 1.
  EXPECT_EQ(editor->MarkerGet(1) & 1, 0);
  EXPECT_TRUE(Command(editor, ID_SREDIT_BOOKMARK_CLEAR));
  EXPECT_EQ(editor->MarkerNext(0, 1), -1);
}

TEST_F(CommandsTest, FoldsByLevel) {
  wxSourceEditor* editor = EditorWithText("f() {\n  if (a) {\n    b;\n  }\n}\n", false);
  editor->SetLexer(wxSTC_LEX_CPP);
  // The lexer works out fold levels only with this property on, and only as it runs. Without the
  // Colourise call over the whole text the lines would have no folds for the commands to act on.
  editor->SetProperty("fold", "1");
  editor->Colourise(0, -1);
  auto collapsed = [&](int line) { return !editor->GetFoldExpanded(line); };
  editor->GotoLine(2);
  numbers = {1};
  EXPECT_TRUE(Command(editor, ID_SREDIT_FOLDS_COLLAPSE_LEVEL));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, "Level to collapse all folds to");
  EXPECT_EQ(asked[0].caption, "Collapse folds to level");
  EXPECT_EQ(asked[0].value, 2);  // the caret line's level
  // Equal to 4095 - 1024: Scintilla keeps the level in a 12-bit number and starts counting at
  // 1024.
  EXPECT_EQ(asked[0].maximum, 3071);
  EXPECT_FALSE(collapsed(0));
  EXPECT_TRUE(collapsed(1));
  EXPECT_TRUE(Command(editor, ID_SREDIT_FOLDS_EXPAND_ALL));
  EXPECT_FALSE(collapsed(1));
  EXPECT_TRUE(Command(editor, ID_SREDIT_FOLDS_COLLAPSE_ALL));
  EXPECT_TRUE(collapsed(0));
  EXPECT_TRUE(collapsed(1));
  // Above the maximum of 3071, which the test's hook doesn't enforce. Every fold in the text lies
  // below it, so both open.
  numbers = {4095};
  EXPECT_TRUE(Command(editor, ID_SREDIT_FOLDS_EXPAND_LEVEL));
  EXPECT_EQ(asked.back().message, "Level to expand all folds to");
  EXPECT_FALSE(collapsed(0));
  EXPECT_FALSE(collapsed(1));
  editor->GotoLine(2);
  EXPECT_TRUE(Command(editor, ID_SREDIT_FOLDS_TOGGLE_CURRENT));
  EXPECT_TRUE(collapsed(1));
}

// Runs each command on its own small text, compares the result, then undoes it. Line commands with
// a selection take the lines it touches; with a caret only, just its line, as the tabs case shows
// by leaving the second tab alone.
TEST_F(CommandsTest, EditingCommands) {
  struct Case {
    int id;
    const char* before;
    int selStart, selEnd;  // -1: no selection, caret at selStart's absolute value
    const char* after;
  } cases[] = {
      {ID_SREDIT_INCREASE_INDENT, "a\nb\nc", 0, 3, "    a\n    b\nc"},
      {ID_SREDIT_DECREASE_INDENT, "  a\n      b", 0, 9, "a\n  b"},
      {ID_SREDIT_TABS_TO_SPACES, "\ta\n\tb", 2, -1, "    a\n\tb"},
      {ID_SREDIT_SPACES_TO_TABS, "    a\n    b", 0, 11, "\ta\n\tb"},
      {ID_SREDIT_TRAILING_WHITESPACE, "a  \nb \t", 0, -1, "a\nb \t"},
      {ID_SREDIT_REMOVE_CHARSAROUND, "a \t b", 2, -1, "ab"},
      {ID_SREDIT_UPPERCASE, "abc", 0, 2, "ABc"},
      {ID_SREDIT_LOWERCASE, "ABC", 1, 3, "Abc"},
      {ID_SREDIT_LINES_JOIN, "a\nb\nc", 0, 3, "a b\nc"},
      {ID_SREDIT_LINE_DUPLICATE, "a\nb", 0, -1, "a\na\nb"},
      {ID_SREDIT_LINE_TRANSPOSE, "a\nb", 2, -1, "b\na"},
      {ID_SREDIT_LINE_DELETE, "a\nb\nc", 2, -1, "a\nc"},
      {wxID_CLEAR, "abc", 1, -1, "ac"},
      {wxID_SELECTALL, "abc", 1, -1, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    wxSourceEditor* editor = EditorWithText(c.before, false);
    // The expected texts rest on these settings. Taking 4 from indents of 2 and 6 gives 0 and 2,
    // as in the decrease case, and four spaces make one tab.
    editor->SetTabWidth(4);
    editor->SetIndent(4);
    editor->SetUseTabs(false);
    if (c.selEnd < 0)
      editor->GotoPos(c.selStart);
    else
      editor->SetSelection(c.selStart, c.selEnd);
    EXPECT_TRUE(Command(editor, c.id));
    EXPECT_EQ(Text(editor), c.after);
    // Select all changes no text, so there is nothing to undo. The conversion to std::string makes
    // this compare contents and not two pointers.
    if (std::string(c.before) != c.after) {
      // One undo must restore everything, so a command that edits several lines has to group its
      // changes into a single step.
      EXPECT_TRUE(Command(editor, wxID_UNDO));
      EXPECT_EQ(Text(editor), c.before) << "one undo step";
    }
    editor->Destroy();
    Pump();
  }
  // Splitting at the width of the edge column's "W"s.
  wxSourceEditor* editor = EditorWithText("aa bb cc dd", false);
  editor->SetEdgeColumn(5);
  editor->SelectAll();
  EXPECT_TRUE(Command(editor, ID_SREDIT_LINES_SPLIT));
  // Where the lines break depends on the font's widths, so only the fact of a split is checked.
  EXPECT_GT(editor->GetLineCount(), 1);
  // The date and time replace the selection.
  editor->SetText("[x]");
  // Selects just the x between the brackets, which must be gone afterwards. Only the year is
  // compared, as the rest of the format isn't fixed here.
  editor->SetSelection(1, 2);
  EXPECT_TRUE(Command(editor, ID_SREDIT_INSERT_DATETIME));
  EXPECT_NE(Text(editor).find(std::string(wxDateTime::Now().Format("%Y").utf8_str())),
            std::string::npos);
  EXPECT_EQ(Text(editor).find('x'), std::string::npos);
  // Read only follows the item's check; scaling steps the zoom.
  EXPECT_TRUE(Command(editor, ID_SREDIT_READONLY, true));
  EXPECT_TRUE(editor->GetReadOnly());
  EXPECT_TRUE(Command(editor, ID_SREDIT_READONLY, false));
  EXPECT_FALSE(editor->GetReadOnly());
  const int zoom = editor->GetZoom();
  EXPECT_TRUE(Command(editor, ID_SREDIT_SCALE_DOWN));
  EXPECT_EQ(editor->GetZoom(), zoom - 1);
  // The rectangular selection switch.
  EXPECT_TRUE(Command(editor, ID_SREDIT_SELECTION_MODE, true));
  EXPECT_EQ(editor->GetSelectionMode(), wxSTC_SEL_RECTANGLE);
  EXPECT_TRUE(Command(editor, ID_SREDIT_VIEW_NONPRINT, true));
  EXPECT_TRUE(editor->GetViewEOL());
  EXPECT_EQ(editor->GetViewWhiteSpace(), wxSTC_WS_VISIBLEALWAYS);
}

TEST_F(CommandsTest, InsertTextAndColumnizeDialogs) {
  struct Case {
    int mode;
    const char* prepend;
    const char* append;
    int column;
    const char* after;
  } cases[] = {
      {wxSourceEditorInsertTextChoice::PREPEND, "// ", "", 1, "// ab\n// cd\nef"},
      {wxSourceEditorInsertTextChoice::APPEND, "", ";", 1, "ab;\ncd;\nef"},
      {wxSourceEditorInsertTextChoice::AT_COLUMN, "|", "", 2, "a|b\nc|d\nef"},
      {wxSourceEditorInsertTextChoice::SURROUND, "<", ">", 1, "<ab\ncd>\nef"},
  };
  // Captured by reference, so each round can change the answer without installing the hook again.
  wxString given;
  wxSourceEditorInsertTextChoice answer;
  GetSourceEditorCommandHooks().insertText = [&](wxSourceEditor&, const wxString& selected,
                                                 wxSourceEditorInsertTextChoice* choice) {
    given = selected;
    *choice = answer;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    wxSourceEditor* editor = EditorWithText("ab\ncd\nef", false);
    // Covers "b\nc", from inside the first line to inside the second. The dialog gets "ab\ncd" and
    // the third line stays as it is in all four modes.
    editor->SetSelection(1, 4);  // widened to whole lines
    answer.mode = c.mode;
    answer.prepend = c.prepend;
    answer.append = c.append;
    // Counted from 1: column 2 puts the bar before the second character, giving "a|b". Surround
    // differs from the other modes in that it adds its two texts once around the whole block, not
    // on each line.
    answer.column = c.column;
    EXPECT_TRUE(Command(editor, ID_SREDIT_INSERT_TEXT));
    EXPECT_EQ(given, "ab\ncd");
    EXPECT_EQ(Text(editor), c.after);
    editor->Destroy();
    Pump();
  }

  wxSourceEditor* editor = EditorWithText("a = 1\nbb = 22\n", false);
  GetSourceEditorCommandHooks().columnize = [&](wxSourceEditor&, const wxString& selected,
                                                wxString* formatted) {
    given = selected;
    *formatted = "formatted";
    return true;
  };
  // Nothing without a selection.
  given.clear();
  EXPECT_TRUE(Command(editor, ID_SREDIT_COLUMNIZE));
  EXPECT_EQ(given, "");
  // Thirteen characters: 5 for the first line, 1 for its line end and 7 for the second. The last
  // line end lies outside the selection, so it survives after the replacement.
  editor->SetSelection(0, 13);
  EXPECT_TRUE(Command(editor, ID_SREDIT_COLUMNIZE));
  EXPECT_EQ(given, "a = 1\nbb = 22");
  EXPECT_EQ(Text(editor), "formatted\n");
}

TEST_F(CommandsTest, DialogsOfLaterWindowsAreReachedThroughTheirHooks) {
  wxSourceEditor* editor = EditorWithText("x", true);
  std::vector<std::string> called;
  wxSourceEditorCommandHooks& hooks = GetSourceEditorCommandHooks();
  // Builds a hook that notes its name and reports success. The name is captured by value because
  // the hook runs after this function has returned.
  auto record = [&](const char* name) {
    return [&called, name](wxSourceEditor&) {
      called.push_back(name);
      return true;
    };
  };
  hooks.exportWithDialog = record("export");
  hooks.printDocument = record("print");
  hooks.previewDocument = record("preview");
  hooks.printSetup = record("print setup");
  hooks.pageSetup = record("page setup");
  hooks.printOptions = record("print options");
  hooks.properties = [&](wxSourceEditor&) { called.push_back("properties"); };
  hooks.preferenceDialog = [&](wxSourceEditor&) { called.push_back("preferences"); };
  // The ids come from different enumerations, so they are converted to int to form one list. Their
  // order must match that of the names expected below.
  for (int id : {int(ID_SREDIT_EXPORT), int(wxID_PRINT), int(wxID_PREVIEW), int(wxID_PRINT_SETUP),
                 int(ID_SREDIT_PAGE_SETUP), int(ID_SREDIT_PRINT_OPTIONS), int(ID_SREDIT_PROPERTIES),
                 int(ID_SREDIT_SHOW_PREF_DIALOG)})
    EXPECT_TRUE(Command(editor, id)) << id;
  EXPECT_EQ(called,
            (std::vector<std::string>{"export", "print", "preview", "print setup", "page setup",
                                      "print options", "properties", "preferences"}));
}

TEST_F(CommandsTest, SavePreferencesWritesThemIntoTheEditorsSettings) {
  wxSourceEditor* editor = EditorWithText("x", true);
  editor->GetEditorPrefs().SetIntValue(STE_PREF_TAB_WIDTH, 3);
  pvx_test::TempDir dir;
  const wxString file = wxString::FromUTF8(dir.file("editor.ini"));
  auto* config =
      new wxFileConfig(wxEmptyString, wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  SetSourceEditorConfig(config);
  EXPECT_TRUE(Command(editor, ID_SREDIT_SAVE_PREFERENCES));
  long width = 0;
  EXPECT_TRUE(config->Read("/wxSourceEditor/Preferences/Tab_Width", &width));
  EXPECT_EQ(width, 3);
  // Every value, not only the changed ones, and on disk at once.
  EXPECT_TRUE(config->Exists("/wxSourceEditor/Preferences/Use_Tabs"));
  // The config object is still alive, so its destructor can't have written the file; the command
  // itself must have flushed it.
  EXPECT_TRUE(wxFileExists(file));
  // Takes the config out of use, so that later tests don't read or write settings in this test's
  // directory.
  SetSourceEditorConfig(nullptr);
}

TEST_F(CommandsTest, OpenSaveNewAndRevertGoThroughTheFileDialogs) {
  pvx_test::TempDir dir;
  const wxString path = wxString::FromUTF8(dir.file("notes.txt"));
  pvx_test::write_file(dir.file("notes.txt"), "saved text\n");
  wxSourceEditorHooks& fileHooks = GetSourceEditorHooks();
  // The fixture's own TearDown resets only the command hooks, so the file hooks are copied here
  // and put back at the end.
  const wxSourceEditorHooks kept = fileHooks;
  int opened = 0;
  fileHooks.chooseOpenFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&,
                                 const wxString&) {
    ++opened;
    return path;
  };
  wxSourceEditor* editor = EditorWithText("", false);
  EXPECT_TRUE(Command(editor, wxID_OPEN));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Text(editor), "saved text\n");
  EXPECT_EQ(editor->GetFileName().GetFullPath(), path);

  editor->AppendText("more\n");
  // The editor took its file name from the open, so the save goes to that same path and needs no
  // dialog.
  EXPECT_TRUE(Command(editor, wxID_SAVE));
  EXPECT_EQ(pvx_test::read_file(dir.file("notes.txt")), "saved text\nmore\n");

  // Revert asks first; no keeps the edit, yes loads the saved text again.
  editor->AppendText("unsaved");
  {
    // Answers modal dialogs while it is in scope, hence the block. The count shows that exactly
    // one question was asked.
    pvx_test::ModalAnswer no(wxID_NO);
    EXPECT_TRUE(Command(editor, wxID_REVERT));
    EXPECT_EQ(no.count, 1);
  }
  EXPECT_EQ(Text(editor), "saved text\nmore\nunsaved");
  {
    pvx_test::ModalAnswer yes(wxID_YES);
    EXPECT_TRUE(Command(editor, wxID_REVERT));
  }
  EXPECT_EQ(Text(editor), "saved text\nmore\n");

  // Save as, cancelled in its dialog, writes nothing.
  fileHooks.chooseSaveFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&,
                                 const wxString&, wxString*, wxString*, bool*) { return false; };
  editor->AppendText("x");
  EXPECT_TRUE(Command(editor, wxID_SAVEAS));
  EXPECT_EQ(pvx_test::read_file(dir.file("notes.txt")), "saved text\nmore\n");
  fileHooks = kept;
}

TEST_F(CommandsTest, TheToolkitsDialogsAreTheDefaults) {
  // Takes out the recording hooks from SetUp, so that the commands open real dialogs and the
  // queues play no part.
  ResetSourceEditorCommandHooks();
  wxSourceEditor* editor = EditorWithText("a\nb\nc\nd", false);
  editor->GotoLine(2);
  {
    // OK on the dialog as shown: the proposed line, the caret's own.
    pvx_test::ModalAnswer ok(wxID_OK);
    EXPECT_TRUE(Command(editor, ID_SREDIT_GOTO_LINE));
    EXPECT_EQ(ok.count, 1);
    EXPECT_EQ(ok.lastCaption, "Goto line");
  }
  EXPECT_EQ(CaretLine(editor), 2);
  {
    pvx_test::ModalAnswer cancel(wxID_CANCEL);
    // Asked directly because a command reports true even when its dialog is cancelled; only this
    // result tells the two apart.
    EXPECT_FALSE(editor->AskZoom());
    EXPECT_EQ(cancel.count, 1);
    EXPECT_EQ(cancel.lastCaption, "Change text font size");
  }
  // The toolkit's single choice: OK takes the entry it proposes, the first bookmark.
  editor->MarkerAdd(1, 0);
  // Bookmarks are marker 0, so marks set straight on the control appear in the dialog like toggled
  // ones.
  editor->MarkerAdd(3, 0);
  editor->GotoLine(0);
  {
    pvx_test::ModalAnswer ok(wxID_OK);
    EXPECT_TRUE(Command(editor, ID_SREDIT_BOOKMARKS));
    EXPECT_EQ(ok.count, 1);
    EXPECT_EQ(ok.lastCaption, "Bookmarks");
  }
  EXPECT_EQ(CaretLine(editor), 1);
}

// Runs a clipboard peer to its end while this process serves its own selections; what it
// wrote. Bounded: a peer that hangs is stopped.
std::string ReadWithPeer(const char* selection, const char* target) {
  const char* argv[] = {"xclip", "-selection", selection, "-t", target, "-o", nullptr};
  GPid pid = 0;
  int out = -1;
  // The child is not reaped automatically, so its pid stays valid for the kill and waitpid below.
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                nullptr, nullptr, &pid, nullptr, &out, nullptr, nullptr)) {
    ADD_FAILURE() << "xclip did not start";
    return std::string();
  }
  // A read that blocked would deadlock: the peer can print only after this process has handed over
  // the selection, and that happens in the main loop.
  fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool eof = false;
  while (!eof && std::chrono::steady_clock::now() < deadline) {
    // This process answers the peer's requests for the selection while it waits for output.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    pollfd ready = {out, POLLIN, 0};
    // Waits at most 10 ms, then serves requests again. A timeout and an interrupted poll are
    // treated alike, as the deadline bounds the loop.
    if (poll(&ready, 1, 10) <= 0) continue;
    char buffer[4096];
    // A negative result matches neither branch and leads to another round; only 0, the peer
    // closing its end, finishes the loop.
    const ssize_t n = read(out, buffer, sizeof buffer);
    if (n > 0)
      text.append(buffer, size_t(n));
    else if (n == 0)
      eof = true;
  }
  if (!eof) {
    // Must come before waitpid, which would otherwise wait for a peer that may not exit.
    kill(pid, SIGKILL);
    ADD_FAILURE() << "xclip did not finish";
  }
  close(out);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  return text;
}

TEST_F(CommandsTest, CopiesReadBackByAnotherProgram) {
  wxSourceEditor* editor = EditorWithText("if (a < b && c)\n  x = \"y\";\nrest", false);
  editor->SetSelection(0, editor->PositionFromLine(2));
  EXPECT_TRUE(Command(editor, ID_SREDIT_COPY_HTML));
  const std::string html = ReadWithPeer("clipboard", "text/html");
  EXPECT_NE(html.find("if (a &lt; b &amp;&amp; c)\r\n"), std::string::npos) << html;
  EXPECT_NE(html.find("x = &quot;y&quot;;"), std::string::npos) << html;
  EXPECT_EQ(html.find("rest"), std::string::npos);
  EXPECT_EQ(html.find("\n\n"), std::string::npos);  // every line feed follows a return
  // The plain text form holds the HTML source as well, entities included, so pasting it into a
  // text field gives markup.
  const std::string plain = ReadWithPeer("clipboard", "UTF8_STRING");
  EXPECT_NE(plain.find("if (a &lt; b"), std::string::npos) << plain;

  // The selection goes to both the clipboard and the primary selection.
  editor->SetSelection(4, 9);
  // Positions 4 to 9 are "a < b". This command copies the bare text, so the sign comes back
  // unescaped.
  EXPECT_TRUE(Command(editor, ID_SREDIT_COPY_PRIMARY));
  EXPECT_EQ(ReadWithPeer("clipboard", "UTF8_STRING"), "a < b");
  EXPECT_EQ(ReadWithPeer("primary", "UTF8_STRING"), "a < b");

  // The document's path.
  editor->SetFileName(wxFileName("/tmp/some folder/notes.txt"), false);
  EXPECT_TRUE(Command(editor, ID_SREDIT_COPYPATH));
  EXPECT_EQ(ReadWithPeer("clipboard", "UTF8_STRING"), "/tmp/some folder/notes.txt");

  // And a rectangular paste of what the clipboard holds.
  ASSERT_TRUE(SetClipboardText("1\n2", CLIPBOARD_TARGET_CLIPBOARD));
  editor->SetText("ab\nab");
  // Each clipboard line goes into its own document line at the caret's column: "1" after the first
  // a, "2" after the a below it. An ordinary paste would break the first line in two.
  editor->GotoPos(1);
  EXPECT_TRUE(Command(editor, ID_SREDIT_PASTE_RECT));
  EXPECT_EQ(Text(editor), "a1b\na2b");
}

}  // namespace
