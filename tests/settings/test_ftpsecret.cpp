// FTP site passwords with a Secret Service running: the test starts a D-Bus
// session bus and a keyring daemon of its own (unlocked, in a folder of the
// test), so that the passwords go to the keyring and never into the settings
// file, every field ("|" and non-ASCII included) comes back, and a removed
// site's password leaves the keyring.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <glib.h>

#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "platform/secret_store.h"
#include "settings/ftpsites.h"
#include "settings_fixture.h"

PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

using pvx_test::command_output;

// A session bus and an unlocked keyring daemon on it, both the test's own.
class PrivateSecretService {
 public:
  bool Start(const std::string& folder) {
    if (pvx_test::system_bounded(
            "command -v dbus-daemon >/dev/null && command -v gnome-keyring-daemon >/dev/null") != 0)
      return false;
    const std::string run = folder + "/run", data = folder + "/data";
    mkdir(run.c_str(), 0700);
    mkdir(data.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string bus =
        command_output("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    const size_t line = bus.find('\n');
    if (line == std::string::npos) return false;
    busPid_ = std::atoi(bus.c_str() + line + 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.substr(0, line).c_str(), 1);

    // The daemon reads the keyring's password from its input and keeps
    // running as our child.
    int input[2];
    if (pipe(input) != 0) return false;
    keyringPid_ = fork();
    if (keyringPid_ == 0) {
      dup2(input[0], 0);
      close(input[0]);
      close(input[1]);
      freopen("/dev/null", "w", stdout);
      execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--unlock", "--foreground",
             "--components=secrets", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    (void)!write(input[1], "test", 4);
    close(input[1]);
    if (keyringPid_ < 0) return false;

    // Ready when the service's name is taken on the bus (bounded).
    return pvx_test::wait_until(
        [] {
          return command_output(
                     "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
                     "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null")
                     .find("true") != std::string::npos;
        },
        30, 20);
  }
  ~PrivateSecretService() {
    // Our connection goes before the bus it is on, with the messages it
    // has received and not yet handed out.
    pvx_secret_disconnect();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (keyringPid_ > 0) {
      kill(keyringPid_, SIGTERM);
      waitpid(keyringPid_, nullptr, 0);
    }
    if (busPid_ > 0) kill(busPid_, SIGTERM);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  pid_t keyringPid_ = -1;
  pid_t busPid_ = -1;
};

class FtpSecret : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    if (!service_.Start(dir_.path()))
      GTEST_SKIP() << "no D-Bus or keyring daemon (scripts/install-deps.sh)";
  }
  PrivateSecretService service_;
};

FtpSiteInfo Site(const wxString& tag) {
  FtpSiteInfo site;
  site.user = "us|er " + tag + wxString::FromUTF8(" Jürgen");
  site.password = "pa|ss:wörd " + tag + wxString::FromUTF8(" 東京");
  site.title = "Ti|tle " + tag;
  site.host = "host" + tag + ".example";
  site.passive = false;
  site.port = 2121;
  site.folder = wxString::FromUTF8("pub|x/ç ") + tag;
  return site;
}

TEST_F(FtpSecret, PasswordsGoToTheKeyringAndLeaveItWithTheirSite) {
  ASSERT_TRUE(IsSecretStoreAvailable());
  const FtpSiteArray sites = {Site("1"), Site("2")};
  int store = -1;
  // No master password is needed with a keyring.
  ASSERT_TRUE(WriteFtpSites(config_, sites, 1, wxString(), &store));
  EXPECT_EQ(store, FTP_PASSWORDS_SECRET);
  const std::string file = pvx_test::read_file(SettingsPath());
  EXPECT_EQ(file.find("pa|ss"), std::string::npos);
  EXPECT_EQ(file.find("ss:w"), std::string::npos);
  EXPECT_FALSE(FtpSitesNeedMasterPassword(Reload()));

  FtpSiteArray read;
  int selection = -1;
  ASSERT_TRUE(ReadFtpSites(Reload(), read, &selection, wxString()));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(selection, 1);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].password, sites[i].password);
    EXPECT_EQ(read[i].user, sites[i].user);
    EXPECT_EQ(read[i].title, sites[i].title);
    EXPECT_EQ(read[i].folder, sites[i].folder);
    EXPECT_EQ(read[i].port, 2121);
    EXPECT_FALSE(read[i].passive);
  }
  std::string secret;
  ASSERT_EQ(pvx_secret_lookup("ftp/b", &secret), PVX_SECRET_OK);
  EXPECT_EQ(wxString::FromUTF8(secret), sites[1].password);

  // The second site removed: its password is gone from the keyring too.
  ASSERT_TRUE(WriteFtpSites(config_, {sites[0]}, 0, wxString()));
  EXPECT_EQ(pvx_secret_lookup("ftp/b", &secret), PVX_SECRET_NOT_FOUND);
  EXPECT_EQ(pvx_secret_lookup("ftp/a", &secret), PVX_SECRET_OK);
  read.clear();
  ASSERT_TRUE(ReadFtpSites(Reload(), read, nullptr, wxString()));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].password, sites[0].password);
  // All gone, nothing stays behind.
  ASSERT_TRUE(WriteFtpSites(config_, {}, -1, wxString()));
  EXPECT_EQ(pvx_secret_lookup("ftp/a", &secret), PVX_SECRET_NOT_FOUND);
}

}  // namespace
