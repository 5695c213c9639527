// The image page of the image viewer's properties: the facts of the picture
// shown, and what a change of them does: the alpha channel cleared goes,
// checked on a picture without one changes nothing; the mask switched; the
// palette removed, or made at the depth the chooser gives (its Cancel keeps
// the page open and changes nothing); the frame delay of several frames.
#include <gtest/gtest.h>

#include <wx/xrc/xmlres.h>

#include <functional>
#include <vector>

#include "formats/imageops.h"
#include "helpers/dialog_driver.h"
#include "helpers/helpersinit.h"
#include "helpers/wx_test_app.h"
#include "support/image_viewer_fixture.h"
#include "support/program_xrc.h"
#include "viewers/imageprops.h"

PVX_WX_TEST_APP();

namespace {

using Facts = CImagePropertiesOwner::Facts;

class ImagePropsTest : public pvx_test::ImageViewerTest {
 protected:
  static void SetUpTestSuite() {
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"imagedialogs"}));
  }
  void Show(const std::vector<wxImage>& pictures) {
    ShowFrames("/x/a.gif", pictures, wxBITMAP_TYPE_GIF, 300, true);
  }
  // The page as the dialog takes it: the facts read, changed, handed back.
  bool Change(const std::function<void(Facts&)>& edit) {
    CImageProperties page(viewer_, Shown());
    Facts facts = page.GetImageFacts();
    edit(facts);
    return page.ApplyImageFacts(frame_, facts);
  }
  // Six colours, two of them see-through by alpha.
  static wxImage Colourful() { return SeeThrough(6, 1, 2, false); }
};

}  // namespace

TEST_F(ImagePropsTest, TheFactsOfThePictureShown) {
  wxImage masked(3, 3);
  masked.SetMaskColour(1, 2, 3);
  wxImage paletted(2, 1);
  ASSERT_TRUE(AddImagePalette(paletted));
  Show({Colourful(), masked, paletted});
  CImageProperties page(viewer_, Shown());
  Facts facts = page.GetImageFacts();
  EXPECT_TRUE(facts.editable);
  EXPECT_TRUE(facts.animated);
  EXPECT_TRUE(facts.alpha);
  EXPECT_FALSE(facts.mask);
  EXPECT_FALSE(facts.palette);
  EXPECT_EQ(facts.delayMs, 300);
  ASSERT_TRUE(viewer_->GoTo(1));
  facts = CImageProperties(viewer_, Shown()).GetImageFacts();
  EXPECT_TRUE(facts.mask);
  EXPECT_FALSE(facts.alpha);
  ASSERT_TRUE(viewer_->GoTo(2));
  EXPECT_TRUE(CImageProperties(viewer_, Shown()).GetImageFacts().palette);
  Doc().SetReadOnly(true);
  EXPECT_FALSE(CImageProperties(viewer_, Shown()).GetImageFacts().editable);
  Show({masked});
  EXPECT_FALSE(CImageProperties(viewer_, Shown()).GetImageFacts().animated);
}

TEST_F(ImagePropsTest, AlphaMaskAndDelayChangedOnThePage) {
  Show({Colourful(), Colourful(), Colourful()});
  // Cleared, the alpha channel goes; checked again on the picture now
  // without one, none is made.
  ASSERT_TRUE(Change([](Facts& f) { f.alpha = false; }));
  EXPECT_FALSE(Shown().HasAlpha());
  EXPECT_EQ(States(), 2u);
  EXPECT_TRUE(Doc().IsModified());
  ASSERT_TRUE(Change([](Facts& f) { f.alpha = true; }));
  EXPECT_FALSE(Shown().HasAlpha());
  EXPECT_EQ(States(), 2u);
  // The mask on, then off again.
  ASSERT_TRUE(Change([](Facts& f) { f.mask = true; }));
  EXPECT_TRUE(Shown().HasMask());
  ASSERT_TRUE(Change([](Facts& f) { f.mask = false; }));
  EXPECT_FALSE(Shown().HasMask());
  EXPECT_EQ(States(), 4u);
  // Several frames: the delay is the slide show's for its next start.
  Doc().Modify(false);
  ASSERT_TRUE(Change([](Facts& f) { f.delayMs = 1500; }));
  EXPECT_EQ(Doc().GetFrameDelay(), 1500);
  EXPECT_EQ(States(), 4u);
  EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ImagePropsTest, APaletteIsMadeAtTheChosenDepthOrRemoved) {
  Show({Colourful()});
  const wxImage before = Shown();
  {
    pvx_test::DialogDriver driver;
    driver.Then([](wxDialog* dialog) { pvx_test::PressButton(dialog, wxID_CANCEL); });
    // The chooser's Cancel: the page stays open, nothing changed.
    EXPECT_FALSE(Change([](Facts& f) { f.palette = true; }));
    EXPECT_EQ(driver.shown, 1);
  }
  EXPECT_TRUE(Shown().IsSameAs(before));
  EXPECT_EQ(States(), 1u);
  {
    pvx_test::DialogDriver driver;
    driver.Then([](wxDialog* dialog) { pvx_test::PressButton(dialog, wxID_OK); });
    ASSERT_TRUE(Change([](Facts& f) { f.palette = true; }));
    EXPECT_EQ(driver.shown, 1);
  }
  ASSERT_TRUE(Shown().HasPalette());
  EXPECT_LE(Shown().GetPalette().GetColoursCount(), 256);
  EXPECT_EQ(States(), 2u);
  ASSERT_TRUE(Change([](Facts& f) { f.palette = false; }));
  EXPECT_FALSE(Shown().HasPalette());
  EXPECT_EQ(States(), 3u);
}
