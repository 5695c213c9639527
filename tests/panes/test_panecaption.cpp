// The pane caption: path parts as links (the root keeps its separator, the
// others lose it, the last part does nothing), the buttons and their
// commands, quick-view and too-long-path cases, and repaints.
#include <memory>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "core/module.h"
#include "core/options.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "panes/listview_fixture.h"
#include "panes/panecaption.h"
#include "panes/panestatus.h"

#include <wx/dcmemory.h>
#include <wx/panel.h>

// Runs a real caption inside a command frame: a test sets a label, flips the answers of a
// recording owner, then hit-tests or clicks and compares what was recorded. Calls to the owner can
// be checked right after a click, but button commands are posted and reach the frame's list once
// the event loop has been pumped. Path splitting is tested first without a window, and the last
// test builds the pane controls from an XRC resource instead of the fixture.
PVX_WX_TEST_APP();

using namespace pvx_test;

namespace {

// Answers the caption's questions from plain fields and records its calls. Tests change the fields
// midway without telling the caption, which works because it asks its owner again at each use.
class FakePane : public CPaneCaptionOwner {
 public:
  explicit FakePane(wxWindow* window) : m_window(window) {}
  bool IsActivePane() const override { return active; }
  bool IsQuickView() const override { return quickView; }
  bool HasOtherPane() const override { return hasOther; }
  bool IsOtherPaneShown() const override { return otherShown; }
  void OpenCaptionFolder(const wxString& path) override { opened.push_back(path); }
  void ChooseDriveFromCaption() override { ++driveChooser; }
  void LeaveQuickViewFromCaption() override { ++leftQuickView; }
  void FocusFromCaption(bool activate) override { focused.push_back(activate); }
  // This is the frame, so commands posted by the buttons end up in `frame->commands`.
  wxWindow* GetCaptionCommandWindow() override { return m_window; }

  wxWindow* m_window;
  bool active = true;
  bool quickView = false;
  bool hasOther = true;
  bool otherShown = true;
  std::vector<wxString> opened;
  int driveChooser = 0;
  int leftQuickView = 0;
  // One entry per call, holding the `activate` flag, so both the number of calls and their values
  // can be compared.
  std::vector<bool> focused;
};

struct CaptionFixture : ::testing::Test {
  void SetUp() override {
    module = new wxOrviskModule;
    module->m_options = new COptions;
    // With centring off the text starts at the left, which `PointOverPart` relies on.
    module->m_options->words[OPT_CENTER_CAPTION] = 0;
    frame = new CommandFrame;
    pane.reset(new FakePane(frame));
    caption = new CPaneCaption(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(500, 22));
    caption->SetPane(pane.get());
    frame->Show();
    pump_a_while(20);
  }
  void TearDown() override {
    // Destroying a frame is deferred to the event loop, so the pump lets the windows go before the
    // module with their options is deleted.
    frame->Destroy();
    pump_a_while(10);
    delete module;
  }
  // A point over the middle of part i of the caption's text.
  wxPoint PointOverPart(int part) {
    // Measures the text up to the part and through it, in the caption's own font, and takes the
    // middle: widths of 40 and 70 give 55, plus 2 is x = 57. Centred text needs its shift added by
    // the caller.
    wxClientDC dc(caption);
    dc.SetFont(caption->GetFont());
    wxString before, upTo;
    for (int i = 0; i < part; ++i) before += caption->GetParts()[i];
    upTo = before + caption->GetParts()[part];
    const int x = (dc.GetTextExtent(before).x + dc.GetTextExtent(upTo).x) / 2;
    return wxPoint(x + 2, 5);
  }

  wxOrviskModule* module = nullptr;
  CommandFrame* frame = nullptr;
  std::unique_ptr<FakePane> pane;
  CPaneCaption* caption = nullptr;
};

}  // namespace

