// The ping dialog's panel on its own (the keys of the real program are in
// tests/app/test_userpath_ping.cpp): its controls from the layout, a run
// from the start button and from Enter in the host box listed row by row
// and closed by an empty row, the controls off while it runs, a second
// start refused meanwhile, the host history with a host typed again moved
// to its top, counts out of range refused, a failed thread start that
// leaves the panel as it was, and a dialog closed during a run that waits
// for the thread's end before its panel goes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <wx/bmpbuttn.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/configlist.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/helpersinit.h"
#include "helpers/smallcontrols.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"
#include "filesystem/fs_test_util.h"
#include "tools/ping.h"

PVX_WX_TEST_APP();

namespace {

class LogCapture : public wxLog {
 public:
  wxString text;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text += msg + "\n"; }
};

class PingPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    // The list's context menu is in the lists' menus.
    for (const char* file : {"resources/xrc/ping.xrc", "resources/xrc/listmenus.xrc"})
      ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path(file))) << file;
  }
  void SetUp() override {
    config_ = std::make_unique<wxFileConfig>("pvx", "", temp_.path() + "/pvx.ini", "",
                                             wxCONFIG_USE_LOCAL_FILE);
    previous_ = wxConfigBase::Set(config_.get());
    dialog_ = std::make_unique<CPingDialog>();
    ASSERT_TRUE(dialog_->Create(nullptr));
    dialog_->Show();
    dialog_->InitDialog();
    panel_ = dialog_->GetPingPanel();
    host_ = dynamic_cast<wxEnterComboBox*>(panel_->FindWindow("edit0"));
    count_ = dynamic_cast<wxTextCtrl*>(panel_->FindWindow("edit1"));
    list_ = dynamic_cast<wxListCtrl*>(panel_->FindWindow("list"));
    ASSERT_TRUE(host_ && count_ && list_);
  }
  void TearDown() override {
    dialog_.reset();
    SetPingThreadRunner(nullptr);
    wxConfigBase::Set(previous_);
  }

  std::vector<wxString> Rows() const {
    std::vector<wxString> rows;
    for (long row = 0; row < list_->GetItemCount(); ++row) rows.push_back(list_->GetItemText(row));
    return rows;
  }
  // Waits for the run's end: the panel has no thread and its controls are
  // on again.
  bool WaitForEnd() {
    return pvx_test::PumpUntil([&] {
      dialog_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
      return !panel_->IsRunning() && host_->IsEnabled();
    });
  }
  void Start(const wxString& host, const wxString& count) {
    host_->SetValue(host);
    count_->SetValue(count);
    pvx_test::PressButton(panel_, wxID_APPLY);
  }
  // The rows of one run: the header and one row per request, or the one
  // line saying ping is not allowed here; then the empty row.
  void ExpectRun(const std::vector<wxString>& rows, const wxString& host, int count) {
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back(), "");
    if (rows.size() == 2 && rows[0].StartsWith("Ping is not allowed here")) return;
    ASSERT_EQ(rows.size(), static_cast<size_t>(count) + 2);
    EXPECT_EQ(rows[0], "Pinging " + host + " [127.0.0.1] with 32 bytes of data:");
    for (int n = 1; n <= count; ++n)
      EXPECT_TRUE(rows[n].StartsWith(wxString::Format("Reply[%d] from: 127.0.0.1: bytes=32 ", n)))
          << rows[n];
  }
  wxArrayString History() {
    wxArrayString history;
    ReadStringList(config_.get(), "/Settings/Ping", history, 0);
    return history;
  }

  pvx_test::TempDir temp_;
  std::unique_ptr<wxFileConfig> config_;
  wxConfigBase* previous_ = nullptr;
  std::unique_ptr<CPingDialog> dialog_;
  CPingPanel* panel_ = nullptr;
  wxEnterComboBox* host_ = nullptr;
  wxTextCtrl* count_ = nullptr;
  wxListCtrl* list_ = nullptr;
};

