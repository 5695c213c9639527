// The pane's checksum commands sum a file through a 1 MiB buffer: CRC-32 and
// MD5 of a 256 MiB file by the library, against cksum(1) (coreutils' CRC,
// native and vectorised) and md5sum(1) summing the same file in the same
// run, the two sides taking turns.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "filesystem/sh_checksum.h"
#include "filesystem/vfs.h"
#include "platform/fsname.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

// Used both to create the file and as the length given to the checksum routine, so the two agree.
constexpr uint64_t kSize = 256ULL << 20;
constexpr size_t kChunk = 1 << 20;
constexpr int kRounds = 3;

// The file's sum through the library's disk file and the checksum routine.
bool sum_ours(vfs_fs* root, const std::wstring& path, int kind,
              std::vector<unsigned char>& buffer) {
  // All callbacks but `read` stay null, so the checksum routine can use no other one on this file.
  vfs_io_callbacks table{};
  vfs_file* f = root->type->open_file(root, path.c_str(), VFS_MODE_READ_EXISTING, nullptr);
  if (!f) return false;
  // Adapts the callback to the library's file object: the stream is the `f` passed to
  // file_checksum below, and the first argument is not needed. The lambda captures nothing, which
  // lets it convert to a plain function pointer.
  table.read = [](void*, void* stream, void* data, size_t count) {
    vfs_file* file = static_cast<vfs_file*>(stream);
    return file->ops->read(file, data, count);
  };
  wchar_t text[40];
  // The text is thrown away and only success is returned. MD5 in hexadecimal takes 32 digits, so
  // 40 characters leave room for the terminator.
  const bool ok = file_checksum(path.c_str(), kSize, f, &table, buffer.data(), buffer.size(), kind,
                                text, 40) != 0;
  f->ops->close(&f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  const std::string path = std::string(argv[1]) + "/sum.bin";
  if (!pvx_bench::make_data_file(path, kSize)) {
    perror("creating the file");
    return 1;
  }
  vfs_context* context = vfs_context_create(nullptr);
  if (!context) return 1;
  const std::wstring wide = pvx_name_from_native(path.c_str());
  // One buffer serves every call, which keeps its allocation out of the timed rounds.
  std::vector<unsigned char> buffer(kChunk);
  struct Kind {
    int kind;
    const char* name;
    // Serves as the program to run, the one whose start is timed and the name printed.
    const char* tool;
    const char* differs;
  } kinds[] = {
      {SH_CHECKSUM_CRC32, "CRC-32", "cksum",
       "cksum sums the POSIX CRC (the same polynomial unreflected, the length folded in), not "
       "the zip CRC-32 ours gives; both read the whole file once and print one line"},
      {SH_CHECKSUM_MD5, "MD5", "md5sum", "the same sum of the same bytes"}};
  pvx_bench::note_own_start("bench_checksum");
  int status = 0;
  for (const Kind& k : kinds) {
    const double peer_start = pvx_bench::peer_start_ms(k.tool);
    const char* tool_argv[] = {k.tool, path.c_str(), nullptr};
    // An untimed pass of both sides, which also reads the file through once before the clock
    // starts. A failure here skips only this kind and is remembered in `status`, while one in a
    // timed round ends the program.
    if (!sum_ours(context->root, wide, k.kind, buffer) || !run_quiet(tool_argv)) {
      status = 1;
      continue;
    }
    // Each side keeps its fastest round; with the sides alternating, a slow spell of the machine
    // is less likely to hit just one of them.
    double ours = 1e18, theirs = 1e18;
    for (int round = 0; round < kRounds; ++round) {
      double t0 = now_ms();
      if (!sum_ours(context->root, wide, k.kind, buffer)) return 1;
      ours = std::min(ours, now_ms() - t0);
      t0 = now_ms();
      if (!run_quiet(tool_argv)) return 1;
      theirs = std::min(theirs, now_ms() - t0);
    }
    pvx_bench::print_comparison("bench_checksum", std::string(k.name) + " of 256 MiB", ours, k.tool,
                                theirs, peer_start, k.differs);
  }
  // The context goes only now, since every sum opens its file through `context->root`.
  vfs_context_destroy(&context);
  unlink(path.c_str());
  return status;
}
