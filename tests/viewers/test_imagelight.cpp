// The brightness and contrast window of the image viewer: the values'
// pixels from the operation's table, applied as one series (one state of
// the history however often Apply is pressed, each from the series' start);
// a preview that Close or Escape takes back to the exact picture; the
// values last applied shown again; another edit starting a new series; and
// the window worked by its keys.
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/event_pump.h"
#include "helpers/helpersinit.h"
#include "helpers/wx_test_app.h"
#include "support/keyboard_walk.h"
#include "support/image_viewer_fixture.h"
#include "support/program_xrc.h"
#include "viewers/imagelight.h"
#include "viewers/imageviewer.h"
#include "viewers/viewerdocs.h"

PVX_WX_TEST_APP();

namespace {

class ImageLightTest : public pvx_test::ImageViewerTest {
 protected:
  static void SetUpTestSuite() {
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"imagelight"}));
  }
  void SetUp() override {
    pvx_test::ImageViewerTest::SetUp();
    if (HasFatalFailure()) return;
    // Three greys, 0, 100 and 200, and one pixel see-through by alpha.
    wxImage picture(4, 1);
    const unsigned char greys[4] = {0, 100, 200, 60};
    for (int x = 0; x < 4; ++x) picture.SetRGB(x, 0, greys[x], greys[x], greys[x]);
    picture.SetAlpha();
    for (int x = 0; x < 4; ++x) picture.SetAlpha(x, 0, x == 3 ? 127 : 255);
    std::vector<std::pair<wxImage, wxBitmapType>> frames{{picture, wxBITMAP_TYPE_PNG}};
    ASSERT_TRUE(viewer_->ShowFrames("/x/a.png", frames, 0, nullptr, wxArrayString(), nullptr));
    viewer_->GetImageDocument()->SetReadOnly(false);
  }
  void Command(const char* name) {
    wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID(name));
    viewer_->GetEventHandler()->ProcessEvent(event);
  }
  CLightDialog* Open() {
    Command("filter_light");
    CLightDialog* dialog = viewer_->GetLightDialog();
    EXPECT_TRUE(dialog && dialog->IsShown());
    return dialog;
  }
  // The slider moved as a drag moves it: its event follows.
  static void Slide(CLightDialog* dialog, int row, int value) {
    auto* slider = dynamic_cast<wxSlider*>(dialog->GetRow(row)->FindWindow("slider"));
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    slider->GetEventHandler()->ProcessEvent(event);
  }
  static int Number(CLightDialog* dialog, int row) {
    return dynamic_cast<wxSpinCtrl*>(dialog->GetRow(row)->FindWindow("edit"))->GetValue();
  }
  const wxImage& Shown() { return viewer_->GetCanvas()->GetImageSource(); }
  std::vector<int> Reds() {
    std::vector<int> reds;
    for (int x = 0; x < 4; ++x) reds.push_back(Shown().GetRed(x, 0));
    return reds;
  }
  size_t States() { return viewer_->GetImageDocument()->GetEntry(0).history.size(); }
};

}  // namespace

TEST_F(ImageLightTest, ApplyGivesTheTablesPixelsAsOneStateOfASeries) {
  CLightDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // Each channel becomes (c - 128) x (contrast + 100) / 100 + brightness +
  // 128, clamped; a pixel of alpha below 128 is left alone.
  struct Case {
    int brightness, contrast;
    std::vector<int> reds;
  };
  const Case cases[] = {
      {50, 0, {50, 150, 250, 60}},     {-100, 0, {0, 0, 100, 60}},
      {0, 100, {0, 72, 255, 60}},      {0, -100, {128, 128, 128, 60}},
      {30, -100, {158, 158, 158, 60}}, {100, 100, {0, 172, 255, 60}},
      {0, -50, {64, 114, 164, 60}},
  };
  for (const Case& c : cases) {
    dialog->GetRow(0)->ShowValue(c.brightness);
    dialog->GetRow(1)->ShowValue(c.contrast);
    ASSERT_TRUE(dialog->Apply());
    EXPECT_EQ(Reds(), c.reds) << c.brightness << " " << c.contrast;
    // Every Apply of the series starts from the picture before it.
    EXPECT_EQ(States(), 2u) << c.brightness << " " << c.contrast;
  }
  // The same values again: the same picture.
  const std::vector<int> last = Reds();
  ASSERT_TRUE(dialog->Apply());
  EXPECT_EQ(Reds(), last);
  EXPECT_EQ(States(), 2u);
  // One undo takes the whole series back.
  viewer_->GetCanvas()->Undo();
  EXPECT_EQ(Reds(), (std::vector<int>{0, 100, 200, 60}));

  // Another edit in between: the next Apply is a series of its own.
  ASSERT_TRUE(viewer_->ApplyFilter(IMAGE_FILTER_NEGATIVE));
  ASSERT_TRUE(dialog->Apply());
  EXPECT_EQ(Reds(), (std::vector<int>{191, 141, 91, 60}));
  EXPECT_EQ(States(), 3u);
}

