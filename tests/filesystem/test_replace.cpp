// Replacing disk files under the one rule: what is replaced, what stays,
// for every kind of target, and the writers that use the rule.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_memory.h"
#include "filesystem/vfs_replace.h"
#include "platform/fsname.h"

using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// Names in the folder other than `expected`: temporary or backup files left
// behind.
std::vector<std::string> leftovers(const std::string& folder, std::vector<std::string> expected) {
  std::vector<std::string> extra;
  DIR* d = opendir(folder.c_str());
  if (!d) return {"<unreadable>"};
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool known = false;
    for (const std::string& x : expected) known = known || x == name;
    if (!known) extra.push_back(name);
  }
  closedir(d);
  return extra;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// Replaces `path` through the routine with `data`; `ok` false abandons it.
int replace(const std::string& path, const std::string& data, bool ok = true) {
  vfs_replace r;
  if (vfs_replace_begin(&r, path.c_str(), 0644) != 0) return -1;
  bool written = write(r.fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  return vfs_replace_finish(&r, ok && written);
}

// A FIFO with a reader waiting, so that writing to it does not block.
struct Fifo {
  explicit Fifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0640) == 0) reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~Fifo() {
    if (reader >= 0) close(reader);
  }
  std::string drain() const {
    std::string data;
    char buffer[4096];
    ssize_t n;
    while ((n = read(reader, buffer, sizeof buffer)) > 0)
      data.append(buffer, static_cast<size_t>(n));
    return data;
  }
  int reader = -1;
};

