// The editor window as a user meets it: a frame with the options an editor application gives
// it, files opened as pages, the side bar's tree, a split view of one document, and real keys
// and clicks for closing a page, finding and splitting.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/docview.h>
#include <wx/fdrepdlg.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "filesystem/fs_test_util.h"
#include "editor_fixture.h"
#include "helpers/event_pump.h"
#include "helpers/modal_answer.h"
#include "helpers/popup_driver.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/editorframe.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorsplitter.h"
#include "srcedit/finddialog.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"
#include "support/window_picture.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::ModalAnswer;
using pvx_test::PumpUntil;

class EditorFrameWindowTest : public ::testing::Test {
 protected:
  // The editor's dialogs (the find dialog among them) are laid out by the program's XRC.
  static void SetUpTestSuite() { ASSERT_EQ(pvx_test::LoadEditorDialogLayouts(), ""); }
  void SetUp() override {
    options =
        wxSourceEditorOptions(3, 5, 13, 0xF6, 0x7E, "untitled.txt", dir.path(), "All files (*)|*");
    options.GetMenuManager()->PresetForNotebookFrame();
    frame = new wxSourceEditorFrame(nullptr, wxID_ANY, "Editor", wxPoint(20, 20), wxSize(900, 640));
    frame->Bind(wxEVT_SREDIT_PAGES_CHANGED, [this](wxNotebookEvent& event) {
      ++pagesChanged;
      event.Skip();
    });
    frame->AdoptOptions(options);
    frame->Show();
    notebook = frame->GetEditorNotebook();
    ASSERT_TRUE(notebook);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
  }
  void TearDown() override {
    if (frame) {
      frame->SetSendEvents(false);
      frame->Destroy();
    }
    PumpUntil([] { return wxTopLevelWindows.empty(); });
    wxTheApp->ProcessPendingEvents();
    // A selection made in an editor is offered as the X primary selection;
    // the toolkit keeps that offer past its own exit unless it is taken back.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    pvx_test::write_file(path, text);
    return path;
  }
  // Gives the editor the keyboard and waits for it.
  void Focus(wxSourceEditor* editor) {
    frame->Raise();
    editor->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return editor->HasFocus(); }));
  }

  pvx_test::TempDir dir;
  wxSourceEditorOptions options;
  wxSourceEditorFrame* frame = nullptr;
  wxSourceEditorNotebook* notebook = nullptr;
  int pagesChanged = 0;
};

TEST_F(EditorFrameWindowTest, FilesOpenAsPagesOncePerFileWithTheirTreeAndTitle) {
  const std::string a = Write("a.txt", "alpha\n");
  pvx_test::system_bounded("mkdir -p " + pvx_test::shell_quote(dir.file("sub")));
  const std::string b = Write("sub/b.txt", "beta\n");
  ASSERT_EQ(1u, notebook->GetPageCount());
  // The untouched first page takes the first file.
  ASSERT_TRUE(notebook->LoadFile(wxFileName(a)));
  EXPECT_EQ(1u, notebook->GetPageCount());
  ASSERT_TRUE(notebook->LoadFile(wxFileName(b)));
  EXPECT_EQ(2u, notebook->GetPageCount());
  EXPECT_EQ("b.txt", notebook->GetPageText(1));
  EXPECT_EQ(wxString::FromUTF8(b) + " - Editor", frame->GetTitle());
  // Opening a file again selects its page, modified or not.
  notebook->GetEditor(1)->AppendText("more\n");
  ASSERT_TRUE(PumpUntil([&] { return notebook->GetPageText(1) == "b.txt*"; }));
  EXPECT_EQ(wxString::FromUTF8(b) + "* - Editor", frame->GetTitle());
  ASSERT_TRUE(notebook->LoadFile(wxFileName(a)));
  EXPECT_EQ(0, notebook->GetSelection());
  ASSERT_TRUE(notebook->LoadFile(wxFileName(b)));
  EXPECT_EQ(2u, notebook->GetPageCount());
  EXPECT_EQ(1, notebook->GetSelection());
  EXPECT_EQ("beta\nmore\n", notebook->GetEditor(1)->GetText());

  // The side bar shows both files below their folders.
  wxTreeCtrl* tree = frame->GetFileTreeCtrl();
  ASSERT_TRUE(tree);
  ASSERT_TRUE(frame->GetSidebarSplitter()->IsSplit());
  wxArrayString pathA, pathB;
  pathA.Add("Opened files");
  pathA.Add(wxString::FromUTF8(dir.path()));
  pathA.Add("a.txt");
  pathB.Add("Opened files");
  pathB.Add(wxString::FromUTF8(dir.file("sub")));
  pathB.Add("b.txt");
  ASSERT_TRUE(FindOrInsertTreeItem(tree, pathA, STE_TREE_FIND).IsOk());
  const wxTreeItemId itemB = FindOrInsertTreeItem(tree, pathB, STE_TREE_FIND);
  ASSERT_TRUE(itemB.IsOk());
  // The modified page's item is red, the selected page's bold.
  EXPECT_EQ(*wxRED, tree->GetItemTextColour(itemB));
  EXPECT_TRUE(tree->IsBold(itemB));

  // Ten names at once tell one change of the pages; a folder's "." is no page.
  pagesChanged = 0;
  wxArrayString names;
  for (int i = 0; i < 10; ++i) names.Add(wxString::FromUTF8(Write(std::to_string(i) + ".c", "x")));
  names.Add(wxString::FromUTF8(dir.path()) + "/.");
  names.Add(wxString::FromUTF8(dir.file("new.txt")));
  {
    ModalAnswer quiet(wxID_OK);
    ASSERT_TRUE(notebook->LoadFiles(&names));
  }
  EXPECT_EQ(1, pagesChanged);
  EXPECT_EQ(13u, notebook->GetPageCount());
  // A missing name is a new, empty page of that name.
  EXPECT_EQ("new.txt", notebook->GetPageText(12));
}

