// The preference table, its configuration and applying it to a real
// control: what is written (only changed rows, never rows 48-71), what is
// read, the folding properties, the automatic line-number margin measured
// again when its style changes, and repeated application changing nothing.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/sstream.h>

#include <sys/stat.h>

#include "editor_fixture.h"
#include "filesystem/fs_test_util.h"
#include "support/file_environment.h"
#include "helpers/wx_test_app.h"
#include "srcedit/langs.h"
#include "srcedit/prefs.h"
#include "srcedit/styles.h"
#include "support/window_picture.h"

PVX_WX_TEST_APP();

namespace {

// The editor's settings file goes to the configuration folder of a home of
// the test's own.
PVX_TEST_FIXTURE(pvx_test::PrivateHome, g_home);

TEST(Prefs, AFreshRecordHoldsTheDefaults) {
  wxSourceEditorPrefs prefs;
  EXPECT_FALSE(prefs.IsOk());
  EXPECT_EQ(0, prefs.GetValueCount());
  EXPECT_FALSE(prefs.SetIntValue(0, 1));
  prefs.Create();
  ASSERT_EQ(72, wxSourceEditorPrefs::GetRowCount());
  ASSERT_EQ(72, prefs.GetValueCount());
  for (int i = 0; i < 72; ++i) EXPECT_EQ(wxSourceEditorPrefs::GetRowDefault(i), prefs.GetValue(i));
  EXPECT_EQ(-33554432, prefs.GetIntValue(STE_PREF_MARGIN2_MASK));
  EXPECT_EQ(" ()[]{}<>:;.?", prefs.GetValue(STE_PREF_AUTOC_STOPS));
  EXPECT_EQ("", wxSourceEditorPrefs::GetRowName(72));
  EXPECT_EQ(0, wxSourceEditorPrefs::GetRowFlags(-1));
  EXPECT_TRUE(prefs.SetValue(STE_PREF_TAB_WIDTH, "abc", false));
  EXPECT_EQ(0, prefs.GetIntValue(STE_PREF_TAB_WIDTH));
  EXPECT_FALSE(prefs.SetValue(72, "1"));

  wxSourceEditorPrefs copy;
  copy.Copy(prefs);
  EXPECT_TRUE(copy.HasSameValues(prefs));
  EXPECT_FALSE(copy.IsSameAs(prefs));
}

TEST(Prefs, SavingWritesOnlyChangedRowsAndNeverTheUnsavedOnes) {
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.SetIntValue(STE_PREF_TAB_WIDTH, 8, false);
  prefs.SetIntValue(STE_PREF_MARGIN1_WIDTH, 30, false);
  prefs.SetValue(STE_PREF_AUTOC_STOPS, "()", false);
  wxStringInputStream empty(wxString{});
  wxFileConfig config(empty);
  prefs.SaveConfig(config, "/wxSourceEditor/Preferences", true);
  config.SetPath("/wxSourceEditor/Preferences");
  EXPECT_EQ(1u, config.GetNumberOfEntries());
  EXPECT_EQ(8, config.ReadLong("Tab_Width", 0));

  wxStringInputStream empty2(wxString{});
  wxFileConfig all(empty2);
  prefs.SaveConfig(all, "/P", false);
  all.SetPath("/P");
  EXPECT_EQ(48u, all.GetNumberOfEntries());  // rows 0-47
  EXPECT_FALSE(all.HasEntry("Margin1_Width"));
  EXPECT_FALSE(all.HasEntry("Auto_Completion_Stops"));
}

TEST(Prefs, LoadingReadsEveryRowThatIsThereUnsavedOnesIncluded) {
  wxStringInputStream text(
      "[P]\nAuto_Completion_Stops=.;\nTab_Width=2\nView_EOL=1\nEdge_Column=nonsense\n");
  wxFileConfig config(text);
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.LoadConfig(config, "/P");
  EXPECT_EQ(".;", prefs.GetValue(STE_PREF_AUTOC_STOPS));
  EXPECT_EQ(2, prefs.GetIntValue(STE_PREF_TAB_WIDTH));
  EXPECT_EQ(1, prefs.GetIntValue(STE_PREF_VIEW_EOL));
  // A key that is no number leaves the integer row as it was.
  EXPECT_EQ(80, prefs.GetIntValue(STE_PREF_EDGE_COLUMN));
}

class PrefsOnTheControl : public pvx_test::EditorFrameTest {};

TEST_F(PrefsOnTheControl, ApplyingSetsTheControlAndTheFoldingProperties) {
  wxSourceEditor* editor = NewEditor();
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.SetIntValue(STE_PREF_FOLD_STYLES, 5, false);
  prefs.SetIntValue(STE_PREF_TAB_WIDTH, 7, false);
  prefs.SetIntValue(STE_PREF_WRAP_MODE, wxSTC_WRAP_WORD, false);
  prefs.SetIntValue(STE_PREF_EDGE_COLUMN, 72, false);
  prefs.SetIntValue(STE_PREF_CARET_PERIOD, 900, false);
  prefs.SetIntValue(STE_PREF_PRINT_MAGNIFICATION, 3, false);
  prefs.SetIntValue(STE_PREF_HIGHLIGHT_PREPROC, 0, false);
  prefs.SetIntValue(STE_PREF_AUTOC_IGNORECASE, 1, false);
  prefs.SetIntValue(STE_PREF_VERT_SCROLLBAR, 0, false);
  editor->AttachPrefs(prefs);
  EXPECT_EQ("1", editor->GetProperty("fold.compact"));
  EXPECT_EQ("0", editor->GetProperty("fold.comment"));
  EXPECT_EQ("1", editor->GetProperty("fold.preprocessor"));
  for (const char* off : {"fold.at.else", "fold.html", "fold.html.preprocessor", "fold.directive",
                          "fold.comment.python", "fold.quotes.python", "tab.timmy.whinge.level"})
    EXPECT_EQ("0", editor->GetProperty(off)) << off;
  EXPECT_EQ("0", editor->GetProperty("styling.within.preprocessor"));
  EXPECT_EQ(7, editor->GetTabWidth());
  EXPECT_EQ(wxSTC_WRAP_WORD, editor->GetWrapMode());
  EXPECT_EQ(72, editor->GetEdgeColumn());
  EXPECT_EQ(900, editor->GetCaretPeriod());
  EXPECT_EQ(3, editor->GetPrintMagnification());
  EXPECT_TRUE(editor->AutoCompGetIgnoreCase());
  EXPECT_FALSE(editor->GetUseVerticalScrollBar());
  EXPECT_EQ(20, prefs.GetIntValue(STE_PREF_FOLD_FLAGS));

  // A change reaches every registered editor.
  wxSourceEditor* other = NewEditor();
  other->AttachPrefs(prefs);
  prefs.SetIntValue(STE_PREF_TAB_WIDTH, 3);
  EXPECT_EQ(3, editor->GetTabWidth());
  EXPECT_EQ(3, other->GetTabWidth());
  other->Destroy();
  Pump();
  EXPECT_EQ(1, prefs.GetEditorCount());
}

// The long-line mark stands over the lines of the text, not only below
// its end, with the settings a user has written before (one-phase drawing,
// which fills each line's end over the mark): read from the window's pixels
// on a line of text, on an empty line and below the text.
TEST_F(PrefsOnTheControl, TheLongLineMarkIsDrawnOverTheLinesOfTheText) {
  wxSourceEditor* editor = NewEditor();
  editor->AttachStyles(wxSourceEditorStyles::GetDefaultStyles());
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.SetIntValue(STE_PREF_TWOPHASE_DRAW, 0, false);
  prefs.SetIntValue(STE_PREF_EDGE_MODE, wxSTC_EDGE_LINE, false);
  prefs.SetIntValue(STE_PREF_EDGE_COLUMN, 20, false);
  prefs.SetIntValue(STE_PREF_CARET_LINE_VISIBLE, 0, false);
  editor->AttachPrefs(prefs);
  editor->SetText("short line\n\nanother line\n");
  Pump();
  pvx_test::SaveWindowPicture(frame, "srcedit_long_line_mark.png");
  wxImage picture;
  ASSERT_TRUE(picture.LoadFile(pvx_test::WindowPicturePath("srcedit_long_line_mark.png")));
  const wxPoint origin = frame->ScreenToClient(editor->GetScreenPosition());
  const wxColour mark = editor->GetEdgeColour();
  const int lineHeight = editor->TextHeight(0);
  const auto isMark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < picture.GetWidth() && y < picture.GetHeight() &&
           picture.GetRed(x, y) == mark.Red() && picture.GetGreen(x, y) == mark.Green() &&
           picture.GetBlue(x, y) == mark.Blue();
  };
  const auto rowOfLine = [&](int line) { return origin.y + line * lineHeight + lineHeight / 2; };
  // Below the text the mark was always drawn: it tells where it stands.
  const int below = rowOfLine(6);
  int x = origin.x + editor->PointFromPosition(editor->GetLineEndPosition(2)).x + 1;
  while (x < origin.x + editor->GetClientSize().x && !isMark(x, below)) ++x;
  ASSERT_TRUE(isMark(x, below)) << "no mark below the text";
  for (int line : {0, 1, 2}) EXPECT_TRUE(isMark(x, rowOfLine(line))) << "line " << line;
}

