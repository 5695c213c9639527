// The bars and dialogs around the text and hex viewers, reached as a user
// reaches them: the key bar's buttons clicked with the mouse, the toolbar
// switch, the properties (Alt+Enter and the menu, closed every way), the
// font dialog (OK and Cancel), and the printed pages of both viewers drawn
// onto a bitmap the way the printer would get them.
#include <sys/stat.h>

#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/fontdlg.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include "support/window_picture.h"
#include "core/messages.h"
#include "fileops/properties.h"
#include "helpers/dialog_driver.h"
#include "helpers/native_dialog_answer.h"
#include "helpers/stocktext.h"
#include "support/dialog_texts.h"
#include "support/gio_caches.h"
#include "viewers/hexwindow.h"
#include "viewers/textwindow.h"
#include "viewers/viewerprint.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();
// The properties ask GIO for file types: its caches load before our code runs.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

using namespace viewers_test;
using pvx_test::DialogDriver;
using pvx_test::ListText;
using pvx_test::PressButton;

namespace {

class ViewerBarsTest : public ViewersFixture {
 protected:
  static void SetUpTestSuite() {
    ViewersFixture::SetUpTestSuite();
    wxXmlResource::Get()->Load(wxString(pvx_test::source_path("resources/xrc/infodialogs.xrc")));
  }

  // A left click on the key bar's button of the command.
  static void ClickTool(wxAuiToolBar* bar, int id) {
    const wxRect rect = bar->GetToolRect(id);
    ASSERT_FALSE(rect.IsEmpty()) << id;
    wxUIActionSimulator sim;
    sim.MouseMove(
        bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
    Pump();
    sim.MouseClick();
  }
};

// Draws page `page` of the printout onto a bitmap of an A4 page at 72 dots
// an inch; the number of non-white pixels.
int PrintPage(wxPrintout& printout, int page) {
  const wxSize pageSize(595, 842);
  wxBitmap bitmap(pageSize.x, pageSize.y);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  printout.SetDC(&dc);
  printout.SetPageSizePixels(pageSize.x, pageSize.y);
  printout.SetPageSizeMM(210, 297);
  printout.SetPPIScreen(72, 72);
  printout.SetPPIPrinter(72, 72);
  printout.SetPaperRectPixels(wxRect(0, 0, pageSize.x, pageSize.y));
  printout.OnPreparePrinting();
  printout.OnBeginPrinting();
  printout.OnBeginDocument(page, page);
  printout.OnPrintPage(page);
  printout.OnEndDocument();
  printout.OnEndPrinting();
  printout.SetDC(nullptr);
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  int inked = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) < 128) ++inked;
  return inked;
}

}  // namespace

// Both viewers show the key bar F1 to F12 with their labels; a click on
// Goto's and Exit's buttons does what the keys do; the toolbar switch of the
// View menu hides and shows the bar; the placeholders and, in the hex
// viewer, Replace stay off.
TEST_F(ViewerBarsTest, KeyBarButtonsSendTheViewersCommands) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  pvx_test::write_file(root_ + "/lines.txt", text);
  pvx_test::write_file(root_ + "/bytes.bin", std::string("\x00\x01\x02\x03\xFF", 5));
  CSDIFrame* frame = Open();

  struct Case {
    const char* file;
    unsigned labels;
  } cases[] = {{"lines.txt", 26}, {"bytes.bin", 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PressOn(c.file, WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return frame->HasViewer(); }));
    wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
    auto* bar = dynamic_cast<wxAuiToolBar*>(viewer->GetToolBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bar->IsShownOnScreen() && ViewerHasFocus(viewer); }));
    ASSERT_EQ(bar->GetToolCount(), 12u);
    const wxString labels = GetMessageText(c.labels);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(bar->FindToolByIndex(i)->GetLabel(), GetStringToken(labels, i)) << i;
    EXPECT_EQ(bar->FindToolByIndex(9)->GetLabel(), "Exit");
    bar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(bar->GetToolEnabled(XRCID("disable0")));
    EXPECT_TRUE(bar->GetToolEnabled(wxID_PRINT));
    EXPECT_EQ(bar->GetToolEnabled(wxID_REPLACE), false) << "no replace yet in either viewer";

    // Goto (F8) asks for a line or an address: Cancel leaves the view alone.
    DialogDriver driver;
    driver.Then([](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); });
    ClickTool(bar, XRCID("goto"));
    EXPECT_TRUE(PumpUntil([&] { return driver.shown == 1; })) << "goto dialog";
    Pump();

    // The View menu's switch hides the bar and shows it again.
    wxCommandEvent toggle(wxEVT_MENU, XRCID("toolbar"));
    frame->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_FALSE(bar->IsShown());
    frame->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_TRUE(bar->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return bar->IsShownOnScreen(); }));

    // Exit (F10) closes the viewer; the panes come back.
    ClickTool(bar, wxID_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
    EXPECT_TRUE(frame->GetPanel()->IsShown());
  }
}

