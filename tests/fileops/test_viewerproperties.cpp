// The properties of a viewer's file with the image viewer's own panel under
// the page: palette, alpha channel and mask, and the frame delay of an
// animation. A delay outside 1 to 10000 ms keeps the dialog open with its
// message; OK takes what was changed, Cancel nothing; one frame has no
// delay box, and a picture that cannot be changed offers Close alone.
#include <gtest/gtest.h>

#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <memory>

#include "fileops/properties.h"
#include "filesystem/fs_test_util.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/helpersinit.h"
#include "helpers/wx_test_app.h"
#include "support/keyboard_walk.h"
#include "support/program_xrc.h"
#include "support/source_tree.h"
#include "fileops/viewerproperties.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;
using pvx_test::PressButton;

class ImagePropertiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static pvx_test::PrivateHome home;
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"listmenus", "infodialogs"}));
  }
  void SetUp() override { frame_ = new wxFrame(nullptr, wxID_ANY, "image"); }
  void TearDown() override { frame_->Destroy(); }

  // The dialog as the image viewer makes it, its panel filled from the record.
  std::unique_ptr<CViewerPropertiesDialog> Make(const ImagePropertiesRecord& record) {
    std::unique_ptr<CViewerPropertiesDialog> dialog(CreateViewerPropertiesDialog(
        frame_, nullptr, wxIcon(), wxArrayString(), "/nowhere/moving.gif", nullptr,
        !record.editable, "panel_properties_image"));
    if (!dialog) return dialog;
    panel_ = dynamic_cast<ImagePropertiesPanelBase*>(dialog->m_extra);
    if (panel_) panel_->Init(record);
    return dialog;
  }

  wxFrame* frame_ = nullptr;
  ImagePropertiesPanelBase* panel_ = nullptr;
};

wxTextCtrl* Delay(wxDialog* dialog) {
  return dynamic_cast<wxTextCtrl*>(dialog->FindWindow("delay"));
}
wxCheckListBox* Checks(wxDialog* dialog) {
  return dynamic_cast<wxCheckListBox*>(dialog->FindWindow("check"));
}

// Types the text into the delay box as the user would: the box chosen, its
// text selected and replaced (deleted for an empty text). The box takes
// digits alone.
void TypeDelay(wxDialog* dialog, const char* text) {
  wxTextCtrl* delay = Delay(dialog);
  delay->SetFocus();
  delay->SelectAll();
  if (*text)
    wxUIActionSimulator().Text(text);
  else
    wxUIActionSimulator().Char(WXK_DELETE);
  pvx_test::PumpUntil([&] { return delay->GetValue() == text; });
}

TEST_F(ImagePropertiesTest, AnAnimationsDelayIsKeptWithinItsRangeAndOkTakesTheChanges) {
  ImagePropertiesRecord record;
  record.editable = true;
  record.animated = true;
  record.palette = true;
  record.mask = true;
  record.delayMs = 100;
  auto dialog = Make(record);
  ASSERT_TRUE(dialog);
  ASSERT_NE(panel_, nullptr);

  DialogDriver driver;
  pvx_test::KeyboardWalk walk;
  wxString shownDelay;
  bool shownChecks[3] = {}, delayShown = false, hasOk = false;
  std::vector<wxString> refusedTexts;
  std::vector<bool> stayedOpen;
  driver.Then([&](wxDialog* shown) {
    shownDelay = Delay(shown)->GetValue();
    delayShown = Delay(shown)->IsShownOnScreen();
    hasOk = shown->FindWindow(wxID_OK) != nullptr;
    for (unsigned i = 0; i < 3; ++i) shownChecks[i] = Checks(shown)->IsChecked(i);
    walk = pvx_test::WalkWithTab(shown, "image-properties.png");
    for (const char* refused : {"0", "10001", ""}) {
      TypeDelay(shown, refused);
      PressButton(shown, wxID_OK);
      stayedOpen.push_back(shown->IsModal());
      refusedTexts.push_back(refused);
    }
    TypeDelay(shown, "10000");
    Checks(shown)->Check(0, false);
    Checks(shown)->Check(1, true);
    PressButton(shown, wxID_OK);
  });
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_EQ(shownDelay, "100");
  EXPECT_TRUE(delayShown);
  EXPECT_TRUE(hasOk);
  EXPECT_TRUE(shownChecks[0]);
  EXPECT_FALSE(shownChecks[1]);
  EXPECT_TRUE(shownChecks[2]);
  ASSERT_EQ(stayedOpen.size(), 3u);
  for (size_t i = 0; i < stayedOpen.size(); ++i) EXPECT_TRUE(stayedOpen[i]) << refusedTexts[i];
  ASSERT_EQ(driver.messages.size(), 3u);
  for (const wxString& message : driver.messages)
    EXPECT_TRUE(message.StartsWith("Please enter a number")) << message;
  EXPECT_EQ(driver.messages[0], "Please enter a number between 1 and 10000");
  const ImagePropertiesRecord& taken = panel_->GetRecord();
  EXPECT_EQ(taken.delayMs, 10000);
  EXPECT_FALSE(taken.palette);
  EXPECT_TRUE(taken.alpha);
  EXPECT_TRUE(taken.mask);
  EXPECT_TRUE(panel_->IsModified());
}

// Escape after a change takes nothing from the panel.
TEST_F(ImagePropertiesTest, EscapeTakesNothing) {
  ImagePropertiesRecord record;
  record.editable = true;
  record.animated = true;
  record.delayMs = 40;
  auto dialog = Make(record);
  ASSERT_TRUE(dialog);
  DialogDriver driver;
  bool missed = false;
  driver.Then([&](wxDialog* shown) {
    TypeDelay(shown, "500");
    Checks(shown)->Check(1, true);
    pvx_test::TypeClosingKey(shown, WXK_ESCAPE, wxMOD_NONE, &missed);
  });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(missed) << "Escape did not end it";
  EXPECT_EQ(panel_->GetRecord().delayMs, 40);
  EXPECT_FALSE(panel_->GetRecord().alpha);
}

// One frame: no delay box. A picture the viewer cannot change: Close alone,
// and its boxes cannot be changed.
TEST_F(ImagePropertiesTest, OneFrameHasNoDelayAndAFixedPictureOffersCloseAlone) {
  for (const bool editable : {true, false}) {
    SCOPED_TRACE(editable ? "editable" : "fixed");
    ImagePropertiesRecord record;
    record.editable = editable;
    record.animated = false;
    record.alpha = true;
    auto dialog = Make(record);
    ASSERT_TRUE(dialog);
    DialogDriver driver;
    bool delayShown = true, checksEnabled = !editable, hasOk = !editable, alphaShown = false;
    driver.Then([&](wxDialog* shown) {
      delayShown = Delay(shown)->IsShownOnScreen();
      checksEnabled = Checks(shown)->IsEnabled();
      alphaShown = Checks(shown)->IsChecked(1);
      hasOk = shown->FindWindow(wxID_OK) != nullptr;
      PressButton(shown, hasOk ? wxID_OK : wxID_CANCEL);
    });
    dialog->ShowModal();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(delayShown);
    EXPECT_EQ(checksEnabled, editable);
    EXPECT_EQ(hasOk, editable);
    EXPECT_TRUE(alphaShown);
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_TRUE(panel_->GetRecord().alpha);
  }
}

}  // namespace