TEST(CaptionParts, SplitAndTargets) {
  struct Case {
    const char* text;
    std::vector<const char*> parts;
  };
  // A trailing separator belongs to the part before it and adds no empty part, so "/home/user/"
  // gives three. Relative and empty texts give none.
  const Case cases[] = {
      {"/home/user/docs", {"/", "home/", "user/", "docs"}},
      {"/home/user/", {"/", "home/", "user/"}},
      {"/", {"/"}},
      {"C:\\Windows\\System32", {"C:\\", "Windows\\", "System32"}},
      {"relative/path", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const wxArrayString parts = SplitCaptionPath(c.text);
    // Must stop on a mismatch, since the loop below indexes both lists with the same `i`.
    ASSERT_EQ(parts.size(), c.parts.size());
    wxString joined;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i], c.parts[i]);
      joined += parts[i];
    }
    // Without parts the joined text is empty and could not equal "relative/path".
    if (!parts.empty()) {
      EXPECT_EQ(joined, c.text);  // the parts spell the text
    }
  }
  const wxArrayString unix = SplitCaptionPath("/home/user/docs");
  EXPECT_EQ(CaptionPartTarget(unix, 0), "/");
  EXPECT_EQ(CaptionPartTarget(unix, 1), "/home");
  // Parts 0 to 2 join to "/home/user/", and the last separator is dropped.
  EXPECT_EQ(CaptionPartTarget(unix, 2), "/home/user");
  const wxArrayString drive = SplitCaptionPath("C:\\Windows\\System32");
  // The backslash has to stay: "C:" alone means the current folder of that drive, not its root.
  EXPECT_EQ(CaptionPartTarget(drive, 0), "C:\\");
  EXPECT_EQ(CaptionPartTarget(drive, 1), "C:\\Windows");
}

TEST_F(CaptionFixture, PartsAreLinksExceptTheLast) {
  caption->SetLabel("/home/user/docs");
  ASSERT_TRUE(caption->TextFits());
  EXPECT_EQ(caption->GetToolTipText(), "");

  // Clicking the child before the root makes the recorded order show which click opened which
  // folder.
  caption->ClickAt(PointOverPart(1));
  caption->ClickAt(PointOverPart(0));
  EXPECT_EQ(pane->opened, (std::vector<wxString>{"/home", "/"}));
  // The last part still becomes hot, so being hot does not mean that a click opens something.
  EXPECT_TRUE(caption->HitTest(PointOverPart(3)));
  EXPECT_EQ(caption->GetHotPart(), 3);
  caption->ClickAt(PointOverPart(3));  // the last part: nothing
  EXPECT_EQ(pane->opened.size(), 2u);
  // The click on the last part does not fall through to the drive chooser either.
  EXPECT_EQ(pane->driveChooser, 0);

  // In the quick view no part is ever hot.
  pane->quickView = true;
  caption->HitTest(PointOverPart(1));
  EXPECT_EQ(caption->GetHotPart(), -1);
}

TEST_F(CaptionFixture, ButtonsPostTheirCommands) {
  caption->SetLabel("/tmp");
  const wxRect text = caption->GetTextRect();
  EXPECT_EQ(caption->GetButtonCount(), 3);
  EXPECT_EQ(text.width, caption->GetClientSize().x - 51);
  const int menu = caption->GetButtonLeft(0);
  EXPECT_EQ(menu, text.x + text.width);
  EXPECT_EQ(caption->GetMenuButtonPoint().x, menu);
  // Button numbers are fixed: 0 is the menu, 1 maximize and 2 close.
  caption->ClickAt(wxPoint(caption->GetButtonLeft(0) + 8, 8));
  caption->ClickAt(wxPoint(caption->GetButtonLeft(1) + 8, 8));
  caption->ClickAt(wxPoint(caption->GetButtonLeft(2) + 8, 8));
  caption->ClickAt(wxPoint(caption->GetButtonLeft(2), 8));  // on the edge: no button
  pump_a_while(30);
  EXPECT_EQ(frame->commands, (std::vector<int>{XRCID("caption_menu"), XRCID("caption_maximize"),
                                               XRCID("caption_close")}));
  EXPECT_EQ(pane->driveChooser, 1);  // the edge click hit the caption of an active pane

  // The maximize button shows the restore glyph while the other is hidden,
  // and is gone without an other pane.
  EXPECT_EQ(caption->GetMaximizeGlyph(), 1);
  pane->otherShown = false;
  EXPECT_EQ(caption->GetMaximizeGlyph(), 2);
  pane->hasOther = false;
  EXPECT_EQ(caption->GetButtonCount(), 2);
  // A missing button reports -1 and the others keep their numbers, so close is still 2 below.
  EXPECT_EQ(caption->GetButtonLeft(1), -1);

  // In the quick view the close button leaves the quick view.
  frame->commands.clear();
  pane->quickView = true;
  caption->ClickAt(wxPoint(caption->GetButtonLeft(2) + 8, 8));
  // Pumping first gives a wrongly posted command time to arrive; otherwise the empty list would
  // prove nothing.
  pump_a_while(20);
  EXPECT_EQ(pane->leftQuickView, 1);
  EXPECT_TRUE(frame->commands.empty());
}