// Alt+Enter and File > Properties show the file's facts: its name, size and
// the text viewer's encoding and mark; Close, Escape and the window's own
// close end the dialog and the viewer goes on.
TEST_F(ViewerBarsTest, PropertiesShowTheFileAndCloseEveryWay) {
  pvx_test::write_file(root_ + "/marked.txt", "\xEF\xBB\xBFhello\n");
  std::string raw(300, '\0');
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = char(i);
  pvx_test::write_file(root_ + "/raw.bin", raw);
  CSDIFrame* frame = Open();

  PressOn("marked.txt", WXK_F3);
  auto* text = Shown<TextWindow>(frame);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(text); }));
  wxString title, facts, extra;
  const DialogDriver::Action ways[] = {
      [&](wxDialog* dialog) {
        title = dialog->GetTitle();
        facts = ListText(dialog, "list0");
        extra = ListText(dialog, "list1");
        EXPECT_EQ(dialog->FindWindow(wxID_OK), nullptr) << "read-only: Close alone";
        PressButton(dialog, wxID_CANCEL);
      },
      [](wxDialog* dialog) {
        dialog->FindWindow(wxID_CANCEL)->SetFocus();
        wxUIActionSimulator().Char(WXK_ESCAPE);
      },
      [](wxDialog* dialog) {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog->GetId());
        close.SetEventObject(dialog);
        close.SetCanVeto(true);
        dialog->GetEventHandler()->ProcessEvent(close);
      },
  };
  for (size_t i = 0; i < 3; ++i) {
    DialogDriver driver;
    driver.Then(ways[i]);
    if (i == 1) {
      wxCommandEvent properties(wxEVT_MENU, wxID_PROPERTIES);
      frame->GetEventHandler()->ProcessEvent(properties);
    } else {
      pvx_test::PressKey(WXK_RETURN, wxMOD_ALT);
    }
    EXPECT_TRUE(PumpUntil([&] { return driver.shown == 1; })) << i;
    Pump();
    EXPECT_TRUE(frame->HasViewer()) << i;
    text->GetCanvas()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(text); }));
  }
  EXPECT_EQ(title, wxString::Format(GetMessageText(245), "marked.txt"));
  EXPECT_NE(facts.Find("9"), wxNOT_FOUND) << facts;  // the size
  EXPECT_NE(extra.Find("Encoding:\tUTF-8"), wxNOT_FOUND) << extra;
  EXPECT_NE(extra.Find("BOM:\tYes"), wxNOT_FOUND) << extra;
  pvx_test::PressKey(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));

  // The hex viewer's dialog has the facts and no lines of its own.
  PressOn("raw.bin", WXK_F3);
  auto* hex = Shown<HexWindow>(frame);
  ASSERT_NE(hex, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ViewerHasFocus(hex); }));
  DialogDriver driver;
  driver.Then([&](wxDialog* dialog) {
    pvx_test::SaveWindowPicture(dialog, "viewer-properties.png");
    facts = ListText(dialog, "list0");
    extra = ListText(dialog, "list1");
    PressButton(dialog, wxID_CANCEL);
  });
  pvx_test::PressKey(WXK_RETURN, wxMOD_ALT);
  EXPECT_TRUE(PumpUntil([&] { return driver.shown == 1; }));
  EXPECT_NE(facts.Find("300"), wxNOT_FOUND) << facts;
  EXPECT_TRUE(extra.empty()) << extra;
  pvx_test::PressKey(WXK_ESCAPE);
  EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
}

