// The image viewer's document and canvas without the main window: the edit
// history (undo, redo, the states dropped by a new edit and by the memory
// limit), the rotation angle, the slide show's order, entries read only
// when shown, the selection clipped to the picture, saving (an animated
// GIF read back by gifsicle, a PNG by pngcheck, a failure reported) with
// the questions a format puts, colour depths, pictures joined or added as
// frames, the tool bar, and a large JPEG's first screen before the whole.
#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/docview.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "core/fsclasses.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_fs.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/dialog_driver.h"
#include "helpers/wx_test_app.h"
#include "support/image_viewer_fixture.h"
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

class ImageViewerTest : public pvx_test::ImageViewerTest {
 protected:
  ImageViewerTest() { frameSize_ = wxSize(400, 300); }
  void Show(std::vector<wxImage> pictures, const CFileSystemDir* folder = nullptr,
            const wxArrayString& names = wxArrayString(), const wxString& path = "/x/a.png") {
    std::vector<std::pair<wxImage, wxBitmapType>> frames;
    for (const wxImage& p : pictures) frames.emplace_back(p, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(viewer_->ShowFrames(path, frames, 250, folder, names, nullptr));
  }
  wxSize Shown() { return viewer_->GetCanvas()->GetImageSource().GetSize(); }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    viewer_->GetEventHandler()->ProcessEvent(event);
  }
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

namespace {

// Answers a save's questions from the test, counting them.
class ScriptedQuestions : public CImageSaveQuestions {
 public:
  bool ConvertAlphaToMask() override {
    ++alphaAsked;
    return toMask;
  }
  bool ReduceToFitFormat() override {
    ++reduceAsked;
    return reduce;
  }
  bool ChooseDepth(const wxImage&, int& chosen) override {
    ++depthAsked;
    chosen = depth;
    return depth != 0;
  }
  bool toMask = true, reduce = true;
  int depth = 8;
  int alphaAsked = 0, reduceAsked = 0, depthAsked = 0;
};

wxImage Colourful(int w, int h) {
  wxImage image(w, h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetRGB(x, y, (unsigned char)(x * 9), (unsigned char)(y * 13), (unsigned char)(x ^ y));
  return image;
}

std::string Identify(const std::string& path, const char* format) {
  return command_output("identify -format '" + std::string(format) + "' " + shell_quote(path) +
                        " 2>&1");
}

}  // namespace

TEST_F(ImageViewerTest, ASaveAsksWhatTheFormatCannotHold) {
  ASSERT_TRUE(pvx_test::have_tool("identify"));
  TempDir dir;
  // More colours than a GIF holds: the depth is asked; no answer, no file.
  Show({Colourful(40, 30)});
  ScriptedQuestions questions;
  questions.depth = 0;
  wxString error;
  const std::string gif = dir.file("few.gif");
  EXPECT_FALSE(Doc().SaveToFile(wxString::FromUTF8(gif), wxBITMAP_TYPE_GIF, 0, &error, &questions));
  EXPECT_EQ(questions.depthAsked, 1);
  EXPECT_FALSE(pvx_test::exists(gif));
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 1u);
  // Four bits: at most 16 colours written, and the entry shows what was written.
  questions.depth = 4;
  ASSERT_TRUE(Doc().SaveToFile(wxString::FromUTF8(gif), wxBITMAP_TYPE_GIF, 0, &error, &questions))
      << error;
  EXPECT_LE(std::atoi(Identify(gif, "%k").c_str()), 16);
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 2u);
  EXPECT_LE(Doc().GetEntry(0).Current().CountColours(), 16u);
  // Two colours for XBM: declined, nothing written.
  const std::string xbm = dir.file("two.xbm");
  questions.reduce = false;
  EXPECT_FALSE(Doc().SaveToFile(wxString::FromUTF8(xbm), 7, 0, &error, &questions));
  EXPECT_EQ(questions.reduceAsked, 1);
  EXPECT_FALSE(pvx_test::exists(xbm));

