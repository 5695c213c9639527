// The HTML viewer's model, page canvas and tag commands: which files and
// texts it takes, images found next to the page after a reload, the title
// that follows the page, a syntax error that empties the page, remote
// images that make no connection even with an internet handler installed,
// a save in the page's own encoding, and the tag keys typed as a user types
// them (a capital H stays an H).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/clipbrd.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_inet.h>
#include <wx/dcmemory.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmprint.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "markup/htmlcanvas.h"
#include "markup/htmleditor.h"
#include "markup/htmlmodel.h"
#include "page_controllers.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;
using pvx_test::write_file;

std::string Bytes(wxMemoryOutputStream& out) {
  std::string bytes(size_t(out.GetLength()), '\0');
  out.CopyTo(&bytes[0], bytes.size());
  return bytes;
}

// A listening socket on the loopback interface that counts who called.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 16);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  // Connections waiting to be accepted (a connect completes in the kernel
  // before the caller goes on, so none can still be on its way).
  int Waiting() {
    int n = 0;
    for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; ++n) close(c);
    return n;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class HtmlCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxImage::AddHandler(new wxPNGHandler);
    frame_ = new wxFrame(nullptr, wxID_ANY, "html", wxDefaultPosition, wxSize(900, 600));
    host_ = new wxPanel(frame_);
    controller_ = std::make_unique<HtmlController>();
    ASSERT_TRUE(controller_->Create(host_));
    frame_->Show();
    pvx_test::PumpUntil([&] { return editor()->GetModEventMask() != 0; });
  }
  void TearDown() override {
    controller_.reset();
    frame_->Destroy();
    wxTheApp->ProcessPendingEvents();
    // A selection made in an editor is offered as the X primary selection;
    // the toolkit keeps that offer past its own exit unless it is taken back.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
  }
  HtmlEditor* editor() { return static_cast<HtmlEditor*>(controller_->GetEditor()); }
  void Select(int from, int to) {
    editor()->SetAnchor(from);
    editor()->SetCurrentPos(to);
  }
  HtmlCanvas* canvas() { return controller_->GetPageCanvas(); }

  HtmlModel* Open(const std::string& path, const std::string& bytes) {
    write_file(path, bytes);
    auto model = std::make_unique<HtmlModel>();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    EXPECT_TRUE(model->Load(path, in));
    HtmlModel* raw = model.get();
    controller_->ReplaceModel(std::move(model));
    return raw;
  }

  wxFrame* frame_ = nullptr;
  wxPanel* host_ = nullptr;
  std::unique_ptr<HtmlController> controller_;
};

}  // namespace

TEST(HtmlModel, TakesPagesByNameAndFirstCharacter) {
  const struct {
    const char* name;
    std::string bytes;
    bool taken;
  } cases[] = {
      {"a.html", "<html></html>", true},
      {"a.HTM", "\r\n  \n<p>x", true},
      {"a.txt", "<html></html>", false},
      {"a.html", "\t<html></html>", false},
      {"a.html", "", false},
      {"a.html", "plain text", false},
  };
  for (const auto& c : cases) {
    HtmlModel model;
    wxMemoryInputStream in(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.taken, model.Load(c.name, in)) << c.name << " " << c.bytes;
  }
  // A refused text leaves the model as it was.
  HtmlModel model;
  ASSERT_TRUE(model.SetFromText("/x/a.html", "<p>one</p>"));
  EXPECT_FALSE(model.SetText("one"));
  EXPECT_EQ("<p>one</p>", model.GetText());
  EXPECT_EQ("/x/", model.GetPageFolder());
}

