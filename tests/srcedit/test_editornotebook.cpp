// The editor notebook and its page splitters: the page limit, the tab texts and their order,
// moving between pages, the search over all pages, Save As, and the splitter's views and bars.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/docview.h>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "filesystem/fs_test_util.h"
#include "helpers/event_pump.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/editorframe.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorsplitter.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

// Drives a real editor frame on the display through menu commands, direct calls, drops and
// simulated mouse input, then checks pages, tab texts, menus, tree and files on disk. The fixture
// keeps the frame, its notebook and the options they share. A test first calls Make with the
// layout bits it needs, then acts and compares. Results that arrive through the event loop are
// awaited with PumpUntil, and dialogs are answered by a ModalAnswer that must exist before the
// call that opens them. TearDown takes the frame down again, so that no window outlives its test.
PVX_WX_TEST_APP();

namespace {

using pvx_test::ModalAnswer;
using pvx_test::PumpUntil;

// There is no SetUp, because the layout bits differ from test to test. Until Make has run, frame
// and notebook are null, so it has to come first in a test body.
class NotebookTest : public ::testing::Test {
 protected:
  // A frame of the notebook layout with the given notebook and splitter bits.
  void Make(int notebookBits, int splitterBits = 5, int frameBits = 0x76) {
    // With the default frame bits the frame gets a notebook, a menu bar and a file tree, all of
    // which the tests use. The name "untitled.txt" is the one a fresh page bears, and the test's
    // temporary folder is the default folder.
    options = wxSourceEditorOptions(3, splitterBits, notebookBits, frameBits, 0, "untitled.txt",
                                    dir.path(), "All files (*)|*");
    // The menus are chosen before the frame adopts the options, since AdoptOptions is the step
    // that hands this setup to the frame.
    options.GetMenuManager()->PresetForNotebookFrame();
    frame = new wxSourceEditorFrame(nullptr, wxID_ANY, "Editor", wxPoint(10, 10), wxSize(800, 600));
    frame->AdoptOptions(options);
    frame->Show();
    notebook = frame->GetEditorNotebook();
    // The simulator and hit tests work on screen positions, so a test may go on only once the
    // window is really on screen.
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
  }
  // Runs after a failed assertion as well, when Make may not have created a frame; hence the null
  // check.
  void TearDown() override {
    // The Save As test installs a hook that refers to one of its local variables. That variable is
    // gone by now, so the hooks go back to their defaults before anything else runs.
    GetSourceEditorHooks() = wxSourceEditorHooks();
    if (frame) {
      // Handlers bound by a test may refer to its locals too, so sending is turned off before the
      // frame is destroyed.
      frame->SetSendEvents(false);
      frame->Destroy();
    }
    // Destroy only queues a top-level window for deletion. The loop must run until the list is
    // empty, or the next test would start with this frame still alive.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
    wxTheApp->ProcessPendingEvents();
    // Clear acts on whichever selection is active. It is switched to the primary selection for
    // this one call and then back, so later tests use the ordinary clipboard again.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    pvx_test::write_file(path, text);
    return path;
  }
  std::vector<wxString> Tabs() {
    std::vector<wxString> tabs;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) tabs.push_back(notebook->GetPageText(i));
    return tabs;
  }
  // ProcessEvent runs the handlers before it returns, so a test can check the outcome on its next
  // line without pumping events.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
  }

  pvx_test::TempDir dir;
  // The frame works on the same data as this copy: a file opened in the notebook shows up in
  // options.GetFileHistory().
  wxSourceEditorOptions options;
  // Owned by the toolkit, so it goes through Destroy and is not deleted here. The notebook is a
  // child window of the frame and dies with it.
  wxSourceEditorFrame* frame = nullptr;
  wxSourceEditorNotebook* notebook = nullptr;
};

TEST_F(NotebookTest, TheNotebookHoldsAtMostItsPageLimit) {
  Make(13);
  notebook->SetMaxPages(5);
  // The frame already starts with one page, so the four made here, p1 to p4, reach the limit of 5
  // exactly.
  for (int i = 1; i < 5; ++i) ASSERT_TRUE(notebook->NewPage(wxString::Format("p%d", i)));
  EXPECT_EQ(5u, notebook->GetPageCount());
  // The refusal opens a message box. Without this object in place the box would wait for a user
  // and the test would hang.
  ModalAnswer ok(wxID_OK);
  EXPECT_FALSE(notebook->NewPage("p6"));
  EXPECT_EQ(1, ok.count);
  EXPECT_EQ("Too many pages opened", ok.lastCaption);
  EXPECT_EQ(5u, notebook->GetPageCount());
}

