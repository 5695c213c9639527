// The loopback FTP server of the tests (tests/support/ftp_server.py, on
// pyftpdlib), started by the test and ended with it.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/source_tree.h"

namespace pvx_test {

// The server process: started with fork/exec, it prints its port once it
// listens; killed with the test (or with this process).
class FtpServer {
 public:
  ~FtpServer() { stop(SIGTERM); }

  int start(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The server keeps its own working folder and goes back to it after
      // each CWD: the test's may be a pane's folder already removed.
      if (chdir("/") != 0) _exit(126);
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::string script = pvx_test::source_path("tests/support/ftp_server.py");
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>("/usr/bin/python3"));
      argv.push_back(const_cast<char*>(script.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    port_ = atoi(line.c_str());
    return port_;
  }

  void stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace pvx_test
