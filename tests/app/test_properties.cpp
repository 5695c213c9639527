// The properties of the item under the cursor (Alt+Enter) and of the pane's
// volume (Ctrl+L), reached by the keys a user presses, filled through the
// dialog's own controls and checked on the files.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "support/window_picture.h"
#include "panecmds_fixture.h"
#include "support/dialog_texts.h"
#include "support/gio_caches.h"

PVX_WX_TEST_APP();
// The file's code asks GIO for types: its caches load before our code runs.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

using namespace panecmds_test;
using pvx_test::ListText;

namespace {

class PropertiesTest : public PaneCmdsFixture {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/infodialogs.xrc")));
  }

  static struct stat Stat(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
  }

  // Alt+Enter on the entry of that name, typed into the pane's list.
  void AltEnterOn(const char* name) {
    ASSERT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(name))) << name;
    Focus(pane_);
    pvx_test::PressKey(WXK_RETURN, wxMOD_ALT);
    frames_test::Pump();
  }
};

wxComboBox* Combo(wxDialog* dialog, const char* name) {
  return dynamic_cast<wxComboBox*>(dialog->FindWindow(name));
}

// The access boxes show the mode; a new name, the others' access taken
// away, the execute box cleared and a new time go to the file together,
// and the bits the boxes do not own (set-user-id, the group's and others'
// execute) stay. The dialog's picture is kept.
TEST_F(PropertiesTest, AltEnterChangesNamePermissionsAndTime) {
  pvx_test::write_file(L("tool.sh"), "#!/bin/sh\n");
  ASSERT_EQ(chmod(L("tool.sh").c_str(), 04755), 0);
  Open();
  wxString shown[4];
  bool executeShown = false;
  wxString caption, facts, owner, group;
  DialogDriver driver;
  std::vector<wxString> boxes;
  driver.Then([&](wxDialog* dialog) {
    caption = dialog->GetTitle();
    facts = ListText(dialog, "list0");
    for (int i : {0, 2, 3})
      shown[i] = Combo(dialog, wxString::Format("combo%d", i).c_str())->GetValue();
    auto* execute = dynamic_cast<wxCheckBox*>(dialog->FindWindow("check0"));
    executeShown = execute->GetValue();
    owner = dynamic_cast<wxStaticText*>(dialog->FindWindow("static1"))->GetLabel();
    group = Combo(dialog, "combo1")->GetValue();
    pvx_test::SaveWindowPicture(dialog, "properties-file.png");
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->SetValue("run.sh");
    Combo(dialog, "combo3")->SetSelection(0);
    execute->SetValue(false);
    dynamic_cast<wxCheckBox*>(dialog->FindWindow("check1"))->SetValue(true);
    dynamic_cast<wxDatePickerCtrl*>(dialog->FindWindow("date"))
        ->SetValue(wxDateTime(15, wxDateTime::Mar, 2021));
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow("time"))->SetValue("12:30");
    PressButton(dialog, wxID_OK);
  });
  PressOnEach(driver, &boxes);
  AltEnterOn("tool.sh");
  EXPECT_EQ(caption, "tool.sh Properties");
  EXPECT_NE(facts.Find("Size"), wxNOT_FOUND) << facts;
  EXPECT_EQ(shown[0], "Read & Write");
  EXPECT_EQ(shown[2], "Read");
  EXPECT_EQ(shown[3], "Read");
  EXPECT_TRUE(executeShown);
  // The owner and the group are named as the system names them, with their ids.
  const struct stat before = Stat(L("run.sh"));
  const struct passwd* user = getpwuid(before.st_uid);
  const struct group* grp = getgrgid(before.st_gid);
  const wxString uid = wxString::Format("%u", static_cast<unsigned>(before.st_uid));
  const wxString gid = wxString::Format("%u", static_cast<unsigned>(before.st_gid));
  EXPECT_EQ(owner, user ? wxString::FromUTF8(user->pw_name) + " (" + uid + ")" : uid);
  EXPECT_EQ(group, grp ? wxString::FromUTF8(grp->gr_name) + " (" + gid + ")" : gid);
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_FALSE(pvx_test::exists(L("tool.sh")));
  const struct stat st = Stat(L("run.sh"));
  EXPECT_EQ(st.st_mode & 07777, 04651u);
  EXPECT_EQ(st.st_mtime, wxDateTime(15, wxDateTime::Mar, 2021, 12, 30, 0).GetTicks());
  EXPECT_EQ(pane_->GetCurrentRecordName(), "run.sh");
}

