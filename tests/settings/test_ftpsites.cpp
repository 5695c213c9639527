// The FTP site list: its stored form (every field round-trips, "|" and
// non-ASCII included; passwords never in clear; removed sites leave nothing;
// no save without a master password where no secret store runs), the site
// editor's checks, the list's names, and connecting through the dialog to
// the loopback server.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include <wx/protocol/ftp.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "filesystem/ftp_test_server.h"
#include "filesystem/vfs_ftp.h"
#include "helpers/wx_test_app.h"
#include "settings/ftpconnect.h"
#include "settings/ftpsites.h"
#include "settings_fixture.h"

PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

class FtpSites : public SettingsTest {
 protected:
  std::string File() { return pvx_test::read_file(SettingsPath()); }
};

FtpSiteInfo Site(const wxString& tag) {
  FtpSiteInfo site;
  site.user = "us|er " + tag + wxString::FromUTF8(" Jürgen");
  site.password = "pa|ss:wörd " + tag;
  site.title = "Ti|tle " + tag + wxString::FromUTF8(" 東京");
  site.host = "host" + tag + ".example";
  site.passive = false;
  site.port = 2121;
  site.folder = wxString::FromUTF8("pub|x/ç ") + tag;
  return site;
}

void ExpectSame(const FtpSiteInfo& a, const FtpSiteInfo& b) {
  EXPECT_EQ(a.user, b.user);
  EXPECT_EQ(a.password, b.password);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.host, b.host);
  EXPECT_EQ(a.passive, b.passive);
  EXPECT_EQ(a.port, b.port);
  EXPECT_EQ(a.folder, b.folder);
}

TEST_F(FtpSites, EveryFieldRoundTripsAndNoPasswordIsInClear) {
  ASSERT_FALSE(IsSecretStoreAvailable());  // the tests' session has none
  const FtpSiteArray sites = {Site("1"), Site("2"), Site("3")};
  int store = -1;
  ASSERT_TRUE(WriteFtpSites(config_, sites, 1, "master key", &store));
  EXPECT_EQ(store, FTP_PASSWORDS_SCRAMBLED);
  const std::string text = File();
  EXPECT_EQ(text.find("pa|ss"), std::string::npos);
  EXPECT_EQ(text.find("master key"), std::string::npos);

  FtpSiteArray read;
  int selection = -1;
  ASSERT_TRUE(ReadFtpSites(Reload(), read, &selection, "master key"));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(selection, 1);
  for (size_t i = 0; i < 3; ++i) ExpectSame(read[i], sites[i]);

  // A wrong master password reads nothing.
  FtpSiteArray wrong;
  EXPECT_FALSE(ReadFtpSites(Reload(), wrong, nullptr, "other key"));
  EXPECT_FALSE(ReadFtpSites(Reload(), wrong, nullptr, ""));
  EXPECT_TRUE(wrong.empty());
}

TEST_F(FtpSites, NoMasterPasswordNoSaveAndRemovedSitesLeaveNothing) {
  EXPECT_FALSE(WriteFtpSites(config_, {Site("1")}, 0, ""));
  EXPECT_FALSE(pvx_test::exists(SettingsPath()));

  ASSERT_TRUE(WriteFtpSites(config_, {Site("1"), Site("2"), Site("3")}, 0, "k"));
  ASSERT_TRUE(WriteFtpSites(config_, {Site("2")}, 0, "k"));
  EXPECT_EQ(File().find("host3"), std::string::npos);
  EXPECT_FALSE(Reload()->HasGroup("/FTP/b"));
  FtpSiteArray read;
  ASSERT_TRUE(ReadFtpSites(Reload(), read, nullptr, "k"));
  ASSERT_EQ(read.size(), 1u);
  ExpectSame(read[0], Site("2"));
  // An empty list is written without a master password and reads empty.
  ASSERT_TRUE(WriteFtpSites(config_, {}, -1, ""));
  ASSERT_TRUE(ReadFtpSites(Reload(), read, nullptr, ""));
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(Reload()->HasGroup("/FTP/a"));
}

// The sealed form: salts and boxes in the file, the earlier scrambled form
// read and written sealed at the next save, changed or foreign texts refused.
wxString Entry(wxConfigBase* config, const char* key) { return config->Read(key, wxString()); }

