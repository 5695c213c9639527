// The quick view on a real single-window frame: Ctrl+Q in the left pane
// turns the right pane into a view of the left pane's cursor; moving the
// cursor changes what it shows; Ctrl+Q again brings the right pane's list
// back. A web page shows without running its script and without fetching
// anything from a server.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtk/gtk.h>

#include <wx/dir.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "archive/ole_fixture.h"
#include "filesystem/amsdos_info.h"
#include "filesystem/fs_test_util.h"
#include "fileops_fixture.h"
#include "panes/quickview.h"
#include "panes/panecaption.h"
#include "panes/register.h"
#include "support/metafile_writer.h"
#include "support/python_server.h"
#include "widgets/mediawindow.h"
#include "widgets/vectorwindowex.h"

PVX_WX_TEST_APP();

using frames_test::Pump;

namespace {

// The quick view's test records whole allocation stacks, which makes every
// step of the toolkit several times slower; on a loaded machine a key's
// work takes seconds.
constexpr int kSlowStep = 60000;
// WebKit starts a web process and a network process of its own for the
// first page; next to a full test run they have taken over a minute.
constexpr int kWebKitStart = 300000;

// A web server on the loopback that leaves one file per request in a
// folder: a request the page makes would show as a file there.
class RecordingServer : public pvx_test::PythonServer {
 public:
  explicit RecordingServer(const std::string& folder) : PythonServer(Script(kScript, {folder})) {}

 private:
  static constexpr const char* kScript =
      "import http.server, os, sys\n"
      "d = sys.argv[1]\n"
      "class H(http.server.BaseHTTPRequestHandler):\n"
      "    def do_GET(self):\n"
      "        name = 'hit-' + ''.join(c if c.isalnum() else '_' for c in self.path)\n"
      "        open(os.path.join(d, name), 'w').close()\n"
      "        self.send_response(200)\n"
      "        self.send_header('Content-Type', 'text/plain')\n"
      "        self.end_headers()\n"
      "        self.wfile.write(b'x')\n"
      "    def log_message(self, *a):\n"
      "        pass\n"
      "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
      "print(s.server_address[1], flush=True)\n"
      "s.serve_forever()\n";
};

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  wxDir dir(wxString::FromUTF8(folder));
  wxString name;
  for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
    names.push_back(name.ToStdString(wxConvUTF8));
  std::sort(names.begin(), names.end());
  return names;
}

// A one-page PDF with a black box, made with cairo.
void WritePdf(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 200, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 10, 10, 50, 50);
  cairo_fill(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// What the window shows, drawn by itself into a picture as it paints on the
// screen.
wxImage DrawnPicture(wxWindow* window) {
  GtkWidget* widget = window->GetHandle();
  // GTK gives the window its place at its next layout pass.
  EXPECT_TRUE(pvx_test::PumpUntil([&] {
    return gtk_widget_get_mapped(widget) &&
           gtk_widget_get_allocated_width(widget) == window->GetSize().x &&
           gtk_widget_get_allocated_height(widget) == window->GetSize().y;
  }));
  const int width = gtk_widget_get_allocated_width(widget),
            height = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
  cairo_t* context = cairo_create(surface);
  gtk_widget_draw(widget, context);
  cairo_destroy(context);
  cairo_surface_flush(surface);
  wxImage image(std::max(width, 1), std::max(height, 1));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      uint32_t pixel;
      memcpy(&pixel, data + y * stride + x * 4, 4);
      image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
  cairo_surface_destroy(surface);
  return image;
}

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

class QuickViewTest : public fileops_test::FileOpsTest {
 protected:
  static void SetUpTestSuite() {
    RegisterPaneXmlHandlers();
    FileOpsTest::SetUpTestSuite();
    RegisterPanes();
  }

  CPane* Right() { return pane_->GetOtherPane(); }

  // Puts the left pane's cursor on the entry, as the user's arrow keys do.
  void Cursor(const char* name) {
    ASSERT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(name))) << name;
    pane_->SetSelectionChanged();
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return !pane_->IsSelectionChanged(); }, kSlowStep));
    Pump();
  }

  wxString QuickText() {
    wxWindow* content = Right()->GetQuickViewContent();
    auto* text = content ? dynamic_cast<CQuickStaticText*>(content->FindWindow("edit0")) : nullptr;
    return text ? text->GetValue() : wxString("<no text>");
  }
};

