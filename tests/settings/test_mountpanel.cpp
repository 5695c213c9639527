// The mount list: the options dialog's page shows what is mounted now over
// the stored list (paths compared exactly, "|" in a path kept whole), its
// buttons follow the selected image's state, and the auto-mount choice and
// the list survive OK and a restart; the mount dialog mounts, opens and
// unmounts an image, a mount being stored at once even when the dialog is
// then cancelled.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "archive/archive_drivers.h"
#include "core/fsclasses.h"
#include "core/imagedrives.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs.h"
#include "helpers/wx_test_app.h"
#include "settings/mountpanel.h"
#include "settings_fixture.h"

PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

class MountPanel : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    archive_register_drivers();
    EnableDriver(g_vfsDrivers[VFS_ROW_ISO].type);
    ASSERT_TRUE(pvx_test::have_tool("genisoimage"));
    ASSERT_EQ(0, pvx_test::run_in(dir_.path(),
                                  "mkdir -p src && printf 'x\\n' > src/a.txt && "
                                  "genisoimage -quiet -V PVXDISC -o disc.iso src && "
                                  "cp disc.iso 'pipe|name.iso' && cp disc.iso DISC.ISO && "
                                  "printf text > plain.txt")
                     .status);
  }
  void TearDown() override {
    UnmountAllImageDrives();
    ResetEnabledDrivers();
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
    SettingsTest::TearDown();
  }
  wxString path(const std::string& name) { return wxString::FromUTF8(dir_.file(name)); }

  vfs_context* context_ = nullptr;
};

void Select(CListPanel* page, long row) { page->SelectRow(row); }

TEST_F(MountPanel, OptionsPageShowsWhatIsMountedAndStoresTheList) {
  DriveInfo drive;
  ASSERT_TRUE(MountImageDrive(path("disc.iso"), &drive));
  const wxChar letter = DriveLetterOf(drive.slot);
  // A stored letter that is mounted no more, a path with "|", and a name
  // that differs from the mounted image in case only.
  ASSERT_TRUE(SaveMountList(
      config_, {{path("plain.txt"), 'Q'}, {path("pipe|name.iso"), 0}, {path("DISC.ISO"), 0}}, 2));
  module_->m_options->autoMount = 1;
  std::vector<wxString> rows, drives;
  bool checkLabelled = false;
  std::vector<bool> states;
  RunOptions([&](COrviskSetupDialog* setup) {
    auto* page = dynamic_cast<CMountPanel*>(ShowPage(setup, SETUP_PAGE_MOUNT));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(setup->GetTreebook()->GetPageText(SETUP_PAGE_MOUNT), "Mount");
    for (long row = 0; row < page->GetRowCount(); ++row) {
      rows.push_back(page->GetList()->GetItemText(row, 1));
      drives.push_back(page->GetList()->GetItemText(row, 0));
    }
    auto* check = dynamic_cast<wxCheckBox*>(page->FindWindow("check"));
    checkLabelled = check && check->GetLabel().StartsWith("Automatic re-mount on ") &&
                    !check->GetLabel().Contains("%s");
    // The mounted image can be unmounted, not mounted or removed; the
    // others the other way round.
    for (long row : {3L, 0L}) {
      Select(page, row);
      for (const char* name : {"disk_mount", "disk_umount"})
        states.push_back(IsEnabledNow(page, XRCID(name)));
      states.push_back(IsEnabledNow(page, wxID_REMOVE));
    }
    // Removed, the stale entry is gone from the store after OK; the
    // check box's choice goes to the options.
    ClickId(page, wxID_REMOVE);
    ClickCheckBox(page, "check", false);
    ClickId(setup, wxID_OK);
  });
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], path("plain.txt"));
  EXPECT_EQ(drives[0], "") << "a stored letter no longer mounted is not shown";
  EXPECT_EQ(rows[1], path("pipe|name.iso"));
  EXPECT_EQ(rows[2], path("DISC.ISO"));
  EXPECT_EQ(drives[2], "") << "another case is another file";
  EXPECT_EQ(rows[3], path("disc.iso"));
  EXPECT_FALSE(drives[3].empty());
  EXPECT_TRUE(checkLabelled);
  EXPECT_EQ(states, (std::vector<bool>{false, true, false, true, false, true}));

  EXPECT_EQ(module_->m_options->autoMount, 0);
  std::vector<MountItem> read;
  ASSERT_TRUE(LoadMountList(Reload(), read));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].path, path("pipe|name.iso"));
  EXPECT_EQ(read[2].path, path("disc.iso"));
  EXPECT_EQ(read[2].letter, letter);
}

