// The vector viewer as the user meets it: F3 on a Windows metafile in a pane
// opens it (an enhanced one at its own size with scroll bars, an old one
// fitted into the window); Save As writes the file's own bytes again, or an
// SVG that xmllint accepts and librsvg draws as the window does; Esc, Ctrl+W
// and File > Close bring the panes back.
#include <gtk/gtk.h>

#include <wx/filedlg.h>
#include <wx/menu.h>

#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include <wx/modalhook.h>
#include "support/metafile_writer.h"
#include "support/window_picture.h"
#include "viewers/hexwindow.h"
#include "viewers/vectorviewer.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace viewers_test;

namespace {

// What the window shows, drawn by itself into a picture as it paints on the
// screen.
wxImage DrawnPicture(wxWindow* window) {
  GtkWidget* widget = window->GetHandle();
  EXPECT_TRUE(PumpUntil([&] {
    return gtk_widget_get_mapped(widget) &&
           gtk_widget_get_allocated_width(widget) == window->GetSize().x &&
           gtk_widget_get_allocated_height(widget) == window->GetSize().y;
  }));
  const int width = std::max(gtk_widget_get_allocated_width(widget), 1),
            height = std::max(gtk_widget_get_allocated_height(widget), 1);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* context = cairo_create(surface);
  gtk_widget_draw(widget, context);
  cairo_destroy(context);
  cairo_surface_flush(surface);
  wxImage image(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      memcpy(&pixel, data + y * stride + x * 4, 4);
      image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
  cairo_surface_destroy(surface);
  return image;
}

wxColour At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A 200 x 100 drawing: a red box over the left quarter of the upper half, a
// blue ellipse on the right and a thick green line along the bottom.
std::string Drawing() {
  pvx_test::EmfWriter emf(200, 100);
  emf.Brush(1, 0x0000FF);
  emf.Select(1);
  emf.Select(0x80000008);  // no outline
  emf.Rectangle(0, 0, 50, 50);
  emf.Brush(2, 0xFF0000);
  emf.Select(2);
  emf.Record(42, {120, 10, 190, 60});  // ellipse
  emf.Pen(3, 0x00FF00, 6);
  emf.Select(3);
  emf.MoveTo(10, 85);
  emf.LineTo(190, 85);
  return emf.Bytes();
}

// Answers the toolkit's file dialog with a path, as the user types it; every
// other dialog goes on to the next hook.
class FileAnswer : public wxModalDialogHook {
 public:
  explicit FileAnswer(const wxString& path) : path_(path) { Register(); }
  ~FileAnswer() override { Unregister(); }
  int count = 0;
  wxString wildcard;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (!files) return wxID_NONE;
    ++count;
    wildcard = files->GetWildcard();
    files->SetPath(path_);
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}

 private:
  wxString path_;
};

class VectorViewerTest : public ViewersFixture {
 protected:
  // The toolkit's save dialog draws icons whose kind GLib finds in the
  // system's MIME data: the private data folders get the system's behind
  // them (before the first icon is read).
  static void SetUpTestSuite() {
    ViewersFixture::SetUpTestSuite();
    // Export asks the size in the image viewer's size dialog.
    wxXmlResource::Get()->Load(wxString(pvx_test::source_path("resources/xrc/imagedialogs.xrc")));
    const char* dirs = getenv("XDG_DATA_DIRS");
    setenv("XDG_DATA_DIRS", (std::string(dirs ? dirs : "") + ":/usr/share").c_str(), 1);
  }

  void SetUp() override {
    ViewersFixture::SetUp();
    GetOptions()->viewerEnable[VIEWER_VECTOR] = 1;
  }

  // Save As answered with the path, as the user types it; the messages
  // shown after it are noted.
  std::vector<wxString> SaveAs(const wxString& path) {
    pvx_test::DialogDriver messages;
    FileAnswer answer(path);
    pvx_test::PressKey('S', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([&] { return answer.count == 1; }));
    Pump();
    return messages.messages;
  }

