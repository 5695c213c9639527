// New folders and zero-filled files, touch, name case and file length from
// the pane, with their dialogs answered as a user would.
#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

#include <wx/datectrl.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "helpers/closing_key.h"
#include "panecmds_fixture.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class PaneFileChangeTest : public PaneCmdsFixture {
 protected:
  static void SetTime(const std::string& path, time_t when) {
    struct utimbuf times {
      when, when
    };
    utime(path.c_str(), &times);
  }
  static off_t Size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
  }
};

// Sets the touch dialog's date and time and presses OK; when the dialog
// refuses them (a box, answered by the next action) it is cancelled.
DialogDriver::Action TouchWith(const wxDateTime& date, const wxString& time) {
  return [date, time](wxDialog* dialog) {
    dynamic_cast<wxDatePickerCtrl*>(dialog->FindWindow("date"))->SetValue(date);
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow("time"))->SetValue(time);
    PressButton(dialog, wxID_OK);
    if (dialog->IsModal()) PressButton(dialog, wxID_CANCEL);
  };
}

// The chosen local date and time goes to every selected entry, folders
// too, "12:30" meaning 12:30:00. A date before 1970 or after early 2038 is
// refused in the dialog with a message, and no file gets another time
// (least of all "now").
TEST_F(PaneFileChangeTest, TouchSetsTheChosenTimeAndRefusesTimesOutOfRange) {
  pvx_test::write_file(L("a.txt"), "a");
  mkdir(L("sub").c_str(), 0755);
  pvx_test::write_file(L("other.txt"), "o");
  for (const char* name : {"a.txt", "sub", "other.txt"}) SetTime(L(name), 1500000000);
  Open();
  Mark({"a.txt", "sub"});
  ASSERT_TRUE(Enabled("touch"));
  const wxDateTime day(15, wxDateTime::Mar, 2021);
  {
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then(TouchWith(day, "12:30"));
    PressOnEach(driver, &boxes);
    Command("touch");
    EXPECT_TRUE(boxes.empty());
  }
  const time_t expected = wxDateTime(15, wxDateTime::Mar, 2021, 12, 30, 0).GetTicks();
  EXPECT_EQ(MTime(L("a.txt")), expected);
  EXPECT_EQ(MTime(L("sub")), expected);
  EXPECT_EQ(MTime(L("other.txt")), 1500000000);

  for (const wxDateTime& date :
       {wxDateTime(31, wxDateTime::Dec, 1960), wxDateTime(1, wxDateTime::Jan, 2040)}) {
    SCOPED_TRACE(date.FormatISODate().ToStdString());
    Reread();
    Mark({"other.txt"});
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then(TouchWith(date, "10:00:00"));
    PressOnEach(driver, &boxes);
    Command("touch");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].StartsWith("Invalid date")) << boxes[0];
    EXPECT_EQ(MTime(L("other.txt")), 1500000000);
  }

  // A time that is no time is refused the same way.
  Mark({"other.txt"});
  DialogDriver driver;
  std::vector<wxString> boxes;
  driver.Then(TouchWith(day, "half past"));
  PressOnEach(driver, &boxes);
  Command("touch");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Invalid time");
  EXPECT_EQ(MTime(L("other.txt")), 1500000000);
}

