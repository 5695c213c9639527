// Packs that do not finish leave nothing: a pack killed half way leaves no
// half archive under its name, a pack that runs out of room is given up
// whole and says what failed, and packs of folders with symbolic links or
// of files that change while they are packed either store what is there or
// fail whole (checked with GNU tar and xorriso).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_drivers.h"
#include "archive/archive_pack.h"
#include "archive/dsk_fs.h"
#include "archive/iso_fs.h"
#include "archive/tar_fs.h"
#include "archive/zip_fs.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/midway_child.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_copy.h"
#include "platform/fsname.h"

using pvx_test::exists;
using pvx_test::names_in;
using pvx_test::read_file;
using pvx_test::readable_within;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// What the error callback was told.
struct Told {
  vfs_fs* fs = nullptr;
  std::wstring path, reason;
  int count = 0;
  static int error(vfs_fs* fs, const wchar_t* path, vfs_copy_options* o) {
    Told* t = static_cast<Told*>(o->user);
    if (t->count++ == 0) {
      t->fs = fs;
      t->path = path;
      t->reason = vfs_fs_error(fs);
    }
    return 1;
  }
};

class PackSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    mkdir(dir.file("src").c_str(), 0755);
    mkdir(dir.file("out").c_str(), 0755);
    context = vfs_context_create(nullptr);
    ASSERT_NE(nullptr, context);
    archive_register_drivers();
  }
  void TearDown() override { vfs_context_destroy(&context); }

  std::string src(const std::string& rel) { return dir.file("src/" + rel); }
  std::string out(const std::string& rel = "") {
    return rel.empty() ? dir.file("out") : dir.file("out/" + rel);
  }

  // A new archive at out/<name>, by its kind.
  vfs_fs* open_archive(const std::string& kind, const std::string& name, intptr_t option = 0) {
    static vfs_pack_options options{};
    options = vfs_pack_options{};
    options.compression_level = 6;
    options.option = option;
    const std::wstring path = pvx_name_from_native(out(name).c_str());
    if (kind == "tar")
      return g_tarFsType.open(context, nullptr, path.c_str(), VFS_MODE_NEW, nullptr);
    if (kind == "zip")
      return g_zipFsType.open(context, nullptr, path.c_str(), VFS_MODE_NEW, &options);
    if (kind == "iso") return iso_fs_open(context, nullptr, path.c_str(), VFS_MODE_NEW, &options);
    return dsk_fs_open(context, nullptr, path.c_str(), VFS_MODE_NEW, &options);
  }

  // Packs the whole of src into the archive as the runner does: through
  // the driver's pack operation where it has one, else the copy engine.
  int pack(vfs_fs* archive, vfs_copy_job* job) {
    vfs_fs* disk = context->root;
    const std::wstring from = dir.wfile("src");
    vfs_tree* tree = vfs_fs_read_tree(disk, from.c_str(), nullptr);
    if (!tree) return 0;
    int result;
    if (archive->type->pack) {
      result = archive->type->pack(archive, disk, from.c_str(), tree, job);
    } else {
      std::vector<wchar_t> source_path(from.begin(), from.end());
      source_path.push_back(0);
      wchar_t root[] = L"";
      vfs_dir source{disk, source_path.data()}, target{archive, root};
      result = vfs_copy_selection(&target, nullptr, &source, tree, job, 0);
    }
    vfs_tree_free(&tree);
    return result;
  }

  // The runner's end of a pack: a failed one is given up, then released.
  void finish(vfs_fs* archive, bool ok) {
    if (!ok) EXPECT_EQ(0, archive_pack_abandon(archive));
    archive->type->release(&archive);
  }

  TempDir dir;
  vfs_context* context = nullptr;
};

