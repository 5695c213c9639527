// A writer killed half way, as a crash or a kill -9 ends one: the work runs in
// a child process whose progress says when half of a large enough file is
// written and then waits there; the parent kills it at that moment. Used by
// the copy engine's and the packers' tests of what such a death leaves.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_copy.h"

namespace pvx_test {

// The names of the entries below a folder (folders as "name/").
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : read_tree(folder)) names.push_back(name);
  return names;
}

// Waits (bounded) until the descriptor has something to read.
inline bool readable_within(int fd, int seconds) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int n = poll(&p, 1, seconds * 1000);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

struct MidwayKill {
  pid_t child = -1;
  bool reached = false;  // the child got half way before it was killed
  int status = 0;        // its wait status
};

// Runs work(options) in a child whose copy progress, once half of a file of
// at least min_total bytes is done, tells the parent and waits to be killed;
// the parent kills it then (or after two minutes without word) and reaps it.
template <class Work>
MidwayKill KillHalfWay(uint64_t min_total, Work work) {
  struct HalfWay {
    int signal_fd, wait_fd;
    uint64_t min_total;
    static int progress(uint64_t, uint64_t done, uint64_t total, void* user) {
      HalfWay* h = static_cast<HalfWay*>(user);
      if (total && total >= h->min_total && done * 2 >= total) {
        if (write(h->signal_fd, "h", 1) != 1) _exit(3);
        char c;
        while (read(h->wait_fd, &c, 1) < 0 && errno == EINTR) {
        }
        _exit(4);  // never reached: the parent kills the child first
      }
      return 1;
    }
  };
  MidwayKill result;
  int half[2], hold[2];
  if (pipe(half) != 0) return result;
  if (pipe(hold) != 0) {
    close(half[0]);
    close(half[1]);
    return result;
  }
  fflush(nullptr);
  result.child = fork();
  if (result.child == 0) {
    HalfWay h{half[1], hold[0], min_total};
    vfs_copy_options options{};
    options.buffer_size = 64 * 1024;
    options.progress = HalfWay::progress;
    options.user = &h;
    work(options);
    _exit(5);
  }
  close(half[1]);
  close(hold[0]);
  if (result.child > 0) {
    result.reached = readable_within(half[0], 120);
    kill(result.child, SIGKILL);
    waitpid(result.child, &result.status, 0);
  }
  close(half[0]);
  close(hold[1]);
  return result;
}

}  // namespace pvx_test
