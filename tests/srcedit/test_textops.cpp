// The editor's text operations on a real styled text control: ranges, indentation, whitespace,
// tab conversion, insertion at a column, rectangular blocks, columnizing, counts, completion,
// indicators and folds. Columns count characters, so text with multi-byte characters is part
// of the tables.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include "helpers/clipboard.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/editortextops.h"

PVX_WX_TEST_APP();

namespace {

class TextOps : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "textops");
    ctrl_ = new wxStyledTextCtrl(frame_, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
    ctrl_->SetEOLMode(wxSTC_EOL_LF);
  }
  void TearDown() override {
    frame_->Destroy();
    // A selection the control makes goes to the primary selection as a data object the
    // toolkit keeps until that selection is taken again.
    if (wxTheClipboard->Open()) {
      wxTheClipboard->UsePrimarySelection(true);
      wxTheClipboard->Clear();
      wxTheClipboard->UsePrimarySelection(false);
      wxTheClipboard->Close();
    }
  }

  void Set(const char* utf8) {
    ctrl_->SetText(wxString::FromUTF8(utf8));
    ctrl_->EmptyUndoBuffer();
  }
  std::string Text() const { return std::string(ctrl_->GetText().utf8_str()); }
  // The byte position of a character offset in a line.
  int At(int line, int column) {
    return ctrl_->PositionRelative(ctrl_->PositionFromLine(line), column);
  }

  wxFrame* frame_ = nullptr;
  wxStyledTextCtrl* ctrl_ = nullptr;
};

TEST_F(TextOps, RangeRules) {
  Set("one\ntwo two\nthree");
  int s = 0, e = 0;
  // Whole text.
  EXPECT_TRUE(textops::GetSelectionPositions(*ctrl_, 0, -1, &s, &e, true));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, ctrl_->GetLength());
  // Without a selection: the caret's line without its line end.
  ctrl_->GotoPos(6);
  EXPECT_TRUE(textops::GetSelectionPositions(*ctrl_, -1, -1, &s, &e, true));
  EXPECT_EQ(s, 4);
  EXPECT_EQ(e, 11);
  // The selection, and reversed explicit values clamped and ordered.
  ctrl_->SetAnchor(9);
  ctrl_->SetCurrentPos(2);
  EXPECT_TRUE(textops::GetSelectionPositions(*ctrl_, -1, -1, &s, &e, true));
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 9);
  EXPECT_TRUE(textops::GetSelectionPositions(*ctrl_, 500, -7, &s, &e, false));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, ctrl_->GetLength());
  // Lines: the selection's in selection mode, the caret's outside it.
  int first = 0, last = 0;
  ctrl_->SetSelection(1, 13);  // caret on line 2
  textops::GetSelectionLines(*ctrl_, -1, -1, &first, &last, true);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  textops::GetSelectionLines(*ctrl_, -1, -1, &first, &last, false);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 2);
  textops::GetSelectionLines(*ctrl_, 0, -1, &first, &last, true);
  EXPECT_EQ(last, 2);
  textops::GetSelectionLines(*ctrl_, 9, 1, &first, &last, true);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
}

TEST_F(TextOps, IndentationIsOneUndoStepAndNeverNegative) {
  Set("  a\n      b\nc");
  ctrl_->SetUseTabs(false);
  ctrl_->SetSelection(0, ctrl_->GetLength());
  textops::IndentLines(*ctrl_, -4, -1, -1, true);
  EXPECT_EQ(Text(), "a\n  b\nc");
  textops::IndentLines(*ctrl_, 4, 2, 2, true);
  EXPECT_EQ(Text(), "a\n  b\n    c");
  ctrl_->Undo();
  EXPECT_EQ(Text(), "a\n  b\nc");
  ctrl_->Undo();
  EXPECT_EQ(Text(), "  a\n      b\nc");
}

