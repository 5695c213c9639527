/*
 * Drives a document manager without a user: the fixture registers one text template, sends menu
 * and update events straight to the manager, and has message boxes answered and counted by
 * ModalAnswer. Documents are opened from files in a temporary folder and their views activated by
 * hand, since the commands act on the current view. On this base the tests check recent files, the
 * state of Save and Revert, histories kept in an ini file, the history menu, the manager's
 * description of itself, and preview. Windows are destroyed late, so idle processing is run where
 * they must be gone.
 */
#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "filesystem/fs_test_util.h"
#include "helpers/docmanager.h"
#include "helpers/textdocview.h"
#include "modal_answer.h"
#include "text_provider.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::LinesProvider;
using pvx_test::ModalAnswer;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

class PrintableView : public wxTextView {
 public:
  // Builds the frame and its text control itself. The control comes before the provider, which is
  // constructed from it.
  bool OnCreate(wxDocument*, long) override {
    frame = new wxFrame(nullptr, wxID_ANY, "text");
    SetFrame(frame);
    wxTextCtrl* text = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxTE_MULTILINE);
    m_window = text;
    if (printable) SetTextProvider(new LinesProvider(text));
    return true;
  }
  // The frame is still null if OnCreate never ran.
  ~PrintableView() override {
    if (frame) frame->Destroy();
  }
  // The template creates views from their class information, so a test cannot pass a constructor
  // argument. This flag takes its place; OnCreate reads it, so it must be set before the document
  // is opened.
  static bool printable;
  wxFrame* frame = nullptr;
  wxDECLARE_DYNAMIC_CLASS(PrintableView);
};
bool PrintableView::printable = true;
wxIMPLEMENT_DYNAMIC_CLASS(PrintableView, wxTextView);

class DocManager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag is static and keeps its value between tests, so each one starts by resetting it.
    PrintableView::printable = true;
    manager = new wxDocManagerEx;
    // The template registers itself with the manager, which owns and deletes it.
    new wxDocTemplate(manager, "Text", "*.txt", "", "txt", "Text", "TextView",
                      CLASSINFO(wxTextDocument), CLASSINFO(PrintableView));
  }
  void TearDown() override {
    delete manager;
    // Frames given up by their views are only scheduled for deletion; this idle pass deletes them
    // before the next test starts.
    wxTheApp->ProcessIdle();
  }
  // Returns whether the manager handled the command; false means that the event is left for other
  // handlers.
  bool Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    return manager->ProcessEvent(event);
  }
  bool Enabled(int id) {
    wxUpdateUIEvent event(id);
    manager->ProcessEvent(event);
    // Both parts are needed: the first shows that a handler set the state at all, so a command
    // nobody answered for does not count as enabled.
    return event.GetSetEnabled() && event.GetEnabled();
  }
  // Opens a file and makes its view the current one, or returns null if the document cannot be
  // created. The cast relies on the fixture's only template producing wxTextDocument.
  wxTextDocument* Open(const std::string& path) {
    wxDocument* document = manager->CreateDocument(path, wxDOC_SILENT);
    if (document) manager->ActivateView(document->GetFirstView());
    return static_cast<wxTextDocument*>(document);
  }

  ModalAnswer answer{wxID_NO};
  TempDir dir;
  wxDocManagerEx* manager = nullptr;
};

TEST_F(DocManager, RecentFileCommandsOpenTheirFilesAndPassOthersOn) {
  for (const char* name : {"c.txt", "b.txt", "a.txt"}) {
    write_file(dir.file(name), name);
    manager->AddFileToHistory(dir.file(name));  // the newest comes first
  }
  ASSERT_EQ(manager->GetHistoryFilesCount(), 3u);
  // Each opened file moves to the front, so the last id meets every file.
  for (const char* name : {"c.txt", "b.txt", "a.txt"}) {
    // The list runs a, b, c, then c, a, b, then b, c, a, so its third entry is c, b and a in turn.
    EXPECT_TRUE(Command(wxID_FILE1 + 2));
    wxDocument* opened = static_cast<wxDocument*>(manager->GetDocuments().GetLast()->GetData());
    EXPECT_EQ(opened->GetFilename(), wxString(dir.file(name)));
  }
  EXPECT_EQ(manager->GetDocuments().GetCount(), 3u);
  // The list has three entries, so the fourth id belongs to no file and is passed on.
  EXPECT_FALSE(Command(wxID_FILE1 + 3));
  EXPECT_EQ(answer.count, 0);
}

