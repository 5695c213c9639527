// Mounting an image from a pane as a user does: Ctrl+M on an ISO under the
// cursor opens the mount list with that image selected, Alt+M mounts it,
// Alt+E opens its drive in the pane; Ctrl+M again, Alt+U and a yes unmount
// it, and Escape leaves. The store keeps the image without a drive.
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "support/window_picture.h"
#include "core/imagedrives.h"
#include "filesystem/enabled_drivers.h"
#include "helpers/event_pump.h"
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
    EnableDriver(g_vfsDrivers[VFS_ROW_ISO].type);
  }
  void SetUp() override {
    PaneCmdsFixture::SetUp();
    ASSERT_TRUE(pvx_test::have_tool("genisoimage"));
    ASSERT_EQ(0, pvx_test::run_in(left_, "mkdir -p ../src/docs && "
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

// The key's work ends the dialog once its loop runs again; should it not,
// the dialog is closed after a while so that the test fails instead of
// waiting for ever.
void CloseIfStillOpen(wxDialog* dialog, bool* missed) {
  auto* timer = new wxTimer;
  timer->Bind(wxEVT_TIMER, [dialog, missed, timer](wxTimerEvent&) {
    if (dialog->IsModal()) {
      *missed = true;
      dialog->EndModal(wxID_CANCEL);
    }
  });
  timer->StartOnce(10000);
  // Gone with the dialog, stopped first.
  dialog->Bind(wxEVT_DESTROY, [timer](wxWindowDestroyEvent& event) {
    timer->Stop();
    delete timer;
    event.Skip();
  });
}

// A key that ends the dialog is typed without waiting for it here: ended
// from a loop nested in the dialog's own, the dialog would never return.
// Its loop takes the key once the action is over.
void TypeClosingKey(wxDialog* dialog, int key, int modifiers, bool* missed) {
  wxUIActionSimulator().Char(key, modifiers);
  CloseIfStillOpen(dialog, missed);
}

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
    TypeClosingKey(dialog, 'E', wxMOD_ALT, &openMissed);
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
    TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &escapeMissed);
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

}  // namespace
