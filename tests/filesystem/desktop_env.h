// A private desktop for the launching tests: HOME and the XDG folders point
// into a temporary folder, a recorder application is installed there as the
// default for plain text, and no session bus is reachable. Set up before
// main, before GIO reads any of it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "filesystem/fs_test_util.h"

namespace pvx_test {

class DesktopEnv {
 public:
  DesktopEnv() {
    const std::string& home = dir_.path();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/no-bus").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    mkdir((home + "/config").c_str(), 0700);
    mkdir((home + "/data").c_str(), 0700);
    mkdir((home + "/data/applications").c_str(), 0700);
    mkfifo(fifo().c_str(), 0600);
    // The recorder writes its arguments, one per line, into the FIFO.
    write_file(recorder(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + fifo() + "'\n");
    chmod(recorder().c_str(), 0700);
    write_file(home + "/data/applications/pvx-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder() +
                   " %F\nMimeType=text/plain;\n");
    write_file(home + "/config/mimeapps.list",
               "[Default Applications]\ntext/plain=pvx-recorder.desktop\n");
  }
  const TempDir& dir() const { return dir_; }
  std::string fifo() const { return dir_.file("record.fifo"); }
  std::string recorder() const { return dir_.file("recorder.sh"); }

  // What the recorder wrote; blocks until it has run (at most 30 s).
  std::string take_record() const {
    alarm(30);
    std::string out;
    int fd = open(fifo().c_str(), O_RDONLY);
    if (fd >= 0) {
      char buf[1024];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
      close(fd);
    }
    alarm(0);
    return out;
  }

 private:
  TempDir dir_;
};

}  // namespace pvx_test
