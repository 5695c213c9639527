// Zip and tar as folders against the standard tools, in the same run:
// listing 50,000 members (unzip -Z1, tar -tf), extracting that zip (unzip),
// packing a 1 GiB tree into a zip (zip -r) and unpacking a 1 GiB .tar.gz
// (tar -xzf), the two sides taking turns. Prints each ratio (see
// bench_util.h for the starts of both sides) and the bytes a listing holds
// per member.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/tar_fs.h"
#include "archive/gz_fs.h"
#include "archive/zip_fs.h"
#include "bench/bench_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"

using pvx_bench::now_ms;
using pvx_bench::run_quiet;

namespace {

constexpr int kMembers = 50000;
// Rounds of the long cases; a listing takes a fraction of a second, and the
// best of more rounds keeps a busy machine's noise out of its ratio.
constexpr int kRounds = 3;
constexpr int kListRounds = 10;
const vfs_fs_type* const kDrivers[] = {&g_zipFsType, &g_tarFsType, &g_gzipFsType, nullptr};

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// 50,000 small files in 50 folders, made once.
bool make_small_tree(const std::string& root) {
  struct stat st;
  if (stat(root.c_str(), &st) == 0) return true;
  mkdir(root.c_str(), 0755);
  char name[64];
  for (int d = 0; d < 50; ++d) {
    std::string folder = root + "/folder-" + std::to_string(d);
    mkdir(folder.c_str(), 0755);
    for (int i = 0; i < kMembers / 50; ++i) {
      snprintf(name, sizeof name, "/member-%05d.txt", i);
      int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) return false;
      if (write(fd, name, 1 + i % 17) < 0) return false;
      close(fd);
    }
  }
  return true;
}

// 1 GiB in 512 files of 2 MiB: text-like lines that deflate to about a third.
bool make_big_tree(const std::string& root) {
  struct stat st;
  if (stat(root.c_str(), &st) == 0) return true;
  mkdir(root.c_str(), 0755);
  static const char* const words[] = {"archive", "member", "folder", "stream", "pane",
                                      "copy",    "data",   "name",   "zip",    "tar"};
  std::mt19937 random(7);
  std::string block;
  while (block.size() < (2u << 20)) {
    block += words[random() % 10];
    block += random() % 9 ? ' ' : '\n';
    if (random() % 50 == 0) block += std::to_string(random());
  }
  block.resize(2u << 20);
  for (int i = 0; i < 512; ++i) {
    std::string path = root + "/part-" + std::to_string(i) + ".txt";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    std::rotate(block.begin(), block.begin() + 4099, block.end());  // no two files alike
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return false;
    close(fd);
  }
  return true;
}

struct Fixture {
  vfs_context* context = nullptr;
  Fixture(const std::string& work) {
    std::string scratch = work + "/scratch";
    mkdir(scratch.c_str(), 0700);
    context = vfs_context_create(pvx_name_from_native(scratch.c_str()).c_str());
  }
  ~Fixture() { vfs_context_destroy(&context); }
  vfs_dir* open(const std::string& path) {
    wchar_t name[VFS_MAX_NAME];
    return vfs_dir_open_path(context, pvx_name_from_native(path.c_str()).c_str(), kDrivers, name,
                             VFS_MAX_NAME);
  }
};

