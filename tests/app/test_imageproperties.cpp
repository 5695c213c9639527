// The image viewer's properties as the file operations' dialog shows them:
// the page under the file's facts shows the picture's palette, alpha
// channel and mask and, for several frames, the delay; unchecking the alpha
// channel and OK remove it from the picture (one state of the history),
// Cancel changes nothing, and a picture being viewed offers Close alone.
#include <gtest/gtest.h>

#include <wx/checklst.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

#include "fileops/register.h"
#include "helpers/dialog_driver.h"
#include "helpers/helpersinit.h"
#include "helpers/wx_test_app.h"
#include "support/image_viewer_fixture.h"
#include "support/program_xrc.h"
#include "viewers/imageprops.h"

PVX_WX_TEST_APP();

namespace {

class ImagePropertiesPageTest : public pvx_test::ImageViewerTest {
 protected:
  static void SetUpTestSuite() {
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    RegisterFileOps();
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"listmenus", "infodialogs", "imagedialogs"}));
  }
  void Show(int frames, bool writable) {
    ShowFrames("/x/a.png", std::vector<wxImage>(frames, SeeThrough(5, 4, 0, true)),
               wxBITMAP_TYPE_PNG, 400, writable);
  }
  // What the page showed, with the action the test took on it.
  struct Seen {
    bool checks[3] = {};
    bool delayShown = false;
    bool ok = false;
  };
  Seen Open(const std::function<void(wxDialog*)>& act) {
    Seen seen;
    pvx_test::DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* checks = dynamic_cast<wxCheckListBox*>(dialog->FindWindow("check"));
      if (checks)
        for (unsigned i = 0; i < 3; ++i) seen.checks[i] = checks->IsChecked(i);
      wxWindow* delay = dialog->FindWindow("delay");
      seen.delayShown = delay && delay->IsShownOnScreen();
      seen.ok = dialog->FindWindow(wxID_OK) != nullptr;
      act(dialog);
    });
    ShowImageProperties(viewer_, wxArrayString());
    EXPECT_EQ(driver.shown, 1);
    return seen;
  }
  static void Uncheck(wxDialog* dialog, unsigned item) {
    auto* checks = dynamic_cast<wxCheckListBox*>(dialog->FindWindow("check"));
    checks->Check(item, false);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, checks->GetId());
    event.SetEventObject(checks);
    event.SetInt(int(item));
    checks->GetEventHandler()->ProcessEvent(event);
  }
};

}  // namespace

TEST_F(ImagePropertiesPageTest, ThePageShowsThePictureAndOkTakesTheChange) {
  Show(3, true);
  Seen seen = Open([](wxDialog* dialog) {
    Uncheck(dialog, 1);
    pvx_test::PressButton(dialog, wxID_CANCEL);
  });
  EXPECT_FALSE(seen.checks[0]);
  EXPECT_TRUE(seen.checks[1]);
  EXPECT_TRUE(seen.checks[2]);
  EXPECT_TRUE(seen.delayShown);
  EXPECT_TRUE(seen.ok);
  // Cancel: nothing changed.
  EXPECT_TRUE(Shown().HasAlpha());
  EXPECT_EQ(States(), 1u);

  seen = Open([](wxDialog* dialog) {
    Uncheck(dialog, 1);
    Uncheck(dialog, 2);
    pvx_test::PressButton(dialog, wxID_OK);
  });
  EXPECT_FALSE(Shown().HasAlpha());
  EXPECT_FALSE(Shown().HasMask());
  EXPECT_EQ(States(), 2u);
  EXPECT_TRUE(viewer_->GetImageDocument()->IsModified());
}

TEST_F(ImagePropertiesPageTest, OneFrameViewedHasNoDelayAndCloseAlone) {
  Show(1, false);
  const Seen seen = Open([](wxDialog* dialog) { pvx_test::PressButton(dialog, wxID_CANCEL); });
  EXPECT_TRUE(seen.checks[1]);
  EXPECT_FALSE(seen.delayShown);
  EXPECT_FALSE(seen.ok);
  EXPECT_EQ(States(), 1u);
}
