// The status bar: its fields, the clock (seconds, minutes, UTC), the
// clipboard summary and the pop-up handlers it lends its frame.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "app/statusbar.h"
#include "helpers/clipboard.h"
#include "helpers/clipboard_peer.h"
#include "helpers/clipboardoffer.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "filesystem/fs_test_util.h"
#include "platform/clipwatch.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

time_t g_now = 0;
time_t FakeNow() { return g_now; }

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    wxXmlResource::Get()->InitAllHandlers();
    static bool loaded =
        wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/menus.xrc"));
    ASSERT_TRUE(loaded);
    g_now = 1700000000;  // 2023-11-14 22:13:20 UTC
    CStatusBar::SetClockSource(&FakeNow);
    frame_ = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(0, 0), wxSize(800, 200));
    bar_ = new CStatusBar(frame_, wxID_ANY);
    frame_->SetStatusBar(bar_);
    frame_->Show();
  }
  void TearDown() override {
    CStatusBar::SetClockSource(nullptr);
    frame_->Destroy();
  }

  // The clipboard pop-up's Show, as a click on its menu item: the box it
  // shows once the clipboard's owner has answered (the driver records it).
  void ClickShow(wxFrame* frame) {
    wxCommandEvent show(wxEVT_MENU, wxXmlResource::GetXRCID("clipboard_show"));
    frame->GetEventHandler()->ProcessEvent(show);
  }

  wxFrame* frame_ = nullptr;
  CStatusBar* bar_ = nullptr;
};

}  // namespace

TEST(ClipboardSummary, Forms) {
  const wxString text = "a\r\nb";
  const wxString longText(300, 'x');
  wxArrayString formats;
  formats.Add("text/uri-list");
  formats.Add("x-special/gnome-copied-files");
  EXPECT_EQ("<Empty>", FormatClipboardSummaryOf(false, nullptr, {}, 100, "Empty"));
  EXPECT_EQ("<empty>", FormatClipboardSummaryOf(false, nullptr, {}, 100, ""));
  EXPECT_EQ("\"a<CR><LF>b\"", FormatClipboardSummaryOf(true, &text, formats, 100, "Empty"));
  EXPECT_EQ("\"" + wxString(100, 'x') + "\"",
            FormatClipboardSummaryOf(true, &longText, {}, 100, "Empty"));
  EXPECT_EQ("text/uri-list,x-special/gnome-copied-files",
            FormatClipboardSummaryOf(true, nullptr, formats, 100, "Empty"));
}

TEST(FolderDialog, LongPathsShowTheirEnd) {
  const wxString forty = "/home/user/some/deeper/folder/name/xyzw";
  ASSERT_EQ(39u, forty.length());
  const wxString path = forty + "q";
  EXPECT_EQ("..." + path.Right(37), ShortenFolderStatus(path));
  EXPECT_EQ("/tmp", ShortenFolderStatus("/tmp"));
}

TEST_F(StatusBar, FourFieldsAndTheFramesHandlers) {
  EXPECT_EQ(4, bar_->GetFieldsCount());
  EXPECT_EQ("statusBar", bar_->GetName());
  EXPECT_NE(frame_, frame_->GetEventHandler());  // the pop-up handlers are pushed
  bar_->SetupFields(false, false);
  EXPECT_EQ(0, bar_->GetStatusWidth(1));
  delete bar_;
  frame_->SetStatusBar(nullptr);
  bar_ = nullptr;
  EXPECT_EQ(frame_, frame_->GetEventHandler());  // and taken away again
}

