// Work handed to a child process: its answer comes back whole; a child that
// runs past its time is stopped, one that dies or says too much gives no
// answer, and none is left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers/childwork.h"

namespace {

TEST(ChildWork, AnswersComeBackWholeAndFailuresGiveNone) {
  const std::string big(300000, 'x');  // several times what a pipe holds
  struct Case {
    const char* name;
    std::function<void(int)> work;
    size_t maxBytes;
    bool answered;
    std::string answer;
  };
  const Case cases[] = {
      {"short answer", [](int fd) { WriteWhole(fd, "drawn", 5); }, 100, true, "drawn"},
      {"no answer", [](int) {}, 100, true, ""},
      {"larger than a pipe", [&](int fd) { WriteWhole(fd, big.data(), big.size()); }, big.size(),
       true, big},
      {"more than asked", [&](int fd) { WriteWhole(fd, big.data(), big.size()); }, 1000, false, ""},
      {"runs past its time",
       [](int fd) {
         WriteWhole(fd, "half", 4);
         for (;;) pause();
       },
       100, false, ""},
      {"dies",
       [](int fd) {
         WriteWhole(fd, "half", 4);
         raise(SIGSEGV);
       },
       100, false, ""},
      {"fails",
       [](int fd) {
         WriteWhole(fd, "half", 4);
         _exit(3);
       },
       100, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer = "left from before";
    EXPECT_EQ(RunInChild(c.work, c.maxBytes, 1500, answer), c.answered);
    EXPECT_EQ(answer, c.answer);
  }
  // Every child was reaped: none is left for this process to wait for.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