TEST_F(DocManager, ADeadRecentFileMayBeRemovedFromTheList) {
  write_file(dir.file("gone.txt"), "x");
  manager->AddFileToHistory(dir.file("gone.txt"));
  remove(dir.file("gone.txt").c_str());

  answer.answer = wxID_NO;
  // The command counts as handled although the file is gone. The answer No keeps the entry, so the
  // same id can be tried again below with Yes, which removes it.
  EXPECT_TRUE(Command(wxID_FILE1));
  EXPECT_EQ(answer.count, 1);
  EXPECT_TRUE(answer.lastMessage.Contains("cannot be opened"));
  EXPECT_EQ(manager->GetHistoryFilesCount(), 1u);

  answer.answer = wxID_YES;
  EXPECT_TRUE(Command(wxID_FILE1));
  EXPECT_EQ(manager->GetHistoryFilesCount(), 0u);
}

TEST_F(DocManager, SaveAndRevertFollowTheDocumentState) {
  // With no document open, neither command has anything to act on.
  EXPECT_FALSE(Enabled(wxID_SAVE));
  EXPECT_FALSE(Enabled(wxID_REVERT));

  wxDocument* fresh = manager->CreateDocument(wxString(), wxDOC_NEW);
  manager->ActivateView(fresh->GetFirstView());
  EXPECT_TRUE(Enabled(wxID_SAVE)) << "never saved";
  EXPECT_FALSE(Enabled(wxID_REVERT));
  // A change alone is not enough for Revert; the document also needs a file to be read again.
  fresh->Modify(true);
  EXPECT_TRUE(Enabled(wxID_SAVE));
  EXPECT_FALSE(Enabled(wxID_REVERT)) << "nothing to go back to";
  fresh->Modify(false);

  write_file(dir.file("s.txt"), "saved");
  // Opening also activates the new view, so the checks from here on concern this document and no
  // longer the fresh one.
  wxTextDocument* saved = Open(dir.file("s.txt"));
  ASSERT_NE(saved, nullptr);
  EXPECT_FALSE(Enabled(wxID_SAVE));
  EXPECT_FALSE(Enabled(wxID_REVERT));
  saved->Modify(true);
  EXPECT_TRUE(Enabled(wxID_SAVE));
  EXPECT_TRUE(Enabled(wxID_REVERT));
}

TEST_F(DocManager, HistoriesSurviveARestartInTheirOwnGroups) {
  std::string ini = dir.file("settings.ini");
  // This history has its own range of ids from 6000, apart from the manager's, which starts at
  // wxID_FILE1.
  wxFileHistory viewer(9, 6000);
  {
    // The block ends the life of this store before the file is read as text and opened by a second
    // one, so its changes are on disk by then.
    wxFileConfig config(wxString(), wxString(), ini, wxString(), wxCONFIG_USE_LOCAL_FILE);
    manager->AddFileToHistory("/data/one.txt");
    manager->AddFileToHistory("/data/two.txt");
    viewer.AddFileToHistory("/pictures/p.png");
    // Without a name the history goes to the group MRU; a name such as "Image" puts it in a
    // subgroup, so the two lists cannot overwrite each other.
    FileHistoryMenu main(manager->GetFileHistory());
    FileHistoryMenu images(&viewer, "Image");
    SaveFileHistory(main, &config);
    SaveFileHistory(images, &config);
    EXPECT_TRUE(config.GetPath().empty());  // the root
  }
  std::string text = read_file(ini);
  EXPECT_NE(text.find("[MRU]"), std::string::npos);
  EXPECT_NE(text.find("[MRU/Image]"), std::string::npos);

  wxFileConfig config(wxString(), wxString(), ini, wxString(), wxCONFIG_USE_LOCAL_FILE);
  wxFileHistory mainAgain, viewerAgain(9, 6000);
  FileHistoryMenu main(&mainAgain), images(&viewerAgain, "Image");
  LoadFileHistory(main, &config);
  LoadFileHistory(images, &config);
  EXPECT_TRUE(config.GetPath().empty());
  ASSERT_EQ(mainAgain.GetCount(), 2u);
  // "two" was added last and so comes first; loading has to keep that order and not turn it round.
  EXPECT_EQ(mainAgain.GetHistoryFile(0), "/data/two.txt");
  EXPECT_EQ(mainAgain.GetHistoryFile(1), "/data/one.txt");
  ASSERT_EQ(viewerAgain.GetCount(), 1u);
  EXPECT_EQ(viewerAgain.GetHistoryFile(0), "/pictures/p.png");
}

