// The disk driver on real temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "platform/fsname.h"

using pvx_test::exists;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// Drives the disk driver through its function tables on real files in a temporary folder, and
// checks most results with plain POSIX calls instead of trusting the driver's own answers. The
// fixture creates a context, opens a file system on the folder and tears both down in reverse
// order. A recorder attached as the notify callback collects the announced paths, which tests
// clear between steps and compare in order. Two closing tests need no fixture: one feeds mount
// table text to a parser, the other deletes files by absolute path with and without the trash.
struct Hook {
  std::vector<std::wstring> paths;
  // The driver takes a plain function pointer, so this must be static and finds its object through
  // user, which SetUp points at hook_. Pushing the path copies it into a wstring, so the record
  // does not depend on how long the driver keeps its buffer.
  static void call(vfs_fs*, const wchar_t* path, void* user) {
    static_cast<Hook*>(user)->paths.push_back(path);
  }
};

// gtest builds a new fixture object per test, so each one starts with its own folder and an empty
// hook list. As a member, dir_ is still there when TearDown releases the driver.
class HostTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, which therefore
  // checks fs_ for null.
  void SetUp() override {
    context_ = vfs_context_create(nullptr);
    ASSERT_NE(context_, nullptr);
    fs_ = g_hostFsType.open(context_, nullptr, dir_.wpath().c_str(), 0, nullptr);
    ASSERT_NE(fs_, nullptr);
    // Set on fs_ after the open, so opening the root is not recorded, and calls made through
    // context_->root do not use this setting.
    fs_->notify = Hook::call;
    fs_->notify_user = &hook_;
  }
  void TearDown() override {
    // The file system was opened with the context, so it goes first. Release takes the address of
    // the pointer and leaves it null.
    if (fs_) fs_->type->release(&fs_);
    vfs_context_destroy(&context_);
  }

  // Returns null on failure; otherwise the caller has to close the file. The entry, when given,
  // carries the mode and times that are applied at close.
  vfs_file* open(const std::wstring& path, uint32_t mode, const vfs_entry* entry = nullptr) {
    return fs_->type->open_file(fs_, path.c_str(), mode, entry);
  }
  // Writes the bytes through the driver in one write call; true when the
  // write and the close both succeeded.
  bool create(const std::wstring& path, const std::string& bytes,
              const vfs_entry* entry = nullptr) {
    vfs_file* f = open(path, VFS_MODE_NEW, entry);
    if (!f) return false;
    bool wrote = bytes.empty() || f->ops->write(f, bytes.data(), bytes.size()) == bytes.size();
    // Close runs even after a failed write so that the handle is not leaked. Its result counts as
    // well, because a new file takes the place of an old one only at close.
    bool closed = f->ops->close(&f) == 0;
    return wrote && closed;
  }
  // Keyed by name, so tests do not depend on the order in which the disk returns entries. The
  // count would hide a name that was delivered twice.
  std::map<std::wstring, vfs_entry> list(const wchar_t* path) {
    std::map<std::wstring, vfs_entry> out;
    vfs_finder* finder = fs_->type->find_first(fs_, path);
    // gtest's fatal assertions work only in functions returning void, so a failure is recorded
    // here and the null finder is handled by hand below.
    EXPECT_NE(finder, nullptr);
    if (!finder) return out;
    vfs_entry e;
    while (finder->next(finder, &e) == 0) out[e.name] = e;
    finder->close(&finder);
    EXPECT_EQ(finder, nullptr);
    return out;
  }
  // Names in the folder that the test did not make itself.
  std::vector<std::string> leftovers(const std::string& folder,
                                     const std::vector<std::string>& known) {
    std::vector<std::string> extra;
    // The folder is an absolute path, which the driver does not place below its root. The
    // range-for keeps the temporary map alive for the whole loop.
    for (auto& [name, e] : list(pvx_name_from_native(folder.c_str()).c_str())) {
      (void)e;
      // The known names are host bytes, so the comparison is made in that form. A known name that
      // is missing from the folder is not reported.
      std::string native = pvx_name_to_native(name.c_str());
      if (std::find(known.begin(), known.end(), native) == known.end()) extra.push_back(native);
    }
    return extra;
  }

  TempDir dir_;
  vfs_context* context_ = nullptr;
  vfs_fs* fs_ = nullptr;
  Hook hook_;
};

// The table offers only the va_list form. The result is the driver's own count, which is in
// characters and not in bytes.
int print(vfs_file* f, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = f->ops->vprintf(f, format, args);
  va_end(args);
  return n;
}