TEST(HtmlModel, SavesInTheEncodingItReadOrRefuses) {
  const std::string page("\xFF\xFE<\0p\0>\0\xAC\x20\r\0\n\0", 14);
  HtmlModel model;
  wxMemoryInputStream in(page.data(), page.size());
  ASSERT_TRUE(model.Load("a.html", in));
  EXPECT_EQ("UTF-16LE", model.GetEncoding());
  EXPECT_EQ(4, model.GetBOMKind());
  wxMemoryOutputStream out;
  ASSERT_TRUE(model.SaveText(model.GetText(), out));
  EXPECT_EQ(page, Bytes(out));

  HtmlModel latin;
  const std::string bytes = "<p>caf\xE9</p>\x81";
  wxMemoryInputStream latinIn(bytes.data(), bytes.size());
  ASSERT_TRUE(latin.Load("b.htm", latinIn));
  wxMemoryOutputStream refused;
  EXPECT_FALSE(latin.SaveText(wxString::FromUTF8("<p>\xE2\x82\xAC</p>"), refused));
  EXPECT_EQ(0, refused.GetLength());
  EXPECT_EQ("The character at line 1, column 4 cannot be written in ISO-8859-1.",
            latin.GetLastSaveError());
}

TEST(HtmlCanvasAddress, OpensOnlyLocalAddresses) {
  const struct {
    const char* url;
    bool local;
  } cases[] = {
      {"a.png", true},
      {"img/a.png", true},
      {"../a.png", true},
      {"/usr/a.png", true},
      {"file:///usr/a.png", true},
      {"page.html#part", true},
      {"http://127.0.0.1/", false},
      {"HTTPS://host/x", false},
      {"ftp://host/x", false},
      {"memory:x.png", false},
      {"a.zip#zip:b.png", false},
      {"x#http://host/", false},
      {"file:x#http://h/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.local, IsLocalHtmlAddress(c.url)) << c.url;
}

TEST_F(HtmlCanvasTest, ShowsThePageWithImagesBesideItAndItsTitle) {
  TempDir dir;
  wxImage tall(20, 400);
  ASSERT_TRUE(tall.SaveFile(dir.file("tall.png"), wxBITMAP_TYPE_PNG));
  HtmlModel* model = Open(dir.file("page.html"),
                          "<html><head><title>First</title></head><body>"
                          "<img src=\"tall.png\"></body></html>");
  EXPECT_EQ("Reloaded", controller_->status);
  EXPECT_EQ("First", model->GetName());
  ASSERT_TRUE(canvas()->GetInternalRepresentation());
  EXPECT_GE(canvas()->GetInternalRepresentation()->GetHeight(), 400);

  // The title follows the page after the quiet second.
  wxString text = editor()->GetText();
  text.Replace("First", "Second");
  editor()->SetText(text);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return model->GetName() == "Second"; }));
  EXPECT_GE(canvas()->GetInternalRepresentation()->GetHeight(), 400);

  // A text that is no page empties the canvas; the editor keeps it.
  editor()->SetText("\tno page");
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return controller_->status == "Syntax error"; }));
  EXPECT_EQ("\tno page", editor()->GetText());
  EXPECT_EQ(text, model->GetText());
  EXPECT_LT(canvas()->GetInternalRepresentation()->GetHeight(), 400);
}

TEST_F(HtmlCanvasTest, RemoteImagesMakeNoConnection) {
  TempDir dir;
  Listener listener;
  // Even a program that had an internet handler would not fetch them.
  wxFileSystem::AddHandler(new wxInternetFSHandler);
  ASSERT_TRUE(wxFileSystem::HasHandlerForPath(
      wxString::Format("http://127.0.0.1:%d/a.png", listener.port())));
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.port());
  Open(dir.file("page.html"), "<html><body background=\"" + url + "/bg.png\"><img src=\"" + url +
                                  "/a.png\"><a href=\"" + url +
                                  "/next.html\">next</a>"
                                  "<img src=\"file:" +
                                  url.substr(5) + "/b.png\"></body></html>");
  EXPECT_EQ("Reloaded", controller_->status);
  canvas()->LoadPage(wxString::FromUTF8(url + "/next.html"));
  EXPECT_EQ(0, listener.Waiting());
}