TEST_F(FtpSites, TheEarlierScrambledFormIsReadAndWrittenSealedAtTheNextSave) {
  // Written by the version that scrambled with the ZIP cipher.
  pvx_test::write_file(
      SettingsPath(),
      pvx_test::read_file(pvx_test::source_path("tests/settings/data/ftp_scrambled.ini")));
  const wxString master = wxString::FromUTF8("old master ü");
  FtpSiteArray read;
  EXPECT_FALSE(ReadFtpSites(Reload(), read, nullptr, "old master"));
  int selection = -1;
  ASSERT_TRUE(ReadFtpSites(Reload(), read, &selection, master));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(read[0].host, "ftp.one.example");
  EXPECT_EQ(read[0].port, 2121);
  EXPECT_EQ(read[0].user, "us|er");
  EXPECT_EQ(read[0].password, wxString::FromUTF8("pa|ss:wörd"));
  EXPECT_EQ(read[0].title, "First");
  EXPECT_EQ(read[0].folder, "pub/x");
  EXPECT_FALSE(read[0].passive);
  EXPECT_EQ(read[1].password, "guest");

  ASSERT_TRUE(WriteFtpSites(Reload(), read, selection, master));
  const std::string text = File();
  EXPECT_EQ(text.find("scrambled"), std::string::npos) << text;
  EXPECT_NE(text.find("PasswordStore=sealed"), std::string::npos) << text;
  wxFileConfig* again = Reload();
  EXPECT_FALSE(again->HasEntry("/FTP/Password"));  // the old check value
  EXPECT_TRUE(again->HasEntry("/FTP/KeySalt"));
  FtpSiteArray back;
  EXPECT_FALSE(ReadFtpSites(Reload(), back, nullptr, "old master"));
  ASSERT_TRUE(ReadFtpSites(Reload(), back, nullptr, master));
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < 2; ++i) ExpectSame(back[i], read[i]);
}

TEST_F(FtpSites, SealedEntriesAreRefusedWhenChangedAndEachFileHasItsOwnSalt) {
  const FtpSiteArray sites = {Site("1"), Site("2")};
  ASSERT_TRUE(WriteFtpSites(config_, sites, 0, "k"));
  const std::string first = File();
  EXPECT_NE(first.find("KeyCost=argon2id13 "), std::string::npos) << first;
  const wxString salt = Entry(Reload(), "/FTP/KeySalt");
  const wxString sealed = Entry(Reload(), "/FTP/a/Password");
  EXPECT_EQ(salt.length(), 24u);  // 16 bytes

  // Another file with the same list and master password: another salt, and
  // nothing sealed alike.
  pvx_test::TempDir other;
  wxFileConfig second(wxEmptyString, wxEmptyString, other.file("other.ini"), wxEmptyString,
                      wxCONFIG_USE_LOCAL_FILE);
  ASSERT_TRUE(WriteFtpSites(&second, sites, 0, "k"));
  EXPECT_NE(Entry(&second, "/FTP/KeySalt"), salt);
  EXPECT_NE(Entry(&second, "/FTP/a/Password"), sealed);
  EXPECT_NE(Entry(&second, "/FTP/Check"), Entry(Reload(), "/FTP/Check"));

  // Every change of a sealed text, the check text or the salt is refused:
  // nothing is read, and never some other password.
  auto changed = [](wxString text, size_t at) {
    text[at] = text[at] == 'A' ? 'B' : 'A';
    return text;
  };
  struct Case {
    const char* key;
    wxString value;
  } cases[] = {{"/FTP/a/Password", changed(sealed, 30)},
               {"/FTP/b/Password", Entry(Reload(), "/FTP/b/Password").Left(20)},
               {"/FTP/b/Password", sealed},                             // a's box in b's place
               {"/FTP/a/Password", Entry(&second, "/FTP/a/Password")},  // another file's key
               {"/FTP/Check", changed(Entry(Reload(), "/FTP/Check"), 10)},
               {"/FTP/KeySalt", changed(salt, 3)},
               {"/FTP/KeyCost", "argon2id13 1 99999999999999"}};
  for (const Case& c : cases) {
    pvx_test::write_file(SettingsPath(), first);
    wxFileConfig* config = Reload();
    config->Write(c.key, c.value);
    config->Flush();
    FtpSiteArray read;
    const bool ok = ReadFtpSites(Reload(), read, nullptr, "k");
    if (c.value == sealed) {
      // a's box moved into b's place is still a box of this key: it opens
      // as a's password. Sealing binds a text to the key, not to its place.
      ASSERT_TRUE(ok);
      EXPECT_EQ(read[1].password, sites[0].password);
      continue;
    }
    EXPECT_FALSE(ok) << c.key;
    EXPECT_TRUE(read.empty()) << c.key;
  }
}

