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

#include <wx/dir.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "fileops_fixture.h"
#include "panes/quickview.h"
#include "panes/panecaption.h"
#include "panes/register.h"
#include "support/python_server.h"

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
  pvx_test::write_file(
      L("page.html"),
      "<html><head><title>still</title>"
      "<meta http-equiv=\"refresh\" content=\"0; url=" + url + "/refresh\">"
      "<link rel=\"stylesheet\" href=\"" + url + "/style\"></head><body>"
      "<p>hello</p><img src=\"" + url + "/picture\"><iframe src=\"" + url + "/frame\"></iframe>"
      "<script>document.title = 'ran'; fetch('" + url + "/script');"
      "var i = new Image(); i.src = '" + url + "/scriptpicture';</script>"
      "</body></html>");
  Open();
  Focus(pane_);
  Cursor("page.html");
  pvx_test::PressKey('Q', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Right()->IsQuickView(); }, kSlowStep))
      << "view mode " << Right()->GetViewMode();
  auto* web = dynamic_cast<wxWebView*>(Right()->GetQuickViewContent());
  ASSERT_NE(web, nullptr);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return !web->IsBusy() && web->GetCurrentTitle() == "still"; }, kWebKitStart))
      << web->GetCurrentTitle();
  Pump();
  EXPECT_EQ(web->GetCurrentTitle(), "still");
  EXPECT_TRUE(web->GetPageSource().Contains("<p>hello</p>")) << web->GetPageSource();
  EXPECT_EQ(FilesIn(hits), std::vector<std::string>{});

  // The server works: a request of the test's own leaves its file.
  ASSERT_EQ(wxExecute("curl -s -o /dev/null " + url + "/control", wxEXEC_SYNC), 0);
  EXPECT_EQ(FilesIn(hits), (std::vector<std::string>{"hit-_control"}));
}

}  // namespace
