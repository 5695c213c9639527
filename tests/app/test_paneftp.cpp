// Browsing an FTP site in a pane as a user does: Ctrl+F asks for the FTP
// master password, shows the site list, a new site is entered in its
// editor and connected to a loopback server; the pane lists the server's
// files, and "ftp" again brings the folder shown before back. A site whose
// folder the server refuses says "Failed to open folder" with the site and
// the pane stays; without a master password nothing is shown. A site slow to
// answer leaves the window answering, and Escape gives the attempt up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <wx/checkbox.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "filesystem/enabled_drivers.h"
#include "filesystem/ftp_test_server.h"
#include "filesystem/vfs_fs.h"
#include "helpers/event_pump.h"
#include "panecmds_fixture.h"
#include "settings/ftpconnect.h"
#include "settings/ftpsites.h"
#include "settings/register.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

constexpr const char* kMaster = "master pw";
constexpr const char* kSitePassword = "s3cret pw";

// Whether a row's icon shows anything: the placeholder of an icon still
// being looked for is wholly transparent.
bool HasVisiblePixels(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return false;
  const wxImage image = bitmap.ConvertToImage();
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (!image.HasAlpha() || image.GetAlpha(x, y) > 0) return true;
  return false;
}

class PaneFtpTest : public PaneCmdsFixture {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    RegisterSettings();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/settings.xrc"));
    vfs_register_drivers();
    ASSERT_NE(g_vfsDrivers[VFS_ROW_FTP].type, nullptr);
    EnableDriver(g_vfsDrivers[VFS_ROW_FTP].type);
  }
  void SetUp() override {
    PaneCmdsFixture::SetUp();
    pvx_test::write_file(served_.file("readme.txt"), "hello");
    mkdir(served_.file("docs").c_str(), 0755);
    ASSERT_GT(server_.start({served_.path(), "--user", "tester", kSitePassword}), 0);
    pvx_test::write_file(L("here.txt"), "local");
  }
  void TearDown() override {
    timers_.clear();
    PaneCmdsFixture::TearDown();
  }

  // The names the pane lists.
  std::vector<wxString> Names() {
    std::vector<wxString> names;
    for (long row = 0; row < pane_->GetRowCount(); ++row) {
      wxString name;
      pane_->GetItemName(row, name, false, false);
      names.push_back(name);
    }
    return names;
  }
  bool Lists(const wxString& name) {
    const std::vector<wxString> names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Types the master password into its prompt.
  static DialogDriver::Action Password(const wxString& value, int answer = wxID_OK) {
    return [value, answer](wxDialog* dialog) {
      auto* entry = dynamic_cast<wxPasswordEntryDialog*>(dialog);
      ASSERT_NE(entry, nullptr);
      entry->SetValue(value);
      dialog->EndModal(answer);
    };
  }

  // Runs the action on the site list once it has read its sites; a timer of
  // the list's own modal loop waits for that.
  DialogDriver::Action OnSiteList(std::function<void(CFtpDialog*)> use) {
    return [this, use](wxDialog* dialog) {
      auto* list = dynamic_cast<CFtpDialog*>(dialog);
      ASSERT_NE(list, nullptr);
      auto* timer = new wxTimer;
      timers_.emplace_back(timer);
      timer->Bind(wxEVT_TIMER, [list, use, timer](wxTimerEvent&) {
        if (!list->GetFtpPage() || !list->GetFtpPage()->m_loaded) return;
        timer->Stop();
        use(list);
      });
      timer->Start(20);
    };
  }

  // The connection dialog closes itself once the site answered; a site that
  // does not answer within the bound is cancelled and the test fails.
  DialogDriver::Action ConnectionClosesItself() {
    return [this](wxDialog* dialog) {
      auto* connection = dynamic_cast<CConnectionDialog*>(dialog);
      ASSERT_NE(connection, nullptr);
      wxWeakRef<CConnectionDialog> watched(connection);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      auto* timer = new wxTimer;
      timers_.emplace_back(timer);
      timer->Bind(wxEVT_TIMER, [watched, deadline, timer](wxTimerEvent&) {
        if (!watched || !watched->IsModal()) {
          timer->Stop();
          return;
        }
        if (std::chrono::steady_clock::now() < deadline) return;
        timer->Stop();
        ADD_FAILURE() << "the loopback site did not connect: " << watched->m_log->GetValue();
        PressButton(watched, wxID_CANCEL);
      });
      timer->Start(20);
    };
  }

  // A dialog the command should not have shown fails the test and is closed.
  static DialogDriver::Action Unexpected() {
    return [](wxDialog* dialog) {
      auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow("text"));
      ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle() << " "
                    << (text ? text->GetLabel() : wxString());
      dialog->EndModal(wxID_CANCEL);
    };
  }

  void CtrlF() {
    Focus(pane_);
    pvx_test::PressKey('F', wxMOD_CONTROL);
    frames_test::Pump();
  }

  pvx_test::TempDir served_;
  pvx_test::FtpServer server_;
  std::vector<std::unique_ptr<wxTimer>> timers_;
};