  void CloseWith(CSDIFrame* frame, int key, int modifiers = wxMOD_NONE) {
    wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
    ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
    pvx_test::PressKey(key, modifiers);
    EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
    EXPECT_TRUE(PumpUntil([&] { return pane_->IsFocusedView(); }));
  }
};

}  // namespace

// An enhanced metafile opens at once in the vector viewer at its own size;
// Ctrl+End and Ctrl+Home scroll a window smaller than the drawing to its end
// and back. Saved as EMF it is the same file byte for byte; as WMF (any case)
// it is refused with the message, and nothing is written.
TEST_F(VectorViewerTest, F3ShowsAnEnhancedMetafileAndSavesItsOwnBytes) {
  const std::string bytes = Drawing();
  pvx_test::write_file(root_ + "/shapes.emf", bytes);
  CSDIFrame* frame = Open();
  PressOn("shapes.emf", WXK_F3);
  auto* viewer = Shown<VectorWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetDrawing()->GetSize(), wxSize(200, 100));
  EXPECT_EQ(viewer->GetDrawnSize(), wxSize(200, 100));
  EXPECT_NE(frame->GetTitle().Find("shapes.emf"), wxNOT_FOUND) << frame->GetTitle();
  EXPECT_NE(frame->GetTitle().Find("Vector Viewer - Internal"), wxNOT_FOUND) << frame->GetTitle();
  ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
  // The menu bar the frame shows is the viewer's, with its own commands.
  wxMenuBar* menu = frame->GetMenuBar();
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->FindItem(XRCID("copy")), nullptr);
  EXPECT_NE(menu->FindItem(wxID_SAVEAS), nullptr);

  const wxImage shown = DrawnPicture(viewer);
  const wxPoint origin = viewer->GetClientAreaOrigin();
  EXPECT_EQ(At(shown, origin.x + 20, origin.y + 20), *wxRED);
  EXPECT_EQ(At(shown, origin.x + 155, origin.y + 35), *wxBLUE);
  EXPECT_EQ(At(shown, origin.x + 100, origin.y + 85), wxColour(0, 255, 0));
  EXPECT_EQ(At(shown, origin.x + 100, origin.y + 40), *wxWHITE);
  pvx_test::SaveWindowPicture(frame, "vector-viewer.png");

  EXPECT_TRUE(SaveAs(wxString::FromUTF8(root_ + "/copy.emf")).empty());
  EXPECT_EQ(pvx_test::read_file(root_ + "/copy.emf"), bytes);
  const std::vector<wxString> refused = SaveAs(wxString::FromUTF8(root_ + "/copy.WMF"));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], "Sorry, could not save this file.");
  EXPECT_FALSE(pvx_test::exists(root_ + "/copy.WMF"));
  CloseWith(frame, WXK_ESCAPE);
}

// Export draws the drawing at the size asked and saves it as the picture
// type of the name chosen: a GIF named in capitals is a GIF of the size,
// reduced to a palette.
TEST_F(VectorViewerTest, ExportSavesThePictureInTheTypeChosen) {
  pvx_test::write_file(root_ + "/shapes.emf", Drawing());
  CSDIFrame* frame = Open();
  PressOn("shapes.emf", WXK_F3);
  auto* viewer = Shown<VectorWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  ASSERT_NE(frame->GetMenuBar()->FindItem(XRCID("export")), nullptr);
  pvx_test::DialogDriver size;
  size.Then([](wxDialog* dialog) { pvx_test::PressButton(dialog, wxID_OK); });
  const std::string gif = root_ + "/SHAPES.GIF";
  FileAnswer answer(wxString::FromUTF8(gif));
  wxCommandEvent command(wxEVT_MENU, XRCID("export"));
  wxPostEvent(viewer->GetEventHandler(), command);
  ASSERT_TRUE(PumpUntil([&] { return answer.count == 1 && pvx_test::exists(gif); }));
  EXPECT_EQ(size.shown, 1);
  EXPECT_TRUE(size.messages.empty()) << size.messages[0];
  EXPECT_NE(answer.wildcard.Find("*.gif"), wxNOT_FOUND) << answer.wildcard;
  EXPECT_EQ(pvx_test::command_output("identify -format '%m %wx%h' '" + gif + "'"), "GIF 200x100");
  wxImage saved;
  ASSERT_TRUE(saved.LoadFile(wxString::FromUTF8(gif), wxBITMAP_TYPE_GIF));
  EXPECT_EQ(At(saved, 20, 20), *wxRED);
  // The dialogs gone, the keys are the viewer's again once it has them.
  viewer->SetFocus();
  CloseWith(frame, WXK_ESCAPE);
}