TEST_F(TextOps, WhitespaceRemoval) {
  Set("a \t \nb  \nc\t\n");
  ctrl_->SetSelection(0, ctrl_->GetLength());
  EXPECT_TRUE(textops::RemoveTrailingWhitespace(*ctrl_, -1, -1));
  EXPECT_EQ(Text(), "a\nb\nc\n");
  EXPECT_FALSE(textops::RemoveTrailingWhitespace(*ctrl_, -1, -1));
  ctrl_->Undo();
  EXPECT_EQ(Text(), "a \t \nb  \nc\t\n");

  struct Case {
    const char* text;
    int position;
    bool removed;
    const char* after;
  } cases[] = {
      {"ab  \t cd", 3, true, "abcd"},  // inside the run
      {"ab  cd", 2, true, "abcd"},     // at its start
      {"ab  cd", 4, true, "abcd"},     // at its end
      {"abcd", 2, false, "abcd"},      // nothing around
      {"a \n  b", 2, true, "a\n  b"},  // the line end bounds the run
      {"\xc3\xa9  \xc3\xa9", 3, true, "\xc3\xa9\xc3\xa9"},
      {"ab", 99, false, "ab"},  // beyond the text
  };
  for (const Case& c : cases) {
    Set(c.text);
    EXPECT_EQ(textops::RemoveWhitespaceAround(*ctrl_, c.position, " \t"), c.removed) << c.text;
    EXPECT_EQ(Text(), c.after) << c.text;
  }
}

TEST_F(TextOps, TabsAndBlanksConvertOnlyInTheRange) {
  ctrl_->SetTabWidth(4);
  Set("\ta\tb\n\tc\n");
  // A selection inside one line converts only its part.
  ctrl_->SetSelection(1, 3);
  EXPECT_EQ(textops::ConvertTabsSpaces(*ctrl_, true, -1, -1, true), 1);
  EXPECT_EQ(Text(), "\ta    b\n\tc\n");
  EXPECT_EQ(ctrl_->GetSelectionStart(), 1);
  EXPECT_EQ(ctrl_->GetSelectionEnd(), 6);
  // No selection: the caret's line only.
  ctrl_->SetEmptySelection(ctrl_->PositionFromLine(1) + 1);
  EXPECT_EQ(textops::ConvertTabsSpaces(*ctrl_, true, -1, -1, true), 1);
  EXPECT_EQ(Text(), "\ta    b\n    c\n");
  // And back, as one undo step.
  EXPECT_EQ(textops::ConvertTabsSpaces(*ctrl_, false, 0, -1, true), 2);
  EXPECT_EQ(Text(), "\ta\tb\n\tc\n");
  ctrl_->Undo();
  EXPECT_EQ(Text(), "\ta    b\n    c\n");
  // A tab width of 0 has no blank string to look for: nothing changes, nothing hangs.
  ctrl_->SetTabWidth(0);
  if (ctrl_->GetTabWidth() == 0)
    EXPECT_EQ(textops::ConvertTabsSpaces(*ctrl_, false, 0, -1, true), 0);
}

TEST_F(TextOps, InsertAtColumnCountsCharactersAndPadsShortLines) {
  struct Case {
    const char* text;
    int column;
    const char* insert;
    const char* after;
  } cases[] = {
      {"abc", 5, "xy", "abc  xy"},  // short line padded with 2 blanks
      {"abcdef", 2, "-", "ab-cdef"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "|",
       "\xc3\xa9\xc3\xa9|\xc3\xa9"},  // never inside a character
      {"ab", -1, ";", "ab;"},         // the line end
      {"ab", 0, "", "ab"},            // nothing to insert
  };
  for (const Case& c : cases) {
    Set(c.text);
    textops::InsertTextAtColumn(*ctrl_, c.column, wxString::FromUTF8(c.insert), 0, 0);
    EXPECT_EQ(Text(), c.after) << c.text;
  }
  // Several lines; the selection stays on the same text.
  Set("abc\nde\nfghij");
  ctrl_->SetSelection(ctrl_->PositionFromLine(1), ctrl_->GetLength());
  textops::InsertTextAtColumn(*ctrl_, 0, "# ", -1, -1);
  EXPECT_EQ(Text(), "abc\n# de\n# fghij");
  // The selection started at the insertion point, so it moved past the first insertion.
  EXPECT_EQ(ctrl_->GetSelectedText(), "de\n# fghij");
  ctrl_->Undo();
  EXPECT_EQ(Text(), "abc\nde\nfghij");
}

