// Mounting an image from a pane as a user does: Ctrl+M on an ISO under the
// cursor opens the mount list with that image selected, Alt+M mounts it,
// Alt+E opens its drive in the pane; Ctrl+M again, Alt+U and a yes unmount
// it, and Escape leaves. The store keeps the image without a drive. Ctrl+J
// ejects a drive picked from the ejectable ones.
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include "support/window_picture.h"
#include "core/drives.h"
#include "core/imagedrives.h"
#include "filesystem/enabled_drivers.h"
#include "helpers/event_pump.h"
#include "helpers/closing_key.h"
#include "panecmds_fixture.h"
#include "settings/mountpanel.h"
#include "settings/register.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class MountDialogTest : public PaneCmdsFixture {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    RegisterSettings();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/settings.xrc"));
    // The pick-drive list of eject.
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/infodialogs.xrc"));
    EnableDriver(g_vfsDrivers[VFS_ROW_ISO].type);
  }
  void SetUp() override {
    PaneCmdsFixture::SetUp();
    ASSERT_TRUE(pvx_test::have_tool("genisoimage"));
    ASSERT_EQ(0, pvx_test::run_in(left_,
                                  "mkdir -p ../src/docs && "
                                  "printf 'read me\\n' > ../src/docs/readme.txt && "
                                  "genisoimage -quiet -V PVXDISC -o disc.iso ../src")
                     .status);
  }
  void TearDown() override {
    UnmountAllImageDrives();
    PaneCmdsFixture::TearDown();
  }

  void CtrlM() {
    Focus(pane_);
    pvx_test::PressKey('M', wxMOD_CONTROL);
    frames_test::Pump();
  }
};

TEST_F(MountDialogTest, CtrlMMountsTheImageUnderTheCursorAndUnmountsIt) {
  Open();
  ASSERT_TRUE(pane_->SelectItemByName("disc.iso"));
  const wxString image = wxString::FromUTF8(L("disc.iso"));

  DialogDriver driver;
  wxString title, selected, driveName, openLabel;
  bool openMissed = false, escapeMissed = false;
  driver.Then([&](wxDialog* dialog) {
    auto* page = dynamic_cast<CMountDialog*>(dialog)->GetMountPage();
    title = dialog->GetTitle();
    const long row = page->GetSelectedRow();
    if (row >= 0) selected = page->GetList()->GetItemText(row, 1);
    page->GetList()->SetFocus();
    pvx_test::PressKey('M', wxMOD_ALT);
    pvx_test::PumpUntil([&] { return !GetImageDrives().empty(); });
    driveName = page->GetList()->GetItemText(row, 0);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    openLabel = dialog->FindWindow(wxID_APPLY)->GetLabel();
    pvx_test::SaveWindowPicture(dialog, "mount-list.png");
    pvx_test::TypeClosingKey(dialog, 'E', wxMOD_ALT, &openMissed);
  });
  CtrlM();
  pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath().StartsWith(image); });
  // The image given is a change of the list, not saved yet: "Mount [*]".
  EXPECT_TRUE(title.StartsWith("Mount")) << title;
  EXPECT_FALSE(openMissed) << "Alt+E left the dialog open";
  // Its own key, not OK's.
  EXPECT_EQ(openLabel, "Op&en");
  EXPECT_EQ(selected, image);
  ASSERT_EQ(GetImageDrives().size(), 1u);
  EXPECT_FALSE(driveName.empty());
  // The pane is at the image's root and lists its folder.
  EXPECT_TRUE(pane_->GetDirectoryPath().StartsWith(image)) << pane_->GetDirectoryPath();
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return pane_->SelectItemByName("DOCS"); }));

  // Back on the disk, Ctrl+M shows the image mounted; Alt+U asks, and on
  // yes the drive is gone; Escape closes the list.
  bool goneInList = false;
  driver.messageAnswer = wxID_OK;
  driver.Then([&](wxDialog* dialog) {
    auto* page = dynamic_cast<CMountDialog*>(dialog)->GetMountPage();
    page->GetList()->SetFocus();
    pvx_test::PressKey('U', wxMOD_ALT);
    pvx_test::PumpUntil([&] { return GetImageDrives().empty(); });
    goneInList = page->GetList()->GetItemText(0, 0).empty();
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &escapeMissed);
  });
  // Any other dialog is a fault: it is named and closed.
  wxString unexpected;
  driver.Then([&](wxDialog* dialog) {
    unexpected = wxString(dialog->GetClassInfo()->GetClassName()) + " " + dialog->GetTitle();
    dialog->EndModal(wxID_CANCEL);
  });
  bool showErrors = false;
  pane_->GoToDirectory(wxString::FromUTF8(left_), &showErrors);
  frames_test::Pump();
  CtrlM();
  EXPECT_EQ(unexpected, "");
  EXPECT_EQ(driver.shown, 2);
  EXPECT_FALSE(escapeMissed) << "Escape left the dialog open";
  EXPECT_TRUE(GetImageDrives().empty());
  EXPECT_TRUE(goneInList);
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "Unmount " + image + " ?");
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(left_));

  std::vector<MountItem> stored;
  ASSERT_TRUE(LoadMountList(config_, stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].path, image);
  EXPECT_EQ(stored[0].letter, 0);
}