// A drawing larger than the window scrolls: Ctrl+End goes to its end,
// Ctrl+Home back to its start.
TEST_F(VectorViewerTest, CtrlEndAndCtrlHomeScrollALargeDrawing) {
  pvx_test::EmfWriter emf(1600, 2400);
  emf.Brush(1, 0x0000FF);
  emf.Select(1);
  emf.Rectangle(0, 2300, 1600, 2400);
  pvx_test::write_file(root_ + "/large.emf", emf.Bytes());
  CSDIFrame* frame = Open();
  PressOn("large.emf", WXK_F3);
  auto* viewer = Shown<VectorWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
  EXPECT_EQ(viewer->GetVirtualSize().y, 2400);
  pvx_test::PressKey(WXK_END, wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] {
    return viewer->GetViewStart().y == 2400 - viewer->GetClientSize().y;
  })) << viewer->GetViewStart().y;
  pvx_test::PressKey(WXK_HOME, wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return viewer->GetViewStart() == wxPoint(0, 0); }));
  CloseWith(frame, WXK_ESCAPE);
}

// Saved as SVG, the drawing is a document xmllint accepts, of the window's
// size, which librsvg draws as the window shows it, pixel for pixel within
// the edges' smoothing. A file already under the name is replaced whole.
TEST_F(VectorViewerTest, SvgExportIsDrawnAsTheWindowShowsIt) {
  pvx_test::write_file(root_ + "/shapes.emf", Drawing());
  pvx_test::write_file(root_ + "/shapes.svg", "old contents");
  CSDIFrame* frame = Open();
  PressOn("shapes.emf", WXK_F3);
  auto* viewer = Shown<VectorWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
  const std::vector<wxString> messages = SaveAs(wxString::FromUTF8(root_ + "/shapes.svg"));
  EXPECT_TRUE(messages.empty()) << messages[0];
  const std::string svg = root_ + "/shapes.svg";
  ASSERT_NE(pvx_test::read_file(svg), "old contents");
  EXPECT_EQ(pvx_test::system_bounded(("xmllint --noout '" + svg + "'").c_str()), 0);
  const std::string png = root_ + "/shapes-svg.png";
  ASSERT_EQ(
      pvx_test::system_bounded(("rsvg-convert -b white -o '" + png + "' '" + svg + "'").c_str()),
      0);
  wxImage drawn;
  ASSERT_TRUE(drawn.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
  // The SVG context writes its size in millimetres: a pixel may be lost or
  // gained in the rounding.
  const wxSize size = viewer->GetVirtualSize();
  EXPECT_NEAR(drawn.GetWidth(), size.x, 1);
  EXPECT_NEAR(drawn.GetHeight(), size.y, 1);
  const wxImage shown = DrawnPicture(viewer);
  const wxPoint origin = viewer->GetClientAreaOrigin();
  // Every pixel away from an edge is the same colour on both; at the edges
  // the two smoothings may differ a little.
  int differing = 0, compared = 0;
  for (int y = 0; y < std::min(size.y, 100); ++y)
    for (int x = 0; x < std::min(size.x, 200); ++x) {
      ++compared;
      const wxColour a = At(drawn, x, y), b = At(shown, origin.x + x, origin.y + y);
      if (std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
              std::abs(a.Blue() - b.Blue()) >
          96)
        ++differing;
    }
  EXPECT_LT(differing, compared / 50) << differing << " of " << compared;
  EXPECT_EQ(At(drawn, 20, 20), *wxRED);
  EXPECT_EQ(At(drawn, 155, 35), *wxBLUE);
  EXPECT_EQ(At(drawn, 100, 85), wxColour(0, 255, 0));
  CloseWith(frame, 'W', wxMOD_CONTROL);
}

// An old metafile (placeable, a box of 1 x 0.5 inches) is 2540 x 1270 and is
// shrunk into the window keeping its shape; a plain one is 1000 x 1000.
// It saves as WMF and not as EMF. With the vector viewer switched off in the
// options F3 offers it no more (the hex viewer shows the file).
TEST_F(VectorViewerTest, OldMetafilesFitTheWindowAndTheSwitchTurnsTheViewerOff) {
  pvx_test::WmfWriter wmf;
  wmf.WindowOrg(0, 0);
  wmf.WindowExt(200, 100);
  wmf.Brush(0x0000FF);
  wmf.Select(0);
  wmf.Rectangle(0, 0, 50, 50);
  const std::string placeable = wmf.Placeable(0, 0, 1440, 720, 1440);
  pvx_test::write_file(root_ + "/box.wmf", placeable);
  pvx_test::write_file(root_ + "/plain.wmf", wmf.Bytes());
  CSDIFrame* frame = Open();
  PressOn("box.wmf", WXK_F3);
  auto* viewer = Shown<VectorWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetDrawing()->GetSize(), wxSize(2540, 1270));
  EXPECT_TRUE(PumpUntil([&] {
    const wxSize drawn = viewer->GetDrawnSize();
    return drawn.x > 0 && drawn.x <= viewer->GetClientSize().x &&
           drawn.y <= viewer->GetClientSize().y;
  }));
  EXPECT_NEAR(double(viewer->GetDrawnSize().x) / viewer->GetDrawnSize().y, 2.0, 0.02);
  const wxImage shown = DrawnPicture(viewer);
  const wxPoint origin = viewer->GetClientAreaOrigin();
  const wxSize drawn = viewer->GetDrawnSize();
  EXPECT_EQ(At(shown, origin.x + drawn.x / 10, origin.y + drawn.y / 5), *wxRED);
  EXPECT_EQ(At(shown, origin.x + drawn.x / 2, origin.y + drawn.y / 5), *wxWHITE);
  pvx_test::SaveWindowPicture(frame, "vector-viewer-wmf.png");

  EXPECT_TRUE(SaveAs(wxString::FromUTF8(root_ + "/again.wmf")).empty());
  EXPECT_EQ(pvx_test::read_file(root_ + "/again.wmf"), placeable);
  EXPECT_EQ(SaveAs(wxString::FromUTF8(root_ + "/again.emf")).size(), 1u);
  EXPECT_FALSE(pvx_test::exists(root_ + "/again.emf"));
  // Copying an old metafile as a metafile cannot be done, and says so.
  {
    pvx_test::DialogDriver messages;
    pvx_test::PressKey('C', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return messages.messages.size() == 1; }));
    EXPECT_EQ(messages.messages[0], "Failed to copy to Clipboard");
  }
  // File > Close, as the menu sends it.
  wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
  frame->GetEventHandler()->ProcessEvent(close);
  EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));

  PressOn("plain.wmf", WXK_F3);
  viewer = Shown<VectorWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetDrawing()->GetSize().x, 1000);
  CloseWith(frame, WXK_ESCAPE);

  GetOptions()->viewerEnable[VIEWER_VECTOR] = 0;
  PressOn("box.wmf", WXK_F3);
  EXPECT_NE(Shown<HexWindow>(frame), nullptr);
  CloseWith(frame, WXK_ESCAPE);
}