TEST_F(NotebookTest, TabsAreNamedAfterTheirDocumentsAndKeptInOrder) {
  Make(13 | STE_NOTEBOOK_SORTED);
  // The first load takes the place of the untouched starting page, which is why four files give
  // four tabs and not five.
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("b", "b"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("a", "a"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("c", "c"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("B", "B"))));
  // The order goes by character code: "B" is 66 and "a" is 97, so the capital comes first. Page 1
  // is therefore the file "a".
  EXPECT_EQ((std::vector<wxString>{"B", "a", "b", "c"}), Tabs());
  // A modified page sorts as if its star were not there.
  wxSourceEditor* a = notebook->GetEditor(1);
  ASSERT_EQ("a", a->GetFileName().GetFullName());
  a->MarkDirty();
  EXPECT_EQ((std::vector<wxString>{"B", "a*", "b", "c"}), Tabs());
  // Read only, modified, an ampersand doubled.
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("x&y.txt", "z"))));
  // Without an index GetEditor gives the selected page's editor, and a load selects the page it
  // fills.
  wxSourceEditor* amp = notebook->GetEditor();
  amp->SetEditable(false);
  amp->MarkDirty();
  // wxWidgets reads a single ampersand in a label as a shortcut mark, so the name doubles it. The
  // live tab must show the same text as the name made directly from the editor.
  EXPECT_EQ("x&&y.txt [Read only]*", wxSourceEditorNotebook::MakePageName(amp));
  EXPECT_EQ("x&&y.txt [Read only]*", notebook->GetPageText(notebook->GetSelection()));
}

TEST_F(NotebookTest, PreviousAndNextWrapAndTheLastPageClosedLeavesAnEmptyOne) {
  Make(5);  // without 0x08: never empty
  notebook->NewPage("two");
  notebook->NewPage("three");
  ASSERT_EQ(3u, notebook->GetPageCount());
  // The newest page, index 2, is selected, so Next wraps to 0 and Previous then wraps back to 2.
  Command(ID_SREDIT_NEXT_PAGE);
  EXPECT_EQ(0, notebook->GetSelection());
  Command(ID_SREDIT_PREVIOUS_PAGE);
  EXPECT_EQ(2, notebook->GetSelection());
  // The Goto page submenu of the notebook's pop-up lists the pages.
  wxMenu* popup = options.EnsureNotebookPopupMenu();
  ASSERT_TRUE(popup);
  notebook->RefreshCommandStates(popup, nullptr, nullptr);
  wxMenu* gotoMenu = popup->FindItem(ID_SREDIT_MENU_GOTO_PAGE)->GetSubMenu();
  ASSERT_EQ(3u, gotoMenu->GetMenuItemCount());
  // Menu labels count from 1 while ids count from 0: page index 2 has id 233 + 2 = 235 and the
  // label " 3 : three".
  EXPECT_EQ(" 3 : three", gotoMenu->FindItem(233 + 2)->GetItemLabelText());
  EXPECT_TRUE(gotoMenu->IsChecked(233 + 2));
  Command(233);
  EXPECT_EQ(0, notebook->GetSelection());
  // Ids from 1233 on close a page by index, so 1234 closes page 1 and leaves two of the three.
  Command(1233 + 1);
  EXPECT_EQ(2u, notebook->GetPageCount());
  // Closing the rest would leave nothing, which these bits do not permit, so a fresh page with the
  // default name takes their place.
  EXPECT_TRUE(notebook->CloseAllPages(true));
  ASSERT_EQ(1u, notebook->GetPageCount());
  EXPECT_EQ("untitled.txt", notebook->GetPageText(0));
}

