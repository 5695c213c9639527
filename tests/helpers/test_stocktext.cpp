/*
 * Checks the numbered stock texts and what is built from them: tokens, menu labels, art names, day
 * names and three-day date lines. Most tests run without a catalogue and expect English, while one
 * installs a German catalogue and removes it again. The day names are cached on first use and keep
 * that language for the rest of the process, so the date tests compare with GetRelativeDayName
 * instead of fixed words.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include "helpers/catalogue_fixture.h"
#include "helpers/stocktext.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// Frames are destroyed at once, not at idle time.
struct FrameDeleter {
  void operator()(wxFrame* frame) const { delete frame; }
};

}  // namespace

TEST(StockText, StringTokens) {
  const wxString titles = GetStockText(22);
  EXPECT_EQ(titles, "Platform|Version|Release|Date||Download");
  // Empty tokens count: in the titles, index 4 is the gap between the two bars and 5 is
  // "Download". An index that is negative or past the end also gives an empty string, so a caller
  // cannot tell it from an empty token.
  struct Case {
    wxString text;
    int n;
    wxString token;
  } cases[] = {
      {titles, 0, "Platform"}, {titles, 3, "Date"}, {titles, 4, ""}, {titles, 5, "Download"},
      {titles, 6, ""},         {"a|b|", 1, "b"},    {"a|b|", 2, ""}, {"", 0, ""},
      {"a", -1, ""},           {"|x", 0, ""},       {"|x", 1, "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetStringToken(c.text, c.n), c.token) << c.text << " " << c.n;
  EXPECT_EQ(GetStringToken("a;b", 1, ';'), "b");
}

TEST(StockText, StripTranslationContext) {
  // Each closed group is removed, so "{a}one {b}two" gives "one two". In "x}{y}z" the first "}"
  // comes before the first "{", so everything from the "{" on is dropped. Without a "}" the text
  // stays whole.
  struct Case {
    wxString text;
    wxString stripped;
  } cases[] = {
      {"{filter}All Files", "All Files"},
      {"{a}one {b}two", "one two"},
      {"a}b{c", "a}b"},  // a "}" before the only "{": all from the "{" on
      {"x}{y}z", "x}"},
      {"no context", "no context"},
      {"open { only", "open { only"},
  };
  // Taken by value, because the helper changes the string it is given.
  for (Case c : cases) {
    StripTranslationContext(c.text);
    EXPECT_EQ(c.text, c.stripped);
  }
}

TEST(StockText, StockTextsWithoutCatalogue) {
  // Numbers 1 and 33 give texts, while 0 and 34 fall outside and give an empty string.
  EXPECT_EQ(GetStockText(0), "");
  EXPECT_EQ(GetStockText(34), "");
  EXPECT_EQ(GetStockText(1), "&List mode");
  // Passing false drops the "&" that marks the access key.
  EXPECT_EQ(GetStockText(1, false), "List mode");
  EXPECT_EQ(GetStockText(32, false), "All Files");
  // The %s is left in place for the caller to fill in.
  EXPECT_EQ(GetStockText(11), "Close %s first?");
  EXPECT_EQ(GetStockText(26), "Bad path:\n\n%s\n");
  EXPECT_EQ(GetStockText(33), "Image Files");
  // Only a single digit can serve as an access key, so entry 9 is numbered and entry 10 shows the
  // bare name.
  EXPECT_EQ(MakeMruMenuLabel(9, "name"), "&9 name");
  EXPECT_EQ(MakeMruMenuLabel(10, "name"), "name");
}

TEST(StockText, MenuLabelsAndArtIds) {
  // The second argument holds wxWidgets' stock label flags: 1 keeps the access key and 4 drops the
  // ellipsis. So 4 gives "Find", 5 gives "&Find" and 0 gives "Find...".
  EXPECT_EQ(GetStockMenuLabel(wxID_FIND, 4), "Find");
  EXPECT_EQ(GetStockMenuLabel(wxID_FIND, 5), "&Find");
  EXPECT_EQ(GetStockMenuLabel(wxID_FIND, 0), "Find...");
  EXPECT_EQ(GetStockMenuLabel(wxID_SELECTALL, 1), "Select &All");
  // For this id the label must be the one wxWidgets itself supplies.
  EXPECT_EQ(GetStockMenuLabel(wxID_COPY, 1), wxGetStockLabel(wxID_COPY, 1));
  EXPECT_EQ(GetStockMenuLabel(wxID_COPY, 3), wxGetStockLabel(wxID_COPY, 3));
  EXPECT_EQ(GetStockMenuLabel(XRCID("goto"), 1), "&Goto...");
  EXPECT_EQ(GetStockMenuLabel(XRCID("run"), 0), "Run");
  EXPECT_EQ(GetStockMenuLabel(wxID_HIGHEST + 4321, 1), "");

  EXPECT_EQ(GetStockArtId(wxID_CLEAR), "wxART_DELETE");
  EXPECT_EQ(GetStockArtId(wxID_CLOSE), "wxART_QUIT");
  EXPECT_EQ(GetStockArtId(wxID_REPLACE_ALL), "wxART_FIND_AND_REPLACE");
  EXPECT_EQ(GetStockArtId(wxID_ABOUT), "wxART_APP");
  EXPECT_EQ(GetStockArtId(wxID_PROPERTIES), "wxART_PROPERTIES");
  EXPECT_EQ(GetStockArtId(wxID_SAVE), "wxART_FILE_SAVE");
  EXPECT_EQ(GetStockArtId(wxID_COPY + 1000), "");
}

// The context selects the translation; the day names keep the language of
// their first use (this test is the first in the file to ask for one).
TEST(StockText, TranslationsFollowTheContext) {
  // "All Files" is listed with and without its context, each with its own translation, so the
  // result shows which entry was looked up. The translated text repeats the context, which has to
  // be stripped after the lookup.
  pvx_test::Catalogue catalogue(
      "msgid \"{filter}All Files\"\nmsgstr \"{filter}Alle Dateien\"\n\n"
      "msgid \"All Files\"\nmsgstr \"Jede Datei\"\n\n"
      "msgid \"Newer|Older|Same\"\nmsgstr \"Neuer|Aelter|Gleich\"\n\n"
      "msgid \"&Find...\"\nmsgstr \"&Suchen...\"\n\n"
      "msgid \"Yesterday|Today|Tomorrow\"\nmsgstr \"Gestern|Heute|Morgen\"\n");
  ASSERT_TRUE(catalogue.ok());
  EXPECT_EQ(wxGetTranslation("All Files"), "Jede Datei");
  EXPECT_EQ(GetStockText(32), "Alle Dateien");
  // The list is translated as one string and split afterwards, so a translation must keep the bars
  // and the order.
  EXPECT_EQ(GetStringToken(GetStockText(24), 1), "Aelter");
  EXPECT_EQ(GetStockMenuLabel(wxID_FIND, 4), "Suchen");
  EXPECT_EQ(GetRelativeDayName(0), "Gestern");
  EXPECT_EQ(GetRelativeDayName(2), "Morgen");
  EXPECT_EQ(GetRelativeDayName(3), "");
  EXPECT_EQ(GetRelativeDayName(-1), "");
  // Without translations the stock text is English again, but the day names were cached above and
  // stay German.
  wxTranslations::Set(nullptr);
  EXPECT_EQ(GetStockText(32), "All Files");
  EXPECT_EQ(GetRelativeDayName(1), "Heute");
}

TEST(StockText, ThreeDayDates) {
  wxArrayString lines;
  lines.Add("kept");
  // The offset is in seconds and counts from local time to GMT, so -3600 means GMT+01:00. The
  // three lines go after the one already there, which makes four.
  AppendThreeDayDates(-3600, lines, true);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "kept");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lines[i + 1].StartsWith(GetRelativeDayName(i) + ": "));
  // Only the middle line, for today, carries the time zone.
  EXPECT_TRUE(lines[2].EndsWith(" (GMT+01:00:00)")) << lines[2];
  EXPECT_FALSE(lines[1].Contains("GMT"));
  EXPECT_FALSE(lines[3].Contains("GMT"));

  wxArrayString plain;
  AppendThreeDayDates(18000, plain, false);
  ASSERT_EQ(plain.size(), 3u);
  // The colons within a time have no space after them, so ": " would only come from a day name.
  EXPECT_FALSE(plain[0].Contains(": "));
  EXPECT_TRUE(plain[1].EndsWith(" (GMT-05:00:00)"));

  // The last argument turns off wxSplit's escape character, so the text is cut at each line break.
  wxArrayString joined = wxSplit(GetThreeDayDatesText(0), '\n', 0);
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_TRUE(joined[1].EndsWith(" (GMT+00:00:00)"));
  EXPECT_TRUE(joined[2].StartsWith(GetRelativeDayName(2) + ": "));
}

TEST(StockText, ShowStockStatusText) {
  std::unique_ptr<wxFrame, FrameDeleter> frame(new wxFrame(nullptr, wxID_ANY, "status"));
  wxWindow* child = new wxWindow(frame.get(), wxID_ANY);
  // The helper is given a child window and has to find the frame's status bar from there; with no
  // bar it reports false.
  EXPECT_FALSE(ShowStockStatusText(4, child));  // no status bar yet
  frame->CreateStatusBar();
  EXPECT_TRUE(ShowStockStatusText(4, child));
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Ready");
}