// Upper case renames every selected entry whose name changes; a name that
// is upper case already is left without a message; a rename onto an
// existing name is refused with the system's reason and the other file is
// untouched (name, bytes and time). Lower case works the same way.
TEST_F(PaneFileChangeTest, ChangeCaseRenamesWithoutReplacingAnotherFile) {
  pvx_test::write_file(L("MiXed.txt"), "mixed");
  pvx_test::write_file(L("DONE.TXT"), "done");
  pvx_test::write_file(L("readme"), "lower");
  pvx_test::write_file(L("README"), "upper");
  SetTime(L("README"), 1400000000);
  mkdir(L("Dir").c_str(), 0755);
  Open();
  Mark({"MiXed.txt", "DONE.TXT", "readme", "Dir"});
  DialogDriver driver;
  std::vector<wxString> boxes;
  int offered = -1;
  driver.Then([&](wxDialog* dialog) {
    auto* combo = dynamic_cast<wxComboBox*>(dialog->FindWindow("combo"));
    offered = combo->GetSelection();
    PressButton(dialog, wxID_OK);
  });
  PressOnEach(driver, &boxes);
  Command("change_case");
  EXPECT_EQ(offered, 1);  // upper
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].StartsWith("Failed to change case of readme:\n")) << boxes[0];
  EXPECT_EQ(fileops_test::ReadTree(left_), (Tree{{"DIR/", ""},
                                                 {"DONE.TXT", "done"},
                                                 {"MIXED.TXT", "mixed"},
                                                 {"README", "upper"},
                                                 {"readme", "lower"}}));
  EXPECT_EQ(MTime(L("README")), 1400000000);

  // The in-place rename uses the same primitive: refused, with the reason,
  // and neither file changes.
  Reread();
  ASSERT_TRUE(pane_->SelectItemByName("readme"));
  {
    DialogDriver driver;
    std::vector<wxString> renameBoxes;
    PressOnEach(driver, &renameBoxes);
    EXPECT_FALSE(pane_->RenameCurrent("README"));
    ASSERT_EQ(renameBoxes.size(), 1u);
    EXPECT_TRUE(renameBoxes[0].StartsWith("Failed to rename ")) << renameBoxes[0];
    EXPECT_NE(renameBoxes[0].Find(":\n"), wxNOT_FOUND);
  }
  EXPECT_EQ(pvx_test::read_file(L("README")), "upper");
  EXPECT_EQ(pvx_test::read_file(L("readme")), "lower");
  EXPECT_EQ(MTime(L("README")), 1400000000);

  Reread();
  Mark({"MIXED.TXT"});
  DialogDriver lower;
  lower.Then([](wxDialog* dialog) {
    dynamic_cast<wxComboBox*>(dialog->FindWindow("combo"))->SetSelection(0);
    PressButton(dialog, wxID_OK);
  });
  Command("change_case");
  EXPECT_EQ(pvx_test::read_file(L("mixed.txt")), "mixed");
}

// The length dialog proposes the first file's size; a longer length adds
// zero bytes, a shorter one cuts the end, with a unit; folders in the
// selection disable the command.
TEST_F(PaneFileChangeTest, ChangeLengthProposesTheSizeAndPadsOrCuts) {
  pvx_test::write_file(L("a.bin"), "0123456789");
  pvx_test::write_file(L("b.bin"), "abc");
  mkdir(L("dir").c_str(), 0755);
  Open();
  Mark({"a.bin", "b.bin"});
  ASSERT_TRUE(Enabled("change_len"));
  wxString proposed;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* number = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit1"));
      proposed = number->GetValue();
      number->SetValue("1.5");
      dynamic_cast<wxComboBox*>(dialog->FindWindow("combo"))->SetSelection(1);  // KB
      PressButton(dialog, wxID_OK);
    });
    Command("change_len");
  }
  EXPECT_EQ(proposed, "10");
  EXPECT_EQ(pvx_test::read_file(L("a.bin")), "0123456789" + std::string(1536 - 10, '\0'));
  EXPECT_EQ(pvx_test::read_file(L("b.bin")), "abc" + std::string(1536 - 3, '\0'));

  Reread();
  Mark({"a.bin"});
  {
    DialogDriver driver;
    driver.Then(Fill("edit1", "4"));
    Command("change_len");
  }
  EXPECT_EQ(pvx_test::read_file(L("a.bin")), "0123");

  Mark({"a.bin", "dir"});
  EXPECT_FALSE(Enabled("change_len"));
  EXPECT_TRUE(Enabled("touch"));
}