TEST_F(NotebookTest, FindNextGoesOnOverTheOtherPagesAndReplaceAllCountsDocuments) {
  Make(13);
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("one", "apple pie\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("two", "no fruit\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("three", "an apple\n"))));
  notebook->SetSelection(1);
  // Forward without wrap: from page 1 on to page 2, then the pages before.
  const int flags = SREDIT_FIND_DOWN | SREDIT_FIND_ALLDOCS;
  // The start position counts in the selected page only. "no fruit" has no match, so the search
  // moves on to page 2, where "an apple" has it at offset 3; the result is an offset in the page
  // that is then selected.
  EXPECT_EQ(3, notebook->FindString("apple", 0, flags, 3));
  EXPECT_EQ(2, notebook->GetSelection());
  // Starting at the end of page 2 skips the match already found there. The search carries on at
  // page 0 and finds "apple" at offset 0.
  EXPECT_EQ(0, notebook->FindString("apple", notebook->GetEditor()->GetLength(), flags, 3));
  EXPECT_EQ(0, notebook->GetSelection());
  EXPECT_EQ(-1, notebook->FindString("cherry", 0, flags, 3));

  int documents = -1;
  // One match each in pages 0 and 2 gives two replacements in two documents; page 1 has no match
  // and is not counted.
  EXPECT_EQ(2, notebook->ReplaceAllStrings("apple", "pear", flags, &documents));
  EXPECT_EQ(2, documents);
  EXPECT_EQ("pear pie\n", notebook->GetEditor(0)->GetText());
  // Replacing a text by itself counts as no replacement, though "pear" is present twice. The
  // document count is written as 0 and does not keep its earlier 2.
  EXPECT_EQ(0, notebook->ReplaceAllStrings("pear", "pear", flags, &documents));
  EXPECT_EQ(0, documents);

  // The same through a find dialog's event over all documents.
  wxFindDialogEvent event(wxEVT_FIND_REPLACE_ALL, wxID_ANY);
  event.SetFindString("pear");
  event.SetReplaceString("plum");
  event.SetFlags(flags);
  ModalAnswer ok(wxID_OK);
  notebook->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(1, ok.count);
  EXPECT_EQ("Replaced 2 occurances of\n'pear' with 'plum'\nin 2 documents.", ok.lastMessage);
}

TEST_F(NotebookTest, SaveAsOfASavedPageAddsAPageForTheNewFile) {
  Make(13);
  const std::string first = Write("first.txt", "text\n");
  ASSERT_TRUE(notebook->LoadFile(wxFileName(first)));
  wxString answer;
  GetSourceEditorHooks().chooseSaveFile = [&](wxWindow*, const wxString&, const wxString&,
                                              const wxString&, const wxString&, wxString* path,
                                              wxString* encoding, bool* mark) {
    // An empty answer plays the part of Cancel: it returns false and leaves the output values
    // alone. The lambda holds answer by reference, so setting the variable later changes what the
    // next command gets.
    if (answer.empty()) return false;
    *path = answer;
    *encoding = "UTF-8";
    *mark = false;
    return true;
  };
  // Cancelled: nothing changes.
  Command(wxID_SAVEAS);
  EXPECT_EQ(1u, notebook->GetPageCount());
  // Another name: a new page for the copy, the first page still on its file.
  answer = wxString::FromUTF8(dir.file("second.txt"));
  Command(wxID_SAVEAS);
  ASSERT_EQ(2u, notebook->GetPageCount());
  EXPECT_EQ("text\n", pvx_test::read_file(dir.file("second.txt")));
  EXPECT_EQ("first.txt", notebook->GetEditor(0)->GetFileName().GetFullName());
  EXPECT_EQ("second.txt", notebook->GetEditor(1)->GetFileName().GetFullName());
  // The same name: the first page only takes the new disk time.
  notebook->SetSelection(0);
  answer = wxString::FromUTF8(first);
  Command(wxID_SAVEAS);
  EXPECT_EQ(2u, notebook->GetPageCount());
  EXPECT_EQ("text\n", pvx_test::read_file(first));
}

TEST_F(NotebookTest, ASplitterWithoutItsOwnBarsLeavesTheEditorItsOwn) {
  Make(13, 1);  // no split scroll bars
  wxSourceEditorSplitter* splitter = notebook->GetEditorSplitter();
  ASSERT_TRUE(splitter);
  EXPECT_FALSE(splitter->GetVerticalBar());
  EXPECT_FALSE(splitter->GetSplitButton(1));
  // Only the bars and buttons depend on the missing bit; splitting from code still works.
  ASSERT_TRUE(splitter->SplitVertically(0));
  EXPECT_EQ(wxSPLIT_VERTICAL, splitter->GetSplitMode());
  ASSERT_TRUE(splitter->Unsplit());
  EXPECT_FALSE(splitter->IsSplit());
}

