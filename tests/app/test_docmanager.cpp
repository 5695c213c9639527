// The program's document manager: File > Open, the command line and recent
// files open through the viewer router in the main window's panes, and the
// recent files of the manager and of each viewer template are kept apart in
// the configuration.
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/stattext.h>

#include "app/mdiframe.h"
#include "core/filters.h"
#include "helpers/native_dialog_answer.h"
#include "viewers/docmanager.h"
#include "viewers/hexwindow.h"
#include "viewers/textwindow.h"
#include "viewers_fixture.h"
#include "support/dialog_texts.h"
#include "support/gio_caches.h"

PVX_WX_TEST_APP();
// The file's code asks GIO for types: its caches load before our code runs.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

using namespace viewers_test;

namespace {

class DocManagerTest : public ViewersFixture {
 protected:
  static void SetUpTestSuite() {
    ViewersFixture::SetUpTestSuite();
    // The toolkit's file dialog draws the desktop's icons: the system data
    // folders are searched too (the private ones first).
    const std::string dirs = std::string(getenv("XDG_DATA_DIRS")) + ":/usr/share";
    setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
  }

  void SetUp() override {
    FramesTest::SetUp();
    // The program's manager in place of the plain one.
    delete manager_;
    docs_ = new DocManager;
    manager_ = docs_;
    CreatePaneDocTemplate(manager_);
    PrepareViewers();
  }

  void TearDown() override {
    module_->SetMainWindow(nullptr);
    FramesTest::TearDown();
  }

  // The multiple-document window with one two-pane child, as the module's
  // main window.
  CMDIFrame* OpenMain() {
    CMDIFrame* frame = MakeMdi();
    module_->SetMainWindow(frame);
    return frame;
  }

  template <class T>
  T* Shown(CTwoPanes* panes) {
    if (!PumpUntil([&] { return panes->HasViewer(); })) return nullptr;
    return dynamic_cast<T*>(panes->GetViewerPanel()->GetViewer());
  }

  DocManager* docs_ = nullptr;
};

}  // namespace

// File > Open lists the viewers' document types that exist, then All Files,
// and starts on All Files, in the active pane's folder; cancelled, it opens
// nothing and says nothing.
TEST_F(DocManagerTest, FileOpenAsksWithTheViewersFilters) {
  EXPECT_EQ(docs_->BuildOpenFilter(), "Text Files (txt)|*.txt|" + GetFileFilter(0));
  EXPECT_EQ(docs_->GetAllFilesFilterIndex(), 1);

  CMDIFrame* frame = OpenMain();
  CMDIChild* child = frame->GetActiveTwoPaneChild();
  ASSERT_NE(child, nullptr);
  ActivateLeft(child);
  wxString wildcard, folder;
  int filterIndex = -1;
  std::vector<wxString> others;
  pvx_test::DialogAnswer answer(wxID_CANCEL, [&](wxDialog* dialog) {
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (!files) {
      others.push_back(pvx_test::LabelsOf(dialog));
      return;
    }
    wildcard = files->GetWildcard();
    filterIndex = files->GetFilterIndex();
    folder = files->GetDirectory();
  });
  const size_t documents = manager_->GetDocumentsVector().size();
  wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
  manager_->ProcessEvent(open);
  EXPECT_EQ(answer.count, 1);
  EXPECT_TRUE(others.empty()) << others[0];
  EXPECT_EQ(wildcard, docs_->BuildOpenFilter());
  EXPECT_EQ(filterIndex, 1);
  EXPECT_EQ(folder, wxString::FromUTF8(root_));
  EXPECT_FALSE(child->HasViewer());
  EXPECT_EQ(manager_->GetDocumentsVector().size(), documents);
}

// A command-line or recent file (a silent open) shows in the panes' viewer:
// text in the text viewer, anything else in hex. One that cannot be opened
// says "Failed to open file" with its path, and the recent-file entry then
// offers to drop it.
TEST_F(DocManagerTest, SilentOpensShowTheFileOrSaySoOnce) {
  pvx_test::write_file(root_ + "/data.bin", std::string("\x01\x02\x00\xFF", 4));
  CMDIFrame* frame = OpenMain();
  CMDIChild* child = frame->GetActiveTwoPaneChild();
  ASSERT_NE(child, nullptr);
  wxDocument* document =
      manager_->CreateDocument(wxString::FromUTF8(root_ + "/data.bin"), wxDOC_SILENT);
  ASSERT_NE(document, nullptr);
  EXPECT_NE(Shown<HexWindow>(child), nullptr);

  const wxString missing = wxString::FromUTF8(root_ + "/gone.txt");
  {
    std::vector<wxString> texts;
    pvx_test::DialogAnswer answer(
        wxID_OK, [&](wxDialog* dialog) { texts.push_back(pvx_test::LabelsOf(dialog)); });
    EXPECT_EQ(manager_->CreateDocument(missing, wxDOC_SILENT), nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].Find("Failed to open file " + missing), wxNOT_FOUND) << texts[0];
  }
  manager_->AddFileToHistory(missing);
  {
    // The failure, then the offer to drop the entry, answered Yes.
    pvx_test::DialogAnswer answer(wxID_YES);
    docs_->OpenRecentFile(0);
    EXPECT_EQ(answer.count, 2);
  }
  for (size_t i = 0; i < manager_->GetHistoryFilesCount(); ++i)
    EXPECT_NE(manager_->GetHistoryFile(i), missing);
}

