// The vector window fits old metafiles and shows enhanced ones at their
// size; the media probe says what the player takes.
#include <gtest/gtest.h>

#include <wx/anidecod.h>  // wxImageArray
#include <wx/frame.h>
#include <wx/imaggif.h>
#include <wx/quantize.h>
#include <wx/weakref.h>
#include <wx/wfstream.h>

#include "filesystem/fs_test_util.h"
#include "formats/vectordrawing.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "support/metafile_writer.h"
#include "widgets/media.h"
#include "widgets/vectorwindowex.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::EmfWriter;
using pvx_test::WmfWriter;

// A red box and a blue line on 200 x 100.
std::string EnhancedBytes() {
  EmfWriter emf(200, 100);
  emf.Brush(1, 0x0000FF);
  emf.Select(1);
  emf.Pen(2, 0xFF0000, 3);
  emf.Select(2);
  emf.Rectangle(10, 10, 60, 40);
  emf.MoveTo(0, 90);
  emf.LineTo(199, 90);
  return emf.Bytes();
}

// A red box in a placeable old metafile of 200 x 100 units at 200 a inch.
std::string PlaceableBytes() {
  WmfWriter wmf;
  wmf.WindowOrg(0, 0);
  wmf.WindowExt(200, 100);
  wmf.Brush(0x0000FF);
  wmf.Select(0);
  wmf.Rectangle(10, 10, 60, 40);
  return wmf.Placeable(0, 0, 200, 100, 200);
}

wxVectorDrawing* Loaded(const std::string& bytes) {
  auto* drawing = new wxVectorDrawing;
  drawing->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return drawing;
}

}  // namespace

TEST(VectorWindow, OldMetafilesFitTheWindowEnhancedOnesKeepTheirSize) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "vector");
  frame->SetClientSize(400, 300);
  auto* old = new wxVectorWindowEx(Loaded(PlaceableBytes()));
  ASSERT_TRUE(old->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), 0));
  auto* enhanced = new wxVectorWindowEx(Loaded(EnhancedBytes()));
  ASSERT_TRUE(enhanced->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 80)));
  frame->Show();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
  old->UpdateVirtualSize();
  enhanced->UpdateVirtualSize();
  // 2540 x 1270 shrunk into 400 x 300, keeping its aspect.
  EXPECT_EQ(old->GetDrawnSize(), wxSize(400, 200));
  EXPECT_EQ(enhanced->GetDrawnSize(), wxSize(200, 100));
  EXPECT_GE(enhanced->GetVirtualSize().x, 200);  // scrolled in its smaller window
  // Scaled to the window, an enhanced one fills it too, keeping its aspect.
  enhanced->SetSize(400, 300);
  enhanced->SetFitToWindow(true);
  EXPECT_EQ(enhanced->GetDrawnSize(),
            wxSize(enhanced->GetClientSize().x, enhanced->GetClientSize().x / 2));
  wxWeakRef<wxFrame> gone(frame);
  frame->Destroy();
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return !gone; }));
}

TEST(MediaProbe, ListedExtensionsOfFilesOnDiskAreMedia) {
  pvx_test::TempDir dir;
  for (const char* name : {"a.wav", "b.MP3", "c.txt", "d.ogg"})
    pvx_test::write_file(dir.file(name), "x");
  const struct {
    const char* name;
    const char* types;
    bool media;
  } cases[] = {
      {"a.wav", "", true},  // the default list
      {"b.MP3", "", true},  // any letter case
      {"c.txt", "", false},         {"d.ogg", "", false},
      {"d.ogg", "ogg,flac", true},                               // the option's own list
      {"a.wav", "ogg,flac", false}, {"missing.wav", "", false},  // only files that exist
  };
  for (const auto& c : cases)
    EXPECT_EQ(CreateMediaForFile(dir.file(c.name), c.types) != nullptr, c.media)
        << c.name << " " << c.types;
  auto media = CreateMediaForFile(dir.file("a.wav"), "");
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->GetFullPath(), wxString(dir.file("a.wav")));
}

TEST(MediaProbe, OnlyAGifThatMovesIsMedia) {
  pvx_test::TempDir dir;
  wxImage frame(8, 8);
  wxImageArray frames;
  for (int i = 0; i < 2; ++i) {
    frame.SetRGB(wxRect(0, 0, 8, 8), i ? 255 : 0, 0, 0);
    wxImage quantized;
    ASSERT_TRUE(wxQuantize::Quantize(frame, quantized, 16));
    frames.Add(quantized);
  }
  {
    wxFileOutputStream out(dir.file("moves.gif"));
    ASSERT_TRUE(wxGIFHandler().SaveAnimation(frames, &out, false, 100));
  }
  ASSERT_TRUE(frames[0].SaveFile(dir.file("still.gif"), wxBITMAP_TYPE_GIF));
  EXPECT_NE(CreateMediaForFile(dir.file("moves.gif"), ""), nullptr);
  EXPECT_EQ(CreateMediaForFile(dir.file("still.gif"), ""), nullptr);
}
