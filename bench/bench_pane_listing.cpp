// Opens a folder of 100,000 files in a pane — read, sort and the first paint
// of the full list — and compares it with `ls -l` of the same folder in the
// same run. Prints the memory the pane keeps per entry.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "bench/bench_pane.h"
#include "bench/bench_util.h"
#include "helpers/intarray.h"
#include "panes/listview.h"
#include "panes/pane.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kFiles = 100000;
constexpr int kRounds = 5;

bool make_files(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0) return false;
  char name[48];
  for (int i = 0; i < kFiles; ++i) {
    // Names that do not arrive sorted, with a few extensions, so that the
    // sort has work to do.
    static const char* const ext[] = {"dat", "txt", "c", "jpeg", "h"};
    snprintf(name, sizeof name, "item-%06d.%s", (i * 7919) % kFiles, ext[i % 5]);
    int fd = openat(dir, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      close(dir);
      return false;
    }
    if (i % 7 == 0 && write(fd, name, static_cast<size_t>(i % 13 + 1)) < 0) {
      close(fd);
      close(dir);
      return false;
    }
    close(fd);
  }
  close(dir);
  return true;
}

// The pane against ls -l on the folder; the exit status.
int measure(pvx_bench::BenchPane& bench, const std::string& folder) {
  CPane* pane = bench.pane();
  const char* ls_argv[] = {"ls", "-l", folder.c_str(), nullptr};
  // Warm the caches for both, then the best of several rounds each,
  // alternating so that neither gets a quieter machine.
  bench.Open(folder);
  run_quiet(ls_argv);
  double ours = 1e18, theirs = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    double t = bench.Open(folder);
    if (t < 0) {
      fprintf(stderr, "the pane could not open %s\n", folder.c_str());
      return 1;
    }
    ours = std::min(ours, t);
    double t0 = now_ms();
    if (!run_quiet(ls_argv)) {
      fprintf(stderr, "ls failed\n");
      return 1;
    }
    theirs = std::min(theirs, now_ms() - t0);
  }
  const CxFileArray& list = pane->GetFileList();
  size_t count = list.GetCount();
  size_t bytes = list.GetMemoryUse() + pane->GetIndexMap()->count * sizeof(int);
  pvx_bench::note_own_start("bench_pane_listing");
  pvx_bench::print_comparison(
      "bench_pane_listing", std::to_string(count) + " entries read, sorted and painted", ours,
      "ls -l", theirs, pvx_bench::peer_start_ms("ls"),
      "ls -l formats and writes every entry's line; ours paints the rows in sight and keeps "
      "every entry for the pane",
      3.0);
  printf("bench_pane_listing: %.0f bytes per entry\n",
         count ? static_cast<double>(bytes) / static_cast<double>(count) : 0.0);
  // The ".." row comes on top of the files.
  return count == static_cast<size_t>(kFiles) + 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  if (!pvx_bench::ensure_display(argv)) return 1;
  std::string folder = std::string(argv[1]) + "/pane-listing";
  if (!pvx_bench::make_once(folder, "bench_pane_listing", std::to_string(kFiles) + " files",
                            make_files))
    return 1;

  if (!pvx_bench::start_toolkit(argv[0])) return 1;
  int result = 1;
  {
    pvx_bench::BenchPane bench;
    if (bench.Create()) result = measure(bench, folder);
  }
  wxEntryCleanup();
  return result;
}