// While a menu is open its help text has the bar but the clock: the folder
// and clipboard fields make room and come back when the menu closes.
TEST_F(StatusBar, AnOpenMenusHelpHasTheWholeBarButTheClock) {
  bar_->SetupFields(true, false);
  const int clock = bar_->GetStatusWidth(CStatusBar::FIELD_CLOCK);
  ASSERT_GT(clock, 0);
  const auto messageWidth = [&] {
    wxRect field;
    bar_->GetFieldRect(CStatusBar::FIELD_MESSAGE, field);
    return field.width;
  };
  const int normal = messageWidth();
  wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, wxID_UNDO);
  highlight.SetEventObject(frame_);
  frame_->GetEventHandler()->ProcessEvent(highlight);
  EXPECT_EQ(0, bar_->GetStatusWidth(CStatusBar::FIELD_FOLDER));
  EXPECT_EQ(0, bar_->GetStatusWidth(CStatusBar::FIELD_CLIPBOARD));
  EXPECT_EQ(clock, bar_->GetStatusWidth(CStatusBar::FIELD_CLOCK));
  EXPECT_GT(messageWidth(), 2 * normal);
  // A second highlight changes nothing; an options change meanwhile (the
  // fields set up again) waits for the menu to close.
  frame_->GetEventHandler()->ProcessEvent(highlight);
  bar_->SetupFields(false, false);
  EXPECT_EQ(0, bar_->GetStatusWidth(CStatusBar::FIELD_CLIPBOARD));
  wxMenuEvent close(wxEVT_MENU_CLOSE);
  close.SetEventObject(frame_);
  frame_->GetEventHandler()->ProcessEvent(close);
  EXPECT_EQ(0, bar_->GetStatusWidth(CStatusBar::FIELD_FOLDER));  // as set up last
  EXPECT_EQ(-1, bar_->GetStatusWidth(CStatusBar::FIELD_CLIPBOARD));
  bar_->SetupFields(true, false);
  EXPECT_EQ(normal, messageWidth());
}

TEST_F(StatusBar, ClockRedrawsOnlyWhenTheShownUnitChanges) {
  bar_->SetSeconds(false);
  bar_->ResetClock();
  const wxString first = bar_->GetStatusText(CStatusBar::FIELD_CLOCK);
  EXPECT_FALSE(first.empty());
  // Five ticks a second within one minute leave the field alone.
  bar_->SetStatusText("marker", CStatusBar::FIELD_CLOCK);
  for (int i = 0; i < 25; ++i) {
    g_now = 1700000000 + i / 5;
    bar_->UpdateClock();
  }
  EXPECT_EQ("marker", bar_->GetStatusText(CStatusBar::FIELD_CLOCK));
  g_now = 1700000040;  // the next minute
  bar_->UpdateClock();
  EXPECT_NE("marker", bar_->GetStatusText(CStatusBar::FIELD_CLOCK));

  bar_->SetSeconds(true);
  bar_->SetStatusText("marker", CStatusBar::FIELD_CLOCK);
  bar_->UpdateClock();
  EXPECT_EQ("marker", bar_->GetStatusText(CStatusBar::FIELD_CLOCK));
  g_now += 1;
  bar_->UpdateClock();
  EXPECT_NE("marker", bar_->GetStatusText(CStatusBar::FIELD_CLOCK));
}

TEST_F(StatusBar, UtcClock) {
  bar_->SetSeconds(false);
  bar_->SetUTC(true);
  EXPECT_EQ("22:13", bar_->FormatClockTime(g_now));
  EXPECT_EQ("22:13", bar_->GetStatusText(CStatusBar::FIELD_CLOCK));
  EXPECT_EQ("00:00", bar_->FormatClockTime(0));
}

// A second set-up (after an options change) must not stop the clock.
TEST_F(StatusBar, SetupAgainKeepsTheClockRunning) {
  bar_->SetupFields(true, false);
  EXPECT_TRUE(bar_->IsClockRunning());
  bar_->SetupFields(true, true);
  EXPECT_TRUE(bar_->IsClockRunning());
  EXPECT_TRUE(bar_->GetUTC());
  EXPECT_GT(bar_->GetStatusWidth(3), 0);
}