// The pop-up menus are built when first opened, not with the window; the
// editor's then shows the states the notebook, the splitter and the editor
// keep (none of which saw the menu before), the keys' texts, and its
// commands work; the notebook's lists the pages.
TEST_F(EditorFrameWindowTest, PopUpMenusAreBuiltOnFirstUseWithTheStatesOfEveryPart) {
  EXPECT_EQ(nullptr, options.GetEditorPopupMenu());
  EXPECT_EQ(nullptr, options.GetNotebookPopupMenu());
  EXPECT_EQ(nullptr, options.GetSplitterPopupMenu());
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("a.txt", "alpha\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("b.txt", "beta\n"))));
  wxSourceEditor* editor = frame->GetEditor();
  ASSERT_TRUE(editor);
  editor->AppendText("more");
  ASSERT_TRUE(frame->GetEditorSplitter()->SplitVertically());
  editor = frame->GetEditor();
  Focus(editor);
  struct Seen {
    bool saveAll = false, undo = false, splitVertically = false, unsplit = true;
    wxString copyLabel;
  } seen;
  {
    pvx_test::PopupDriver driver(editor, [&](wxMenu* menu) {
      seen.saveAll = menu->FindItem(ID_SREDIT_SAVE_ALL) && menu->IsEnabled(ID_SREDIT_SAVE_ALL);
      seen.undo = menu->FindItem(wxID_UNDO) && menu->IsEnabled(wxID_UNDO);
      seen.splitVertically =
          menu->FindItem(ID_SREDIT_SPLIT_VERTICAL) && menu->IsChecked(ID_SREDIT_SPLIT_VERTICAL);
      seen.unsplit = menu->FindItem(ID_SREDIT_UNSPLIT) && menu->IsChecked(ID_SREDIT_UNSPLIT);
      if (wxMenuItem* copy = menu->FindItem(wxID_COPY)) seen.copyLabel = copy->GetItemLabel();
      return int(ID_SREDIT_PREVIOUS_PAGE);
    });
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, editor->GetId(), wxDefaultPosition);
    event.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(1, driver.opened);
  }
  ASSERT_NE(nullptr, options.GetEditorPopupMenu());
  EXPECT_TRUE(seen.saveAll);
  EXPECT_TRUE(seen.undo);
  EXPECT_TRUE(seen.splitVertically);
  EXPECT_FALSE(seen.unsplit);
  EXPECT_NE(wxNOT_FOUND, seen.copyLabel.Find("Ctrl+C")) << seen.copyLabel;
  ASSERT_TRUE(PumpUntil([&] { return notebook->GetSelection() == 0; }));

  wxString pages;
  {
    pvx_test::PopupDriver driver(notebook, [&](wxMenu* menu) {
      if (wxMenuItem* item = menu->FindItem(ID_SREDIT_MENU_GOTO_PAGE))
        for (wxMenuItem* page : item->GetSubMenu()->GetMenuItems())
          pages += page->GetItemLabelText() + "|";
      return int(ID_SREDIT_NEXT_PAGE);
    });
    wxMouseEvent event(wxEVT_RIGHT_UP);
    event.SetEventObject(notebook);
    notebook->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(1, driver.opened);
  }
  EXPECT_TRUE(pages.StartsWith(" 1 : a.txt|") && pages.Contains("| 2 : b.txt")) << pages;
  EXPECT_TRUE(PumpUntil([&] { return notebook->GetSelection() == 1; }));
  frame->GetEditor(1)->DiscardEdits();
}