// A CPC disk made by cpmtools mounts the same way, and the pane then
// browses the disk (CP/M names are upper case; user area 3 is a folder),
// and ".." leads back out of it.
TEST_F(MountDialogTest, ACpcDiskMountedFromThePaneIsBrowsedThere) {
  EnableDriver(g_vfsDrivers[VFS_ROW_DSK].type);
  for (const char* tool : {"dskform", "cpmcp"}) ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  ASSERT_EQ(0, pvx_test::run_in(left_,
                                "dskform -type edsk -format cpcdata disk.dsk >/dev/null && "
                                "printf 'on the disk\\n' > ../top.txt && "
                                "cpmcp -f cpcdata -T edsk disk.dsk ../top.txt 0:top.txt && "
                                "cpmcp -f cpcdata -T edsk disk.dsk ../top.txt 3:other.txt")
                   .status);
  Open();
  ASSERT_TRUE(pane_->SelectItemByName("disk.dsk"));
  const wxString image = wxString::FromUTF8(L("disk.dsk"));
  DialogDriver driver;
  bool openMissed = false;
  driver.Then([&](wxDialog* dialog) {
    auto* page = dynamic_cast<CMountDialog*>(dialog)->GetMountPage();
    page->GetList()->SetFocus();
    pvx_test::PressKey('M', wxMOD_ALT);
    pvx_test::PumpUntil([&] { return !GetImageDrives().empty(); });
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    pvx_test::TypeClosingKey(dialog, 'E', wxMOD_ALT, &openMissed);
  });
  CtrlM();
  EXPECT_FALSE(openMissed) << "Alt+E left the dialog open";
  ASSERT_EQ(GetImageDrives().size(), 1u);
  EXPECT_EQ(GetImageDrives()[0].root, image);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath().StartsWith(image); }))
      << pane_->GetDirectoryPath();
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return pane_->SelectItemByName("TOP.TXT"); }));
  ASSERT_TRUE(pane_->SelectItemByName("3"));
  Focus(pane_);
  pvx_test::PressKey(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath().EndsWith("3"); }))
      << pane_->GetDirectoryPath();
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return pane_->SelectItemByName("OTHER.TXT"); }));
  // The drive's space is the disk's own: 180 KiB less its directory.
  unsigned long long freeBytes = 0, total = 0;
  ASSERT_TRUE(GetDriveSpace(image, &freeBytes, &total));
  EXPECT_EQ(total, 178u * 1024);
  EXPECT_LT(freeBytes, total);
  // Back out with ".." twice.
  for (int up = 0; up < 2; ++up) {
    pane_->SetCurrentRow(0);
    Focus(pane_);
    pvx_test::PressKey(WXK_RETURN);
    frames_test::Pump();
  }
  EXPECT_TRUE(pvx_test::PumpUntil([&] {
    return pane_->GetDirectoryPath() == wxString::FromUTF8(left_);
  })) << pane_->GetDirectoryPath();
}