TEST_F(StatusBar, ClipboardFieldRefreshedByUpdate) {
  {
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    wxTheClipboard->SetData(new wxTextDataObject("a\r\nb"));
  }
  bar_->SetStatusText("", CStatusBar::FIELD_CLIPBOARD);
  bar_->UpdateClock();
  EXPECT_EQ("", bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD));
  bar_->Update();
  EXPECT_TRUE(pvx_test::PumpUntil([&] {
    return bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == "\"a<CR><LF>b\"";
  })) << bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD);

  // "Clear Clipboard" through the handler the bar lends its frame.
  wxCommandEvent clear(wxEVT_MENU, wxXmlResource::GetXRCID("clipboard_clear"));
  frame_->GetEventHandler()->ProcessEvent(clear);
  const wxString empty = "<" + GetMessageText(37) + ">";
  EXPECT_TRUE(pvx_test::PumpUntil([&] {
    bar_->Update();
    return bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == empty;
  })) << bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD);
}

// The field is read again only when the clipboard has changed; another
// program's new clipboard, and its end, still reach it.
TEST_F(StatusBar, ClipboardFieldFollowsAnotherProgram) {
  pvx_test::TempDir t;
  pvx_test::write_file(t.file("text"), "peer's text");
  pvx_test::PeerOwner peer(t.file("text"), "UTF8_STRING");
  const wxString shown = "\"peer's text\"";
  EXPECT_TRUE(pvx_test::PumpUntil(
      [&] {
        bar_->Update();
        return bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == shown;
      },
      10000))
      << bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD);
  // A field written over is put right from what was read.
  bar_->SetStatusText("", CStatusBar::FIELD_CLIPBOARD);
  bar_->Update();
  EXPECT_EQ(shown, bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD));

  peer.Stop();
  const wxString empty = "<" + GetMessageText(37) + ">";
  EXPECT_TRUE(pvx_test::PumpUntil(
      [&] {
        bar_->Update();
        return bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == empty;
      },
      10000))
      << bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD);
}

// What the field says is decided from the one list of formats another
// program offers; the pop-up's Show says the same from its own answer.
TEST_F(StatusBar, ClipboardFieldNamesWhatAnotherProgramOffers) {
  pvx_test::TempDir t;
  pvx_test::write_file(t.file("payload"), "peer's text");
  const struct {
    const char* target;
    const char* shown;
  } cases[] = {
      {"UTF8_STRING", "\"peer's text\""}, {"STRING", "\"peer's text\""},
      {"text/uri-list", "text/uri-list"}, {"image/png", "image/png"},
      {"application/x-unknown", nullptr},  // nothing the field can name: empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    pvx_test::PeerOwner peer(t.file("payload"), c.target);
    const wxString shown = c.shown ? wxString(c.shown) : "<" + GetMessageText(37) + ">";
    EXPECT_TRUE(pvx_test::PumpUntil(
        [&] {
          bar_->Update();
          return bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == shown;
        },
        10000))
        << bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD);
    pvx_test::DialogDriver driver;
    ClickShow(frame_);
    EXPECT_TRUE(pvx_test::PumpUntil([&] { return !driver.messages.empty(); }, 10000));
    EXPECT_EQ(driver.messages, std::vector<wxString>{shown});
  }
}