// The manager's list and each viewer template's are stored apart and read
// back; the manager keeps twenty files, a template ten.
TEST_F(DocManagerTest, RecentFilesAreKeptPerViewer) {
  for (int i = 0; i < 25; ++i) manager_->AddFileToHistory(wxString::Format("/files/all%02d", i));
  EXPECT_EQ(manager_->GetHistoryFilesCount(), size_t(DocManager::kHistorySize));
  ViewerDocTemplate* text = FindViewerTemplate(CLASSINFO(TextDoc));
  ViewerDocTemplate* hex = FindViewerTemplate(CLASSINFO(HexDocument));
  ASSERT_TRUE(text && hex);
  for (int i = 0; i < 12; ++i) text->GetHistory().AddFileToHistory(wxString::Format("/t/%02d", i));
  hex->GetHistory().AddFileToHistory("/h/dump.bin");
  EXPECT_EQ(text->GetHistory().GetCount(), 10u);

  docs_->LoadSaveFileHistory(config_, 0);
  EXPECT_EQ(config_->Read("/MRU/file1"), "/files/all24");
  EXPECT_EQ(config_->Read("/Viewers/Editor/MRU/file1"), "/t/11");
  EXPECT_EQ(config_->Read("/Viewers/Hex/MRU/file1"), "/h/dump.bin");
  EXPECT_EQ(config_->GetPath(), "");  // back at the root

  // A fresh manager reads the three lists back.
  auto* fresh = new DocManager;
  RegisterViewerDocTemplates(fresh);
  fresh->LoadSaveFileHistory(config_, 1);
  EXPECT_EQ(fresh->GetHistoryFilesCount(), size_t(DocManager::kHistorySize));
  EXPECT_EQ(fresh->GetHistoryFile(0), "/files/all24");
  auto* freshText =
      dynamic_cast<ViewerDocTemplate*>(FindTemplateForDocClass(fresh, CLASSINFO(TextDoc)));
  auto* freshHex =
      dynamic_cast<ViewerDocTemplate*>(FindTemplateForDocClass(fresh, CLASSINFO(HexDocument)));
  ASSERT_TRUE(freshText && freshHex);
  EXPECT_EQ(freshText->GetHistory().GetCount(), 10u);
  EXPECT_EQ(freshText->GetHistory().GetHistoryFile(0), "/t/11");
  ASSERT_EQ(freshHex->GetHistory().GetCount(), 1u);
  EXPECT_EQ(freshHex->GetHistory().GetHistoryFile(0), "/h/dump.bin");
  delete fresh;
  // Nothing is written without a configuration.
  docs_->LoadSaveFileHistory(nullptr, 0);
}

// File > New opens a new main window through the main window's services; it
// never asks for a document type or makes a document.
TEST_F(DocManagerTest, FileNewOpensAMainWindow) {
  struct Probe : CMainWindowServices {
    void NewMainWindow() override { ++calls; }
    int calls = 0;
  } probe;
  ScopedService<CMainWindowServices> installed(&probe);
  pvx_test::ModalAnswer answer(wxID_CANCEL);
  const size_t documents = manager_->GetDocumentsVector().size();
  wxCommandEvent fileNew(wxEVT_MENU, wxID_NEW);
  EXPECT_TRUE(manager_->ProcessEvent(fileNew));
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(answer.count, 0);
  EXPECT_EQ(manager_->GetDocumentsVector().size(), documents);
}

// A viewer library that lands later brings its template through the viewer
// kinds' table: when the viewers add their templates to a manager, each kind
// adds its own after them, and the manager then finds it by its document
// class as it finds the viewers' own.
namespace {
class LaterKindDocument : public ViewerDocument {
  wxDECLARE_DYNAMIC_CLASS(LaterKindDocument);
};
wxIMPLEMENT_DYNAMIC_CLASS(LaterKindDocument, ViewerDocument);
}  // namespace

TEST_F(DocManagerTest, LaterViewersRegisterTheirTemplatesThroughTheKindsTable) {
  struct LaterKind : CViewerKind {
    wxString GetName() const override { return "Later"; }
    bool CanShow(const wxString&, wxInputStream&, int) override { return false; }
    wxDocument* Open(CTwoPaneHost*, CFileSystemDir*, const wxString&,
                     std::unique_ptr<wxInputStream>&, int, int*) override {
      return nullptr;
    }
    void AddDocTemplates(wxDocManager* manager) override {
      ++calls;
      new ViewerDocTemplate(manager, "Later Files", "*.later", "later", "Later", "later view",
                            CLASSINFO(LaterKindDocument), CLASSINFO(wxView));
    }
    int calls = 0;
  } kind;
  AddViewerKind(&kind);
  auto* fresh = new DocManager;
  Service<CViewerServices>().AddDocTemplates(fresh);
  RemoveViewerKind(&kind);
  EXPECT_EQ(kind.calls, 1);
  wxDocTemplate* later = FindTemplateForDocClass(fresh, CLASSINFO(LaterKindDocument));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->GetFileFilter(), "*.later");
  // The viewers' own are there first.
  wxDocTemplate* text = FindTemplateForDocClass(fresh, CLASSINFO(TextDoc));
  ASSERT_NE(text, nullptr);
  const wxList& all = fresh->GetTemplates();
  EXPECT_LT(all.IndexOf(text), all.IndexOf(later));
  delete fresh;
}
