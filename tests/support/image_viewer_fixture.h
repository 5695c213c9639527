// The image viewer in a frame of its own, showing pictures the test makes,
// for the viewer's own tests (the document and canvas, the source text,
// the light window, the properties page on its own and inside the file
// operations' dialog).
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <utility>
#include <vector>

#include "formats/imagehandlers.h"
#include "viewers/imageviewer.h"
#include "viewers/viewerdocs.h"

namespace pvx_test {

class ImageViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    RegisterProgramImageHandlers();
    if (!wxDocManager::GetDocumentManager()) {
      manager_ = new wxDocManager;
      RegisterViewerDocTemplates(manager_);
    }
    frame_ = new wxFrame(nullptr, wxID_ANY, "image", wxDefaultPosition, frameSize_);
    viewer_ = new ImageViewer;
    ASSERT_TRUE(viewer_->Create(frame_, -1));
    frame_->Show();
  }
  void TearDown() override {
    // A changed picture would ask whether to save it as the frame goes.
    if (frame_ && viewer_->GetImageDocument()) viewer_->GetImageDocument()->Modify(false);
    if (frame_) frame_->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    delete manager_;
  }

  // Shows the pictures as the frames of one file (one picture: a still
  // one), the delay between frames in milliseconds, writable or read-only.
  void ShowFrames(const wxString& path, const std::vector<wxImage>& pictures, wxBitmapType type,
                  int delayMs, bool writable) {
    std::vector<std::pair<wxImage, wxBitmapType>> frames;
    for (const wxImage& picture : pictures) frames.emplace_back(picture.Copy(), type);
    ASSERT_TRUE(viewer_->ShowFrames(path, frames, delayMs, nullptr, wxArrayString(), nullptr));
    Doc().SetReadOnly(!writable);
  }
  ImageDocument& Doc() { return *viewer_->GetImageDocument(); }
  const wxImage& Shown() { return viewer_->GetCanvas()->GetImageSource(); }
  // The states of the shown frame's history: 1 until a change.
  size_t States() { return Doc().GetEntry(viewer_->GetCurrentIndex()).history.size(); }

  // A picture with every kind of fact the page shows off: an alpha channel
  // (the first `clear` pixels of the top row see-through) and, when asked,
  // a mask colour.
  static wxImage SeeThrough(int width, int height, int clear, bool masked) {
    wxImage image(width, height);
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) image.SetRGB(x, y, 40 * x, 255 - 40 * x, 7 + y);
    image.SetAlpha();
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) image.SetAlpha(x, y, y == 0 && x < clear ? 0 : 255);
    if (masked) image.SetMaskColour(0, 0, 0);
    return image;
  }

  wxSize frameSize_{500, 300};  // a fixture may set another before SetUp
  wxDocManager* manager_ = nullptr;
  wxFrame* frame_ = nullptr;
  ImageViewer* viewer_ = nullptr;
};

}  // namespace pvx_test
