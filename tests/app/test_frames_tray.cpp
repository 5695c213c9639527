// The main frame and the tray icon: with a notification area (the tests'
// stand-in) closing hides the frame in the tray; without one nothing ever
// hides the only window. GTK's tray icon loses a little memory of its own,
// so this file's test records whole stacks (tests/lsan.supp).
#include "frames_fixture.h"
#include "support/fake_tray.h"

PVX_WX_TEST_APP();

using namespace frames_test;

namespace {

bool IsAlive(wxWindow* frame) { return wxTopLevelWindows.IndexOf(frame) != wxNOT_FOUND; }

class FramesTrayTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    GetOptions()->words[OPT_CONFIRM_EXIT] = 0;
    GetOptions()->words[OPT_CONFIRM_TRAY] = 0;
  }
};

TEST_F(FramesTrayTest, CloseOfTheMainFrameWithATrayIconOnlyHidesIt) {
  pvx_test::FakeTrayHost tray;
  ASSERT_TRUE(tray.ok()) << tray.why();
  CMDIFrame* frame = MakeMdi();
  module_->CreateTaskBarIcon();
  ASSERT_TRUE(module_->HasTaskBarIcon());
  EXPECT_FALSE(frame->Close());
  EXPECT_TRUE(IsAlive(frame));
  // Once minimised, the frame lives on in the tray only.
  wxIconizeEvent minimised(frame->GetId(), true);
  minimised.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(minimised);
  EXPECT_FALSE(frame->IsShown());
  // Destroying the frame takes the tray icon away.
  frame->Destroy();
  Pump();
  EXPECT_FALSE(module_->HasTaskBarIcon());
}

// Without a notification area an icon cannot be shown: the program is not
// in the tray, and closing or minimising never hides the only window.
TEST_F(FramesTrayTest, WithoutATrayHostTheFrameIsNeverHidden) {
  CMDIFrame* frame = MakeMdi();
  frame->Show();
  module_->CreateTaskBarIcon();
  EXPECT_FALSE(module_->HasTaskBarIcon());
  wxIconizeEvent minimised(frame->GetId(), true);
  minimised.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(minimised);
  EXPECT_TRUE(frame->IsShown());
  module_->DestroyTaskBarIcon();
  EXPECT_TRUE(frame->Close());
  Pump();
}

}  // namespace