TEST_F(PaneFtpTest, CtrlFConnectsToANewSiteAndFtpReturnsToTheFolder) {
  Open();
  const wxString before = pane_->GetDirectoryPath();
  ASSERT_TRUE(pane_->SelectItemByName("here.txt"));
  EXPECT_TRUE(Enabled("ftp_connect"));
  EXPECT_FALSE(Enabled("ftp_disconnect"));

  DialogDriver driver;
  // A new master password is typed twice.
  driver.Then(Password(kMaster));
  driver.Then(Password(kMaster));
  driver.Then(OnSiteList([](CFtpDialog* list) {
    // Add opens the site editor; then Connect.
    PressButton(list, wxID_ADD);
    ASSERT_EQ(list->GetFtpPage()->m_items.size(), 1u);
    list->GetFtpPage()->SelectRow(0);
    PressButton(list, wxID_APPLY);
  }));
  const int port = server_.port();
  driver.Then([port](wxDialog* edit) {
    const std::pair<const char*, wxString> fields[] = {{"edit0", "loopback"},
                                                       {"edit1", "127.0.0.1"},
                                                       {"edit2", "tester"},
                                                       {"edit3", kSitePassword},
                                                       {"edit5", wxString::Format("%d", port)}};
    for (const auto& field : fields) {
      auto* text = dynamic_cast<wxTextCtrl*>(edit->FindWindow(field.first));
      ASSERT_NE(text, nullptr) << field.first;
      text->SetValue(field.second);
    }
    // Passive transfers: the loopback server does not connect back.
    auto* passive = dynamic_cast<wxCheckBox*>(edit->FindWindow("check"));
    ASSERT_NE(passive, nullptr);
    passive->SetValue(true);
    PressButton(edit, wxID_OK);
  });
  driver.Then(ConnectionClosesItself());
  for (int i = 0; i < 3; ++i) driver.Then(Unexpected());
  CtrlF();
  pvx_test::PumpUntil([&] { return pane_->IsFtp() && Lists("readme.txt"); });
  ASSERT_TRUE(pane_->IsFtp());
  EXPECT_EQ(driver.shown, 5);
  EXPECT_TRUE(Lists("readme.txt"));
  EXPECT_TRUE(Lists("docs"));
  EXPECT_FALSE(Lists("here.txt"));
  EXPECT_TRUE(driver.messages.empty());
  // The site's rows carry the icons disk rows get, a folder's and a file's,
  // worked out from the names alone.
  for (const char* name : {"readme.txt", "docs"}) {
    ASSERT_TRUE(pane_->SelectItemByName(name)) << name;
    const long row = pane_->GetCurrentRow();
    EXPECT_TRUE(pvx_test::PumpUntil([&] {
      wxBitmap icon;
      return pane_->GetViewRowIcon(row, icon) && HasVisiblePixels(icon);
    })) << name;
  }
  EXPECT_TRUE(Enabled("ftp_disconnect"));
  {
    wxUpdateUIEvent event(XRCID("ftp"));
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(event.GetSetChecked() && event.GetChecked());
  }
  // The site's password is not kept in clear among the settings.
  config_->Flush();
  std::string settings;
  settings = pvx_test::read_file(dir_.file("settings.ini"));
  EXPECT_EQ(settings.find(kSitePassword), std::string::npos);
  EXPECT_EQ(settings.find(kMaster), std::string::npos);

  // "ftp" once more goes back to the folder shown before.
  EXPECT_TRUE(Command("ftp"));
  EXPECT_FALSE(pane_->IsFtp());
  EXPECT_EQ(pane_->GetDirectoryPath(), before);
  EXPECT_TRUE(Lists("here.txt"));
  // And ftp_disconnect, with no site shown, is off and changes nothing.
  EXPECT_FALSE(Enabled("ftp_disconnect"));
  EXPECT_TRUE(pane_->FtpConnect(false));
  EXPECT_EQ(pane_->GetDirectoryPath(), before);
}

