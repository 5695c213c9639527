// The XRC viewer's model and preview: which files it takes, the resource
// text the editor shows after a choice, the dialog previewed as a panel of
// its size that follows the source after the quiet second and empties on a
// syntax error, bitmaps read only from the file's own folder, and a save
// that writes the edited resource back into the whole file or refuses with
// the reason.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/filesys.h>
#include <wx/fs_inet.h>

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/statbmp.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "markup/texteditor.h"
#include "markup/xrccanvas.h"
#include "markup/xrcmodel.h"
#include "page_controllers.h"

// Tests the XRC viewer in two layers. The plain tests drive XrcModel alone: Load parses the file,
// SelectResource or ChooseResource picks one of its dialogs and panels, and GetText gives that
// resource as a document of its own. The fixture tests hand such a model to an XrcController in a
// real frame and read the outcome from its editor and canvas. Edits go in through the editor and
// reach the preview once the event loop has run for a while, whereas SaveSource and UpdateModel
// act at once.
PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;
using pvx_test::write_file;

// Several tests lean on the exact shape of this text. "main" is a frame and so is not offered,
// while "ask" and "big" are, in that order. The save test finds the untouched head and tail by the
// two-space indent before the dialog and the panel, so changing the layout here means changing the
// searches there.
const char kFile[] =
    "<?xml version=\"1.0\"?>\n"
    "<resource version=\"2.3.0.1\">\n"
    "  <!-- two dialogs and a frame -->\n"
    "  <object class=\"wxFrame\" name=\"main\"><title>M</title></object>\n"
    "  <object class=\"wxDialog\" name=\"ask\">\n"
    "    <title>Ask</title>\n"
    "    <object class=\"wxBoxSizer\">\n"
    "      <orient>wxVERTICAL</orient>\n"
    "      <object class=\"sizeritem\">\n"
    "        <object class=\"wxButton\" name=\"yes\"><label>Yes</label>"
    "<size>120,40</size></object>\n"
    "      </object>\n"
    "      <object class=\"sizeritem\">\n"
    "        <object class=\"wxStaticBitmap\" name=\"picture\"><bitmap>BITMAP</bitmap></object>\n"
    "      </object>\n"
    "    </object>\n"
    "  </object>\n"
    "  <object class=\"wxPanel\" name=\"big\"><size>2000,1500</size>"
    "<help><![CDATA[a < b]]></help></object>\n"
    "</resource>\n";

// Swaps the single BITMAP placeholder, six characters long, for a bitmap reference. The search is
// case-sensitive, so the <bitmap> tags and wxStaticBitmap stay as they are. If the placeholder
// were gone, find would give npos and replace would throw.
std::string FileWith(const std::string& bitmap) {
  std::string text = kFile;
  text.replace(text.find("BITMAP"), 6, bitmap);
  return text;
}

// The string gets its full size first because CopyTo fills an existing buffer and does not grow
// it.
std::string Bytes(wxMemoryOutputStream& out) {
  std::string bytes(size_t(out.GetLength()), '\0');
  out.CopyTo(&bytes[0], bytes.size());
  return bytes;
}

class XrcPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // wxImage takes ownership of the handler and deletes a second one of a type it already has, so
    // adding it before each test does not pile them up. The bitmap test needs it to write its PNG
    // files.
    wxImage::AddHandler(new wxPNGHandler);
    // The frame is smaller than the 2000 by 1500 panel "big", which the scrolling test depends on.
    frame_ = new wxFrame(nullptr, wxID_ANY, "xrc", wxDefaultPosition, wxSize(900, 600));
    host_ = new wxPanel(frame_);
    controller_ = std::make_unique<XrcController>();
    // A failed assertion here skips the test body, but TearDown still runs, and by now frame_ is
    // set for it.
    ASSERT_TRUE(controller_->Create(host_));
    frame_->Show();
    // With an event mask of zero the editor reports no text changes, so a SetText made too early
    // would never reach the preview. The wait ends once the mask is set.
    pvx_test::PumpUntil([&] { return editor()->GetModEventMask() != 0; });
  }
  void TearDown() override {
    // The controller goes first, while the host panel it was created on still exists. Destroy only
    // schedules the frame for deletion, and processing the pending events lets that happen before
    // the next test starts.
    controller_.reset();
    frame_->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  TextEditor* editor() { return controller_->GetEditor(); }
  XrcCanvas* canvas() { return controller_->GetPageCanvas(); }

  // The file, opened at a resource as the viewer opens it.
  XrcModel* Open(const std::string& path, const std::string& bytes, const wxString& name) {
    // The same bytes go to disk and into the memory stream. The model parses the stream, and the
    // path tells it which folder the file belongs to.
    write_file(path, bytes);
    auto model = std::make_unique<XrcModel>();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(model->Load(path, in));
    EXPECT_TRUE(model->SelectResource(name));
    // Taken before the move, which leaves model empty. The controller owns the model from then on,
    // so the returned pointer is good only until the next ReplaceModel or TearDown.
    XrcModel* raw = model.get();
    controller_->ReplaceModel(std::move(model));
    return raw;
  }

  wxFrame* frame_ = nullptr;
  wxPanel* host_ = nullptr;
  std::unique_ptr<XrcController> controller_;
};

}  // namespace

TEST(XrcModel, TakesResourceFilesWithADialogOrPanel) {
  const struct {
    const char* what;
    const char* name;
    std::string bytes;
    bool taken;
  } cases[] = {
      {"dialogs and a panel", "a.xrc", kFile, true},
      {"the extension in capitals", "A.XRC", kFile, true},
      {"another extension", "a.xml", kFile, false},
      {"frames and menus only", "a.xrc",
       "<resource><object class=\"wxFrame\" name=\"f\"/><object class=\"wxMenuBar\"/></resource>",
       false},
      {"another root", "a.xrc", "<dialogs><object class=\"wxDialog\" name=\"d\"/></dialogs>",
       false},
      {"not well-formed", "a.xrc", "<resource><object class=\"wxDialog\"></resource>", false},
  };
  for (const auto& c : cases) {
    XrcModel model;
    // The stream reads straight from the caller's buffer without copying it, so the bytes must
    // outlive it.
    wxMemoryInputStream in(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.taken, model.Load(c.name, in)) << c.what;
  }
  XrcModel model;
  // The minus one leaves out the literal's closing null character, which would not be valid XML.
  wxMemoryInputStream in(kFile, sizeof kFile - 1);
  ASSERT_TRUE(model.Load("a.xrc", in));
  // Two names from three top-level objects, since the frame "main" is not counted.
  EXPECT_EQ(2u, model.GetResourceNames().size());
  EXPECT_EQ("ask", model.GetResourceNames()[0]);
  EXPECT_EQ("big", model.GetResourceNames()[1]);
  EXPECT_EQ("UTF-8", model.GetEncoding());
  // A file with one resource needs no question.
  ASSERT_TRUE(model.SelectResource("big"));
  EXPECT_EQ("big", model.GetName());
  // The header is written anew: the file's own declaration names no encoding and its root has no
  // xmlns, yet both appear here. Only the chosen object follows.
  EXPECT_TRUE(
      model.GetText().StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<resource version=\"2.3.0.1\" "
                                 "xmlns=\"http://www.wxwidgets.org/wxxrc\">\n"
                                 "  <object class=\"wxPanel\" name=\"big\">\n"))
      << model.GetText();
  // The CDATA section must come through as typed and not be turned into a &lt; b.
  EXPECT_TRUE(model.GetText().Contains("<help><![CDATA[a < b]]></help>")) << model.GetText();
  // "main" is in the file, but a frame cannot be selected.
  EXPECT_FALSE(model.SelectResource("main"));
}

