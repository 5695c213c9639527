// A helper process the tests of the task list start and signal: "sleep" (or
// a copy of it under a name of the test's) for at most five minutes,
// collected by the test (or killed and collected when the test is done with
// it).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "filesystem/fs_test_util.h"

namespace pvx_test {

class SleepingChild {
 public:
  explicit SleepingChild(const std::string& program = "sleep") : program_(program) {
    pid_ = fork();
    if (pid_ == 0) {
      execlp(program.c_str(), program.c_str(), "300", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~SleepingChild() {
    if (pid_ > 0 && !collected_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  SleepingChild(const SleepingChild&) = delete;
  SleepingChild& operator=(const SleepingChild&) = delete;

  pid_t pid() const { return pid_; }
  // The signal that ended it, once it has ended (bounded wait); 0 when it
  // still runs after the wait, -1 when it ended by itself.
  int WaitForEnd(int seconds = 30) {
    int status = 0;
    if (!pvx_test::wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds))
      return 0;
    collected_ = true;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }
  bool Running() const { return !collected_ && kill(pid_, 0) == 0; }
  // Until it runs the program (no longer the test's own copy).
  bool WaitForExec(int seconds = 30) {
    const std::string exe = "/proc/" + std::to_string(pid_) + "/exe";
    return pvx_test::wait_until(
        [&] {
          char link[256];
          const ssize_t n = readlink(exe.c_str(), link, sizeof link - 1);
          const std::string name = program_.substr(program_.rfind('/') + 1);
          return n > 0 && std::string(link, n).find(name) != std::string::npos;
        },
        seconds, 5);
  }

 private:
  std::string program_;
  pid_t pid_ = -1;
  bool collected_ = false;
};

}  // namespace pvx_test