TEST_F(PackSafety, AKilledPackLeavesNoHalfArchiveAndTheNextPackWritesAWholeOne) {
  write_file(src("big.bin"), std::string(8 << 20, 'p'));
  write_file(src("small.txt"), "small");
  for (const char* kind : {"tar", "zip", "iso"}) {
    SCOPED_TRACE(kind);
    const std::string folder = out(kind);
    mkdir(folder.c_str(), 0755);
    const std::string name = std::string(kind) + "/packed." + kind;
    const pvx_test::MidwayKill killed =
        pvx_test::KillHalfWay(4u << 20, [&](const vfs_copy_options& options) {
          vfs_fs* archive = open_archive(kind, name);
          if (!archive) _exit(2);
          vfs_copy_job job{};
          job.recurse = 1;
          job.overwrite_all = 1;
          job.options = options;
          pack(archive, &job);
        });
    const pid_t child = killed.child;
    ASSERT_TRUE(killed.reached) << "the child never got half way";
    ASSERT_TRUE(WIFSIGNALED(killed.status));
    // A new archive has no name while it is written: nothing is left of
    // the killed pack, neither under the name nor beside it.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << "of pid " << child;

    vfs_fs* archive = open_archive(kind, name);
    ASSERT_NE(nullptr, archive);
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    EXPECT_EQ(1, pack(archive, &job));
    finish(archive, true);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{std::string("packed.") + kind});
  }
}

// A CPC disk of 178 KB takes no 250 KB file: the pack fails naming the
// member it could not write and why, and no image is left; an old image of
// the name stays as it was.
TEST_F(PackSafety, APackThatRunsOutOfRoomIsGivenUpAndSaysWhy) {
  write_file(src("a.txt"), "first");
  write_file(src("big.bin"), std::string(250 * 1024, 'd'));
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old image" : "a new name");
    if (old) write_file(out("full.dsk"), "the old image");
    vfs_fs* archive = open_archive("dsk", "full.dsk");
    ASSERT_NE(nullptr, archive);
    Told told;
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    job.options.error = Told::error;
    job.options.user = &told;
    EXPECT_EQ(0, pack(archive, &job));
    EXPECT_EQ(1, told.count);
    EXPECT_EQ(archive, told.fs);
    EXPECT_EQ(L"big.bin", told.path);
    EXPECT_NE(std::wstring::npos, told.reason.find(L"no room")) << told.reason;
    finish(archive, false);
    if (old) {
      EXPECT_EQ(names_in(out()), std::vector<std::string>{"full.dsk"});
      EXPECT_EQ(read_file(out("full.dsk")), "the old image");
    } else {
      EXPECT_TRUE(names_in(out()).empty());
    }
  }
}