// Enters the archive and enumerates every folder of it, names and sizes, as
// a listing does (unzip -Z1 and tar -tf print every member).
long list_ours(Fixture& f, const std::string& archive, uint64_t* bytes, size_t* memory) {
  vfs_dir* dir = f.open(archive);
  if (!dir) return -1;
  vfs_fs* fs = dir->fs;
  const bool stat_layout = fs->stat_layout == VFS_LAYOUT_STAT;
  const wchar_t sep = static_cast<wchar_t>(fs->type->separator);
  std::vector<std::wstring> folders{L""};
  static vfs_entry entry;
  long files = 0;
  while (!folders.empty()) {
    std::wstring folder = folders.back();
    folders.pop_back();
    vfs_finder* finder = fs->type->find_first(fs, folder.c_str());
    if (!finder) continue;
    while (finder->next(finder, &entry) == 0) {
      bool is_folder = stat_layout ? (entry.st.mode & 0xF000) == 0x4000
                                   : (entry.dos.attrib & VFS_ATTR_DIRECTORY) != 0;
      if (is_folder) {
        folders.push_back(folder.empty() ? std::wstring(entry.name) : folder + sep + entry.name);
      } else {
        ++files;
        *bytes += stat_layout ? entry.st.size : entry.dos.size;
      }
    }
    finder->close(&finder);
  }
  if (memory) *memory = fs->type == &g_zipFsType ? zip_listing_memory(fs) : 0;
  vfs_dir_close(&dir);
  return files;
}

// Copies everything of `from` (a path through archives) into a new folder.
bool copy_ours(Fixture& f, const std::string& from, const std::string& to) {
  shell("rm -rf '" + to + "' && mkdir -p '" + to + "'");
  vfs_dir* source = f.open(from);
  vfs_dir* target = f.open(to);
  if (!source || !target) return false;
  vfs_tree* all = vfs_fs_read_tree(source->fs, source->path, nullptr);
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  job.options.buffer_size = 1 << 20;
  bool ok = all && vfs_copy_selection(target, nullptr, source, all, &job, 0) == 1;
  vfs_tree_free(&all);
  vfs_dir_close(&target);
  vfs_dir_close(&source);
  return ok;
}

bool pack_ours(Fixture& f, const std::string& from, const std::string& zip) {
  unlink(zip.c_str());
  vfs_dir* source = f.open(from);
  if (!source) return false;
  vfs_pack_options options{};
  options.compression_level = 6;  // zip's own default level
  vfs_fs* archive =
      g_zipFsType.open(f.context, f.context->root, pvx_name_from_native(zip.c_str()).c_str(),
                       VFS_MODE_NEW, &options);
  vfs_tree* all = vfs_fs_read_tree(source->fs, source->path, nullptr);
  wchar_t root[] = L"";
  vfs_dir target{archive, root};
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  job.options.buffer_size = 1 << 20;
  bool ok = archive && all && vfs_copy_selection(&target, nullptr, source, all, &job, 0) == 1;
  vfs_tree_free(&all);
  if (archive) archive->type->release(&archive);
  vfs_dir_close(&source);
  return ok;
}

// Only the cases whose words hold this text run (all when it is empty): a
// profile of one case needs no other.
const char* g_only = "";

// Best of the rounds each, ours and theirs alternating.
// The peer: its name as printed, how to time its start, and what it does
// that ours does not (or the reverse).
struct Peer {
  const char* name;
  const char* tool;
  const char* flag;
  const char* differs;
};