TEST(Replace, ARegularFileIsReplacedWholeWithItsMetadata) {
  TempDir t;
  const std::string file = t.file("notes.txt");
  write_file(file, "old contents");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const bool xattrs = setxattr(file.c_str(), "user.note", "kept", 4, 0) == 0;
  const ino_t before = stat_of(file).st_ino;

  // While the new data is written, the old file is still whole.
  vfs_replace r;
  ASSERT_EQ(vfs_replace_begin(&r, file.c_str(), 0600), 0);
  EXPECT_FALSE(r.in_place);
  ASSERT_EQ(write(r.fd, "new", 3), 3);
  EXPECT_EQ(read_file(file), "old contents");
  ASSERT_EQ(vfs_replace_finish(&r, true), 0);
  EXPECT_EQ(read_file(file), "new");
  struct stat st = stat_of(file);
  EXPECT_NE(st.st_ino, before);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(getxattr(file.c_str(), "user.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }

  // An abandoned or failed replacement leaves the old file and nothing else.
  EXPECT_NE(replace(file, "never", false), 0);
  EXPECT_EQ(read_file(file), "new");
  EXPECT_EQ(leftovers(t.path(), {"notes.txt"}), std::vector<std::string>());

  // A new name is made at once and removed again when the writing fails.
  EXPECT_EQ(replace(t.file("fresh"), "fresh data"), 0);
  EXPECT_EQ(read_file(t.file("fresh")), "fresh data");
  EXPECT_NE(replace(t.file("failed"), "half", false), 0);
  EXPECT_FALSE(pvx_test::exists(t.file("failed")));

  // The name beside the target does not grow with it: a name of 255 bytes.
  const std::string longest = t.file(std::string(255, 'n'));
  write_file(longest, "old");
  EXPECT_EQ(replace(longest, "new"), 0);
  EXPECT_EQ(read_file(longest), "new");
  EXPECT_TRUE(vfs_replace_file(longest.c_str(), "again", 5, 0));
  EXPECT_EQ(read_file(longest), "again");
}

TEST(Replace, FifosAndHardLinksAreWrittenInPlace) {
  TempDir t;
  // A FIFO stays a FIFO: the data goes to its reader.
  const std::string pipe = t.file("pipe");
  Fifo fifo(pipe);
  ASSERT_GE(fifo.reader, 0);
  EXPECT_EQ(replace(pipe, "through the pipe"), 0);
  EXPECT_TRUE(S_ISFIFO(stat_of(pipe).st_mode));
  EXPECT_EQ(stat_of(pipe).st_mode & 0777, 0640u);
  EXPECT_EQ(fifo.drain(), "through the pipe");

  // Every name of a multiply linked file sees the new data: one file still.
  const std::string a = t.file("a"), b = t.file("b");
  write_file(a, "shared old contents");
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(replace(a, "shared new"), 0);
  EXPECT_EQ(read_file(b), "shared new");
  EXPECT_EQ(stat_of(a).st_ino, stat_of(b).st_ino);
  EXPECT_EQ(stat_of(a).st_nlink, 2u);
  // A failed in-place write gets the old data back from its backup.
  EXPECT_NE(replace(b, "cut", false), 0);
  EXPECT_EQ(read_file(a), "shared new");
  EXPECT_EQ(leftovers(t.path(), {"pipe", "a", "b"}), std::vector<std::string>());

  // Through a link: the file it leads to is replaced, the link stays; a
  // link to nothing and a folder are refused.
  write_file(t.file("real"), "old");
  ASSERT_EQ(symlink("real", t.file("link").c_str()), 0);
  EXPECT_EQ(replace(t.file("link"), "new"), 0);
  EXPECT_TRUE(S_ISLNK(stat_of(t.file("link")).st_mode));
  EXPECT_EQ(read_file(t.file("real")), "new");
  ASSERT_EQ(symlink("nowhere", t.file("dangling").c_str()), 0);
  EXPECT_NE(replace(t.file("dangling"), "x"), 0);
  EXPECT_TRUE(S_ISLNK(stat_of(t.file("dangling")).st_mode));
  EXPECT_FALSE(pvx_test::exists(t.file("nowhere")));
  mkdir(t.file("folder").c_str(), 0755);
  errno = 0;
  EXPECT_NE(replace(t.file("folder"), "x"), 0);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(leftovers(t.path(), {"pipe", "a", "b", "real", "link", "dangling", "folder"}),
            std::vector<std::string>());
}

// Owners: root keeps a user's file theirs; a user who may write another
// user's file writes it in place, so that it stays its owner's.
TEST(Replace, TheOwnerStays) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other owners";
  TempDir t;
  chmod(t.path().c_str(), 0777);
  const std::string theirs = t.file("theirs");
  write_file(theirs, "user data");
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 0600), 0);
  EXPECT_EQ(replace(theirs, "root wrote"), 0);
  EXPECT_EQ(stat_of(theirs).st_uid, 65534u);
  EXPECT_EQ(stat_of(theirs).st_gid, 65534u);
  EXPECT_EQ(stat_of(theirs).st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(theirs), "root wrote");

  // A file of root's that everybody may write, replaced by an unprivileged
  // user in a child process.
  const std::string roots = t.file("roots");
  write_file(roots, "root data");
  ASSERT_EQ(chmod(roots.c_str(), 0666), 0);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(replace(roots, "user wrote") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(stat_of(roots).st_uid, 0u);
  EXPECT_EQ(read_file(roots), "user wrote");
  EXPECT_EQ(leftovers(t.path(), {"theirs", "roots"}), std::vector<std::string>());
}