TEST_F(TextOps, RectangularBlocks) {
  struct Case {
    const char* text;
    int line, column;
    const char* block;
    const char* after;
  } cases[] = {
      // Three lines at the last line append two new lines.
      {"one\ntwo", 1, 1, "A\nB\nC", "one\ntAwo\n B\n C"},
      {"abcd\nabcd\nabcd", 0, 2, "x\r\ny\r\nz\r\n", "abxcd\nabycd\nabzcd"},
      // An empty line of the block keeps its row.
      {"aaa\nbbb\nccc", 0, 1, "1\n\n3", "a1aa\nbbb\nc3cc"},
      // Columns are characters on lines of multi-byte text.
      {"\xc3\xa9\xc3\xa9\xc3\xa9\nabc", 0, 1, "|\n|", "\xc3\xa9|\xc3\xa9\xc3\xa9\na|bc"},
  };
  for (const Case& c : cases) {
    Set(c.text);
    textops::InsertColumnBlock(*ctrl_, wxString::FromUTF8(c.block), At(c.line, c.column));
    EXPECT_EQ(Text(), c.after) << c.block;
    ctrl_->Undo();
    EXPECT_EQ(Text(), c.text) << "one undo step: " << c.block;
  }
  // Pasted from the clipboard, line ends in the document's mode.
  Set("ab\nab\n");
  ctrl_->SetEOLMode(wxSTC_EOL_CRLF);
  ASSERT_TRUE(SetClipboardText("1\r\n2\r\n3", CLIPBOARD_TARGET_CLIPBOARD));
  ctrl_->GotoPos(1);
  EXPECT_TRUE(textops::PasteColumnBlock(*ctrl_));
  EXPECT_EQ(Text(), "a1b\na2b\n 3");
}

TEST_F(TextOps, LineAccess) {
  Set("a\r\nbb\rccc\n\xc3\xa9z");
  EXPECT_EQ(textops::GetLineText(*ctrl_, 0), "a\r\n");
  EXPECT_EQ(textops::GetLineTextNoEOL(*ctrl_, 0), "a");
  EXPECT_EQ(textops::GetLineTextNoEOL(*ctrl_, 1), "bb");
  EXPECT_EQ(textops::GetLineTextNoEOL(*ctrl_, 2), "ccc");
  EXPECT_EQ(textops::GetLineLengthNoEOL(*ctrl_, 3), 2);
  ctrl_->GotoPos(ctrl_->GetLength());
  EXPECT_EQ(textops::GetCaretLineOffset(*ctrl_), 2);
  EXPECT_EQ(textops::GetTextRangeText(*ctrl_, 10, 1000), wxString::FromUTF8("\xc3\xa9z"));

  Set("one\ntwo\nthree");
  ctrl_->SetTargetStart(8);
  ctrl_->SetTargetEnd(13);
  textops::SetLineText(*ctrl_, 1, "TWO!", false);
  EXPECT_EQ(Text(), "one\nTWO!\nthree");
  EXPECT_EQ(ctrl_->GetTargetStart(), 9);  // shifted with the text after the line
  EXPECT_EQ(ctrl_->GetTargetEnd(), 14);
  textops::SetLineText(*ctrl_, 5, "six", false);
  EXPECT_EQ(Text(), "one\nTWO!\nthree\n\n\nsix");
  textops::SetLineText(*ctrl_, 0, "1\n", true);
  EXPECT_EQ(Text(), "1\nTWO!\nthree\n\n\nsix");
}

TEST_F(TextOps, Columnize) {
  struct Case {
    const char* text;
    const char* before;
    const char* after;
    const char* pairs;
    const char* ignore;
    const char* result;
  } cases[] = {
      {"a = 1\nbb = 22", "", "=", "", "", "a  = 1\nbb = 22"},
      {"int a; // one\n  long bb; // two", "", ";", "", "/",
       "  int  a;  // one\n  long bb; // two"},
      {"f(\"x y\", 1)\ng(\"z\", 22)", "", ",", "\"", "", "f(\"x y\" , 1)\ng(\"z\"   , 22)"},
      {"x=\"a\\\" b\"\nyy=\"c\"", "=", "", "\"", "", "x  =\"a\\\" b\"\nyy =\"c\""},
      {"a b\n\nccc d", "", "", "", "", "a   b\n\nccc d"},  // an empty line stays empty
  };
  for (const Case& c : cases) {
    Set(c.text);
    ctrl_->SetSelection(0, ctrl_->GetLength());
    EXPECT_TRUE(textops::ColumnizeLines(*ctrl_, -1, -1, c.before, c.after, c.pairs, c.ignore));
    EXPECT_EQ(Text(), c.result) << c.text;
  }
  Set("only one line");
  EXPECT_FALSE(textops::ColumnizeLines(*ctrl_, -1, -1, "", "", "", ""));
}