// The printout lays the page out again with a parser of its own: it
// refuses the same addresses, and the program's file systems are as they
// were afterwards.
TEST_F(HtmlCanvasTest, ThePrintoutFetchesNoRemoteImageEither) {
  TempDir dir;
  Listener listener;
  wxFileSystem::AddHandler(new wxInternetFSHandler);
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.port());
  Open(dir.file("page.html"),
       "<html><body background=\"" + url + "/bg.png\"><p>text</p><img src=\"" + url +
           "/a.png\"><img src=\"file:" + url.substr(5) + "/b.png\"></body></html>");
  ASSERT_EQ("Reloaded", controller_->status);
  std::unique_ptr<wxHtmlPrintout> printout(canvas()->CreatePrintout());
  ASSERT_TRUE(printout);
  wxBitmap page(600, 800);
  wxMemoryDC dc(page);
  printout->SetDC(&dc);
  printout->SetPageSizePixels(600, 800);
  printout->SetPageSizeMM(150, 200);
  printout->SetPaperRectPixels(wxRect(0, 0, 600, 800));
  printout->SetPPIScreen(96, 96);
  printout->SetPPIPrinter(96, 96);
  printout->OnPreparePrinting();
  ASSERT_TRUE(printout->OnBeginDocument(1, 1));
  EXPECT_TRUE(printout->HasPage(1));
  EXPECT_TRUE(printout->OnPrintPage(1));
  printout->OnEndDocument();
  EXPECT_EQ(0, listener.Waiting());
  // The guard is gone: a local file opens through the file system again,
  // and the internet handler still answers for its addresses.
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> local(fs.OpenFile(wxString::FromUTF8(dir.file("page.html"))));
  ASSERT_TRUE(local);
  EXPECT_GT(local->GetStream()->GetLength(), 0);
  EXPECT_TRUE(wxFileSystem::HasHandlerForPath(wxString::FromUTF8(url + "/a.png")));
}

TEST_F(HtmlCanvasTest, ThePageOffersCopyAndSelectAllOnly) {
  TempDir dir;
  Open(dir.file("page.html"), "<p>some words</p>");
  const auto enabled = [&](int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(canvas());
    canvas()->ProcessWindowEvent(event);
    return event.GetEnabled();
  };
  for (int id : {wxID_CUT, wxID_PASTE, wxID_CLEAR}) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(wxID_SELECTALL));
  EXPECT_FALSE(enabled(wxID_COPY));
  wxCommandEvent selectAll(wxEVT_MENU, wxID_SELECTALL);
  canvas()->ProcessWindowEvent(selectAll);
  EXPECT_EQ("some words", canvas()->SelectionToText().Trim(false));
  EXPECT_TRUE(enabled(wxID_COPY));
}

TEST_F(HtmlCanvasTest, TagKeysWrapAndInsertWhileTextStaysText) {
  TempDir dir;
  Open(dir.file("page.html"), "<p>word</p>");
  editor()->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor()->HasFocus(); }));
  wxUIActionSimulator keys;
  // Ctrl+B round the selected word, then typed letters (capital H too).
  Select(3, 7);
  keys.Char('b', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor()->GetText() == "<p><b>word</b></p>"; }))
      << editor()->GetText();
  editor()->GotoPos(0);
  keys.Text("Hi");
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor()->GetText().StartsWith("Hi<p>"); }))
      << editor()->GetText();
  // Without a selection both tags go in at the caret, the caret behind them.
  editor()->GotoPos(2);
  keys.Char('i', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor()->GetText().StartsWith("Hi<i></i><p>"); }))
      << editor()->GetText();
  EXPECT_EQ(9, editor()->GetCurrentPos());
  // Shift+Enter inserts a line break in place of the selection; Ctrl+H a
  // horizontal line.
  Select(0, 2);
  keys.Char(WXK_RETURN, wxMOD_SHIFT);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor()->GetText().StartsWith("<br><i>"); }))
      << editor()->GetText();
  keys.Char('h', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor()->GetText().StartsWith("<br><hr><i>"); }))
      << editor()->GetText();
  keys.Char('c', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    return editor()->GetText().StartsWith("<br><hr><center></center><i>");
  })) << editor()->GetText();
  // Ctrl+T: the two-by-two table.
  editor()->GotoPos(0);
  keys.Char('t', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    return editor()->GetText().StartsWith(HtmlEditor::kTableTemplate);
  })) << editor()->GetText();
  EXPECT_EQ(266u, strlen(HtmlEditor::kTableTemplate));
  // A read-only editor takes none of it.
  editor()->SetEditable(false);
  const wxString before = editor()->GetText();
  editor()->WrapWithTag("b");
  editor()->InsertMarkup("<br>");
  EXPECT_EQ(before, editor()->GetText());
}
