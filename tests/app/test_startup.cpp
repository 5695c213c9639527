// The program as a whole: `pvx` started as a child process in private HOME,
// XDG and temporary folders on the test's display reaches its event loop,
// shows the frame its switches ask for, and ends through the exit steps.
// (Failed start-ups and signals: test_startup_exits.cpp.)
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "startup_program.h"
#include "support/fake_tray.h"

namespace {

using namespace pvx_startup_test;

TEST_F(StartupTest, EachMainSwitchShowsItsFrameAndExitsThroughTheExitSteps) {
  const struct {
    std::vector<std::string> args;
    const char* frame;
    bool shown;
    const char* tray;
    bool trayHost = false;  // a notification area on the display
  } cases[] = {
      {{}, "CMDIFrame", true, "tray\t0"},
      {{"--mdi"}, "CMDIFrame", true, "tray\t0"},
      {{"--sdi"}, "CSDIFrame", true, "tray\t0"},
      {{"--tray"}, "CMDIFrame", false, "tray\t1", true},
      // Without a notification area the program would be out of reach.
      {{"--tray"}, "CMDIFrame", true, "tray\t0", false},
      // "aui" alone would leave a process without a window: it starts as the default.
      {{"--aui"}, "CMDIFrame", true, "tray\t0"},
  };
  for (const auto& c : cases) {
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    std::unique_ptr<pvx_test::FakeTrayHost> host;
    if (c.trayHost) host.reset(new pvx_test::FakeTrayHost);
    pvx_test::TempDir root;
    Program program(root);
    program.WriteSettings();
    if (c.trayHost) {
      // The toolkit's tray icon loses memory inside GTK; the leak checker's
      // rule for it needs whole stacks.
      const char* lsan = std::getenv("LSAN_OPTIONS");
      program.env()["LSAN_OPTIONS"] =
          std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") + "fast_unwind_on_malloc=0";
    }
    // A picture of each shown main window stays beside the test as an artifact.
    mkdir("artifacts", 0755);
    char cwd[4096];
    // (Named in full: the program's working folder follows its panes.)
    const std::string shot = std::string(getcwd(cwd, sizeof cwd)) + "/artifacts/startup" +
                             (c.args.empty() ? "" : "-" + c.args[0].substr(2)) + ".png";
    std::remove(shot.c_str());
    program.env()["PVX_TEST_SCREENSHOT"] = shot;
    Child child = program.Start(c.args);
    ASSERT_TRUE(child.ReadUntil("report-end")) << name << ": " << child.text;
    EXPECT_EQ(child.Finish(), 0) << name;
    EXPECT_TRUE(HasWindow(child.text, c.frame, c.shown)) << name << ": " << child.text;
    // A sound start prints nothing: no toolkit warning or critical (the
    // squashed prompt line's negative heights, the child frame's resize
    // grip), no debug line.
    const std::string errors = pvx_test::read_file(program.errors());
    EXPECT_EQ(Complaints(errors), "") << name << ":\n" << errors;
    EXPECT_EQ(pvx_test::exists(shot), c.shown) << name;
    // The main window holds two real panes, each listing a folder.
    size_t panes = 0;
    for (size_t at = 0; (at = child.text.find("\npane\t/", at)) != std::string::npos; ++at) ++panes;
    EXPECT_EQ(panes, 2u) << name << ": " << child.text;
    EXPECT_NE(child.text.find(c.tray), std::string::npos) << name;
    EXPECT_NE(child.text.find("mainframe\t1"), std::string::npos) << name;
    // The exit steps ran to the end (the last mark is the destructor's) and
    // removed the private temporary folder; the options were saved.
    EXPECT_EQ(pvx_test::read_file(program.trace()), "dtor2") << name;
    EXPECT_TRUE(program.TempFolders().empty()) << name;
    const std::string settings = pvx_test::read_file(root.path() + "/config/plenavox/plenavox.ini");
    EXPECT_NE(settings.find("SessionToday"), std::string::npos) << name;
  }
}

// A session bus that takes every connection and drops it at once: a program
// that asks it anything gets an error at once rather than an answer, and the
// count tells that it asked.
class DroppingBus {
 public:
  explicit DroppingBus(const std::string& path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ok_ = listener_ >= 0 &&
          bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(listener_, 16) == 0;
    if (ok_)
      thread_ = std::thread([this] {
        while (!stop_) {
          pollfd wait = {listener_, POLLIN, 0};
          if (poll(&wait, 1, 50) <= 0) continue;
          const int connection = accept(listener_, nullptr, nullptr);
          if (connection < 0) continue;
          ++connections_;
          close(connection);
        }
      });
  }
  ~DroppingBus() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  bool ok() const { return ok_; }
  int connections() const { return connections_; }

 private:
  int listener_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// The way to the first window and out again waits on no D-Bus service: the
// passwords the desktop's secret store keeps are read when a command needs
// them, and a save leaves the store alone when nobody read them.
TEST_F(StartupTest, StartAndEndAskTheSessionBusNothing) {
  pvx_test::TempDir root;
  Program program(root);
  program.WriteSettings();
  DroppingBus bus(root.path() + "/bus");
  ASSERT_TRUE(bus.ok());
  program.env()["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + root.path() + "/bus";
  // Where the desktop's gvfs is installed, GIO itself connects as GTK starts
  // (its file layer and volume monitors live on the bus); what is counted
  // here is the program's own asking, so GIO keeps to its local parts.
  program.env()["GIO_USE_VFS"] = "local";
  program.env()["GIO_USE_VOLUME_MONITOR"] = "unix";
  program.env()["GVFS_REMOTE_VOLUME_MONITOR_IGNORE"] = "1";
  Child child = program.Start({});
  ASSERT_TRUE(child.ReadUntil("report-end")) << child.text;
  EXPECT_EQ(child.Finish(), 0);
  EXPECT_EQ(pvx_test::read_file(program.trace()), "dtor2");
  EXPECT_EQ(bus.connections(), 0);
}

}  // namespace