// Ctrl+J lists the drives a user can eject with the pane's own preselected:
// Escape keeps the image mounted; Enter ejects it, the pane that showed it
// goes home first, and the mount list keeps the image without its drive.
// With nothing ejectable the command says so.
TEST_F(MountDialogTest, CtrlJEjectsAnImageDriveThePaneShows) {
  Open();
  const wxString image = wxString::FromUTF8(L("disc.iso"));
  DriveInfo drive;
  wxString error;
  ASSERT_TRUE(MountImageDrive(image, &drive, &error)) << error;
  ASSERT_TRUE(SaveMountList(config_, {MountItem{image, DriveLetterOf(drive.slot)}}, 0));
  bool showErrors = false;
  ASSERT_TRUE(pane_->GoToDirectory(image, &showErrors));
  frames_test::Pump();
  auto ctrlJ = [&] {
    Focus(pane_);
    pvx_test::PressKey('J', wxMOD_CONTROL);
    frames_test::Pump();
  };

  DialogDriver driver;
  wxString title, selected;
  std::vector<wxString> rows;
  bool escapeMissed = false, enterMissed = false;
  driver.Then([&](wxDialog* dialog) {
    title = dialog->GetTitle();
    auto* list = dynamic_cast<wxListCtrl*>(dialog->FindWindow("list"));
    for (long row = 0; row < list->GetItemCount(); ++row) rows.push_back(list->GetItemText(row, 0));
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0) selected = list->GetItemText(row, 0);
    pvx_test::SaveWindowPicture(dialog, "eject.png");
    list->SetFocus();
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &escapeMissed);
  });
  driver.Then([&](wxDialog* dialog) {
    dialog->FindWindow("list")->SetFocus();
    pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &enterMissed);
  });
  ctrlJ();
  EXPECT_FALSE(escapeMissed) << "Escape left the dialog open";
  EXPECT_EQ(title, "Eject");
  EXPECT_EQ(selected, image);
  // Only what can be ejected: the image, and no fixed disk such as "/".
  EXPECT_NE(std::find(rows.begin(), rows.end(), image), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), wxString("/")), rows.end());
  ASSERT_EQ(GetImageDrives().size(), 1u);
  EXPECT_TRUE(pane_->GetDirectoryPath().StartsWith(image));

  ctrlJ();
  EXPECT_FALSE(enterMissed) << "Enter left the dialog open";
  EXPECT_EQ(driver.shown, 2);
  EXPECT_TRUE(driver.messages.empty()) << driver.messages[0];
  EXPECT_TRUE(GetImageDrives().empty());
  EXPECT_EQ(pane_->GetDirectoryPath(), wxGetHomeDir());
  std::vector<MountItem> stored;
  ASSERT_TRUE(LoadMountList(config_, stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].path, image);
  EXPECT_EQ(stored[0].letter, 0);
  // The image file itself is untouched.
  EXPECT_TRUE(wxFileExists(image));

  // Nothing left to eject (on a machine without removable devices).
  bool ejectable = false;
  for (const DriveInfo& info : GetDrives())
    if (info.flags & (DRIVE_USB | DRIVE_IMAGE | DRIVE_OPTICAL)) ejectable = true;
  if (ejectable) return;
  wxString notice;
  driver.Then([&](wxDialog* box) {
    notice = BoxText(box);
    PressButton(box, wxID_OK);
  });
  ctrlJ();
  EXPECT_EQ(driver.shown, 3);
  EXPECT_EQ(notice, "Nothing to eject");
}

}  // namespace
