// Small pieces every benchmark uses: a millisecond clock and running the
// standard tool from an argument vector with its output thrown away.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace pvx_bench {

// Every benchmark takes the folder it may fill as its first argument.
inline bool has_workdir(int argc, char** argv, const char* more = "") {
  if (argc >= 2) return true;
  fprintf(stderr, "usage: %s WORKDIR%s\n", argv[0], more);
  return false;
}

inline double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Runs a command from an argument vector (no shell); true when it exited 0.
inline bool run_quiet(const char* const* argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file of real data (not sparse: holes would read faster than pages) of
// whole 1 MiB blocks of pseudo-random bytes, each block marked by its number.
inline bool make_data_file(const std::string& path, uint64_t size) {
  const size_t chunk = 1 << 20;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<unsigned char> block(chunk);
  uint32_t x = 12345;
  for (auto& b : block) b = static_cast<unsigned char>((x = x * 1103515245 + 12345) >> 24);
  for (uint64_t done = 0; done < size; done += chunk) {
    block[0] = static_cast<unsigned char>(done >> 20);
    if (write(fd, block.data(), chunk) != static_cast<ssize_t>(chunk)) {
      close(fd);
      return false;
    }
  }
  return close(fd) == 0;
}

// The benchmark's data made in the folder unless an earlier run left it
// there; the time it took is printed as "<bench>: created <what> in N ms".
// False (printed) when making it failed.
inline bool make_once(const std::string& folder, const char* bench, const std::string& what,
                      const std::function<bool(const std::string&)>& make) {
  struct stat s;
  if (stat(folder.c_str(), &s) == 0) return true;
  const double t0 = now_ms();
  if (!make(folder)) {
    perror(("creating " + what).c_str());
    return false;
  }
  printf("%s: created %s in %.0f ms\n", bench, what.c_str(), now_ms() - t0);
  return true;
}

}  // namespace pvx_bench
