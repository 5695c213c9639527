// The window list over a notebook of editor pages: one numbered line per page, the three page
// buttons following the selection, Activate and a double click bringing a page to the front,
// Save saving the chosen documents, Close Window(s) closing them from the last, and the
// keyboard: Tab order and Escape.
#include <gtest/gtest.h>

#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <vector>

#include "editor_fixture.h"
#include "filesystem/fs_test_util.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/windowsdialog.h"
#include "support/keyboard_walk.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

enum { LIST = 20096, ACTIVATE = 20097, SAVE = 20098, CLOSE_PAGES = 20099 };

// A notebook of pages as the editor window's is: an editor a page, or a page of something
// else; closing asks to save as the window's close command does.
class PageBook : public wxNotebook, public CSourceEditorPages {
 public:
  explicit PageBook(wxWindow* parent) : wxNotebook(parent, wxID_ANY) {}
  wxSourceEditor* AddEditor(const wxString& path) {
    auto* editor = new wxSourceEditor(this, wxID_ANY);
    editor->SetFileName(wxFileName(path), false);
    AddPage(editor, wxFileName(path).GetName());
    return editor;
  }
  void AddOther(const wxString& text) { AddPage(new wxPanel(this), text); }
  wxSourceEditor* GetEditor(int page) override {
    return dynamic_cast<wxSourceEditor*>(GetPage(static_cast<size_t>(page)));
  }
  bool ClosePage(int page, bool askToSave) override {
    wxSourceEditor* editor = GetEditor(page);
    if (askToSave && editor && editor->AskToSaveModified() == wxCANCEL) return false;
    closed.push_back(page);
    DeletePage(static_cast<size_t>(page));
    return true;
  }
  std::vector<int> closed;
};

wxListBox* List(wxWindow* dialog) { return dynamic_cast<wxListBox*>(dialog->FindWindow(LIST)); }

// Chooses the list's entries as clicks with Ctrl would, with the list's event.
void Choose(wxWindow* dialog, std::initializer_list<int> entries) {
  wxListBox* list = List(dialog);
  list->SetSelection(wxNOT_FOUND);
  for (int entry : entries) list->SetSelection(entry);
  wxCommandEvent event(wxEVT_LISTBOX, LIST);
  event.SetEventObject(list);
  event.SetInt(entries.size() ? *entries.begin() : -1);
  list->GetEventHandler()->ProcessEvent(event);
}

bool Enabled(wxWindow* dialog, int id) { return dialog->FindWindow(id)->IsEnabled(); }

class WindowsDialogTest : public pvx_test::EditorDialogTest {
 protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    // Wide enough for a dozen tabs.
    frame->SetSize(wxSize(1260, 500));
    book = new PageBook(frame);
    sizer->Add(book, 1, wxEXPAND);
    frame->Layout();
  }
  // Runs the dialog over the book with the action inside it.
  void Run(const std::function<void(wxDialog*)>& action) {
    DialogDriver driver;
    driver.Then(action);
    wxSourceEditorWindowsDialog dialog(book, "Windows");
    EXPECT_EQ(driver.shown, 1);
  }
  PageBook* book = nullptr;
};

TEST_F(WindowsDialogTest, EveryPageHasANumberedLine) {
  for (int i = 1; i <= 12; ++i) {
    if (i == 3)
      book->AddOther("Hex view");
    else
      book->AddEditor(wxString::Format("/work/page%d.txt", i));
  }
  book->SetSelection(6);
  wxArrayString lines, selected;
  Run([&](wxDialog* dialog) {
    lines = List(dialog)->GetStrings();
    wxArrayInt chosen;
    List(dialog)->GetSelections(chosen);
    for (int i : chosen) selected.Add(lines[i]);
    dialog->EndModal(wxID_CANCEL);
  });
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "  1 : /work/page1.txt");
  EXPECT_EQ(lines[2], "  3 : Hex view");
  EXPECT_EQ(lines[6], "  7 : /work/page7.txt");
  EXPECT_EQ(lines[11], " 12 : /work/page12.txt");
  // The current page is chosen when the dialog opens.
  EXPECT_EQ(selected, wxArrayString(1, &lines[6]));
}