// Format > Font: Cancel keeps the font; OK gives the cells the chosen font
// (measured again) and keeps it in the options for the next viewer.
TEST_F(ViewerBarsTest, FontChoiceReachesTheCellsAndTheOptions) {
  pvx_test::write_file(root_ + "/font.txt", "some text\n");
  pvx_test::write_file(root_ + "/font.bin", std::string("\x00\x02\x00\xFF", 4));
  CSDIFrame* frame = Open();
  struct Case {
    const char* file;
    int fontIndex;
  } cases[] = {{"font.txt", FONT_EDITOR}, {"font.bin", FONT_HEX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PressOn(c.file, WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return frame->HasViewer(); }));
    wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
    CCellWindow* cells = dynamic_cast<HexWindow*>(viewer);
    if (!cells) cells = dynamic_cast<TextWindow*>(viewer)->GetCanvas();
    ASSERT_NE(cells, nullptr);
    const wxFont before = cells->GetCellFont();
    wxCommandEvent font(wxEVT_MENU, XRCID("font"));
    // The desktop's own font chooser answers as the user would leave it.
    {
      pvx_test::DialogAnswer cancel(wxID_CANCEL);
      frame->GetEventHandler()->ProcessEvent(font);
      EXPECT_EQ(cancel.count, 1);
    }
    EXPECT_EQ(cells->GetCellFont(), before);
    const wxFont big(before.GetPointSize() * 2, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                     wxFONTWEIGHT_BOLD);
    {
      pvx_test::DialogAnswer ok(wxID_OK, [&](wxDialog* dialog) {
        auto* fonts = dynamic_cast<wxFontDialog*>(dialog);
        ASSERT_NE(fonts, nullptr);
        fonts->GetFontData().SetChosenFont(big);
      });
      frame->GetEventHandler()->ProcessEvent(font);
      EXPECT_EQ(ok.count, 1);
    }
    EXPECT_EQ(cells->GetCellFont().GetPointSize(), big.GetPointSize());
    EXPECT_EQ(GetOptions()->fonts[c.fontIndex].GetPointSize(), big.GetPointSize());
    EXPECT_GT(cells->GetCellSize().y, 0);
    pvx_test::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
    // The next viewer of the kind starts in the chosen font.
    PressOn(c.file, WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return frame->HasViewer(); }));
    viewer = frame->GetViewerPanel()->GetViewer();
    cells = dynamic_cast<HexWindow*>(viewer);
    if (!cells) cells = dynamic_cast<TextWindow*>(viewer)->GetCanvas();
    EXPECT_EQ(cells->GetCellFont().GetPointSize(), big.GetPointSize());
    pvx_test::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
  }
}

// The printed pages: 53 lines a page, the text viewer's lines as the file
// has them (tabs made blanks), the hex viewer's dump lines; every page has
// ink, and a page past the end does not exist.
TEST_F(ViewerBarsTest, PrintedPagesHoldTheViewersLines) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "row\t" + std::to_string(i) + "\r\n";
  pvx_test::write_file(root_ + "/print.txt", text);
  std::string binary(16 * 60 + 3, 'A');
  binary[0] = '\0';
  pvx_test::write_file(root_ + "/print.bin", binary);
  CSDIFrame* frame = Open();

  PressOn("print.txt", WXK_F3);
  auto* viewer = Shown<TextWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  std::unique_ptr<wxPrintout> printout(viewer->CreateViewerPrintout());
  auto* pages = dynamic_cast<CViewerPrintout*>(printout.get());
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetLines()->GetLineCount(), 120);
  EXPECT_EQ(pages->GetLines()->GetLine(0), "row     0");
  EXPECT_EQ(pages->GetLines()->GetLine(119), "row     119");
  EXPECT_EQ(pages->GetLines()->GetLine(57), "row     57");
  EXPECT_EQ(pages->GetLines()->GetLine(3), "row     3");  // walking back
  int minPage, maxPage, from, to;
  pages->GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(maxPage, 3);
  EXPECT_FALSE(pages->HasPage(4));
  for (int page = 1; page <= 3; ++page) EXPECT_GT(PrintPage(*pages, page), 100) << page;
  pvx_test::PressKey(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));

  PressOn("print.bin", WXK_F3);
  auto* hex = Shown<HexWindow>(frame);
  ASSERT_NE(hex, nullptr);
  printout.reset(hex->CreateViewerPrintout());
  pages = dynamic_cast<CViewerPrintout*>(printout.get());
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetLines()->GetLineCount(), 61);
  EXPECT_EQ(pages->GetLines()->GetLine(60), hex->GetLine(60));
  EXPECT_TRUE(pages->GetLines()->GetLine(60).StartsWith("000003C0  41 41 41"));
  pages->GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(maxPage, 2);
  EXPECT_GT(PrintPage(*pages, 2), 100);
  pvx_test::PressKey(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
}