TEST(XrcModel, AsksWhichResourceOnlyWhenThereAreSeveral) {
  // The question lists the names in file order; the answer (or Cancel) is
  // given while it waits.
  const auto answer = [](int pick, wxArrayString* listed) {
    // ChooseResource blocks in a modal dialog, so the answer is queued beforehand and runs inside
    // that dialog's own event loop. It writes through the listed pointer, so the array must still
    // exist then.
    wxTheApp->CallAfter([pick, listed] {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxSingleChoiceDialog*>(window);
        if (!dialog || !dialog->IsModal()) continue;
        for (wxWindow* child : dialog->GetChildren())
          if (auto* list = dynamic_cast<wxListBox*>(child)) *listed = list->GetStrings();
        if (pick < 0) {
          dialog->EndModal(wxID_CANCEL);
        } else {
          // EndModal bypasses the dialog's own OK handling, which would have read the list, so the
          // choice has to be set first.
          dialog->SetSelection(pick);
          dialog->EndModal(wxID_OK);
        }
      }
    });
  };
  for (int pick : {1, -1}) {
    XrcModel model;
    wxMemoryInputStream in(kFile, sizeof kFile - 1);
    ASSERT_TRUE(model.Load("a.xrc", in));
    // Load alone already leaves some text in the model, and Cancel must leave that text unchanged.
    const wxString before = model.GetText();
    wxArrayString listed;
    answer(pick, &listed);
    EXPECT_EQ(pick >= 0, model.ChooseResource(nullptr)) << pick;
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ("ask", listed[0]);
    EXPECT_EQ("big", listed[1]);
    if (pick >= 0) {
      EXPECT_EQ("big", model.GetName());
      EXPECT_TRUE(model.GetText().Contains("name=\"big\"")) << model.GetText();
      EXPECT_FALSE(model.GetText().Contains("name=\"ask\""));
    } else {
      EXPECT_EQ(before, model.GetText());
    }
  }
  // One resource: chosen without a question.
  const std::string one = "<resource><object class=\"wxPanel\" name=\"only\"/></resource>";
  XrcModel model;
  wxMemoryInputStream in(one.data(), one.size());
  ASSERT_TRUE(model.Load("b.xrc", in));
  // No answer is queued here, so a dialog opened by mistake would wait for one and hang the test.
  EXPECT_TRUE(model.ChooseResource(nullptr));
  EXPECT_EQ("only", model.GetName());
}

TEST_F(XrcPreviewTest, ADialogIsPreviewedAsAPanelAndFollowsTheSource) {
  TempDir dir;
  // No none.png exists in the folder, and the preview must be built all the same.
  Open(dir.file("a.xrc"), FileWith("none.png"), "ask");
  wxWindow* preview = canvas()->GetPreview();
  ASSERT_TRUE(preview);
  EXPECT_TRUE(dynamic_cast<wxPanel*>(preview));
  EXPECT_FALSE(preview->IsTopLevel());
  EXPECT_EQ(wxPoint(0, 0), preview->GetPosition());
  auto* yes = dynamic_cast<wxButton*>(preview->FindWindow("yes"));
  ASSERT_TRUE(yes);
  EXPECT_EQ("Yes", yes->GetLabel());
  // The button sits directly under the preview because sizers are not windows and add no level
  // between them.
  EXPECT_EQ(preview, yes->GetParent());
  EXPECT_GE(preview->GetClientSize().x, 120);
  EXPECT_EQ(editor()->GetText(), controller_->GetTextModel()->GetText());

  // A change reaches the preview after the quiet second, typed as typed.
  editor()->SetFocus();
  wxString text = editor()->GetText();
  text.Replace("<label>Yes</label>", "<label>Sure</label>");
  editor()->SetText(text);
  // The preview and the button are looked up afresh on every try, because a rebuild may replace
  // the windows and leave the earlier pointers stale.
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    wxWindow* p = canvas()->GetPreview();
    wxWindow* b = p ? p->FindWindow("yes") : nullptr;
    return b && b->GetLabel() == "Sure";
  }));
  // A syntax error empties the canvas and keeps the editor's text.
  wxString broken = text;
  broken.Replace("</title>", "");
  editor()->SetText(broken);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return canvas()->GetChildren().empty(); }));
  EXPECT_EQ(broken, editor()->GetText());
  // The model keeps the last text that parsed, so for now the editor and the model differ on
  // purpose.
  EXPECT_EQ(text, controller_->GetTextModel()->GetText());
}