TEST_F(WindowsDialogTest, AnEmptyNotebookLeavesOnlyCancel) {
  bool any = true;
  size_t entries = 1;
  Run([&](wxDialog* dialog) {
    entries = List(dialog)->GetCount();
    any = Enabled(dialog, ACTIVATE) || Enabled(dialog, SAVE) || Enabled(dialog, CLOSE_PAGES);
    dialog->EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(entries, 0u);
  EXPECT_FALSE(any);
}

// Activate brings the lowest chosen page to the front; a double click its own page, whatever
// else is chosen.
TEST_F(WindowsDialogTest, ActivateAndADoubleClickBringAPageToTheFront) {
  for (int i = 1; i <= 5; ++i) book->AddEditor(wxString::Format("/work/p%d.c", i));
  book->SetSelection(0);
  Run([&](wxDialog* dialog) {
    Choose(dialog, {3, 1, 4});
    pvx_test::PressButton(dialog, ACTIVATE);
  });
  EXPECT_EQ(book->GetSelection(), 1);
  Run([&](wxDialog* dialog) {
    Choose(dialog, {0, 1});
    wxCommandEvent event(wxEVT_LISTBOX_DCLICK, LIST);
    event.SetEventObject(List(dialog));
    event.SetInt(3);
    List(dialog)->GetEventHandler()->ProcessEvent(event);
  });
  EXPECT_EQ(book->GetSelection(), 3);
}

// Save saves each chosen document, asking for a name only for one never saved; Close
// Window(s) closes the chosen pages from the last, a modified one asking first, and the list
// follows; with nothing chosen the buttons only go grey.
TEST_F(WindowsDialogTest, SaveAndCloseActOnTheChosenPages) {
  pvx_test::TempDir dir;
  const wxString onDisk = wxString::FromUTF8(dir.file("kept.txt"));
  const wxString fresh = wxString::FromUTF8(dir.file("fresh.txt"));
  pvx_test::write_file(dir.file("kept.txt"), "old\n");
  book->AddOther("Other");
  wxSourceEditor* kept = book->AddEditor(onDisk);
  ASSERT_TRUE(kept->LoadFile(wxFileName(onDisk), wxEmptyString, false));
  kept->AppendText("more\n");
  wxSourceEditor* never = book->AddEditor("/nowhere/unnamed.txt");
  never->SetText("new text\n");
  for (int i = 4; i <= 6; ++i) book->AddEditor(wxString::Format("/work/x%d.txt", i));

  int asked = 0;
  wxSourceEditorHooks& hooks = GetSourceEditorHooks();
  const wxSourceEditorHooks previous = hooks;
  hooks.chooseSaveFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&,
                             const wxString&, wxString* path, wxString* encoding, bool* mark) {
    ++asked;
    *path = fresh;
    *encoding = "UTF-8";
    *mark = false;
    return true;
  };
  wxArrayString afterClose;
  bool greyAfter = false;
  Run([&](wxDialog* dialog) {
    Choose(dialog, {0, 1, 2});
    pvx_test::PressButton(dialog, SAVE);
    Choose(dialog, {0, 3, 5});
    pvx_test::PressButton(dialog, CLOSE_PAGES);
    afterClose = List(dialog)->GetStrings();
    pvx_test::PressButton(dialog, SAVE);  // nothing chosen now
    greyAfter =
        !Enabled(dialog, ACTIVATE) && !Enabled(dialog, SAVE) && !Enabled(dialog, CLOSE_PAGES);
    dialog->EndModal(wxID_CANCEL);
  });
  hooks = previous;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pvx_test::read_file(dir.file("kept.txt")), "old\nmore\n");
  EXPECT_EQ(pvx_test::read_file(dir.file("fresh.txt")), "new text\n");
  // The page without an editor is not closed.
  EXPECT_EQ(book->closed, (std::vector<int>{5, 3}));
  ASSERT_EQ(afterClose.size(), 4u);
  EXPECT_EQ(afterClose[0], "  1 : Other");
  EXPECT_EQ(afterClose[3], "  4 : /work/x5.txt");
  EXPECT_TRUE(greyAfter);
}

// The keyboard alone: Tab reaches every control; Escape closes the list and changes nothing.
TEST_F(WindowsDialogTest, TheKeyboardWalksTheListAndEscapeChangesNothing) {
  for (int i = 1; i <= 3; ++i) book->AddEditor(wxString::Format("/work/walk%d.txt", i));
  book->SetSelection(2);
  pvx_test::KeyboardWalk walk;
  bool missed = false;
  Run([&](wxDialog* dialog) {
    EXPECT_TRUE(WaitUntilActive(dialog));
    walk = pvx_test::WalkWithTab(dialog, "srcedit-windows.png");
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
  });
  EXPECT_FALSE(missed);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_EQ(book->GetPageCount(), 3u);
  EXPECT_EQ(book->GetSelection(), 2);
  EXPECT_TRUE(book->closed.empty());
}

}  // namespace
