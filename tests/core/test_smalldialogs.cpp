// The small questions: the line number, the file and folder choosers with
// their controls, the drive choice, the minimum text length, and clearing a
// folder's contents after asking.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "core/smalldialogs.h"
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/native_dialog_answer.h"
#include "helpers/wx_test_app.h"

// Drives the modal questions of the small-dialog functions without a user and checks both the
// values handed back and what each dialog showed. Each test makes its controls on a frame from the
// shared fixture and sets up a scripted answer before the call, because the call blocks in a modal
// dialog until something answers it. The answer's callback inspects or changes the open dialog and
// copies out what it saw, and the checks follow once the call has returned. Cancelled questions
// must leave the caller's value as it was.
PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogAnswer;
using pvx_test::DialogDriver;
using pvx_test::PressButton;
using pvx_test::TempDir;

// Reaches the protected path field of a dialog this code did not create. C++ lets a derived class
// form a pointer to a protected base member only by naming it through itself, and that pointer
// then works on a plain wxDirDialog.
struct DirDialogPath : wxDirDialog {
  static void Set(wxDirDialog* dialog, const wxString& path) {
    wxString wxDirDialogBase::*member = &DirDialogPath::m_path;
    dialog->*member = path;
  }
};

class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "small"); }
  // Destroying the frame also destroys the text controls the tests put on it, so they never delete
  // them.
  void TearDown() override { frame->Destroy(); }
  wxFrame* frame = nullptr;
};

TEST_F(SmallDialogs, AskLineNumber) {
  DialogDriver driver;
  driver.Then([](wxDialog* dialog) {
    EXPECT_EQ(dialog->GetTitle(), "Goto");
    auto* text =
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(3000) /* the text entry dialog's field */);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetValue(), "1");
    text->SetValue("10");
    PressButton(dialog, wxID_OK);
  });
  driver.Then([](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); });
  int line = 0;
  ASSERT_TRUE(AskLineNumber(frame, line, 1, 100));
  EXPECT_EQ(line, 9);
  EXPECT_FALSE(AskLineNumber(frame, line, 1, 100));
  EXPECT_EQ(line, 9);
}

TEST_F(SmallDialogs, AskFileNameFilters) {
  struct Case {
    const char* filter;
    const char* shown;
  } cases[] = {
      {"Text (*.txt)|*.txt", "Text (*.txt)|*.txt"},
      {"*.*", "All Files|*"},
      {"", "All Files|*"},
  };
  for (const Case& c : cases) {
    wxString wildcard;
    // Made anew on each pass, so its count starts at zero and the check below means one dialog per
    // filter.
    DialogAnswer answer(wxID_CANCEL, [&](wxDialog* dialog) {
      auto* files = dynamic_cast<wxFileDialog*>(dialog);
      ASSERT_TRUE(files);
      wildcard = files->GetWildcard();
    });
    wxFileName file("/tmp/a.txt");
    EXPECT_FALSE(AskFileName(frame, file, c.filter, wxFD_OPEN));
    EXPECT_EQ(wildcard, c.shown) << c.filter;
    EXPECT_EQ(answer.count, 1);
  }
}

// A bare file name carries no folder, so the dialog must open in the working directory with the
// name filled in.
TEST_F(SmallDialogs, BrowseFileStartsInTheCurrentFolder) {
  auto* control = new wxTextCtrl(frame, wxID_ANY, "notes.txt");
  wxString folder, name;
  DialogAnswer answer(wxID_CANCEL, [&](wxDialog* dialog) {
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    ASSERT_TRUE(files);
    folder = files->GetDirectory();
    name = files->GetFilename();
  });
  EXPECT_FALSE(BrowseFileIntoControl(frame, control, "", wxFD_OPEN));
  EXPECT_EQ(folder, wxGetCwd());
  EXPECT_EQ(name, "notes.txt");
  EXPECT_EQ(control->GetValue(), "notes.txt");
}

TEST_F(SmallDialogs, BrowseFolderIntoControl) {
  auto* control = new wxTextCtrl(frame, wxID_ANY, "/usr");
  struct Case {
    const char* chosen;
    // The expected text loses a trailing separator, except for the root, where nothing would
    // remain.
    const char* text;
  } cases[] = {{"/var/tmp/", "/var/tmp"}, {"/", "/"}, {"/opt", "/opt"}};
  for (const Case& c : cases) {
    DialogAnswer answer(wxID_OK, [&](wxDialog* dialog) {
      auto* dirs = dynamic_cast<wxDirDialog*>(dialog);
      ASSERT_TRUE(dirs);
      DirDialogPath::Set(dirs, c.chosen);
    });
    ASSERT_TRUE(BrowseFolderIntoControl(frame, control, "Pick"));
    EXPECT_EQ(control->GetValue(), c.text);
  }
  DialogAnswer cancel(wxID_CANCEL);
  EXPECT_FALSE(BrowseFolderIntoControl(frame, control, "Pick"));
  EXPECT_EQ(control->GetValue(), "/opt");
}

