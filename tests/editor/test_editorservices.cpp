// The editor's services as the program calls them (core/services.h): a file
// named alone, a file's stream read-only, a report, a new text, the end's
// question and the end itself.
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/wfstream.h>

#include "../helpers/modal_answer.h"
#include "core/icons.h"
#include "core/services.h"
#include "editor/editorapp.h"
#include "editor/editorframe.h"
#include "editor/register.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "srcedit/editordoc.h"
#include "srcedit/editornotebook.h"
#include "srcedit/sourceeditor.h"

PVX_WX_TEST_APP();

namespace {

class EditorServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEditor();
    manager = new wxDocManager;
    Service<CEditorServices>().AddDocTemplates(manager);
  }
  void TearDown() override {
    Service<CEditorServices>().CloseEditor();
    EXPECT_EQ(nullptr, GetEditorApp(false));
    EXPECT_EQ(0u, manager->GetDocuments().GetCount());
    delete manager;
    InstallService<CEditorServices>(nullptr);
  }
  wxSourceEditor* Current() { return GetEditorApp()->GetCurrentFrame()->GetEditor(); }

  pvx_test::TempDir dir;
  wxDocManager* manager = nullptr;
};

TEST_F(EditorServicesTest, EveryRouteOpensAPageOfTheOneWindow) {
  CEditorServices& editor = Service<CEditorServices>();
  EXPECT_TRUE(HasService<CEditorServices>());
  EXPECT_FALSE(editor.OwnsTheRun());
  // The options' settings file: named alone, read from the disk.
  pvx_test::write_file(dir.file("settings.ini"), "[a]\nb=1\n");
  ASSERT_NE(nullptr, editor.OpenInEditor(wxString::FromUTF8(dir.file("settings.ini")), nullptr, 0,
                                         0, 0, 0, -1));
  EXPECT_EQ("[a]\nb=1\n", Current()->GetText());
  EXPECT_TRUE(Current()->IsEditable());
  EXPECT_TRUE(editor.OwnsTheRun());

  // A stream read-only (the hosts file for a user who may not write it).
  pvx_test::write_file(dir.file("hosts"), "127.0.0.1 localhost\n");
  wxFileInputStream stream(wxString::FromUTF8(dir.file("hosts")));
  ASSERT_NE(nullptr,
            editor.OpenInEditor(wxString::FromUTF8(dir.file("hosts")), &stream, 1, 0, 0, 0, -1));
  EXPECT_FALSE(Current()->IsEditable());

  // A report, and a new text, in the folder.
  ASSERT_NE(nullptr, editor.OpenTextInEditor("MD5", "x: 1\r\n", wxString::FromUTF8(dir.path())));
  EXPECT_EQ(wxString::FromUTF8(dir.file("MD5")), Current()->GetFileName().GetFullPath());
  EXPECT_FALSE(Current()->GetDiskTime().IsValid());
  ASSERT_NE(nullptr, editor.NewTextFile(wxString::FromUTF8(dir.path()), nullptr));
  EXPECT_EQ(wxString::FromUTF8(dir.path()), Current()->GetFileName().GetPath());
  EXPECT_EQ(4u, GetEditorApp()->GetCurrentFrame()->GetEditorNotebook()->GetPageCount());
  EXPECT_EQ(1u, GetEditorApp()->GetFrames().size());

  // The editor's entry of the tool list.
  wxVersionInfoEx record;
  editor.FillVersionInfo(record);
  EXPECT_EQ("SrcEdit", record.name);
  EXPECT_EQ("editor", record.identifier);
  EXPECT_EQ(14, record.micro);
}

TEST_F(EditorServicesTest, TheEndsQuestionKeepsEverythingOnCancelAndLetsTheWindowsGoOtherwise) {
  CEditorServices& editor = Service<CEditorServices>();
  // No editor yet: nothing to ask, nothing made.
  EXPECT_TRUE(editor.QueryCloseEditor(nullptr, true));
  EXPECT_EQ(nullptr, GetEditorApp(false));

  ASSERT_NE(nullptr, editor.NewTextFile(wxString::FromUTF8(dir.path()), nullptr));
  Current()->AddText("typed");
  {
    pvx_test::ModalAnswer answer(wxID_CANCEL);
    EXPECT_FALSE(editor.QueryCloseEditor(nullptr, true));
    EXPECT_EQ(1, answer.count);
  }
  ASSERT_NE(nullptr, GetEditorApp()->GetCurrentFrame());
  EXPECT_EQ("typed", Current()->GetText());
  {
    pvx_test::ModalAnswer answer(wxID_NO);
    EXPECT_TRUE(editor.QueryCloseEditor(nullptr, false));
    EXPECT_EQ(1, answer.count);
  }
  // The window is let go (deleted when the program is next idle, or at the
  // end) and is no window for new pages any more.
  EXPECT_EQ(nullptr, GetEditorApp()->GetCurrentFrame());
  {
    pvx_test::ModalAnswer answer(wxID_CANCEL);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    close.SetCanVeto(true);
    GetEditorApp()->GetFrames().front()->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(0, answer.count) << "asked again as the window closed";
  }
}

// The end of a run that never used the editor lets its template go too,
// and makes no editor application to do so.
TEST_F(EditorServicesTest, ARunThatNeverUsedTheEditorStillLetsItsTemplateGo) {
  EXPECT_NE(nullptr, g_steDocTemplate);
  Service<CEditorServices>().CloseEditor();
  EXPECT_EQ(nullptr, g_steDocTemplate);
  EXPECT_EQ(nullptr, GetEditorApp(false));
  EXPECT_TRUE(manager->GetTemplates().IsEmpty());
}

}  // namespace