TEST_F(TextOps, Counts) {
  EXPECT_EQ(textops::CountWordsInText("one, two-3 four_five  "), 5);
  EXPECT_EQ(textops::CountWordsInText(wxString::FromUTF8("\xc3\xa9t\xc3\xa9 caf\xc3\xa9")), 2);
  EXPECT_EQ(textops::CountWordsInText(""), 0);
  Set("a\r\nb\rc\n\t\td\r\n");
  int crlf = 0, cr = 0, lf = 0, tabs = 0;
  textops::CountLineEnds(*ctrl_, &crlf, &cr, &lf, &tabs);
  EXPECT_EQ(crlf, 2);
  EXPECT_EQ(cr, 1);
  EXPECT_EQ(lf, 1);
  EXPECT_EQ(tabs, 2);
  ctrl_->SetSelection(0, 1);
  EXPECT_EQ(textops::CountWords(*ctrl_, -1, -1, true), 1);
  EXPECT_EQ(textops::CountWords(*ctrl_, 0, -1, true), 4);
}

TEST_F(TextOps, WordCompletion) {
  wxArrayString keywords;
  keywords.Add("while return\twhen\nwhere");
  keywords.Add("whence when");
  EXPECT_EQ(textops::GetKeywordCompletions(keywords, "whe"), "when whence where");
  EXPECT_EQ(textops::GetKeywordCompletions(keywords, ""), "");
  wxArrayString list;
  list.Add("when");
  EXPECT_EQ(textops::CollectKeywords(keywords, "wh", list), 3);

  frame_->Show();
  // A prefix of digits shows nothing.
  Set("123 1234 12");
  ctrl_->GotoPos(ctrl_->GetLength());
  EXPECT_TRUE(textops::ShowWordCompletion(*ctrl_, false, keywords));
  EXPECT_FALSE(ctrl_->AutoCompActive());
  // A prefix found nowhere else shows only keywords.
  Set("x = whe");
  ctrl_->GotoPos(ctrl_->GetLength());
  EXPECT_TRUE(textops::ShowWordCompletion(*ctrl_, false, keywords));
  ASSERT_TRUE(ctrl_->AutoCompActive());
  ctrl_->AutoCompComplete();
  EXPECT_EQ(Text(), "x = when");
  // Words of the text, the prefix under the caret not among them.
  Set("alpha alphabet al");
  ctrl_->GotoPos(ctrl_->GetLength());
  EXPECT_TRUE(textops::ShowWordCompletion(*ctrl_, false, wxArrayString()));
  ASSERT_TRUE(ctrl_->AutoCompActive());
  ctrl_->AutoCompComplete();
  EXPECT_EQ(Text(), "alpha alphabet alpha");
  // Stopping at a second candidate shows no list; a single one does.
  Set("alpha alphabet al");
  ctrl_->GotoPos(ctrl_->GetLength());
  EXPECT_TRUE(textops::ShowWordCompletion(*ctrl_, true, wxArrayString()));
  EXPECT_FALSE(ctrl_->AutoCompActive());
  Set("alphabet al");
  ctrl_->GotoPos(ctrl_->GetLength());
  EXPECT_TRUE(textops::ShowWordCompletion(*ctrl_, true, wxArrayString()));
  EXPECT_TRUE(ctrl_->AutoCompActive());
  ctrl_->AutoCompCancel();
}

