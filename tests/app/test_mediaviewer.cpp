// The media viewer as the user meets it: F3 on a sound file in a pane opens
// the player, which asks for the file at once; a file the player cannot
// load says so; Copy, Print and Replace are off; Esc and Ctrl+W bring the
// panes back; with the media viewer switched off F3 does not offer it.
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "support/metafile_writer.h"
#include "support/window_picture.h"
#include "viewers/hexwindow.h"
#include "viewers/mediaviewer.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace viewers_test;

namespace {

// Loading a file through GStreamer under a test that records allocation
// stacks takes long on a loaded machine.
constexpr int kLoadWait = 60000;

// A second of silence, 8-bit mono at 8 kHz.
std::string SilentWav() {
  std::string wav = "RIFF";
  pvx_test::PutLe(wav, 36 + 8000, 4);
  wav += "WAVEfmt ";
  for (uint32_t v : {16u, 1u | (1u << 16), 8000u, 8000u, 1u | (8u << 16)})
    pvx_test::PutLe(wav, v, 4);
  wav += "data";
  pvx_test::PutLe(wav, 8000, 4);
  return wav + std::string(8000, char(0x80));
}

class MediaViewerTest : public ViewersFixture {
 protected:
  void SetUp() override {
    ViewersFixture::SetUp();
    GetOptions()->viewerEnable[VIEWER_MEDIA] = 1;
    GetOptions()->mediaTypes = "";
  }

  void CloseWith(CSDIFrame* frame, int key, int modifiers = wxMOD_NONE) {
    wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
    ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
    pvx_test::PressKey(key, modifiers);
    EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
    EXPECT_TRUE(PumpUntil([&] { return pane_->IsFocusedView(); }));
  }

  static bool Enabled(wxWindow* window, int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
  }
};

}  // namespace

// A WAV file (its extension in capitals) opens at once in the player, which
// loads it and plays without a word; the title names the file and the
// viewer; the commands a sound has no use for are off. Esc closes it.
TEST_F(MediaViewerTest, F3PlaysASoundFile) {
  pvx_test::write_file(root_ + "/quiet.WAV", SilentWav());
  CSDIFrame* frame = Open();
  pvx_test::DialogDriver messages;
  PressOn("quiet.WAV", WXK_F3);
  auto* viewer = Shown<MediaWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetFile().GetFullName(), "quiet.WAV");
  EXPECT_TRUE(viewer->IsShown());
  EXPECT_NE(frame->GetTitle().Find("quiet.WAV"), wxNOT_FOUND) << frame->GetTitle();
  EXPECT_NE(frame->GetTitle().Find("Media Viewer - Internal"), wxNOT_FOUND) << frame->GetTitle();
  // Loaded and playing (or, where this machine has no sound output, said so).
  ASSERT_TRUE(PumpUntil(
      [&] {
        return viewer->GetLoadState() == wxMediaWindow::PLAYING ||
               viewer->GetLoadState() == wxMediaWindow::LOAD_FAILED;
      },
      kLoadWait));
  EXPECT_EQ(viewer->GetLoadState(), wxMediaWindow::PLAYING);
  // Its length known, it is not taken for a file the player cannot decode.
  EXPECT_TRUE(PumpUntil([&] { return viewer->Length() > 0; }, kLoadWait));
  EXPECT_TRUE(messages.messages.empty()) << messages.messages[0];
  for (int id : {int(wxID_COPY), int(wxID_PRINT), int(wxID_PREVIEW), int(wxID_REPLACE)})
    EXPECT_FALSE(Enabled(viewer, id)) << id;
  pvx_test::SaveWindowPicture(frame, "media-viewer.png");
  CloseWith(frame, WXK_ESCAPE);
}

// A file under a media extension that is no media at all: the player says
// it cannot play it, by name, and Ctrl+W still closes the viewer.
TEST_F(MediaViewerTest, AFileThePlayerCannotLoadIsSaidSo) {
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise += char(i * 7 % 256);
  pvx_test::write_file(root_ + "/broken.wav", noise);
  CSDIFrame* frame = Open();
  pvx_test::DialogDriver messages;
  PressOn("broken.wav", WXK_F3);
  auto* viewer = Shown<MediaWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !messages.messages.empty(); }, kLoadWait))
      << viewer->GetLoadState();
  EXPECT_EQ(viewer->GetLoadState(), wxMediaWindow::LOAD_FAILED);
  EXPECT_NE(messages.messages[0].Find("cannot play"), wxNOT_FOUND) << messages.messages[0];
  EXPECT_NE(messages.messages[0].Find("broken.wav"), wxNOT_FOUND) << messages.messages[0];
  CloseWith(frame, 'W', wxMOD_CONTROL);
}

// Switched off in the viewers' options, the player is not offered: a sound
// file goes to the hex viewer. A name the media types do not list is no
// media either.
TEST_F(MediaViewerTest, TheSwitchAndTheTypeListDecide) {
  pvx_test::write_file(root_ + "/quiet.wav", SilentWav());
  pvx_test::write_file(root_ + "/quiet.snd", SilentWav());
  CSDIFrame* frame = Open();
  PressOn("quiet.snd", WXK_F3);
  EXPECT_NE(Shown<HexWindow>(frame), nullptr);
  CloseWith(frame, WXK_ESCAPE);
  GetOptions()->viewerEnable[VIEWER_MEDIA] = 0;
  PressOn("quiet.wav", WXK_F3);
  EXPECT_NE(Shown<HexWindow>(frame), nullptr);
  CloseWith(frame, WXK_ESCAPE);
}
