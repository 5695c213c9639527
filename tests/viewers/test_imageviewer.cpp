// The image viewer's document and canvas without the main window: the edit
// history (undo, redo, the states dropped by a new edit and by the memory
// limit), the rotation angle, the slide show's order, entries read only
// when shown, the selection clipped to the picture, and saving (an animated
// GIF read back by gifsicle, a PNG by pngcheck, a failure reported).
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "core/fsclasses.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_fs.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/wx_test_app.h"
#include "viewers/imageviewer.h"
#include "viewers/viewerdocs.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::command_output;
using pvx_test::shell_quote;
using pvx_test::TempDir;

wxImage Picture(int w, int h, unsigned char red) {
  wxImage image(w, h, false);
  image.SetRGB(wxRect(0, 0, w, h), red, 10, 20);
  return image;
}

class ImageViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    RegisterProgramImageHandlers();
    if (!wxDocManager::GetDocumentManager()) {
      manager_ = new wxDocManager;
      RegisterViewerDocTemplates(manager_);
    }
    frame_ = new wxFrame(nullptr, wxID_ANY, "image", wxDefaultPosition, wxSize(400, 300));
    viewer_ = new ImageViewer;
    ASSERT_TRUE(viewer_->Create(frame_, -1));
    frame_->Show();
  }
  void TearDown() override {
    // The edits are the test's: closing asks nothing.
    if (frame_ && viewer_->GetImageDocument()) viewer_->GetImageDocument()->Modify(false);
    if (frame_) frame_->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    delete manager_;
  }
  void Show(std::vector<wxImage> pictures, const CFileSystemDir* folder = nullptr,
            const wxArrayString& names = wxArrayString(), const wxString& path = "/x/a.png") {
    std::vector<std::pair<wxImage, wxBitmapType>> frames;
    for (const wxImage& p : pictures) frames.emplace_back(p, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(viewer_->ShowFrames(path, frames, 250, folder, names, nullptr));
  }
  ImageDocument& Doc() { return *viewer_->GetImageDocument(); }
  wxSize Shown() { return viewer_->GetCanvas()->GetImageSource().GetSize(); }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    viewer_->GetEventHandler()->ProcessEvent(event);
  }

  wxDocManager* manager_ = nullptr;
  wxFrame* frame_ = nullptr;
  ImageViewer* viewer_ = nullptr;
};

}  // namespace

TEST_F(ImageViewerTest, UndoRedoAndANewEditDropsTheRedoStates) {
  Show({Picture(30, 20, 1)});
  ASSERT_TRUE(viewer_->RotateBy(90));
  ASSERT_TRUE(viewer_->ApplyFilter(7));
  ASSERT_TRUE(viewer_->RotateBy(90));
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Shown(), wxSize(30, 20));
  for (int i = 0; i < 3; ++i) viewer_->GetCanvas()->Undo();
  EXPECT_EQ(Shown(), wxSize(30, 20));
  EXPECT_EQ(viewer_->GetCanvas()->GetImageSource().GetRed(0, 0), 1);
  EXPECT_FALSE(Doc().CanUndo(0));
  viewer_->GetCanvas()->Undo();  // a fourth does nothing
  EXPECT_EQ(Doc().GetEntry(0).position, 1u);
  viewer_->GetCanvas()->Redo();
  EXPECT_EQ(Shown(), wxSize(20, 30));
  viewer_->GetCanvas()->Redo();
  EXPECT_NE(viewer_->GetCanvas()->GetImageSource().GetRed(0, 0), 1);  // grey
  // An edit after an undo: what could be redone is gone.
  viewer_->GetCanvas()->Undo();
  ASSERT_TRUE(viewer_->ApplyFilter(8));
  EXPECT_FALSE(Doc().CanRedo(0));
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 3u);
  // Viewing: no edit, no undo.
  Doc().SetReadOnly(true);
  EXPECT_FALSE(viewer_->RotateBy(90));
  EXPECT_FALSE(Doc().CanUndo(0));
}

TEST_F(ImageViewerTest, TheHistoryKeepsToItsMemoryLimit) {
  Show({Picture(100, 100, 1)});
  // Room for three states of 30 000 bytes.
  Doc().SetUndoLimit(100000);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(viewer_->ApplyFilter(8));
  EXPECT_LE(Doc().GetHistoryBytes(0), 100000u);
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 3u);
  EXPECT_EQ(Doc().GetEntry(0).position, 3u);
  // A state larger than the limit alone still stays: it is the one shown.
  Doc().SetUndoLimit(10);
  ASSERT_TRUE(viewer_->ApplyFilter(8));
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 1u);
  EXPECT_TRUE(viewer_->GetCanvas()->GetImageSource().IsOk());
}

TEST_F(ImageViewerTest, RotationAngleAndTheSlideShowOrder) {
  Show({Picture(10, 10, 1), Picture(10, 10, 2), Picture(10, 10, 3)});
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(viewer_->RotateBy(90));
  EXPECT_EQ(viewer_->GetCanvas()->GetAngle(), 0);
  ASSERT_TRUE(viewer_->RotateBy(-90));
  EXPECT_EQ(viewer_->GetCanvas()->GetAngle(), 270);
  // On the last entry the next slide is the first.
  ASSERT_TRUE(viewer_->GoTo(2));
  EXPECT_EQ(viewer_->GetCanvas()->GetAngle(), 0);
  viewer_->NextSlide();
  EXPECT_EQ(viewer_->GetCurrentIndex(), 0u);
  viewer_->ToggleSlideShow();
  EXPECT_TRUE(viewer_->IsSlideShowRunning());
  // The read-only mode cannot change while it plays, nor can anything be edited.
  Command(wxXmlResource::GetXRCID("readonly"));
  EXPECT_FALSE(Doc().IsReadOnly());
  EXPECT_FALSE(viewer_->RotateBy(90));
  Command(wxID_FORWARD);  // navigating stops it
  EXPECT_FALSE(viewer_->IsSlideShowRunning());
  EXPECT_EQ(viewer_->GetCurrentIndex(), 1u);
}