void set_mtime_native(const std::string& path, time_t t) {
  // The first element is the access time and the second the modification time. With
  // AT_SYMLINK_NOFOLLOW a link would be stamped itself, not its target. Going round the driver
  // leaves the hook and the modified flag untouched.
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

// An empty expected root stands for refusal. A trailing slash, a doubled slash, "." and ".." are
// folded away, so "//sub/./../sub" below the folder becomes "/sub", while "/" itself must keep its
// slash.
TEST_F(HostTest, OpenNormalisesTheRootAndRefusesWhatIsNoFolder) {
  mkdir(dir_.file("sub").c_str(), 0755);
  write_file(dir_.file("file"), "x");
  struct Case {
    std::string path;
    std::string root;  // "" = refused
  } cases[] = {
      {dir_.path() + "/sub/", dir_.path() + "/sub"},
      {dir_.path() + "//sub/./../sub", dir_.path() + "/sub"},
      {"/", "/"},
      {dir_.path() + "/missing", ""},
      {dir_.path() + "/file", ""},
  };
  for (const Case& c : cases) {
    std::wstring wide = pvx_name_from_native(c.path.c_str());
    vfs_fs* fs = g_hostFsType.open(context_, nullptr, wide.c_str(), 0, nullptr);
    if (c.root.empty()) {
      EXPECT_EQ(fs, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(fs, nullptr) << c.path;
    EXPECT_EQ(pvx_name_to_native(fs->root_path), c.root);
    EXPECT_EQ(fs->stat_layout, VFS_LAYOUT_STAT);
    // The opener holds the one reference, which the release below gives up.
    EXPECT_EQ(fs->ref_count, 1);
    EXPECT_EQ(fs->type->is_read_only(fs), 0);
    EXPECT_EQ(fs->type->release(&fs), 0);
    EXPECT_EQ(fs, nullptr);
  }
  // The context's root is the whole machine: absolute paths as they are.
  EXPECT_STREQ(context_->root->root_path, L"");
  // With an empty root path the full path passes through unchanged. A null entry asks only whether
  // the file exists.
  EXPECT_EQ(context_->root->type->stat(context_->root, dir_.wfile("file").c_str(), nullptr), 0);
}

// Makes one of each kind and reads them back in a single listing, which must describe links
// themselves and not descend into folders.
TEST_F(HostTest, ListingGivesNamesSizesTimesAndLinksAsLinks) {
  write_file(dir_.file("a.txt"), "hello");
  set_mtime_native(dir_.file("a.txt"), 1000000000);
  mkdir(dir_.file("folder").c_str(), 0755);
  write_file(dir_.file("folder/inner"), "12");
  symlink("folder", dir_.file("to-folder").c_str());
  // A listing that followed links could not describe this one, since its target does not exist.
  symlink("missing", dir_.file("dangling").c_str());
  // Backslash, colon and star are ordinary bytes in a POSIX name and must arrive unchanged.
  write_file(dir_.file("back\\slash:star*"), "");

  auto entries = list(L"");
  // Five names were made at the top level; folder/inner does not count. The check is fatal because
  // operator[] below would quietly insert an empty entry for a missing name.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_FALSE(entries.count(L".") || entries.count(L".."));
  const vfs_entry& a = entries[L"a.txt"];
  EXPECT_EQ(a.st.size, 5u);
  EXPECT_EQ(a.st.mtime, 1000000000);
  EXPECT_EQ(a.st.mode & S_IFMT, static_cast<uint32_t>(S_IFREG));
  EXPECT_EQ(entries[L"folder"].st.mode & S_IFMT, static_cast<uint32_t>(S_IFDIR));
  // Folders are listed with size 0, not with the size that stat gives for the directory itself.
  EXPECT_EQ(entries[L"folder"].st.size, 0u);
  EXPECT_EQ(entries[L"to-folder"].st.mode & S_IFMT, static_cast<uint32_t>(S_IFLNK));
  EXPECT_EQ(entries[L"dangling"].st.mode & S_IFMT, static_cast<uint32_t>(S_IFLNK));
  EXPECT_TRUE(entries.count(L"back\\slash:star*"));

  auto inner = list(L"folder");
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[L"inner"].st.size, 2u);
  // A missing folder and a plain file both give a null finder, so neither can be mistaken for an
  // empty folder.
  EXPECT_EQ(fs_->type->find_first(fs_, L"missing"), nullptr);
  EXPECT_EQ(fs_->type->find_first(fs_, L"a.txt"), nullptr);
}

// A listing that breaks off on an error is not a complete listing: the
// network folder of a process that ended while it was being listed fails
// on its next read (EINVAL), which must not pass for the end of the folder.
TEST_F(HostTest, AListingThatBreaksOffIsMarkedFailed) {
  // The pipe controls how long the child lives: it blocks in read until the last write end is
  // closed.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c;
    // The child inherited its own copy of the write end. If it kept it, its read would never see
    // the end of the pipe and the parent would wait forever.
    close(gate[1]);
    (void)!read(gate[0], &c, 1);
    // _exit skips the exit handlers, so the child does not flush copies of the parent's buffered
    // output.
    _exit(0);
  }
  close(gate[0]);
  std::wstring folder = L"/proc/" + std::to_wstring(child) + L"/net";
  // The folder has to be opened while the child is alive; the failure is meant to come from
  // reading it, not from opening it.
  vfs_finder* finder = context_->root->type->find_first(context_->root, folder.c_str());
  ASSERT_NE(finder, nullptr);
  // Closing the last write end lets the child exit, and waitpid then makes sure that it is gone
  // before the first read.
  close(gate[1]);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  vfs_entry e;
  int entries = 0;
  while (finder->next(finder, &e) == 0) entries++;
  // The count alone would look like an empty folder; the failed flag is what tells the two apart.
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(finder->failed, 1u);
  finder->close(&finder);

  // A complete listing is not marked.
  finder = fs_->type->find_first(fs_, L"");
  while (finder->next(finder, &e) == 0) {
  }
  EXPECT_EQ(finder->failed, 0u);
  finder->close(&finder);
}

// Two views of the same links: the driver's stat reports what a link leads to, while vfs_host_stat
// reports the link.
TEST_F(HostTest, StatFollowsLinksButTheListingViewDoesNot) {
  write_file(dir_.file("a.txt"), "hello");
  mkdir(dir_.file("folder").c_str(), 0755);
  symlink("folder", dir_.file("to-folder").c_str());
  symlink("missing", dir_.file("dangling").c_str());

  vfs_entry e;
  ASSERT_EQ(fs_->type->stat(fs_, L"a.txt", &e), 0);
  EXPECT_STREQ(e.name, L"a.txt");
  EXPECT_EQ(e.st.size, 5u);
  // The trailing slash is accepted but does not become part of the returned name.
  ASSERT_EQ(fs_->type->stat(fs_, L"folder/", &e), 0);
  EXPECT_STREQ(e.name, L"folder");
  ASSERT_EQ(fs_->type->stat(fs_, L"to-folder", &e), 0);
  EXPECT_EQ(e.st.mode & S_IFMT, static_cast<uint32_t>(S_IFDIR));
  EXPECT_EQ(vfs_fs_is_dir(fs_, L"to-folder"), 1);
  // With no target to follow, stat falls back to the link itself and succeeds, so a dangling link
  // can still be seen.
  ASSERT_EQ(fs_->type->stat(fs_, L"dangling", &e), 0);
  EXPECT_EQ(e.st.mode & S_IFMT, static_cast<uint32_t>(S_IFLNK));
  EXPECT_NE(fs_->type->stat(fs_, L"missing", &e), 0);
  EXPECT_NE(fs_->type->stat(fs_, L"missing", nullptr), 0);
  EXPECT_EQ(fs_->type->stat(fs_, L"a.txt", nullptr), 0);
  // An absolute path is taken as it is.
  ASSERT_EQ(fs_->type->stat(fs_, L"/", &e), 0);
  // The root has no last path component, so its name is the slash.
  EXPECT_STREQ(e.name, L"/");
  EXPECT_EQ(e.st.mode & S_IFMT, static_cast<uint32_t>(S_IFDIR));

  ASSERT_EQ(vfs_host_stat(dir_.wfile("to-folder").c_str(), &e), 0);
  EXPECT_EQ(e.st.mode & S_IFMT, static_cast<uint32_t>(S_IFLNK));
  EXPECT_STREQ(e.name, L"to-folder");
  EXPECT_EQ(vfs_host_stat(dir_.wfile("missing").c_str(), nullptr), -1);
}

TEST_F(HostTest, MkdirRenameRemoveAndTheirHookCalls) {
  // The last argument becomes the folder's modification time.
  ASSERT_EQ(fs_->type->mkdir(fs_, L"made", 1200000000), 0);
  struct stat s;
  ASSERT_EQ(stat(dir_.file("made").c_str(), &s), 0);
  EXPECT_TRUE(S_ISDIR(s.st_mode));
  EXPECT_EQ(s.st_mtime, 1200000000);
  // An existing folder is an error, and so is a missing parent, which is not created on the way.
  // Neither call reaches the hook, so three calls leave one recorded path.
  EXPECT_EQ(fs_->type->mkdir(fs_, L"made", -1), -1);
  EXPECT_EQ(fs_->type->mkdir(fs_, L"missing/made", -1), -1);
  EXPECT_EQ(hook_.paths, std::vector<std::wstring>({L"made"}));

  hook_.paths.clear();
  write_file(dir_.file("a"), "old a");
  write_file(dir_.file("b"), "old b");
  ASSERT_EQ(fs_->type->rename(fs_, L"a", L"made/c"), 0);
  EXPECT_EQ(read_file(dir_.file("made/c")), "old a");
  // A rename announces both names, the old one first, because both folders change.
  EXPECT_EQ(hook_.paths, std::vector<std::wstring>({L"a", L"made/c"}));

  // An existing target is never replaced: file onto file, file onto folder,
  // folder onto folder.
  hook_.paths.clear();
  mkdir(dir_.file("other").c_str(), 0755);
  // POSIX rename would replace b here without complaint, so the refusal and its EEXIST have to
  // come from the driver.
  EXPECT_EQ(fs_->type->rename(fs_, L"made/c", L"b"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(fs_->type->rename(fs_, L"b", L"other"), -1);
  EXPECT_EQ(fs_->type->rename(fs_, L"other", L"made"), -1);
  EXPECT_EQ(fs_->type->rename(fs_, L"nothing", L"new"), -1);
  EXPECT_EQ(read_file(dir_.file("made/c")), "old a");
  EXPECT_EQ(read_file(dir_.file("b")), "old b");
  EXPECT_TRUE(hook_.paths.empty());

  EXPECT_EQ(fs_->type->remove(fs_, L"made"), -1);  // not empty
  EXPECT_EQ(fs_->type->remove(fs_, L"made/c"), 0);
  EXPECT_EQ(fs_->type->remove(fs_, L"made"), 0);
  EXPECT_EQ(fs_->type->remove(fs_, L"made"), -1);
  EXPECT_FALSE(exists(dir_.file("made")));
  // Four removes were tried; the two that failed, on the full folder and on the one already gone,
  // announce nothing.
  EXPECT_EQ(hook_.paths, std::vector<std::wstring>({L"made/c", L"made"}));
}

TEST_F(HostTest, ReadWriteUpdateAndTheHookOnEveryWrite) {
  vfs_file* f = open(L"new.txt", VFS_MODE_NEW);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(hook_.paths.size(), 1u);  // opened for writing
  EXPECT_EQ(f->ops->write(f, "abc", 3), 3u);
  EXPECT_EQ(f->ops->write(f, "def", 3), 3u);
  // One call for the open and one for each of the two writes.
  EXPECT_EQ(hook_.paths.size(), 3u);
  EXPECT_EQ(f->ops->get_size(f), 6u);
  EXPECT_EQ(f->ops->close(&f), 0);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(read_file(dir_.file("new.txt")), "abcdef");

  // Update in place keeps what is not overwritten.
  f = open(L"new.txt", VFS_MODE_UPDATE);
  ASSERT_NE(f, nullptr);
  // Writing two bytes at offset 2 turns abcdef into abXYef and leaves the position at 4.
  ASSERT_EQ(f->ops->seek(f, 2, 0), 0);
  EXPECT_EQ(f->ops->write(f, "XY", 2), 2u);
  uint64_t pos = 0;
  ASSERT_EQ(f->ops->tell(f, &pos), 0);
  EXPECT_EQ(pos, 4u);
  // 7 is not a valid origin; 0, 1 and 2 count from the start, the position and the end.
  EXPECT_EQ(f->ops->seek(f, 0, 7), -1);
  f->ops->close(&f);
  EXPECT_EQ(read_file(dir_.file("new.txt")), "abXYef");

  hook_.paths.clear();
  f = open(L"new.txt", VFS_MODE_READ_EXISTING);
  ASSERT_NE(f, nullptr);
  // Zeroed so that the two bytes read below are followed by a terminator and can be compared as a
  // string.
  char buffer[16] = {};
  // Two before the end of six bytes is offset 4. Asking for 16 bytes then gives 2, which sets end
  // of file but is no error.
  ASSERT_EQ(f->ops->seek(f, -2, 2), 0);
  EXPECT_EQ(f->ops->read(f, buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "ef");
  EXPECT_NE(f->ops->eof(f), 0);
  EXPECT_EQ(f->ops->error(f), 0);
  f->ops->close(&f);
  EXPECT_TRUE(hook_.paths.empty());

  // Mode 10 replaces the old data.
  ASSERT_TRUE(create(L"new.txt", "z"));
  EXPECT_EQ(read_file(dir_.file("new.txt")), "z");

  mkdir(dir_.file("folder").c_str(), 0755);
  EXPECT_EQ(open(L"missing.txt", VFS_MODE_READ_EXISTING), nullptr);
  EXPECT_EQ(open(L"folder", VFS_MODE_READ_EXISTING), nullptr);
  EXPECT_EQ(open(L"folder", VFS_MODE_NEW), nullptr);
  EXPECT_EQ(open(L"new.txt", VFS_MODE_WRITE), nullptr);  // no such mode
  EXPECT_EQ(open(L"missing/x.txt", VFS_MODE_NEW), nullptr);
  // None of the refused opens above may leave a temporary file behind.
  EXPECT_EQ(leftovers(dir_.path(), {"new.txt", "folder"}), std::vector<std::string>());
}

TEST_F(HostTest, FileOperationsOfAnOpenFile) {
  // The read flag is added so that the same handle can read its text back below.
  vfs_file* f = open(L"t.txt", VFS_MODE_NEW | VFS_MODE_READ);
  ASSERT_NE(f, nullptr);
  // "cafe 42" is 7 characters, and the carriage return and line feed make 9.
  EXPECT_EQ(print(f, L"%ls %d\r\n", L"cafe", 42), 9);
  EXPECT_EQ(print(f, L"l\u00e9ne%d\n", 2), 6);  // written as UTF-8: 7 bytes
  // The two prints put 9 + 7 = 16 bytes in the file, so a size of 18 appends two zero bytes.
  ASSERT_EQ(f->ops->set_size(f, 18), 0);
  EXPECT_EQ(f->ops->get_size(f), 18u);
  ASSERT_EQ(f->ops->seek(f, 0, 0), 0);
  wchar_t line[64];
  ASSERT_NE(f->ops->gets(f, line, 64), nullptr);
  // gets drops the line feed but keeps the carriage return.
  EXPECT_STREQ(line, L"cafe 42\r");
  wchar_t name[64];
  EXPECT_EQ(f->ops->get_name(f, name, 64), 5u);
  EXPECT_STREQ(name, L"t.txt");
  // Three characters cannot hold the name, and the answer is 0 instead of a shortened name.
  EXPECT_EQ(f->ops->get_name(f, name, 3), 0u);
  vfs_entry e;
  ASSERT_EQ(f->ops->stat(f, &e), 0);
  EXPECT_STREQ(e.name, L"t.txt");
  EXPECT_EQ(e.st.size, 18u);
  // Set before the close and checked after it, so closing must not stamp the file with the current
  // time.
  ASSERT_EQ(f->ops->set_time(f, 1300000000), 0);
  EXPECT_EQ(f->ops->close(&f), 0);
  // The literal spells out 17 characters; its own terminating zero is the eighteenth, the second
  // of the two zeros added by set_size.
  EXPECT_EQ(read_file(dir_.file("t.txt")), std::string("cafe 42\r\nl\xC3\xA9ne2\n\0", 18));
  struct stat s;
  ASSERT_EQ(stat(dir_.file("t.txt").c_str(), &s), 0);
  EXPECT_EQ(s.st_mtime, 1300000000);

  // Setting a time marks the file system modified and calls no hook.
  hook_.paths.clear();
  EXPECT_EQ(fs_->type->set_mtime(fs_, L"t.txt", 1400000000), 0);
  ASSERT_EQ(stat(dir_.file("t.txt").c_str(), &s), 0);
  EXPECT_EQ(s.st_mtime, 1400000000);
  EXPECT_EQ(fs_->modified, 1u);
  EXPECT_TRUE(hook_.paths.empty());
  EXPECT_EQ(fs_->type->set_mtime(fs_, L"missing", 1), -1);

  // Attributes are mode bits; the hook hears of them.
  ASSERT_EQ(fs_->type->set_attributes(fs_, L"t.txt", 0444), 0);
  ASSERT_EQ(fs_->type->stat(fs_, L"t.txt", &e), 0);
  EXPECT_EQ(e.st.mode & 0777, 0444u);
  EXPECT_EQ(hook_.paths, std::vector<std::wstring>({L"t.txt"}));
  EXPECT_EQ(fs_->type->set_attributes(fs_, L"missing", 0644), -1);
}

TEST_F(HostTest, TheCreationEntryIsAppliedAtClose) {
  vfs_entry entry = {};
  entry.st.mode = S_IFREG | 0640;
  entry.st.mtime = 1000000000;
  entry.st.atime = 1100000000;
  ASSERT_TRUE(create(L"stamped", "data", &entry));
  struct stat s;
  ASSERT_EQ(stat(dir_.file("stamped").c_str(), &s), 0);
  // The mask 07777 includes the set-id and sticky bits, so a stray one would show.
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  EXPECT_EQ(s.st_mtime, 1000000000);
  // The contents are not read before this, since reading could move the access time.
  EXPECT_EQ(s.st_atime, 1100000000);

  // An entry that knows no permissions (an FTP listing) leaves the mode, and
  // set-id bits never travel.
  entry.st.mode = S_IFREG;
  ASSERT_TRUE(create(L"plain", "data", &entry));
  ASSERT_EQ(stat(dir_.file("plain").c_str(), &s), 0);
  // Without permissions in the entry the exact mode depends on the umask, so the check asks only
  // that the owner can read or write.
  EXPECT_NE(s.st_mode & 0600, 0u);
  entry.st.mode = S_IFREG | S_ISUID | 0755;
  ASSERT_TRUE(create(L"setuid", "data", &entry));
  ASSERT_EQ(stat(dir_.file("setuid").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0755u);
}

TEST_F(HostTest, CreatingOverAFileKeepsTheOldOneUntilTheNewOneIsComplete) {
  write_file(dir_.file("keep"), "old contents");

  // While the new file is written, the old one is still there to read.
  vfs_file* f = open(L"keep", VFS_MODE_NEW);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->ops->write(f, "new", 3), 3u);
  EXPECT_EQ(read_file(dir_.file("keep")), "old contents");
  ASSERT_EQ(f->ops->close(&f), 0);
  EXPECT_EQ(read_file(dir_.file("keep")), "new");

  // A write that the system cuts short (file size limit) fails the file; the
  // old one stays and no partial file is left behind.
  write_file(dir_.file("keep"), "old contents");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write come back short or
  // fail with an error instead.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  f = open(L"keep", VFS_MODE_NEW);
  ASSERT_NE(f, nullptr);
  std::string big(64 * 1024, 'x');
  // Only the soft limit is lowered, because a process without privileges could not raise the hard
  // limit again.
  struct rlimit limit = saved;
  limit.rlim_cur = 4096;
  // The limit holds for the whole process, so it is in force only around the one write. 64 KiB
  // against a limit of 4096 bytes cannot be written in full.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  size_t written = f->ops->write(f, big.data(), big.size());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, old_handler);
  EXPECT_LT(written, big.size());
  EXPECT_NE(f->ops->error(f), 0);
  // Close has to report the earlier failure, since it is the step that would otherwise put the
  // partial file in place of the old one.
  EXPECT_EQ(f->ops->close(&f), -1);
  EXPECT_EQ(read_file(dir_.file("keep")), "old contents");
  EXPECT_EQ(leftovers(dir_.path(), {"keep"}), std::vector<std::string>());

  // Root passes permission checks, so the refusals below would not happen. The checks above have
  // already run.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  // A file that may not be written is not replaced, and a folder that may
  // not be written gets no new file; the old file stays either way.
  chmod(dir_.file("keep").c_str(), 0444);
  // Replacing a file by renaming needs write permission on the folder alone, so the driver must
  // respect the file's own mode separately.
  EXPECT_EQ(open(L"keep", VFS_MODE_NEW), nullptr);
  chmod(dir_.file("keep").c_str(), 0644);
  chmod(dir_.path().c_str(), 0555);
  EXPECT_EQ(open(L"keep", VFS_MODE_NEW), nullptr);
  // Restored so that the temporary folder can be emptied afterwards.
  chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(read_file(dir_.file("keep")), "old contents");
}

TEST_F(HostTest, ReplacingAFileKeepsItsPermissionsAndItsLinks) {
  // An executable stays executable when it is written anew.
  write_file(dir_.file("tool"), "#!/bin/sh\n");
  ASSERT_EQ(chmod(dir_.file("tool").c_str(), 0750), 0);
  // No entry is passed, so the 0750 expected below can come only from the file being replaced.
  ASSERT_TRUE(create(L"tool", "#!/bin/sh\nexit 0\n"));
  struct stat st;
  ASSERT_EQ(stat(dir_.file("tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);

  // Writing through a link writes the file it points to; the link stays.
  write_file(dir_.file("real.txt"), "old");
  ASSERT_EQ(symlink("real.txt", dir_.file("link.txt").c_str()), 0);
  ASSERT_TRUE(create(L"link.txt", "new"));
  // lstat looks at the link itself; stat would follow it and could not tell whether it had been
  // replaced by a plain file.
  ASSERT_EQ(lstat(dir_.file("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir_.file("real.txt")), "new");
  EXPECT_EQ(leftovers(dir_.path(), {"tool", "real.txt", "link.txt"}), std::vector<std::string>());
}

TEST_F(HostTest, ANameThatIsNotUtf8SurvivesEveryOperation) {
  // 0xE9 opens a three-byte UTF-8 sequence, and a dot cannot continue one, so this name is not
  // valid UTF-8.
  const std::string bad("\xE9.txt");
  write_file(dir_.file(bad), "latin-1 name");
  auto entries = list(L"");
  ASSERT_EQ(entries.size(), 1u);
  std::wstring name = entries.begin()->first;
  // The stray byte is carried as 0xDC00 + 0xE9 = 0xDCE9. Valid UTF-8 does not decode to such a
  // lone surrogate, so the way back to the byte is unambiguous.
  EXPECT_EQ(name, std::wstring(L"\xDCE9.txt"));

  vfs_file* f = open(name, VFS_MODE_READ_EXISTING);
  ASSERT_NE(f, nullptr);
  char buffer[32] = {};
  EXPECT_EQ(f->ops->read(f, buffer, sizeof buffer), 12u);
  f->ops->close(&f);
  EXPECT_STREQ(buffer, "latin-1 name");

  std::wstring renamed = L"b" + name;
  ASSERT_EQ(fs_->type->rename(fs_, name.c_str(), renamed.c_str()), 0);
  // Checked with host bytes, so a name that came back as a re-encoded character would be noticed.
  EXPECT_TRUE(exists(dir_.file("b" + bad)));
  vfs_entry e;
  ASSERT_EQ(fs_->type->stat(fs_, renamed.c_str(), &e), 0);
  EXPECT_EQ(std::wstring(e.name), renamed);
  ASSERT_EQ(fs_->type->remove(fs_, renamed.c_str()), 0);
  EXPECT_FALSE(exists(dir_.file("b" + bad)));
}

TEST_F(HostTest, PathsTooLongMissingOrRefusedFail) {
  std::wstring long_name(VFS_MAX_PATH + 10, L'a');
  wchar_t full[VFS_MAX_PATH];
  // Cleared first, so that a value left by an earlier call cannot satisfy the check.
  errno = 0;
  EXPECT_EQ(vfs_host_full_path(fs_, full, long_name.c_str()), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  errno = 0;
  EXPECT_EQ(open(long_name, VFS_MODE_NEW), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_NE(fs_->type->stat(fs_, long_name.c_str(), nullptr), 0);
  EXPECT_EQ(fs_->type->mkdir(fs_, long_name.c_str(), -1), -1);
  EXPECT_EQ(fs_->type->find_first(fs_, long_name.c_str()), nullptr);
  // Fits in wide characters but not as bytes: three bytes each.
  std::wstring wide_name(VFS_MAX_PATH / 2, L'\u20AC');
  errno = 0;
  EXPECT_EQ(open(wide_name, VFS_MODE_NEW), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);

  EXPECT_EQ(open(L"missing/file", VFS_MODE_READ_EXISTING), nullptr);
  EXPECT_EQ(fs_->type->find_first(fs_, L"missing"), nullptr);
  EXPECT_EQ(g_hostFsType.open(context_, nullptr, dir_.wfile("missing").c_str(), 0, nullptr),
            nullptr);

  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  mkdir(dir_.file("closed").c_str(), 0755);
  write_file(dir_.file("closed/secret"), "x");
  write_file(dir_.file("unreadable"), "x");
  chmod(dir_.file("unreadable").c_str(), 0);
  // Closed last, because nothing could be created inside it afterwards.
  chmod(dir_.file("closed").c_str(), 0);
  EXPECT_EQ(fs_->type->find_first(fs_, L"closed"), nullptr);
  EXPECT_EQ(open(L"closed/secret", VFS_MODE_READ_EXISTING), nullptr);
  EXPECT_EQ(open(L"unreadable", VFS_MODE_READ_EXISTING), nullptr);
  EXPECT_EQ(fs_->type->mkdir(fs_, L"closed/sub", -1), -1);
  // Reopened so that its contents can be cleaned up. The unreadable file may stay as it is, since
  // deleting needs permission on the folder only.
  chmod(dir_.file("closed").c_str(), 0755);
}

TEST_F(HostTest, ConsoleFilesAreTheProcessStreams) {
  ASSERT_NE(context_->console_in, nullptr);
  ASSERT_NE(context_->console_out, nullptr);
  // The name is given to the context's root like a path, but it opens the console.
  vfs_file* in = context_->root->type->open_file(context_->root, L"$conin", VFS_MODE_READ, nullptr);
  ASSERT_NE(in, nullptr);
  in->ops->close(&in);
  // Closing a console file leaves the stream open.
  EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
  // Called on a context that already has its console files; console_out must still be set
  // afterwards.
  vfs_console_open(context_);
  EXPECT_NE(context_->console_out, nullptr);
}

TEST_F(HostTest, VolumeQueries) {
  // dirs and files start at 7 so that the zeros expected below prove that the call wrote them.
  uint64_t total = 0, free_bytes = 0, dirs = 7, files = 7;
  ASSERT_EQ(fs_->type->get_disk_space(fs_, &total, &free_bytes, &dirs, &files), 0);
  EXPECT_GT(total, 0u);
  EXPECT_LE(free_bytes, total);
  EXPECT_EQ(dirs, 0u);
  EXPECT_EQ(files, 0u);
  EXPECT_EQ(vfs_host_disk_space(dir_.wfile("missing").c_str(), &total, nullptr), -1);

  wchar_t label[256];
  // Nonzero is success for the label and for the file system type, unlike the 0 of most calls
  // here.
  EXPECT_NE(fs_->type->get_volume_label(fs_, label, 256), 0);
  EXPECT_NE(label[0], 0);
  int index = -1;
  EXPECT_NE(vfs_host_fs_type(dir_.wpath().c_str(), &index), 0);
  // Only the range is checked, because the kind of file system under the temporary folder depends
  // on the machine.
  EXPECT_GE(index, VFS_HOST_FS_UDDFS);
  EXPECT_LE(index, VFS_HOST_FS_OTHER);
}

TEST(HostMounts, TheMountOfAPathAndItsKind) {
  // The number of fields before the lone dash varies, as with shared:1, so the type has to be
  // found after the dash. \040 is an octal escape for a space, and the last line must be passed
  // over.
  const char* mountinfo =
      "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 21 0:25 / /media rw - tmpfs tmpfs rw\n"
      "31 30 11:0 / /media/cd\\040rom ro master:7 - iso9660 /dev/sr0 ro\n"
      "32 21 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
      "33 21 8:18 / /mnt/win rw - ntfs3 /dev/sdb2 rw\n"
      "34 21 8:19 / /mnt/disc rw - udf /dev/sr1 rw\n"
      "35 32 8:20 / /mnt/usb rw - msdos /dev/sdb3 rw\n"
      "garbage line\n";
  // The longest mount point that ends at a path boundary wins. "/media/cd romx" shares its letters
  // with "/media/cd rom" but is not below it, so it belongs to "/media".
  struct Case {
    const char* path;
    const char* mount;
    const char* type;
    int index;
  } cases[] = {
      {"/home/user", "/", "ext4", VFS_HOST_FS_OTHER},
      {"/media/cd rom/dir", "/media/cd rom", "iso9660", VFS_HOST_FS_CDFS},
      {"/media/cd romx", "/media", "tmpfs", VFS_HOST_FS_OTHER},
      {"/mnt/usb", "/mnt/usb", "msdos", VFS_HOST_FS_FAT},  // the later mount hides the first
      {"/mnt/win/a", "/mnt/win", "ntfs3", VFS_HOST_FS_NTFS},
      {"/mnt/disc", "/mnt/disc", "udf", VFS_HOST_FS_UDF},
  };
  for (const Case& c : cases) {
    char mount[256], type[32], source[256];
    ASSERT_EQ(vfs_host_find_mount(mountinfo, c.path, mount, sizeof mount, type, sizeof type, source,
                                  sizeof source),
              1)
        << c.path;
    EXPECT_STREQ(mount, c.mount);
    EXPECT_STREQ(type, c.type);
    EXPECT_EQ(vfs_host_fs_type_index(type), c.index) << c.path;
  }
  EXPECT_EQ(vfs_host_fs_type_index("vfat"), VFS_HOST_FS_FAT32);
  EXPECT_EQ(vfs_host_fs_type_index("ntfs"), VFS_HOST_FS_NTFS);
  // An empty table gives 0, and null buffers of size 0 are accepted.
  EXPECT_EQ(vfs_host_find_mount("", "/x", nullptr, 0, nullptr, 0, nullptr, 0), 0);
}

TEST(HostDelete, RecycleGoesToTheTrashAndPlainDeleteUnlinks) {
  // Both variables point into the temporary folder, so the test does not touch the user's own
  // trash. They stay set for the rest of the process.
  TempDir dir;
  // GIO reads these once, at its first use in the process.
  setenv("HOME", dir.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (dir.path() + "/data").c_str(), 1);
  mkdir((dir.path() + "/data").c_str(), 0700);
  write_file(dir.file("trash me.txt"), "bye");
  ASSERT_EQ(vfs_host_delete(dir.wfile("trash me.txt").c_str(), 1), 0);
  EXPECT_FALSE(exists(dir.file("trash me.txt")));
  EXPECT_EQ(read_file(dir.file("data/Trash/files/trash me.txt")), "bye");
  // The trash keeps a record beside the file under the same name, with the original path
  // percent-encoded: the space becomes %20.
  std::string info = read_file(dir.file("data/Trash/info/trash me.txt.trashinfo"));
  EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
  EXPECT_NE(info.find("Path=" + dir.path() + "/trash%20me.txt"), std::string::npos) << info;
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);

  write_file(dir.file("gone"), "x");
  mkdir(dir.file("empty").c_str(), 0755);
  EXPECT_EQ(vfs_host_delete(dir.wfile("gone").c_str(), 0), 0);
  EXPECT_EQ(vfs_host_delete(dir.wfile("empty").c_str(), 1), 0);  // folders are removed
  EXPECT_FALSE(exists(dir.file("gone")));
  EXPECT_FALSE(exists(dir.file("empty")));
  // A missing file is an error with the trash flag and without it.
  EXPECT_EQ(vfs_host_delete(dir.wfile("gone").c_str(), 1), -1);
  EXPECT_EQ(vfs_host_delete(dir.wfile("gone").c_str(), 0), -1);
}
