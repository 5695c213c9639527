// Times the copy and delete engines against cp and rm on the same machine in
// the same run: one 1 GiB file, a tree of 10,000 files of 4 KiB, and the
// deletion of that tree. The two sides take turns, three rounds each; each
// prints our time, the tool's time and the ratio (see bench_util.h for the
// starts of both sides).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_delete.h"
#include "platform/fsname.h"

namespace {

constexpr int kRounds = 6;
// A delete of files still in the cache takes a tenth of one on the disk and
// varies as much: more rounds for the same confidence.
constexpr int kCachedDeleteRounds = 16;
// What a copy of the large file writes into memory, with room to spare.
constexpr size_t kLargeMemory = size_t(3) << 29;

// Only the cases whose words hold this text run (all when it is empty): a
// trace or a profile of one case needs no other.
const char* g_only = "";

bool wanted(const char* what) { return std::strstr(what, g_only) != nullptr; }

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// A peer run from an argument vector, timed by the caller: true when it
// exited 0.
bool peer(std::initializer_list<std::string> args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return pvx_bench::run_quiet(argv.data());
}

void write_bytes(const std::string& path, size_t size, unsigned seed) {
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + seed);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::exit(1);
  for (size_t done = 0; done < size;) {
    size_t n = std::min(block.size(), size - done);
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::exit(1);
    done += n;
  }
  close(fd);
}

vfs_fs* open_disk(vfs_context* context, const std::string& path) {
  return g_hostFsType.open(context, nullptr, pvx_name_from_native(path.c_str()).c_str(), 0,
                           nullptr);
}

