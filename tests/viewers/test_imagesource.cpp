// The source text beside an X pixmap or X bitmap in the image viewer: the
// file's own text shown; an edit of the text becomes the picture (one state
// of the history) and an edit of the picture rewrites the text, whose undo
// then starts from there; a text that does not parse changes nothing, is
// kept, and keeps a save from writing; read-only reaches the editor; other
// pictures have no editor, nor a Search menu in the viewer's menu bar; the
// text prints while it has the keys.
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/xrc/xmlres.h>
#include <wx/wfstream.h>

#include <memory>
#include <string>

#include "filesystem/fs_test_util.h"
#include "formats/imagehandlers.h"
#include "helpers/dialog_driver.h"
#include "helpers/wx_test_app.h"
#include "srcedit/printout.h"
#include "support/image_viewer_fixture.h"
#include "support/program_xrc.h"
#include "viewers/imagesource.h"
#include "viewers/imageviewer.h"
#include "viewers/viewerdocs.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::command_output;
using pvx_test::read_file;
using pvx_test::shell_quote;
using pvx_test::system_bounded;
using pvx_test::TempDir;

class ImageSourceTest : public pvx_test::ImageViewerTest {
 protected:
  void TearDown() override {
    pvx_test::ImageViewerTest::TearDown();
    bar_.reset();
  }
  // The file as the viewer reads it from a pane; `shell` makes it first.
  void Open(const std::string& name, const std::string& shell) {
    if (!shell.empty())
      ASSERT_EQ(system_bounded("cd " + shell_quote(dir_.path()) + " && " + shell), 0);
    const wxString path = wxString::FromUTF8(dir_.file(name));
    wxFileInputStream stream(path);
    ASSERT_TRUE(stream.IsOk());
    std::vector<std::pair<wxImage, wxBitmapType>> frames;
    int delay = 0;
    ASSERT_TRUE(LoadImageStream(stream, path, frames, &delay, nullptr));
    ASSERT_TRUE(viewer_->ShowFrames(path, frames, delay, nullptr, wxArrayString(), nullptr));
    Doc().SetReadOnly(false);
    Idle();
  }
  void Idle() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    viewer_->GetEventHandler()->ProcessEvent(event);
  }
  CImageSource& Source() { return *viewer_->GetSource(); }
  CImageSourceEditor* Editor() { return viewer_->GetSource()->GetEditor(); }
  // The text typed over: the control's change events run as for keys.
  void Type(const wxString& text) {
    Editor()->SetFocus();
    Editor()->SetText(text);
  }

  TempDir dir_;
  std::unique_ptr<wxMenuBar> bar_;  // the bar the viewer's window would show
};

// The label of the menu holding the command, and its place; "" when none.
std::string MenuOf(wxMenuBar* bar, int id, size_t* place = nullptr) {
  wxMenu* menu = nullptr;
  if (!bar->FindItem(id, &menu) || !menu) return "";
  for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    if (bar->GetMenu(i) == menu) {
      if (place) *place = i;
      return bar->GetMenuLabelText(i).ToStdString();
    }
  return "";
}

}  // namespace

TEST_F(ImageSourceTest, ThePixmapsTextAndThePictureFollowEachOther) {
  Open("a.xpm", "convert -size 4x3 xc:red a.xpm");
  ASSERT_NE(Editor(), nullptr);
  // The file's own text, its comments kept.
  EXPECT_EQ(Editor()->GetText(), wxString::FromUTF8(read_file(dir_.file("a.xpm"))));
  EXPECT_FALSE(Editor()->GetReadOnly());
  EXPECT_FALSE(Doc().IsModified());

  // A colour typed in the text: the picture is the text's, one state more.
  wxString text = Editor()->GetText();
  ASSERT_TRUE(text.Replace("c red", "c #0000FF"));
  Type(text);
  EXPECT_TRUE(Source().HasPendingText());
  ASSERT_TRUE(Source().ApplyText());
  EXPECT_EQ(Shown().GetBlue(2, 1), 255);
  EXPECT_EQ(Shown().GetRed(2, 1), 0);
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 2u);
  EXPECT_TRUE(Doc().IsModified());
  // The text stays as typed: no rewrite of what was just read.
  Idle();
  EXPECT_EQ(Editor()->GetText(), text);

  // A quarter turn of the picture rewrites the text, and the text's undo
  // starts from the rewritten one.
  ASSERT_TRUE(viewer_->RotateBy(90));
  Idle();
  wxImage read;
  ASSERT_TRUE(ReadImageSourceText(Editor()->GetText(), wxBITMAP_TYPE_XPM, &read));
  EXPECT_EQ(read.GetSize(), wxSize(3, 4));
  EXPECT_EQ(read.GetBlue(0, 0), 255);
  EXPECT_FALSE(Editor()->CanUndo());
  // Undo of the picture, twice: back to the file's red, in the text too.
  viewer_->GetCanvas()->Undo();
  viewer_->GetCanvas()->Undo();
  Idle();
  ASSERT_TRUE(ReadImageSourceText(Editor()->GetText(), wxBITMAP_TYPE_XPM, &read));
  EXPECT_EQ(read.GetSize(), wxSize(4, 3));
  EXPECT_EQ(read.GetRed(0, 0), 255);

  // Viewing: the text cannot be changed; editing again: it can.
  Doc().SetReadOnly(true);
  Idle();
  EXPECT_TRUE(Editor()->GetReadOnly());
  Doc().SetReadOnly(false);
  Idle();
  EXPECT_FALSE(Editor()->GetReadOnly());
}

