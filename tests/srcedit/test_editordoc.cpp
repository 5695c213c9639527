// The editor's documents in the document/view framework: with the template
// registered every new editor's shared data is a document the manager lists,
// with one view; the document follows the editor's name and modified state,
// lives exactly as long as its editors, and no manager call deletes it under
// them.
#include <gtest/gtest.h>

#include <wx/docview.h>

#include "editor_fixture.h"
#include "filesystem/fs_test_util.h"
#include "helpers/docview.h"
#include "helpers/wx_test_app.h"
#include "srcedit/editordoc.h"

PVX_WX_TEST_APP();

namespace {

class EditorDocTest : public pvx_test::EditorFrameTest {
 protected:
  void SetUp() override {
    EditorFrameTest::SetUp();
    manager = new wxDocManager;
    docTemplate = new wxSourceEditorDocTemplate(manager);
  }
  void TearDown() override {
    EditorFrameTest::TearDown();
    // The editors are gone with the frame: their documents with them.
    EXPECT_EQ(0u, manager->GetDocuments().GetCount());
    delete docTemplate;
    delete manager;
    EXPECT_EQ(nullptr, g_steDocTemplate);
  }
  size_t Listed() const { return manager->GetDocuments().GetCount(); }

  wxDocManager* manager = nullptr;
  wxSourceEditorDocTemplate* docTemplate = nullptr;
};

TEST_F(EditorDocTest, EveryNewEditorHasADocumentTheManagerListsWithOneView) {
  EXPECT_EQ(docTemplate, g_steDocTemplate);
  wxSourceEditor* a = NewEditor();
  wxSourceEditorDoc* document = GetSourceEditorDoc(a);
  ASSERT_NE(nullptr, document);
  EXPECT_TRUE(document->IsRegistered());
  EXPECT_EQ(docTemplate, document->GetDocumentTemplate());
  EXPECT_EQ(1u, Listed());
  EXPECT_EQ(1u, document->GetViews().GetCount());
  EXPECT_NE(nullptr, wxDynamicCast(document->GetFirstView(), wxSourceEditorView));

  // A second view of the same document is no second document.
  wxSourceEditor* b = NewEditor();
  EXPECT_EQ(2u, Listed());
  b->ShareDocumentOf(a);
  EXPECT_EQ(document, GetSourceEditorDoc(b));
  Pump();
  EXPECT_EQ(1u, Listed());

  // The document goes with the last of its editors, not before.
  a->Destroy();
  Pump();
  EXPECT_EQ(1u, Listed());
  b->AppendText("still here");
  EXPECT_EQ("still here", b->GetText());
  b->Destroy();
  Pump();
  EXPECT_EQ(0u, Listed());
}

TEST_F(EditorDocTest, TheDocumentFollowsTheNameAndTheModifiedStateAndTitlesItsFrame) {
  wxSourceEditor* editor = NewEditor();
  wxSourceEditorDoc* document = GetSourceEditorDoc(editor);
  ASSERT_NE(nullptr, document);
  document->GetFirstView()->SetFrame(frame);

  // A file that does not exist has no disk time.
  pvx_test::TempDir temp;
  const std::string& dir = temp.path();
  const wxString missing = wxString::FromUTF8(dir + "/missing.txt");
  editor->SetFileName(wxFileName(missing));
  EXPECT_EQ(missing, document->GetFilename());
  EXPECT_FALSE(editor->GetDiskTime().IsValid());
  EXPECT_EQ("missing.txt", frame->GetTitle());

  pvx_test::write_file(dir + "/there.txt", "x");
  const wxString there = wxString::FromUTF8(dir + "/there.txt");
  editor->SetFileName(wxFileName(there));
  EXPECT_EQ(there, document->GetFilename());
  EXPECT_TRUE(editor->GetDiskTime().IsValid());

  // Setting the flag it already has leaves the title alone.
  frame->SetTitle("untouched");
  document->Modify(false);
  EXPECT_EQ("untouched", frame->GetTitle());
  // Typing marks it modified, through the editor's state.
  editor->SetFocus();
  editor->AddText("typed");
  editor->RecomputeStateBits(true);
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ("there.txt*", frame->GetTitle());
  editor->DiscardEdits();
  editor->RecomputeStateBits(true);
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ("there.txt", frame->GetTitle());
  // A view without an editor gives no printout rather than one of nothing.
  EXPECT_EQ(nullptr, document->GetFirstView()->OnCreatePrintout());
}

TEST_F(EditorDocTest, TheManagerNeitherClosesNorDeletesADocumentItsEditorsStillShow) {
  wxSourceEditor* editor = NewEditor();
  editor->AddText("kept");
  editor->RecomputeStateBits(true);
  // "Close all" of the manager: the editor's document stays with its editor,
  // and nothing asks about its unsaved text.
  EXPECT_FALSE(manager->CloseDocuments(false));
  EXPECT_EQ(1u, Listed());
  EXPECT_EQ("kept", editor->GetText());

  // At the program's end the template's documents leave the list first; the
  // manager can then go while the editor still shows its text.
  EXPECT_TRUE(RemoveTemplateDocuments(manager, docTemplate));
  EXPECT_EQ(0u, Listed());
  EXPECT_TRUE(manager->CloseDocuments(true));
  editor->AppendText("!");
  EXPECT_EQ("kept!", editor->GetText());
}

TEST_F(EditorDocTest, EditorsMadeAfterTheTemplateWentHavePlainData) {
  delete docTemplate;
  docTemplate = nullptr;
  EXPECT_EQ(nullptr, g_steDocTemplate);
  wxSourceEditor* editor = NewEditor();
  EXPECT_EQ(nullptr, GetSourceEditorDoc(editor));
  EXPECT_NE(nullptr, editor->GetSourceEditorRefData());
  EXPECT_EQ(0u, Listed());
}

}  // namespace
