// Copies 10,000 files of 4 KiB and one file of 1 GiB from one folder to
// another through the file-operation runner with its progress dialog shown
// (engines on the worker thread, the dialog drawn on a display) and compares
// each with `cp -a` of the same source in the same run (both keep times and
// modes), the two taking turns; our figure is split into the set-up (the
// tree read, the dialog made) and the run, which shows the dialog once its
// worker has started, as a paste that runs at once does in the program (see
// bench_util.h for the starts of both sides).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include "bench/bench_util.h"
#include "core/fsclasses.h"
#include "core/module.h"
#include "core/options.h"
#include "fileops/filedialog.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_tree.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kSmallFiles = 10000;
constexpr size_t kSmallSize = 4096;
constexpr uint64_t kLargeSize = 1ull << 30;
constexpr int kRounds = 6;

bool write_bytes(const std::string& path, size_t size, unsigned seed) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<char> block(std::min<size_t>(size, 1 << 20));
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + seed) & 0xFF);
  size_t left = size;
  while (left > 0) {
    size_t n = std::min(left, block.size());
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
      close(fd);
      return false;
    }
    left -= n;
  }
  return close(fd) == 0;
}

bool make_sources(const std::string& small, const std::string& large) {
  mkdir(small.c_str(), 0755);
  char name[64];
  for (int i = 0; i < kSmallFiles; ++i) {
    snprintf(name, sizeof name, "/f%05d.bin", i);
    if (!write_bytes(small + name, kSmallSize, static_cast<unsigned>(i))) return false;
  }
  mkdir(large.c_str(), 0755);
  return write_bytes(large + "/big.bin", kLargeSize, 7);
}

void remove_tree(const std::string& path) {
  const char* argv[] = {"rm", "-rf", path.c_str(), nullptr};
  run_quiet(argv);
}

// The folder `target` empty, and everything below `source` read into the
// cache: what each side of a round starts from.
void prepare(const std::string& source, const std::string& target) {
  remove_tree(target);
  mkdir(target.c_str(), 0755);
  pvx_bench::warm(source);
}

// One copy of the folder `source` into the empty `target` through the
// runner with its dialog: true when it succeeded; the set-up's share in
// `setup_ms`.
bool copy_with_runner(const std::string& source, const std::string& target, double* setup_ms) {
  vfs_context* context = GetFileSystemContext();
  std::wstring wsource(source.begin(), source.end()), wtarget(target.begin(), target.end());
  double t0 = now_ms();
  vfs_dir* from = vfs_dir_open_path(context, wsource.c_str(), nullptr, nullptr, 0);
  vfs_dir* to = vfs_dir_open_path(context, wtarget.c_str(), nullptr, nullptr, 0);
  if (!from || !to) return false;
  // What the option page hands the runner: the selection's whole tree and
  // its totals.
  vfs_tree* tree = vfs_fs_read_tree(from->fs, from->path, nullptr);
  vfs_tree_totals totals{};
  vfs_tree_compute_totals(tree, &totals);
  FileOperation op;
  op.kind = FILEOP_COPY;
  op.source = from;
  op.target = to;
  op.nodes = tree;
  op.bufferSize = static_cast<uint64_t>(GetOptions()->copyBuffer) * 1024;
  op.totalBytes = totals.total_bytes;
  op.entryCount = totals.files + totals.directories;
  CFileDialog dialog;
  int result = 0;
  if (dialog.Create(nullptr, FILEOP_COPY)) {
    op.dialog = &dialog;
    *setup_ms = now_ms() - t0;
    result = dialog.RunFileOperation(op, 0);
  }
  vfs_tree_free(&tree);
  vfs_dir_close(&from);
  vfs_dir_close(&to);
  return result == FILEOP_DONE;
}

bool copy_with_cp(const std::string& source, const std::string& target) {
  std::string from = source + "/.";
  const char* argv[] = {"cp", "-a", from.c_str(), target.c_str(), nullptr};
  return run_quiet(argv);
}