TEST_F(ImageSourceTest, ABitmapTextThatDoesNotParseLosesNothingAndIsNotSaved) {
  ASSERT_TRUE(pvx_test::have_tool("pbmtoxbm") && pvx_test::have_tool("xbmtopbm"));
  Open("a.xbm",
       "convert -size 16x4 xc:white -fill black -draw 'line 0,0 15,3' pbm:a.pbm && "
       "pbmtoxbm a.pbm > a.xbm");
  ASSERT_NE(Editor(), nullptr);
  const std::string before = read_file(dir_.file("a.xbm"));
  const wxImage shown = Shown();
  const wxString broken = wxString::FromUTF8(before).BeforeLast(',');
  Type(broken);
  EXPECT_FALSE(Source().ApplyText());
  EXPECT_FALSE(Source().IsTextValid());
  EXPECT_TRUE(Shown().IsSameAs(shown));
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 1u);
  Idle();
  EXPECT_EQ(Editor()->GetText(), broken);

  // A save says why it writes nothing.
  pvx_test::DialogDriver driver;
  Command(wxID_SAVE);
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_NE(driver.messages[0].Find("nothing was saved"), wxNOT_FOUND) << driver.messages[0];
  EXPECT_EQ(read_file(dir_.file("a.xbm")), before);

  // The text mended with every bit set: saved, netpbm reads a black picture.
  wxString all = "#define a_width 16\n#define a_height 4\nstatic char a_bits[] = {\n";
  for (int i = 0; i < 8; ++i) all += "0xff, ";
  all += "};\n";
  Type(all);
  Command(wxID_SAVE);
  EXPECT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(Shown().GetRed(5, 0), 0);
  EXPECT_EQ(Doc().GetEntry(0).history.size(), 2u);
  EXPECT_FALSE(Doc().IsModified());
  ASSERT_EQ(system_bounded("cd " + shell_quote(dir_.path()) +
                           " && xbmtopbm a.xbm > b.pbm && convert -size 16x4 xc:black c.pbm"),
            0);
  EXPECT_EQ(command_output("compare -metric AE " + shell_quote(dir_.file("b.pbm")) + " " +
                           shell_quote(dir_.file("c.pbm")) + " null: 2>&1"),
            "0");
}

TEST_F(ImageSourceTest, PicturesOfOtherKindsHaveNoText) {
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_EQ("", pvx_test::LoadProgramXrc({"imageviewer"}));
  Open("a.xpm", "convert -size 4x3 xc:red a.xpm");
  ASSERT_NE(Editor(), nullptr);
  // The viewer placed: its bar has the Search menu after Edit while there is
  // text to search, and loses it with the text (another file opened in the
  // viewer).
  bar_.reset(viewer_->CreateMenuBar(0));
  viewer_->SetMenuBarCopy(bar_.get());
  size_t place = 0;
  EXPECT_EQ(MenuOf(bar_.get(), wxID_FIND, &place), "Search");
  EXPECT_EQ(place, 2u);
  Open("b.png", "convert -size 4x3 xc:red b.png");
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(MenuOf(bar_.get(), wxID_FIND), "");
  EXPECT_EQ(MenuOf(bar_.get(), wxID_UNDO), "Edit");
  // A GIF of several frames is no text, nor is the frames' file.
  Open("c.gif", "convert -size 4x3 xc:red xc:blue c.gif");
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(MenuOf(bar_.get(), wxID_FIND), "");
  std::unique_ptr<wxMenuBar> made(viewer_->CreateMenuBar(0));
  EXPECT_EQ(MenuOf(made.get(), wxID_FIND), "");
  Open("d.xbm", "convert -size 8x2 xc:white pbm:- | pbmtoxbm > d.xbm");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->GetText(), wxString::FromUTF8(read_file(dir_.file("d.xbm"))));
  EXPECT_EQ(MenuOf(bar_.get(), wxID_FIND, &place), "Search");
  EXPECT_EQ(place, 2u);
  EXPECT_NE(bar_->FindItem(wxXmlResource::GetXRCID("find_next")), nullptr);
}

// Printing follows the pane that had the keys last: the text, laid out by
// the editor's printout on pages of its own (the editor's margins back as
// they were once the preview goes), or the picture.
TEST_F(ImageSourceTest, TheTextPrintsWhileItHasTheKeys) {
  Open("a.xpm", "convert -size 4x3 xc:red a.xpm");
  ASSERT_NE(Editor(), nullptr);
  const auto focus = [](wxWindow* window) {
    wxFocusEvent event(wxEVT_SET_FOCUS, window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  };
  std::unique_ptr<wxPrintout> picture(viewer_->CreateViewerPrintout());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(dynamic_cast<wxSourceEditorPrintout*>(picture.get()), nullptr);

  focus(Editor());
  EXPECT_TRUE(Source().IsTextActive());
  const int folds = Editor()->GetMarginWidth(1);
  {
    wxPrintPreview preview(viewer_->CreateViewerPrintout(), nullptr);
    ASSERT_TRUE(preview.IsOk());
    ASSERT_NE(dynamic_cast<wxSourceEditorPrintout*>(preview.GetPrintout()), nullptr);
    // A text of a few lines: one page.
    EXPECT_EQ(preview.GetMaxPage(), 1);
  }
  EXPECT_EQ(Editor()->GetMarginWidth(1), folds);

  focus(viewer_->GetCanvas());
  EXPECT_FALSE(Source().IsTextActive());
  picture.reset(viewer_->CreateViewerPrintout());
  EXPECT_EQ(dynamic_cast<wxSourceEditorPrintout*>(picture.get()), nullptr);
}
