// The delete engine (recycle bin, permanent delete, wiping) and rename by
// pattern on real temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/engine_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_delete.h"
#include "platform/fsname.h"
#include "support/file_environment.h"

using pvx_test::exists;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// The recycle bin lives in the user's data folder: point it into a folder of
// the test's own before GIO first looks at the environment.
const TempDir& home() {
  static TempDir dir;
  return dir;
}
struct HomeSetter {
  HomeSetter() {
    setenv("HOME", home().path().c_str(), 1);
    setenv("XDG_DATA_HOME", home().file("data").c_str(), 1);
  }
};
PVX_TEST_FIXTURE(HomeSetter, g_homeSetter);

class DeleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir_.file("t").c_str(), 0755);
    mkdir(dir_.file("outside").c_str(), 0755);
    write_file(dir_.file("outside/keep.txt"), "keep me");
    chmod(dir_.file("outside/keep.txt").c_str(), 0444);
    context_ = vfs_context_create(nullptr);
    ASSERT_NE(context_, nullptr);
    fs_ = g_hostFsType.open(context_, nullptr, dir_.wfile("t").c_str(), 0, nullptr);
    ASSERT_NE(fs_, nullptr);
  }
  void TearDown() override {
    vfs_tree_free(&tree_);
    if (fs_) fs_->type->release(&fs_);
    vfs_context_destroy(&context_);
  }
  std::string t(const std::string& rel) { return dir_.file("t") + "/" + rel; }

  // A tree with a read-only file, an empty file, a nested folder and a link
  // to a folder outside it.
  void make_tree() {
    mkdir(t("d").c_str(), 0755);
    mkdir(t("d/e").c_str(), 0755);
    write_file(t("top"), "top");
    write_file(t("d/ro"), "read only");
    chmod(t("d/ro").c_str(), 0444);
    write_file(t("d/e/empty"), "");
    write_file(t("d/e/data"), std::string(30000, 'x'));
    symlink(dir_.file("outside").c_str(), t("d/link").c_str());
  }
  const vfs_tree* select(const wchar_t* folder = L"") {
    vfs_tree_free(&tree_);
    tree_ = vfs_fs_read_tree(fs_, folder, nullptr);
    return tree_;
  }
  void expect_outside_untouched() {
    EXPECT_EQ(read_file(dir_.file("outside/keep.txt")), "keep me");
    struct stat st;
    ASSERT_EQ(stat(dir_.file("outside/keep.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);  // no mode change went through the link
  }

  TempDir dir_;
  vfs_context* context_ = nullptr;
  vfs_fs* fs_ = nullptr;
  vfs_tree* tree_ = nullptr;
};

// The recycle bin takes each selected entry whole, as the desktop's trash
// does: a folder is one entry of files/ with its whole tree inside and one
// .trashinfo, so that it comes back in one step.
TEST_F(DeleteTest, RecycleBinTakesEachEntryWholeWithItsInfo) {
  const std::string trash = home().file("data/Trash");
  pvx_test::system_bounded(("rm -rf '" + trash + "'").c_str());
  make_tree();
  vfs_delete_job job{};
  job.recurse = 1;
  job.delete_dirs = 1;
  job.wipe_mode = VFS_WIPE_RECYCLE;
  EXPECT_EQ(vfs_delete_tree_start(fs_, L"", select(), &job), 1);
  EXPECT_FALSE(exists(t("top")));
  EXPECT_FALSE(exists(t("d")));
  const auto listing = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [name, data] : pvx_test::read_tree(folder)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(listing(trash + "/info"), (std::vector<std::string>{"d.trashinfo", "top.trashinfo"}));
  EXPECT_EQ(read_file(trash + "/files/top"), "top");
  EXPECT_EQ(read_file(trash + "/files/d/ro"), "read only");
  EXPECT_EQ(read_file(trash + "/files/d/e/empty"), "");
  EXPECT_TRUE(read_file(trash + "/files/d/e/data") == std::string(30000, 'x'));
  std::string info = read_file(trash + "/info/d.trashinfo");
  EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
  EXPECT_NE(info.find("Path=" + t("d") + "\n"), std::string::npos) << info;
  // The link went along as a link; the folder it names stayed where it was.
  struct stat st;
  ASSERT_EQ(lstat((trash + "/files/d/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  expect_outside_untouched();
}

// Permanent delete and both wipe modes over the same tree: everything below
// goes, read-only files included, and the folder the link points to stays
// as it was.
TEST_F(DeleteTest, PermanentAndWipeNeverFollowALinkedFolder) {
  for (uint32_t mode : {VFS_WIPE_PERMANENT, VFS_WIPE_ZEROS, VFS_WIPE_THREE}) {
    SCOPED_TRACE(mode);
    make_tree();
    EXPECT_EQ(vfs_delete_path(fs_, L"", 1, mode, 1), 1);
    EXPECT_TRUE(select() == nullptr || tree_->count == 0);
    EXPECT_TRUE(exists(dir_.file("t")));
    expect_outside_untouched();
  }
}

TEST_F(DeleteTest, DeletePathWithoutFoldersKeepsEveryFolder) {
  make_tree();
  EXPECT_EQ(vfs_delete_path(fs_, L"", 1, VFS_WIPE_PERMANENT, 0), 1);
  EXPECT_TRUE(exists(t("d/e")));
  EXPECT_FALSE(exists(t("top")));
  EXPECT_FALSE(exists(t("d/ro")));
  EXPECT_FALSE(exists(t("d/e/data")));
  EXPECT_FALSE(exists(t("d/link")));
  expect_outside_untouched();
  EXPECT_EQ(vfs_delete_path(fs_, L"missing", 1, VFS_WIPE_PERMANENT, 0), 0);
}

// Wiping is checked through a second hard link, which keeps the data that
// the wipe left on the disk.
TEST_F(DeleteTest, WipeOverwritesTheDataInPlace) {
  const size_t size = 25000;  // more than one fill buffer
  struct Case {
    uint32_t mode;
    bool zeros;
  };
  for (Case c : {Case{VFS_WIPE_ZEROS, true}, Case{VFS_WIPE_THREE, false}}) {
    SCOPED_TRACE(c.mode);
    write_file(t("secret"), std::string(size, 's'));
    // An open descriptor keeps the data readable after the name is gone.
    int witness = open(t("secret").c_str(), O_RDONLY);
    ASSERT_GE(witness, 0);
    EXPECT_EQ(vfs_delete_one(fs_, L"secret", c.mode), 0);
    EXPECT_FALSE(exists(t("secret")));
    std::string left(size + 1, '\0');
    left.resize(
        static_cast<size_t>(std::max<ssize_t>(0, pread(witness, &left[0], left.size(), 0))));
    close(witness);
    ASSERT_EQ(left.size(), size);
    size_t zeros = 0, ones = 0, old = 0;
    for (char ch : left) {
      zeros += ch == 0;
      ones += static_cast<unsigned char>(ch) == 0xFF;
      old += ch == 's';
    }
    EXPECT_LT(old, size / 50);  // random bytes meet the old value now and then
    if (c.zeros) {
      EXPECT_EQ(zeros, size);
    } else {
      // The last pass is random: neither all zeros nor all 0xFF.
      EXPECT_LT(zeros, size / 2);
      EXPECT_LT(ones, size / 2);
    }
  }
  write_file(t("empty"), "");
  EXPECT_EQ(vfs_delete_one(fs_, L"empty", VFS_WIPE_THREE), 0);
  EXPECT_FALSE(exists(t("empty")));
}

// While it lives the process writes no further than `bytes` into a file
// (SIGXFSZ ignored): a write beyond fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  void (*handler_)(int) = nullptr;
  bool ok_ = false;
};

// A sparse file of a large apparent size: the wipe overwrites its data and
// not its holes, so it is quick and allocates nothing (the process may
// write no further than 1 MiB, far below the file's size). A data extent
// beyond that limit makes the wipe fail as a full disk does: the file stays,
// no larger and holding no more blocks than before.
TEST_F(DeleteTest, WipeWritesOnlyTheAllocatedExtents) {
  const off_t apparent = off_t(64) << 30;
  const off_t limit = 1 << 20;
  struct Case {
    off_t second_extent;
    bool wiped;
  } cases[] = {{256 << 10, true}, {4 << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_extent);
    const std::string path = t("sparse");
    {
      int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      const std::string data(8192, 's');
      EXPECT_EQ(pwrite(fd, data.data(), data.size(), 0), ssize_t(data.size()));
      EXPECT_EQ(pwrite(fd, data.data(), data.size(), c.second_extent), ssize_t(data.size()));
      EXPECT_EQ(ftruncate(fd, apparent), 0);
      close(fd);
    }
    int witness = open(path.c_str(), O_RDONLY);
    ASSERT_GE(witness, 0);
    struct stat before;
    ASSERT_EQ(fstat(witness, &before), 0);
    int rc;
    {
      FileSizeLimit cap(limit);
      ASSERT_TRUE(cap.ok());
      rc = vfs_delete_one(fs_, L"sparse", VFS_WIPE_THREE);
    }
    struct stat after;
    ASSERT_EQ(fstat(witness, &after), 0);
    EXPECT_EQ(after.st_size, apparent);
    EXPECT_LE(after.st_blocks, before.st_blocks);
    std::string first(8192, '\0');
    ASSERT_EQ(pread(witness, &first[0], first.size(), 0), ssize_t(first.size()));
    close(witness);
    EXPECT_EQ(rc == 0, c.wiped);
    EXPECT_EQ(exists(path), !c.wiped);
    // Random bytes meet the old value now and then, never throughout.
    const auto old = std::count(first.begin(), first.end(), 's');
    if (c.wiped) EXPECT_LT(old, 8192 / 50);
    unlink(path.c_str());
  }
}

// The user's own read-only file is wiped as it is deleted: its owner gives
// himself write access for it. Run as an unprivileged user (root writes any
// file anyway).
TEST_F(DeleteTest, WipeTakesTheUsersOwnReadOnlyFile) {
  write_file(t("mine"), std::string(20000, 'm'));
  chmod(t("mine").c_str(), 0444);
  chmod(dir_.path().c_str(), 0755);
  int witness = open(t("mine").c_str(), O_RDONLY);
  ASSERT_GE(witness, 0);
  vfs_fs* fs = fs_;
  EXPECT_TRUE(pvx_test::run_unprivileged(
      [fs] { return vfs_delete_one(fs, L"mine", VFS_WIPE_ZEROS) == 0; }, {t(""), t("mine")}));
  EXPECT_FALSE(exists(t("mine")));
  std::string left(20000, 'x');
  ASSERT_EQ(pread(witness, &left[0], left.size(), 0), ssize_t(left.size()));
  close(witness);
  EXPECT_EQ(left, std::string(20000, '\0'));

  // In a folder whose entries cannot be removed the wipe is done, the delete
  // fails, and the file keeps its mode.
  mkdir(t("sealed").c_str(), 0755);
  write_file(t("sealed/kept"), "kept");
  chmod(t("sealed/kept").c_str(), 0444);
  chmod(t("sealed").c_str(), 0555);
  EXPECT_TRUE(pvx_test::run_unprivileged(
      [fs] { return vfs_delete_one(fs, L"sealed/kept", VFS_WIPE_ZEROS) != 0; },
      {t("sealed"), t("sealed/kept")}));
  EXPECT_EQ(read_file(t("sealed/kept")), std::string(4, '\0'));
  struct stat st;
  ASSERT_EQ(stat(t("sealed/kept").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  chmod(t("sealed").c_str(), 0755);
}

struct Calls {
  int keep_going_left = 1000;
  std::vector<std::wstring> confirmed;
  std::vector<std::wstring> errors;
  std::wstring refuse;
  static Calls* of(vfs_delete_job* j) { return static_cast<Calls*>(j->user); }
};

TEST_F(DeleteTest, CallbacksDecideAndAStopIsAFailure) {
  make_tree();
  Calls calls;
  calls.refuse = L"d/e/data";
  vfs_delete_job job{};
  job.recurse = 1;
  job.delete_dirs = 1;
  job.wipe_mode = VFS_WIPE_PERMANENT;
  job.user = &calls;
  job.before_delete = [](const wchar_t* path, const vfs_entry*, vfs_delete_job* j) {
    Calls::of(j)->confirmed.push_back(path);
    return Calls::of(j)->refuse == path ? 0 : 1;
  };
  job.on_error = [](const wchar_t* path, vfs_delete_job* j) {
    Calls::of(j)->errors.push_back(path);
    return 1;
  };
  // The refused file keeps its folders: their removal fails and is reported,
  // the run goes on, and a run with failures is no success.
  EXPECT_EQ(vfs_delete_tree_start(fs_, L"", select(), &job), 0);
  EXPECT_EQ(job.failures, 2u);
  EXPECT_TRUE(exists(t("d/e/data")));
  EXPECT_FALSE(exists(t("d/ro")));
  EXPECT_FALSE(exists(t("top")));
  EXPECT_EQ(calls.errors, (std::vector<std::wstring>{L"d/e", L"d"}));

  // A stop skips everything that is left and makes the result 0.
  write_file(t("a"), "a");
  write_file(t("b"), "b");
  job.before_delete = nullptr;
  job.keep_going = [](vfs_fs*, vfs_delete_job*) { return 0; };
  EXPECT_EQ(vfs_delete_tree_start(fs_, L"", select(), &job), 0);
  EXPECT_TRUE(exists(t("a")));
  EXPECT_TRUE(exists(t("b")));
}

TEST_F(DeleteTest, DirectoryHandleDeletesAtItsFolder) {
  make_tree();
  wchar_t handle_path[] = L"d";
  vfs_dir handle{fs_, handle_path};
  vfs_delete_job job{};
  job.recurse = 1;
  job.delete_dirs = 1;
  job.wipe_mode = VFS_WIPE_PERMANENT;
  EXPECT_EQ(vfs_dir_delete_tree(&handle, select(L"d"), &job), 1);
  EXPECT_TRUE(exists(t("d")));
  EXPECT_FALSE(exists(t("d/e")));
  EXPECT_TRUE(exists(t("top")));
  expect_outside_untouched();
}

TEST_F(DeleteTest, RenameByPattern) {
  struct Case {
    std::vector<std::string> names;
    const wchar_t* pattern;
    int result;
    std::vector<std::string> after;  // names present afterwards
    const wchar_t* name_out;
  };
  const Case cases[] = {
      {{"a.doc", "b.rtf"}, L"*.txt", 1, {"a.txt", "b.txt"}, L""},
      {{"a.doc", "b.rtf"}, L"x.*", 1, {"x.doc", "x.rtf"}, L""},
      {{"only.doc"}, L"*.txt", 1, {"only.txt"}, L"only.txt"},
      {{"noext"}, L"*.txt", 1, {"noext.txt"}, L"noext.txt"},
      {{"same.txt"}, L"*.txt", 1, {"same.txt"}, L"same.txt"},
      // Never over an existing entry: the second rename would replace the first.
      {{"a.doc", "b.doc"}, L"x.*", 0, {"x.doc"}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pvx_name_to_native(c.pattern));
    pvx_test::system_bounded(("rm -rf '" + dir_.file("t") + "'/*").c_str());
    for (const std::string& n : c.names) write_file(t(n), n);
    wchar_t out[VFS_MAX_PATH] = L"";
    EXPECT_EQ(vfs_rename_by_pattern(fs_, L"", select(), c.pattern, out, VFS_MAX_PATH), c.result);
    for (const std::string& n : c.after) EXPECT_TRUE(exists(t(n))) << n;
    EXPECT_STREQ(out, c.name_out);
    if (!c.result) {
      // Both originals' data survive: one renamed, the other untouched.
      size_t found = 0;
      for (const std::string& n : c.names) found += exists(t(n));
      EXPECT_EQ(found, 1u);
    }
  }
}

}  // namespace

// A folder swapped for a link to somewhere else while the run goes on (a
// shared writable folder): the walk holds the folder it listed by its
// descriptor, so every mode deletes inside the tree and nothing outside.
TEST_F(DeleteTest, AFolderSwappedForALinkMidRunLeadsNowhere) {
  struct Swap {
    std::string folder, aside, outside;
    bool done = false;
  };
  for (uint32_t mode : {VFS_WIPE_PERMANENT, VFS_WIPE_RECYCLE, VFS_WIPE_ZEROS}) {
    SCOPED_TRACE(mode);
    mkdir(t("d").c_str(), 0755);
    write_file(t("d/keep.txt"), "inside");
    write_file(t("d/other"), "inside");
    write_file(dir_.file("outside/other"), "keep me too");
    Swap swap{t("d"), t("d.real"), dir_.file("outside")};
    vfs_delete_job job{};
    job.recurse = 1;
    job.delete_dirs = 1;
    job.wipe_mode = mode;
    job.user = &swap;
    job.before_delete = [](const wchar_t*, const vfs_entry*, vfs_delete_job* j) {
      Swap* s = static_cast<Swap*>(j->user);
      if (!s->done) {
        s->done = true;
        rename(s->folder.c_str(), s->aside.c_str());
        symlink(s->outside.c_str(), s->folder.c_str());
      }
      return 1;
    };
    vfs_delete_tree_start(fs_, L"", select(), &job);
    ASSERT_TRUE(swap.done);
    expect_outside_untouched();
    EXPECT_EQ(read_file(dir_.file("outside/other")), "keep me too");
    // What was listed inside went, wherever its folder now is (the recycle
    // bin takes paths, which no longer lead to these files: they stay).
    if (mode != VFS_WIPE_RECYCLE) {
      EXPECT_FALSE(exists(t("d.real/keep.txt")));
      EXPECT_FALSE(exists(t("d.real/other")));
    }
    unlink(t("d").c_str());
    vfs_delete_path(fs_, L"", 1, VFS_WIPE_PERMANENT, 1);
    rmdir(t("d.real").c_str());
  }
}

// A plain delete removes by the kind the listing told, examining nothing
// again; an entry swapped for another kind between the listing and its
// removal leads nowhere: a folder that became a link is removed as the link
// and never entered, a file that became a folder is not removed (nor what
// it holds), a folder that became a link after its contents went is not
// removed as a folder. Each swap that keeps an entry is reported.
TEST_F(DeleteTest, APlainDeleteTakesTheListedKindAndASwapLeadsNowhere) {
  struct Swap {
    std::string listed, aside, outside;
    bool into_folder;   // the file becomes a folder (else the folder a link)
    const wchar_t* at;  // swapped just before this entry's removal (else before the walk)
    bool done = false;
    void run() {
      if (done) return;
      done = true;
      rename(listed.c_str(), aside.c_str());
      if (into_folder) {
        mkdir(listed.c_str(), 0755);
        write_file(listed + "/new", "new");
      } else {
        symlink(outside.c_str(), listed.c_str());
      }
    }
  };
  struct Case {
    const char* what;
    const char* listed;
    bool into_folder;
    const wchar_t* at;
    bool link_stays;  // the link put in the folder's place stays
    uint64_t failures;
  } cases[] = {
      {"a folder, before the walk", "d", false, nullptr, false, 0},
      {"a file, before the walk", "f", true, nullptr, false, 1},
      {"a folder, after its contents", "d", false, L"d", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mkdir(t("d").c_str(), 0755);
    write_file(t("d/keep.txt"), "inside");
    write_file(t("f"), "file");
    write_file(dir_.file("outside/other"), "keep me too");
    vfs_tree* listed = vfs_fs_read_tree_kinds(fs_, L"", nullptr);
    ASSERT_NE(listed, nullptr);
    Swap swap{t(c.listed), t(std::string(c.listed) + ".aside"), dir_.file("outside"), c.into_folder,
              c.at};
    vfs_delete_job job{};
    job.recurse = 1;
    job.delete_dirs = 1;
    job.wipe_mode = VFS_WIPE_PERMANENT;
    job.user = &swap;
    job.before_delete = [](const wchar_t* path, const vfs_entry*, vfs_delete_job* j) {
      Swap* s = static_cast<Swap*>(j->user);
      if (s->at && std::wcscmp(path, s->at) == 0) s->run();
      return 1;
    };
    if (!c.at) swap.run();
    EXPECT_EQ(vfs_delete_tree_start(fs_, L"", listed, &job), c.failures ? 0 : 1);
    vfs_tree_free(&listed);
    ASSERT_TRUE(swap.done);
    EXPECT_EQ(job.failures, c.failures);
    expect_outside_untouched();
    EXPECT_EQ(read_file(dir_.file("outside/other")), "keep me too");
    struct stat st;
    EXPECT_EQ(lstat(t(c.listed).c_str(), &st) == 0, c.into_folder || c.link_stays);
    if (c.into_folder) EXPECT_EQ(read_file(t("f/new")), "new");
    if (!c.into_folder && !c.at) EXPECT_EQ(read_file(t("d.aside/keep.txt")), "inside");
    std::filesystem::remove_all(dir_.file("t"));  // links removed, never followed
    ASSERT_EQ(mkdir(dir_.file("t").c_str(), 0755), 0);
  }
}

// A wipe never destroys data that another name still holds: a file with
// other hard links is only unlinked.
TEST_F(DeleteTest, AFileWithOtherLinksIsNeverWiped) {
  write_file(t("shared"), "shared data");
  ASSERT_EQ(link(t("shared").c_str(), dir_.file("outside/hard").c_str()), 0);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      ASSERT_EQ(link(dir_.file("outside/hard").c_str(), t("shared").c_str()), 0);
    }
    vfs_delete_job job{};
    job.recurse = 1;
    job.delete_dirs = 1;
    job.wipe_mode = VFS_WIPE_THREE;
    // Through the engine and one by one.
    if (pass == 0) {
      EXPECT_EQ(vfs_delete_tree_start(fs_, L"", select(), &job), 1);
    } else {
      EXPECT_EQ(vfs_delete_one(fs_, L"shared", VFS_WIPE_ZEROS), 0);
    }
    EXPECT_FALSE(exists(t("shared")));
    EXPECT_EQ(read_file(dir_.file("outside/hard")), "shared data");
  }
}

// A delete that fails leaves the entry as it was: no mode is changed on the
// way (Linux needs no write bit on an entry to unlink it). A folder that
// cannot be listed is a failure, reported, and never passes for empty.
TEST_F(DeleteTest, FailuresChangeNothingAndAreReported) {
  mkdir(t("locked").c_str(), 0755);
  write_file(t("locked/ro"), "stays");
  chmod(t("locked/ro").c_str(), 0444);
  mkdir(t("sealed").c_str(), 0755);
  write_file(t("sealed/inner"), "unseen");
  write_file(t("free"), "goes");
  chmod(t("locked").c_str(), 0555);  // its entries cannot be removed
  chmod(t("sealed").c_str(), 0);     // cannot be listed
  chmod(dir_.path().c_str(), 0755);
  const std::vector<std::string> give = {t(""),       t("locked"),       t("locked/ro"),
                                         t("sealed"), t("sealed/inner"), t("free")};
  vfs_fs* fs = fs_;
  ASSERT_TRUE(pvx_test::run_unprivileged(
      [fs] {
        vfs_tree* tree = vfs_fs_read_tree(fs, L"", nullptr);
        if (!tree) return false;
        std::vector<std::wstring> errors;
        vfs_delete_job job{};
        job.recurse = 1;
        job.delete_dirs = 1;
        job.wipe_mode = VFS_WIPE_PERMANENT;
        job.user = &errors;
        job.on_error = [](const wchar_t* path, vfs_delete_job* j) {
          static_cast<std::vector<std::wstring>*>(j->user)->push_back(path);
          return 1;
        };
        int result = vfs_delete_tree_start(fs, L"", tree, &job);
        vfs_tree_free(&tree);
        std::sort(errors.begin(), errors.end());
        // Without callbacks the answer is the same: no success.
        int plain = vfs_delete_path(fs, L"", 1, VFS_WIPE_PERMANENT, 1);
        return result == 0 && plain == 0 && job.failures == 3 &&
               errors == std::vector<std::wstring>{L"locked", L"locked/ro", L"sealed"};
      },
      give));
  struct stat st;
  ASSERT_EQ(stat(t("locked/ro").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_FALSE(exists(t("free")));
  chmod(t("sealed").c_str(), 0755);
  EXPECT_TRUE(exists(t("sealed/inner")));
}

// On a file system other than the disk, with real paths: a link is removed
// itself and its target stays, a read-only entry is made writable for its
// removal, and an entry whose removal fails gets its read-only state back.
TEST_F(DeleteTest, OtherFileSystemsRemoveLinksAndRestoreModes) {
  vfs_fs* site = pvx_test::path_fs_open(context_);
  pvx_test::path_fs_add_dir(site, L"t");
  pvx_test::path_fs_add_dir(site, L"t/sub");
  pvx_test::path_fs_add_file(site, L"t/sub/ro", "ro", 0444);
  pvx_test::path_fs_add_dir(site, L"t/stuck");
  pvx_test::path_fs_add_file(site, L"t/stuck/ro", "stays", 0444);
  pvx_test::path_fs_add_dir(site, L"kept");
  pvx_test::path_fs_add_file(site, L"kept/file", "kept");
  pvx_test::path_fs_add_link(site, L"t/to-kept", L"kept");
  pvx_test::path_fs_refuse_removal(site, L"t/stuck/");
  vfs_tree* tree = vfs_fs_read_tree(site, L"t", nullptr);
  ASSERT_NE(tree, nullptr);
  std::vector<std::wstring> errors;
  vfs_delete_job job{};
  job.recurse = 1;
  job.delete_dirs = 1;
  job.wipe_mode = VFS_WIPE_PERMANENT;
  job.user = &errors;
  job.on_error = [](const wchar_t* path, vfs_delete_job* j) {
    static_cast<std::vector<std::wstring>*>(j->user)->push_back(path);
    return 1;
  };
  EXPECT_EQ(vfs_delete_tree_start(site, L"t", tree, &job), 0);
  vfs_tree_free(&tree);
  EXPECT_EQ(errors, (std::vector<std::wstring>{L"t/stuck/ro", L"t/stuck"}));
  EXPECT_FALSE(pvx_test::path_fs_exists(site, L"t/sub"));
  EXPECT_FALSE(pvx_test::path_fs_exists(site, L"t/to-kept"));
  EXPECT_EQ(pvx_test::path_fs_data(site, L"kept/file"), "kept");
  EXPECT_EQ(pvx_test::path_fs_mode(site, L"t/stuck/ro") & 0777, 0444u);
  site->type->release(&site);
}