TEST_F(PrefsOnTheControl, TheSelectionModeStaysAsItIsWhateverTheNumberOfApplications) {
  wxSourceEditor* editor = NewEditor();
  wxSourceEditorPrefs prefs;
  prefs.Create();
  editor->AttachPrefs(prefs);
  editor->SetText("one two three\n");
  for (int round = 0; round < 3; ++round) {
    prefs.UpdateAllEditors();
    editor->GotoPos(0);
    editor->CharRight();
    // The arrow moved the caret without extending a selection.
    EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd()) << round;
  }
}

TEST_F(PrefsOnTheControl, TheAutomaticLineNumberMarginIsMeasuredAgainWhenItsStyleChanges) {
  wxSourceEditor* editor = NewEditor();
  wxSourceEditorStyles styles;
  styles.Create();
  wxSourceEditorPrefs prefs;
  prefs.Create();
  prefs.SetIntValue(STE_PREF_VIEW_LINEMARGIN, 1, false);
  editor->AttachStyles(styles);
  editor->AttachPrefs(prefs);
  const int width = editor->GetMarginWidth(0);
  EXPECT_EQ(editor->TextWidth(wxSTC_STYLE_LINENUMBER, "_999999"), width);
  EXPECT_GT(width, 0);

  styles.SetSize(STE_STYLE_LINENUMBER, 24);
  styles.SetUseDefault(STE_STYLE_LINENUMBER, STE_STYLE_USEDEFAULT_FONTSIZE, false);
  styles.UpdateAllEditors();
  prefs.UpdateAllEditors();
  EXPECT_GT(editor->GetMarginWidth(0), width);
  EXPECT_EQ(editor->TextWidth(wxSTC_STYLE_LINENUMBER, "_999999"), editor->GetMarginWidth(0));

  prefs.SetIntValue(STE_PREF_VIEW_LINEMARGIN, 0);
  EXPECT_EQ(0, editor->GetMarginWidth(0));
  prefs.SetIntValue(STE_PREF_VIEW_LINEMARGIN, 1, false);
  prefs.SetIntValue(STE_PREF_MARGIN0_WIDTH, 41);
  EXPECT_EQ(41, editor->GetMarginWidth(0));
}

