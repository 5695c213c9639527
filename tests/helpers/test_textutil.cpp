/*
 * Checks the plain text helpers: splitting and joining, trimming, number lists, shortening lines
 * to a pixel width, extension matching, index navigation and fitting sizes into rectangles. They
 * need no window, as pixel widths are passed in as numbers, here from a helper that makes each
 * character 10 wide. Most tests run a table of inputs through one function, with edge cases such
 * as empty text, a missing selection or no room beside the ordinary ones.
 */
#include <gtest/gtest.h>
#include <wx/defs.h>

#include "helpers/textutil.h"

namespace {

// The brackets make empty parts and spaces inside a part visible in a comparison.
wxString Joined(const wxArrayString& parts) {
  wxString out;
  for (const wxString& p : parts) out << "[" << p << "]";
  return out;
}

// Every character 10 pixels wide.
wxArrayInt Widths(const wxString& line) {
  // Widths are running totals, not single widths: the entry at i is the right edge of character i,
  // so "abc" gives 10, 20, 30. EllipsizeLineByWidths expects one entry per character.
  wxArrayInt widths;
  for (size_t i = 0; i < line.length(); ++i) widths.Add(10 * static_cast<int>(i + 1));
  return widths;
}

}  // namespace

TEST(TextUtil, SplitJoinAndTokenize) {
  EXPECT_EQ(Joined(SplitString("a,,b", ',')), "[a][][b]");
  // An empty part at the end is dropped, while one at the start or in the middle is kept.
  // Splitting "a," and joining it again therefore gives "a".
  EXPECT_EQ(Joined(SplitString("a,", ',')), "[a]");
  EXPECT_EQ(Joined(SplitString(",a", ',')), "[][a]");
  EXPECT_EQ(SplitString("", ',').size(), 0u);
  EXPECT_EQ(JoinStrings(SplitString("x;y;z", ';'), ';'), "x;y;z");
  EXPECT_EQ(JoinStrings(wxArrayString(), ';'), "");

  wxArrayString tokens;
  tokens.Add("old");
  // The delimiters are a set of single characters, and earlier contents of the array are replaced.
  // With true as the last argument each token keeps the delimiter that ended it, as in "a " and
  // "b,". A null array just counts.
  EXPECT_EQ(TokenizeText(&tokens, "a b,,c", " ,", false), 4u);
  EXPECT_EQ(Joined(tokens), "[a][b][][c]");
  EXPECT_EQ(TokenizeText(&tokens, "a b,c", " ,", true), 3u);
  EXPECT_EQ(Joined(tokens), "[a ][b,][c]");
  EXPECT_EQ(TokenizeText(nullptr, "x y", " ", false), 2u);
}

TEST(TextUtil, ReplaceTrimAndParse) {
  wxString text = "a/b/c";
  EXPECT_EQ(ReplaceChar(text, '/', '\\'), 2u);
  EXPECT_EQ(text, "a\\b\\c");
  text = "name. \t.";
  // The second argument is a set too, so a mixed tail goes whatever its order: four characters
  // here.
  TrimTrailingChars(text, ". \t");
  EXPECT_EQ(text, "name");
  text = "...";
  TrimTrailingChars(text, ".");
  EXPECT_EQ(text, "");

  wxArrayInt values;
  values.Add(7);
  // Values are appended after the 7. Text without a number counts as 0, digits before other
  // characters are used, so "4px" gives 4, and the comma at the end adds no fifth value.
  EXPECT_EQ(ParseIntList("12,x,-3,4px,", values, ','), 4u);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 12);
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(values[3], -3);
  EXPECT_EQ(values[4], 4);
}

// Worked example for the end mode with a maximum of 60: the dots take 30 and leave 30. "b" ends at
// 20 and stays, "c" ends at exactly 30 and is dropped, which gives "ab...". The start mode does
// use an exact fit: "hij" is 30 wide and stays whole. The middle mode keeps the first character
// even when it does not fit, as with "a" and a maximum of 5.
TEST(TextUtil, EllipsizeLineModes) {
  struct Case {
    const char* line;
    int mode;
    int max;
    int dots;
    int margin;
    const char* expected;
  } cases[] = {
      {"abcdef", ELLIPSIZE_END, 100, 30, 0, "abcdef"},    // fits
      {"abcdef", ELLIPSIZE_END, 0, 30, 0, ""},            // no room at all
      {"abcdefghij", ELLIPSIZE_END, 60, 30, 0, "ab..."},  // keeps what fits
      {"abcdefghij", ELLIPSIZE_END, 25, 30, 0, "ab"},     // dots wider than max: none
      {"abcdefghij", ELLIPSIZE_END, 35, 30, 5, ""},       // first character already reaches
      {"abcdefghij", ELLIPSIZE_START, 60, 30, 0, "...hij"},
      {"abcdefghij", ELLIPSIZE_START, 60, 30, 100, ""},  // everything would go
      {"abcdefghij", ELLIPSIZE_MIDDLE, 60, 30, 0, "ab...j"},
      {"ab", ELLIPSIZE_MIDDLE, 15, 5, 0, "a..."},
      {"a", ELLIPSIZE_MIDDLE, 5, 2, 0, "a..."},
      {"abcdefghij", 7, 20, 5, 0, "abcdefghij"},  // unknown mode
  };
  for (const Case& c : cases) {
    const wxString line(c.line);
    EXPECT_EQ(
        EllipsizeLineByWidths(line, Widths(line), c.mode, c.max, c.dots, c.margin).ToStdString(),
        c.expected)
        << c.line << " mode " << c.mode << " max " << c.max;
  }
  // Widths that do not match the line leave it as it is.
  EXPECT_EQ(EllipsizeLineByWidths("abc", wxArrayInt(), ELLIPSIZE_END, 5, 1, 0), "abc");
}