TEST_F(CaptionFixture, ClicksOnAnInactivePaneActivateIt) {
  caption->SetLabel("/tmp");
  pane->active = false;
  // Lies past the end of the short "/tmp" but still left of the buttons.
  const wxPoint empty(caption->GetTextRect().GetRight() - 10, 8);
  caption->ClickAt(empty);
  EXPECT_EQ(pane->driveChooser, 0);
  // Two entries are expected after the one click, both without activation.
  EXPECT_EQ(pane->focused, (std::vector<bool>{false, false}));
  pane->quickView = true;
  caption->ClickAt(empty);
  EXPECT_EQ(pane->focused.back(), true);  // the quick view is activated too
}

TEST_F(CaptionFixture, ATooLongPathIsNoLinkAndShowsItsTip) {
  wxString path = "/";
  // Forty names of nine characters and the root make 361 characters, far more than the 500 pixel
  // caption can show.
  for (int i = 0; i < 40; ++i) path += wxString::Format("folder%02d/", i);
  caption->SetLabel(path);
  EXPECT_FALSE(caption->TextFits());
  for (int x = 3; x < caption->GetTextRect().width; x += 7) {
    caption->HitTest(wxPoint(x, 5));
    ASSERT_EQ(caption->GetHotPart(), -1) << x;
  }
  // The tip shows the whole path, not the shortened caption.
  EXPECT_EQ(caption->GetToolTipText(), path);
  // `GetLabel` returns the shortened text, so it cannot serve as the source of the path.
  EXPECT_NE(caption->GetLabel(), path);
}

TEST_F(CaptionFixture, TheSameTextDoesNotRepaint) {
  caption->SetLabel("/usr/share");
  // Taken after the first label, so that its own repaint is not counted.
  const int repaints = caption->GetRepaintCount();
  caption->SetLabel("/usr/share");
  EXPECT_EQ(caption->GetRepaintCount(), repaints);
  caption->SetLabel("/usr");
  EXPECT_EQ(caption->GetRepaintCount(), repaints + 1);
  EXPECT_EQ(caption->GetHotPart(), -1);
}

TEST_F(CaptionFixture, CentredTextMovesTheLinks) {
  caption->SetLabel("/home/user");
  const wxPoint left(5, 5);
  caption->HitTest(left);
  EXPECT_EQ(caption->GetHotPart(), 0);
  // Takes effect at the next hit test, without setting the label again.
  module->m_options->words[OPT_CENTER_CAPTION] = 1;
  EXPECT_FALSE(caption->HitTest(left));  // the text moved to the middle
  EXPECT_EQ(caption->GetHotPart(), -1);
  const wxPoint middle(caption->GetTextRect().width / 2, 5);
  EXPECT_TRUE(caption->HitTest(middle));
  // Which part lies in the middle depends on the font, so any part will do.
  EXPECT_GE(caption->GetHotPart(), 0);
}

namespace {
wxImage DrawCaption(CPaneCaption* caption) {
  wxBitmap bitmap(caption->GetClientSize());
  {
    // The inner scope ends the DC and so releases the bitmap before it is converted.
    wxMemoryDC dc(bitmap);
    caption->Draw(dc);
  }
  return bitmap.ConvertToImage();
}
// The leftmost x of a row of pixels in the colour, -1 when none.
int FirstInRow(const wxImage& image, int y, const wxColour& colour, int from, int to) {
  // Colours must match exactly, so blended edge pixels of the text do not count. `to` itself is
  // not examined.
  for (int x = from; x < to; ++x)
    if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
        image.GetBlue(x, y) == colour.Blue())
      return x;
  return -1;
}
}  // namespace