TEST_F(NotebookTest, SplitViewsFollowTheCommandsAndTheFirstViewMayGoFirst) {
  Make(13);
  wxString text;
  for (int i = 0; i < 100; ++i) text += wxString::Format("row %d\n", i);
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("rows.txt", std::string(text.utf8_str())))));
  wxSourceEditorSplitter* splitter = notebook->GetEditorSplitter();
  wxSourceEditor* first = splitter->GetEditor1();
  // The long text shows the splitter's own vertical bar with its button.
  ASSERT_TRUE(PumpUntil([&] {
    return splitter->GetVerticalBar() && splitter->GetVerticalBar()->IsShown() &&
           splitter->GetSplitButton(1)->IsShown();
  }));
  wxMenuBar* bar = frame->GetMenuBar();
  EXPECT_TRUE(bar->IsChecked(ID_SREDIT_UNSPLIT));
  first->GotoLine(40);
  Command(ID_SREDIT_SPLIT_VERTICAL);
  ASSERT_TRUE(splitter->IsSplit());
  // Once split, the splitter has no bar of its own and the getter gives null; after the unsplit
  // below it gives a bar again.
  EXPECT_FALSE(splitter->GetVerticalBar());
  EXPECT_TRUE(bar->IsChecked(ID_SREDIT_SPLIT_VERTICAL));
  wxSourceEditor* second = splitter->GetEditor2();
  EXPECT_EQ(first->GetCurrentPos(), second->GetCurrentPos());
  // Splitting the other way keeps both views.
  Command(ID_SREDIT_SPLIT_HORIZONTAL);
  EXPECT_EQ(wxSPLIT_HORIZONTAL, splitter->GetSplitMode());
  EXPECT_EQ(second, splitter->GetEditor2());
  EXPECT_TRUE(bar->IsChecked(ID_SREDIT_SPLIT_HORIZONTAL));
  // The toolkit's own unsplit that removes the first view makes the second the first.
  splitter->wxSplitterWindow::Unsplit(first);
  EXPECT_EQ(second, splitter->GetEditor1());
  EXPECT_FALSE(splitter->GetEditor2());
  EXPECT_TRUE(splitter->GetVerticalBar());
  EXPECT_TRUE(bar->IsChecked(ID_SREDIT_UNSPLIT));
  // A short text hides the bar and its button again.
  second->SetText("short\n");
  ASSERT_TRUE(PumpUntil([&] { return !splitter->GetVerticalBar()->IsShown(); }));
  EXPECT_FALSE(splitter->GetSplitButton(1)->IsShown());
}

TEST_F(NotebookTest, AReleaseNearTheEditorsEdgeDoesNotSplit) {
  Make(13);
  wxString text;
  for (int i = 0; i < 100; ++i) text += "some line of text to make the view scroll further on\n";
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("t.txt", std::string(text.utf8_str())))));
  wxSourceEditorSplitter* splitter = notebook->GetEditorSplitter();
  wxWindow* button = nullptr;
  // The lines are long enough to need horizontal scrolling, which brings up the second button. The
  // pointer is fetched anew on each try because it may still be null.
  ASSERT_TRUE(PumpUntil([&] {
    button = splitter->GetSplitButton(2);
    return button && button->IsShownOnScreen();
  }));
  wxSourceEditor* editor = splitter->GetEditor1();
  // Read before the drag starts, since the period is 0 while it lasts; the last check compares
  // against this value.
  const int period = editor->GetCaretPeriod();
  wxUIActionSimulator sim;
  const wxPoint start = button->ClientToScreen(wxPoint(2, button->GetSize().y / 2));
  const wxRect rect = editor->GetScreenRect();
  // Only 5 pixels inside the editor's left edge, at half its height: within the editor, yet too
  // close to the edge to make a split.
  const wxPoint end(rect.x + 5, rect.y + rect.height / 2);
  sim.MouseMove(start);
  // Simulated moves reach the window through the display's event queue. Pressing before the
  // pointer has arrived would hit whatever lies at the old position.
  PumpUntil([&] { return wxGetMousePosition() == start; });
  sim.MouseDown();
  ASSERT_TRUE(PumpUntil([&] { return splitter->GetDragMode() == 2; }));
  // While dragging the caret does not blink.
  EXPECT_EQ(0, editor->GetCaretPeriod());
  sim.MouseMove(end);
  PumpUntil([&] { return wxGetMousePosition() == end; });
  sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return splitter->GetDragMode() == 0; }));
  EXPECT_FALSE(splitter->IsSplit());
  EXPECT_EQ(period, editor->GetCaretPeriod());
}

