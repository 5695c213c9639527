// The copy and move engine on real temporary folders and the memory file
// system, with overwrite answers, merges, cancels and failing writes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "filesystem/vfs_memory.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/engine_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_delete.h"
#include "platform/fsname.h"

using pvx_test::exists;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

std::string pattern_bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return s;
}

// Everything below a folder, without following links: relative path ->
// "d", "l:<link text>" or "f:<bytes>".
void snapshot(const std::string& root, const std::string& rel,
              std::map<std::string, std::string>* out) {
  DIR* d = opendir((root + rel).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string r = rel + "/" + n, p = root + r;
    struct stat st;
    lstat(p.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      char buf[4096];
      ssize_t k = readlink(p.c_str(), buf, sizeof buf);
      (*out)[r] = "l:" + std::string(buf, k > 0 ? k : 0);
    } else if (S_ISDIR(st.st_mode)) {
      (*out)[r] = "d";
      snapshot(root, r, out);
    } else {
      (*out)[r] = "f:" + read_file(p);
    }
  }
  closedir(d);
}

std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> m;
  snapshot(root, "", &m);
  return m;
}

// Names of leftover temporary files anywhere below a folder.
bool has_temp_files(const std::string& root) {
  for (auto& kv : snapshot(root))
    if (kv.first.find("/.pvx-") != std::string::npos) return true;
  return false;
}

// Callback recorder shared by the tests; the job's user value points here.
struct Recorder {
  std::vector<std::wstring> errors;
  std::vector<std::wstring> removed;
  int progress_calls = 0;
  int cancel_at = -1;        // progress call (from 1) that answers 0
  std::vector<int> answers;  // overwrite answers in turn (last one repeats)
  size_t asked = 0;
  bool remove_sources = false;

  static Recorder* of(void* user) { return static_cast<Recorder*>(user); }
  static int progress(uint64_t, uint64_t, uint64_t, void* user) {
    Recorder* r = of(user);
    return ++r->progress_calls == r->cancel_at ? 0 : 1;
  }
  static int error(vfs_fs*, const wchar_t* path, vfs_copy_options* o) {
    of(o->user)->errors.push_back(path);
    return 1;
  }
  static int after_source(vfs_fs* fs, const wchar_t* path, void* user) {
    Recorder* r = of(user);
    if (!r->remove_sources) return 1;
    r->removed.push_back(path);
    return vfs_delete_one(fs, path, VFS_WIPE_PERMANENT) == 0;
  }
  static int overwrite(vfs_fs*, vfs_fs*, const wchar_t*, const wchar_t*, const vfs_entry*,
                       const vfs_entry*, vfs_copy_job* job) {
    Recorder* r = of(job->options.user);
    int a = r->answers.empty() ? 1 : r->answers[std::min(r->asked, r->answers.size() - 1)];
    r->asked++;
    return a;
  }
};

class CopyTest : public ::testing::Test {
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
    return dir_.file("src") + (rel.empty() ? "" : "/" + rel);
  }
  std::string dst(const std::string& rel = "") {
    return dir_.file("dst") + (rel.empty() ? "" : "/" + rel);
  }

  vfs_copy_job job() {
    vfs_copy_job j{};
    j.recurse = 1;
    j.options.buffer_size = 4096;
    j.options.progress = Recorder::progress;
    j.options.error = Recorder::error;
    j.options.after_source = Recorder::after_source;
    j.options.user = &rec_;
    j.overwrite_prompt = Recorder::overwrite;
    return j;
  }

  // The selection: everything at the top of `fs`'s folder, read recursively.
  const vfs_tree* select(vfs_fs* fs, const wchar_t* folder = L"") {
    vfs_tree_free(&tree_);
    tree_ = vfs_fs_read_tree(fs, folder, nullptr);
    return tree_;
  }

  int copy(vfs_fs* from, vfs_fs* to, vfs_copy_job* j, int rename = 0,
           const wchar_t* new_name = nullptr) {
    wchar_t source_path[] = L"";
    wchar_t target_path[] = L"";
    vfs_dir source{from, source_path}, target{to, target_path};
    return vfs_copy_selection(&target, new_name, &source, select(from), j, rename);
  }

  TempDir dir_;
  vfs_context* context_ = nullptr;
  vfs_fs* src_ = nullptr;
  vfs_fs* dst_ = nullptr;
  vfs_tree* tree_ = nullptr;
  Recorder rec_;
};