// The editor's own settings file sits beside the program's in its XDG folder;
// saving settings that did not change leaves the file as it was.
TEST(EditorSettings, AreWrittenBesideTheProgramsOnlyWhenTheyChange) {
  SetSourceEditorConfig(nullptr);
  wxConfigBase* config = GetSourceEditorConfig();
  ASSERT_NE(nullptr, config);
  const std::string folder =
      g_home->root.path() + "/config/" + wxTheApp->GetAppName().Lower().ToStdString();
  const std::string file = folder + "/srceditor.ini";

  wxSourceEditorPrefs prefs;
  prefs.Create();
  wxSourceEditorStyles styles;
  styles.Create();
  wxSourceEditorLangs langs;
  langs.Create();
  prefs.SetIntValue(STE_PREF_TAB_WIDTH, 5, false);
  styles.SetForeground(STE_STYLE_LINENUMBER, 0x112233);
  langs.SetExtraKeywords(STE_LANG_PYTHON, 0, "async await");
  SteSaveEditorSettings(prefs, styles, langs, "/wxSourceEditor/Preferences",
                        "/wxSourceEditor/Styles", "/wxSourceEditor/Languages");
  struct stat first {};
  ASSERT_EQ(0, stat(file.c_str(), &first)) << file;
  const std::string text = pvx_test::read_file(file);
  EXPECT_NE(std::string::npos, text.find("Tab_Width=5"));
  EXPECT_NE(std::string::npos, text.find("Line_numbers=fore:0x112233"));
  EXPECT_NE(std::string::npos, text.find("Keyword_0=async await"));

  // Unchanged: not written again (a write puts a new file in place).
  SteSaveEditorSettings(prefs, styles, langs, "/wxSourceEditor/Preferences",
                        "/wxSourceEditor/Styles", "/wxSourceEditor/Languages");
  struct stat second {};
  ASSERT_EQ(0, stat(file.c_str(), &second));
  EXPECT_EQ(first.st_ino, second.st_ino);
  EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);

  // Read back by a fresh settings object, as at the next start.
  SetSourceEditorConfig(nullptr);
  wxSourceEditorPrefs readPrefs;
  readPrefs.Create();
  wxSourceEditorStyles readStyles;
  readStyles.Create();
  wxSourceEditorLangs readLangs;
  readLangs.Create();
  EXPECT_EQ("",
            SteLoadEditorSettings(readPrefs, readStyles, readLangs, "/wxSourceEditor/Preferences",
                                  "/wxSourceEditor/Styles", "/wxSourceEditor/Languages"));
  EXPECT_TRUE(readPrefs.HasSameValues(prefs));
  EXPECT_TRUE(readStyles.HasSameValues(styles));
  EXPECT_TRUE(readLangs.HasSameValues(langs));

  prefs.SetIntValue(STE_PREF_TAB_WIDTH, 6, false);
  SteSaveEditorSettings(prefs, styles, langs, "/wxSourceEditor/Preferences",
                        "/wxSourceEditor/Styles", "/wxSourceEditor/Languages");
  EXPECT_NE(std::string::npos, pvx_test::read_file(file).find("Tab_Width=6"));
  SetSourceEditorConfig(nullptr);
}

}  // namespace