TEST_F(ImageLightTest, APreviewClosedUnappliedLeavesThePictureExactly) {
  const wxImage before = Shown();
  CLightDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetRow(0)->GetSliderValue(), 0);
  // Moving the slider shows the adjustment at once, and keeps nothing.
  Slide(dialog, 0, 40);
  EXPECT_EQ(Number(dialog, 0), 40);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return dialog->IsPreviewing(); }));
  EXPECT_EQ(Reds(), (std::vector<int>{40, 140, 240, 60}));
  EXPECT_EQ(States(), 1u);
  EXPECT_FALSE(viewer_->GetImageDocument()->IsModified());
  // The command again hides the window: the very picture comes back.
  Command("filter_light");
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_TRUE(Shown().IsSameAs(before));
  EXPECT_EQ(States(), 1u);

  // Applied, then moved on without applying, then hidden: what was
  // applied stays, and showing again gives the applied values.
  Command("filter_light");
  Slide(dialog, 0, 10);
  Slide(dialog, 1, -100);
  ASSERT_TRUE(dialog->Apply());
  const wxImage applied = Shown();
  EXPECT_EQ(Reds(), (std::vector<int>{138, 138, 138, 60}));
  Slide(dialog, 0, 90);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return dialog->IsPreviewing(); }));
  EXPECT_EQ(Reds(), (std::vector<int>{218, 218, 218, 60}));
  dialog->Show(false);
  EXPECT_TRUE(Shown().IsSameAs(applied));
  EXPECT_FALSE(dialog->IsInSeries());
  EXPECT_EQ(States(), 2u);
  dialog->Show(true);
  EXPECT_EQ(dialog->GetRow(0)->GetSliderValue(), 10);
  EXPECT_EQ(Number(dialog, 0), 10);
  EXPECT_EQ(dialog->GetRow(1)->GetSliderValue(), -100);
  EXPECT_EQ(Number(dialog, 1), -100);
  // A read-only picture is not adjusted.
  viewer_->GetImageDocument()->SetReadOnly(true);
  EXPECT_FALSE(dialog->Apply());
  EXPECT_TRUE(Shown().IsSameAs(applied));
}

TEST_F(ImageLightTest, TheKeysWalkTheWindowEnterAppliesEscapeTakesBack) {
  const wxImage before = Shown();
  CLightDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->Raise();
  dialog->GetRow(0)->FindWindow("slider")->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil(
      [&] { return dialog->HasFocus() || dialog->IsDescendant(wxWindow::FindFocus()); }));
  pvx_test::ExpectWalkedWhole(pvx_test::WalkWithTab(dialog, "image_light.png"));
  // The slider by its arrow keys previews, Enter applies.
  wxWindow* slider = dialog->GetRow(0)->FindWindow("slider");
  slider->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return wxWindow::FindFocus() == slider; }));
  wxUIActionSimulator keys;
  keys.Char(WXK_RIGHT);
  keys.Char(WXK_RIGHT);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return dialog->GetRow(0)->GetSliderValue() == 2; }));
  EXPECT_EQ(Number(dialog, 0), 2);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return dialog->IsPreviewing(); }));
  EXPECT_EQ(Reds(), (std::vector<int>{2, 102, 202, 60}));
  EXPECT_EQ(States(), 1u);
  keys.Char(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return States() == 2u; }));
  EXPECT_EQ(Reds(), (std::vector<int>{2, 102, 202, 60}));
  EXPECT_TRUE(dialog->IsShown());
  const wxImage applied = Shown();
  // A further step previews; Escape ends the window and takes that back.
  keys.Char(WXK_RIGHT);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return dialog->IsPreviewing(); }));
  EXPECT_FALSE(Shown().IsSameAs(applied));
  keys.Char(WXK_ESCAPE);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return !dialog->IsShown(); }));
  EXPECT_TRUE(Shown().IsSameAs(applied));
  EXPECT_EQ(States(), 2u);
  EXPECT_FALSE(Shown().IsSameAs(before));
}