TEST_F(NotebookTest, ASavedUnderAnotherNamePageMovesInTheTree) {
  Make(13);
  pvx_test::system_bounded("mkdir -p " + pvx_test::shell_quote(dir.file("other")));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("moved.txt", "m\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("stays.txt", "s\n"))));
  wxSourceEditor* editor = notebook->GetEditor(0);
  editor->SetFileName(wxFileName(wxString::FromUTF8(dir.file("other/moved.txt"))));
  wxTreeCtrl* tree = frame->GetFileTreeCtrl();
  wxArrayString oldPath, newPath;
  // Tree paths run from the root item through the folder's full path to the file name. The two
  // folders are thus siblings in the tree, even though one lies inside the other on disk.
  for (const wxString& part :
       {wxString("Opened files"), wxString::FromUTF8(dir.path()), wxString("moved.txt")})
    oldPath.Add(part);
  for (const wxString& part :
       {wxString("Opened files"), wxString::FromUTF8(dir.file("other")), wxString("moved.txt")})
    newPath.Add(part);
  // STE_TREE_FIND only looks and inserts nothing; otherwise this check would create the very item
  // it expects to be absent.
  EXPECT_FALSE(FindOrInsertTreeItem(tree, oldPath, STE_TREE_FIND).IsOk());
  EXPECT_TRUE(FindOrInsertTreeItem(tree, newPath, STE_TREE_FIND).IsOk());
  // The old folder still holds the other file; closing it empties and drops the folder.
  notebook->ClosePage(1, false);
  // Taking off index 2, the file name, leaves a path that ends at the old folder, so the next
  // lookup asks for the folder itself.
  oldPath.RemoveAt(2);
  EXPECT_FALSE(FindOrInsertTreeItem(tree, oldPath, STE_TREE_FIND).IsOk());
  wxArrayString top;
  top.Add("Opened files");
  EXPECT_TRUE(FindOrInsertTreeItem(tree, top, STE_TREE_FIND).IsOk());
}

TEST_F(NotebookTest, DroppedFilesOpenAsPagesOrTheFirstInASingleEditor) {
  Make(13);
  wxArrayString names;
  for (const char* name : {"d1", "d2", "d3"}) names.Add(wxString::FromUTF8(Write(name, name)));
  wxSourceEditorFrameFileDropTarget target(frame);
  {
    // Answers any dialog the drop may raise, so that none can block the test. The number of
    // dialogs is not checked.
    ModalAnswer quiet(wxID_OK);
    EXPECT_TRUE(target.OnDropFiles(0, 0, names));
  }
  EXPECT_EQ(3u, notebook->GetPageCount());
  frame->SetSendEvents(false);
  frame->Destroy();
  PumpUntil([] { return wxTopLevelWindows.empty(); });
  // The single-editor layout opens only the first.
  options = wxSourceEditorOptions(3, 5, 13, 0x71, 0, "untitled.txt", dir.path(), "*");
  frame = new wxSourceEditorFrame(nullptr, wxID_ANY, "Single");
  frame->AdoptOptions(options);
  frame->Show();
  ASSERT_FALSE(frame->GetEditorNotebook());
  wxSourceEditorFrameFileDropTarget single(frame);
  EXPECT_TRUE(single.OnDropFiles(0, 0, names));
  // Each file contains its own name, so the text alone tells which one was opened.
  EXPECT_EQ("d1", frame->GetEditor()->GetText());
  EXPECT_FALSE(single.OnDropFiles(0, 0, wxArrayString()));
}

TEST_F(NotebookTest, AMiddleClickOnATabClosesItsPageAndAsksFirst) {
  Make(13);
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("left.txt", "l\n"))));
  ASSERT_TRUE(notebook->LoadFile(wxFileName(Write("right.txt", "r\n"))));
  notebook->GetEditor(0)->MarkDirty();
  // A point inside the first tab's label, as the notebook's own hit test finds it.
  wxPoint onTab(-1, -1);
  // Two points 6 across and 4 down from each other must both hit tab 0, and the click goes midway
  // between them: (4,4) and (10,8) give (7,6). This keeps it off the tab's border. The break ends
  // only the inner loop; the outer one stops because onTab.x is no longer negative.
  for (int y = 4; y < 40 && onTab.x < 0; y += 2)
    for (int x = 4; x < notebook->GetSize().x; x += 2)
      if (notebook->HitTest(wxPoint(x, y)) == 0 && notebook->HitTest(wxPoint(x + 6, y + 4)) == 0) {
        onTab = wxPoint(x + 3, y + 2);
        break;
      }
  ASSERT_GE(onTab.x, 0);
  wxUIActionSimulator sim;
  const wxPoint screen = notebook->ClientToScreen(onTab);
  sim.MouseMove(screen);
  PumpUntil([&] { return wxGetMousePosition() == screen; });
  {
    // Page 0 was marked modified, so closing it asks first. Cancel keeps the page, and No below
    // closes it without saving.
    ModalAnswer cancel(wxID_CANCEL);
    sim.MouseClick(wxMOUSE_BTN_MIDDLE);
    ASSERT_TRUE(PumpUntil([&] { return cancel.count == 1; }));
  }
  EXPECT_EQ(2u, notebook->GetPageCount());
  {
    ModalAnswer no(wxID_NO);
    sim.MouseClick(wxMOUSE_BTN_MIDDLE);
    ASSERT_TRUE(PumpUntil([&] { return notebook->GetPageCount() == 1; }));
  }
  EXPECT_EQ("right.txt", notebook->GetPageText(0));
  // Beside the tabs a middle click closes nothing.
  const wxPoint below =
      notebook->ClientToScreen(wxPoint(notebook->GetSize().x / 2, notebook->GetSize().y / 2));
  sim.MouseMove(below);
  PumpUntil([&] { return wxGetMousePosition() == below; });
  sim.MouseClick(wxMOUSE_BTN_MIDDLE);
  // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
  // before the count is checked.
  pvx_test::PumpFor(200);
  EXPECT_EQ(1u, notebook->GetPageCount());
}