TEST_F(DocManager, HistoryMenuReplacesItsPlaceholderAndIsReleased) {
  struct Case {
    int files;
  } cases[] = {{2}, {0}};
  for (const Case& c : cases) {
    wxFileHistory history(9, wxID_FILE1);
    for (int i = 0; i < c.files; ++i) history.AddFileToHistory(wxString::Format("/f%d", i));
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "menus");
    wxMenuBar* bar = new wxMenuBar;
    wxMenu* file = new wxMenu;
    file->Append(wxID_OPEN, "&Open");
    // This item only marks the place: Attach looks for its id and removes it, even when there are
    // no files to show instead.
    file->Append(wxID_FILE1, "recent");
    bar->Append(file, "&File");
    frame->SetMenuBar(bar);

    FileHistoryMenu holder(&history);
    holder.Attach(bar);
    // The menu is registered with an empty history as well, so files added later can appear in it.
    EXPECT_EQ(history.GetMenus().GetCount(), 1u);
    EXPECT_EQ(bar->FindItem(wxID_FILE1) != nullptr, c.files > 0);
    // Two files give Open, a separator and two entries, 1 + 2 + 1 = 4. With none, only Open
    // remains, without a separator.
    EXPECT_EQ(file->GetMenuItemCount(), 1u + c.files + (c.files > 0 ? 1 : 0));
    // Detaching comes before the frame is destroyed, since the history would otherwise keep a
    // pointer to a deleted menu.
    EXPECT_TRUE(holder.DetachFrame(frame));
    EXPECT_EQ(history.GetMenus().GetCount(), 0u) << c.files;
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  // A bar without the placeholder is left alone.
  wxFileHistory history;
  wxMenuBar bar;
  bar.Append(new wxMenu, "&Edit");
  FileHistoryMenu holder(&history);
  holder.Attach(&bar);
  EXPECT_EQ(history.GetMenus().GetCount(), 0u);
  // Nothing was attached to this bar, so there is nothing to detach and the result is false.
  EXPECT_FALSE(holder.Detach(&bar));
}

TEST_F(DocManager, DescribesItselfAndItsDocuments) {
  wxArrayString lines;
  // The six lines are the current view, a blank, the table heading, one line for the single
  // template, a blank and the heading for open documents.
  EXPECT_EQ(manager->DescribeDocumentManager(lines), 6u);
  EXPECT_EQ(lines[0], "Current view:\t");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Template\tDocument\tView\tCount");
  EXPECT_EQ(lines[3], "Text\twxTextDocument\tPrintableView\t0");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Open documents:\t");

  write_file(dir.file("d.txt"), "text");
  Open(dir.file("d.txt"));
  lines.clear();
  manager->DescribeDocumentManager(lines);
  EXPECT_TRUE(lines[0].StartsWith("Current view:\tPrintableView (d.txt)(wxTextCtrl)")) << lines[0];
  EXPECT_EQ(lines[3], "Text\twxTextDocument\tPrintableView\t1");
  wxArrayString expected;
  expected.Add("Doc class:\twxTextDocument");
  expected.Add("View class:\tPrintableView");
  expected.Add("Frame class:\twxFrame");
  expected.Add("Frame label:\td.txt");
  // The title is still empty here, while the readable name below falls back to the file name.
  expected.Add("GetTitle:\t");
  expected.Add("GetFilename:\t" + wxString(dir.file("d.txt")));
  expected.Add("GetUserReadableName:\td.txt");
  expected.Add("IsModified:\tNo");
  expected.Add("GetDocumentSaved:\tYes");
  expected.Add("GetDocumentName:\tText");
  // The ten lines of the document follow the six fixed ones. The size is asserted first so that
  // the loop cannot index past the end.
  ASSERT_EQ(lines.size(), 6u + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[6 + i], expected[i]);
}

TEST_F(DocManager, PreviewOpensAFrameAndNothingPrintableIsSilent) {
  write_file(dir.file("v.txt"), "shown");
  wxTextDocument* document = Open(dir.file("v.txt"));
  ASSERT_NE(document, nullptr);
  wxPreviewFrame* frame = manager->ShowPreview(document->GetFirstView(), nullptr);
  // Whether a preview can be made depends on the printers of the machine, so both outcomes are
  // accepted, but a missing frame must come with a message.
  if (!frame) {
    EXPECT_TRUE(answer.lastMessage.Contains("print preview needs a printer"));
  } else {
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->GetTitle().empty());
    // The title must not carry the mnemonic mark or the dots of a menu label.
    EXPECT_FALSE(frame->GetTitle().Contains("&"));
    EXPECT_FALSE(frame->GetTitle().Contains("..."));
    frame->Close(true);
    wxTheApp->ProcessIdle();
  }

  // This must come before Open, because the view decides about its provider while it is created.
  PrintableView::printable = false;
  write_file(dir.file("n.txt"), "none");
  wxTextDocument* silent = Open(dir.file("n.txt"));
  // The first half may have shown a message on a machine without a printer, so counting starts
  // again here.
  answer.count = 0;
  EXPECT_EQ(manager->ShowPreview(silent->GetFirstView(), nullptr), nullptr);
  EXPECT_FALSE(manager->PrintView(silent->GetFirstView(), nullptr, false));
  EXPECT_EQ(answer.count, 0);
}

}  // namespace