TEST_F(FtpSites, ListNames) {
  struct Case {
    const char* title;
    const char* host;
    const char* name;
  } cases[] = {{"", "ftp.a.org", "ftp.a.org"},
               {"", "ftp.a.org:2121", "ftp.a.org:2121"},
               {"", "ftp.a.org:21", "ftp.a.org"},
               {"Mine", "ftp.a.org:2121", "Mine"}};
  for (const Case& c : cases) {
    FtpSiteInfo site;
    site.title = c.title;
    site.host = c.host;
    EXPECT_EQ(GetFtpSiteListName(site), c.name) << c.host;
  }
}

// The edit dialog as Add opens it: the defaults, the checks, the folder form.
TEST_F(FtpSites, EditDialogChecksAndFolderForm) {
  CFtpEditDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  CFtpEditPanel* panel = dialog.GetEditPanel();
  panel->BindControls();
  dialog.TransferDataToWindow();
  auto text = [&](const char* name) { return dynamic_cast<wxTextCtrl*>(panel->FindWindow(name)); };
  EXPECT_EQ(text("edit1")->GetValue(), "ftp.");
  EXPECT_EQ(text("edit2")->GetValue(), "anonymous");
  EXPECT_EQ(text("edit5")->GetValue(), "21");

  struct Case {
    const char* field;
    wxString value;
    bool ok;
  } cases[] = {{"edit1", "", false},
               {"edit5", "0", false},
               {"edit5", "65536", false},
               {"edit3", wxString('x', 256), false},
               {"edit5", "2121", true}};
  for (const Case& c : cases) {
    pvx_test::DialogDriver messages;
    text("edit1")->SetValue("ftp.example.org");
    text("edit5")->SetValue("21");
    text("edit3")->SetValue("pw");
    text(c.field)->SetValue(c.value);
    EXPECT_EQ(dialog.TransferDataFromWindow(), c.ok) << c.field;
    EXPECT_EQ(messages.messages.empty(), c.ok) << c.field;
  }
  EXPECT_EQ(panel->m_site.port, 2121);
  text("edit4")->SetValue("\\pub\\files");
  ASSERT_TRUE(dialog.TransferDataFromWindow());
  EXPECT_EQ(panel->m_site.folder, "pub/files");
  panel->BindControls();
  EXPECT_EQ(panel->m_site.folder, "/pub/files");
  dialog.Destroy();
}

TEST_F(FtpSites, OptionsPageAddsASiteWithTheMasterPassword) {
  // One driver takes the dialogs in the order they come: the options, the
  // site editor of Add, then the master password, asked twice for a new
  // list when OK saves it.
  pvx_test::DialogDriver driver;
  driver.Then([&](wxDialog* dialog) {
    auto* setup = dynamic_cast<COrviskSetupDialog*>(dialog);
    ASSERT_NE(setup, nullptr);
    auto* page = dynamic_cast<CFtpPanel*>(ShowPage(setup, SETUP_PAGE_FTP));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(setup->GetTreebook()->GetPageText(SETUP_PAGE_FTP), "FTP");
    ClickId(page, wxID_ADD);
    ASSERT_EQ(page->m_items.size(), 1u);
    EXPECT_EQ(page->GetList()->GetItemText(0), "ftp.example.org:2121");
    ClickId(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsModal());
  });
  driver.Then([](wxDialog* edit) {
    auto* host = dynamic_cast<wxTextCtrl*>(edit->FindWindow("edit1"));
    ASSERT_NE(host, nullptr);
    host->SetValue("ftp.example.org:2121");
    pvx_test::PressButton(edit, wxID_OK);
  });
  // The prompt says what the master password protects and where it is
  // kept, and is never filled in beforehand.
  module_->GetOptions()->passwordDebug = "debug pre-fill";
  for (int i = 0; i < 2; ++i)
    driver.Then([i](wxDialog* dialog) {
      auto* entry = dynamic_cast<wxPasswordEntryDialog*>(dialog);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->GetValue(), "");
      wxString texts;
      for (wxWindow* child : dialog->GetChildren()) texts += child->GetLabel() + "\n";
      if (i == 0) {
        EXPECT_NE(texts.Find("passwords of your FTP sites"), wxNOT_FOUND) << texts;
        EXPECT_NE(texts.Find("settings file"), wxNOT_FOUND) << texts;
      }
      entry->SetValue("master");
      dialog->EndModal(wxID_OK);
    });
  OpenOptionsDialog(nullptr, nullptr);
  EXPECT_EQ(driver.shown, 4);
  FtpSiteArray read;
  ASSERT_TRUE(ReadFtpSites(Reload(), read, nullptr, "master"));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].host, "ftp.example.org:2121");
  EXPECT_EQ(read[0].password, "anonymous");
}

