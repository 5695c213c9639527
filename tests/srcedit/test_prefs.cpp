// The preference table, its configuration and applying it to a real
// control: what is written (only changed rows, never rows 48-71), what is
// read, the folding properties, the automatic line-number margin measured
// again when its style changes, and repeated application changing nothing.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "editor_fixture.h"
#include "helpers/wx_test_app.h"
#include "srcedit/prefs.h"
#include "srcedit/styles.h"

PVX_WX_TEST_APP();

namespace {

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

}  // namespace
