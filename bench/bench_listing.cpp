// Lists a folder of 100,000 files with sizes and times through the disk
// driver and compares it with find(1) doing the same, in the same run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_util.h"
#include "filesystem/vfs.h"
#include "platform/fsname.h"

extern char** environ;

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kFiles = 100000;
constexpr int kRounds = 5;

// Files are made with openat on the folder: no path building per file.
bool make_files(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0) return false;
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    snprintf(name, sizeof name, "file-%06d.dat", i);
    int fd = openat(dir, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      close(dir);
      return false;
    }
    // A few bytes in some files, so that sizes differ.
    if (i % 7 == 0 && write(fd, name, i % 13 + 1) < 0) {
      close(fd);
      close(dir);
      return false;
    }
    close(fd);
  }
  close(dir);
  return true;
}

long list_ours(vfs_fs* fs, uint64_t* checksum) {
  vfs_finder* finder = fs->type->find_first(fs, L"");
  if (!finder) return -1;
  static vfs_entry entry;
  long count = 0;
  while (finder->next(finder, &entry) == 0) {
    *checksum += entry.st.size + static_cast<uint64_t>(entry.st.mtime) + entry.name[0];
    ++count;
  }
  finder->close(&finder);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  std::string folder = std::string(argv[1]) + "/listing";
  if (!pvx_bench::make_once(folder, "bench_listing", std::to_string(kFiles) + " files", make_files))
    return 1;

  vfs_context* context = vfs_context_create(nullptr);
  std::wstring wide = pvx_name_from_native(folder.c_str());
  vfs_fs* fs = context ? g_hostFsType.open(context, nullptr, wide.c_str(), 0, nullptr) : nullptr;
  if (!fs) {
    fprintf(stderr, "cannot open %s\n", folder.c_str());
    return 1;
  }
  const char* find_argv[] = {"find", folder.c_str(), "-printf", "%s %T@ %p\n", nullptr};

  // Warm the caches for both, then take the best of several rounds each,
  // alternating so that neither gets a quieter machine.
  uint64_t checksum = 0;
  long count = list_ours(fs, &checksum);
  run_quiet(find_argv);
  pvx_bench::note_own_start("bench_listing");
  const double peer_start = pvx_bench::peer_start_ms("find");
  double ours = 1e18, theirs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    double t0 = now_ms();
    if (list_ours(fs, &checksum) != count) return 1;
    ours = std::min(ours, now_ms() - t0);
    t0 = now_ms();
    if (!run_quiet(find_argv)) {
      fprintf(stderr, "find failed\n");
      return 1;
    }
    theirs = std::min(theirs, now_ms() - t0);
  }
  pvx_bench::print_comparison(
      "bench_listing", std::to_string(count) + " entries with sizes and times", ours, "find",
      theirs, peer_start,
      "find formats and writes a line per entry; ours converts each name to the program's wide "
      "text and keeps the birth time as well",
      1.2);
  printf("bench_listing: [%llu]\n", static_cast<unsigned long long>(checksum % 1000));
  fs->type->release(&fs);
  vfs_context_destroy(&context);
  // A missed target is reported above; the status is for failures only, so
  // that the other benchmarks still run.
  return count == kFiles ? 0 : 1;
}
