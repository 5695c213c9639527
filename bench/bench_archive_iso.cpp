// ISO 9660 images: writing a 1 GiB tree (20,000 small files and a few large
// ones) against `genisoimage -J -o` and `xorriso -as mkisofs -J -o`, and
// listing an image of 50,000 entries against `isoinfo -l -J` and
// `xorriso -find`, in the same run, every side taking its turn in each
// round. Prints each ratio (ours / theirs; see bench_util.h for the starts
// of both sides).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "archive/iso_fs.h"
#include "archive/iso_image.h"
#include "bench/bench_util.h"
#include "filesystem/vfs.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kSmallFiles = 20000;
constexpr int kSmallFolders = 200;
constexpr int kLargeFiles = 9;
constexpr uint64_t kLargeSize = 100ull << 20;
constexpr int kListFiles = 50000;
constexpr int kRounds = 3;

bool write_bytes(const std::string& path, size_t size, unsigned seed) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static std::vector<unsigned char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = (unsigned char)((i * 2654435761u + seed) >> 13);
  bool ok = true;
  for (size_t done = 0; done < size && ok;) {
    size_t n = std::min(block.size(), size - done);
    ok = write(fd, block.data(), n) == ssize_t(n);
    done += n;
  }
  return close(fd) == 0 && ok;
}

bool make_tree(const std::string& root) {
  mkdir(root.c_str(), 0755);
  char name[64];
  for (int d = 0; d < kSmallFolders; ++d) {
    snprintf(name, sizeof name, "/folder-%03d", d);
    if (mkdir((root + name).c_str(), 0755) != 0) return false;
  }
  for (int i = 0; i < kSmallFiles; ++i) {
    snprintf(name, sizeof name, "/folder-%03d/small file %05d.txt", i % kSmallFolders, i);
    if (!write_bytes(root + name, 512 + (i * 37) % 8192, unsigned(i))) return false;
  }
  for (int i = 0; i < kLargeFiles; ++i) {
    snprintf(name, sizeof name, "/large-%d.bin", i);
    if (!write_bytes(root + name, kLargeSize + i * 12345, unsigned(i))) return false;
  }
  return true;
}

// Lists the folder, sorts it and writes the image, as the pack command does.
bool write_ours(vfs_context* context, const std::string& dir, const std::string& out) {
  std::wstring wdir(dir.begin(), dir.end()), wout(out.begin(), out.end());
  size_t count = 0;
  vfs_tree* tree = vfs_fs_read_tree(context->root, wdir.c_str(), nullptr);
  if (tree) count = tree->count;
  iso_source_node* nodes = iso_source_from_tree(tree);
  if (!nodes) {
    vfs_tree_free(&tree);
    return false;
  }
  iso_sort_tree(nodes, count);
  iso_write_params p = {};
  p.volume_id = L"BENCH";
  p.created = p.modified = 1700000000;
  p.source_root = wdir.c_str();
  p.tree = nodes;
  p.node_count = count;
  p.iso = p.joliet = 1;
  vfs_io_callbacks host;
  vfs_host_fill_io_callbacks(&host);
  void* file = host.open(nullptr, wout.c_str(), VFS_MODE_NEW);
  iso_image* result = file ? iso_write_image(file, &host, &host, &p) : nullptr;
  void* container = result ? iso_image_close(&result) : file;
  bool ok = container && host.close(nullptr, container) == 0 && p.error[0] == 0;
  free(nodes);
  vfs_tree_free(&tree);
  return ok;
}

// Listing as a pane pays for it: the driver opens the image and builds its
// listing tree, whose folders and files are then counted.
long list_ours(vfs_context* context, const std::string& image) {
  std::wstring wimage(image.begin(), image.end());
  vfs_fs* fs = iso_fs_open(context, nullptr, wimage.c_str(), VFS_MODE_READ_EXISTING, nullptr);
  if (!fs) return -1;
  uint64_t dirs = 0, files = 0;
  long count =
      fs->type->get_disk_space(fs, nullptr, nullptr, &dirs, &files) == 0 ? long(dirs + files) : -1;
  fs->type->release(&fs);
  return count;
}

// The best round of each step, the steps taking turns in every round.
std::vector<double> alternate(int rounds, const std::vector<std::function<bool()>>& steps) {
  std::vector<double> best(steps.size(), 1e300);
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const double t0 = now_ms();
      if (!steps[i]()) return std::vector<double>(steps.size(), -1);
      best[i] = std::min(best[i], now_ms() - t0);
    }
  }
  return best;
}