// Text, picture, PDF page, empty file and folder totals follow the cursor
// (the folder's total becomes its size in the list);
// resizing shows more lines; Ctrl+Q leaves the quick view for the list.
TEST_F(QuickViewTest, FollowsTheOtherPanesCursor) {
  std::string lines;
  for (int i = 1; i <= 200; ++i) lines += "line " + std::to_string(i) + "\n";
  pvx_test::write_file(L("a.txt"), lines);
  wxImage picture(120, 80);
  picture.SetRGB(wxRect(0, 0, 120, 80), 200, 10, 10);
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(L("b.png")), wxBITMAP_TYPE_PNG));
  WritePdf(L("c.pdf"));
  pvx_test::write_file(L("d.txt"), "");
  pvx_test::write_file(L("e.bin"), std::string("\x01\x02\x03\x00\xff", 5));
  mkdir(L("f&g").c_str(), 0755);
  pvx_test::write_file(L("f&g/one"), "12345");
  pvx_test::write_file(L("f&g/two"), "123");
  mkdir(L("f&g/inner").c_str(), 0755);
  mkdir(L("h").c_str(), 0755);
  pvx_test::write_file(L("h/four"), "1234");
  Open();
  Focus(pane_);
  Cursor("a.txt");

  const int before = Right()->GetViewMode();
  pvx_test::PressKey('Q', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Right()->IsQuickView(); }, kSlowStep))
      << "view mode " << Right()->GetViewMode();
  EXPECT_FALSE(Right()->GetSplitter()->IsShown());
  EXPECT_TRUE(QuickText().StartsWith("line 1\r\nline 2\r\n")) << QuickText();
  EXPECT_FALSE(QuickText().Contains("line 200"));
  // Drawn in the quick view's colours: its text colour on its background.
  wxWindow* text = Right()->GetQuickViewContent()->FindWindow("edit0");
  EXPECT_EQ(text->GetBackgroundColour(), Right()->GetQuickViewContent()->GetBackgroundColour());
  EXPECT_NE(text->GetForegroundColour(), text->GetBackgroundColour());

  // A taller window shows more lines.
  const size_t lineCount = QuickText().Freq('\n');
  wxWindow* content = Right()->GetQuickViewContent();
  content->SetSize(content->GetSize().x, content->GetSize().y * 2);
  content->FindWindow("edit0")->SetSize(content->GetClientSize());
  EXPECT_GT(QuickText().Freq('\n'), lineCount);

  Cursor("b.png");
  auto* image = dynamic_cast<CQuickImageWindow*>(Right()->GetQuickViewContent());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBitmap().GetSize(), wxSize(120, 80));

  Cursor("c.pdf");
  image = dynamic_cast<CQuickImageWindow*>(Right()->GetQuickViewContent());
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->GetBitmap().IsOk());
  // The page is twice as wide as high; its box is black on white.
  const wxImage page = image->GetBitmap().ConvertToImage();
  EXPECT_NEAR(double(page.GetWidth()) / page.GetHeight(), 2.0, 0.05);
  EXPECT_EQ(page.GetRed(page.GetWidth() / 10, page.GetHeight() / 5), 0);
  EXPECT_EQ(page.GetRed(page.GetWidth() - 2, page.GetHeight() - 2), 255);

  Cursor("d.txt");
  EXPECT_EQ(QuickText(), "<\"d.txt\" is empty>");

  Cursor("e.bin");
  EXPECT_TRUE(QuickText().StartsWith("00000000")) << QuickText();
  EXPECT_TRUE(QuickText().Contains("01 02 03 00 FF") || QuickText().Contains("01 02 03 00 ff"))
      << QuickText();

  Cursor("f&g");
  content = Right()->GetQuickViewContent();
  ASSERT_NE(content, nullptr);
  auto label = [&](const char* name) {
    auto* text = dynamic_cast<wxStaticText*>(content->FindWindow(name));
    return text ? text->GetLabelText() : wxString("<none>");
  };
  EXPECT_EQ(label("static0"), "\"f&g\" is a directory");
  EXPECT_EQ(label("static1"), "2");
  EXPECT_EQ(label("static2"), "1");
  EXPECT_TRUE(label("static3").StartsWith("8")) << label("static3");
  // The count becomes the folder's size in the other pane's list.
  const vfs_entry* counted = pane_->GetRowEntry(pane_->GetCurrentRow());
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(vfs_entry_size(pane_->ViewUsesStatLayout() ? 1 : 0, counted), 8u);

  // The same entry again: the panel is not made anew.
  EXPECT_FALSE(Right()->UpdateQuickView(true));
  EXPECT_EQ(Right()->GetQuickViewContent(), content);

  // With the folder panel switched off a folder shows nothing new, and is
  // still counted into its size.
  module_->m_options->words[OPT_QUICK_DIR] = 0;
  Cursor("h");
  EXPECT_EQ(Right()->GetQuickViewContent(), nullptr);
  counted = pane_->GetRowEntry(pane_->GetCurrentRow());
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(vfs_entry_size(pane_->ViewUsesStatLayout() ? 1 : 0, counted), 4u);
  module_->m_options->words[OPT_QUICK_DIR] = 1;

  pvx_test::PressKey('Q', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return !Right()->IsQuickView(); }, kSlowStep));
  EXPECT_EQ(Right()->GetViewMode(), before);
  EXPECT_EQ(Right()->GetQuickViewContent(), nullptr);
  EXPECT_TRUE(Right()->GetSplitter()->IsShown());
  EXPECT_TRUE(Right()->GetViewWindow()->IsShown());
}