// An entry is three fields split by tabs. The second is shown when it has text, otherwise the
// first, and a non-empty third follows in brackets: "E:", empty, "USB" gives "E: [USB]".
TEST_F(SmallDialogs, DriveChoice) {
  EXPECT_EQ(FormatDriveChoice("C:\tSystem\t"), "System");
  EXPECT_EQ(FormatDriveChoice("E:\t\tUSB"), "E: [USB]");
  EXPECT_EQ(FormatDriveChoice("D:\tData\tUSB"), "Data [USB]");

  wxArrayString entries;
  entries.Add("C:\tSystem\t");
  entries.Add("D:\tData\tUSB");
  entries.Add("E:\t\t");
  int initial = -1;
  wxArrayString shown;
  DialogAnswer answer(wxID_OK, [&](wxDialog* dialog) {
    auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
    ASSERT_TRUE(choice);
    initial = choice->GetSelection();
    choice->SetSelection(2);
  });
  // Lower case on purpose: it must still match "D:" and preselect index 1, while the letter
  // returned is the entry's own capital "E".
  wxChar letter = 'd';
  int chosen = -1;
  ASSERT_TRUE(ChooseDriveLetter(frame, "Drive to format", entries, letter, &chosen));
  EXPECT_EQ(initial, 1);
  EXPECT_EQ(letter, 'E');
  EXPECT_EQ(chosen, 2);

  // No letter, or one no entry has, starts on the first entry.
  for (wxChar start : {wxChar(0), wxChar('z')}) {
    // The earlier answer is still in scope here, so the test relies on this newer one taking the
    // dialog.
    DialogAnswer cancel(wxID_CANCEL, [&](wxDialog* dialog) {
      initial = dynamic_cast<wxSingleChoiceDialog*>(dialog)->GetSelection();
    });
    letter = start;
    EXPECT_FALSE(ChooseDriveLetter(frame, "Drive", entries, letter));
    EXPECT_EQ(initial, 0);
    EXPECT_EQ(letter, start);
  }
}

TEST_F(SmallDialogs, ValidateMinTextLength) {
  auto* other = new wxTextCtrl(frame, wxID_ANY, "x");
  auto* text = new wxTextCtrl(frame, wxID_ANY, "ab");
  frame->Show();
  DialogDriver driver;
  // The minimum is inclusive: two characters satisfy 2 without a message, and the same text fails
  // for 3 below.
  EXPECT_TRUE(ValidateMinTextLength(text, 2));
  EXPECT_TRUE(driver.messages.empty());
  // Moves the focus away first, so that finding it on the tested field at the end shows the
  // validation put it there.
  other->SetFocus();
  EXPECT_FALSE(ValidateMinTextLength(text, 3));
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "Please enter at least 3 characters");
  EXPECT_NE(driver.messageStyles[0] & wxICON_ERROR, 0);
  text->SetValue("");
  EXPECT_FALSE(ValidateMinTextLength(text, 1));
  ASSERT_EQ(driver.messages.size(), 2u);
  EXPECT_EQ(driver.messages[1], "Please type text");
  // Focus changes may arrive only through the event loop, so events are pumped for a bounded
  // number of rounds instead of checking at once.
  for (int i = 0; i < 50 && wxWindow::FindFocus() != text; ++i) wxYield();
  EXPECT_EQ(wxWindow::FindFocus(), text);
}

TEST_F(SmallDialogs, ClearFolderAsksAndKeepsLinkedFolders) {
  TempDir dir, outside;
  pvx_test::write_file(outside.file("keep.txt"), "keep");
  const std::string folder = dir.file("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  pvx_test::write_file(folder + "/a.txt", "a");
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
  pvx_test::write_file(folder + "/sub/b.txt", "b");
  // A deletion that followed this link would remove keep.txt in the other folder; only the link
  // itself may go.
  ASSERT_EQ(symlink(outside.path().c_str(), (folder + "/link").c_str()), 0);
  // DirName makes the last component a directory; the plain constructor would take "folder" as a
  // file name.
  const wxFileName name = wxFileName::DirName(wxString::FromUTF8(folder));

  DialogDriver driver;
  driver.messageAnswer = wxID_CANCEL;
  EXPECT_FALSE(ClearFolder(frame, name, true, wxPATH_NATIVE));
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "Delete contents of this folder?\n\n" + wxString::FromUTF8(folder));
  EXPECT_TRUE(pvx_test::exists(folder + "/a.txt"));

  driver.messageAnswer = wxID_OK;
  EXPECT_TRUE(ClearFolder(frame, name, true, wxPATH_NATIVE));
  EXPECT_TRUE(pvx_test::exists(folder));
  EXPECT_FALSE(pvx_test::exists(folder + "/a.txt"));
  EXPECT_FALSE(pvx_test::exists(folder + "/sub"));
  EXPECT_FALSE(pvx_test::exists(folder + "/link"));
  EXPECT_TRUE(pvx_test::exists(outside.file("keep.txt")));

  // Without a folder nothing is touched, and nobody is asked.
  EXPECT_FALSE(ClearFolder(frame, wxFileName(), true, wxPATH_NATIVE));
  // Still the two questions from the cancelled and the confirmed call.
  EXPECT_EQ(driver.messages.size(), 2u);
}

}  // namespace