// Cancel, Escape and OK without a change leave the file alone: name, mode
// and time; Enter in the dialog is OK.
TEST_F(PropertiesTest, CancelEscapeAndUnchangedOkChangeNothing) {
  pvx_test::write_file(L("keep.txt"), "k");
  ASSERT_EQ(chmod(L("keep.txt").c_str(), 0640), 0);
  struct utimbuf times {
    1500000000, 1500000000
  };
  utime(L("keep.txt").c_str(), &times);
  Open();
  const DialogDriver::Action ways[] = {
      [](wxDialog* dialog) {
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->SetValue("gone.txt");
        PressButton(dialog, wxID_CANCEL);
      },
      [](wxDialog* dialog) {
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->SetValue("gone.txt");
        dialog->FindWindow(wxID_OK)->SetFocus();
        wxUIActionSimulator().Char(WXK_ESCAPE);
      },
      [](wxDialog* dialog) {
        dialog->FindWindow(wxID_OK)->SetFocus();
        wxUIActionSimulator().Char(WXK_RETURN);
      },
  };
  for (const auto& way : ways) {
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then(way);
    PressOnEach(driver, &boxes);
    AltEnterOn("keep.txt");
    ASSERT_EQ(driver.shown, 1);
    EXPECT_TRUE(boxes.empty());
    Reread();
  }
  EXPECT_FALSE(pvx_test::exists(L("gone.txt")));
  const struct stat st = Stat(L("keep.txt"));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtime, 1500000000);
}

// A new name another file already has is refused with the rename's own
// message, once; the edited mode and time then go to no file: neither to
// the other file nor to the item, which keeps its name.
TEST_F(PropertiesTest, AFailedRenameChangesNoFile) {
  pvx_test::write_file(L("mine.txt"), "mine");
  pvx_test::write_file(L("theirs.txt"), "theirs");
  for (const char* name : {"mine.txt", "theirs.txt"}) {
    ASSERT_EQ(chmod(L(name).c_str(), 0644), 0);
    struct utimbuf times {
      1500000000, 1500000000
    };
    utime(L(name).c_str(), &times);
  }
  Open();
  DialogDriver driver;
  std::vector<wxString> boxes;
  driver.Then([](wxDialog* dialog) {
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->SetValue("theirs.txt");
    dynamic_cast<wxCheckBox*>(dialog->FindWindow("check0"))->SetValue(true);
    dynamic_cast<wxDatePickerCtrl*>(dialog->FindWindow("date"))
        ->SetValue(wxDateTime(15, wxDateTime::Mar, 2021));
    PressButton(dialog, wxID_OK);
  });
  PressOnEach(driver, &boxes);
  AltEnterOn("mine.txt");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].StartsWith("Failed to rename ") && boxes[0].EndsWith(":\nFile exists"))
      << boxes[0];
  EXPECT_EQ(pvx_test::read_file(L("mine.txt")), "mine");
  EXPECT_EQ(pvx_test::read_file(L("theirs.txt")), "theirs");
  for (const char* name : {"mine.txt", "theirs.txt"}) {
    const struct stat st = Stat(L(name));
    EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
    EXPECT_EQ(st.st_mtime, 1500000000) << name;
  }
}

// A date the file systems cannot hold (before 1970, or past the last
// second the entries keep) is refused in the dialog with its message, which
// stays open; the file keeps its time (it never becomes -1, 1969 or "now").
TEST_F(PropertiesTest, TouchWithADateOutOfRangeIsRefused) {
  pvx_test::write_file(L("old.txt"), "o");
  struct utimbuf times {
    1500000000, 1500000000
  };
  utime(L("old.txt").c_str(), &times);
  Open();
  for (const wxDateTime& day :
       {wxDateTime(31, wxDateTime::Dec, 1960), wxDateTime(1, wxDateTime::Jan, 2040)}) {
    SCOPED_TRACE(day.FormatISODate().ToStdString());
    DialogDriver driver;
    std::vector<wxString> boxes;
    bool stayedOpen = false;
    driver.Then([&](wxDialog* dialog) {
      dynamic_cast<wxCheckBox*>(dialog->FindWindow("check1"))->SetValue(true);
      dynamic_cast<wxDatePickerCtrl*>(dialog->FindWindow("date"))->SetValue(day);
      dynamic_cast<wxTextCtrl*>(dialog->FindWindow("time"))->SetValue("10:00:00");
      PressButton(dialog, wxID_OK);
      stayedOpen = dialog->IsModal();
      PressButton(dialog, wxID_CANCEL);
    });
    PressOnEach(driver, &boxes);
    AltEnterOn("old.txt");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].StartsWith("Invalid date")) << boxes[0];
    EXPECT_EQ(Stat(L("old.txt")).st_mtime, 1500000000);
  }
}