  // Alpha into XPM: No writes every pixel as it is, Yes makes the clear
  // ones the mask ("None").
  wxImage clear = Picture(6, 4, 200);
  clear.InitAlpha();
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 4; ++y) clear.SetAlpha(x, y, 0);
  Show({clear});
  ScriptedQuestions alpha;
  alpha.toMask = false;
  const std::string kept = dir.file("kept.xpm"), masked = dir.file("masked.xpm");
  ASSERT_TRUE(Doc().SaveToFile(wxString::FromUTF8(kept), wxBITMAP_TYPE_XPM, 0, &error, &alpha));
  alpha.toMask = true;
  ASSERT_TRUE(Doc().SaveToFile(wxString::FromUTF8(masked), wxBITMAP_TYPE_XPM, 0, &error, &alpha));
  EXPECT_EQ(alpha.alphaAsked, 2);
  EXPECT_EQ(pvx_test::read_file(kept).find("None"), std::string::npos);
  EXPECT_NE(pvx_test::read_file(masked).find("None"), std::string::npos);
  // A PNG keeps its alpha without a question.
  ASSERT_TRUE(Doc().SaveToFile(wxString::FromUTF8(dir.file("a.png")), wxBITMAP_TYPE_PNG, 0, &error,
                               &alpha));
  EXPECT_EQ(alpha.alphaAsked, 2);
}

TEST_F(ImageViewerTest, AnAnimationOfFramesOfDifferentSizes) {
  ASSERT_TRUE(pvx_test::have_tool("gifsicle"));
  TempDir dir;
  Show({Colourful(40, 8), Picture(5, 10, 100)});
  ScriptedQuestions questions;
  questions.depth = 8;
  wxString error;
  const std::string gif = dir.file("both.gif");
  ASSERT_TRUE(Doc().SaveToFile(wxString::FromUTF8(gif), wxBITMAP_TYPE_GIF, 0, &error, &questions))
      << error;
  const std::string info = command_output("gifsicle --info " + shell_quote(gif));
  EXPECT_NE(info.find("2 images"), std::string::npos) << info;
  EXPECT_NE(info.find("logical screen 40x10"), std::string::npos) << info;
  // The many-coloured frame asked once for its depth.
  EXPECT_EQ(questions.depthAsked, 1);
}

TEST_F(ImageViewerTest, ColourDepthsAndTheirPngDepth) {
  const wxImage many = Colourful(40, 30);
  const struct {
    int depth;
    bool keep;
    unsigned long mostColours;
    long pngDepth;
  } cases[] = {{1, false, 2, 2}, {2, false, 2, 2},   {4, false, 16, 4},
               {4, true, 15, 4}, {8, false, 256, 8}, {8, true, 255, 8}};
  for (const auto& c : cases) {
    wxImage image = many.Copy();
    ASSERT_TRUE(ChangeImageColourDepth(image, c.depth, c.keep)) << c.depth;
    EXPECT_LE(image.CountColours(), c.mostColours) << c.depth << c.keep;
    EXPECT_EQ(image.GetOptionInt("PngBitDepth"), c.pngDepth) << c.depth;
    EXPECT_TRUE(image.HasPalette()) << c.depth;
  }
  // 24 bits: no palette, eight bits a sample (sixteen would only double the file).
  wxImage image = many.Copy();
  ASSERT_TRUE(ReduceImageColours(image, 16));
  ASSERT_TRUE(ChangeImageColourDepth(image, 24, false));
  EXPECT_FALSE(image.HasPalette());
  EXPECT_EQ(image.GetOptionInt("PngBitDepth"), 8);
  // Another depth changes nothing.
  wxImage same = many.Copy();
  EXPECT_FALSE(ChangeImageColourDepth(same, 7, false));
  EXPECT_EQ(same.CountColours(), many.CountColours());
  // The command: the reduced picture is a new state of the entry.
  Show({many});
  ASSERT_TRUE(viewer_->ChangeColourDepth(2));
  EXPECT_EQ(viewer_->GetCanvas()->GetImageSource().CountColours(), 2u);
  EXPECT_TRUE(Doc().CanUndo(0));
}