TEST_F(NotebookTest, PasteAsNewPageAndTheRecentFiles) {
  Make(13, 5, 0x76 | STE_FRAME_FILEHISTORY);
  if (wxTheClipboard->Open()) {
    // The clipboard takes over the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject("pasted text"));
    wxTheClipboard->Close();
  }
  Command(ID_SREDIT_PASTE_NEW);
  // Unlike a loaded file, pasted text does not replace the untouched starting page, so there are
  // two pages.
  ASSERT_EQ(2u, notebook->GetPageCount());
  EXPECT_EQ("pasted text", notebook->GetEditor()->GetText());
  EXPECT_FALSE(notebook->GetEditor()->IsModified());

  // Opened files join the recent list under "Open Recent".
  wxFileHistory* history = options.GetFileHistory();
  ASSERT_TRUE(history);
  const std::string path = Write("recent.txt", "r\n");
  ASSERT_TRUE(notebook->LoadFile(wxFileName(path)));
  ASSERT_GE(history->GetCount(), 1u);
  EXPECT_EQ(wxString::FromUTF8(path), history->GetHistoryFile(0));
  // The page is closed first, so that the recent file command has to open the file again and
  // cannot merely select its page. The newest file is entry 0, which wxID_FILE1 stands for.
  notebook->ClosePage(notebook->GetSelection(), false);
  Command(wxID_FILE1);
  EXPECT_EQ("recent.txt", notebook->GetPageText(notebook->GetSelection()));
  // A recent file that is gone says so and stays in the list.
  notebook->ClosePage(notebook->GetSelection(), false);
  pvx_test::system_bounded("rm -f " + pvx_test::shell_quote(path));
  ModalAnswer ok(wxID_OK);
  Command(wxID_FILE1);
  EXPECT_EQ(1, ok.count);
  EXPECT_EQ("Error opening file: '" + wxString::FromUTF8(path) + "'", ok.lastMessage);
  EXPECT_EQ(wxString::FromUTF8(path), history->GetHistoryFile(0));
}