// Another program's answer is not waited for: the update returns at once
// and the field changes when the answer comes, with nobody asking the bar
// again. Another bar shows that answer without a question of its own; a bar
// gone before the next answer never sees it.
TEST_F(StatusBar, ClipboardAnswerComesLaterAndOutlivesNoBar) {
  pvx_test::TempDir t;
  pvx_test::write_file(t.file("text"), "late text");
  pvx_test::write_file(t.file("next"), "next text");
  wxFrame* other = new wxFrame(nullptr, wxID_ANY, "other");
  CStatusBar* otherBar = new CStatusBar(other, wxID_ANY);
  other->SetStatusBar(otherBar);
  {
    pvx_test::PeerOwner peer(t.file("text"), "UTF8_STRING");
    const wxString shown = "\"late text\"";
    bar_->UpdateClipboardField();
    EXPECT_TRUE(IsClipboardOfferAsked());
    EXPECT_NE(shown, bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD));
    EXPECT_TRUE(pvx_test::PumpUntil(
        [&] { return bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == shown; }, 10000))
        << bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD);
    EXPECT_FALSE(IsClipboardOfferAsked());
    EXPECT_EQ(shown, otherBar->GetStatusText(CStatusBar::FIELD_CLIPBOARD));
  }
  // The peer has gone and another takes the clipboard: the other bar asks
  // and is closed with its window before the owner answers.
  pvx_test::PeerOwner next(t.file("next"), "UTF8_STRING");
  otherBar->UpdateClipboardField();
  ASSERT_TRUE(IsClipboardOfferAsked());
  delete other;
  EXPECT_TRUE(pvx_test::PumpUntil(
      [&] { return bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == "\"next text\""; }, 10000))
      << bar_->GetStatusText(CStatusBar::FIELD_CLIPBOARD);
  EXPECT_EQ(pvx_clipboard_reads_pending(), 0u);
}

// The pop-up's Show does not wait for another program either: the box
// comes with the owner's answer, the whole text up to its longer length.
// A window closed before the answer shows no box, and a second click
// before the answer shows one box, not two.
TEST_F(StatusBar, ShowSaysWhatTheOwnerAnswersWithoutWaiting) {
  pvx_test::TempDir t;
  const std::string text(300, 'w');
  pvx_test::write_file(t.file("text"), text + "\nend");
  pvx_test::PeerOwner peer(t.file("text"), "UTF8_STRING");
  pvx_test::DialogDriver driver;
  CClipboardPopup* popup = bar_->GetClipboardPopup();
  ASSERT_TRUE(popup);
  ClickShow(frame_);
  EXPECT_TRUE(popup->IsAskingClipboard());
  ClickShow(frame_);
  EXPECT_TRUE(driver.messages.empty());
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return !driver.messages.empty(); }, 10000));
  pvx_test::PumpFor(100);
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "\"" + wxString(text) + "<LF>end\"");
  EXPECT_EQ(driver.captions[0], GetMessageText(220));
  EXPECT_FALSE(popup->IsAskingClipboard());

  wxFrame* other = new wxFrame(nullptr, wxID_ANY, "other");
  CStatusBar* otherBar = new CStatusBar(other, wxID_ANY);
  other->SetStatusBar(otherBar);
  ClickShow(other);
  ASSERT_TRUE(otherBar->GetClipboardPopup()->IsAskingClipboard());
  delete other;
  EXPECT_TRUE(pvx_test::PumpUntil([] { return pvx_clipboard_reads_pending() == 0; }, 10000));
  pvx_test::PumpFor(100);
  EXPECT_EQ(driver.messages.size(), 1u);

  // This program's own clipboard answers within the click; the box is still
  // shown from the event loop, and a window closed before then shows none.
  ASSERT_TRUE(SetClipboardText("ours", CLIPBOARD_TARGET_CLIPBOARD));
  other = new wxFrame(nullptr, wxID_ANY, "other");
  other->SetStatusBar(new CStatusBar(other, wxID_ANY));
  ClickShow(other);
  EXPECT_EQ(driver.messages.size(), 1u);
  delete other;
  pvx_test::PumpFor(100);
  EXPECT_EQ(driver.messages.size(), 1u);
  ClickShow(frame_);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return driver.messages.size() == 2; }, 10000));
  EXPECT_EQ(driver.messages.back(), "\"ours\"");
}

TEST_F(StatusBar, ClockMenuCopiesTheDate) {
  wxCommandEvent copy(wxEVT_MENU, wxXmlResource::GetXRCID("clipboard_date"));
  frame_->GetEventHandler()->ProcessEvent(copy);
  wxClipboardLocker lock;
  ASSERT_TRUE(!!lock);
  wxTextDataObject data;
  ASSERT_TRUE(wxTheClipboard->GetData(data));
  EXPECT_EQ(wxDateTime::Now().Format("%Y-%m-%d"), data.GetText());
}