TEST_F(XrcPreviewTest, APreviewLargerThanTheCanvasScrolls) {
  TempDir dir;
  Open(dir.file("a.xrc"), FileWith("x.png"), "big");
  ASSERT_TRUE(canvas()->GetPreview());
  EXPECT_EQ(wxSize(2000, 1500), canvas()->GetVirtualSize());
  canvas()->UseHatchedBackground();
  canvas()->Update();
  // Scrolled away and rebuilt, the preview starts at the canvas's origin.
  canvas()->Scroll(500, 400);
  // Scrolling by 500 and 400 units moves the child to (-500, -400), so one scroll unit is one
  // pixel.
  EXPECT_EQ(wxPoint(-500, -400), canvas()->GetPreview()->GetPosition());
  // Calling UpdateModel directly skips the quiet second. The text is the same as before, yet the
  // view must still go back to the origin.
  controller_->UpdateModel(controller_->GetTextModel()->GetText(), nullptr);
  EXPECT_EQ(wxPoint(0, 0), canvas()->GetViewStart());
  EXPECT_EQ(wxPoint(0, 0), canvas()->GetPreview()->GetPosition());
}

TEST_F(XrcPreviewTest, BitmapsComeOnlyFromTheFileFolder) {
  TempDir dir;
  TempDir outside;
  // The odd size of 7 by 5 is a marker: a width of 7 tells this picture from any substitute shown
  // when loading fails.
  wxImage image(7, 5);
  ASSERT_TRUE(image.SaveFile(dir.file("inside.png"), wxBITMAP_TYPE_PNG));
  ASSERT_TRUE(image.SaveFile(outside.file("outside.png"), wxBITMAP_TYPE_PNG));
  // Apart from the first, each row names the same outside file in another way: absolute path,
  // parent folder and file URL. For an outside folder /tmp/b the relative one becomes
  // ../b/outside.png, which leads to the file only if both folders share a parent.
  const struct {
    std::string reference;
    bool shown;
  } cases[] = {
      {"inside.png", true},
      {outside.file("outside.png"), false},
      {"../" + outside.path().substr(outside.path().rfind('/') + 1) + "/outside.png", false},
      {"file://" + outside.file("outside.png"), false},
  };
  for (const auto& c : cases) {
    Open(dir.file("a.xrc"), FileWith(c.reference), "ask");
    wxWindow* preview = canvas()->GetPreview();
    ASSERT_TRUE(preview) << c.reference;
    auto* picture = dynamic_cast<wxStaticBitmap*>(preview->FindWindow("picture"));
    ASSERT_TRUE(picture) << c.reference;
    const wxBitmap bitmap = picture->GetBitmap();
    // IsOk is asked first because GetWidth on an invalid bitmap raises a wxWidgets assertion.
    EXPECT_EQ(c.shown, bitmap.IsOk() && bitmap.GetWidth() == 7) << c.reference;
  }
}

TEST_F(XrcPreviewTest, AResourceThatRefersToItselfIsPreviewedOnce) {
  TempDir dir;
  // The panel "p" holds a reference to "p", so expanding it blindly would never end.
  const std::string loop =
      "<resource>\n"
      "  <object class=\"wxPanel\" name=\"p\">\n"
      "    <object class=\"wxBoxSizer\"><object class=\"sizeritem\">"
      "<object_ref ref=\"p\"/></object></object>\n"
      "  </object>\n"
      "</resource>\n";
  Open(dir.file("a.xrc"), loop, "p");
  // The panel stands, without the copy of itself it asks for.
  ASSERT_TRUE(canvas()->GetPreview());
  EXPECT_TRUE(canvas()->GetPreview()->GetChildren().empty());
  // Only the preview drops the reference; the source in the editor still has it.
  EXPECT_TRUE(editor()->GetText().Contains("<object_ref ref=\"p\"/>")) << editor()->GetText();
}