// A folder with links to a file, to a folder and to nothing: a tar archive
// stores them as links (GNU tar lists and extracts them so); an ISO image,
// which holds no links, stores a link to a file as that file with its whole
// data, and refuses the others whole with the link's name.
TEST_F(PackSafety, PacksOfFoldersWithSymbolicLinks) {
  ASSERT_TRUE(pvx_test::have_tool("tar"));
  ASSERT_TRUE(pvx_test::have_tool("xorriso"));
  const std::string data = "the file the link leads to, longer than the link's text\n";
  write_file(src("file.txt"), data);
  mkdir(src("folder").c_str(), 0755);
  write_file(src("folder/inner.txt"), "inner");
  ASSERT_EQ(symlink("file.txt", src("link_file").c_str()), 0);
  ASSERT_EQ(symlink("folder", src("link_dir").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", src("dangling").c_str()), 0);

  vfs_fs* tar = open_archive("tar", "links.tar");
  ASSERT_NE(nullptr, tar);
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  EXPECT_EQ(1, pack(tar, &job));
  finish(tar, true);
  pvx_test::RunResult listed = run_in(out(), "timeout 60 tar -tvf links.tar");
  ASSERT_EQ(0, listed.status) << listed.err;
  for (const char* line : {"link_file -> file.txt", "link_dir -> folder", "dangling -> nowhere"})
    EXPECT_NE(std::string::npos, listed.out.find(line)) << line << "\n" << listed.out;
  mkdir(out("x").c_str(), 0755);
  ASSERT_EQ(0, run_in(out("x"), "timeout 60 tar -xf ../links.tar").status);
  char text[64] = {};
  ASSERT_GT(readlink(out("x/link_dir").c_str(), text, sizeof text - 1), 0);
  EXPECT_STREQ("folder", text);
  EXPECT_EQ(read_file(out("x/link_file")), data);
  EXPECT_EQ(read_file(out("x/folder/inner.txt")), "inner");

  // ISO: the link to a file alone packs, with the file's whole data.
  unlink(src("link_dir").c_str());
  unlink(src("dangling").c_str());
  vfs_fs* iso = open_archive("iso", "links.iso");
  ASSERT_NE(nullptr, iso);
  EXPECT_EQ(1, pack(iso, &job));
  finish(iso, true);
  pvx_test::RunResult extracted = run_in(
      out(), "timeout 60 xorriso -osirrox on -indev links.iso -extract / iso >/dev/null 2>&1");
  ASSERT_EQ(0, extracted.status) << extracted.err;
  EXPECT_EQ(read_file(out("iso/link_file")), data);
  EXPECT_EQ(read_file(out("iso/file.txt")), data);

  // A link to a folder or to nothing fails the image whole.
  struct Case {
    const char* link;
    const char* to;
    const wchar_t* words;
  } cases[] = {{"link_dir", "folder", L"leads to a folder"},
               {"dangling", "nowhere", L"leads nowhere"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(symlink(c.to, src(c.link).c_str()), 0);
    iso = open_archive("iso", "refused.iso");
    ASSERT_NE(nullptr, iso);
    EXPECT_EQ(0, pack(iso, &job));
    std::wstring why = vfs_fs_error(iso);
    EXPECT_NE(std::wstring::npos, why.find(c.words)) << why;
    EXPECT_NE(std::wstring::npos, why.find(pvx_name_from_native(c.link))) << why;
    finish(iso, false);
    EXPECT_FALSE(exists(out("refused.iso")));
    unlink(src(c.link).c_str());
  }
}

// A file that grows or shrinks between being opened and being packed: the
// writer holds it to the size it announced and fails the pack.
struct Changer {
  std::string path;
  bool grow;
  static int before(vfs_fs*, vfs_fs*, const wchar_t* source, const wchar_t*, uint64_t, void* user) {
    Changer* c = static_cast<Changer*>(user);
    if (std::wstring(source).find(L"changing.bin") != std::wstring::npos) {
      if (c->grow) {
        int fd = open(c->path.c_str(), O_WRONLY | O_APPEND);
        if (fd >= 0) {
          if (write(fd, "more", 4) != 4) _exit(7);
          close(fd);
        }
      } else if (truncate(c->path.c_str(), 100) != 0) {
        _exit(8);
      }
    }
    return 1;
  }
};

TEST_F(PackSafety, AFileThatChangesSizeWhilePackedFailsThePack) {
  for (const char* kind : {"tar", "iso"}) {
    for (bool grow : {true, false}) {
      SCOPED_TRACE(std::string(kind) + (grow ? " growing" : " shrinking"));
      write_file(src("changing.bin"), std::string(50000, 'c'));
      const std::string name = std::string("changed.") + kind;
      vfs_fs* archive = open_archive(kind, name);
      ASSERT_NE(nullptr, archive);
      Changer changer{src("changing.bin"), grow};
      vfs_copy_job job{};
      job.recurse = 1;
      job.overwrite_all = 1;
      job.options.before_copy = Changer::before;
      job.options.user = &changer;
      EXPECT_EQ(0, pack(archive, &job));
      finish(archive, false);
      EXPECT_TRUE(names_in(out()).empty());
    }
  }
}

}  // namespace