TEST_F(CopyTest, CopiesTreeByteForByteKeepingLinksAsLinks) {
  mkdir(dir_.file("outside").c_str(), 0755);
  write_file(dir_.file("outside/keep.txt"), "outside");
  mkdir(src("a").c_str(), 0755);
  mkdir(src("a/b").c_str(), 0755);
  mkdir(src("empty").c_str(), 0755);
  write_file(src("top.bin"), pattern_bytes(100000, 1));
  write_file(src("a/zero"), "");
  write_file(src("a/b/deep.txt"), "deep");
  write_file(src("odd\\name:*?"), "odd");
  symlink((dir_.file("outside")).c_str(), src("a/to_outside").c_str());
  symlink("deep.txt", src("a/b/to_file").c_str());
  chmod(src("top.bin").c_str(), 0640);
  struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  utimensat(AT_FDCWD, src("top.bin").c_str(), times, 0);

  vfs_copy_job j = job();
  EXPECT_EQ(copy(src_, dst_, &j), 1);
  EXPECT_EQ(snapshot(src()), snapshot(dst()));
  EXPECT_TRUE(rec_.errors.empty());
  EXPECT_EQ(j.failures, 0u);

  struct stat st;
  ASSERT_EQ(lstat(dst("a/to_outside").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(dst("top.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_mtime, 1100000000);
  EXPECT_EQ(read_file(dir_.file("outside/keep.txt")), "outside");
  EXPECT_GT(rec_.progress_calls, 100000 / 4096);
}

TEST_F(CopyTest, MovesBetweenFileSystemsAndRenamesWithinOne) {
  mkdir(src("d").c_str(), 0755);
  write_file(src("d/one"), "1");
  write_file(src("two"), pattern_bytes(9000, 2));
  mkdir(dir_.file("outside").c_str(), 0755);
  symlink(dir_.file("outside").c_str(), src("d/link").c_str());
  auto before = snapshot(src());

  rec_.remove_sources = true;
  vfs_copy_job j = job();
  EXPECT_EQ(copy(src_, dst_, &j), 1);
  EXPECT_EQ(snapshot(dst()), before);
  EXPECT_TRUE(snapshot(src()).empty());
  EXPECT_TRUE(exists(dir_.file("outside")));

  // Within one file system a move is a rename: the same inode arrives.
  struct stat st_before, st_after;
  ASSERT_EQ(stat(dst("two").c_str(), &st_before), 0);
  wchar_t source_path[] = L"";
  wchar_t target_path[] = L"d";
  vfs_dir source{dst_, source_path}, target{dst_, target_path};
  vfs_tree* one = vfs_fs_read_tree(dst_, L"", nullptr);
  vfs_tree* sel = vfs_tree_new(VFS_LAYOUT_STAT);
  int32_t i = vfs_tree_find(one, L"two");
  ASSERT_GE(i, 0);
  vfs_tree_add(sel, &one->nodes[i], L"two", -1);
  vfs_tree_free(&one);
  int calls = rec_.progress_calls;
  EXPECT_EQ(vfs_copy_selection(&target, nullptr, &source, sel, &j, 1), 1);
  vfs_tree_free(&sel);
  ASSERT_EQ(stat(dst("d/two").c_str(), &st_after), 0);
  EXPECT_EQ(st_before.st_ino, st_after.st_ino);
  EXPECT_EQ(rec_.progress_calls, calls);
  EXPECT_FALSE(exists(dst("two")));
}

// Overwrite answers: in the selection 0 ends the run, in the tree walk
// (a folder merged onto an existing one) it only skips the file.
TEST_F(CopyTest, OverwriteAnswersAndMerges) {
  struct Case {
    bool in_folder;
    int answer;
    int result;
    const char* first;   // content of the first existing target afterwards
    const char* second;  // the second
  };
  const Case cases[] = {
      {false, 1, 1, "new1", "new2"}, {false, 2, 1, "old1", "old2"}, {false, 0, 0, "old1", "old2"},
      {true, 1, 1, "new1", "new2"},  {true, 2, 1, "old1", "old2"},  {true, 0, 1, "old1", "old2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in_folder) + " answer " + std::to_string(c.answer));
    pvx_test::system_bounded(("rm -rf '" + src() + "'/* '" + dst() + "'/*").c_str());
    std::string base = c.in_folder ? "f/" : "";
    if (c.in_folder) {
      mkdir(src("f").c_str(), 0755);
      mkdir(dst("f").c_str(), 0755);
      write_file(dst("f/mine"), "kept");
    }
    write_file(src(base + "x1"), "new1");
    write_file(src(base + "x2"), "new2");
    write_file(src(base + "x3"), "new3");
    write_file(dst(base + "x1"), "old1");
    write_file(dst(base + "x2"), "old2");
    chmod(dst(base + "x2").c_str(), 0444);  // read-only targets are overwritten too
    rec_ = Recorder();
    rec_.answers = {c.answer};
    vfs_copy_job j = job();
    int result = copy(src_, dst_, &j);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(read_file(dst(base + "x1")), c.first);
    EXPECT_EQ(read_file(dst(base + "x2")), c.second);
    if (c.in_folder || c.answer != 0) {
      EXPECT_EQ(read_file(dst(base + "x3")), "new3");
    }
    if (c.in_folder) {
      EXPECT_EQ(read_file(dst("f/mine")), "kept");
    }
    EXPECT_FALSE(has_temp_files(dst()));
  }
}

TEST_F(CopyTest, SingleFileToNewNameOrIntoExistingFolder) {
  write_file(src("a.txt"), "A");
  mkdir(dst("box").c_str(), 0755);
  vfs_copy_job j = job();
  EXPECT_EQ(copy(src_, dst_, &j, 0, L"renamed.txt"), 1);
  EXPECT_EQ(read_file(dst("renamed.txt")), "A");
  EXPECT_EQ(copy(src_, dst_, &j, 0, L"box"), 1);
  EXPECT_EQ(read_file(dst("box/a.txt")), "A");
}

// A cancel from the progress callback in the middle of a file, through the
// kernel copy (disk to disk) and through the files' own operations (memory
// to disk): the source and the old target stay, nothing partial is left, the
// error callback saw it, and the run is not reported as a success.
TEST_F(CopyTest, CancelMidFileKeepsSourceAndOldTarget) {
  const std::string data = pattern_bytes(64 * 1024, 3);
  write_file(src("big"), data);
  write_file(dst("big"), "old target");
  rec_.cancel_at = 3;
  vfs_copy_job j = job();
  EXPECT_EQ(copy(src_, dst_, &j), 0);
  EXPECT_EQ(read_file(dst("big")), "old target");
  EXPECT_EQ(read_file(src("big")), data);
  EXPECT_EQ(rec_.errors.size(), 1u);
  EXPECT_FALSE(has_temp_files(dst()));

  vfs_fs* mem = vfs_memory_open(context_, nullptr, L"MEM", 0, nullptr);
  char* copy_of_data = static_cast<char*>(malloc(data.size()));
  memcpy(copy_of_data, data.data(), data.size());
  vfs_file* f = vfs_memory_file_open(mem, L"big", copy_of_data, data.size());
  ASSERT_NE(f, nullptr);
  f->ops->close(&f);
  rec_ = Recorder();
  rec_.cancel_at = 3;
  rec_.remove_sources = true;  // a move: the source must survive the cancel
  j = job();
  EXPECT_EQ(copy(mem, dst_, &j), 0);
  EXPECT_EQ(read_file(dst("big")), "old target");
  EXPECT_EQ(rec_.errors.size(), 1u);
  EXPECT_TRUE(rec_.removed.empty());
  EXPECT_EQ(mem->type->stat(mem, L"big", nullptr), 0);
  EXPECT_FALSE(has_temp_files(dst()));
  mem->type->release(&mem);
}

// A write that fails halfway (the file-size limit of a child process): the
// source and the old target survive and the partial target is gone.
TEST_F(CopyTest, FailedWriteLeavesNothingPartial) {
  const std::string data = pattern_bytes(256 * 1024, 4);
  write_file(src("big"), data);
  write_file(src("small"), "small");
  write_file(dst("big"), "old target");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    vfs_copy_job j = job();
    int result = copy(src_, dst_, &j);
    bool saw_error = rec_.errors.size() == 1 && rec_.errors[0].find(L"big") != std::wstring::npos;
    _exit(result == 0 && saw_error && j.failures == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(dst("big")), "old target");
  EXPECT_EQ(read_file(src("big")), data);
  EXPECT_EQ(read_file(dst("small")), "small");  // the run went on
  EXPECT_FALSE(has_temp_files(dst()));
}

TEST_F(CopyTest, StopBeforeTheFirstEntryIsNotASuccess) {
  write_file(src("a"), "a");
  vfs_copy_job j = job();
  j.keep_going = [](vfs_fs*, vfs_copy_job*) { return 0; };
  EXPECT_EQ(copy(src_, dst_, &j), 0);
  EXPECT_FALSE(exists(dst("a")));
}

// The memory file system holds flat named files.
TEST_F(CopyTest, CopiesBetweenDiskAndMemory) {
  vfs_fs* mem = vfs_memory_open(context_, nullptr, L"MEM", 0, nullptr);
  const std::string one = pattern_bytes(30000, 5), two = "second";
  for (auto& [name, bytes] :
       {std::pair<const wchar_t*, std::string>{L"one.bin", one}, {L"two.txt", two}}) {
    char* data = static_cast<char*>(malloc(bytes.size()));
    memcpy(data, bytes.data(), bytes.size());
    vfs_file* f = vfs_memory_file_open(mem, name, data, bytes.size());
    ASSERT_NE(f, nullptr);
    f->ops->close(&f);
  }
  vfs_copy_job j = job();
  EXPECT_EQ(copy(mem, dst_, &j), 1);
  EXPECT_EQ(read_file(dst("one.bin")), one);
  EXPECT_EQ(read_file(dst("two.txt")), two);

  write_file(src("back.bin"), one);
  vfs_fs* mem2 = vfs_memory_open(context_, nullptr, L"MEM2", 0, nullptr);
  j.overwrite_all = 1;
  EXPECT_EQ(copy(src_, mem2, &j), 1);
  vfs_file* f = mem2->type->open_file(mem2, L"back.bin", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(f, nullptr);
  std::string got(one.size() + 10, '\0');
  got.resize(f->ops->read(f, &got[0], got.size()));
  f->ops->close(&f);
  EXPECT_EQ(got, one);
  mem->type->release(&mem);
  mem2->type->release(&mem2);
}

// A driver whose writes fail after a few bytes: the partial member is
// removed and the callbacks see the failure.
vfs_file_ops g_failingOps;
vfs_file* failing_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* e) {
  vfs_file* f = vfs_memory_open_file(fs, path, mode, e);
  if (f && (mode & VFS_MODE_CREATE)) {
    g_failingOps = *f->ops;
    g_failingOps.write = [](vfs_file* file, const void* buffer, size_t count) -> size_t {
      uint64_t pos = 0;
      file->ops->tell(file, &pos);
      if (pos >= 100) return 0;
      size_t n = std::min<size_t>(count, 100 - pos);
      return vfs_member_write(file, buffer, n);
    };
    f->ops = &g_failingOps;
  }
  return f;
}

TEST_F(CopyTest, FailingDriverGetsNoPartialFile) {
  vfs_fs_type failing = g_memoryFsType;
  failing.open_file = failing_open_file;
  vfs_fs* mem = vfs_memory_open(context_, nullptr, L"FAIL", 0, nullptr);
  mem->type = &failing;
  const std::string data = pattern_bytes(5000, 6);
  write_file(src("data"), data);
  vfs_copy_job j = job();
  j.overwrite_all = 1;
  EXPECT_EQ(copy(src_, mem, &j), 0);
  ASSERT_EQ(rec_.errors.size(), 1u);
  EXPECT_EQ(j.failures, 1u);
  EXPECT_NE(mem->type->stat(mem, L"data", nullptr), 0);  // nothing left
  EXPECT_EQ(read_file(src("data")), data);
  mem->type->release(&mem);
}

// Names from another file system that would leave the target folder are
// refused, one by one, and the rest of the run goes on.
TEST_F(CopyTest, RefusesNamesThatLeaveTheTarget) {
  vfs_fs* mem = vfs_memory_open(context_, nullptr, L"MEM", 0, nullptr);
  for (const wchar_t* name : {L"../escape", L"sub/../../escape2", L"/abs", L"fine"}) {
    char* data = static_cast<char*>(malloc(2));
    memcpy(data, "xx", 2);
    vfs_file* f = vfs_memory_file_open(mem, name, data, 2);
    ASSERT_NE(f, nullptr);
    f->ops->close(&f);
  }
  mkdir(dst("inner").c_str(), 0755);
  vfs_copy_job j = job();
  // The tree walk, as used for a folder's contents.
  EXPECT_EQ(vfs_copy_tree_start(dst_, L"inner", mem, L"", select(mem), 0, &j), 1);
  EXPECT_EQ(j.failures, 3u);
  EXPECT_EQ(rec_.errors.size(), 3u);
  EXPECT_EQ(read_file(dst("inner/fine")), "xx");
  EXPECT_FALSE(exists(dst("escape")));
  EXPECT_FALSE(exists(dir_.file("escape")));
  EXPECT_FALSE(exists(dir_.file("escape2")));
  mem->type->release(&mem);
}

}  // namespace

// Files of /proc announce 0 bytes and give their data on reading: a copy,
// with a progress callback or without, holds that data, to the disk and to
// another file system alike.
TEST_F(CopyTest, AFileThatAnnouncesNoSizeIsCopiedWhole) {
  vfs_fs* proc = g_hostFsType.open(context_, nullptr, L"/proc/self", 0, nullptr);
  ASSERT_NE(proc, nullptr);
  vfs_fs* mem = vfs_memory_open(context_, nullptr, L"MEM", 0, nullptr);
  for (bool with_progress : {true, false}) {
    SCOPED_TRACE(with_progress);
    vfs_copy_options o{};
    o.progress = with_progress ? Recorder::progress : nullptr;
    o.user = &rec_;
    ASSERT_EQ(vfs_copy_file_by_path(dst_, proc, L"status", L"status", nullptr, &o), 1);
    EXPECT_NE(read_file(dst("status")).find("Name:"), std::string::npos);
    ASSERT_EQ(vfs_copy_file_by_path(mem, proc, L"status", L"status", nullptr, &o), 1);
    vfs_file* f = mem->type->open_file(mem, L"status", VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(f, nullptr);
    std::string got(4096, '\0');
    got.resize(f->ops->read(f, &got[0], got.size()));
    f->ops->close(&f);
    EXPECT_NE(got.find("Name:"), std::string::npos);
  }
  mem->type->release(&mem);
  proc->type->release(&proc);
}

// A disk file of several buffers and an odd tail, copied between disk folders
// (where the data may go through a buffer of the engine's own rather than
// the kernel's copy): the copy is whole for every chunk size, progress comes
// once a chunk and at the end and adds up to the file, and a cancel in the
// middle leaves the old target and no partial file.
TEST_F(CopyTest, ALargeDiskFileCopiesWholeWithProgressByChunk) {
  const size_t size = (5u << 19) + 4097;  // two and a half MiB and a bit
  const std::string data = pattern_bytes(size, 9);
  write_file(src("large"), data);
  struct Seen {
    int calls = 0;
    uint64_t sum = 0, last_done = 0, stop_at = 0;
    static int progress(uint64_t chunk, uint64_t done, uint64_t, void* user) {
      Seen* s = static_cast<Seen*>(user);
      s->calls++;
      s->sum += chunk;
      s->last_done = done;
      return s->stop_at == 0 || done < s->stop_at;
    }
  };
  const struct {
    uint64_t chunk;
    int calls;
  } cases[] = {{64 * 1024, static_cast<int>((size + 65535) / 65536)}, {8 << 20, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    Seen seen;
    ASSERT_EQ(vfs_host_copy_file(dir_.wfile("dst/large").c_str(), dir_.wfile("src/large").c_str(),
                                 c.chunk, Seen::progress, &seen),
              1);
    EXPECT_EQ(read_file(dst("large")), data);
    EXPECT_EQ(seen.calls, c.calls);
    EXPECT_EQ(seen.sum, size);
    EXPECT_EQ(seen.last_done, size);
  }
  write_file(dst("large"), "old target");
  Seen stopping;
  stopping.stop_at = 1 << 20;
  EXPECT_EQ(vfs_host_copy_file(dir_.wfile("dst/large").c_str(), dir_.wfile("src/large").c_str(),
                               64 * 1024, Seen::progress, &stopping),
            0);
  EXPECT_EQ(stopping.last_done, 1u << 20);
  EXPECT_EQ(read_file(dst("large")), "old target");
  EXPECT_FALSE(has_temp_files(dst()));
}

// Moving a file onto itself through another view of its folder (a second
// file system on the same folder, a path through a link, another hard link
// of the file) is refused before anything is written, as cp refuses it:
// the only copy survives, the error says why, and the run is no success.
TEST_F(CopyTest, AFileIsNeverCopiedOrMovedOntoItself) {
  symlink(src().c_str(), dir_.file("view").c_str());
  struct Case {
    const char* what;
    std::string root;  // the target file system's folder
    bool hard_link;    // the target name is another link of the file
    bool file_link;    // the target name is a symbolic link to the file
  } cases[] = {
      {"the same folder twice", src(), false, false},
      {"through a link to the folder", dir_.file("view"), false, false},
      {"another hard link", dst(), true, false},
      {"a symbolic link to the file", dst(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec_ = Recorder();
    rec_.remove_sources = true;
    const std::string data = pattern_bytes(5000, 9);
    write_file(src("f"), data);
    if (c.hard_link) {
      ASSERT_EQ(link(src("f").c_str(), dst("f").c_str()), 0);
    }
    if (c.file_link) {
      ASSERT_EQ(symlink(src("f").c_str(), dst("f").c_str()), 0);
    }
    vfs_fs* target = g_hostFsType.open(context_, nullptr,
                                       pvx_name_from_native(c.root.c_str()).c_str(), 0, nullptr);
    ASSERT_NE(target, nullptr);
    vfs_copy_job j = job();
    j.overwrite_all = 1;
    EXPECT_EQ(copy(src_, target, &j), 0);
    EXPECT_EQ(read_file(src("f")), data);
    EXPECT_EQ(j.failures, 1u);
    ASSERT_EQ(rec_.errors.size(), 1u);
    EXPECT_TRUE(rec_.removed.empty());
    EXPECT_NE(std::wstring(vfs_fs_error(src_)).find(L"are the same file"), std::wstring::npos);
    // One file by path, as a pane's single-file copy does.
    EXPECT_EQ(vfs_copy_file_by_path(target, src_, L"f", L"f", nullptr, nullptr), 0);
    EXPECT_EQ(read_file(src("f")), data);
    EXPECT_FALSE(has_temp_files(src()));
    target->type->release(&target);
    unlink(dst("f").c_str());
  }
}

// A tree as deep as a user can make it on the disk (1,000 levels) copies
// and deletes: no level of the walks holds a fixed path buffer.
TEST_F(CopyTest, AThousandLevelTreeCopiesAndDeletes) {
  std::string path = src();
  for (int level = 0; level < 1000; ++level) {
    path += "/d";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << level;
  }
  write_file(path + "/bottom", "deep down");
  vfs_copy_job j = job();
  ASSERT_EQ(copy(src_, dst_, &j), 1);
  EXPECT_EQ(read_file(dst() + path.substr(src().size()) + "/bottom"), "deep down");
  EXPECT_EQ(vfs_delete_path(dst_, L"", 1, VFS_WIPE_PERMANENT, 1), 1);
  EXPECT_TRUE(snapshot(dst()).empty());
  // And as a move: every level is removed from the source once copied.
  rec_.remove_sources = true;
  j = job();
  ASSERT_EQ(copy(src_, dst_, &j), 1);
  EXPECT_TRUE(snapshot(src()).empty());
  EXPECT_EQ(read_file(dst() + path.substr(src().size()) + "/bottom"), "deep down");
}

// Folders swapped for links to somewhere else while a copy runs, on the
// target side and on the source side: the walk holds both folders by their
// descriptors, so nothing is written outside the target and nothing is
// read from outside the source.
TEST_F(CopyTest, FoldersSwappedForLinksMidRunLeadNowhere) {
  mkdir(dir_.file("outside").c_str(), 0755);
  mkdir(dir_.file("secret").c_str(), 0755);
  write_file(dir_.file("secret/x"), "secret");
  mkdir(src("d").c_str(), 0755);
  write_file(src("d/x"), "x");
  write_file(src("d/y"), "y");
  struct Swap {
    std::string folder, aside, elsewhere;
    bool done = false;
  };
  for (bool target_side : {true, false}) {
    SCOPED_TRACE(target_side);
    Swap swap = target_side ? Swap{dst("d"), dst("d.real"), dir_.file("outside")}
                            : Swap{src("d"), src("d.real"), dir_.file("secret")};
    vfs_copy_job j = job();
    j.options.user = &swap;
    j.options.progress = nullptr;
    j.options.error = nullptr;
    j.options.after_source = nullptr;
    j.options.before_copy = [](vfs_fs*, vfs_fs*, const wchar_t*, const wchar_t*, uint64_t,
                               void* user) {
      Swap* s = static_cast<Swap*>(user);
      if (!s->done) {
        s->done = true;
        rename(s->folder.c_str(), s->aside.c_str());
        symlink(s->elsewhere.c_str(), s->folder.c_str());
      }
      return 1;
    };
    EXPECT_EQ(copy(src_, dst_, &j), 1);
    ASSERT_TRUE(swap.done);
    EXPECT_TRUE(snapshot(dir_.file("outside")).empty());
    EXPECT_EQ(read_file(dir_.file("secret/x")), "secret");
    const std::string copied = target_side ? dst("d.real") : dst("d");
    EXPECT_EQ(read_file(copied + "/x"), "x");
    EXPECT_EQ(read_file(copied + "/y"), "y");
    if (!target_side) {
      unlink(src("d").c_str());
      rename(src("d.real").c_str(), src("d").c_str());
    }
    unlink(dst("d").c_str());
    vfs_delete_path(dst_, L"", 1, VFS_WIPE_PERMANENT, 1);
  }
}

// Copied folders keep their permission bits, given once their contents are
// in (a read-only folder is filled first); a target path that is too long
// makes no folder at all.
TEST_F(CopyTest, FoldersKeepTheirModesAndLongPathsMakeNothing) {
  mkdir(src("private").c_str(), 0700);
  write_file(src("private/p"), "p");
  mkdir(src("ro").c_str(), 0755);
  write_file(src("ro/r"), "r");
  chmod(src("private").c_str(), 0700);
  chmod(src("ro").c_str(), 0555);
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, src("ro").c_str(), old_times, 0), 0);
  // What a pane told of a change would list: each folder as it was when it
  // was last told.
  struct Seen {
    std::string root;
    std::map<std::wstring, struct stat> folders;
    static void call(vfs_fs*, const wchar_t* path, void* user) {
      Seen* seen = static_cast<Seen*>(user);
      struct stat st;
      const std::string native = seen->root + "/" + pvx_name_to_native(path);
      if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) seen->folders[path] = st;
    }
  } seen{dst(), {}};
  dst_->notify = Seen::call;
  dst_->notify_user = &seen;
  vfs_copy_job j = job();
  ASSERT_EQ(copy(src_, dst_, &j), 1);
  dst_->notify = nullptr;
  struct stat st;
  ASSERT_EQ(stat(dst("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(dst("ro").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0555u);
  EXPECT_EQ(st.st_mtime, 1000000000);
  ASSERT_EQ(seen.folders.count(L"private"), 1u);
  EXPECT_EQ(seen.folders[L"private"].st_mode & 0777, 0700u);
  ASSERT_EQ(seen.folders.count(L"ro"), 1u);
  EXPECT_EQ(seen.folders[L"ro"].st_mode & 0777, 0555u);
  EXPECT_EQ(seen.folders[L"ro"].st_mtime, 1000000000);
  EXPECT_EQ(read_file(dst("ro/r")), "r");
  chmod(dst("ro").c_str(), 0755);
  chmod(src("ro").c_str(), 0755);

  // A new name of 35 nested folders that together pass the kernel's path
  // limit (in bytes: two for each character).
  const std::wstring level(60, L'\u00e9');
  std::wstring long_name;
  for (int i = 0; i < 35; ++i) long_name += level + L"/";
  long_name += L"copy";
  j = job();
  wchar_t root[] = L"";
  vfs_dir source{src_, root}, target{dst_, root};
  vfs_tree* sel = vfs_tree_new(VFS_LAYOUT_STAT);
  vfs_tree* all = vfs_fs_read_tree(src_, L"", nullptr);
  int32_t i = vfs_tree_find(all, L"private");
  vfs_tree_add(sel, &all->nodes[i], L"private", -1);
  vfs_tree_free(&all);
  vfs_tree* listed = vfs_fs_read_tree(src_, L"", sel);
  vfs_tree_free(&sel);
  EXPECT_EQ(vfs_copy_selection(&target, long_name.c_str(), &source, listed, &j, 0), 0);
  vfs_tree_free(&listed);
  EXPECT_EQ(rec_.errors.size(), 1u);
  const std::string first = dst(pvx_name_to_native(level.c_str()));
  EXPECT_FALSE(exists(first));
  EXPECT_EQ(vfs_mkdir_path(dst_, long_name.c_str(), -1), 0);
  EXPECT_FALSE(exists(first));
}

std::string g_latePath;

// What a move could not copy stays at its source: a folder that cannot be
// listed is a failure (never an empty folder reported as copied), and a
// source folder that cannot be removed after its contents moved reaches the
// error callback.
TEST_F(CopyTest, AMoveNeverRemovesWhatItCouldNotCopy) {
  mkdir(src("sealed").c_str(), 0755);
  write_file(src("sealed/inner"), "unseen");
  chmod(src("sealed").c_str(), 0);
  mkdir(src("open").c_str(), 0755);
  write_file(src("open/f"), "f");
  chmod(dir_.path().c_str(), 0755);
  g_latePath = src("open/late");
  vfs_fs* sfs = src_;
  vfs_fs* tfs = dst_;
  ASSERT_TRUE(pvx_test::run_unprivileged(
      [&] {
        vfs_tree* tree = vfs_fs_read_tree(sfs, L"", nullptr);
        if (!tree) return false;
        Recorder rec;
        rec.remove_sources = true;
        vfs_copy_job j = job();
        j.options.user = &rec;
        // A file that arrives in the source folder once it was listed.
        j.options.before_copy = [](vfs_fs*, vfs_fs*, const wchar_t* path, const wchar_t*, uint64_t,
                                   void*) {
          if (std::wstring(path) == L"open/f") write_file(g_latePath, "late");
          return 1;
        };
        wchar_t root[] = L"";
        vfs_dir source{sfs, root}, target{tfs, root};
        int result = vfs_copy_selection(&target, nullptr, &source, tree, &j, 0);
        vfs_tree_free(&tree);
        std::sort(rec.errors.begin(), rec.errors.end());
        return result == 0 && j.failures == 2 &&
               rec.errors == std::vector<std::wstring>{L"open", L"sealed"} &&
               rec.removed == std::vector<std::wstring>{L"open/f", L"open"};
      },
      {dir_.path(), src(), dst(), src("sealed"), src("sealed/inner"), src("open"), src("open/f")}));
  chmod(src("sealed").c_str(), 0755);
  EXPECT_EQ(read_file(src("sealed/inner")), "unseen");
  EXPECT_EQ(read_file(src("open/late")), "late");
  EXPECT_EQ(read_file(dst("open/f")), "f");
}

// Between file systems other than the disk, with real paths: an existing
// target is asked about (answers 1 overwrite, 2 skip), a read-only target is
// made writable before it is replaced, and entries in the link mode are
// taken as links: a link to a file gives that file's data, a link to a
// folder is refused and never entered.
TEST_F(CopyTest, OtherFileSystemsWithPathsAndLinks) {
  vfs_fs* site = pvx_test::path_fs_open(context_);
  vfs_fs* other = pvx_test::path_fs_open(context_);
  pvx_test::path_fs_add_dir(site, L"docs");
  pvx_test::path_fs_add_file(site, L"docs/a.txt", "new a");
  pvx_test::path_fs_add_file(site, L"docs/b.txt", "new b");
  pvx_test::path_fs_add_file(site, L"docs/c.txt", "new c");
  pvx_test::path_fs_add_dir(site, L"elsewhere");
  pvx_test::path_fs_add_file(site, L"elsewhere/secret", "not to be walked");
  pvx_test::path_fs_add_link(site, L"docs/to-a", L"docs/a.txt");
  pvx_test::path_fs_add_link(site, L"docs/to-folder", L"elsewhere");
  pvx_test::path_fs_add_dir(other, L"docs");
  pvx_test::path_fs_add_file(other, L"docs/a.txt", "old a");
  pvx_test::path_fs_add_file(other, L"docs/b.txt", "old b", 0444);

  vfs_tree* all = vfs_fs_read_tree(site, L"", nullptr);
  vfs_tree* sel = vfs_tree_new(VFS_LAYOUT_STAT);
  vfs_tree_add(sel, &all->nodes[vfs_tree_find(all, L"docs")], L"docs", -1);
  vfs_tree_free(&all);
  vfs_tree* listed = vfs_fs_read_tree(site, L"", sel);
  vfs_tree_free(&sel);
  wchar_t root[] = L"";
  vfs_dir source{site, root}, target{other, root};

  for (vfs_fs* to : {other, dst_}) {
    SCOPED_TRACE(to == other ? "to another site" : "to the disk");
    rec_ = Recorder();
    rec_.answers = {2, 1};  // a.txt skipped, b.txt overwritten
    if (to == dst_) {
      mkdir(dst("docs").c_str(), 0755);
      write_file(dst("docs/a.txt"), "old a");
      write_file(dst("docs/b.txt"), "old b");
      chmod(dst("docs/b.txt").c_str(), 0444);
    }
    vfs_dir into{to, root};
    vfs_copy_job j = job();
    EXPECT_EQ(vfs_copy_selection(to == other ? &target : &into, nullptr, &source, listed, &j, 0),
              0);
    EXPECT_EQ(rec_.asked, 2u);
    EXPECT_EQ(j.failures, 1u);  // the link to a folder
    ASSERT_EQ(rec_.errors.size(), 1u);
    EXPECT_EQ(rec_.errors[0], L"docs/to-folder");
    if (to == other) {
      EXPECT_EQ(pvx_test::path_fs_data(other, L"docs/a.txt"), "old a");
      EXPECT_EQ(pvx_test::path_fs_data(other, L"docs/b.txt"), "new b");
      EXPECT_EQ(pvx_test::path_fs_data(other, L"docs/c.txt"), "new c");
      EXPECT_EQ(pvx_test::path_fs_data(other, L"docs/to-a"), "new a");
      EXPECT_FALSE(pvx_test::path_fs_exists(other, L"docs/to-folder"));
      EXPECT_FALSE(pvx_test::path_fs_exists(other, L"docs/to-folder/secret"));
    } else {
      EXPECT_EQ(read_file(dst("docs/a.txt")), "old a");
      EXPECT_EQ(read_file(dst("docs/b.txt")), "new b");
      EXPECT_EQ(read_file(dst("docs/to-a")), "new a");
      EXPECT_FALSE(exists(dst("docs/to-folder")));
    }
  }
  vfs_tree_free(&listed);
  other->type->release(&other);
  site->type->release(&site);
}