TEST_F(EditorFrameWindowTest, CtrlWClosesThePageAndAsksFirstWhenItIsModified) {
  const std::string a = Write("a.txt", "alpha\n");
  const std::string b = Write("b.txt", "beta\n");
  ASSERT_TRUE(notebook->LoadFile(wxFileName(a)));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(b)));
  wxSourceEditor* editor = notebook->GetEditor(1);
  Focus(editor);
  wxUIActionSimulator sim;
  sim.Text("typed ");
  ASSERT_TRUE(PumpUntil([&] { return editor->IsModified(); }));
  {
    ModalAnswer cancel(wxID_CANCEL);
    sim.Char('w', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return cancel.count == 1; }));
    EXPECT_EQ("Unsaved changes", cancel.lastCaption);
    pvx_test::PumpFor(100);
  }
  EXPECT_EQ(2u, notebook->GetPageCount());
  {
    ModalAnswer no(wxID_NO);
    sim.Char('w', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return notebook->GetPageCount() == 1; }));
    EXPECT_EQ(1, no.count);
  }
  EXPECT_EQ("beta\n", pvx_test::read_file(b));
  // Unmodified: closed at once. The editor window's notebook may be empty;
  // with no page the editor's commands are off and the title is the window's.
  Focus(notebook->GetEditor(0));
  {
    ModalAnswer none(wxID_CANCEL);
    sim.Char('w', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return notebook->GetPageCount() == 0; }));
    EXPECT_EQ(0, none.count);
  }
  EXPECT_EQ("Editor", frame->GetTitle());
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(wxID_SAVEAS));
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_OPEN));
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_SREDIT_NEXT_PAGE));
  // A new page brings them back.
  wxCommandEvent add(wxEVT_MENU, wxID_NEW);
  frame->GetEventHandler()->ProcessEvent(add);
  EXPECT_EQ(1u, notebook->GetPageCount());
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_SAVEAS));
  EXPECT_EQ("untitled.txt - Editor", frame->GetTitle());
}

TEST_F(EditorFrameWindowTest, ClosingTheFrameAsksOncePerModifiedPageAndCancelKeepsIt) {
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("a.txt", "a\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("b.txt", "b\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("c.txt", "c\n"))));
  notebook->GetEditor(0)->AppendText("x");
  notebook->GetEditor(2)->AppendText("y");
  {
    ModalAnswer cancel(wxID_CANCEL);
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(1, cancel.count);
  }
  EXPECT_FALSE(frame->IsBeingDeleted());
  {
    ModalAnswer no(wxID_NO);
    EXPECT_TRUE(frame->Close());
    EXPECT_EQ(2, no.count);
  }
  frame = nullptr;
}

TEST_F(EditorFrameWindowTest, CtrlFOpensTheFindDialog) {
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("a.txt", "one two\nthree two\n"))));
  wxSourceEditor* editor = notebook->GetEditor();
  editor->GotoPos(0);
  Focus(editor);
  wxUIActionSimulator sim;
  sim.Char('f', wxMOD_CONTROL);
  wxWindow* dialog = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    dialog = wxWindow::FindWindowById(ID_SREDIT_FIND_REPLACE_DIALOG);
    return dialog && dialog->IsShown();
  }));
  dialog->Close();
  ASSERT_TRUE(PumpUntil([&] {
    wxWindow* open = wxWindow::FindWindowById(ID_SREDIT_FIND_REPLACE_DIALOG);
    return !open || !open->IsShown();
  }));
}

