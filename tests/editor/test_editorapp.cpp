// The editor application: one page per file (found by its real path), the
// untouched first page reused, read-only and encodings as asked, reports
// with no file behind them, a window with no page activated, the program's
// keys in the editor, the questions at the end, and an end that deletes the
// windows before the application and its settings.
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/sstream.h>
#include <wx/treectrl.h>
#include <wx/wfstream.h>

#include <glib.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "../helpers/modal_answer.h"
#include "editor/editorapp.h"
#include "editor/editorframe.h"
#include "filesystem/fs_test_util.h"
#include "helpers/keys.h"
#include "helpers/wx_test_app.h"
#include "srcedit/editordoc.h"
#include "srcedit/commandids.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorframe.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::ModalAnswer;

class EditorAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = new wxDocManager;
    ASSERT_TRUE(RegisterEditorDocTemplate(manager));
    app = CreateEditorApp(wxFileName(wxString::FromUTF8(dir.file("srceditor.ini"))), nullptr,
                          nullptr);
    ASSERT_NE(nullptr, app);
  }
  void TearDown() override {
    DestroyEditorApp(&app);
    EXPECT_EQ(nullptr, app);
    Pump();
    EXPECT_EQ(0u, manager->GetDocuments().GetCount());
    delete manager;
  }
  void Pump() {
    for (int i = 0; i < 3; ++i) {
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
    }
  }
  std::string File(const std::string& name, const std::string& text) {
    pvx_test::write_file(dir.file(name), text);
    return dir.file(name);
  }
  // The file opened as the program opens it: a stream and its name.
  wxDocument* Open(const std::string& path, bool readOnly = false, int encoding = -1) {
    wxFileInputStream stream(wxString::FromUTF8(path));
    SourceEditorOpenRequest request;
    request.fileName = wxFileName(wxString::FromUTF8(path));
    request.stream = &stream;
    request.readOnly = readOnly;
    request.encoding = encoding;
    return app->OpenFile(request);
  }
  int Pages() {
    SourceEditorFrame* frame = app->GetCurrentFrame();
    return frame && frame->GetEditorNotebook() ? int(frame->GetEditorNotebook()->GetPageCount())
                                               : -1;
  }
  wxSourceEditor* Current() { return app->GetCurrentFrame()->GetEditor(); }

  pvx_test::TempDir dir;
  wxDocManager* manager = nullptr;
  SourceEditorApp* app = nullptr;
};

TEST_F(EditorAppTest, OneWindowOnePagePerFileFoundByItsRealPath) {
  const std::string a = File("a.txt", "alpha\n");
  const std::string b = File("b.txt", "beta\n");
  ASSERT_EQ(0, symlink(a.c_str(), dir.file("link-to-a.txt").c_str()));

  wxDocument* first = Open(a);
  ASSERT_NE(nullptr, first);
  SourceEditorFrame* frame = app->GetCurrentFrame();
  ASSERT_NE(nullptr, frame);
  // The window's untouched first page took the file.
  EXPECT_EQ(1, Pages());
  EXPECT_EQ("alpha\n", Current()->GetText());
  EXPECT_TRUE(frame->IsShown());

  EXPECT_NE(nullptr, Open(b));
  EXPECT_EQ(2, Pages());
  EXPECT_EQ("beta\n", Current()->GetText());

  // The same file again, and through a link: its page, loaded once.
  Current()->AppendText("more");
  wxSourceEditor* pageOfA = frame->GetEditor(0);
  pageOfA->AppendText("edited");
  EXPECT_EQ(first, Open(dir.file("link-to-a.txt")));
  EXPECT_EQ(2, Pages());
  EXPECT_EQ(pageOfA, Current());
  EXPECT_EQ("alpha\nedited", Current()->GetText());
  EXPECT_EQ(frame, app->GetCurrentFrame());
  EXPECT_EQ(1u, app->GetFrames().size());

  // Opened again read-only, the page becomes read-only; editable again after.
  EXPECT_EQ(first, Open(a, true));
  EXPECT_FALSE(Current()->IsEditable());
  EXPECT_EQ(first, Open(a, false));
  EXPECT_TRUE(Current()->IsEditable());
  Current()->DiscardEdits();
  frame->GetEditor(1)->DiscardEdits();
}