TEST_F(ImageViewerTest, PicturesJoinTheCurrentOneOrBecomeFrames) {
  Show({Picture(20, 10, 1)});
  ImageCanvas* canvas = viewer_->GetCanvas();
  // Below and right of the current picture; replacing it.
  ASSERT_EQ(canvas->ApplyInsert(Picture(8, 6, 2), 1, 1), 1);
  EXPECT_EQ(Shown(), wxSize(20, 16));
  EXPECT_EQ(canvas->GetImageSource().GetRed(0, 15), 2);
  ASSERT_EQ(canvas->ApplyInsert(Picture(4, 4, 3), 1, 3), 1);
  EXPECT_EQ(Shown(), wxSize(24, 16));
  ASSERT_EQ(canvas->ApplyInsert(Picture(3, 3, 4), 0, 0), 1);
  EXPECT_EQ(Shown(), wxSize(3, 3));
  for (int i = 0; i < 3; ++i) canvas->Undo();
  EXPECT_EQ(Shown(), wxSize(20, 10));
  // Viewing: nothing joins.
  Doc().SetReadOnly(true);
  EXPECT_EQ(canvas->ApplyInsert(Picture(3, 3, 4), 0, 0), 0);
  Doc().SetReadOnly(false);
  // New frames after a PNG: the next save asks for a name.
  Doc().SetDocumentSaved(true);
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  frames.emplace_back(Picture(5, 5, 9), wxBITMAP_TYPE_PNG);
  frames.emplace_back(Picture(6, 6, 9), wxBITMAP_TYPE_PNG);
  viewer_->AddImages(wxString(), "Clipboard image", frames);
  EXPECT_EQ(Doc().GetEntryCount(), 3u);
  EXPECT_EQ(viewer_->GetCurrentIndex(), 2u);
  EXPECT_EQ(Shown(), wxSize(6, 6));
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_FALSE(Doc().GetDocumentSaved());
}

TEST_F(ImageViewerTest, TheToolBarFollowsThePositionAndTheZoom) {
  Show({Picture(10, 10, 1), Picture(10, 10, 2), Picture(10, 10, 3)});
  ASSERT_EQ(viewer_->CreateKeyBar(), 1);
  auto* bar = dynamic_cast<wxAuiToolBar*>(viewer_->GetToolBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetToolCount(), 35u);
  EXPECT_TRUE(bar->GetToolDropDown(wxID_OPEN));
  auto* record = dynamic_cast<wxStaticText*>(bar->FindWindow(wxXmlResource::GetXRCID("record")));
  auto* zoom = dynamic_cast<wxComboBox*>(bar->FindWindow(wxXmlResource::GetXRCID("zoom")));
  ASSERT_TRUE(record && zoom);
  EXPECT_EQ(record->GetLabel(), "1/3");
  ASSERT_TRUE(viewer_->GoTo(2));
  EXPECT_EQ(record->GetLabel(), "3/3");
  // The canvas's zoom shows in the box; a number typed there is the zoom.
  ImageCanvas* canvas = viewer_->GetCanvas();
  canvas->SetZoomMode(IMAGE_ZOOM_FIXED);
  canvas->SetZoom(300);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(zoom->GetValue(), "300");
  zoom->ChangeValue("50");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, zoom->GetId());
  enter.SetEventObject(zoom);
  zoom->GetEventHandler()->ProcessEvent(enter);
  EXPECT_EQ(canvas->GetZoom(), 50);
  // Play and pause take turns; each tool's state follows the show.
  const auto state = [&](const char* name) {
    wxUpdateUIEvent update(wxXmlResource::GetXRCID(name));
    viewer_->GetEventHandler()->ProcessEvent(update);
    return std::make_pair(update.GetEnabled(), update.GetChecked());
  };
  EXPECT_EQ(state("playbutton"), std::make_pair(true, false));
  EXPECT_EQ(state("pausebutton"), std::make_pair(false, true));
  Command(wxXmlResource::GetXRCID("playbutton"));
  EXPECT_TRUE(viewer_->IsSlideShowRunning());
  EXPECT_EQ(state("playbutton"), std::make_pair(false, true));
  EXPECT_EQ(state("pausebutton"), std::make_pair(true, false));
  Command(wxXmlResource::GetXRCID("pausebutton"));
  EXPECT_FALSE(viewer_->IsSlideShowRunning());
}

