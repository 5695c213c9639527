// The editor's search primitives on a styled-text control: one search with direction and
// wrap-around, every match, and replace-all with its tables of plain texts, whole words,
// case, regular expressions with tagged parts and empty matches ("x*", "^"), which must end.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <string>
#include <vector>

#include "helpers/wx_test_app.h"
#include "srcedit/findengine.h"
#include "srcedit/findreplacedata.h"

PVX_WX_TEST_APP();

namespace {

constexpr int kDown = SREDIT_FIND_DOWN;
constexpr int kWrap = SREDIT_FIND_WRAP;
constexpr int kRegex = SREDIT_FIND_REGEX | SREDIT_FIND_DOWN;

class FindEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "find");
    control_ = new wxStyledTextCtrl(frame_, wxID_ANY);
  }
  void TearDown() override { frame_->Destroy(); }

  void SetText(const char* utf8) {
    control_->SetText(wxString::FromUTF8(utf8));
    control_->EmptyUndoBuffer();
  }
  std::string Text() const { return std::string(control_->GetText().utf8_str()); }

  wxFrame* frame_ = nullptr;
  wxStyledTextCtrl* control_ = nullptr;
};

// Forward and backward searches from a position, with and without wrap-around. Backwards,
// a search finds the match that ends by its start: from the start of the selected second
// "ab" of "abab" it finds the first.
TEST_F(FindEngineTest, SearchesInBothDirectionsAndWrapsOnlyWhenAsked) {
  const struct {
    const char* text;
    const char* find;
    int start;
    int flags;
    int found;
    int end;
  } cases[] = {
      {"abab", "ab", 0, kDown, 0, 2},
      {"abab", "ab", 1, kDown, 2, 4},
      {"abab", "ab", 3, kDown, -1, -1},
      {"abab", "ab", 3, kDown | kWrap, 0, 2},
      {"abab", "ab", 2, 0, 0, 2},
      {"abab", "ab", 4, 0, 2, 4},
      {"abab", "ab", 1, 0, -1, -1},
      {"abab", "ab", 1, kWrap, 2, 4},
      {"aaa", "a", 2, 0, 1, 2},
      {"aaa", "a", 3, kDown, -1, -1},
      {"aaa", "a", 3, kDown | kWrap, 0, 1},
      {"Foo foo", "foo", 0, kDown, 0, 3},
      {"Foo foo", "foo", 0, kDown | SREDIT_FIND_MATCHCASE, 4, 7},
      {"foobar foo", "foo", 1, kDown | SREDIT_FIND_WHOLEWORD, 7, 10},
      {"barfoo foobar", "foo", 0, kDown | SREDIT_FIND_WORDSTART, 7, 10},
      {"a1 b22", "[0-9]+", 2, kRegex, 4, 6},
      // Positions beyond the text are clamped; an empty text finds nothing.
      {"abc", "c", 99, 0, 2, 3},
      {"abc", "", 0, kDown, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.find + " from " + std::to_string(c.start));
    SetText(c.text);
    control_->SetTargetRange(1, 2);
    int start = -2, end = -2;
    EXPECT_EQ(FindInControl(*control_, c.find, c.start, -1, c.flags, &start, &end), c.found);
    if (c.found >= 0) {
      EXPECT_EQ(start, c.found);
      EXPECT_EQ(end, c.end);
    }
    // The control's own target is left as it was.
    EXPECT_EQ(control_->GetTargetStart(), 1);
    EXPECT_EQ(control_->GetTargetEnd(), 2);
  }
}

// Start -1 is the caret; the end bounds the search.
TEST_F(FindEngineTest, StartsAtTheCaretAndStopsAtTheEnd) {
  SetText("one two one two");
  control_->GotoPos(5);
  int start = -1, end = -1;
  EXPECT_EQ(FindInControl(*control_, "one", -1, -1, kDown, &start, &end), 8);
  EXPECT_EQ(FindInControl(*control_, "one", 1, 10, kDown, &start, &end), -1);
  EXPECT_EQ(FindInControl(*control_, "one", 10, 1, kDown, &start, &end), -1);
  EXPECT_EQ(FindInControl(*control_, "one", 12, 1, 0, &start, &end), 8);
}