TEST_F(EditorFrameWindowTest, F3FindsTheNextMatchAndTheStatusLineFollows) {
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("a.txt", "one two\nthree two\n"))));
  wxSourceEditor* editor = notebook->GetEditor();
  wxUIActionSimulator sim;
  editor->SetFindString("two", false);
  editor->SetFindFlags(SREDIT_FIND_DOWN, false);
  editor->GotoPos(0);
  Focus(editor);
  sim.Char(WXK_F3);
  ASSERT_TRUE(PumpUntil([&] { return editor->GetSelectionStart() == 4; }));
  sim.Char(WXK_F3);
  ASSERT_TRUE(PumpUntil([&] { return editor->GetSelectionStart() == 14; }));
  // The status line follows the caret.
  ASSERT_TRUE(PumpUntil(
      [&] { return frame->GetStatusBar()->GetStatusText(0).StartsWith("Line      2 of      3"); }));
}

TEST_F(EditorFrameWindowTest, DraggingTheSplitButtonShowsTheDocumentTwice) {
  wxString text;
  for (int i = 0; i < 200; ++i) text += wxString::Format("line %d with enough text to scroll\n", i);
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("short.txt", "short\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("long.txt", std::string(text.utf8_str())))));
  wxSourceEditorSplitter* splitter = notebook->GetEditorSplitter();
  ASSERT_TRUE(splitter);
  wxWindow* button = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    button = splitter->GetSplitButton(1);
    return button && button->IsShownOnScreen() && button->GetSize().y > 0;
  }));
  wxSourceEditor* first = splitter->GetEditor1();
  first->GotoLine(20);
  pvx_test::SaveWindowPicture(frame, "editor_window.png");
  // Press the button above the vertical bar and release in the middle of the text.
  wxUIActionSimulator sim;
  const wxPoint start = button->ClientToScreen(wxPoint(button->GetSize().x / 2, 2));
  const wxRect rect = first->GetScreenRect();
  const wxPoint end(rect.x + rect.width / 2, rect.y + rect.height / 2);
  sim.MouseMove(start);
  PumpUntil([&] { return wxGetMousePosition() == start; });
  sim.MouseDown();
  ASSERT_TRUE(PumpUntil([&] { return splitter->GetDragMode() == 1; }));
  sim.MouseMove(wxPoint(start.x, (start.y + end.y) / 2));
  sim.MouseMove(end);
  PumpUntil([&] { return wxGetMousePosition() == end; });
  sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return splitter->IsSplit(); }));
  EXPECT_EQ(wxSPLIT_HORIZONTAL, splitter->GetSplitMode());
  EXPECT_EQ(0, splitter->GetDragMode());
  wxSourceEditor* second = splitter->GetEditor2();
  ASSERT_TRUE(second);
  EXPECT_EQ(first->GetCurrentPos(), second->GetCurrentPos());
  EXPECT_GT(first->GetCaretPeriod(), 0);
  const int line = first->GetFirstVisibleLine();
  EXPECT_TRUE(PumpUntil([&] {
    return second->GetFirstVisibleLine() == first->GetFirstVisibleLine();
  })) << line
      << " " << second->GetFirstVisibleLine();
  // One document twice: typing in one view shows in the other.
  Focus(second);
  sim.Text("xyz");
  ASSERT_TRUE(PumpUntil([&] { return first->GetText().Contains("xyz"); }));
  EXPECT_EQ(first->GetText(), second->GetText());
  EXPECT_TRUE(
      PumpUntil([&] { return notebook->GetPageText(notebook->GetSelection()) == "long.txt*"; }));
  // The window as it looks split, for a reviewer.
  pvx_test::SaveWindowPicture(frame, "editor_window_split.png");
  // Unsplit from the Window menu's command brings the bars back.
  wxCommandEvent unsplit(wxEVT_MENU, ID_SREDIT_UNSPLIT);
  frame->GetEventHandler()->ProcessEvent(unsplit);
  ASSERT_TRUE(PumpUntil([&] { return !splitter->IsSplit(); }));
  EXPECT_FALSE(splitter->GetEditor2());
  EXPECT_TRUE(splitter->GetVerticalBar());
  EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_SREDIT_UNSPLIT));
}

