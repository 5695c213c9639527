/*
 * Runs real wxDocManager, document, view and frame objects against files in a temporary folder.
 * The fixture's template pairs StringDocument with CountingView, so creating a document also
 * creates a view with its own frame. Tests change the content, call Modify, go through Save,
 * Revert or a close, and read the outcome from the file, the frame title, the modified flag and
 * the view's counters. Questions to the user are answered by the fixture's ModalAnswer, so its
 * answer must be set before the call that asks. Views read the static withWindow flag while being
 * created, so it has to be set first too.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stream.h>
#include <wx/txtstrm.h>

#include <sys/stat.h>

#include "filesystem/fs_test_util.h"
#include "helpers/docview.h"
#include "modal_answer.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::ModalAnswer;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// A document whose content is one string; saving can be made to fail
// part-way, after some bytes were written.
class StringDocument : public wxDocumentEx {
 public:
  bool LoadFromStream(const wxFileName& name, wxInputStream& stream) override {
    loadedName = name.GetFullPath();
    wxString text;
    char buffer[256];
    while (stream.Read(buffer, sizeof buffer).LastRead() > 0)
      text += wxString::FromUTF8(buffer, stream.LastRead());
    // Replaces the old content in one step after the stream has ended, so a reload through Revert
    // does not append to the edited text.
    content = text;
    return true;
  }
  bool SaveToStream(wxOutputStream& stream) override {
    wxScopedCharBuffer bytes = content.utf8_str();
    // The refusal comes after real output: "replacement that fails" has 22 bytes, so 11 of them,
    // "replacement", reach the stream before false is returned.
    if (failSave) {
      stream.Write(bytes.data(), bytes.length() / 2);
      return false;
    }
    stream.Write(bytes.data(), bytes.length());
    return stream.IsOk();
  }
  wxString content;
  wxString loadedName;
  bool failSave = false;
  // The template creates its documents through the class info, which needs this macro and a
  // constructor without arguments.
  wxDECLARE_DYNAMIC_CLASS(StringDocument);
};
wxIMPLEMENT_DYNAMIC_CLASS(StringDocument, wxDocumentEx);

// A view in a frame of its own; its working window handles wxID_COPY.
class CountingView : public wxViewEx {
 public:
  bool OnCreate(wxDocument*, long) override {
    frame = new wxFrame(nullptr, wxID_ANY, "view");
    SetFrame(frame);
    if (withWindow) {
      // The panel is a child of the frame and goes away with it, so the view has no need to delete
      // it.
      m_window = new wxPanel(frame);
      m_window->Bind(
          wxEVT_MENU, [this](wxCommandEvent&) { ++windowCopies; }, wxID_COPY);
    }
    return true;
  }
  ~CountingView() override {
    // A frame without a parent is not deleted at once but put on the toolkit's pending list. The
    // check allows a test to destroy the frame itself and set the pointer to null.
    if (frame) frame->Destroy();
  }
  void OnChangeFilename() override {
    ++renames;
    // The base class still has to run, because the tests also look at the title it puts on the
    // frame.
    wxViewEx::OnChangeFilename();
  }
  bool Route(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    return ProcessEventLocally(event);
  }
  // Static because the template creates the view itself, which leaves no moment to set a member
  // before OnCreate runs. The value outlasts a test, so SetUp puts it back to true.
  static bool withWindow;
  wxFrame* frame = nullptr;
  int renames = 0;
  int windowCopies = 0;
  wxDECLARE_DYNAMIC_CLASS(CountingView);
};
bool CountingView::withWindow = true;
wxIMPLEMENT_DYNAMIC_CLASS(CountingView, wxViewEx);

class DocView : public ::testing::Test {
 protected:
  void SetUp() override {
    CountingView::withWindow = true;
    manager = new wxDocManager;
    // The template registers itself with the manager, which deletes it in its own destructor;
    // docTemplate is just a borrowed pointer.
    docTemplate =
        new wxDocTemplateEx(manager, "Strings", "*.str", "", "str", "StringDoc", "StringView",
                            CLASSINFO(StringDocument), CLASSINFO(CountingView));
  }
  void TearDown() override {
    delete manager;  // closes what is left; the hook answers No
    // Deleting the views has put their frames on the pending list; an idle pass deletes them
    // before the next test starts.
    wxTheApp->ProcessIdle();
  }
  // In silent mode the manager picks the template by the path and shows no dialog, so the name
  // must end in .str. The result is null when loading fails.
  StringDocument* Open(const std::string& path) {
    return static_cast<StringDocument*>(manager->CreateDocument(path, wxDOC_SILENT));
  }
  // With a single template registered there is no choice to offer, so no dialog appears.
  StringDocument* New() {
    return static_cast<StringDocument*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  }
  static CountingView* ViewOf(wxDocument* document) {
    return static_cast<CountingView*>(document->GetFirstView());
  }

  // As a member it still answers while TearDown deletes the manager, when closing a modified
  // document may ask once more.
  ModalAnswer answer{wxID_NO};
  TempDir dir;
  wxDocManager* manager = nullptr;
  wxDocTemplate* docTemplate = nullptr;
};

TEST_F(DocView, ModifiedFlagRetitlesTheFrameOnlyWhenItChanges) {
  StringDocument* document = New();
  ASSERT_NE(document, nullptr);
  CountingView* view = ViewOf(document);
  // Creating the document may already have reported a name, so the test compares with this count
  // instead of zero.
  int before = view->renames;
  document->Modify(true);
  // The second call does not change the flag and must not retitle the frame: two calls add one
  // rename.
  document->Modify(true);
  EXPECT_EQ(view->renames, before + 1);
  EXPECT_TRUE(view->frame->GetLabel().EndsWith("*"));
  document->Modify(false);
  document->Modify(false);
  EXPECT_EQ(view->renames, before + 2);
  EXPECT_FALSE(view->frame->GetLabel().EndsWith("*"));
}

TEST_F(DocView, NewDocumentHasATitleButNoFileName) {
  StringDocument* document = New();
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(document->GetFilename().empty());
  EXPECT_FALSE(document->GetTitle().empty());
  EXPECT_EQ(GetDocumentTitle(document, false), document->GetTitle());
  document->Modify(true);
  EXPECT_EQ(GetDocumentTitle(document, true), document->GetTitle() + "*");
  // The save-as proposal: the folder member and the title.
  document->SetFolder(dir.path());
  // With the folder D and the title T the proposal is D/T; no extension is added.
  EXPECT_EQ(document->GetDocumentFileName().GetFullPath(),
            wxString(dir.file(std::string(document->GetTitle().utf8_str()))));
}

TEST_F(DocView, OpensEditsSavesAndReloads) {
  std::string path = dir.file("a.str");
  write_file(path, "first");
  StringDocument* document = Open(path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->content, "first");
  EXPECT_EQ(document->loadedName, wxString(path));
  EXPECT_FALSE(document->IsModified());

  document->content = "second text";
  // Assigning the member tells the document nothing; the flag is what gives Save a reason to
  // write.
  document->Modify(true);
  ASSERT_TRUE(document->Save());
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(read_file(path), "second text");

  // The manager hands back the open document for a path it already has, so the file is read again
  // only after a close.
  manager->CloseDocument(document, true);
  document = Open(path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->content, "second text");
}

TEST_F(DocView, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  std::string path = dir.file("keep.str");
  write_file(path, "precious content");
  StringDocument* document = Open(path);
  ASSERT_NE(document, nullptr);

  // The document refuses after writing half of its bytes.
  document->content = "replacement that fails";
  document->Modify(true);
  document->failSave = true;
  EXPECT_FALSE(document->Save());
  EXPECT_TRUE(document->IsModified());
  // The half that was written must have gone somewhere other than the target, or the old text
  // would be damaged here.
  EXPECT_EQ(read_file(path), "precious content");

  // The target cannot be written: the folder is gone.
  document->failSave = false;
  // Calling OnSaveDocument with a path goes past the file dialog and tests the write itself.
  EXPECT_FALSE(document->OnSaveDocument(dir.file("missing/x.str")));
  EXPECT_TRUE(document->IsModified());

  // A read-only file is not replaced behind the user's back.
  chmod(path.c_str(), 0444);
  // Root may write whatever the mode bits say, so the refusal can be expected of ordinary users
  // only. For them, replacing a file by a rename needs just write permission on the folder, so the
  // save has to look at the mode of the file as well.
  if (geteuid() != 0) {
    EXPECT_FALSE(document->Save());
    EXPECT_EQ(read_file(path), "precious content");
  }
  chmod(path.c_str(), 0644);
  // No temporary file is left beside it.
  EXPECT_FALSE(pvx_test::exists(dir.file("missing")));
}

TEST_F(DocView, SavingThroughALinkKeepsTheLink) {
  std::string target = dir.file("real.str");
  std::string link = dir.file("link.str");
  write_file(target, "old");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  StringDocument* document = Open(link);
  ASSERT_NE(document, nullptr);
  document->content = "new";
  document->Modify(true);
  ASSERT_TRUE(document->Save());
  struct stat s;
  // lstat looks at the link itself, where stat would follow it. A save that moved a new file over
  // the opened path would leave a regular file here and "old" in the target.
  ASSERT_EQ(lstat(link.c_str(), &s), 0);
  EXPECT_TRUE(S_ISLNK(s.st_mode));
  EXPECT_EQ(read_file(target), "new");
}

TEST_F(DocView, SaveModifiedQuestion) {
  // No drops the change: the result is true, the flag is cleared and the file keeps "x". Cancel
  // returns false and leaves the flag set. Yes is the one answer that writes "changed".
  struct Case {
    int answer;
    bool result;
    bool modifiedAfter;
  } cases[] = {{wxID_NO, true, false}, {wxID_CANCEL, false, true}, {wxID_YES, true, false}};
  for (const Case& c : cases) {
    std::string path = dir.file("q.str");
    write_file(path, "x");
    StringDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    document->content = "changed";
    document->Modify(true);
    answer.answer = c.answer;
    answer.count = 0;
    EXPECT_EQ(document->OnSaveModified(), c.result) << c.answer;
    EXPECT_EQ(answer.count, 1);
    EXPECT_TRUE(answer.lastMessage.Contains("Do you want to save changes to"));
    EXPECT_EQ(document->IsModified(), c.modifiedAfter);
    EXPECT_EQ(read_file(path), c.answer == wxID_YES ? "changed" : "x");
    // After Cancel the document is still modified; clearing the flag lets it close without a
    // question, so the next round can load the same path afresh.
    document->Modify(false);
    manager->CloseDocument(document, true);
  }
  // Not modified: no question.
  StringDocument* document = New();
  answer.count = 0;
  EXPECT_TRUE(document->OnSaveModified());
  EXPECT_EQ(answer.count, 0);
}

TEST_F(DocView, RevertReloadsOnlyOnYesAndKeepsTheReadOnlyMode) {
  std::string path = dir.file("r.str");
  write_file(path, "saved");
  StringDocument* document = Open(path);
  ASSERT_NE(document, nullptr);
  document->SetReadonly(1);
  document->content = "edited";
  document->Modify(true);

  answer.answer = wxID_NO;
  EXPECT_FALSE(document->Revert());
  EXPECT_EQ(document->content, "edited");

  answer.answer = wxID_YES;
  EXPECT_TRUE(document->Revert());
  EXPECT_EQ(document->content, "saved");
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->GetReadonly(), 1);

  // The file is gone: nothing changes.
  document->content = "edited again";
  document->Modify(true);
  // The answer is still Yes, so the refusal below comes from the missing file and not from the
  // reply.
  remove(path.c_str());
  EXPECT_FALSE(document->Revert());
  EXPECT_EQ(document->content, "edited again");
  EXPECT_TRUE(document->IsModified());
}

TEST_F(DocView, MenuCommandsReachTheWorkingWindowFirst) {
  StringDocument* document = New();
  CountingView* view = ViewOf(document);
  int documentCopies = 0;
  // The document listens for the same id, so a count of zero shows that the event stopped at the
  // window.
  document->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++documentCopies; }, wxID_COPY);
  EXPECT_TRUE(view->Route(wxID_COPY));
  EXPECT_EQ(view->windowCopies, 1);
  EXPECT_EQ(documentCopies, 0);
  EXPECT_EQ(document->FindViewByWindow(view->GetWindow()), view);
  EXPECT_EQ(document->FindViewByClass(CLASSINFO(CountingView)), view);
  // The lookup wants the exact class: CountingView derives from wxViewEx, yet asking for the base
  // finds nothing.
  EXPECT_EQ(document->FindViewByClass(CLASSINFO(wxViewEx)), nullptr);

  // Without a working window the toolkit's routing reaches the document.
  CountingView::withWindow = false;
  StringDocument* bare = New();
  int bareCopies = 0;
  bare->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++bareCopies; }, wxID_COPY);
  EXPECT_TRUE(ViewOf(bare)->Route(wxID_COPY));
  EXPECT_EQ(bareCopies, 1);
}

TEST_F(DocView, TemplateHelpers) {
  EXPECT_EQ(FindTemplateForDocClass(manager, CLASSINFO(StringDocument)), docTemplate);
  EXPECT_EQ(FindTemplateForDocClass(manager, CLASSINFO(wxDocumentEx)), nullptr);
  EXPECT_EQ(CountTemplateDocuments(manager, docTemplate), 0u);
  wxDocument* empty = CreateEmptyDocument(docTemplate);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetDocumentName(), "StringDoc");
  New();
  EXPECT_EQ(CountTemplateDocuments(manager, docTemplate), 2u);
  // A null template counts the documents of the whole manager, which are the same two here.
  EXPECT_EQ(CountTemplateDocuments(manager, nullptr), 2u);
  EXPECT_EQ(GetDocumentView(empty), empty->GetFirstView());
}

TEST_F(DocView, TemplatesContributeTheirFileDialogEntry) {
  wxFileSelectorParmArray entries;
  wxDocTemplateEx text(manager, "Text", "*.txt", "", "*.txt", "Text", "TextView");
  EXPECT_TRUE(text.AppendFileSelectorEntry(entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].description, "Text (*.txt)");
  EXPECT_EQ(entries[0].filter, "*.txt");
  // The single extension stays empty; the list below receives "txt", without the star and the dot.
  EXPECT_TRUE(entries[0].extension.empty());
  ASSERT_EQ(entries[0].extensions.size(), 1u);
  EXPECT_EQ(entries[0].extensions[0], "txt");

  wxDocTemplateEx hidden(manager, "Hidden", "", "", "x", "Hidden", "HiddenView");
  // A template without a filter reports success but adds nothing, so the array still has one
  // entry.
  EXPECT_TRUE(hidden.AppendFileSelectorEntry(entries));
  EXPECT_EQ(entries.size(), 1u);
  // Both templates live on the stack, while the manager deletes those it still lists, so they
  // leave the list before TearDown.
  manager->DisassociateTemplate(&text);
  manager->DisassociateTemplate(&hidden);
}

TEST_F(DocView, ClosingTheDocumentsOfAFrame) {
  StringDocument* first = New();
  StringDocument* second = New();
  wxWindow* frame = ViewOf(first)->frame;
  // Both documents share the first one's frame.
  ViewOf(second)->frame->Destroy();
  // The frame is already on its way out; without the null the view's destructor would destroy it
  // again.
  ViewOf(second)->frame = nullptr;
  second->GetFirstView()->SetFrame(frame);
  StringDocument* other = New();

  // A refusal stops everything.
  second->Modify(true);
  answer.answer = wxID_CANCEL;
  EXPECT_FALSE(CloseDocumentsOfFrame(manager, frame));
  // The first document has no changes and could have closed, but it too stays open when the second
  // one is refused.
  EXPECT_EQ(CountTemplateDocuments(manager, nullptr), 3u);

  answer.answer = wxID_NO;
  EXPECT_TRUE(CloseDocumentsOfFrame(manager, frame));
  ASSERT_EQ(CountTemplateDocuments(manager, nullptr), 1u);
  EXPECT_EQ(manager->GetDocuments().GetFirst()->GetData(), other);
}

TEST_F(DocView, CloseAllViewsVetoesOnRefusalAndDeletesTheViews) {
  StringDocument* document = New();
  document->Modify(true);
  answer.answer = wxID_CANCEL;  // the view's close asks the document
  wxCloseEvent vetoable(wxEVT_CLOSE_WINDOW);
  vetoable.SetCanVeto(true);
  EXPECT_FALSE(document->CloseAllViews(vetoable));
  EXPECT_TRUE(vetoable.GetVeto());
  EXPECT_NE(document->GetFirstView(), nullptr);

  answer.answer = wxID_NO;
  // A new event is needed, because the first one still carries its veto.
  wxCloseEvent event(wxEVT_CLOSE_WINDOW);
  event.SetCanVeto(true);
  // Afterwards the document pointer is dangling, so the manager is asked instead.
  EXPECT_TRUE(document->CloseAllViews(event));
  // The last view took the document with it.
  EXPECT_EQ(CountTemplateDocuments(manager, nullptr), 0u);
}

}  // namespace