TEST_F(XrcPreviewTest, RemoteBitmapsMakeNoConnection) {
  TempDir dir;
  // Non-blocking, so that the accept below returns at once when nobody has connected.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, which lets the system pick a free one. getsockname then reads the
  // chosen port for the URL.
  ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(fd, 16));
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/b.png";
  // Even with an internet handler in the program, the preview asks for none.
  wxFileSystem::AddHandler(new wxInternetFSHandler);
  // Without a handler for the URL no connection could be made anyway, and the test would prove
  // nothing.
  ASSERT_TRUE(wxFileSystem::HasHandlerForPath(url));
  Open(dir.file("a.xrc"), FileWith(url), "ask");
  ASSERT_TRUE(canvas()->GetPreview());
  // The kernel completes connections into the listen queue by itself, so an attempt made while the
  // preview was built would be waiting here. A negative result means there was none.
  const int caller = accept(fd, nullptr, nullptr);
  EXPECT_LT(caller, 0);
  if (caller >= 0) close(caller);
  close(fd);
}

TEST_F(XrcPreviewTest, ASaveWritesTheResourceBackIntoTheWholeFile) {
  TempDir dir;
  const std::string original = FileWith("x.png");
  XrcModel* model = Open(dir.file("a.xrc"), original, "ask");
  wxString edited = editor()->GetText();
  edited.Replace("<label>Yes</label>", "<label>Fine</label>");
  editor()->SetText(edited);
  wxMemoryOutputStream out;
  // Nothing pumps events between SetText and this call, so the save must take the editor's current
  // text and not wait for the quiet second.
  ASSERT_TRUE(controller_->SaveSource(out)) << model->GetLastSaveError();
  const std::string saved = Bytes(out);
  EXPECT_NE(std::string::npos, saved.find("<label>Fine</label>"));
  // The bytes before the dialog must open the saved file unchanged, the XML comment included. The
  // tail below is checked the same way, so only the chosen resource may differ.
  EXPECT_EQ(0u, saved.find(original.substr(0, original.find("  <object class=\"wxDialog\""))));
  const std::string tail = original.substr(original.find("\n  <object class=\"wxPanel\""));
  EXPECT_EQ(tail, saved.substr(saved.size() - tail.size()));

  // A second edit goes into what the first save wrote.
  edited.Replace("<title>Ask</title>", "<title>Asked</title>");
  editor()->SetText(edited);
  wxMemoryOutputStream again;
  ASSERT_TRUE(controller_->SaveSource(again)) << model->GetLastSaveError();
  const std::string second = Bytes(again);
  EXPECT_NE(std::string::npos, second.find("<title>Asked</title>"));
  EXPECT_NE(std::string::npos, second.find("<label>Fine</label>"));
  // Exactly one "ask" shows that the second save replaced the dialog written by the first and did
  // not add another.
  EXPECT_EQ(1u, [&] {
    size_t n = 0;
    for (size_t at = second.find("name=\"ask\""); at != std::string::npos;
         at = second.find("name=\"ask\"", at + 1))
      ++n;
    return n;
  }());
  EXPECT_EQ(tail, second.substr(second.size() - tail.size()));

  // A source that does not parse is refused with the reason, nothing written.
  editor()->SetText(edited + "<oops");
  wxMemoryOutputStream refused;
  EXPECT_FALSE(controller_->SaveSource(refused));
  // The refusal must come before the first byte is written, or the caller would be left with part
  // of a file.
  EXPECT_EQ(0, refused.GetLength());
  EXPECT_TRUE(model->GetLastSaveError().Contains("does not parse")) << model->GetLastSaveError();
}