// Replace-all and find-all over a table: both count the same matches, a replacement that
// holds the find text is not searched again, and an empty match of a regular expression
// moves one character on, so the walk ends (each case is bounded by its own text).
TEST_F(FindEngineTest, ReplaceAllAndFindAllAgreeAndEnd) {
  const struct {
    const char* text;
    const char* find;
    const char* replace;
    int flags;
    int count;
    const char* result;
  } cases[] = {
      {"abab", "ab", "X", kDown, 2, "XX"},
      {"aaa", "a", "aa", kDown, 3, "aaaaaa"},
      {"aaa", "aa", "b", kDown, 1, "ba"},
      {"the other the", "the", "a", kDown | SREDIT_FIND_WHOLEWORD, 2, "a other a"},
      {"The the", "the", "a", kDown, 2, "a a"},
      {"The the", "the", "a", kDown | SREDIT_FIND_MATCHCASE, 1, "The a"},
      {"a\nb\r\nc", "\n", "|", kDown, 2, "a|b\r|c"},
      {"one two\nthree two two\n", "two", "2", kDown, 3, "one 2\nthree 2 2\n"},
      {"gr\xC3\xBC\xC3\x9F gr\xC3\xBC\xC3\x9F", "\xC3\xBC\xC3\x9F", "uss", kDown, 2, "gruss gruss"},
      {"a1b22", "\\([0-9]+\\)", "<\\1>", kRegex, 2, "a<1>b<22>"},
      {"a1b22", "([0-9]+)", "<\\1>", kRegex | SREDIT_FIND_POSIX, 2, "a<1>b<22>"},
      {"abc", "x*", "-", kRegex, 3, "-a-b-c"},
      {"xab", "x*", "-", kRegex, 2, "-a-b"},
      {"\xC3\xA9\xC3\xA9", "x*", "-", kRegex, 2, "-\xC3\xA9-\xC3\xA9"},
      {"one\ntwo", "^", "> ", kRegex, 2, "> one\n> two"},
      {"one\ntwo", "$", ";", kRegex, 2, "one;\ntwo;"},
      {"one\n\ntwo", "^$", "-", kRegex, 1, "one\n-\ntwo"},
      {"abc", "", "x", kDown, 0, "abc"},
      {"abc", "z", "x", kDown, 0, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.find);
    SetText(c.text);
    std::vector<int> starts, ends;
    EXPECT_EQ(FindAllInControl(*control_, wxString::FromUTF8(c.find), c.flags, &starts, &ends),
              c.count);
    ASSERT_EQ(starts.size(), static_cast<size_t>(c.count));
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i], ends[i - 1]);
    EXPECT_EQ(ReplaceAllInControl(*control_, wxString::FromUTF8(c.find),
                                  wxString::FromUTF8(c.replace), c.flags),
              c.count);
    EXPECT_EQ(Text(), c.result);
    // One undo step takes every replacement back.
    if (c.count > 0) {
      control_->Undo();
      EXPECT_EQ(Text(), c.text);
      EXPECT_FALSE(control_->CanUndo());
    }
  }
}

// Replace-all keeps each line's marker (a bookmark stays on its line) and hidden lines hidden;
// lines between them are rewritten in one go.
TEST_F(FindEngineTest, ReplaceAllKeepsMarkersOnTheirLines) {
  SetText("a x a\nb\na a a\nc a\nd\na\n");
  for (int line : {1, 2}) control_->MarkerAdd(line, 0);
  control_->HideLines(4, 4);
  EXPECT_EQ(ReplaceAllInControl(*control_, "a", "long", kDown), 7);
  EXPECT_EQ(Text(), "long x long\nb\nlong long long\nc long\nd\nlong\n");
  std::vector<int> marked;
  for (int line = control_->MarkerNext(0, 1); line >= 0; line = control_->MarkerNext(line + 1, 1))
    marked.push_back(line);
  EXPECT_EQ(marked, (std::vector<int>{1, 2}));
  EXPECT_FALSE(control_->GetLineVisible(4));
  EXPECT_TRUE(control_->GetLineVisible(5));
  control_->Undo();
  EXPECT_EQ(Text(), "a x a\nb\na a a\nc a\nd\na\n");
}

}  // namespace
