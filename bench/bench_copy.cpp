// Times the copy and delete engines against cp and rm on the same machine in
// the same run: one 1 GiB file, a tree of 10,000 files of 4 KiB, and the
// deletion of that tree. Prints our time, the tool's time and the ratio.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_delete.h"
#include "platform/fsname.h"

namespace {

double seconds(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three rounds of `act`, each prepared by `setup` and followed by
// `cleanup` (neither timed): the machine may be busy with other work.
double best_of_three(const std::function<void()>& act, const std::function<void()>& setup,
                     const std::function<void()>& cleanup) {
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    setup();
    best = std::min(best, seconds(act));
    cleanup();
  }
  return best;
}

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

void report(const char* what, double ours, double theirs, const char* tool, double read = -1) {
  std::printf("%-30s ours %7.3f s   %-6s %7.3f s   ratio %.2f", what, ours, tool, theirs,
              ours / theirs);
  if (read >= 0) std::printf("   (reading the tree %.3f s of ours)", read);
  std::printf("\n");
}

vfs_fs* open_disk(vfs_context* context, const std::string& path) {
  return g_hostFsType.open(context, nullptr, pvx_name_from_native(path.c_str()).c_str(), 0,
                           nullptr);
}

// Time spent reading the selection's tree in the last engine run: the
// listing that every copy and delete starts from.
double g_readSeconds = 0;

// Copies everything below `from` into `to` through the engine.
bool engine_copy(vfs_context* context, const std::string& from, const std::string& to) {
  vfs_fs* source = open_disk(context, from);
  vfs_fs* target = open_disk(context, to);
  vfs_tree* tree = nullptr;
  g_readSeconds = seconds([&] { tree = vfs_fs_read_tree(source, L"", nullptr); });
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
  if (!pvx_bench::has_workdir(argc, argv)) return 2;
  const std::string work = std::string(argv[1]) + "/copy";
  run("rm -rf " + quote(work) + " && mkdir -p " + quote(work + "/big") + " " +
      quote(work + "/tree/src"));
  vfs_context* context = vfs_context_create(nullptr);
  if (!context) return 1;

  // One large file. Both copies read a source that is already in the cache.
  const std::string big = work + "/big";
  write_bytes(big + "/source", size_t(1) << 30, 1);
  run("cat " + quote(big + "/source") + " > /dev/null");
  auto nothing = [] {};
  double theirs =
      best_of_three([&] { run("cp " + quote(big + "/source") + " " + quote(big + "/copy")); },
                    nothing, [&] { run("rm -f " + quote(big + "/copy")); });
  double ours = best_of_three(
      [&] {
        vfs_fs* fs = open_disk(context, big);
        vfs_copy_options options{};
        options.buffer_size = 16 << 20;
        if (!vfs_copy_file_by_path(fs, fs, L"copy", L"source", nullptr, &options)) std::exit(1);
        fs->type->release(&fs);
      },
      nothing,
      [&] {
        run("cmp " + quote(big + "/source") + " " + quote(big + "/copy"));
        run("rm -f " + quote(big + "/copy"));
      });
  report("copy one 1 GiB file", ours, theirs, "cp");
  run("rm -rf " + quote(big));

  // Ten thousand files of 4 KiB in 100 folders.
  const std::string tree = work + "/tree";
  for (int d = 0; d < 100; ++d) {
    std::string folder = tree + "/src/d" + std::to_string(d);
    mkdir(folder.c_str(), 0755);
    for (int f = 0; f < 100; ++f) write_bytes(folder + "/f" + std::to_string(f), 4096, d * 100 + f);
  }
  run("sync");
  const std::string copy = tree + "/copy";
  auto remove_copy = [&] { run("rm -rf " + quote(copy)); };
  theirs = best_of_three([&] { run("cp -r " + quote(tree + "/src") + " " + quote(copy)); }, nothing,
                         remove_copy);
  double read = 1e30;
  ours = best_of_three(
      [&] {
        if (!engine_copy(context, tree + "/src", copy)) std::exit(1);
        read = std::min(read, g_readSeconds);
      },
      [&] { mkdir(copy.c_str(), 0755); },
      [&] {
        run("diff -r " + quote(tree + "/src") + " " + quote(copy));
        remove_copy();
      });
  report("copy 10,000 files of 4 KiB", ours, theirs, "cp -r", read);

  auto make_copy = [&] { run("cp -r " + quote(tree + "/src") + " " + quote(copy)); };
  theirs = best_of_three([&] { run("rm -rf " + quote(copy)); }, make_copy, nothing);
  // What vfs_delete_path does, in two timed parts: the listing, then the walk.
  read = 1e30;
  ours = best_of_three(
      [&] {
        vfs_fs* fs = open_disk(context, tree);
        vfs_tree* nodes = nullptr;
        read = std::min(read, seconds([&] { nodes = vfs_fs_read_tree(fs, L"copy", nullptr); }));
        vfs_delete_job job{};
        job.recurse = 1;
        job.delete_dirs = 1;
        job.wipe_mode = VFS_WIPE_PERMANENT;
        if (!nodes || vfs_delete_tree_start(fs, L"copy", nodes, &job) != 1 ||
            fs->type->remove(fs, L"copy") != 0)
          std::exit(1);
        vfs_tree_free(&nodes);
        fs->type->release(&fs);
      },
      make_copy, nothing);
  report("delete that tree", ours, theirs, "rm -rf", read);

  vfs_context_destroy(&context);
  run("rm -rf " + quote(work));
  return 0;
}