struct Job {
  vfs_context* context;
  std::string dir, out, image;
};

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  std::string work = argc > 1 ? argv[1] : "/tmp";
  // A second argument "list" runs the listing part alone.
  const bool list_only = argc > 2 && std::string(argv[2]) == "list";
  Job job{vfs_context_create(nullptr), work + "/iso-tree", work + "/ours.iso", work + "/list.iso"};
  pvx_bench::note_own_start("bench_archive_iso");
  const double xorriso_start = pvx_bench::peer_start_ms("xorriso", "-version");
  if (!list_only) {
    if (!make_tree(job.dir)) {
      fprintf(stderr, "bench_archive_iso: cannot make the tree\n");
      return 1;
    }
    const double genisoimage_start = pvx_bench::peer_start_ms("genisoimage", "-version");
    // Writing: the tree is in the page cache for all after the first round.
    auto peer_write = [&](std::vector<const char*> argv) {
      const std::string out = job.out + ".peer";
      argv.insert(argv.end(), {"-o", out.c_str(), job.dir.c_str(), nullptr});
      bool ok = run_quiet(argv.data());
      unlink(out.c_str());
      return ok;
    };
    std::vector<double> t =
        alternate(kRounds, {[&] {
                              bool ok = write_ours(job.context, job.dir, job.out);
                              unlink(job.out.c_str());
                              return ok;
                            },
                            [&] {
                              return peer_write({"genisoimage", "-quiet", "-J"});
                            },
                            [&] {
                              return peer_write({"xorriso", "-as", "mkisofs", "-quiet", "-J"});
                            }});
    const std::string what = "iso write 1 GiB, " + std::to_string(kSmallFiles) + " small files";
    pvx_bench::print_comparison("bench_archive_iso", what, t[0], "genisoimage -J", t[1],
                                genisoimage_start,
                                "the same ISO 9660 and Joliet records; neither writes Rock Ridge");
    pvx_bench::print_comparison("bench_archive_iso", what, t[0], "xorriso -as mkisofs -J", t[2],
                                xorriso_start,
                                "xorriso also writes Rock Ridge (POSIX names, modes, owners, "
                                "times and links), which ours does not write (it reads it)");
  }
  std::string rm = "rm -rf '" + job.dir + "'";
  if (system(rm.c_str()) != 0) return 1;

  // Listing: an image of 50,000 empty files in 100 folders, made by xorriso.
  mkdir(job.dir.c_str(), 0755);
  char name[64];
  for (int d = 0; d < 100; ++d) {
    snprintf(name, sizeof name, "/dir-%02d", d);
    mkdir((job.dir + name).c_str(), 0755);
  }
  for (int i = 0; i < kListFiles; ++i) {
    snprintf(name, sizeof name, "/dir-%02d/entry number %05d.dat", i % 100, i);
    close(open((job.dir + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  }
  const char* make[] = {"xorriso",         "-as",           "mkisofs", "-quiet", "-J", "-o",
                        job.image.c_str(), job.dir.c_str(), nullptr};
  if (!run_quiet(make)) return 1;
  // xorriso takes a path below /dev for a drive unless it is named a plain
  // file.
  const std::string indev = "stdio:" + job.image;
  const double isoinfo_start = pvx_bench::peer_start_ms("isoinfo", "-version");
  std::vector<double> t =
      alternate(kRounds * 2,
                {[&] { return list_ours(job.context, job.image) > kListFiles; },
                 [&] {
                   const char* argv[] = {"isoinfo", "-l", "-J", "-i", job.image.c_str(), nullptr};
                   return run_quiet(argv);
                 },
                 [&] {
                   const char* argv[] = {"xorriso", "-indev", indev.c_str(), "-find", "/", nullptr};
                   return run_quiet(argv);
                 }});
  const std::string what = "iso list " + std::to_string(kListFiles) + " entries";
  pvx_bench::print_comparison("bench_archive_iso", what, t[0], "isoinfo -l -J", t[1], isoinfo_start,
                              "isoinfo formats and prints a line per entry; ours builds the "
                              "listing a pane shows and counts it");
  pvx_bench::print_comparison("bench_archive_iso", what, t[0], "xorriso -find", t[2], xorriso_start,
                              "xorriso loads the image's whole tree and prints each path; ours "
                              "builds the listing a pane shows and counts it");
  if (system(rm.c_str()) != 0) return 1;
  unlink(job.image.c_str());
  vfs_context_destroy(&job.context);
  return 0;
}