// The length dialog names its selection "File:" for one entry and "Files:"
// for more, and shows a size past 32 bits in full; Escape changes nothing.
TEST_F(PaneFileChangeTest, LengthDialogNamesOneFileOrManyAndShowsALargeSizeInFull) {
  const uint64_t big = 5000000000ULL;
  pvx_test::write_file(L("big.bin"), "");
  ASSERT_EQ(truncate(L("big.bin").c_str(), static_cast<off_t>(big)), 0);
  pvx_test::write_file(L("small.bin"), "abc");
  Open();
  const struct {
    std::vector<std::string> marked;
    const char* label;
  } cases[] = {{{"big.bin"}, "File:"}, {{"big.bin", "small.bin"}, "Files:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Reread();
    Mark(c.marked);
    DialogDriver driver;
    wxString label, proposed;
    bool missed = false;
    driver.Then([&](wxDialog* dialog) {
      label = dynamic_cast<wxStaticText*>(dialog->FindWindow("static"))->GetLabel();
      proposed = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit1"))->GetValue();
      pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
    });
    Command("change_len");
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(missed) << "Escape did not end it";
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(proposed, "5000000000");
  }
  struct stat st {};
  ASSERT_EQ(stat(L("big.bin").c_str(), &st), 0);
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), big);
  EXPECT_EQ(pvx_test::read_file(L("small.bin")), "abc");
}

// A new folder is made in the pane's folder and the cursor goes to it; the
// next prompt proposes the name typed before, even after it failed. The
// zero-filled file proposes "zero-filled.bin" of 2560 bytes, then the size
// given last; an existing file is replaced only after Yes to the path
// field's question, and No keeps the dialog open.
TEST_F(PaneFileChangeTest, NewFolderAndZeroFilledFile) {
  Open();
  Focus(pane_);
  {
    DialogDriver driver;
    wxString offered = "unset";
    driver.Then([&](wxDialog* dialog) {
      auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog);
      offered = prompt->GetValue();
      prompt->SetValue("made here");
      PressButton(dialog, wxID_OK);
    });
    Key(WXK_F7);
    ASSERT_EQ(driver.shown, 1);
    EXPECT_EQ(offered, "");
  }
  struct stat st {};
  ASSERT_EQ(stat(L("made here").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  pvx_test::PumpUntil([&] { return pane_->GetCurrentRecordName() == "made here"; }, 5000);
  EXPECT_EQ(pane_->GetCurrentRecordName(), "made here");
  {
    DialogDriver driver;
    std::vector<wxString> boxes;
    wxString offered;
    driver.Then([&](wxDialog* dialog) {
      offered = dynamic_cast<wxTextEntryDialog*>(dialog)->GetValue();
      PressButton(dialog, wxID_OK);
    });
    PressOnEach(driver, &boxes);
    Command("mkdir");
    EXPECT_EQ(offered, "made here");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].StartsWith("Failed to create file made here:\n")) << boxes[0];
  }

  // The size is offered in the largest unit it fills; the user types a
  // number and picks its unit.
  auto zero = [&](const wxString& size, const wxString& unit, std::vector<wxString>* boxes,
                  int answer, wxString* offeredPath, wxString* offeredSize) {
    DialogDriver driver;
    driver.Then([=](wxDialog* dialog) {
      auto* path = dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
      auto* number = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit1"));
      auto* units = dynamic_cast<wxComboBox*>(dialog->FindWindow("combo"));
      *offeredPath = path->GetValue();
      *offeredSize = number->GetValue() + " " + units->GetValue();
      if (!size.empty()) {
        number->SetValue(size);
        units->SetSelection(units->FindString(unit));
      }
      PressButton(dialog, wxID_OK);
      // No to the path field's question keeps the dialog open: the user
      // cancels it then.
      if (dialog->IsModal()) PressButton(dialog, wxID_CANCEL);
    });
    PressOnEach(driver, boxes, answer);
    Command("mkfile_zero");
  };
  wxString path, size;
  std::vector<wxString> boxes;
  zero("", "", &boxes, wxID_YES, &path, &size);
  EXPECT_EQ(path, wxString::FromUTF8(L("zero-filled.bin")));
  EXPECT_EQ(size, "2.5 KB");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(pvx_test::read_file(L("zero-filled.bin")), std::string(2560, '\0'));

  zero("100", "bytes", &boxes, wxID_NO, &path, &size);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The file " + wxString::FromUTF8(L("zero-filled.bin")) +
                          " already exists. Overwrite ?");
  EXPECT_EQ(pvx_test::read_file(L("zero-filled.bin")).size(), 2560u);
  boxes.clear();
  zero("100", "bytes", &boxes, wxID_YES, &path, &size);
  EXPECT_EQ(size, "2.5 KB");  // the last run was cancelled
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(pvx_test::read_file(L("zero-filled.bin")), std::string(100, '\0'));
  boxes.clear();
  zero("1.5", "KB", &boxes, wxID_YES, &path, &size);
  EXPECT_EQ(size, "100 bytes");
  EXPECT_EQ(pvx_test::read_file(L("zero-filled.bin")).size(), 1536u);
  // A size no unit holds in six digits comes back whole after OK with no
  // change.
  boxes.clear();
  zero("123456789", "bytes", &boxes, wxID_YES, &path, &size);
  EXPECT_EQ(size, "1.5 KB");
  boxes.clear();
  zero("", "", &boxes, wxID_YES, &path, &size);
  EXPECT_EQ(size, "117.737568855286 MB");
  struct stat made {};
  ASSERT_EQ(stat(L("zero-filled.bin").c_str(), &made), 0);
  EXPECT_EQ(made.st_size, 123456789);
}

}  // namespace