TEST_F(PingPanelTest, RunsFromTheButtonAndFromEnterOneAtATime) {
  EXPECT_EQ(dialog_->GetTitle(), "Ping");
  wxListItem column;
  column.SetMask(wxLIST_MASK_TEXT);
  ASSERT_TRUE(list_->GetColumn(0, column));
  EXPECT_EQ(column.GetText(), "Status");
  EXPECT_EQ(host_->GetValue(), "localhost");
  EXPECT_EQ(count_->GetValue(), "5");
  auto* spin = dynamic_cast<wxSpinButton*>(panel_->FindWindow("spin"));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->GetMin(), 1);
  EXPECT_EQ(spin->GetMax(), 3600);

  // The button, twice: the second press while the run is on does nothing.
  Start("127.0.0.1", "2");
  EXPECT_TRUE(panel_->IsRunning());
  dialog_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  if (panel_->IsRunning()) {
    for (const char* name : {"edit0", "edit1", "spin"})
      EXPECT_FALSE(panel_->FindWindow(name)->IsEnabled()) << name;
    EXPECT_FALSE(panel_->FindWindow(wxID_APPLY)->IsEnabled());
  }
  pvx_test::PressButton(panel_, wxID_APPLY);
  ASSERT_TRUE(WaitForEnd());
  const std::vector<wxString> first = Rows();
  ExpectRun(first, "127.0.0.1", 2);
  EXPECT_EQ(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED),
            list_->GetItemCount() - 1);
  EXPECT_TRUE(panel_->FindWindow(wxID_APPLY)->IsEnabled());

  // Enter in the host box; the list is never cleared, runs follow each
  // other.
  host_->SetValue("localhost");
  count_->SetValue("1");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, host_->GetId());
  enter.SetEventObject(host_);
  host_->GetEventHandler()->ProcessEvent(enter);
  ASSERT_TRUE(WaitForEnd());
  const std::vector<wxString> all = Rows();
  ASSERT_GT(all.size(), first.size());
  ExpectRun(std::vector<wxString>(all.begin() + first.size(), all.end()), "localhost", 1);

  // Typed again, a host moves to the top of the history, once.
  EXPECT_EQ(History(), wxArrayString(2, std::vector<wxString>{"localhost", "127.0.0.1"}.data()));
  Start("127.0.0.1", "1");
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(History(), wxArrayString(2, std::vector<wxString>{"127.0.0.1", "localhost"}.data()));
  EXPECT_EQ(host_->GetCount(), 2u);
}

TEST_F(PingPanelTest, CountsOutOfRangeAreRefused) {
  pvx_test::DialogDriver driver;
  for (const char* count : {"0", "3601", "abc", ""}) {
    driver.messages.clear();
    Start("127.0.0.1", count);
    EXPECT_FALSE(panel_->IsRunning()) << count;
    EXPECT_EQ(driver.messages.size(), 1u) << count;
  }
  EXPECT_EQ(list_->GetItemCount(), 0);
}

TEST_F(PingPanelTest, AFailedThreadStartLeavesThePanelUsable) {
  auto* log = new LogCapture;
  wxLog* previous = wxLog::SetActiveTarget(log);
  SetPingThreadRunner([](wxThread*) { return wxTHREAD_NO_RESOURCE; });
  Start("127.0.0.1", "1");
  wxLog::FlushActive();
  EXPECT_FALSE(panel_->IsRunning());
  EXPECT_TRUE(log->text.Contains("Can't create thread!")) << log->text;
  dialog_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(host_->IsEnabled());
  EXPECT_TRUE(panel_->FindWindow(wxID_APPLY)->IsEnabled());
  // The system has threads again: the next start runs.
  SetPingThreadRunner(nullptr);
  Start("127.0.0.1", "1");
  EXPECT_TRUE(panel_->IsRunning());
  ASSERT_TRUE(WaitForEnd());
  ExpectRun(Rows(), "127.0.0.1", 1);
  wxLog::SetActiveTarget(previous);
  delete log;
}

TEST_F(PingPanelTest, ClosingDuringARunEndsTheThreadBeforeThePanelGoes) {
  Start("127.0.0.1", "3600");
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return list_->GetItemCount() >= 2; }));
  // Its lines keep coming while the dialog goes; the dialog waits for the
  // thread without holding anything the thread needs, and a line queued
  // for the panel meanwhile goes with it.
  const auto before = std::chrono::steady_clock::now();
  dialog_.reset();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, std::chrono::seconds(2));
  // Past the next reply of a thread that would still run: its line would
  // reach a panel that is gone, which the address checker reports.
  pvx_test::PumpFor(1500);
}

}  // namespace
