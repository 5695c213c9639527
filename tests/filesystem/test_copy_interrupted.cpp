// Copies that end before they are done: a writer killed half way, a file
// that appears under the target's name while the copy runs, the sweep that
// clears the temporary files of dead writers, and what a failed file says:
// the path of the side that failed and why.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/engine_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/midway_child.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_replace.h"
#include "platform/fsname.h"

using pvx_test::exists;
using pvx_test::names_in;
using pvx_test::read_file;
using pvx_test::readable_within;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

std::vector<std::string> temp_names(const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& n : names_in(folder))
    if (n.rfind(".pvx-", 0) == 0) out.push_back(n);
  return out;
}

// A process that runs until its pipe is closed: a live writer's pid.
struct LiveProcess {
  pid_t pid = -1;
  int fds[2] = {-1, -1};
  LiveProcess() {
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[1]);
      char c;
      while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }
    close(fds[0]);
  }
  ~LiveProcess() { end(); }
  void end() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
    if (pid > 0) waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

class InterruptedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir_.file("src").c_str(), 0755);
    mkdir(dir_.file("dst").c_str(), 0755);
    context_ = vfs_context_create(nullptr);
    ASSERT_NE(context_, nullptr);
    src_ = g_hostFsType.open(context_, nullptr, dir_.wfile("src").c_str(), 0, nullptr);
    dst_ = g_hostFsType.open(context_, nullptr, dir_.wfile("dst").c_str(), 0, nullptr);
    ASSERT_TRUE(src_ && dst_);
  }
  void TearDown() override {
    vfs_tree_free(&tree_);
    if (src_) src_->type->release(&src_);
    if (dst_) dst_->type->release(&dst_);
    vfs_context_destroy(&context_);
  }
  std::string src(const std::string& rel = "") {
    return rel.empty() ? dir_.file("src") : dir_.file("src/" + rel);
  }
  std::string dst(const std::string& rel = "") {
    return rel.empty() ? dir_.file("dst") : dir_.file("dst/" + rel);
  }

  int copy(vfs_copy_job* job, vfs_fs* from = nullptr, vfs_fs* to = nullptr) {
    from = from ? from : src_;
    to = to ? to : dst_;
    vfs_tree_free(&tree_);
    tree_ = vfs_fs_read_tree(from, L"", nullptr);
    wchar_t empty[] = L"";
    wchar_t empty2[] = L"";
    vfs_dir source{from, empty}, target{to, empty2};
    return vfs_copy_selection(&target, nullptr, &source, tree_, job, 0);
  }

  TempDir dir_;
  vfs_context* context_ = nullptr;
  vfs_fs* src_ = nullptr;
  vfs_fs* dst_ = nullptr;
  vfs_tree* tree_ = nullptr;
};

TEST_F(InterruptedCopy, AKilledCopyLeavesNoHalfFileAndTheNextWriterSweepsItsRest) {
  write_file(src("big.bin"), std::string(8 << 20, 'x'));
  // Over a new name the file has no name at all while it is written: a
  // killed copy leaves nothing behind.
  pvx_test::MidwayKill killed = pvx_test::KillHalfWay(1, [&](const vfs_copy_options& options) {
    vfs_copy_job job{};
    job.recurse = 1;
    job.options = options;
    copy(&job);
  });
  ASSERT_TRUE(killed.reached) << "the child never got half way";
  ASSERT_TRUE(WIFSIGNALED(killed.status));
  EXPECT_EQ(names_in(dst()), std::vector<std::string>{});

  // Over an old file the new data is written beside it under a hidden
  // name: the old file stays whole, and the half file is the dead writer's
  // temporary file, named for it.
  write_file(dst("big.bin"), "the old data");
  killed = pvx_test::KillHalfWay(1, [&](const vfs_copy_options& options) {
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    job.options = options;
    copy(&job);
  });
  const pid_t child = killed.child;
  ASSERT_TRUE(killed.reached) << "the child never got half way";
  ASSERT_TRUE(WIFSIGNALED(killed.status));
  EXPECT_EQ(read_file(dst("big.bin")), "the old data");
  std::vector<std::string> left = temp_names(dst());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".pvx-" + std::to_string(child) + "-", 0), 0u) << left[0];

  // The next copy that writes beside a file of the folder takes it away;
  // so does one into a folder below that was there before the copy.
  mkdir(dst("deep").c_str(), 0755);
  ASSERT_EQ(link(dst(left[0]).c_str(), dst("deep/" + left[0]).c_str()), 0);
  unlink(src("big.bin").c_str());
  write_file(src("small.txt"), "small");
  write_file(dst("small.txt"), "old small");
  mkdir(src("deep").c_str(), 0755);
  write_file(src("deep/small.txt"), "deep");
  write_file(dst("deep/small.txt"), "old deep");
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  EXPECT_EQ(copy(&job), 1);
  EXPECT_EQ(read_file(dst("small.txt")), "small");
  EXPECT_EQ(read_file(dst("deep/small.txt")), "deep");
  std::vector<std::string> names = names_in(dst());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "deep/", "deep/small.txt", "small.txt"}));
}