TEST_F(PaneFtpTest, ARefusedSiteFolderSaysSoAndThePaneStays) {
  FtpSiteInfo site;
  site.title = "refusing";
  site.host = "127.0.0.1";
  site.port = server_.port();
  site.user = "tester";
  site.password = kSitePassword;
  site.folder = "missing";
  ASSERT_TRUE(WriteFtpSites(config_, {site}, 0, kMaster));
  Open();
  const wxString before = pane_->GetDirectoryPath();

  DialogDriver driver;
  std::vector<wxString> boxes;
  // The master password (asked once more to confirm it when the settings
  // keep no check of it), the site list, the connection, the message.
  auto list = OnSiteList([](CFtpDialog* sites) {
    sites->GetFtpPage()->SelectRow(0);
    PressButton(sites, wxID_APPLY);
  });
  auto connection = ConnectionClosesItself();
  for (int i = 0; i < 5; ++i)
    driver.Then([&](wxDialog* dialog) {
      if (dynamic_cast<wxPasswordEntryDialog*>(dialog)) return Password(kMaster)(dialog);
      if (dynamic_cast<CFtpDialog*>(dialog)) return list(dialog);
      if (dynamic_cast<CConnectionDialog*>(dialog)) return connection(dialog);
      boxes.push_back(BoxText(dialog));
      if (!PressButton(dialog, wxID_OK)) dialog->EndModal(wxID_OK);
    });
  CtrlF();
  pvx_test::PumpUntil([&] { return !boxes.empty(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Contains("Failed to open folder")) << boxes[0];
  EXPECT_TRUE(boxes[0].Contains("127.0.0.1")) << boxes[0];
  EXPECT_FALSE(pane_->IsFtp());
  EXPECT_EQ(pane_->GetDirectoryPath(), before);
  EXPECT_TRUE(Lists("here.txt"));
}

TEST_F(PaneFtpTest, ASiteSlowToAnswerLeavesTheWindowAnsweringAndEscapeGivesItUp) {
  // The server greets a minute after the connection: the driver's bound is
  // two, so only the worker lets the user leave meanwhile.
  pvx_test::FtpServer slow;
  ASSERT_GT(
      slow.start({served_.path(), "--user", "tester", kSitePassword, "--greeting-delay", "60"}), 0);
  FtpSiteInfo site;
  site.title = "slow";
  site.host = "127.0.0.1";
  site.port = slow.port();
  site.user = "tester";
  site.password = kSitePassword;
  site.passive = true;
  ASSERT_TRUE(WriteFtpSites(config_, {site}, 0, kMaster));
  Open();
  const wxString before = pane_->GetDirectoryPath();

  using Clock = std::chrono::steady_clock;
  struct Watch {
    Clock::time_point last{}, escaped{}, closed{};
    Clock::duration longestGap{};
    int ticks = 0;
    bool sawConnecting = false;
  } watch;
  auto connection = [&](wxDialog* dialog) {
    auto* attempt = dynamic_cast<CConnectionDialog*>(dialog);
    ASSERT_NE(attempt, nullptr);
    wxWeakRef<CConnectionDialog> watched(attempt);
    auto* timer = new wxTimer;
    timers_.emplace_back(timer);
    watch.last = Clock::now();
    timer->Bind(wxEVT_TIMER, [&watch, watched, timer](wxTimerEvent&) {
      const Clock::time_point now = Clock::now();
      if (!watched || !watched->IsModal()) {
        watch.closed = now;
        timer->Stop();
        return;
      }
      if (watch.escaped == Clock::time_point{}) {
        watch.longestGap = std::max(watch.longestGap, now - watch.last);
        watch.last = now;
        if (!watched->IsConnecting()) {
          ADD_FAILURE() << "the attempt ended before the server greeted: "
                        << watched->m_log->GetValue();
          PressButton(watched, wxID_CANCEL);
          return;
        }
        watch.sawConnecting |= watched->m_log->GetValue().Contains("Connecting to");
        // Half a second of ticks while the server keeps the attempt waiting,
        // then the user gives up with the key.
        if (++watch.ticks < 50) return;
        watch.escaped = now;
        wxUIActionSimulator().Char(WXK_ESCAPE);
      } else if (now - watch.escaped > std::chrono::seconds(30)) {
        ADD_FAILURE() << "Escape did not end the connection dialog";
        PressButton(watched, wxID_CANCEL);
      }
    });
    timer->Start(10);
  };
  // The site list stays after a cancelled connection; it is then closed.
  auto list = OnSiteList([](CFtpDialog* sites) {
    sites->GetFtpPage()->SelectRow(0);
    PressButton(sites, wxID_APPLY);
    PressButton(sites, wxID_CANCEL);
  });
  DialogDriver driver;
  std::vector<wxString> boxes;
  for (int i = 0; i < 5; ++i)
    driver.Then([&](wxDialog* dialog) {
      if (dynamic_cast<wxPasswordEntryDialog*>(dialog)) return Password(kMaster)(dialog);
      if (dynamic_cast<CFtpDialog*>(dialog)) return list(dialog);
      if (dynamic_cast<CConnectionDialog*>(dialog)) return connection(dialog);
      boxes.push_back(BoxText(dialog));
      if (!PressButton(dialog, wxID_OK)) dialog->EndModal(wxID_OK);
    });
  CtrlF();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return watch.closed != Clock::time_point{}; }, 90000));
  EXPECT_TRUE(watch.sawConnecting);
  EXPECT_GE(watch.ticks, 50);
  // A loaded machine may hold a tick back, never for seconds.
  EXPECT_LT(watch.longestGap, std::chrono::seconds(2));
  // Given up at once, not when the server finally greets.
  EXPECT_LT(watch.closed - watch.escaped, std::chrono::seconds(30));
  const auto ms = [](Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  std::printf("longest wait of the window while connecting: %lld ms; Escape to closed: %lld ms\n",
              ms(watch.longestGap), ms(watch.closed - watch.escaped));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(pane_->IsFtp());
  EXPECT_EQ(pane_->GetDirectoryPath(), before);
  EXPECT_TRUE(Lists("here.txt"));
}

TEST_F(PaneFtpTest, NoMasterPasswordShowsNoSiteList) {
  Open();
  const wxString before = pane_->GetDirectoryPath();
  for (int answer : {wxID_CANCEL, wxID_OK}) {
    DialogDriver driver;
    // Cancelled, or confirmed empty: the command ends there.
    driver.Then(Password(wxString(), answer));
    driver.Then([](wxDialog* dialog) {
      ADD_FAILURE() << "a dialog after the master password: " << dialog->GetTitle();
      dialog->EndModal(wxID_CANCEL);
    });
    CtrlF();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(pane_->IsFtp());
    EXPECT_EQ(pane_->GetDirectoryPath(), before);
  }
}

}  // namespace