// What the toolkit says while a window is built before it is shown (as the
// first F4 builds it), a dozen pages are opened in it and it is drawn: its
// criticals and warnings (a notebook handed less room than its tab row,
// gadgets drawn with negative dimensions).
class ToolkitComplaints {
 public:
  ToolkitComplaints() {
    // The toolkit logs through the structured writer, which a process sets
    // once; the others' messages go on to the default writer.
    static const bool installed = [] {
      g_log_set_writer_func(
          +[](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
            if (s_current && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)))
              for (gsize i = 0; i < count; ++i)
                if (std::string(fields[i].key) == "MESSAGE")
                  s_current->append(static_cast<const char*>(fields[i].value)).append("\n");
            return g_log_writer_default(level, fields, count, nullptr);
          },
          nullptr, nullptr);
      return true;
    }();
    (void)installed;
    s_current = &m_text;
  }
  ~ToolkitComplaints() { s_current = nullptr; }
  const std::string& text() const { return m_text; }

 private:
  static inline std::string* s_current = nullptr;
  std::string m_text;
};

TEST_F(EditorAppTest, AWindowBuiltBeforeItShowsWithADozenPagesDrawsWithoutComplaints) {
  ToolkitComplaints complaints;
  SourceEditorFrame* frame = app->GetFrame();
  ASSERT_NE(nullptr, frame);
  EXPECT_FALSE(frame->IsShown());
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "a-page-with-a-long-name-" + std::to_string(100 + i) + ".txt";
    ASSERT_NE(nullptr, Open(File(name, "page\n"))) << name;
  }
  EXPECT_EQ(12, Pages());
  frame->Show();
  frame->Refresh();
  frame->Update();
  Pump();
  // The tab row scrolls to the first page and back.
  frame->GetEditorNotebook()->SetSelection(0);
  frame->Update();
  frame->GetEditorNotebook()->SetSelection(11);
  frame->Update();
  Pump();
  EXPECT_EQ("", complaints.text());
}

// The window starts without its side bar and builds none; View > Show
// Sidebar then shows the tree of the pages already open, and hides it again.
TEST_F(EditorAppTest, TheSideBarIsBuiltWhenFirstShownWithThePagesOpenBefore) {
  const std::string a = File("a.txt", "alpha\n");
  ASSERT_NE(nullptr, Open(a));
  ASSERT_NE(nullptr, Open(File("b.txt", "beta\n")));
  SourceEditorFrame* frame = app->GetCurrentFrame();
  EXPECT_EQ(nullptr, frame->GetFileTreeCtrl());
  ASSERT_TRUE(frame->GetMenuBar()->FindItem(ID_SREDIT_SHOW_SIDEBAR));
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_SREDIT_SHOW_SIDEBAR));
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_SREDIT_SHOW_SIDEBAR));
  const auto sidebar = [&](bool show) {
    wxCommandEvent event(wxEVT_MENU, ID_SREDIT_SHOW_SIDEBAR);
    event.SetInt(show);
    frame->GetEventHandler()->ProcessEvent(event);
  };
  sidebar(true);
  wxTreeCtrl* tree = frame->GetFileTreeCtrl();
  ASSERT_NE(nullptr, tree);
  EXPECT_TRUE(frame->GetSidebarSplitter()->IsSplit());
  EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_SREDIT_SHOW_SIDEBAR));
  wxFileName folder(wxString::FromUTF8(a));
  folder.Normalize(wxPATH_NORM_LONG | wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  for (const char* name : {"a.txt", "b.txt"}) {
    wxArrayString path;
    path.Add("Opened files");
    path.Add(folder.GetPath());
    path.Add(name);
    EXPECT_TRUE(FindOrInsertTreeItem(tree, path, STE_TREE_FIND).IsOk()) << name;
  }
  sidebar(false);
  EXPECT_FALSE(frame->GetSidebarSplitter()->IsSplit());
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_SREDIT_SHOW_SIDEBAR));
  EXPECT_EQ(tree, frame->GetFileTreeCtrl());
}

TEST_F(EditorAppTest, ANewTextIsAPageInTheFolderAndATouchedPageIsNotReused) {
  wxDocument* made = app->NewFile(STE_PATH_UNIX, wxString::FromUTF8(dir.path()), nullptr);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(1, Pages());
  wxSourceEditor* editor = Current();
  // Saved first into the folder it was made for, as UTF-8.
  EXPECT_EQ(wxString::FromUTF8(dir.path()), editor->GetFileName().GetPath());
  EXPECT_EQ(wxString::FromUTF8(dir.path()),
            editor->GetOptions().GetOption(STE_OPTION_DEFAULT_FILEPATH));
  EXPECT_EQ("UTF-8", editor->GetFileEncoding());
  EXPECT_FALSE(editor->GetDiskTime().IsValid());
  // The window is the new text's view's frame (the command line's run takes
  // it from there).
  ASSERT_NE(nullptr, made->GetFirstView());
  EXPECT_EQ(app->GetCurrentFrame(), made->GetFirstView()->GetFrame());

  editor->AddText("typed");
  EXPECT_NE(nullptr, Open(File("c.txt", "gamma")));
  EXPECT_EQ(2, Pages());
  EXPECT_EQ("typed", app->GetCurrentFrame()->GetEditor(0)->GetText());

  // A second new text is a page of the same window.
  EXPECT_NE(nullptr, app->NewFile(STE_PATH_UNIX, wxString(), nullptr));
  EXPECT_EQ(3, Pages());
  app->GetCurrentFrame()->GetEditor(0)->DiscardEdits();
}

