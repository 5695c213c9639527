// The image page of the image viewer's properties: the facts of the picture
// shown, and what a change of them does: the alpha channel cleared goes,
// checked on a picture without one changes nothing; the mask switched; the
// palette removed, or made at the depth the chooser gives (its Cancel keeps
// the page open and changes nothing); the frame delay of several frames.
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/dialog_driver.h"
#include "helpers/helpersinit.h"
#include "helpers/wx_test_app.h"
#include "support/program_xrc.h"
#include "viewers/imageprops.h"
#include "viewers/imageviewer.h"
#include "viewers/viewerdocs.h"

PVX_WX_TEST_APP();

namespace {

using Facts = CImagePropertiesOwner::Facts;

class ImagePropsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"imagedialogs"}));
  }
  void SetUp() override {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    RegisterProgramImageHandlers();
    if (!wxDocManager::GetDocumentManager()) {
      manager_ = new wxDocManager;
      RegisterViewerDocTemplates(manager_);
    }
    frame_ = new wxFrame(nullptr, wxID_ANY, "image", wxDefaultPosition, wxSize(500, 300));
    viewer_ = new ImageViewer;
    ASSERT_TRUE(viewer_->Create(frame_, -1));
    frame_->Show();
  }
  void TearDown() override {
    if (frame_ && viewer_->GetImageDocument()) viewer_->GetImageDocument()->Modify(false);
    if (frame_) frame_->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    delete manager_;
  }
  void Show(const std::vector<wxImage>& pictures) {
    std::vector<std::pair<wxImage, wxBitmapType>> frames;
    for (const wxImage& p : pictures) frames.emplace_back(p, wxBITMAP_TYPE_GIF);
    ASSERT_TRUE(viewer_->ShowFrames("/x/a.gif", frames, 300, nullptr, wxArrayString(), nullptr));
    Doc().SetReadOnly(false);
  }
  ImageDocument& Doc() { return *viewer_->GetImageDocument(); }
  const wxImage& Shown() { return viewer_->GetCanvas()->GetImageSource(); }
  size_t States() { return Doc().GetEntry(viewer_->GetCurrentIndex()).history.size(); }
  // The page as the dialog takes it: the facts read, changed, handed back.
  bool Change(const std::function<void(Facts&)>& edit) {
    CImageProperties page(viewer_, Shown());
    Facts facts = page.GetImageFacts();
    edit(facts);
    return page.ApplyImageFacts(frame_, facts);
  }

  wxDocManager* manager_ = nullptr;
  wxFrame* frame_ = nullptr;
  ImageViewer* viewer_ = nullptr;
};

// Six colours, two of them see-through by alpha.
wxImage Colourful() {
  wxImage image(6, 1);
  for (int x = 0; x < 6; ++x) image.SetRGB(x, 0, 40 * x, 255 - 40 * x, 7);
  image.SetAlpha();
  for (int x = 0; x < 6; ++x) image.SetAlpha(x, 0, x < 2 ? 0 : 255);
  return image;
}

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