// At the top of an archive, ".." under the cursor shows the archive's own
// file as it lies in the folder that holds it (here its bytes), not the
// archive's root as a folder; one level down, ".." is the folder again.
TEST_F(QuickViewTest, DotDotAtTheTopOfAnArchiveShowsTheArchiveFile) {
  mkdir(L("src").c_str(), 0755);
  mkdir(L("src/inner").c_str(), 0755);
  pvx_test::write_file(L("src/inner/note.txt"), "a note");
  ASSERT_EQ(
      pvx_test::system_bounded(("cd '" + L("src") + "' && zip -qr ../pack.zip inner").c_str()), 0);
  Open();
  Focus(pane_);
  bool showErrors = false;
  ASSERT_TRUE(pane_->SetDirectoryPath(wxString::FromUTF8(L("pack.zip")), &showErrors));
  ASSERT_FALSE(pane_->IsDisk());
  Cursor("..");
  pvx_test::PressKey('Q', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Right()->IsQuickView(); }, kSlowStep));
  EXPECT_TRUE(QuickText().StartsWith("00000000")) << QuickText();
  EXPECT_TRUE(QuickText().Contains("50 4B 03 04") || QuickText().Contains("50 4b 03 04"))
      << QuickText();
  EXPECT_EQ(Right()->GetCaption()->GetLabel(), wxString::FromUTF8(L("pack.zip")));

  // Inside the archive's folder, ".." is that folder, as on the disk.
  ASSERT_TRUE(pane_->SelectItemByName("inner"));
  pvx_test::PressKey(WXK_RETURN);
  ASSERT_TRUE(
      pvx_test::PumpUntil([&] { return pane_->GetFileList().Find(L"note.txt") != -1; }, kSlowStep));
  Cursor("..");
  wxWindow* content = Right()->GetQuickViewContent();
  ASSERT_NE(content, nullptr);
  auto* text = dynamic_cast<wxStaticText*>(content->FindWindow("static0"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetLabelText(), "\"inner\" is a directory");
}

