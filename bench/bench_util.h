// Small pieces every benchmark uses: a millisecond clock, running the
// standard tool from an argument vector with its output thrown away, and
// the start of a process on both sides.
//
// Both sides as processes: the peer runs as a process of its own and pays
// its start (the tool run to print its version, measured in the same run);
// our code runs inside the benchmark, so each of our figures gets an equal
// start added, the peer's own, and shows it. A peer whose start is a fifth
// of its time or more is called a short run. What a process of ours itself
// takes to start (the benchmark run with "--start-only": the loader, our
// libraries and their set-up, then an exit) is measured and printed once
// beside them, not added.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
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

// The process's resident memory in KiB, 0 when it cannot be read.
inline long rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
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

// Runs a command from an argument vector with both outputs thrown away,
// whatever its exit status (a start, not a result, is measured).
inline void run_any(const char* const* argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) waitpid(pid, nullptr, 0);
}

// The middle of the values (the mean of the two middle ones for an even
// count).
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// True when the benchmark was started only to be timed starting: main
// returns at once.
inline bool start_only(int argc, char** argv) {
  return argc >= 2 && strcmp(argv[1], "--start-only") == 0;
}

// The median start of a command that does no work, in ms (nine runs).
inline double start_ms(const char* const* argv) {
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    const double t0 = now_ms();
    run_any(argv);
    times.push_back(now_ms() - t0);
  }
  return median(times);
}

// The start of a process of ours: this benchmark started to end at once.
inline double own_start_ms() {
  const char* argv[] = {"/proc/self/exe", "--start-only", nullptr};
  return start_ms(argv);
}

// The start of a peer tool: the tool printing its version (or whatever
// the given flag makes it print before it ends).
inline double peer_start_ms(const char* tool, const char* flag = "--version") {
  const char* argv[] = {tool, flag, nullptr};
  return start_ms(argv);
}

// Measures and prints the start of a process of ours (see above).
inline void note_own_start(const char* bench) {
  printf("%s: a process of ours (this benchmark, started to end at once) starts in %.1f ms\n",
         bench, own_start_ms());
  fflush(stdout);
}

// One comparison, printed as one line: our figure (the work in the
// benchmark plus the peer's start), the peer's (its start named), their
// ratio, a target when there is one, and a second line with what one side
// does that the other does not.
inline void print_comparison(const char* bench, const std::string& what, double ours_work,
                             const std::string& peer, double peer_ms, double peer_start,
                             const char* differs, double target = 0) {
  const double ours = ours_work + peer_start;
  const double ratio = peer_ms > 0 ? ours / peer_ms : 0;
  printf("%s: %s: ours %.1f ms (%.1f of work + %.1f start), %s %.1f ms (start %.1f), ratio %.2f",
         bench, what.c_str(), ours, ours_work, peer_start, peer.c_str(), peer_ms, peer_start,
         ratio);
  if (target > 0) printf(" (target <= %.1f: %s)", target, ratio <= target ? "met" : "MISSED");
  if (peer_start >= 0.2 * peer_ms)
    printf(" - a short run: the peer's start is %.0f%% of its time", 100 * peer_start / peer_ms);
  printf("\n");
  if (differs && *differs) printf("%s:   differs: %s\n", bench, differs);
  fflush(stdout);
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