TEST_F(CaptionFixture, TheHotPartIsUnderlinedWhereItIsDrawn) {
  // Pure black on white lets the underline be found by exact colour.
  caption->SetBackgroundColour(*wxWHITE);
  caption->SetForegroundColour(*wxBLACK);
  caption->SetLabel("/home/user/docs");
  wxClientDC dc(caption);
  dc.SetFont(caption->GetFont());
  const wxSize extent = dc.GetTextExtent(caption->GetLabel());
  const wxRect text = caption->GetTextRect();
  // Bottom pixel row of the vertically centred text: height 22, text height 16 and top 0 give 3 +
  // 0 + 16 - 1 = 18.
  const int line = (text.height - extent.y) / 2 + text.y + extent.y - 1;
  const int partStart = dc.GetTextExtent("/home/").x - 1;

  // The part must be hot before drawing, since the underline marks the hot part.
  caption->HitTest(PointOverPart(2));
  ASSERT_EQ(caption->GetHotPart(), 2);
  wxImage image = DrawCaption(caption);
  // The underline of "user" starts where the part starts, beside the text.
  const int plain = FirstInRow(image, line, *wxBLACK, text.x + partStart - 1, text.GetRight());
  EXPECT_NE(plain, -1);
  EXPECT_LE(std::abs(plain - (text.x + partStart)), 1);

  // Centred, the line moves with the text.
  module->m_options->words[OPT_CENTER_CAPTION] = 1;
  // Half of the free width: an area of 449 and a text of 99 give 175.
  const int shift = (text.width - extent.x) / 2;
  caption->HitTest(wxPoint(PointOverPart(2).x + shift, 5));
  ASSERT_EQ(caption->GetHotPart(), 2);
  image = DrawCaption(caption);
  const int centred =
      FirstInRow(image, line, *wxBLACK, text.x + shift + partStart - 1, text.GetRight());
  EXPECT_LE(std::abs(centred - (text.x + shift + partStart)), 1);
}

TEST(PaneResources, ControlsAreMadeByClassName) {
  // Handlers must be registered before the panel is loaded: the stock ones build the panel, sizer
  // and status text, the pane ones the classes named in `class`.
  wxXmlResource::Get()->InitAllHandlers();
  RegisterPaneXmlHandlers();
  // Covers both routes: `class` needs a handler of its own, while `subclass` has the stock handler
  // set up an object created from its class name.
  const char* xrc =
      "<?xml version=\"1.0\"?><resource xmlns=\"http://www.wxwidgets.org/wxxrc\">"
      "<object class=\"wxPanel\" name=\"p\"><object "
      "class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
      "<object class=\"sizeritem\"><object class=\"CPaneCaption\" name=\"caption\">"
      "<style>wxALIGN_CENTRE_HORIZONTAL|wxST_NO_AUTORESIZE|wxBORDER_STATIC</style></object></"
      "object>"
      "<object class=\"sizeritem\"><object class=\"CListViewImpl\" name=\"list_full\">"
      "<size>200,300</"
      "size><style>wxLC_REPORT|wxLC_VIRTUAL|wxLC_EDIT_LABELS|wxLC_SINGLE_SEL|wxNO_BORDER</style>"
      "</object></object>"
      "<object class=\"sizeritem\"><object class=\"CListViewImpl\" name=\"list_brief\">"
      "<style>wxLC_LIST|wxLC_VIRTUAL</style></object></object>"
      "<object class=\"sizeritem\"><object class=\"wxStaticText\" name=\"status\" "
      "subclass=\"CPaneStatus\">"
      "<label></label></object></object>"
      "<object class=\"sizeritem\"><object class=\"wxSplitterWindow\" name=\"split\" "
      "subclass=\"COrviskSplitterWindow\">"
      "</object></object>"
      "</object></object></resource>";
  pvx_test::TempDir dir;
  pvx_test::write_file(dir.file("pane.xrc"), xrc);
  ASSERT_TRUE(wxXmlResource::Get()->Load(dir.file("pane.xrc")));
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "r");
  wxPanel* panel = wxXmlResource::Get()->LoadPanel(frame, "p");
  ASSERT_NE(panel, nullptr);
  // The casts check the real type, as a plain control with the right name would also be found.
  EXPECT_NE(dynamic_cast<CPaneCaption*>(panel->FindWindow("caption")), nullptr);
  auto* full = dynamic_cast<CListViewImpl*>(panel->FindWindow("list_full"));
  auto* brief = dynamic_cast<CListViewImpl*>(panel->FindWindow("list_brief"));
  ASSERT_NE(full, nullptr);
  ASSERT_NE(brief, nullptr);
  EXPECT_TRUE(full->InReportView());
  EXPECT_FALSE(brief->InReportView());
  EXPECT_NE(full->GetHeader(), nullptr);
  EXPECT_NE(dynamic_cast<CPaneStatus*>(panel->FindWindow("status")), nullptr);
  EXPECT_NE(dynamic_cast<COrviskSplitterWindow*>(panel->FindWindow("split")), nullptr);
  frame->Destroy();
  pump_a_while(10);
}