// Copies everything below `from` into `to` through the engine.
bool engine_copy(vfs_context* context, const std::string& from, const std::string& to) {
  vfs_fs* source = open_disk(context, from);
  vfs_fs* target = open_disk(context, to);
  vfs_tree* tree = nullptr;
  tree = vfs_fs_read_tree(source, L"", nullptr);
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  job.options.buffer_size = 16 << 20;
  vfs_dir* s = vfs_dir_new(source, L"");
  vfs_dir* t = vfs_dir_new(target, L"");
  bool ok = tree && s && t && vfs_copy_selection(t, nullptr, s, tree, &job, 0) == 1;
  vfs_tree_free(&tree);
  vfs_dir_forget(&s);  // the file systems are released below
  vfs_dir_forget(&t);
  source->type->release(&source);
  target->type->release(&target);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv, " [CASE-WORDS]")) return 2;
  if (argc > 2) g_only = argv[2];
  const std::string work = std::string(argv[1]) + "/copy";
  run("rm -rf " + quote(work) + " && mkdir -p " + quote(work + "/big") + " " +
      quote(work + "/tree/src"));
  vfs_context* context = vfs_context_create(nullptr);
  if (!context) return 1;
  pvx_bench::note_own_start("bench_copy");
  const double cp_start = pvx_bench::peer_start_ms("cp");
  const double rm_start = pvx_bench::peer_start_ms("rm");

  pvx_bench::note_method("bench_copy", kRounds);
  pvx_bench::rounds ours, theirs;
  auto compare = [&](const pvx_bench::side& a, const pvx_bench::side& b, int count = kRounds) {
    ours = theirs = pvx_bench::rounds();
    if (!pvx_bench::take_turns(count, work, a, b, &ours, &theirs)) {
      std::fprintf(stderr, "bench_copy: a side failed\n");
      std::exit(1);
    }
  };

  // One large file, read from the cache by both copies.
  const std::string big = work + "/big";
  if (wanted("copy one 1 GiB file")) {
    write_bytes(big + "/source", size_t(1) << 30, 1);
    auto prepare = [&] {
      run("rm -f " + quote(big + "/copy"));
      pvx_bench::warm(big + "/source");
    };
    pvx_bench::side a{prepare,
                      [&] {
                        vfs_fs* fs = open_disk(context, big);
                        vfs_copy_options options{};
                        options.buffer_size = 16 << 20;
                        bool ok =
                            vfs_copy_file_by_path(fs, fs, L"copy", L"source", nullptr, &options);
                        fs->type->release(&fs);
                        return ok;
                      },
                      [&] { run("cmp " + quote(big + "/source") + " " + quote(big + "/copy")); }};
    pvx_bench::side b{prepare,
                      [&] {
                        return peer({"cp", big + "/source", big + "/copy"});
                      },
                      nullptr};
    a.memory = b.memory = kLargeMemory;
    compare(a, b);
    pvx_bench::print_comparison(
        "bench_copy", "copy one 1 GiB file", ours.mid(), "cp", theirs.mid(), cp_start,
        "cp (without -p) keeps no times, and the mode only as the umask "
        "lets it; ours keeps mode and times and writes the new file without "
        "a name, linked in once the copy is whole; on ext4 ours reads and writes through a 1 MiB "
        "buffer where cp has the kernel copy the range");
    pvx_bench::print_spread("bench_copy", ours, theirs);
  }
  run("rm -rf " + quote(big));

  // Ten thousand files of 4 KiB in 100 folders.
  const std::string tree = work + "/tree";
  for (int d = 0; d < 100; ++d) {
    std::string folder = tree + "/src/d" + std::to_string(d);
    mkdir(folder.c_str(), 0755);
    for (int f = 0; f < 100; ++f) write_bytes(folder + "/f" + std::to_string(f), 4096, d * 100 + f);
  }
  const std::string copy = tree + "/copy";
  auto remove_copy = [&] {
    run("rm -rf " + quote(copy));
    pvx_bench::warm(tree + "/src");
  };
  if (wanted("copy 10,000 files of 4 KiB")) {
    // Against the fastest peer, cp -r, and the one that keeps what ours
    // keeps, cp -a, each in rounds of its own.
    struct peer_kind {
      const char* flag;
      const char* differs;
    };
    const peer_kind peers[] = {
        {"-r",
         "cp -r keeps no times, and modes only as the umask lets it; ours keeps modes and times "
         "and reads the whole tree first (its totals feed the progress)"},
        {"-a",
         "both keep modes and times; cp -a also keeps owners; ours reads the whole tree first "
         "(its totals feed the progress)"}};
    for (const peer_kind& p : peers) {
      compare({[&] {
                 remove_copy();
                 mkdir(copy.c_str(), 0755);
               },
               [&] { return engine_copy(context, tree + "/src", copy); },
               [&] { run("diff -r " + quote(tree + "/src") + " " + quote(copy)); }},
              {remove_copy,
               [&] {
                 return peer({"cp", p.flag, tree + "/src", copy});
               },
               nullptr});
      pvx_bench::print_comparison("bench_copy", "copy 10,000 files of 4 KiB", ours.mid(),
                                  std::string("cp ") + p.flag, theirs.mid(), cp_start, p.differs);
      pvx_bench::print_spread("bench_copy", ours, theirs);
    }
  }

  // What a delete of the tree does: the listing of names and kinds, then
  // the walk that removes each entry, and the folder itself. Each side
  // deletes a fresh copy, once with its files on the disk (the usual case;
  // the disk's discards of the freed blocks are waited for inside each
  // unlink on this file system, on both sides alike) and once just written,
  // still in the cache (nothing allocated on the disk yet, so nothing to
  // discard: the work itself).
  auto make_copy = [&] {
    run("rm -rf " + quote(copy));
    run("cp -r " + quote(tree + "/src") + " " + quote(copy));
  };
  auto our_delete = [&] {
    vfs_fs* fs = open_disk(context, tree);
    bool ok = vfs_delete_path(fs, L"copy", 1, VFS_WIPE_PERMANENT, 1) == 1 &&
              fs->type->remove(fs, L"copy") == 0;
    fs->type->release(&fs);
    return ok;
  };
  auto rm_delete = [&] { return peer({"rm", "-rf", copy}); };
  for (const bool unwritten : {false, true}) {
    const std::string what = unwritten ? "delete that tree, just written (in the cache)"
                                       : "delete that tree, its files on the disk";
    if (!wanted(what.c_str())) continue;
    pvx_bench::side a{make_copy, our_delete, nullptr}, b{make_copy, rm_delete, nullptr};
    a.unwritten = b.unwritten = unwritten;
    compare(a, b, unwritten ? kCachedDeleteRounds : kRounds);
    pvx_bench::print_comparison("bench_copy", what, ours.mid(), "rm -rf", theirs.mid(), rm_start,
                                "the same system calls (a listing of names and kinds, one unlink "
                                "an entry); ours also hands each removal to the program's change "
                                "hook");
    pvx_bench::print_spread("bench_copy", ours, theirs);
  }

  vfs_context_destroy(&context);
  run("rm -rf " + quote(work));
  return 0;
}