TEST(EditorEventTypesTest, TheComponentsEventsAreMadeInTheirOrder) {
  // wxWidgets numbers new event types upwards as they are made, so comparing neighbours checks the
  // whole order. A failure prints the index of the later one of the pair.
  const wxEventType types[] = {wxEVT_SREDIT_EDITOR_READY,
                               wxEVT_SREDIT_SPLITTER_READY,
                               wxEVT_SREDIT_NOTEBOOK_READY,
                               wxEVT_SREDIT_STATE,
                               wxEVT_SREDIT_FOCUS,
                               wxEVT_SREDIT_CONTEXT_MENU,
                               wxEVT_SREDIT_MARGIN_DOUBLE_CLICK,
                               wxEVT_SREDIT_NEED_EDITOR,
                               wxEVT_SREDIT_NEED_SPLITTER,
                               wxEVT_SREDIT_SPLIT_BUTTON,
                               wxEVT_SREDIT_PAGES_CHANGED,
                               wxEVT_SREDIT_RESERVED};
  for (size_t i = 1; i < WXSIZEOF(types); ++i) EXPECT_LT(types[i - 1], types[i]) << i;
}

TEST_F(NotebookTest, AHostMaySupplyThePagesAndTheirEditors) {
  Make(13);
  int readySplitters = 0;
  bool wrongParent = false;
  wxSourceEditorSplitter* supplied = nullptr;
  // The request travels up from the notebook to the frame, and the handler answers by putting its
  // window into the event. It is bound after Make, so the starting page's splitter was not
  // supplied here.
  frame->Bind(wxEVT_SREDIT_NEED_SPLITTER, [&](wxCommandEvent& event) {
    supplied = new wxSourceEditorSplitter(
        wrongParent ? static_cast<wxWindow*>(frame) : static_cast<wxWindow*>(notebook), wxID_ANY);
    supplied->AdoptOptions(options);
    event.SetEventObject(supplied);
  });
  notebook->Bind(wxEVT_SREDIT_SPLITTER_READY, [&](wxCommandEvent&) { ++readySplitters; });
  ASSERT_TRUE(notebook->NewPage("given.txt"));
  EXPECT_EQ(1, readySplitters);
  EXPECT_EQ(supplied, notebook->GetEditorSplitter());
  // A splitter that is not the notebook's child is refused.
  wrongParent = true;
  // The handler reads wrongParent when it runs, so the same binding now offers a child of the
  // frame. The result is null and the page count stays at 2.
  EXPECT_EQ(nullptr, notebook->CreateSplitter(wxID_ANY));
  EXPECT_EQ(2u, notebook->GetPageCount());
  // The notebook did not take the refused window, so the test removes it itself.
  supplied->Destroy();
}

// A file that does not load stops the list there, and the list says it did not open all.
TEST_F(NotebookTest, LoadingSeveralFilesStopsAtOneThatFailsAndSaysSo) {
  Make(13);
  const std::string big = dir.file("big.txt");
  // truncate sets the length without writing the contents, so a file of 40,000,001 bytes, too big
  // to load, costs almost nothing to make.
  ASSERT_EQ(0, pvx_test::system_bounded("truncate -s 40000001 " + pvx_test::shell_quote(big)));
  wxArrayString names;
  names.Add(wxString::FromUTF8(Write("first.txt", "1\n")));
  names.Add(wxString::FromUTF8(big));
  names.Add(wxString::FromUTF8(Write("last.txt", "3\n")));
  ModalAnswer ok(wxID_OK);
  EXPECT_FALSE(notebook->LoadFiles(&names));
  EXPECT_EQ((std::vector<wxString>{"first.txt"}), Tabs());
  EXPECT_EQ(0, notebook->FindEditorPageByFileName(wxFileName(names[0])));
  // last.txt would load without trouble; its absence shows that the files after the failing one
  // are not tried.
  EXPECT_EQ(-1, notebook->FindEditorPageByFileName(wxFileName(names[2])));
}

}  // namespace