TEST_F(FtpSites, ConnectDialogConnectsToTheLoopbackServer) {
  pvx_test::TempDir root;
  pvx_test::write_file(root.file("readme.txt"), "hello");
  pvx_test::FtpServer server;
  ASSERT_GT(server.start({root.path(), "--user", "tester", "s3cret pw"}), 0);

  FtpSiteInfo good;
  good.host = "127.0.0.1";
  good.port = server.port();
  good.user = "tester";
  good.password = "s3cret pw";
  good.folder = "sub";
  FtpSiteInfo bad = good;
  bad.password = "wrong";
  bad.title = "bad";
  ASSERT_TRUE(WriteFtpSites(config_, {bad, good}, 0, "master"));

  pvx_test::DialogDriver driver;
  wxString log;
  auto useList = [&](CFtpDialog* connect) {
    ASSERT_TRUE(connect->GetFtpPage()->m_loaded);
    // The first site fails: its log says so, only Close remains.
    connect->GetFtpPage()->SelectRow(0);
    ClickId(connect, wxID_APPLY);
    EXPECT_TRUE(connect->IsModal());
    // Then a double click on the second connects.
    connect->GetFtpPage()->SelectRow(1);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, connect->GetFtpPage()->GetList()->GetId());
    activated.SetEventObject(connect->GetFtpPage()->GetList());
    connect->GetFtpPage()->GetList()->GetEventHandler()->ProcessEvent(activated);
  };
  // The list asks for the master password when it is first shown, before
  // the connect dialog's own turn: the list is used once it was read.
  CFtpDialog* connect = nullptr;
  std::vector<std::unique_ptr<wxTimer>> timers;
  driver.Then([&](wxDialog* dialog) {
    connect = dynamic_cast<CFtpDialog*>(dialog);
    ASSERT_NE(connect, nullptr);
  });
  driver.Then([&](wxDialog* dialog) {
    auto* entry = dynamic_cast<wxPasswordEntryDialog*>(dialog);
    ASSERT_NE(entry, nullptr);
    entry->SetValue("master");
    dialog->EndModal(wxID_OK);
    ASSERT_NE(connect, nullptr);
    // Once the prompt's loop has ended and the list is read.
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [&, timer](wxTimerEvent&) {
      if (!connect->GetFtpPage()->m_loaded) return;
      timer->Stop();
      useList(connect);
    });
    timer->Start(20);
    timers.emplace_back(timer);
  });
  // Each connection dialog is watched from its own modal loop by a timer:
  // a loop of the test's own around the dialog would become the active one,
  // and the dialog's closing itself after a good test could not end its
  // modal loop from there.
  int ended = 0;
  for (int attempt = 0; attempt < 2; ++attempt)
    driver.Then([&, attempt](wxDialog* dialog) {
      auto* connection = dynamic_cast<CConnectionDialog*>(dialog);
      ASSERT_NE(connection, nullptr);
      wxWeakRef<CConnectionDialog> watched(connection);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      auto* timer = new wxTimer;
      timer->Bind(wxEVT_TIMER, [&, watched, deadline, attempt, timer](wxTimerEvent&) {
        if (!watched || !watched->IsModal()) {
          timer->Stop();
          return;
        }
        const bool failed = watched->m_log->GetValue().Contains("Failed to connect");
        if (!failed && std::chrono::steady_clock::now() < deadline) return;
        timer->Stop();
        ++ended;
        log += watched->m_log->GetValue();
        EXPECT_EQ(attempt, 0);
        EXPECT_TRUE(failed) << "no answer from the loopback server";
        EXPECT_FALSE(watched->FindWindow(wxID_OK)->IsShown());
        ClickId(watched, wxID_CANCEL);
      });
      timer->Start(20);
      timers.emplace_back(timer);
    });
  FtpConnectTarget target;
  EXPECT_TRUE(RunFtpConnectDialog(nullptr, &target));
  ASSERT_NE(target.connection, nullptr);
  EXPECT_EQ(target.address, "ftp://127.0.0.1");
  EXPECT_EQ(target.folder, "sub");
  // The connection handed over is logged in and lists the served folder.
  std::vector<std::wstring> names;
  ASSERT_TRUE(vfs_ftp_check_connection(target.connection, &names));
  EXPECT_NE(std::find(names.begin(), names.end(), L"readme.txt"), names.end());
  DeleteFtpConnection(&target.connection);
  EXPECT_EQ(driver.shown, 4);
  EXPECT_EQ(ended, 1);  // the failed attempt was closed, the good one closed itself
  EXPECT_NE(log.Find("==> Connecting to 127.0.0.1"), wxNOT_FOUND);
  EXPECT_NE(log.Find("Failed to connect to 127.0.0.1"), wxNOT_FOUND);
  EXPECT_EQ(log.Find("wrong"), wxNOT_FOUND);
}

}  // namespace
