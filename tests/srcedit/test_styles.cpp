// The style table and the style string: every style the user can set reads
// back the same after writing and parsing; broken strings report each bad
// item, change only what they could read and never fail otherwise; the
// configuration round trip; applying styles, the fold looks and the markers
// to a real control.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "editor_fixture.h"
#include "helpers/wx_test_app.h"
#include "srcedit/styles.h"

PVX_WX_TEST_APP();

namespace {

wxSourceEditorStyles Fresh() {
  wxSourceEditorStyles styles;
  styles.Create();
  return styles;
}

TEST(Styles, TheDefaultTable) {
  wxSourceEditorStyles styles = Fresh();
  std::vector<int> generic = styles.GetStyleNumbers(false);
  ASSERT_EQ(31u, generic.size());
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(i, generic[i]);
  EXPECT_EQ(52u, styles.GetStyleNumbers(true).size());
  EXPECT_EQ(10000, styles.FindStyleByName("Line numbers"));
  EXPECT_EQ(-1, styles.FindStyleByName("line numbers"));
  EXPECT_EQ(-1, styles.GetStyleIndex(31));
  // Absent numbers give the fixed fallbacks.
  EXPECT_EQ(0, styles.GetForeground(31));
  EXPECT_EQ(0xFFFFFF, styles.GetBackground(31));
  EXPECT_EQ("Courier New", styles.GetFaceName(31));
  EXPECT_EQ(10, styles.GetSize(31));
  EXPECT_EQ(62, styles.GetUseDefault(31));
  EXPECT_EQ(31, styles.GetStyleUsage(31));
  // Keyword 1 takes back, face and size from style 0.
  styles.SetBackground(0, 0x102030);
  EXPECT_EQ(0x102030, styles.GetBackground(1));
  EXPECT_EQ(0xFFFFFF, styles.GetBackground(1, false));
  EXPECT_EQ(*wxBLACK, wxSourceEditorStyles().GetIndicatorColour(0));
  EXPECT_EQ(wxColour(0, 0x7F, 0), Fresh().GetIndicatorColour(0));
  EXPECT_EQ(*wxWHITE, Fresh().GetMarkerForeground(32));
  EXPECT_EQ(0x123456, wxSourceEditorStyles::ColourToRGB(wxColour(0x12, 0x34, 0x56)));
  EXPECT_EQ(0, wxSourceEditorStyles::ColourToRGB(wxColour()));
}

TEST(Styles, StyleStringsOfTheDefaults) {
  wxSourceEditorStyles styles = Fresh();
  EXPECT_EQ(
      "fore:0x000000,back:0xFFFFFF,face:Courier New,size:10,bold:0,italic:0,underline:0,eol:0,"
      "hotspot:0,case:0",
      styles.GetStyleString(0));
  EXPECT_EQ(
      "fore:0x0000FF,back:*0xFFFFFF,face:*Courier New,size:*10,bold:0,italic:0,underline:0,eol:0,"
      "hotspot:0,case:0",
      styles.GetStyleString(1));
  EXPECT_EQ("fore:0xC0C0C0", styles.GetStyleString(20002));
  EXPECT_EQ("fore:0x007F00,style:1", styles.GetStyleString(30000));
  EXPECT_EQ("fore:0x000000,back:0x33AA55,style:1", styles.GetStyleString(40000));
  EXPECT_EQ("", styles.GetStyleString(31));
  EXPECT_EQ("", wxSourceEditorStyles().GetStyleString(0));
}

// Every style, with every field the user can set changed, is written and read
// into a fresh table as the same record (the hidden bit is not carried).
TEST(Styles, EveryStyleRoundTripsThroughItsString) {
  wxSourceEditorStyles edited = Fresh();
  int k = 0;
  for (int number : edited.GetStyleNumbers()) {
    ++k;
    edited.SetForeground(number, 0x010203 * k);
    edited.SetBackground(number, 0xFFFFFF - k);
    edited.SetFaceName(number, k % 2 ? "DejaVu Sans Mono" : "Liberation Mono");
    edited.SetSize(number, 6 + k % 20);
    if (edited.GetStyleUsage(number) & STE_STYLE_USES_FONTSTYLE)
      edited.SetAttributeBits(number, (k % 2 ? STE_STYLE_BOLD | STE_STYLE_EOLFILLED : 0) |
                                          (k % 3 ? STE_STYLE_ITALIC : STE_STYLE_UNDERLINED) |
                                          (k % 5 ? 0 : STE_STYLE_HOTSPOT) |
                                          (k % 4 == 1 ? STE_STYLE_UPPERCASE : 0) |
                                          (k % 4 == 2 ? STE_STYLE_LOWERCASE : 0));
    else if (number >= STE_STYLE_INDICATOR_FIRST && number <= STE_STYLE_INDICATOR_LAST)
      edited.SetAttributeBits(number, k % 7);
    else if (number >= STE_STYLE_MARKER_FIRST)
      edited.SetAttributeBits(number, k % 32);
    edited.SetUseDefault(number, STE_STYLE_USEDEFAULT_ALL, false);
    edited.SetUseDefault(number, (k * 6) & STE_STYLE_USEDEFAULT_ALL, true);
  }
  // Style 0's use-default bits mean nothing (it is the default).
  edited.SetUseDefault(0, STE_STYLE_USEDEFAULT_ALL, false);

  wxSourceEditorStyles read = Fresh();
  for (int number : edited.GetStyleNumbers()) {
    SCOPED_TRACE(edited.GetStyleName(number));
    wxString key = edited.GetStyleName(number);
    key.Replace(" ", "_");
    EXPECT_EQ("", read.SetStyle(key, edited.GetStyleString(number)));
  }
  for (int number : edited.GetStyleNumbers()) {
    SCOPED_TRACE(edited.GetStyleName(number));
    const SteStyleRow& a = *edited.GetStyle(number);
    const SteStyleRow& b = *read.GetStyle(number);
    const int usage = a.usage;
    // A value taken from style 0 is written as style 0's: only its own values
    // and every bit are carried.
    if ((usage & STE_STYLE_USES_FORECOLOUR) && !(a.useDefault & STE_STYLE_USEDEFAULT_FORECOLOUR))
      EXPECT_EQ(a.fore, b.fore);
    if ((usage & STE_STYLE_USES_BACKCOLOUR) && !(a.useDefault & STE_STYLE_USEDEFAULT_BACKCOLOUR))
      EXPECT_EQ(a.back, b.back);
    if ((usage & STE_STYLE_USES_FACENAME) && !(a.useDefault & STE_STYLE_USEDEFAULT_FACENAME))
      EXPECT_EQ(a.face, b.face);
    if ((usage & STE_STYLE_USES_FONTSIZE) && !(a.useDefault & STE_STYLE_USEDEFAULT_FONTSIZE))
      EXPECT_EQ(a.size, b.size);
    if ((usage & (STE_STYLE_USES_FONTSTYLE | STE_STYLE_USES_STYLE)) &&
        !(a.useDefault & STE_STYLE_USEDEFAULT_FONTSTYLE))
      EXPECT_EQ(a.attributes, b.attributes);
    // The bits of the values the style has (use-default bit n+1 goes with
    // usage bit n).
    const int carried = (usage & STE_STYLE_USES_ALL) << 1;
    EXPECT_EQ(a.useDefault & carried, b.useDefault & carried);
    // And what the editor would show is the same.
    EXPECT_EQ(edited.GetStyleString(number), read.GetStyleString(number));
  }
  // The defaults round-trip whole, use-default bits included.
  wxSourceEditorStyles defaults = Fresh();
  wxSourceEditorStyles again = Fresh();
  for (int number : defaults.GetStyleNumbers()) {
    again.SetForeground(number, 0x777777);
    wxString key = defaults.GetStyleName(number);
    key.Replace(" ", "_");
    EXPECT_EQ("", again.SetStyle(key, defaults.GetStyleString(number)));
  }
  // Except the values a star took from style 0 (written as style 0's).
  for (int number : defaults.GetStyleNumbers())
    if (!(defaults.GetUseDefault(number) & STE_STYLE_USEDEFAULT_FORECOLOUR))
      EXPECT_EQ(*defaults.GetStyle(number), *again.GetStyle(number)) << number;
}

// A table of style strings, broken ones included: the errors, in order, and
// the record afterwards (fields before an error stay changed).
TEST(Styles, BrokenStyleStringsReportEachBadItemAndKeepTheRest) {
  const struct {
    const char* name;
    const char* text;
    const char* errors;
    int fore;  // expected afterwards (-1: the default)
    int size;
  } cases[] = {
      {"Comment", "size:abc,fore:0xZZ",
       "Invalid font size in style 'Comment'\nInvalid foreground colour in style 'Comment'\n", -1,
       -1},
      {"Comment", "bold:", "Empty style option 'bold' in style 'Comment'\n", -1, -1},
      {"Comment", "fore:0x112233,size:x,back:0x10", "Invalid font size in style 'Comment'\n",
       0x112233, -1},
      {"Comment", "fore:112233", "", 0x112233, -1},
      {"Comment", " fore : * 0x445566 , size : 12 ", "", 0x445566, 12},
      {"Comment", "nonsense:1,fore:0x000001", "", 1, -1},
      {"Comment", "", "", -1, -1},
      {"Comment", ",,,", "", -1, -1},
      {"Comment", "fore", "Empty style option 'fore' in style 'Comment'\n", -1, -1},
      {"Comment", "fore:0x", "Invalid foreground colour in style 'Comment'\n", -1, -1},
      {"Comment", "fore:-1", "Invalid foreground colour in style 'Comment'\n", -1, -1},
      {"Comment", "fore:0x1FFFFFFFF", "Invalid foreground colour in style 'Comment'\n", -1, -1},
      {"Comment", "size:99999999999999999999", "Invalid font size in style 'Comment'\n", -1, -1},
      {"Comment", "case:3", "Invalid letter case for style 'Comment'.\n", -1, -1},
      {"Comment", "style:1", "Style set for non indicator or marker in 'Comment'\n", -1, -1},
      {"Indicator_0", "style:7", "Invalid indicator style in 'Indicator 0'\n", -1, -1},
      {"Indicator_0", "style:6", "", -1, -1},
      {"Folder_Marker", "style:26", "", -1, -1},
      // Font attributes are no option of a marker or an indicator, whose
      // attribute word is its symbol.
      {"Indicator_0", "eol:1,bold:1,case:1,style:2", "", -1, -1},
      {"Folder_Marker", "style:-1", "Invalid marker style in 'Folder Marker'\n", -1, -1},
      {"No_Such_Style", "fore:0x000000", "Unknown style name in 'No Such Style'\n", -1, -1},
      {"Comment", "*:*,::,:,fore:*", "Invalid foreground colour in style 'Comment'\n", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wxSourceEditorStyles styles = Fresh();
    wxString name = c.name;
    name.Replace("_", " ");
    const int number = styles.FindStyleByName(name);
    EXPECT_EQ(c.errors, styles.SetStyle(c.name, c.text));
    if (number < 0) continue;
    EXPECT_EQ(c.fore < 0 ? Fresh().GetForeground(number, false) : c.fore,
              styles.GetForeground(number, false));
    EXPECT_EQ(c.size < 0 ? Fresh().GetSize(number, false) : c.size, styles.GetSize(number, false));
  }
  {
    wxSourceEditorStyles marked = Fresh();
    EXPECT_EQ("", marked.SetStyle("Indicator_0", "eol:1,bold:*1,case:2"));
    EXPECT_EQ(*Fresh().GetStyle(30000), *marked.GetStyle(30000));
  }
  // The star marks a value as style 0's and still stores it.
  wxSourceEditorStyles styles = Fresh();
  EXPECT_EQ("", styles.SetStyle("Comment", "fore:*0x123456"));
  EXPECT_TRUE(styles.GetUseDefault(7) & STE_STYLE_USEDEFAULT_FORECOLOUR);
  EXPECT_EQ(0x123456, styles.GetForeground(7, false));
  EXPECT_EQ(0x000000, styles.GetForeground(7));
  styles.SetUseDefault(7, STE_STYLE_USEDEFAULT_FORECOLOUR, false);
  EXPECT_EQ(0x123456, styles.GetForeground(7));
  // hidden is read, never written.
  EXPECT_EQ("", styles.SetStyle("Comment", "hidden:1"));
  EXPECT_TRUE(styles.GetAttributeBits(7, false) & STE_STYLE_HIDDEN);
  EXPECT_FALSE(styles.GetStyleString(7).Contains("hidden"));
  // Letter case.
  styles.SetCase(7, 1);
  EXPECT_EQ(1, styles.GetCase(7, false));
  styles.SetCase(7, 2);
  EXPECT_EQ(2, styles.GetCase(7, false));
  styles.SetCase(7, 5);
  EXPECT_EQ(2, styles.GetCase(7, false));
}

TEST(Styles, FoldMarginLooks) {
  wxSourceEditorStyles styles = Fresh();
  const std::vector<SteStyleRow> before = [&] {
    std::vector<SteStyleRow> rows;
    for (int n : styles.GetStyleNumbers()) rows.push_back(*styles.GetStyle(n));
    return rows;
  }();
  EXPECT_FALSE(styles.SetFoldMarginStyle(4));
  EXPECT_FALSE(styles.SetFoldMarginStyle(-1));
  EXPECT_TRUE(styles.HasSameValues(Fresh()));
  EXPECT_TRUE(styles.SetFoldMarginStyle(STE_FOLDMARGIN_STYLE_SQUARES));
  EXPECT_TRUE(styles.HasSameValues(Fresh()));  // the defaults are the squares
  EXPECT_TRUE(styles.SetFoldMarginStyle(STE_FOLDMARGIN_STYLE_ARROWS));
  EXPECT_EQ(wxSTC_MARK_ARROWDOWN, styles.GetAttributeBits(40031, false));
  EXPECT_EQ(0xFFFFFF, styles.GetBackground(40025, false));
  EXPECT_EQ(0x000000, styles.GetBackground(40030, false));
  EXPECT_TRUE(styles.SetFoldMarginStyle(STE_FOLDMARGIN_STYLE_CIRCLES));
  EXPECT_EQ(wxSTC_MARK_CIRCLEPLUS, styles.GetAttributeBits(40030, false));
  EXPECT_EQ(0x404040, styles.GetBackground(40030, false));
  styles.Reset();
  EXPECT_TRUE(styles.HasSameValues(Fresh()));
}

TEST(Styles, TheConfigurationHoldsTheChangedStylesAndReadsThemBack) {
  wxStringInputStream empty(wxString{});
  wxFileConfig config(empty);
  wxSourceEditorStyles styles = Fresh();
  styles.SetForeground(7, 0xABCDEF);
  styles.SaveConfig(config, "/Styles", true);
  config.SetPath("/Styles");
  EXPECT_EQ(1u, config.GetNumberOfEntries());
  config.SetPath("/");
  EXPECT_TRUE(config.Read("/Styles/Comment", "").StartsWith("fore:0xABCDEF,"));

  // An entry without ":" is no style string and is skipped without an error.
  config.Write("/Styles/Keyword_1", "nothing here");
  wxSourceEditorStyles loaded = Fresh();
  EXPECT_EQ("", loaded.LoadConfig(config, "/Styles", false));
  EXPECT_TRUE(loaded.HasSameValues(styles));
  EXPECT_EQ("", config.GetPath());  // the root, as before

  config.Write("/Styles/Number", "fore:0xQQ");
  EXPECT_EQ("Invalid foreground colour in style 'Number'\n",
            Fresh().LoadConfig(config, "/Styles/", false));

  wxSourceEditorStyles all = Fresh();
  wxStringInputStream empty2(wxString{});
  wxFileConfig full(empty2);
  all.SaveConfig(full, "/Styles", false);
  full.SetPath("/Styles");
  EXPECT_EQ(all.GetStyleNumbers().size(), full.GetNumberOfEntries());
}

class StylesOnTheControl : public pvx_test::EditorFrameTest {};

TEST_F(StylesOnTheControl, ApplyingSetsTheDefaultFixedStylesColoursIndicatorsAndMarkers) {
  wxSourceEditor* editor = NewEditor();
  wxSourceEditorStyles styles = Fresh();
  styles.SetForeground(0, 0x102030);
  styles.SetSize(0, 13);
  styles.SetBackground(10000, 0x445566);
  EXPECT_EQ("", styles.SetStyle("Comment", "hidden:1,bold:1,eol:1,case:1"));
  styles.SetAttributeBits(30001, wxSTC_INDIC_BOX);
  editor->AttachStyles(styles);
  EXPECT_EQ(wxColour(0x10, 0x20, 0x30), editor->StyleGetForeground(wxSTC_STYLE_DEFAULT));
  EXPECT_EQ(wxColour(0x10, 0x20, 0x30), editor->StyleGetForeground(5));  // copied by clear-all
  EXPECT_EQ(13, editor->StyleGetSize(5));
  EXPECT_EQ(wxColour(0x44, 0x55, 0x66), editor->StyleGetBackground(wxSTC_STYLE_LINENUMBER));
  EXPECT_EQ(wxSTC_INDIC_BOX, editor->IndicatorGetStyle(1));
  EXPECT_EQ(wxColour(0, 0, 0xFF), editor->IndicatorGetForeground(1));

  styles.ApplyStyleToEditor(3, 7, editor);
  EXPECT_FALSE(editor->StyleGetVisible(3));
  EXPECT_TRUE(editor->StyleGetBold(3));
  EXPECT_TRUE(editor->StyleGetEOLFilled(3));
  EXPECT_EQ(wxSTC_CASE_UPPER, editor->StyleGetCase(3));
  EXPECT_EQ(wxColour(0x23, 0x8E, 0x23), editor->StyleGetForeground(3));
  EXPECT_EQ("", styles.SetStyle("Comment", "hidden:0"));
  styles.ApplyStyleToEditor(3, 7, editor);
  EXPECT_TRUE(editor->StyleGetVisible(3));

  // The fold look follows the editor's preference.
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.SetIntValue(STE_PREF_FOLD_MARGIN_STYLE, STE_FOLDMARGIN_STYLE_PLUSMINUS, false);
  editor->AttachPrefs(prefs);
  styles.UpdateAllEditors();
  EXPECT_EQ(wxSTC_MARK_PLUS, styles.GetAttributeBits(40030, false));
  EXPECT_EQ(wxSTC_MARK_PLUS, editor->GetMarkerSymbolDefined(wxSTC_MARKNUM_FOLDER));
  EXPECT_EQ(wxSTC_MARK_ROUNDRECT, editor->GetMarkerSymbolDefined(0));
}

}  // namespace