// The group box offers the user's groups and gives the file the chosen one.
TEST_F(PropertiesTest, GroupIsChangedToOneOfTheUsersGroups) {
  pvx_test::write_file(L("shared.txt"), "s");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(L("shared.txt").c_str(), -1, 1), 0);
  }
  const gid_t before = Stat(L("shared.txt")).st_gid;
  Open();
  DialogDriver driver;
  std::vector<wxString> boxes;
  long target = -1;
  driver.Then([&](wxDialog* dialog) {
    wxComboBox* group = Combo(dialog, "combo1");
    for (unsigned i = 0; i < group->GetCount(); ++i) {
      const auto id = static_cast<long>(reinterpret_cast<uintptr_t>(group->GetClientData(i)));
      if (id != static_cast<long>(before)) {
        group->SetSelection(static_cast<int>(i));
        target = id;
        break;
      }
    }
    PressButton(dialog, wxID_OK);
  });
  PressOnEach(driver, &boxes);
  AltEnterOn("shared.txt");
  EXPECT_TRUE(boxes.empty());
  if (target < 0) {
    GTEST_SKIP() << "the user has one group only";
  }
  EXPECT_EQ(static_cast<long>(Stat(L("shared.txt")).st_gid), target);
}

// ".." shows the pane's own folder as its parent sees it.
TEST_F(PropertiesTest, ParentRowShowsTheFolderItself) {
  Open();
  ASSERT_TRUE(pane_->SelectItemByName(".."));
  DialogDriver driver;
  wxString caption, name;
  driver.Then([&](wxDialog* dialog) {
    caption = dialog->GetTitle();
    name = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->GetValue();
    PressButton(dialog, wxID_CANCEL);
  });
  Focus(pane_);
  pvx_test::PressKey(WXK_RETURN, wxMOD_ALT);
  frames_test::Pump();
  EXPECT_EQ(name, "left");
  EXPECT_EQ(caption, "left Properties");
}

// Inside a container that is read only (a gzip file) the dialog has Close
// alone and changes nothing; Ctrl+L shows the container's facts.
TEST_F(PropertiesTest, ReadOnlyArchiveAndVolumeFacts) {
  pvx_test::write_file(L("member.txt"), "m");
  const auto made = fileops_test::RunTool("cd '" + left_ + "' && gzip -k member.txt");
  ASSERT_EQ(made.first, 0) << made.second;
  Open();
  bool showErrors = true;
  ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(L("member.txt.gz")), &showErrors));
  Reread();
  DialogDriver driver;
  bool hasOk = true, editable = true;
  wxString volumeFacts, volumeCaption;
  driver.Then([&](wxDialog* dialog) {
    hasOk = dialog->FindWindow(wxID_OK) != nullptr;
    editable = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->IsEditable();
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  driver.Then([&](wxDialog* dialog) {
    volumeFacts = ListText(dialog, "list0") + ListText(dialog, "list1");
    volumeCaption = dialog->GetTitle();
    pvx_test::SaveWindowPicture(dialog, "properties-volume.png");
    PressButton(dialog, wxID_CANCEL);
  });
  AltEnterOn("member.txt");
  EXPECT_FALSE(hasOk);
  EXPECT_FALSE(editable);
  pvx_test::PressKey('l', wxMOD_CONTROL);
  frames_test::Pump();
  EXPECT_EQ(driver.shown, 2);
  EXPECT_EQ(volumeCaption, "member.txt.gz Properties");
  EXPECT_FALSE(volumeFacts.empty());
  EXPECT_TRUE(pvx_test::exists(L("member.txt")));
}

}  // namespace