TEST_F(EditorAppTest, EncodingsAsAskedAndReportsWithNoFileBehindThem) {
  // "OEM" leaves the document without an encoding name (the single-byte page).
  ASSERT_NE(nullptr, Open(File("oem.txt", "caf\xe9\n"), false, 3));
  EXPECT_EQ("", Current()->GetFileEncoding());
  ASSERT_NE(nullptr, Open(File("utf8.txt", "caf\xc3\xa9\n"), false, 0));
  EXPECT_EQ("UTF-8", Current()->GetFileEncoding());
  EXPECT_EQ(wxString::FromUTF8("caf\xc3\xa9\n"), Current()->GetText());

  // A report named like a file of the folder is no view of that file: its
  // page has no disk time (a save asks where) and a second report is a page
  // of its own.
  File("MD5", "the user's own file\n");
  for (int i = 0; i < 2; ++i) {
    wxStringInputStream stream(wxString::Format("a.txt: %d\r\n", i));
    SourceEditorOpenRequest request;
    request.fileName = wxFileName(wxString::FromUTF8(dir.path()), "MD5");
    request.stream = &stream;
    request.encoding = 0;
    request.madeText = true;
    ASSERT_NE(nullptr, app->OpenFile(request));
    EXPECT_FALSE(Current()->GetDiskTime().IsValid());
    EXPECT_EQ("MD5", Current()->GetFileName().GetFullName());
    EXPECT_EQ(wxString::Format("a.txt: %d\r\n", i), Current()->GetText());
  }
  EXPECT_EQ(4, Pages());
  EXPECT_EQ("the user's own file\n", pvx_test::read_file(dir.file("MD5")));
}

TEST_F(EditorAppTest, ActivatingAWindowThatShowsNoPageAddsOne) {
  ASSERT_NE(nullptr, Open(File("a.txt", "a")));
  wxSourceEditorNotebook* notebook = app->GetCurrentFrame()->GetEditorNotebook();
  ASSERT_TRUE(notebook->CloseAllPages(false));
  ASSERT_EQ(0, Pages());
  EXPECT_EQ(nullptr, app->GetCurrentFrame()->GetEditor());
  wxDocument* document = app->ActivateEditor(STE_PATH_UNIX, nullptr, wxString());
  ASSERT_NE(nullptr, document);
  EXPECT_EQ(1, Pages());
  EXPECT_NE(nullptr, app->GetCurrentFrame()->GetEditor());
  // With a page, activating gives its document and adds nothing.
  EXPECT_EQ(document, app->ActivateEditor(STE_PATH_UNIX, nullptr, wxString()));
  EXPECT_EQ(1, Pages());
}

TEST_F(EditorAppTest, TheProgramsKeysStandInTheEditorsTable) {
  wxSourceEditorMenuManager* menus = app->GetOptions().GetMenuManager();
  ASSERT_NE(nullptr, menus);
  const wxAcceleratorArray& entries = menus->GetAcceleratorEntries();
  auto commandOf = [&](int flags, int key) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].GetFlags() == flags && entries[i].GetKeyCode() == key)
        return entries[i].GetCommand();
    return -1;
  };
  EXPECT_EQ(wxID_REPLACE, commandOf(wxACCEL_NORMAL, WXK_F4));
  EXPECT_EQ(wxID_NEW, commandOf(wxACCEL_SHIFT, WXK_F4));
  EXPECT_EQ(wxID_EXIT, commandOf(wxACCEL_NORMAL, WXK_F10));
  EXPECT_EQ(wxID_FIND, commandOf(wxACCEL_NORMAL, WXK_F7));
  EXPECT_EQ(wxID_ABOUT, commandOf(wxACCEL_SHIFT, WXK_F1));
  // Each of F4 and Shift+F4 once: no bookmark command left behind them.
  int f4 = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].GetKeyCode() == WXK_F4 &&
        (entries[i].GetFlags() == wxACCEL_NORMAL || entries[i].GetFlags() == wxACCEL_SHIFT))
      ++f4;
  EXPECT_EQ(2, f4);
}