TEST_F(MountPanel, DialogMountsOpensAndUnmountsAnImage) {
  wxString drive;
  pvx_test::DialogDriver driver;
  bool openBefore = true, openAfter = false;
  driver.Then([&](wxDialog* dialog) {
    auto* page = dynamic_cast<CMountDialog*>(dialog)->GetMountPage();
    // The image given is listed and selected, not mounted yet.
    ASSERT_EQ(page->GetSelectedRow(), 0);
    openBefore = IsEnabledNow(dialog, wxID_APPLY);
    Click(page, "disk_mount");
    openAfter = IsEnabledNow(dialog, wxID_APPLY);
    ClickId(dialog, wxID_CANCEL);
  });
  EXPECT_FALSE(ShowMountDialog(nullptr, path("disc.iso"), drive, path("")));
  EXPECT_FALSE(openBefore);
  EXPECT_TRUE(openAfter);
  // Cancelled, but the mount was stored when it was made.
  ASSERT_EQ(GetImageDrives().size(), 1u);
  std::vector<MountItem> read;
  ASSERT_TRUE(LoadMountList(Reload(), read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].letter, DriveLetterOf(GetImageDrives()[0].slot));

  // A double click on the mounted image opens its drive.
  driver.Then([&](wxDialog* dialog) {
    auto* page = dynamic_cast<CMountDialog*>(dialog)->GetMountPage();
    page->SelectRow(0);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, page->GetList()->GetId());
    activate.SetEventObject(page->GetList());
    activate.m_itemIndex = 0;
    page->GetList()->GetEventHandler()->ProcessEvent(activate);
  });
  EXPECT_TRUE(ShowMountDialog(nullptr, wxString(), drive, wxString()));
  EXPECT_EQ(drive, path("disc.iso"));

  // Unmount asks first: Cancel keeps the drive, OK releases it.
  for (int answer : {wxID_CANCEL, wxID_OK}) {
    driver.messageAnswer = answer;
    driver.Then([&](wxDialog* dialog) {
      auto* page = dynamic_cast<CMountDialog*>(dialog)->GetMountPage();
      page->SelectRow(0);
      Click(page, "disk_umount");
      ClickId(dialog, wxID_OK);
    });
    EXPECT_FALSE(ShowMountDialog(nullptr, wxString(), drive, wxString()));
    EXPECT_EQ(GetImageDrives().size(), answer == wxID_OK ? 0u : 1u);
  }
  ASSERT_EQ(driver.messages.size(), 2u);
  EXPECT_EQ(driver.messages[0], "Unmount " + path("disc.iso") + " ?");
  read.clear();
  ASSERT_TRUE(LoadMountList(Reload(), read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].letter, 0);
}

TEST_F(MountPanel, AFileThatIsNoImageIsNotMounted) {
  wxString drive;
  pvx_test::DialogDriver driver;
  wxString box;
  wxString driveShown = "unset";
  driver.Then([&](wxDialog* dialog) {
    auto* page = dynamic_cast<CMountDialog*>(dialog)->GetMountPage();
    Click(page, "disk_mount");
    driveShown = page->GetList()->GetItemText(0, 0);
    dialog->EndModal(wxID_CANCEL);
  });
  // The program's own message box, shown while the click runs.
  driver.Then([&](wxDialog* dialog) {
    if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow("text")))
      box = text->GetLabel();
    dialog->EndModal(wxID_OK);
  });
  EXPECT_FALSE(ShowMountDialog(nullptr, path("plain.txt"), drive, wxString()));
  EXPECT_TRUE(box.StartsWith("Failed to mount\n" + path("plain.txt"))) << box;
  EXPECT_EQ(driveShown, "");
  EXPECT_TRUE(GetImageDrives().empty());
}

}  // namespace