TEST(TextUtil, MiddleModeResultFits) {
  const wxString line("The quick brown fox jumps over the lazy dog");
  // The range starts at 40, the least that holds one character and the dots (10 + 30). The line is
  // 43 characters or 430 pixels wide, so with at most 420 it has to be shortened in every round.
  for (int max = 40; max <= 420; max += 7) {
    const wxString out = EllipsizeLineByWidths(line, Widths(line), ELLIPSIZE_MIDDLE, max, 30, 10);
    EXPECT_EQ(out[0], 'T');
    EXPECT_LE(static_cast<int>(out.length()) * 10, max) << max << " " << out;
  }
}

// Letter case is ignored and the match is reported in the list's spelling: "a.HTM" gives "htm".
// Just the part after the last dot of the file name counts, so "a.tar.gz" matches "gz" rather than
// "tar", and a dot in a folder name does not matter.
TEST(TextUtil, MatchExtensionList) {
  struct Case {
    const char* path;
    const char* list;
    bool match;
    const char* matched;
  } cases[] = {
      {"/data/a.HTM", "htm,html", true, "htm"}, {"a.html", "htm,html", true, "html"},
      {"a.log", "txt, log", false, ""},    // items are not trimmed
      {"README", "htm,html,", false, ""},  // no extension matches nothing
      {"dir.d/file", "d", false, ""},           {"a.tar.gz", "tar,gz", true, "gz"},
  };
  for (const Case& c : cases) {
    wxString matched;
    EXPECT_EQ(MatchExtensionList(c.path, c.list, &matched), c.match) << c.path;
    EXPECT_EQ(matched, c.matched) << c.path;
  }
  EXPECT_TRUE(MatchExtensionList("x.txt", "txt", nullptr));
}

// An index of -1 means no current item. Forward and backward give -1 past the ends, while up and
// down stay on the end item. From -1, up goes to 0 and down to the last item, 4 of 5. Moving
// forward from -1 yields 0 although CanNavigateIndex says no, so the two functions have to be
// checked separately. Other commands leave the index as it is.
TEST(TextUtil, NavigateIndex) {
  struct Case {
    int command, current, count, result;
    bool can;
  } cases[] = {
      {wxID_FORWARD, 4, 5, -1, false}, {wxID_FORWARD, 1, 5, 2, true},
      {wxID_FORWARD, -1, 5, 0, false}, {wxID_BACKWARD, 0, 5, -1, false},
      {wxID_BACKWARD, 3, 5, 2, true},  {wxID_UP, -1, 5, 0, true},
      {wxID_UP, 0, 5, 0, false},       {wxID_DOWN, 4, 5, 4, false},
      {wxID_DOWN, -1, 5, 4, true},     {wxID_DOWN, 0, 0, -1, false},
      {wxID_OK, 2, 5, 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NavigateIndex(c.command, c.current, c.count), c.result)
        << c.command << " " << c.current;
    EXPECT_EQ(CanNavigateIndex(c.command, c.current, c.count), c.can)
        << c.command << " " << c.current;
  }
}

TEST(TextUtil, CentreAndFit) {
  // Half of the spare width, (11 - 4) / 2 = 3.5, is rounded up to 4.
  EXPECT_EQ(CentreOffset(wxSize(11, 10), wxSize(4, 10), true, true), wxPoint(4, 0));
  // An object wider than its area would get an offset of -5; it is held at 0 so that its left edge
  // stays visible.
  EXPECT_EQ(CentreOffset(wxSize(10, 10), wxSize(20, 2), true, false), wxPoint(0, 0));

  wxRect out;
  FitSizeInRect(wxSize(400, 200), wxRect(7, 9, 100, 100), out, false, true, false);
  EXPECT_EQ(out, wxRect(7, 25, 100, 50));
  // The spare space is halved on both axes: (100 - 50) / 2 = 25 and (100 - 20) / 2 = 40.
  FitSizeInRect(wxSize(50, 20), wxRect(0, 0, 100, 100), out, true, true, false);
  EXPECT_EQ(out, wxRect(25, 40, 50, 20));  // small enough: not scaled
  // The last flag allows enlarging. The smaller of the factors 100/50 and 100/20 is 2, which gives
  // 100 by 40 and keeps the proportions.
  FitSizeInRect(wxSize(50, 20), wxRect(0, 0, 100, 100), out, false, false, true);
  EXPECT_EQ(out, wxRect(0, 0, 100, 40));
  // An empty rectangle gives an empty size, not a division by zero or a negative width.
  FitSizeInRect(wxSize(3, 3), wxRect(0, 0, 0, 0), out, false, false, true);
  EXPECT_EQ(out.GetSize(), wxSize(0, 0));
}