template <class Ours, class Theirs>
void compare(const char* what, double target, const Peer& peer, Ours ours, Theirs theirs,
             int rounds = kRounds) {
  if (!std::strstr(what, g_only)) return;
  const double peer_start = pvx_bench::peer_start_ms(peer.tool, peer.flag);
  double best_ours = 1e18, best_theirs = 1e18;
  for (int round = 0; round < rounds; ++round) {
    double t0 = now_ms();
    if (!ours()) {
      printf("bench_archives: %s: ours FAILED\n", what);
      return;
    }
    best_ours = std::min(best_ours, now_ms() - t0);
    t0 = now_ms();
    if (!theirs()) {
      printf("bench_archives: %s: the peer FAILED\n", what);
      return;
    }
    best_theirs = std::min(best_theirs, now_ms() - t0);
  }
  pvx_bench::print_comparison("bench_archives", what, best_ours, peer.name, best_theirs, peer_start,
                              peer.differs, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (pvx_bench::start_only(argc, argv)) return 0;
  if (!pvx_bench::has_workdir(argc, argv, " [CASE-WORDS]")) return 2;
  if (argc > 2) g_only = argv[2];
  const std::string work = argv[1];
  const std::string small = work + "/small", big = work + "/big";
  if (!make_small_tree(small) || !make_big_tree(big)) {
    perror("making the trees");
    return 1;
  }
  const std::string zip = work + "/small.zip", tar = work + "/small.tar";
  const std::string tgz = work + "/big.tar.gz", big_zip = work + "/big.zip";
  if (!shell("cd '" + small + "' && [ -f '" + zip + "' ] || zip -q -r '" + zip + "' .") ||
      !shell("[ -f '" + tar + "' ] || tar -cf '" + tar + "' -C '" + small + "' .") ||
      !shell("[ -f '" + tgz + "' ] || tar -czf '" + tgz + "' -C '" + big + "' .")) {
    fprintf(stderr, "the peers could not make the archives\n");
    return 1;
  }
  Fixture f(work);
  uint64_t bytes = 0;
  size_t memory = 0;
  long members = list_ours(f, zip, &bytes, &memory);
  if (members != kMembers) {
    fprintf(stderr, "the zip lists %ld members, not %d\n", members, kMembers);
    return 1;
  }
  printf(
      "bench_archives: a %d-member zip's listing holds %zu bytes, %.0f a member "
      "(names included)\n",
      kMembers, memory, static_cast<double>(memory) / kMembers);

  const char* unzip_list[] = {"unzip", "-Z1", zip.c_str(), nullptr};
  compare(
      "list 50,000 zip members", 1.0,
      {"unzip -Z1", "unzip", "-v",
       "unzip -Z1 prints the names alone; ours lists every folder with names and sizes"},
      [&] {
        uint64_t b = 0;
        return list_ours(f, zip, &b, nullptr) == kMembers;
      },
      [&] { return run_quiet(unzip_list); }, kListRounds);
  const char* tar_list[] = {"tar", "-tf", tar.c_str(), nullptr};
  compare(
      "list 50,000 tar members", 1.0,
      {"tar -tf", "tar", "--version",
       "tar -tf prints the names alone; ours lists every folder with names and sizes"},
      [&] {
        uint64_t b = 0;
        return list_ours(f, tar, &b, nullptr) == kMembers;
      },
      [&] { return run_quiet(tar_list); }, kListRounds);
  const std::string out = work + "/out", peer_out = work + "/peer-out";
  compare(
      "extract the 50,000-member zip", 1.0,
      {"unzip", "unzip", "-v",
       "both empty the target first (rm -rf through a shell, in the time) and write every "
       "member"},
      [&] { return copy_ours(f, zip, out); },
      [&] {
        return shell("rm -rf '" + peer_out + "' && unzip -q '" + zip + "' -d '" + peer_out + "'");
      });
  compare(
      "pack 1 GiB into a zip", 1.1,
      {"zip -r", "zip", "-v", "both deflate at level 6; the peer starts through a shell"},
      [&] { return pack_ours(f, big, big_zip); },
      [&] {
        return shell("rm -f '" + big_zip + "' && cd '" + big + "' && zip -q -r '" + big_zip +
                     "' .");
      });
  compare(
      "unpack a 1 GiB .tar.gz", 1.1,
      {"tar -xzf", "tar", "--version",
       "both empty the target first (rm -rf through a shell, in the time); tar runs gzip as a "
       "second process and writes each member as it arrives, ours inflates on a second thread "
       "into a scratch copy of the whole tar and then copies the members out of that"},
      [&] { return copy_ours(f, tgz + "/big.tar", out); },
      [&] {
        return shell("rm -rf '" + peer_out + "' && mkdir -p '" + peer_out + "' && tar -xzf '" +
                     tgz + "' -C '" + peer_out + "'");
      });
  shell("rm -rf '" + out + "' '" + peer_out + "'");
  return 0;
}
