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
#include <ftw.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// A figure of the process's /proc status in KiB, 0 when it cannot be read.
inline long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

// The process's resident memory in KiB, 0 when it cannot be read.
inline long rss_kib() { return status_kib("VmRSS:"); }

// Its resident memory of its own (no mapped file's pages, which the page
// cache holds anyway and which a map's unmapping beside the work gives back
// at a moment of its own), in KiB.
inline long anon_kib() { return status_kib("RssAnon:"); }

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

// ---- Rounds that meet the same conditions --------------------------------
//
// A benchmark of file work on a shared machine measures the machine as much
// as the code unless every round starts alike: the data the previous round
// wrote still being written back (this machine keeps dirty pages for ten
// minutes and starts writing them only past a threshold that other work
// shares), the discards of blocks the previous round freed (issued when the
// journal commits), a source partly evicted from the cache, or always being
// the first of the pair. So each side of each round is prepared untimed
// (its target removed, its source read into the cache), the file system is
// synced before and after that (syncfs, which also commits the journal and
// with it those discards), the memory the side will write into is made
// ready (see ready_memory), and only then the side is timed. Files the
// prepare makes are then on the disk; a case that times files still in the
// cache says so (see `side`). The sides alternate which goes first, over
// an even number of rounds, and the figure of each side is the median of
// its rounds, printed with the fastest and slowest and the processor time
// of each. The clock is steady_clock (nanoseconds); the processor's
// frequency is the host's (no frequency scaling is visible in this
// machine).

// Reads a file to its end (a link is not followed).
inline void read_through(const char* file) {
  static std::vector<char> block(1 << 20);
  int fd = open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  while (read(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

// Reads a file, or every file below a folder (links not followed), so that
// what a round reads comes from the cache on both sides alike.
inline void warm(const std::string& path) {
  struct stat s;
  if (lstat(path.c_str(), &s) != 0) return;
  if (!S_ISDIR(s.st_mode)) {
    read_through(path.c_str());
    return;
  }
  nftw(
      path.c_str(),
      [](const char* file, const struct stat* st, int kind, struct FTW*) {
        if (kind == FTW_F && S_ISREG(st->st_mode)) read_through(file);
        return 0;
      },
      64, FTW_PHYS);
}

// Writes out everything the file system holding `path` has pending (its
// dirty pages, the journal and the discards of freed blocks) and waits for
// it: the next timed side starts with nothing of an earlier one in flight.
inline void settle(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    sync();
    return;
  }
  if (syncfs(fd) != 0) sync();
  close(fd);
}

// Makes `bytes` of free memory ready to be written at full speed: touched
// in huge pages, then given back. A virtual machine that returns large free
// blocks of memory to its host (free page reporting, as this one does) has
// each such block faulted in by the host again when it is next used, which
// makes a copy into the cache several times slower when its large folios
// come from those blocks (cp's one call for a whole file does) and not when
// small ones come from the fragments the host never took. The kernel hands
// out blocks not yet returned first, so a side timed right after this
// writes into memory the host holds, however the rounds before it left
// the memory.
inline void ready_memory(size_t bytes) {
  if (bytes == 0) return;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  madvise(p, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  if (madvise(p, bytes, MADV_POPULATE_WRITE) != 0)
#endif
    memset(p, 1, bytes);
  munmap(p, bytes);
}

// The machine's load as /proc/loadavg says it (the first three figures).
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One side of a comparison: `prepare` (untimed, e.g. removing the previous
// round's copy and reading the source) and the timed `act`, false when it
// failed; `check` (untimed, after it) verifies what it made. With
// `unwritten`, what `prepare` wrote is timed still in the cache, not yet
// written to the disk (the file system is synced before the prepare then,
// so that nothing else pending starts writing it back meanwhile).
// `memory` is how much fresh memory the act may write into (its copies in
// the cache), made ready before it is timed (see ready_memory).
struct side {
  std::function<void()> prepare;
  std::function<bool()> act;
  std::function<void()> check;
  bool unwritten = false;
  size_t memory = size_t(256) << 20;
};

// The processor time this process and its ended children have used, in ms:
// user and system together, and the user's share in `user` when given. A
// round's share tells work from waiting.
inline double cpu_ms(double* user = nullptr) {
  double total = 0, in_user = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    struct rusage u;
    if (getrusage(who, &u) != 0) continue;
    in_user += u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3;
    total += (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
             (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  }
  if (user) *user = in_user;
  return total;
}

// The times of one side's rounds, in ms: elapsed, and the processor's
// time over the same span.
struct rounds {
  std::vector<double> ms, cpu, user;
  double mid() const { return median(ms); }
  double low() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
  double high() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Runs `count` rounds (made even) of both sides: each side prepared, the
// file system of `settle_path` synced, then timed; ours goes first in the
// even rounds, the peer in the odd ones. False when an act failed.
inline bool take_turns(int count, const std::string& settle_path, const side& ours,
                       const side& theirs, rounds* our_rounds, rounds* their_rounds) {
  count += count % 2;
  for (int round = 0; round < count; ++round) {
    const bool ours_first = round % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_ours = (turn == 0) == ours_first;
      const side& s = is_ours ? ours : theirs;
      settle(settle_path);
      if (s.prepare) s.prepare();
      if (!s.unwritten) settle(settle_path);
      ready_memory(s.memory);
      double u0 = 0, u1 = 0;
      const double c0 = cpu_ms(&u0);
      const double t0 = now_ms();
      const bool ok = s.act();
      const double t = now_ms() - t0;
      const double c = cpu_ms(&u1) - c0;
      if (!ok) return false;
      if (s.check) s.check();
      rounds* r = is_ours ? our_rounds : their_rounds;
      r->ms.push_back(t);
      r->cpu.push_back(c);
      r->user.push_back(u1 - u0);
    }
  }
  return true;
}

// What a benchmark of file work did to give both sides the same conditions,
// and the load the machine had when it started.
inline void note_method(const char* bench, int count) {
  printf(
      "%s: method: %d rounds a side (unless a case says more), alternating which side goes first; "
      "before each timed side "
      "its target is removed, its source read into the cache and the file system synced "
      "(syncfs) before and after that, and the memory it writes into touched and freed (this "
      "virtual machine returns free memory to its host); each figure is the median of its rounds "
      "(fastest-slowest shown); load average "
      "%s\n",
      bench, count + count % 2, load_average().c_str());
  fflush(stdout);
}

// The spread of both sides' rounds, printed under a comparison, and the
// median processor time of each (the peer's includes its start; time a
// side spent waiting for the disk or a lock is in neither).
inline void print_spread(const char* bench, const rounds& ours, const rounds& theirs) {
  printf(
      "%s:   %zu rounds a side: ours %.1f-%.1f ms, peer %.1f-%.1f ms; processor time: ours "
      "%.1f ms, peer %.1f ms\n",
      bench, ours.ms.size(), ours.low(), ours.high(), theirs.low(), theirs.high(), median(ours.cpu),
      median(theirs.cpu));
  if (getenv("PVX_BENCH_ROUNDS")) {
    for (size_t i = 0; i < ours.ms.size() && i < theirs.ms.size(); ++i)
      printf(
          "%s:     round %zu: ours %.1f ms (processor %.1f, of it user %.1f), peer %.1f ms "
          "(processor %.1f, of it user %.1f)\n",
          bench, i, ours.ms[i], ours.cpu[i], ours.user[i], theirs.ms[i], theirs.cpu[i],
          theirs.user[i]);
  }
  fflush(stdout);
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
