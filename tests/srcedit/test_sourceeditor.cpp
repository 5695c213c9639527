// The editor control and its shared document data: views of one document,
// the silent editor, sharing rules, the state events and the language.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "helpers/wx_test_app.h"

// Drives real editor controls under a test frame and checks them through return values, state read
// back and the events an EditorEventRecorder on the frame collects. A recorder sees only what is
// sent after it is built, so its place in a test decides whether events from creating the editor
// count. Tests that close a view call Pump before they look at the views left.
PVX_WX_TEST_APP();

namespace {

using pvx_test::EditorEventRecorder;

class SourceEditorTest : public pvx_test::EditorFrameTest {};

// Pass 0 closes a, whose document b joined; pass 1 closes b, the view that joined. Neither view
// may own the document alone.
TEST_F(SourceEditorTest, TwoViewsOfOneDocumentShowEachOthersTypingAndEitherMayCloseFirst) {
  for (int closeFirst = 0; closeFirst < 2; ++closeFirst) {
    SCOPED_TRACE(closeFirst);
    wxSourceEditor* a = NewEditor();
    wxSourceEditor* b = NewEditor();
    b->ShareDocumentOf(a);
    EXPECT_EQ(a->GetSourceEditorRefData(), b->GetSourceEditorRefData());
    EXPECT_EQ(2u, a->GetDocumentEditors().size());

    a->SetFocus();
    a->AddText("typed in a");
    EXPECT_EQ("typed in a", b->GetText());
    b->AppendText(" and b");
    EXPECT_EQ("typed in a and b", a->GetText());

    wxSourceEditor* gone = closeFirst ? b : a;
    wxSourceEditor* kept = closeFirst ? a : b;
    gone->Destroy();
    Pump();
    ASSERT_EQ(1u, kept->GetDocumentEditors().size());
    EXPECT_EQ(kept, kept->GetDocumentEditors()[0]);
    // Writing after the other view is gone shows that the document is still alive and editable,
    // not just that its old text can be read.
    kept->AppendText("!");
    EXPECT_EQ("typed in a and b!", kept->GetText());
    kept->Destroy();
    Pump();
  }
}

// A view that moves from one shared document to another gives back what it
// held of the first: the last view of each document frees it (the leak
// checker of the test run sees any document left behind).
TEST_F(SourceEditorTest, AViewMovingBetweenDocumentsLeavesNoDocumentBehind) {
  wxSourceEditor* a = NewEditor();
  wxSourceEditor* b = NewEditor();
  wxSourceEditor* mover = NewEditor();
  a->SetText("first");
  b->SetText("second");
  mover->ShareDocumentOf(a);
  EXPECT_EQ("first", mover->GetText());
  // The move takes the mover off a's list and puts it on b's, so a's count drops from 2 to 1 and
  // b's rises from 1 to 2.
  mover->ShareDocumentOf(b);
  EXPECT_EQ("second", mover->GetText());
  EXPECT_EQ(1u, a->GetDocumentEditors().size());
  EXPECT_EQ(2u, b->GetDocumentEditors().size());
  a->Destroy();
  b->Destroy();
  Pump();
  // With a and b gone, the mover is the last holder of "second" and must keep it alive by itself.
  EXPECT_EQ("second", mover->GetText());
  mover->AppendText(" still");
  EXPECT_EQ("second still", mover->GetText());
}

TEST_F(SourceEditorTest, SharingWithItselfOrTheSameDocumentChangesNothing) {
  wxSourceEditor* a = NewEditor();
  wxSourceEditor* b = NewEditor();
  a->ShareDocumentOf(a);
  a->ShareDocumentOf(nullptr);
  EXPECT_EQ(1u, a->GetDocumentEditors().size());
  b->ShareDocumentOf(a);
  b->ShareDocumentOf(a);
  // The reverse direction: both already hold the same document, so the count stays 2. A view
  // listed twice would show here as 3 or more.
  a->ShareDocumentOf(b);
  EXPECT_EQ(2u, a->GetDocumentEditors().size());
}

TEST_F(SourceEditorTest, TheDummyNamedEditorSendsNoEvents) {
  // Built before the editor, so an event sent during its creation would fail the test too.
  EditorEventRecorder recorder(frame);
  wxSourceEditor* dummy = NewEditor(wxSourceEditorDummyName);
  dummy->AddText("text");
  dummy->SetEditable(false);
  dummy->MarkDirty();
  dummy->DiscardEdits();
  dummy->SetFileName(wxFileName("/tmp/x.cpp"));
  EXPECT_EQ(0u, dummy->RecomputeStateBits(true));
  EXPECT_FALSE(dummy->FireComponentEvent(wxEVT_SREDIT_FOCUS, 0, 0, "", false));
  dummy->SetFocus();
  Pump();
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SourceEditorTest, ReadOnlySendsOneEditableChangeAndNoneWhenRepeated) {
  wxSourceEditor* editor = NewEditor();
  EditorEventRecorder recorder(frame);
  editor->SetEditable(false);
  // The mask names the bits that changed, not their new values: STE_EDITABLE is reported although
  // the editor has just stopped being editable.
  EXPECT_EQ(std::vector<int>{STE_EDITABLE}, recorder.Masks(wxEVT_SREDIT_STATE));
  editor->SetEditable(false);
  EXPECT_EQ(1, recorder.Count(wxEVT_SREDIT_STATE));
  EXPECT_FALSE(editor->IsEditable());
}

TEST_F(SourceEditorTest, StateBitsFollowTheDocumentAndReportWhatChanged) {
  wxSourceEditor* editor = NewEditor();
  // Sets the baseline: later calls return only the difference from the bits stored by the call
  // before.
  editor->RecomputeStateBits(false);
  // Never saved: it can be saved; editable; nothing to undo yet.
  EXPECT_TRUE(editor->HasState(STE_CANSAVE));
  EXPECT_TRUE(editor->HasState(STE_EDITABLE));
  EXPECT_FALSE(editor->HasState(STE_MODIFIED | STE_CANUNDO | STE_CANCOPY));

  EditorEventRecorder recorder(frame);
  editor->AddText("abc");
  const unsigned changed = editor->RecomputeStateBits(true);
  // STE_CANSAVE was already set in the baseline, so it is not among the changes.
  EXPECT_EQ(unsigned(STE_MODIFIED | STE_CANUNDO), changed);
  ASSERT_EQ(1, recorder.Count(wxEVT_SREDIT_STATE));
  // The event carries the whole new state in extraLong, next to the mask of changes.
  EXPECT_EQ(long(editor->GetStateBits()), recorder.events.back().extraLong);

  editor->SetSelection(0, 2);
  EXPECT_EQ(unsigned(STE_CANCUT | STE_CANCOPY), editor->RecomputeStateBits(true));
  editor->SetEditable(false);
  // A read-only control offers no undo either.
  EXPECT_EQ(unsigned(STE_CANCUT | STE_CANUNDO | STE_EDITABLE), editor->RecomputeStateBits(true));

  recorder.Clear();
  editor->MarkDirty();
  editor->DiscardEdits();
  // The text was already modified before MarkDirty, yet two events are expected, so a STE_MODIFIED
  // mask does not prove that the flag flipped.
  EXPECT_EQ((std::vector<int>{STE_MODIFIED, STE_MODIFIED}), recorder.Masks(wxEVT_SREDIT_STATE));
  EXPECT_FALSE(editor->IsModified());
  // The editor is still read-only here; marking it dirty must work all the same.
  editor->MarkDirty();
  EXPECT_TRUE(editor->IsModified());
}

TEST_F(SourceEditorTest, TheFileNameChangeIsAnnouncedOnce) {
  wxSourceEditor* editor = NewEditor();
  EditorEventRecorder recorder(frame);
  editor->SetFileName(wxFileName("/nowhere/notes.txt"));
  editor->SetFileName(wxFileName("/nowhere/notes.txt"));
  EXPECT_EQ(std::vector<int>{STE_FILENAME_CHANGED}, recorder.Masks(wxEVT_SREDIT_STATE));
  EXPECT_EQ("/nowhere/notes.txt", recorder.events.back().text);
  // A file that does not exist is not on disk.
  EXPECT_FALSE(editor->GetDiskTime().IsValid());
}

TEST_F(SourceEditorTest, ANameNoLanguageClaimsKeepsTheLanguage) {
  wxSourceEditor* editor = NewEditor();
  EXPECT_TRUE(editor->SetLanguageFromFileName(wxFileName("/src/main.cpp")));
  EXPECT_EQ(STE_LANG_CPP, editor->GetLanguageIndex());
  EXPECT_FALSE(editor->SetLanguageFromFileName(wxFileName("/src/data.unknownext")));
  EXPECT_EQ(STE_LANG_CPP, editor->GetLanguageIndex());
  EXPECT_FALSE(editor->SetLanguage(-1));
}

TEST_F(SourceEditorTest, AdoptedOptionsApplyTheirPreferencesAndAnnounceTheEditor) {
  wxSourceEditorOptions options;
  options.GetEditorPrefs().Create();
  options.GetEditorPrefs().SetIntValue(STE_PREF_TAB_WIDTH, 7, false);
  options.GetEditorStyles().Create();
  options.GetEditorLangs().Create();
  EditorEventRecorder recorder(frame);
  wxSourceEditor* a = NewEditor();
  wxSourceEditor* b = NewEditor();
  a->AdoptOptions(options);
  b->AdoptOptions(options);
  EXPECT_EQ(2, recorder.Count(wxEVT_SREDIT_EDITOR_READY));
  EXPECT_EQ(7, a->GetTabWidth());
  EXPECT_EQ(2, options.GetEditorPrefs().GetEditorCount());
  // With true as the last argument the new width reaches editors already attached: b goes from 7
  // to 3 without adopting again.
  options.GetEditorPrefs().SetIntValue(STE_PREF_TAB_WIDTH, 3, true);
  EXPECT_EQ(3, b->GetTabWidth());
  b->Destroy();
  Pump();
  // A destroyed editor must leave the preferences' list, here from 2 to 1, because the options
  // outlive it.
  EXPECT_EQ(1, options.GetEditorPrefs().GetEditorCount());
}

TEST_F(SourceEditorTest, ATwinIsANewEditorOfTheSameClass) {
  wxSourceEditor* editor = NewEditor();
  wxSourceEditor* twin = editor->MakeTwinEditor(frame);
  ASSERT_NE(nullptr, twin);
  // Unlike ShareDocumentOf, a twin gets document data of its own.
  EXPECT_NE(editor->GetSourceEditorRefData(), twin->GetSourceEditorRefData());
  EXPECT_TRUE(twin->GetSendEvents());
  EXPECT_EQ("SrcEdit 1.0.14", wxSourceEditorVersionText());
}

}  // namespace