// The host's two commands stand in the View and Window menus with access
// keys of their own; the hex viewer's waits for a file that is on disk.
TEST_F(EditorAppTest, TheHostsCommandsStandInTheMenusWithKeysOfTheirOwn) {
  ASSERT_NE(nullptr, app->NewFile(STE_PATH_UNIX, wxString(), nullptr));
  SourceEditorFrame* frame = app->GetCurrentFrame();
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(nullptr, bar);
  for (int id : {int(ID_SOURCE_EDITOR_HEX_VIEWER), int(ID_SOURCE_EDITOR_NEW_WINDOW)}) {
    wxMenu* menu = nullptr;
    ASSERT_NE(nullptr, bar->FindItem(id, &menu)) << id;
    ASSERT_NE(nullptr, menu);
    std::map<wxChar, wxString> keys;
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->IsSeparator()) continue;
      const wxString label = item->GetItemLabel().BeforeFirst('\t');
      const int at = label.Find('&');
      if (at == wxNOT_FOUND || size_t(at + 1) >= label.length()) continue;
      const wxChar key = wxTolower(label[size_t(at + 1)]);
      EXPECT_EQ(0u, keys.count(key)) << label << " and " << keys[key];
      keys[key] = label;
    }
  }
  wxUpdateUIEvent update(ID_SOURCE_EDITOR_HEX_VIEWER);
  update.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(update);
  EXPECT_FALSE(update.GetEnabled());
  ASSERT_NE(nullptr, Open(File("on-disk.txt", "x")));
  wxUpdateUIEvent again(ID_SOURCE_EDITOR_HEX_VIEWER);
  again.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(again);
  EXPECT_TRUE(again.GetEnabled());
}

TEST_F(EditorAppTest, TheEndAsksOnceAboutModifiedPagesAndCancelKeepsThem) {
  // Nothing modified: no question.
  ASSERT_NE(nullptr, Open(File("a.txt", "a")));
  {
    ModalAnswer answer(wxID_CANCEL);
    EXPECT_TRUE(app->QueryCloseAll(true));
    EXPECT_EQ(0, answer.count);
  }
  ASSERT_NE(nullptr, Open(File("b.txt", "b")));
  Current()->AppendText(" changed");
  {
    // Cancel: false, and the page and its text as they were.
    ModalAnswer answer(wxID_CANCEL);
    EXPECT_FALSE(app->QueryCloseAll(true));
    EXPECT_EQ(1, answer.count);
    EXPECT_EQ("Unsaved changes", answer.lastCaption);
    EXPECT_EQ(2, Pages());
    EXPECT_TRUE(Current()->IsModified());
    EXPECT_EQ("b changed", Current()->GetText());
  }
  {
    // Yes saves it, once asked.
    ModalAnswer answer(wxID_YES);
    EXPECT_TRUE(app->QueryCloseAll(true));
    EXPECT_EQ(1, answer.count);
    EXPECT_EQ("b changed", pvx_test::read_file(dir.file("b.txt")));
  }
  Current()->AppendText("!");
  {
    // No leaves the file.
    ModalAnswer answer(wxID_NO);
    EXPECT_TRUE(app->QueryCloseAll(false));
    EXPECT_EQ(1, answer.count);
    EXPECT_EQ("b changed", pvx_test::read_file(dir.file("b.txt")));
  }
  Current()->DiscardEdits();
}

TEST_F(EditorAppTest, TheEndDeletesEveryWindowBeforeTheApplicationAndItsSettings) {
  ASSERT_NE(nullptr, Open(File("a.txt", "a")));
  // A second window, and the first one asked to go but not yet gone (the
  // toolkit deletes it when next idle, which never comes before the end).
  wxCommandEvent newWindow(wxEVT_MENU, ID_SOURCE_EDITOR_NEW_WINDOW);
  app->GetCurrentFrame()->GetEventHandler()->ProcessEvent(newWindow);
  ASSERT_EQ(2u, app->GetFrames().size());
  app->GetCurrentFrame()->Destroy();
  DestroyEditorApp(&app);
  EXPECT_EQ(nullptr, app);
  // The recent files and the last folder were written as the windows went.
  wxFileConfig written(wxEmptyString, wxEmptyString, wxString::FromUTF8(dir.file("srceditor.ini")),
                       wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  EXPECT_TRUE(written.HasGroup("/wxSourceEditor"))
      << pvx_test::read_file(dir.file("srceditor.ini"));
}

}  // namespace
