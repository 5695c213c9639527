// Reads a 1 GiB file through a disk file of the library in copy-sized
// chunks (1 MiB) and compares it with cat(1) reading the same file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "filesystem/vfs.h"
#include "platform/fsname.h"

// After making sure the file exists, main reads it once with each side untimed, then times three
// rounds, ours first and cat second, and keeps the fastest time of each. A read that comes up
// short of the full size, or a cat that fails, ends the run with status 1 instead of giving a
// figure.
extern char** environ;

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

// Must stay a multiple of 1 MiB: make_data_file writes whole blocks, here 1,024 of them, and main
// compares the exact size.
constexpr uint64_t kSize = 1ULL << 30;
constexpr size_t kChunk = 1 << 20;  // the copy chunk size
constexpr int kRounds = 3;

// Returns the bytes read, 0 when the file cannot be opened; callers compare the total with kSize,
// so an early end counts as failure.
uint64_t read_ours(vfs_fs* root, const std::wstring& path, std::vector<unsigned char>& buffer) {
  vfs_file* f = root->type->open_file(root, path.c_str(), VFS_MODE_READ_EXISTING, nullptr);
  if (!f) return 0;
  uint64_t total = 0;
  size_t n;
  while ((n = f->ops->read(f, buffer.data(), buffer.size())) > 0) total += n;
  f->ops->close(&f);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  // note_own_start runs this executable again with --start-only; without this return, that flag
  // would be taken for the work folder.
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  std::string path = std::string(argv[1]) + "/big.bin";
  struct stat s;
  if (stat(path.c_str(), &s) != 0 || static_cast<uint64_t>(s.st_size) != kSize) {
    if (!pvx_bench::make_data_file(path, kSize)) {
      perror("creating the file");
      return 1;
    }
  }
  vfs_context* context = vfs_context_create(nullptr);
  if (!context) return 1;
  std::wstring wide = pvx_name_from_native(path.c_str());
  std::vector<unsigned char> buffer(kChunk);
  const char* cat_argv[] = {"cat", path.c_str(), nullptr};

  // Caches cannot be dropped without privileges: both read warm.
  if (read_ours(context->root, wide, buffer) != kSize || !run_quiet(cat_argv)) return 1;
  pvx_bench::note_own_start("bench_read");
  const double peer_start = pvx_bench::peer_start_ms("cat");
  double ours = 1e18, theirs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    double t0 = now_ms();
    if (read_ours(context->root, wide, buffer) != kSize) return 1;
    ours = std::min(ours, now_ms() - t0);
    t0 = now_ms();
    if (!run_quiet(cat_argv)) return 1;
    theirs = std::min(theirs, now_ms() - t0);
  }
  // The peer's start is added to our time before the ratio: 100 ms of work plus 2 against cat's
  // 100 gives 1.02, within 1.1.
  pvx_bench::print_comparison("bench_read", "1 GiB in 1 MiB reads", ours, "cat", theirs, peer_start,
                              "cat also writes every byte it reads (to /dev/null, which takes "
                              "them without copying); ours reads into its buffer only",
                              1.1);
  vfs_context_destroy(&context);
  unlink(path.c_str());
  return 0;
}