// A new name typed in place is one name in this folder: a "/" (into a
// subfolder, or with ".." out of the folder), "." or "..", and control
// characters such as a pasted line break are refused with a message, and
// nothing moves. Names with a backslash or a blank are ordinary names here.
TEST_F(PaneFileChangeTest, RenameRefusesPathsAndControlCharacters) {
  pvx_test::write_file(L("notes.txt"), "n");
  mkdir(L("sub").c_str(), 0755);
  Open();
  const Tree before = fileops_test::ReadTree(left_);
  for (const wxString& bad :
       {wxString("sub/moved.txt"), wxString("../out.txt"), wxString("/tmp/abs.txt"),
        wxString("two\nlines"), wxString("tab\there"), wxString(".."), wxString(".")}) {
    Reread();
    ASSERT_TRUE(pane_->SelectItemByName("notes.txt"));
    DialogDriver driver;
    std::vector<wxString> boxes;
    PressOnEach(driver, &boxes);
    EXPECT_FALSE(pane_->RenameCurrent(bad)) << bad;
    ASSERT_EQ(boxes.size(), 1u) << bad;
    EXPECT_NE(boxes[0].Find("cannot be a name"), wxNOT_FOUND) << boxes[0];
    // The box shows the name as the list does, on one line.
    EXPECT_EQ(boxes[0].Find('\n'), wxNOT_FOUND) << boxes[0];
    EXPECT_EQ(fileops_test::ReadTree(left_), before) << bad;
  }
  EXPECT_FALSE(pvx_test::exists(left_ + "/../out.txt"));
  Reread();
  ASSERT_TRUE(pane_->SelectItemByName("notes.txt"));
  EXPECT_TRUE(pane_->RenameCurrent("back\\slash name.txt"));
  EXPECT_EQ(pvx_test::read_file(L("back\\slash name.txt")), "n");
  // The list shows the new name as soon as the events waiting now are
  // handled, not at the refresh timer's next tick.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(pane_->GetCurrentRecordName(), "back\\slash name.txt");
}

// Shift+F4 with a text editor chosen starts it in the pane's folder; an
// editor that does not start is said so by its name.
TEST_F(PaneFileChangeTest, NewTextFileStartsTheChosenEditor) {
  const std::string ran = dir_.file("ran.txt");
  const std::string editor = dir_.file("editor.sh");
  pvx_test::write_file(
      editor, "#!/bin/sh\npwd > '" + ran + ".part'\nmv '" + ran + ".part' '" + ran + "'\n");
  chmod(editor.c_str(), 0755);
  ToolEntry& tool = module_->m_options->tools[TOOL_TEXT_EDITOR];
  tool.enable = 1;
  tool.path = wxString::FromUTF8(editor);
  tool.parameters.clear();
  Open();
  Focus(pane_);
  {
    DialogDriver driver;
    std::vector<wxString> boxes;
    PressOnEach(driver, &boxes);
    Command("mkfile_text");
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? wxString() : boxes[0]);
  }
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pvx_test::exists(ran); }));
  EXPECT_EQ(pvx_test::read_file(ran), left_ + "\n");

  tool.path = wxString::FromUTF8(dir_.file("no such editor"));
  DialogDriver driver;
  std::vector<wxString> boxes;
  PressOnEach(driver, &boxes);
  Command("mkfile_text");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Failed to run " + tool.path);
}