// The writers that replace files follow the rule: the disk copy, the copy
// engine's writes into the disk and the disk driver's new files.
TEST(Replace, WritersKeepFifosLinksAndOwners) {
  TempDir t;
  vfs_context* context = vfs_context_create(nullptr);
  ASSERT_NE(context, nullptr);
  vfs_fs* disk = context->root;
  write_file(t.file("source"), "copied data");
  const std::wstring source = t.wfile("source");

  // The system copy between disk folders.
  {
    Fifo fifo(t.file("pipe"));
    ASSERT_GE(fifo.reader, 0);
    const std::wstring target = t.wfile("pipe");
    EXPECT_EQ(vfs_host_copy_file(target.c_str(), source.c_str(), 0, nullptr, nullptr), 1);
    EXPECT_TRUE(S_ISFIFO(stat_of(t.file("pipe")).st_mode));
    EXPECT_EQ(fifo.drain(), "copied data");
  }
  write_file(t.file("a"), "old");
  ASSERT_EQ(link(t.file("a").c_str(), t.file("b").c_str()), 0);
  const std::wstring a = t.wfile("a");
  EXPECT_EQ(vfs_host_copy_file(a.c_str(), source.c_str(), 0, nullptr, nullptr), 1);
  EXPECT_EQ(read_file(t.file("b")), "copied data");

  // Links are followed, so a target that leads to the source itself is
  // refused: the source keeps its data.
  ASSERT_EQ(symlink("source", t.file("to_source").c_str()), 0);
  ASSERT_EQ(link(t.file("source").c_str(), t.file("same").c_str()), 0);
  for (const char* name : {"to_source", "same", "source"}) {
    const std::wstring target = t.wfile(name);
    EXPECT_EQ(vfs_host_copy_file(target.c_str(), source.c_str(), 0, nullptr, nullptr), 0) << name;
    EXPECT_EQ(read_file(t.file("source")), "copied data");
  }

  // The disk driver's new files (what the copy engine writes into the disk
  // from any other file system).
  write_file(t.file("c"), "old");
  ASSERT_EQ(link(t.file("c").c_str(), t.file("d").c_str()), 0);
  const std::wstring c = t.wfile("c");
  vfs_file* f = disk->type->open_file(disk, c.c_str(), VFS_MODE_NEW, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->ops->write(f, "driver data", 11), 11u);
  ASSERT_EQ(f->ops->close(&f), 0);
  EXPECT_EQ(read_file(t.file("d")), "driver data");
  // An abandoned file changes nothing, even in place.
  f = disk->type->open_file(disk, c.c_str(), VFS_MODE_NEW, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->ops->write(f, "abandoned", 9), 9u);
  EXPECT_EQ(vfs_file_abandon(f), 0);
  EXPECT_NE(f->ops->close(&f), 0);
  EXPECT_EQ(read_file(t.file("d")), "driver data");

  // The engine's copies from another file system into the disk: a hard
  // linked target and a FIFO keep what they are.
  vfs_fs* mem = vfs_memory_open(context, nullptr, L"MEM", 0, nullptr);
  ASSERT_NE(mem, nullptr);
  static const char kMember[] = "from memory";
  vfs_file* m = vfs_memory_add_buffer(mem, L"m", kMember, sizeof kMember - 1);
  ASSERT_NE(m, nullptr);
  m->ops->close(&m);
  EXPECT_NE(vfs_copy_file(disk, mem, nullptr, nullptr, c.c_str(), L"m", nullptr, nullptr), 0);
  EXPECT_EQ(read_file(t.file("d")), "from memory");
  EXPECT_EQ(stat_of(t.file("c")).st_ino, stat_of(t.file("d")).st_ino);
  {
    Fifo fifo(t.file("pipe2"));
    ASSERT_GE(fifo.reader, 0);
    const std::wstring target = t.wfile("pipe2");
    EXPECT_NE(vfs_copy_file(disk, mem, nullptr, nullptr, target.c_str(), L"m", nullptr, nullptr),
              0);
    EXPECT_TRUE(S_ISFIFO(stat_of(t.file("pipe2")).st_mode));
    EXPECT_EQ(fifo.drain(), "from memory");
  }
  mem->type->release(&mem);

  if (geteuid() == 0) {
    write_file(t.file("theirs"), "user data");
    ASSERT_EQ(chown(t.file("theirs").c_str(), 65534, 65534), 0);
    const std::wstring theirs = t.wfile("theirs");
    EXPECT_EQ(vfs_host_copy_file(theirs.c_str(), source.c_str(), 0, nullptr, nullptr), 1);
    EXPECT_EQ(stat_of(t.file("theirs")).st_uid, 65534u);
    EXPECT_EQ(read_file(t.file("theirs")), "copied data");
  }
  EXPECT_EQ(leftovers(t.path(), {"source", "pipe", "pipe2", "a", "b", "to_source", "same", "c", "d",
                                 "theirs"}),
            std::vector<std::string>());
  vfs_context_destroy(&context);
}

}  // namespace