TEST_F(TextOps, IndicatorsAreRealIndicatorsAndLeaveStylesAlone) {
  Set("abcdefgh");
  ctrl_->StartStyling(0);
  ctrl_->SetStyling(8, 3);
  textops::SetIndicator(*ctrl_, 2, 3, 0x20 | 0x80);
  EXPECT_EQ(textops::GetIndicatorBits(*ctrl_, 1), 0);
  EXPECT_EQ(textops::GetIndicatorBits(*ctrl_, 2), 0xA0);
  EXPECT_EQ(textops::GetIndicatorBits(*ctrl_, 4), 0xA0);
  EXPECT_EQ(textops::GetIndicatorBits(*ctrl_, 5), 0);
  EXPECT_EQ(ctrl_->GetStyleAt(3), 3);  // marks never turn into another style
  // A restyle sets exactly the given bits.
  textops::SetIndicator(*ctrl_, 4, 2, 0x40);
  EXPECT_EQ(textops::GetIndicatorBits(*ctrl_, 4), 0x40);
  EXPECT_TRUE(textops::ClearIndicator(*ctrl_, 2, 0x20));
  EXPECT_EQ(textops::GetIndicatorBits(*ctrl_, 2), 0x80);
  EXPECT_FALSE(textops::ClearIndicator(*ctrl_, 2, 0x20));
  textops::ClearIndicatorAll(*ctrl_, 0xE0);
  for (int pos = 0; pos < 8; ++pos) EXPECT_EQ(textops::GetIndicatorBits(*ctrl_, pos), 0);
}

TEST_F(TextOps, FoldsCollapseAndExpandByLevel) {
  ctrl_->SetLexer(wxSTC_LEX_CPP);
  ctrl_->SetProperty("fold", "1");
  Set("f() {\n  if (a) {\n    b;\n  }\n}\ng() {\n  c;\n}\n");
  auto collapsed = [&](int line) { return !ctrl_->GetFoldExpanded(line); };
  textops::SetFoldsToLevel(*ctrl_, 0, false);
  EXPECT_TRUE(collapsed(0));
  EXPECT_TRUE(collapsed(1));
  EXPECT_TRUE(collapsed(5));
  textops::SetFoldsToLevel(*ctrl_, 4095, true);
  EXPECT_FALSE(collapsed(0));
  EXPECT_FALSE(collapsed(1));
  EXPECT_FALSE(collapsed(5));
  // Collapsing from level 1 leaves the outer headers open.
  textops::SetFoldsToLevel(*ctrl_, 1, false);
  EXPECT_FALSE(collapsed(0));
  EXPECT_TRUE(collapsed(1));
  textops::SetFoldsToLevel(*ctrl_, 4095, true);
  // A line inside a fold toggles its header.
  textops::ToggleLineFold(*ctrl_, 2);
  EXPECT_TRUE(collapsed(1));
  textops::ToggleLineFold(*ctrl_, 1);
  EXPECT_FALSE(collapsed(1));
}

TEST_F(TextOps, LongestLineWidthCountsTabStops) {
  ctrl_->SetTabWidth(4);
  Set("ab\n\tx\nabcdefgh");
  const int d = ctrl_->TextWidth(wxSTC_STYLE_DEFAULT, "D");
  EXPECT_EQ(textops::GetLongestLineWidth(*ctrl_, 0, 0), d * (2 + 3));
  // A tab at offset 0 reaches the next stop: 4 on top of the 1 it counts.
  EXPECT_EQ(textops::GetLongestLineWidth(*ctrl_, 1, 1), d * (2 + 4 + 3));
  EXPECT_EQ(textops::GetLongestLineWidth(*ctrl_, 0, 2), d * (8 + 3));
  // Control characters shown as mnemonics ("SOH", "BS") take their width; shown as one symbol
  // they take one character.
  Set("\x01\n\x08");
  EXPECT_EQ(textops::GetLongestLineWidth(*ctrl_, 0, 0), d * (3 + 3));
  EXPECT_EQ(textops::GetLongestLineWidth(*ctrl_, 1, 1), d * (2 + 3));
  ctrl_->SetControlCharSymbol('.');
  EXPECT_EQ(textops::GetLongestLineWidth(*ctrl_, 0, 1), d * (1 + 3));
}

TEST(TextOpsPlain, LineEndsAndBraces) {
  EXPECT_EQ(textops::EOLModeString(wxSTC_EOL_CRLF), "\r\n");
  EXPECT_EQ(textops::EOLModeString(wxSTC_EOL_CR), "\r");
  EXPECT_EQ(textops::EOLModeString(wxSTC_EOL_LF), "\n");
  EXPECT_EQ(textops::ConvertLineEnds("a\nb\r\nc\rd", wxSTC_EOL_CRLF), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(textops::ConvertLineEnds("a\r\nb", wxSTC_EOL_LF), "a\nb");
  for (char c : std::string("()[]{}")) EXPECT_TRUE(textops::IsBraceChar(c));
  EXPECT_FALSE(textops::IsBraceChar('<'));
}

}  // namespace