TEST_F(ImageViewerTest, OneEntryPlaysNothing) {
  Show({Picture(10, 10, 1)});
  viewer_->ToggleSlideShow();
  EXPECT_FALSE(viewer_->IsSlideShowRunning());
  wxUpdateUIEvent update(wxXmlResource::GetXRCID("play"));
  viewer_->GetEventHandler()->ProcessEvent(update);
  EXPECT_FALSE(update.GetEnabled());
}

TEST_F(ImageViewerTest, SelectedFilesAreReadWhenShown) {
  TempDir dir;
  const std::string names[] = {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"};
  wxArrayString selection;
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(Picture(8 + int(i), 8, 5).SaveFile(dir.file(names[i]), wxBITMAP_TYPE_PNG));
    selection.Add(names[i]);
  }
  vfs_context* context = vfs_context_create(dir.wfile("scratch").c_str());
  SetFileSystemContext(context);
  {
    COVFileSystem folder;
    ASSERT_TRUE(folder.OpenUserPath(wxString(dir.wpath()), nullptr, false));
    Show({Picture(8, 8, 5)}, &folder, selection, wxString::FromUTF8(dir.file("p1.png")));
  }
  ASSERT_EQ(Doc().GetEntryCount(), 5u);
  EXPECT_TRUE(Doc().GetEntry(0).IsLoaded());
  for (size_t i = 1; i < 5; ++i) EXPECT_FALSE(Doc().GetEntry(i).IsLoaded()) << i;
  ASSERT_TRUE(viewer_->GoTo(3));
  EXPECT_EQ(Shown(), wxSize(11, 8));
  EXPECT_TRUE(Doc().GetEntry(3).IsLoaded());
  EXPECT_FALSE(Doc().GetEntry(1).IsLoaded());
  EXPECT_TRUE(Doc().GetFilename().EndsWith("p4.png")) << Doc().GetFilename();
  Doc().Modify(false);
  frame_->Destroy();
  frame_ = nullptr;
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
  SetFileSystemContext(nullptr);
  vfs_context_destroy(&context);
}

TEST_F(ImageViewerTest, TheSelectionIsClippedToThePicture) {
  Show({Picture(40, 30, 1)});
  ImageCanvas* canvas = viewer_->GetCanvas();
  canvas->SetZoomMode(IMAGE_ZOOM_FIXED);
  canvas->SetZoom(100);
  frame_->SendSizeEvent();
  wxTheApp->ProcessPendingEvents();
  // Paint once so the picture's origin is known.
  wxBitmap target(400, 300);
  {
    wxMemoryDC dc(target);
    canvas->OnDraw(dc);
  }
  const wxPoint o = canvas->GetImageOrigin();
  canvas->GetTracker()->SetRect(wxRect(o.x + 30, o.y - 10, 50, 20));
  wxRect selection;
  ASSERT_TRUE(canvas->GetSelection(selection));
  EXPECT_EQ(selection, wxRect(30, 0, 10, 10));
  canvas->GetTracker()->SetRect(wxRect(o.x + 5, o.y + 5, 0, 10));
  EXPECT_FALSE(canvas->GetSelection(selection));
  canvas->GetTracker()->SetRect(wxRect(o.x + 5, o.y + 5, 10, 8));
  ASSERT_TRUE(canvas->Crop());
  EXPECT_EQ(Shown(), wxSize(10, 8));
  // Typing 3 shows the picture at 300 %.
  wxKeyEvent three(wxEVT_CHAR);
  three.m_keyCode = '3';
  canvas->GetEventHandler()->ProcessEvent(three);
  EXPECT_EQ(canvas->GetZoom(), 300);
}

TEST_F(ImageViewerTest, SavesAnAnimationAPictureAndSaysWhenItCannot) {
  TempDir dir;
  ASSERT_TRUE(pvx_test::have_tool("gifsicle") && pvx_test::have_tool("pngcheck"));
  Show({Picture(10, 8, 1), Picture(10, 8, 100), Picture(10, 8, 200)});
  wxString error;
  const std::string gif = dir.file("all.gif");
  ASSERT_TRUE(Doc().SaveToFile(wxString::FromUTF8(gif), wxBITMAP_TYPE_GIF, 0, &error)) << error;
  const std::string info = command_output("gifsicle --info " + shell_quote(gif));
  EXPECT_NE(info.find("3 images"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.25s"), std::string::npos) << info;
  // A PNG holds the current picture alone.
  const std::string png = dir.file("one.PNG");
  ASSERT_TRUE(Doc().SaveToFile(wxString::FromUTF8(png), GetImageTypeOfFile("one.PNG"), 1, &error));
  const std::string check = command_output("pngcheck -v " + shell_quote(png) + " 2>&1");
  EXPECT_NE(check.find("10 x 8 image"), std::string::npos) << check;
  EXPECT_NE(check.find("No errors"), std::string::npos) << check;
  // A folder that is not there: false, a reason, and no file.
  const std::string nowhere = dir.file("missing/x.png");
  EXPECT_FALSE(Doc().SaveToFile(wxString::FromUTF8(nowhere), wxBITMAP_TYPE_PNG, 0, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(pvx_test::exists(nowhere));
  // Nothing of a save is left beside the file.
  EXPECT_EQ(command_output("ls -A " + shell_quote(dir.path()) + " | grep -c pvx-"), "0\n");
}