TEST_F(ImageViewerTest, ALargeJpegShowsItsFirstScreenAndThenTheWhole) {
  TempDir dir;
  // Twice the test display (1280 x 1024) in both directions and more.
  const std::string path = dir.file("large.jpg");
  ASSERT_EQ(
      pvx_test::system_bounded("convert -size 2700x2200 gradient:red-blue " + shell_quote(path)),
      0);
  wxFileInputStream stream(wxString::FromUTF8(path));
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  PendingImage pending;
  int delay = 0;
  ASSERT_TRUE(LoadImageStream(stream, wxString::FromUTF8(path), frames, &delay, nullptr, &pending));
  ASSERT_TRUE(pending.IsPending());
  EXPECT_EQ(pending.GetDenominator(), 2);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first.GetSize(), wxSize(1350, 1100));
  ASSERT_TRUE(viewer_->ShowFrames(wxString::FromUTF8(path), frames, delay, nullptr, wxArrayString(),
                                  nullptr, &pending));
  // Meanwhile the sizes are the whole picture's, and nothing is edited.
  ImageCanvas* canvas = viewer_->GetCanvas();
  if (viewer_->IsReadingWhole()) {
    EXPECT_EQ(canvas->GetImageSize(), wxSize(2700, 2200));
    EXPECT_FALSE(viewer_->CanEdit());
    EXPECT_FALSE(viewer_->RotateBy(90));
    EXPECT_FALSE(viewer_->CanSave());
  }
  viewer_->WaitForWhole();
  EXPECT_FALSE(viewer_->IsReadingWhole());
  EXPECT_EQ(canvas->GetImageSource().GetSize(), wxSize(2700, 2200));
  EXPECT_EQ(canvas->GetImageSize(), wxSize(2700, 2200));
  EXPECT_EQ(Doc().GetEntry(0).Current().GetSize(), wxSize(2700, 2200));
  EXPECT_FALSE(Doc().IsLoading());
  EXPECT_TRUE(viewer_->CanEdit());
  ASSERT_TRUE(viewer_->RotateBy(90));
  EXPECT_EQ(Shown(), wxSize(2200, 2700));
  // A small picture is read whole at once.
  wxFileInputStream small(wxString::FromUTF8(dir.file("large.jpg")));
  PendingImage none;
  std::vector<std::pair<wxImage, wxBitmapType>> whole;
  const std::string little = dir.file("little.jpg");
  ASSERT_EQ(pvx_test::system_bounded("convert -size 300x200 xc:red " + shell_quote(little)), 0);
  wxFileInputStream littleStream(wxString::FromUTF8(little));
  ASSERT_TRUE(
      LoadImageStream(littleStream, wxString::FromUTF8(little), whole, nullptr, nullptr, &none));
  EXPECT_FALSE(none.IsPending());
  EXPECT_EQ(whole[0].first.GetSize(), wxSize(300, 200));
}

TEST_F(ImageViewerTest, TheUndoLimitComesFromTheOptions) {
  // Without options the default; the document of a new viewer has it.
  EXPECT_EQ(ImageViewer::UndoLimitFromOptions(), size_t(kDefaultImageUndoMegabytes) << 20);
  EXPECT_EQ(Doc().GetUndoLimit(), ImageViewer::UndoLimitFromOptions());
}

TEST_F(ImageViewerTest, ASaveThatCannotCreateTheFileSaysSo) {
  TempDir dir;
  Show({Picture(10, 8, 1)});
  ASSERT_TRUE(viewer_->RotateBy(90));
  const std::string nowhere = dir.file("missing/a.png");
  pvx_test::DialogDriver messages;
  EXPECT_FALSE(Doc().OnSaveDocument(wxString::FromUTF8(nowhere)));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_TRUE(messages.messages[0].StartsWith("Failed to save file " + wxString::FromUTF8(nowhere)))
      << messages.messages[0];
  // The reason follows the path.
  EXPECT_GT(messages.messages[0].Find('\n'), 0);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_FALSE(pvx_test::exists(nowhere));
}