// A Windows metafile, enhanced or old-style, is drawn scaled to the quick
// view; a sound file gets the media player, which the next sound file
// reuses and a text file hides (it stays, stopped, for the next). The
// keyboard stays with the pane the user moves in.
TEST_F(QuickViewTest, DrawsMetafilesAndPlaysMedia) {
  // A red box over the left quarter of a 200 x 100 drawing's upper half.
  pvx_test::EmfWriter emf(200, 100);
  emf.Brush(1, 0x0000FF);
  emf.Select(1);
  emf.Select(0x80000008);  // no outline
  emf.Rectangle(0, 0, 50, 50);
  pvx_test::write_file(L("a.emf"), emf.Bytes());
  pvx_test::WmfWriter wmf;
  wmf.WindowOrg(0, 0);
  wmf.WindowExt(200, 100);
  wmf.Brush(0x0000FF);
  wmf.Select(0);
  wmf.Rectangle(0, 0, 50, 50);
  // The header's box is larger, in finer units, than the window the records
  // draw in: the window is what fills the view.
  pvx_test::write_file(L("b.wmf"), wmf.Placeable(0, 0, 1440, 720, 1440));
  pvx_test::write_file(L("c.wav"), SilentWav());
  pvx_test::write_file(L("d.wav"), SilentWav());
  pvx_test::write_file(L("e.txt"), "text\n");
  Open();
  Focus(pane_);
  Cursor("e.txt");
  pvx_test::PressKey('Q', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Right()->IsQuickView(); }, kSlowStep));
  wxWindow* quick = Right()->GetQuickViewContent()->GetParent();

  for (const char* name : {"a.emf", "b.wmf"}) {
    SCOPED_TRACE(name);
    Cursor(name);
    auto* vector = dynamic_cast<wxVectorWindowEx*>(Right()->GetQuickViewContent());
    ASSERT_NE(vector, nullptr);
    ASSERT_TRUE(vector->IsShownOnScreen());
    const wxSize drawn = vector->GetDrawnSize();
    // Scaled to the window, keeping the drawing's aspect.
    EXPECT_GT(drawn.x, 200);
    EXPECT_NEAR(double(drawn.x) / drawn.y, 2.0, 0.05);
    const wxImage picture = DrawnPicture(vector);
    ASSERT_GE(picture.GetWidth(), drawn.x) << picture.GetHeight();
    const wxPoint origin = vector->GetClientAreaOrigin();
    auto colour = [&](double fx, double fy) {
      const int x = origin.x + int(fx * drawn.x), y = origin.y + int(fy * drawn.y);
      return wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
    };
    EXPECT_EQ(colour(0.1, 0.2), *wxRED) << colour(0.1, 0.2).GetAsString();
    EXPECT_EQ(colour(0.5, 0.2), *wxWHITE) << colour(0.5, 0.2).GetAsString();
    EXPECT_EQ(colour(0.1, 0.8), *wxWHITE) << colour(0.1, 0.8).GetAsString();
    EXPECT_EQ(wxWindow::FindFocus(), pane_->GetViewWindow());
  }

  Cursor("c.wav");
  auto* player = dynamic_cast<wxMediaWindow*>(Right()->GetQuickViewContent());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetId(), XRCID("media"));
  EXPECT_TRUE(player->IsShown());
  EXPECT_EQ(player->GetFile().GetFullName(), "c.wav");
  // It asks for the file at the next idle time (whether this display can
  // play it is GStreamer's affair).
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return player->GetLoadState() != wxMediaWindow::FILE_SET; },
                                  kSlowStep));
  EXPECT_EQ(wxWindow::FindFocus(), pane_->GetViewWindow());

  Cursor("d.wav");
  EXPECT_EQ(Right()->GetQuickViewContent(), player);
  EXPECT_TRUE(player->IsShown());
  EXPECT_EQ(player->GetFile().GetFullName(), "d.wav");

  Cursor("e.txt");
  EXPECT_TRUE(QuickText().StartsWith("text")) << QuickText();
  EXPECT_EQ(quick->FindWindow(XRCID("media")), player);
  EXPECT_FALSE(player->IsShown());

  Cursor("c.wav");
  EXPECT_EQ(Right()->GetQuickViewContent(), player);
  EXPECT_TRUE(player->IsShown());
}