// Every key that closes the program's other viewers closes this one too:
// F10, Ctrl+F4, Ctrl+W and Escape, each time back to the panes.
TEST_F(VectorViewerTest, EveryCloseKeyClosesIt) {
  pvx_test::write_file(root_ + "/shapes.emf", Drawing());
  CSDIFrame* frame = Open();
  const struct {
    const char* name;
    int key, modifiers;
  } keys[] = {{"F10", WXK_F10, wxMOD_NONE},
              {"Ctrl+F4", WXK_F4, wxMOD_CONTROL},
              {"Ctrl+W", 'W', wxMOD_CONTROL},
              {"Escape", WXK_ESCAPE, wxMOD_NONE}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    PressOn("shapes.emf", WXK_F3);
    ASSERT_NE(Shown<VectorWindow>(frame), nullptr);
    CloseWith(frame, k.key, k.modifiers);
  }
}

// A drawing's bitmap goes inside the SVG (not into a file beside it) and a
// rectangular clip cuts there as on the screen: librsvg draws both.
TEST_F(VectorViewerTest, SvgExportCarriesTheBitmapsAndClips) {
  pvx_test::EmfWriter emf(200, 100);
  // Two pixels, red and blue, stretched over 80 x 40.
  std::string info = pvx_test::Words({40, 2, 1});
  pvx_test::PutLe(info, 1, 2);
  pvx_test::PutLe(info, 24, 2);
  info += pvx_test::Words({0, 0, 0, 0, 0, 0});
  const std::string bits("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // blue-green-red order
  emf.Raw(81, pvx_test::Words({0, 0, 0, 0, 10, 10, 0, 0, 2, 1, 80, int64_t(info.size()),
                               80 + int64_t(info.size()), int64_t(bits.size()), 0, 0x00CC0020, 80,
                               40}) +
                  info + bits);
  emf.Record(30, {120, 10, 160, 50});  // clip, then a box larger than it
  emf.Brush(1, 0x00FF00);
  emf.Select(1);
  emf.Select(0x80000008);
  emf.Rectangle(100, 0, 200, 100);
  pvx_test::write_file(root_ + "/picture.emf", emf.Bytes());
  CSDIFrame* frame = Open();
  PressOn("picture.emf", WXK_F3);
  auto* viewer = Shown<VectorWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
  EXPECT_TRUE(SaveAs(wxString::FromUTF8(root_ + "/picture.svg")).empty());
  const std::string svg = root_ + "/picture.svg", png = root_ + "/picture-svg.png";
  EXPECT_EQ(pvx_test::system_bounded(("xmllint --noout '" + svg + "'").c_str()), 0);
  EXPECT_NE(pvx_test::read_file(svg).find("data:image/png;base64,"), std::string::npos);
  ASSERT_EQ(
      pvx_test::system_bounded(("rsvg-convert -b white -o '" + png + "' '" + svg + "'").c_str()),
      0);
  wxImage drawn;
  ASSERT_TRUE(drawn.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG));
  const wxImage shown = DrawnPicture(viewer);
  const wxPoint origin = viewer->GetClientAreaOrigin();
  for (const auto& [x, y, colour] :
       {std::tuple{30, 30, *wxRED}, std::tuple{70, 30, *wxBLUE},
        std::tuple{140, 30, wxColour(0, 255, 0)}, std::tuple{110, 30, *wxWHITE},
        std::tuple{140, 70, *wxWHITE}}) {
    EXPECT_EQ(At(drawn, x, y), colour) << x << "," << y;
    EXPECT_EQ(At(shown, origin.x + x, origin.y + y), colour) << x << "," << y;
  }
  pvx_test::SaveWindowPicture(frame, "vector-viewer-bitmap.png");
  CloseWith(frame, WXK_F10);
}