TEST_F(EditorFrameWindowTest, SettingsAreReadBackAndWrittenOnlyWhenTheyChange) {
  wxStringInputStream empty("");
  wxFileConfig config(empty);
  frame->SaveConfig(config, "/wxSourceEditor/Frame/");
  const wxString size = config.Read("/wxSourceEditor/Frame/FrameSize");
  EXPECT_FALSE(size.empty());
  EXPECT_EQ("1", config.Read("/wxSourceEditor/Frame/ShowSidebar"));
  config.Write("/wxSourceEditor/Frame/ShowSidebar", "0");
  config.Write("/wxSourceEditor/Frame/FrameSize", "30,40,700,500");
  frame->LoadConfig(config, "/wxSourceEditor/Frame");
  EXPECT_FALSE(frame->GetSidebarSplitter()->IsSplit());
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_SREDIT_SHOW_SIDEBAR));
  ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == wxSize(700, 500); }));
  // Partly off the screen, the window's place is not kept.
  wxStringInputStream none("");
  wxFileConfig offScreen(none);
  frame->Move(-40, 20);
  ASSERT_TRUE(PumpUntil([&] { return frame->GetPosition().x < 0; }));
  frame->SaveConfig(offScreen, "/wxSourceEditor/Frame");
  EXPECT_FALSE(offScreen.Exists("/wxSourceEditor/Frame/FrameSize"));
  EXPECT_TRUE(offScreen.Exists("/wxSourceEditor/Frame/ShowSidebar"));
}

// The replace dialog over all documents replaces in every page.
TEST_F(EditorFrameWindowTest, ReplaceAllOverAllDocumentsFromTheDialogChangesEveryPage) {
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("one.txt", "red apple\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("two.txt", "no fruit\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("three.txt", "green apple\n"))));
  wxSourceEditor* editor = notebook->GetEditor();
  // The scope the user chose last time: all documents.
  editor->GetFindReplaceData()->SetFlags(SREDIT_FIND_DOWN | SREDIT_FIND_WRAP | SREDIT_FIND_ALLDOCS);
  Focus(editor);
  wxUIActionSimulator sim;
  sim.Char('h', wxMOD_CONTROL);
  wxSourceEditorFindReplacePanel* panel = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    auto* dialog = dynamic_cast<wxSourceEditorFindReplaceDialog*>(
        wxWindow::FindWindowById(ID_SREDIT_FIND_REPLACE_DIALOG));
    panel = dialog ? dialog->GetPanel() : nullptr;
    if (!panel || !dialog->IsShownOnScreen()) return false;
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && (focus == panel->GetFindCombo() || focus->GetParent() == panel->GetFindCombo()))
      return true;
    // Without a window manager the new dialog gets the keyboard once raised.
    dialog->Raise();
    panel->GetFindCombo()->SetFocus();
    return false;
  }));
  auto click = [&](wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    const wxPoint middle(rect.x + rect.width / 2, rect.y + rect.height / 2);
    sim.MouseMove(middle);
    PumpUntil([&] { return wxGetMousePosition() == middle; });
    sim.MouseClick();
  };
  // The texts are set as the dialog's own text events see them; the choices are clicked.
  panel->GetFindCombo()->SetValue("apple");
  panel->GetReplaceCombo()->SetValue("pear");
  wxWindow* replaceAll = panel->FindWindow(ID_SREDIT_REPLACE_ALL_BUTTON);
  ASSERT_TRUE(PumpUntil([&] { return replaceAll->IsEnabled(); }));
  ModalAnswer ok(wxID_OK);
  click(replaceAll);
  ASSERT_TRUE(PumpUntil([&] { return ok.count == 1; }));
  EXPECT_EQ("Replaced 2 occurances of\n'apple' with 'pear'\nin 2 documents.", ok.lastMessage);
  EXPECT_EQ("red pear\n", notebook->GetEditor(0)->GetText());
  EXPECT_EQ("green pear\n", notebook->GetEditor(2)->GetText());
  wxWindow::FindWindowById(ID_SREDIT_FIND_REPLACE_DIALOG)->Close();
}