// A Word document shows its text and a CPC BASIC program its listing, as
// their readers make them, not their bytes.
TEST_F(QuickViewTest, WordDocumentsAndBasicProgramsShowTheirText) {
  // A Word stream: the File Information Block names UTF-16 text at 1024.
  std::string word(2048, '\0');
  const std::string text = "Dear reader\r";
  word[0] = char(0xEC), word[1] = char(0xA5), word[2] = char(217);
  const uint32_t start = 1024, end = 1024 + 2 * uint32_t(text.size());
  for (int i = 0; i < 4; ++i) {
    word[24 + i] = char((start >> (8 * i)) & 0xFF);
    word[28 + i] = char((end >> (8 * i)) & 0xFF);
  }
  for (size_t i = 0; i < text.size(); ++i) word[1024 + 2 * i] = text[i];
  ASSERT_TRUE(pvx_test::write_ole_file(L("a.doc"), {{"WordDocument", word}}));
  // "10 PRINT 1:GOTO 10" behind an Amsdos header of a BASIC file.
  const std::string line("\x0E\x00\x0A\x00\xBF\x20\x0F\x01\xA0\x20\x1E\x0A\x00\x00", 14);
  const std::string program = line + std::string(2, '\0');
  std::string header(128, '\0');
  memcpy(&header[1], "TEST    BAS", 11);
  header[64] = char(program.size() & 0xFF);
  header[65] = char(program.size() >> 8);
  const uint32_t sum = amsdos_checksum(reinterpret_cast<const unsigned char*>(header.data()));
  header[67] = char(sum & 0xFF);
  header[68] = char(sum >> 8);
  pvx_test::write_file(L("b.bas"), header + program);
  pvx_test::write_file(L("c.txt"), "text\n");
  Open();
  Focus(pane_);
  Cursor("c.txt");
  pvx_test::PressKey('Q', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Right()->IsQuickView(); }, kSlowStep));

  Cursor("a.doc");
  EXPECT_TRUE(QuickText().StartsWith("Dear reader")) << QuickText();
  Cursor("b.bas");
  EXPECT_TRUE(QuickText().StartsWith("10 PRINT 1:GOTO 10")) << QuickText();
}

// The page's script, its pictures, style sheet and frame from a server, and
// its refresh to the server: none of it reaches the server, and the script
// does not run. The server itself answers the test.
TEST_F(QuickViewTest, WebPageRunsNothingAndFetchesNothing) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendWebKit)) GTEST_SKIP() << "no WebKit";
  const std::string hits = dir_.file("hits");
  mkdir(hits.c_str(), 0755);
  RecordingServer server(hits);
  ASSERT_GT(server.port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  pvx_test::write_file(L("page.html"),
                       "<html><head><title>still</title>"
                       "<meta http-equiv=\"refresh\" content=\"0; url=" +
                           url +
                           "/refresh\">"
                           "<link rel=\"stylesheet\" href=\"" +
                           url +
                           "/style\"></head><body>"
                           "<p>hello</p><img src=\"" +
                           url + "/picture\"><iframe src=\"" + url +
                           "/frame\"></iframe>"
                           "<script>document.title = 'ran'; fetch('" +
                           url +
                           "/script');"
                           "var i = new Image(); i.src = '" +
                           url +
                           "/scriptpicture';</script>"
                           "</body></html>");
  Open();
  Focus(pane_);
  Cursor("page.html");
  pvx_test::PressKey('Q', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Right()->IsQuickView(); }, kSlowStep))
      << "view mode " << Right()->GetViewMode();
  auto* web = dynamic_cast<wxWebView*>(Right()->GetQuickViewContent());
  ASSERT_NE(web, nullptr);
  ASSERT_TRUE(pvx_test::PumpUntil(
      [&] { return !web->IsBusy() && web->GetCurrentTitle() == "still"; }, kWebKitStart))
      << web->GetCurrentTitle();
  Pump();
  EXPECT_EQ(web->GetCurrentTitle(), "still");
  EXPECT_TRUE(web->GetPageSource().Contains("<p>hello</p>")) << web->GetPageSource();
  EXPECT_EQ(FilesIn(hits), std::vector<std::string>{});

  // The server works: a request of the test's own leaves its file.
  ASSERT_EQ(pvx_test::system_bounded("curl -s -m 60 -o /dev/null " + url + "/control"), 0);
  EXPECT_EQ(FilesIn(hits), (std::vector<std::string>{"hit-_control"}));
}

}  // namespace
