// A private desktop session for the network-folder tests: a D-Bus session
// bus of the test's own (a configuration that activates nothing) and the
// gvfs daemon started on it without its FUSE folder (which would be a kernel
// mount). Made as a file fixture before the toolkit, so that GIO's first
// look at the session finds this bus:
//
//   PVX_TEST_FIXTURE(pvx_test::NetSession, session);
//   PVX_WX_TEST_APP();
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "filesystem/fs_test_util.h"

namespace pvx_test {

class NetSession {
 public:
  NetSession() {
    if (access("/usr/libexec/gvfsd", X_OK) != 0 ||
        system_bounded("command -v dbus-daemon >/dev/null") != 0) {
      why_ = "no gvfs daemon or D-Bus daemon (scripts/install-deps.sh)";
      return;
    }
    const std::string config = folder_.path() + "/bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder_.path()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                             "</busconfig>\n";
    const std::string bus = command_output("dbus-daemon --config-file=" + config +
                                           " --fork --print-address=1 --print-pid=1");
    const size_t line = bus.find('\n');
    if (line == std::string::npos) {
      why_ = "the private bus did not start";
      return;
    }
    busPid_ = std::atoi(bus.c_str() + line + 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.substr(0, line).c_str(), 1);
    // The gvfs client would ask remote volume monitors that this bus does
    // not have; GIO's own Unix monitor and gvfs's mounts are all we need.
    setenv("GVFS_REMOTE_VOLUME_MONITOR_IGNORE", "1", 1);
    daemonPid_ = fork();
    if (daemonPid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (!freopen("/dev/null", "w", stdout)) _exit(127);
      execl("/usr/libexec/gvfsd", "gvfsd", "--no-fuse", static_cast<char*>(nullptr));
      _exit(127);
    }
    const bool up = daemonPid_ > 0 && wait_until(
                                          [] {
                                            return command_output(
                                                       "dbus-send --session --print-reply "
                                                       "--dest=org.freedesktop.DBus / "
                                                       "org.freedesktop.DBus.NameHasOwner "
                                                       "string:org.gtk.vfs.Daemon 2>/dev/null")
                                                       .find("true") != std::string::npos;
                                          },
                                          30, 20);
    if (!up) why_ = "the gvfs daemon did not take its name on the bus";
  }
  ~NetSession() {
    if (daemonPid_ > 0) {
      kill(daemonPid_, SIGTERM);
      waitpid(daemonPid_, nullptr, 0);
    }
    if (busPid_ > 0) kill(busPid_, SIGTERM);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  // Empty when the session runs; else why the tests skip.
  const std::string& why_not() const { return why_; }
  const std::string& folder() const { return folder_.path(); }

 private:
  TempDir folder_;
  std::string why_;
  pid_t busPid_ = -1;
  pid_t daemonPid_ = -1;
};

}  // namespace pvx_test