// Ctrl+Q asks about every modified page and Cancel keeps the window; F11 shows it full screen.
TEST_F(EditorFrameWindowTest, CtrlQAsksAboutTheModifiedPagesAndF11GoesFullScreen) {
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("a.txt", "a\n"))));
  wxSourceEditor* editor = notebook->GetEditor();
  Focus(editor);
  wxUIActionSimulator sim;
  sim.Char(WXK_F11);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsFullScreen(); }));
  sim.Char(WXK_F11);
  ASSERT_TRUE(PumpUntil([&] { return !frame->IsFullScreen(); }));
  sim.Text("x");
  ASSERT_TRUE(PumpUntil([&] { return editor->IsModified(); }));
  {
    ModalAnswer cancel(wxID_CANCEL);
    sim.Char('q', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return cancel.count == 1; }));
  }
  pvx_test::PumpFor(100);
  EXPECT_FALSE(frame->IsBeingDeleted());
  {
    ModalAnswer no(wxID_NO);
    sim.Char('q', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
  }
  EXPECT_EQ("a\n", pvx_test::read_file(dir.file("a.txt")));
  frame = nullptr;
}

// A host's frame keeps its settings in a configuration of its own.
class OwnConfigFrame : public wxSourceEditorFrame {
 public:
  OwnConfigFrame(wxConfigBase* config)
      : wxSourceEditorFrame(nullptr, wxID_ANY, "Own"), m_config(config) {}
  wxConfigBase* GetConfigBase() override { return m_config; }

 private:
  wxConfigBase* m_config;
};

TEST_F(EditorFrameWindowTest, SavePreferencesAndClosingWriteIntoTheHostsConfiguration) {
  // One editor window at a time here, with options of its own.
  frame->SetSendEvents(false);
  frame->Destroy();
  frame = nullptr;
  ASSERT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
  auto fresh = [&] {
    wxSourceEditorOptions made(3, 5, 13, 0xF6, 0x7E, "untitled.txt", dir.path(), "*");
    made.GetMenuManager()->PresetForNotebookFrame();
    return made;
  };
  options = fresh();
  const std::string path = dir.file("srceditor.conf");
  pvx_test::write_file(path, "");
  wxFileConfig config(wxString(), wxString(), wxString::FromUTF8(path), wxString(),
                      wxCONFIG_USE_LOCAL_FILE);
  auto* own = new OwnConfigFrame(&config);
  own->AdoptOptions(options);
  own->Show();
  ASSERT_TRUE(PumpUntil([&] { return own->IsShownOnScreen(); }));
  ASSERT_TRUE(own->GetEditorNotebook()->LoadFile(wxFileName(Write("kept.txt", "k\n"))));
  wxCommandEvent save(wxEVT_MENU, ID_SREDIT_SAVE_PREFERENCES);
  own->GetEventHandler()->ProcessEvent(save);
  const std::string written = pvx_test::read_file(path);
  EXPECT_NE(std::string::npos, written.find("FrameSize=")) << written;
  EXPECT_NE(std::string::npos, written.find("ShowSidebar=1")) << written;
  EXPECT_NE(std::string::npos, written.find("[wxSourceEditor/Preferences]")) << written;
  // Closed, the window leaves its recent files, last folder and find settings there.
  own->SetSendEvents(false);
  own->Close();
  ASSERT_TRUE(PumpUntil([&] { return wxTopLevelWindows.empty(); }));
  EXPECT_TRUE(config.Flush());
  const std::string after = pvx_test::read_file(path);
  EXPECT_NE(std::string::npos, after.find("[wxSourceEditor/RecentFiles]")) << after;
  EXPECT_NE(std::string::npos, after.find("kept.txt")) << after;
  EXPECT_NE(std::string::npos, after.find("[wxSourceEditor/FindReplace]")) << after;
  // The settings are read back by the next window.
  config.Write("/wxSourceEditor/Frame/ShowSidebar", "0");
  wxSourceEditorOptions nextOptions = fresh();
  auto* next = new OwnConfigFrame(&config);
  next->AdoptOptions(nextOptions);
  EXPECT_FALSE(next->GetSidebarSplitter()->IsSplit());
  ASSERT_TRUE(nextOptions.GetFileHistory());
  EXPECT_EQ(1u, nextOptions.GetFileHistory()->GetCount());
  next->SetSendEvents(false);
  next->Destroy();
  ASSERT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
}

}  // namespace
