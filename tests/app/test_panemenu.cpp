// The pane menu of the caption's drop-down button and F9, with the view
// modes checked as they are, and the caption's close and maximize buttons:
// close hides the pane, maximize hides the other one and brings it back.
#include <sys/stat.h>

#include <wx/menu.h>

#include "helpers/popup_driver.h"
#include "panecmds_fixture.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class PaneMenuTest : public PaneCmdsFixture {
 protected:
  // A command as the caption sends it: to the pane itself.
  void Send(CPane* pane, const char* name) {
    wxCommandEvent event(wxEVT_MENU, XRCID(name));
    event.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(event);
    fileops_test::Pump();
  }
};

TEST_F(PaneMenuTest, CaptionMenuSwitchesModesAndCaptionButtonsHideAndMaximize) {
  pvx_test::write_file(L("a.txt"), "a");
  Open();
  CPane* right = pane_->GetOtherPane();
  ASSERT_NE(right, nullptr);
  const int startMode = pane_->GetViewMode();

  // The drop-down button's menu: the current mode is checked; Thumbnails.
  std::vector<std::string> checked;
  {
    pvx_test::PopupDriver driver(pane_, [&](wxMenu* menu) {
      for (int id : {static_cast<int>(wxID_VIEW_LIST), static_cast<int>(wxID_VIEW_DETAILS),
                     XRCID("mode_thumb"), XRCID("mode_quick")}) {
        wxMenuItem* item = menu->FindItem(id);
        if (item && item->IsChecked()) checked.push_back(item->GetItemLabelText().ToStdString());
      }
      return XRCID("mode_thumb");
    });
    Send(pane_, "caption_menu");
    EXPECT_EQ(driver.opened, 1);
  }
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0], startMode == PANE_MODE_BRIEF ? "Brief" : "Full");
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_THUMBNAILS);
  // F9 opens the same menu: back to the full list.
  {
    pvx_test::PopupDriver driver(pane_,
                                 [](wxMenu*) { return static_cast<int>(wxID_VIEW_DETAILS); });
    ASSERT_TRUE(Enabled("pulldown"));
    Command("pulldown");
    EXPECT_EQ(driver.opened, 1);
  }
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_FULL);

  // Maximize hides the other pane, and again brings it back.
  ASSERT_TRUE(right->IsShownOnScreen());
  Send(pane_, "caption_maximize");
  pvx_test::PumpUntil([&] { return !right->IsShownOnScreen(); }, 5000);
  EXPECT_FALSE(right->IsShownOnScreen());
  EXPECT_TRUE(pane_->IsShownOnScreen());
  Send(pane_, "caption_maximize");
  pvx_test::PumpUntil([&] { return right->IsShownOnScreen(); }, 5000);
  EXPECT_TRUE(right->IsShownOnScreen());
  // Close hides this pane; the other stays.
  Send(right, "caption_close");
  pvx_test::PumpUntil([&] { return !right->IsShownOnScreen(); }, 5000);
  EXPECT_FALSE(right->IsShownOnScreen());
  EXPECT_TRUE(pane_->IsShownOnScreen());
  // Closing the other one too never leaves the window without a pane: the
  // one hidden first comes back, and takes the commands.
  Send(pane_, "caption_close");
  pvx_test::PumpUntil([&] { return right->IsShownOnScreen(); }, 5000);
  EXPECT_TRUE(right->IsShownOnScreen());
  EXPECT_FALSE(pane_->IsShownOnScreen());
  EXPECT_TRUE(right->IsActivePane());
}

}  // namespace