// A user without the right to link a descriptor itself still gets every
// new file in place, whole, with its mode and times, and nothing beside it.
TEST_F(InterruptedCopy, AnUnprivilegedCopyPutsItsNewFilesInPlaceToo) {
  write_file(src("a.txt"), "first");
  mkdir(src("sub").c_str(), 0755);
  write_file(src("sub/b.txt"), std::string(100000, 'b'));
  chmod(src("a.txt").c_str(), 0640);
  struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, src("sub/b.txt").c_str(), old_times, 0);
  EXPECT_TRUE(pvx_test::run_unprivileged(
      [&] {
        vfs_copy_job job{};
        job.recurse = 1;
        return copy(&job) == 1;
      },
      {dir_.path(), src(), dst(), src("a.txt"), src("sub"), src("sub/b.txt")}));
  std::vector<std::string> names = names_in(dst());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
  EXPECT_EQ(read_file(dst("a.txt")), "first");
  EXPECT_EQ(read_file(dst("sub/b.txt")), std::string(100000, 'b'));
  struct stat st {};
  ASSERT_EQ(stat(dst("a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(stat(dst("sub/b.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

// The progress of a copy during which someone else makes the target: a
// file, a link to a file of theirs, or a folder.
struct Intruder {
  enum Kind { kFile, kLink, kFolder } kind = kFile;
  std::string path, theirs;
  bool done = false;
  static int progress(uint64_t, uint64_t, uint64_t, void* user) {
    Intruder* i = static_cast<Intruder*>(user);
    if (!i->done) {
      if (i->kind == kFile) write_file(i->path, "theirs");
      if (i->kind == kLink) symlink(i->theirs.c_str(), i->path.c_str());
      if (i->kind == kFolder) mkdir(i->path.c_str(), 0755);
    }
    i->done = true;
    return 1;
  }
  static int error(vfs_fs* fs, const wchar_t* path, vfs_copy_options* o) {
    Intruder* i = static_cast<Intruder*>(o->user);
    i->failed_path = path;
    i->why = vfs_fs_error(fs);
    return 1;
  }
  std::wstring failed_path, why;
};

// The name was free when the copy looked and is taken before the new file
// is linked in: whatever took it stays as it is (a link is not written
// through), the copy of that file fails with the reason, and no temporary
// file is left. In the target folder itself and in a folder the copy made.
TEST_F(InterruptedCopy, AFileThatAppearsUnderTheNameMeanwhileIsNotReplaced) {
  write_file(dir_.file("theirs.txt"), "theirs");
  struct Case {
    const char* what;
    Intruder::Kind kind;
    const char* at;  // the copied file, below src and dst
  } cases[] = {
      {"a file, in the target folder", Intruder::kFile, "big.bin"},
      {"a link to a file, in the target folder", Intruder::kLink, "big.bin"},
      {"a folder, in the target folder", Intruder::kFolder, "big.bin"},
      {"a file, in a folder the copy made", Intruder::kFile, "sub/big.bin"},
      {"a link to a file, in a folder the copy made", Intruder::kLink, "sub/big.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pvx_test::system_bounded("rm -rf '" + src() + "'/* '" + dst() + "'/*");
    mkdir(src("sub").c_str(), 0755);
    write_file(src(c.at), std::string(1 << 20, 'y'));
    Intruder intruder;
    intruder.kind = c.kind;
    intruder.path = dst(c.at);
    intruder.theirs = dir_.file("theirs.txt");
    vfs_copy_job job{};
    job.recurse = 1;
    job.options.buffer_size = 64 * 1024;
    job.options.progress = Intruder::progress;
    job.options.error = Intruder::error;
    job.options.user = &intruder;
    EXPECT_EQ(copy(&job), 0);
    EXPECT_TRUE(intruder.done);
    struct stat st;
    ASSERT_EQ(lstat(dst(c.at).c_str(), &st), 0);
    if (c.kind == Intruder::kFile) EXPECT_EQ(read_file(dst(c.at)), "theirs");
    if (c.kind == Intruder::kLink) EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (c.kind == Intruder::kFolder) EXPECT_TRUE(names_in(dst(c.at)).empty());
    EXPECT_EQ(read_file(dir_.file("theirs.txt")), "theirs");
    EXPECT_TRUE(temp_names(dst()).empty());
    EXPECT_TRUE(temp_names(dst("sub")).empty());
    EXPECT_EQ(intruder.failed_path, pvx_name_from_native(c.at));
    EXPECT_NE(intruder.why.find(L"File exists"), std::wstring::npos) << intruder.why;
  }
}

TEST_F(InterruptedCopy, TheSweepTakesOnlyFilesOfDeadWriters) {
  const std::string folder = dst();
  // A writer that has ended: its pid is free again.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  LiveProcess live;
  ASSERT_GT(live.pid, 0);
  const std::string dead_name = ".pvx-" + std::to_string(gone) + "-abcdefghij";
  const std::string dead_link = ".pvx-" + std::to_string(gone) + "-klmnopqrstl";
  const std::string live_name = ".pvx-" + std::to_string(live.pid) + "-abcdefghij";
  const std::string locked_name = ".pvx-" + std::to_string(gone) + "-0123456789";
  const std::string backup = ".pvx-keep-abcdefghij";  // a user's old data: never swept
  const std::string other = ".pvx-notours";
  for (const std::string& n : {dead_name, live_name, locked_name, backup, other})
    write_file(folder + "/" + n, "half");
  ASSERT_EQ(symlink("x", (folder + "/" + dead_link).c_str()), 0);
  // A writer of another machine or namespace holds its lock.
  int held = open((folder + "/" + locked_name).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirfd, 0);
  EXPECT_EQ(vfs_sweep_dead_temps(dirfd), 2);
  EXPECT_FALSE(exists(folder + "/" + dead_name));
  struct stat st;
  EXPECT_NE(lstat((folder + "/" + dead_link).c_str(), &st), 0);
  for (const std::string& n : {live_name, locked_name, backup, other})
    EXPECT_TRUE(exists(folder + "/" + n)) << n;

  // Once the writer and the holder are gone, their files go too.
  live.end();
  close(held);
  EXPECT_EQ(vfs_sweep_dead_temps(dirfd), 2);
  EXPECT_FALSE(exists(folder + "/" + live_name));
  EXPECT_FALSE(exists(folder + "/" + locked_name));
  EXPECT_TRUE(exists(folder + "/" + backup));
  close(dirfd);
}

// What the error callback was told: which file system, which path, and
// the reason that file system's error text gave.
struct Told {
  std::vector<std::wstring> paths;
  std::vector<vfs_fs*> sides;
  std::vector<std::wstring> reasons;
  static int error(vfs_fs* fs, const wchar_t* path, vfs_copy_options* o) {
    Told* t = static_cast<Told*>(o->user);
    t->paths.push_back(path);
    t->sides.push_back(fs);
    t->reasons.push_back(vfs_fs_error(fs));
    return 1;
  }
  // One failure, of `side` at `path`, whose reason holds `words`.
  bool once(vfs_fs* side, const std::wstring& path, const std::wstring& words) const {
    return paths.size() == 1 && sides[0] == side && paths[0] == path &&
           reasons[0].find(words) != std::wstring::npos;
  }
};

vfs_copy_job telling_job(Told* told) {
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  job.options.buffer_size = 16 * 1024;
  job.options.error = Told::error;
  job.options.user = told;
  return job;
}

std::wstring reason_of(int error) {
  std::string text = strerror(error);
  return std::wstring(text.begin(), text.end());
}

// Each case names the side that failed (its file system and path) and why;
// the permission cases run as an unprivileged user, since root may read and
// write anything.
TEST_F(InterruptedCopy, AFailedFileNamesTheSideThatFailedAndWhy) {
  // A full target: a file size limit gives the writer EFBIG as a full disk
  // gives ENOSPC, without touching the machine's mounts.
  write_file(src("big"), std::string(256 * 1024, 'b'));
  {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {64 * 1024, 64 * 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      Told told;
      vfs_copy_job job = telling_job(&told);
      int result = copy(&job);
      _exit(result == 0 && told.once(dst_, L"big", L"cannot write: " + reason_of(EFBIG)) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "full target";
    EXPECT_FALSE(exists(dst("big")));
    unlink(src("big").c_str());
  }

  // A FIFO among the sources: refused, and said to be one.
  ASSERT_EQ(mkfifo(src("pipe").c_str(), 0644), 0);
  {
    Told told;
    vfs_copy_job job = telling_job(&told);
    EXPECT_EQ(copy(&job), 0);
    EXPECT_TRUE(told.once(src_, L"pipe", L"FIFO"))
        << (told.reasons.empty() ? L"" : told.reasons[0]);
    unlink(src("pipe").c_str());
  }

  // A source folder the user may not read, and a read-only target file in
  // a folder the user may not change.
  mkdir(src("locked").c_str(), 0755);
  write_file(src("locked/inner"), "inner");
  chmod(src("locked").c_str(), 0);
  mkdir(dir_.file("ro").c_str(), 0755);
  mkdir(dir_.file("one").c_str(), 0755);
  write_file(dir_.file("one/a.txt"), "new");
  write_file(dir_.file("ro/a.txt"), "old");
  chmod(dir_.file("ro/a.txt").c_str(), 0444);
  chmod(dir_.file("ro").c_str(), 0555);
  vfs_fs* one = g_hostFsType.open(context_, nullptr, dir_.wfile("one").c_str(), 0, nullptr);
  vfs_fs* ro = g_hostFsType.open(context_, nullptr, dir_.wfile("ro").c_str(), 0, nullptr);
  ASSERT_TRUE(one && ro);
  const std::wstring denied = reason_of(EACCES);
  EXPECT_TRUE(pvx_test::run_unprivileged(
      [&] {
        Told told;
        vfs_copy_job job = telling_job(&told);
        if (copy(&job) != 0 || !told.once(src_, L"locked", denied)) return false;
        Told told2;
        vfs_copy_job job2 = telling_job(&told2);
        return copy(&job2, one, ro) == 0 && told2.once(ro, L"a.txt", L"cannot write: " + denied);
      },
      {dir_.path(), src(), dst(), src("locked"), dir_.file("ro"), dir_.file("ro/a.txt"),
       dir_.file("one"), dir_.file("one/a.txt")}));
  EXPECT_EQ(read_file(dir_.file("ro/a.txt")), "old");
  one->type->release(&one);
  ro->type->release(&ro);
}

}  // namespace