bool compare(const char* what, const std::string& work, const std::string& source,
             const std::string& target, size_t bytes, double limit, double peer_start) {
  const std::string a = target + "-ours", b = target + "-cp";
  std::vector<double> setups;
  pvx_bench::rounds ours, theirs;
  double setup_ms = 0;
  pvx_bench::side runner{[&] { prepare(source, a); },
                         [&] { return copy_with_runner(source, a, &setup_ms); },
                         [&] { setups.push_back(setup_ms); }};
  pvx_bench::side cp{[&] { prepare(source, b); }, [&] { return copy_with_cp(source, b); }, nullptr};
  // Room for the copy in the cache, and some to spare.
  runner.memory = cp.memory = std::max<size_t>(runner.memory, bytes + bytes / 2);
  bool ok = pvx_bench::take_turns(kRounds, work, runner, cp, &ours, &theirs);
  if (!ok) {
    fprintf(stderr, "bench_fileops_copy: %s: a copy failed\n", what);
    return false;
  }
  const char* argv[] = {"diff", "-r", a.c_str(), b.c_str(), nullptr};
  bool same = run_quiet(argv);
  pvx_bench::print_comparison(
      "bench_fileops_copy", std::string(what) + ", runner with progress dialog", ours.mid(),
      "cp -a", theirs.mid(), peer_start,
      "both keep modes and times; ours also reads the tree first for its totals, shows the "
      "progress, and writes each new file without a name, linked in once whole",
      limit);
  pvx_bench::print_spread("bench_fileops_copy", ours, theirs);
  const double setup = pvx_bench::median(setups);
  printf(
      "bench_fileops_copy: %s: of ours, set-up %.1f ms (tree read, dialog made), "
      "run %.1f ms%s\n",
      what, setup, ours.mid() - setup, same ? "" : "; COPIES DIFFER");
  // What the user waits for once OK is pressed: in the program the dialog
  // is made and shown before, while the user reads its options, as the
  // peer's command is typed before it runs (here the run still shows it,
  // beside its worker). Shown beside the figure above, which holds the
  // set-up too; the target is that one's.
  std::vector<double> runs;
  for (size_t i = 0; i < ours.ms.size() && i < setups.size(); ++i)
    runs.push_back(ours.ms[i] - setups[i]);
  pvx_bench::print_comparison("bench_fileops_copy",
                              std::string(what) + ", the run from OK (the dialog already made)",
                              pvx_bench::median(runs), "cp -a", theirs.mid(), peer_start, "");
  remove_tree(a);
  remove_tree(b);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  // The dialog is drawn: without a display the benchmark runs itself on a
  // headless one.
  if (!getenv("DISPLAY")) {
    const char* helper = PVX_SOURCE_DIR "/tests/support/with-display.sh";
    execl("/bin/bash", "bash", helper, argv[0], argv[1], argc > 2 ? argv[2] : nullptr,
          static_cast<char*>(nullptr));
    perror("running on a headless display");
    return 1;
  }
  const std::string work = argv[1];
  const std::string small = work + "/fileops-small", large = work + "/fileops-large";
  struct stat s;
  if (stat(small.c_str(), &s) != 0 || stat((large + "/big.bin").c_str(), &s) != 0) {
    double t0 = now_ms();
    if (!make_sources(small, large)) {
      perror("creating the files");
      return 1;
    }
    printf("bench_fileops_copy: created the sources in %.0f ms\n", now_ms() - t0);
  }

  int wx_argc = 1;
  char* wx_argv[] = {argv[0], nullptr};
  setenv("NO_AT_BRIDGE", "1", 1);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(wx_argc, wx_argv)) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxXmlResource::Get()->InitAllHandlers();
  if (!wxXmlResource::Get()->Load(PVX_SOURCE_DIR "/resources/xrc/fileops.xrc")) return 1;
  vfs_context* context = vfs_context_create(nullptr);
  SetFileSystemContext(context);
  auto* module = new wxOrviskModule;
  module->m_options = new COptions;
  delete wxConfigBase::Set(nullptr);

  // A third argument "large" runs the large file alone.
  const bool large_only = argc > 2 && std::string(argv[2]) == "large";
  pvx_bench::note_own_start("bench_fileops_copy");
  const double peer_start = pvx_bench::peer_start_ms("cp");
  pvx_bench::note_method("bench_fileops_copy", kRounds);
  bool ok =
      large_only || compare("10,000 files of 4 KiB", work, small, work + "/fileops-small-copy",
                            kSmallFiles * kSmallSize, 1.3, peer_start);
  ok = compare("one file of 1 GiB", work, large, work + "/fileops-large-copy", kLargeSize, 1.0,
               peer_start) &&
       ok;

  delete module;
  SetFileSystemContext(nullptr);
  vfs_context_destroy(&context);
  wxEntryCleanup();
  return ok ? 0 : 1;
}
