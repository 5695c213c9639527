// The owning holders and the pane's folder object over the disk and over
// small test drivers that count references.
#include "core/fsclasses.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "filesystem/enabled_drivers.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_memory.h"
#include "platform/fsname.h"

namespace {

using pvx_test::TempDir;
using pvx_test::write_file;

// Checks COVFileSystem and the functions around it, first on a real temporary folder and then on a
// driver whose file systems are bare counted objects. make_fs raises g_live, and counted_release
// lowers it when the last reference goes, so a leak shows when TearDown expects zero. The FTP
// functions refuse every offer but count it, which proves whether that driver was asked. SetUp
// installs the context and clears the counters; TearDown takes the drivers out again before the
// context is destroyed.
int g_live = 0;    // file systems of the test driver alive
int g_offers = 0;  // offers to the counting driver
int g_ftp_offers = 0;

// Clears the caller's pointer first, even when other references remain, and returns how many are
// left. With a count of 2, the first call returns 1 and frees nothing; the second closes the held
// file, frees the object and returns 0.
int64_t counted_release(vfs_fs** fs) {
  vfs_fs* f = *fs;
  *fs = nullptr;
  if (!f) return 0;
  if (--f->ref_count > 0) return f->ref_count;
  // Set only by test_open_on_file; file systems from test_open have no file to close.
  vfs_file* file = static_cast<vfs_file*>(f->driver_data);
  if (file) file->ops->close(&file);
  vfs_fs_free(f);
  --g_live;
  return 0;
}
// Succeeds with an empty text, which is the case that LabelFallbackOnANamelessVolume needs.
int empty_label(vfs_fs*, wchar_t* buffer, size_t) {
  buffer[0] = 0;
  return 0;
}
// The new object starts with one reference, which belongs to the caller and has to be given back
// through counted_release. The parent is stored without a reference being taken here. The DOS
// layout sets these file systems apart from the disk, which reports the stat layout.
vfs_fs* make_fs(const vfs_fs_type* type, vfs_context* context, vfs_fs* parent) {
  vfs_fs* fs = vfs_fs_new_bare();
  fs->type = type;
  fs->context = context;
  fs->parent = parent;
  fs->stat_layout = VFS_LAYOUT_DOS;
  ++g_live;
  return fs;
}
// test_open needs the address of the type, and the type is built from test_open. extern makes this
// a mere declaration, since a const object would otherwise need its value here.
extern const vfs_fs_type g_testType;
vfs_fs* test_open(vfs_context* context, vfs_fs* parent, const wchar_t*, uint32_t, void*) {
  ++g_offers;
  return make_fs(&g_testType, context, parent);
}
// Stores the file without raising its reference count, although counted_release later closes it.
// The reference must therefore be added on the way here, which the test of EnterArchiveDirectory
// sees as a count of 2.
vfs_fs* test_open_on_file(vfs_file* file) {
  ++g_offers;
  vfs_fs* fs = make_fs(&g_testType, file->fs->context, file->fs);
  fs->driver_data = file;
  return fs;
}
// Null means that the driver does not take the path; the counter keeps the trace that it was
// asked.
vfs_fs* ftp_open(vfs_context*, vfs_fs*, const wchar_t*, uint32_t, void*) {
  ++g_ftp_offers;
  return nullptr;
}
vfs_fs* ftp_open_on_file(vfs_file*) {
  ++g_ftp_offers;
  return nullptr;
}
vfs_fs_type type_with(vfs_fs* (*open)(vfs_context*, vfs_fs*, const wchar_t*, uint32_t, void*),
                      vfs_fs* (*on_file)(vfs_file*)) {
  vfs_fs_type t;
  // Operations that are not set below stay null, so the tests may use these types only for
  // opening, labels and release.
  std::memset(&t, 0, sizeof t);
  t.name = L"test";
  t.separator = L'\\';
  t.open = open;
  t.open_on_file = on_file;
  t.release = counted_release;
  t.get_volume_label = empty_label;
  return t;
}
const vfs_fs_type g_testType = type_with(test_open, test_open_on_file);
const vfs_fs_type g_ftpType = type_with(ftp_open, ftp_open_on_file);

class FsClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    SetPathSeparatorOption('/');
    mkdir(dir_.file("a").c_str(), 0700);
    write_file(dir_.file("a/file.txt"), "text");
    // The counters are globals and would otherwise carry over from the test before.
    g_live = g_offers = g_ftp_offers = 0;
  }
  void TearDown() override {
    // A null type empties the row again, so that the next test does not find this one's drivers.
    vfs_register_driver(VFS_ROW_FTP, nullptr);
    vfs_register_driver(VFS_ROW_ZIP, nullptr);
    ResetEnabledDrivers();
    // The handles are locals of the test body and already destroyed at this point, so a count
    // above zero is a real leak.
    EXPECT_EQ(g_live, 0) << "every file system was released";
    // The global pointer is cleared before the context goes, so it never points to a destroyed
    // one.
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }
  wxString path(const std::string& name) { return wxString(dir_.wfile(name)); }

  TempDir dir_;
  vfs_context* context_ = nullptr;
};

TEST_F(FsClassesTest, DiskFolderQueriesAndChanges) {
  COVFileSystem folder;
  // A handle that was never opened answers every query with a neutral value; VFS_DRIVER_COUNT lies
  // past the last row and means no driver.
  EXPECT_EQ(folder.GetFsType(), VFS_DRIVER_COUNT);
  EXPECT_EQ(folder.UsesStatLayout(), 0u);
  EXPECT_TRUE(folder.GetPath('/').empty());
  ASSERT_TRUE(folder.OpenUserPath(path("a"), nullptr, false));
  EXPECT_EQ(folder.GetFsType(), VFS_ROW_HOST);
  EXPECT_EQ(folder.UsesStatLayout(), 1u);
  EXPECT_EQ(folder.GetPath('/'), path("a"));
  EXPECT_FALSE(folder.IsTop());
  EXPECT_EQ(folder.MakeItemPath(L"file.txt", true, 0), path("a/file.txt"));
  vfs_entry entry;
  EXPECT_TRUE(folder.StatItem("file.txt", &entry));
  EXPECT_FALSE(folder.StatItem("File.txt", &entry));  // disk names are exact
  EXPECT_TRUE(folder.Rename(path("a/file.txt"), path("a/renamed.txt")));
  EXPECT_TRUE(folder.MakeDirectory(path("a/sub"), -1));
  EXPECT_TRUE(folder.SetFileTime(path("a/renamed.txt"), 1000000000));
  EXPECT_TRUE(pvx_test::exists(dir_.file("a/sub")));
  uint64_t total = 0, free_bytes = 0, dirs = 0, files = 0;
  EXPECT_TRUE(folder.GetDiskSpace(&total, &free_bytes, &dirs, &files));
  EXPECT_GT(total, 0u);
  uint32_t serial = 0;
  EXPECT_TRUE(folder.GetVolumeSerial(&serial));
  EXPECT_FALSE(folder.GetFsName().empty());
  EXPECT_TRUE(folder.IsAccessible());

  COVFileSystem root;
  ASSERT_TRUE(root.OpenRoot());
  EXPECT_TRUE(root.IsTop());
  EXPECT_EQ(root.GetPath('/'), "/");
}

TEST_F(FsClassesTest, UserPathsWithARemainingPart) {
  COVFileSystem folder;
  wxString rest;
  // A file no driver takes remains.
  EXPECT_TRUE(folder.OpenUserPath(path("a/file.txt"), &rest, true));
  EXPECT_EQ(rest, "file.txt");
  // Without leave to keep a remaining part, the same path is refused, and the folder opened by the
  // call before is closed too.
  EXPECT_FALSE(folder.OpenUserPath(path("a/file.txt"), &rest, false));
  EXPECT_EQ(folder.GetHandle(), nullptr);
  // Only the last part may remain: its directory has to exist.
  EXPECT_FALSE(folder.OpenUserPath(path("missing/x"), &rest, true));
}

TEST_F(FsClassesTest, NearestExistingPath) {
  COVFileSystem folder;
  ASSERT_TRUE(folder.OpenUserPath(path("a"), nullptr, false));
  mkdir(dir_.file("a/b").c_str(), 0700);
  mkdir(dir_.file("a/b/c").c_str(), 0700);
  ASSERT_TRUE(StatAndStoreDirectory(&folder, path("a/b/c")));
  EXPECT_EQ(folder.GetRelativePath(), path("a/b/c"));
  // The inner directory goes first because rmdir removes only empty ones. The handle still stores
  // a/b/c, so the search has to climb over a/b to reach a.
  rmdir(dir_.file("a/b/c").c_str());
  rmdir(dir_.file("a/b").c_str());
  EXPECT_EQ(folder.GetNearestExistingPath(), path("a"));
  // Directly below the root nothing is cut.
  wcscpy(folder.GetHandle()->path, L"/pvx-gone-folder-for-test");
  EXPECT_EQ(folder.GetNearestExistingPath(), "/pvx-gone-folder-for-test");
  // Once found unreachable, the folder stays so.
  EXPECT_FALSE(folder.IsAccessible());
  wcscpy(folder.GetHandle()->path, dir_.wfile("a").c_str());
  EXPECT_FALSE(folder.IsAccessible());
  // The other pane's folder on the same disk stays readable, and so does
  // this handle once it opens a folder again.
  COVFileSystem other;
  ASSERT_TRUE(other.OpenUserPath(path("a"), nullptr, false));
  EXPECT_TRUE(other.IsAccessible());
  ASSERT_TRUE(StatAndStoreDirectory(&folder, path("a")));
  EXPECT_TRUE(folder.IsAccessible());
}

TEST_F(FsClassesTest, LabelFallbackOnANamelessVolume) {
  COVFileSystem folder;
  ASSERT_TRUE(folder.OpenWithDriver(context_, &g_testType, "x", nullptr, 5, nullptr));
  // Starts with a text so that the empty result proves the label was written.
  wxString label = "old";
  EXPECT_TRUE(folder.GetVolumeLabel(label, false));
  EXPECT_TRUE(label.empty());
  EXPECT_TRUE(folder.GetVolumeLabel(label, true));
  EXPECT_EQ(label, "<n/a>");
  EXPECT_TRUE(folder.IsAccessible());  // only the disk is probed
  EXPECT_EQ(g_live, 1);
}

TEST_F(FsClassesTest, HandlesMoveCloneAndReplaceWithoutLeaking) {
  // The address is only a marker to compare after the move; nothing here reads through it.
  COVFileSystem a(reinterpret_cast<void*>(0x1));
  a.owner_flag = 1;
  ASSERT_TRUE(a.OpenWithDriver(context_, &g_testType, "x", nullptr, 5, nullptr));
  vfs_fs* fs = a.GetFs();
  // The clone shares the file system, hence the count of 2, but does not take over the owner.
  COVFileSystem* copy = a.Clone();
  EXPECT_EQ(fs->ref_count, 2);
  EXPECT_EQ(copy->owner, nullptr);
  COVFileSystem b;
  ASSERT_TRUE(b.OpenWithDriver(context_, &g_testType, "y", nullptr, 5, nullptr));
  EXPECT_EQ(g_live, 2);
  // b's own handle is replaced: it is closed, not leaked.
  b.MoveFrom(a);
  EXPECT_EQ(g_live, 1);
  EXPECT_EQ(b.GetFs(), fs);
  EXPECT_EQ(b.owner, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(b.owner_flag, 1);
  // The source is left empty, so destroying it later cannot release the file system a second time.
  EXPECT_EQ(a.GetHandle(), nullptr);
  EXPECT_EQ(a.owner, nullptr);
  EXPECT_EQ(a.owner_flag, 0);
  delete copy;
  EXPECT_EQ(fs->ref_count, 1);
  // A file system opened inside the handle's own one keeps its parent.
  ASSERT_TRUE(b.OpenWithDriver(context_, &g_testType, "inner", b.GetFs(), 5, nullptr));
  EXPECT_EQ(g_live, 2);
  EXPECT_EQ(b.GetFs()->parent, fs);
  // The inner file system held the outer one as its parent, so one Close releases both and g_live
  // falls from 2 to 0.
  b.Close();
  EXPECT_EQ(g_live, 0);
}

TEST_F(FsClassesTest, EnterArchiveNeverOffersToFtp) {
  vfs_register_driver(VFS_ROW_FTP, &g_ftpType);
  EnableDriver(&g_ftpType);
  COVFileSystem folder;
  ASSERT_TRUE(folder.OpenUserPath(path("a"), nullptr, false));
  // The FTP driver is the only one added so far, so nothing takes the file and the folder must
  // stay where it was.
  EXPECT_FALSE(EnterArchiveDirectory(&folder, L"file.txt", nullptr, nullptr));
  EXPECT_EQ(folder.GetPath('/'), path("a"));  // unchanged
  vfs_register_driver(VFS_ROW_ZIP, &g_testType);
  EnableDriver(&g_testType);
  // With an open file: the new file system holds the file too.
  vfs_fs* root = context_->root;
  vfs_file* file = root->type->open_file(root, dir_.wfile("a/file.txt").c_str(), 5, nullptr);
  ASSERT_TRUE(file);
  ASSERT_TRUE(EnterArchiveDirectory(&folder, nullptr, nullptr, file));
  // Covers both attempts, the one by name and the one with an open file.
  EXPECT_EQ(g_ftp_offers, 0);
  // One reference belongs to this test, the other to the new file system.
  EXPECT_EQ(file->ref_count, 2);
  EXPECT_EQ(folder.GetRelativePath(), "");
  EXPECT_EQ(folder.GetFs()->type, &g_testType);
  // The path inside the archive is empty, yet this is not the top, because the disk's file system
  // is the parent.
  EXPECT_FALSE(folder.IsTop());
  folder.Close();
  EXPECT_EQ(file->ref_count, 1);
  // Closing the folder gave back only its own reference; the test has to return the one from
  // open_file.
  file->ops->close(&file);
}

TEST_F(FsClassesTest, PathStringsAndScans) {
  wxString drive, dir, name, ext;
  // Only the slash separates directories here, so the backslash stays in the name, and the
  // extension starts at the last dot.
  SplitPathString("/x/a\\b.tar.gz", &drive, &dir, &name, &ext);
  EXPECT_EQ(drive, "");
  EXPECT_EQ(dir, "/x/");
  EXPECT_EQ(name, "a\\b.tar");
  EXPECT_EQ(ext, ".gz");
  EXPECT_EQ(MakePathString("", "/x", "n", "txt", '/'), "/x/n.txt");
  EXPECT_EQ(OemToString("\x81"), wxString(L"\u00fc"));  // CP437 u-umlaut
  COVFileSystem folder;
  ASSERT_TRUE(folder.OpenUserPath(path("a"), nullptr, false));
  EXPECT_EQ(GetFsPathString(folder.GetFs(), '/', L"/tmp/n"), "/tmp/n");
  DirectoryScan scan;
  vfs_finder* finder = StartDirectoryScan(&folder, nullptr, &scan);
  ASSERT_TRUE(finder);
  EXPECT_EQ(scan.stat_layout, 1u);
  vfs_entry entry;
  // A directory is read in no fixed order, so the scan looks for the name among all entries.
  bool seen = false;
  while (scan.next(finder, &entry) == 0) seen |= wcscmp(entry.name, L"file.txt") == 0;
  scan.close(&finder);
  EXPECT_TRUE(seen);
  vfs_tree* nodes = vfs_tree_new(VFS_LAYOUT_STAT);
  vfs_entry_fields fields{};
  fields.st.mode = VFS_MODE_REG;
  vfs_tree_add(nodes, &fields, L"a", -1);
  int32_t second = vfs_tree_add(nodes, &fields, L"b", -1);
  EXPECT_FALSE(TreeHasDirectory(VFS_LAYOUT_STAT, nodes));
  // Only the second node becomes a directory, so the function has to look past the first one.
  nodes->nodes[second].st.mode = VFS_MODE_DIR;
  EXPECT_TRUE(TreeHasDirectory(VFS_LAYOUT_STAT, nodes));
  vfs_tree_free(&nodes);
  EXPECT_FALSE(TreeHasDirectory(VFS_LAYOUT_STAT, nullptr));
}

// Reads until a call delivers nothing. Only LastRead bytes are appended because a block is rarely
// full: "text" gives 4 bytes, then 0.
std::string read_stream(wxInputStream* in) {
  std::string out;
  char buffer[256];
  do {
    in->Read(buffer, sizeof buffer);
    out.append(buffer, in->LastRead());
  } while (in->LastRead() > 0);
  return out;
}

TEST_F(FsClassesTest, StreamsOnFilesOfTheFolder) {
  COVFileSystem closed;
  // A handle without a folder gives null instead of a stream, for reading and for writing.
  EXPECT_EQ(closed.OpenInputStream("file.txt", VFS_MODE_READ_EXISTING, false), nullptr);
  EXPECT_EQ(closed.OpenOutputStream("file.txt", VFS_MODE_NEW, false), nullptr);

  COVFileSystem folder;
  ASSERT_TRUE(folder.OpenUserPath(path("a"), nullptr, false));
  {
    std::unique_ptr<wxInputStreamZ> in(
        folder.OpenInputStream("file.txt", VFS_MODE_READ_EXISTING, false));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->GetLength(), 4);
    EXPECT_EQ(read_stream(in.get()), "text");
    EXPECT_EQ(in->GetLastError(), wxSTREAM_EOF);
  }
  EXPECT_EQ(folder.OpenInputStream("missing.txt", VFS_MODE_READ_EXISTING, false), nullptr);
  {
    std::unique_ptr<wxOutputStreamZ> out(folder.OpenOutputStream("new.txt", VFS_MODE_NEW, false));
    ASSERT_TRUE(out);
    out->Write("written", 7);
    // Close is checked by itself because a write error may show only when the data is flushed.
    EXPECT_TRUE(out->Close());
  }
  EXPECT_EQ(pvx_test::read_file(dir_.file("a/new.txt")), "written");

  // Opens by full name, without any folder handle.
  std::unique_ptr<wxInputStreamZ> by_name(
      OpenFileNameStream(wxFileName(path("a/new.txt")), VFS_MODE_READ_EXISTING));
  ASSERT_TRUE(by_name);
  EXPECT_EQ(read_stream(by_name.get()), "written");
  EXPECT_EQ(OpenFileNameStream(wxFileName(path("a/none.txt")), VFS_MODE_READ_EXISTING), nullptr);
}

TEST_F(FsClassesTest, StreamsOnArchiveMembersWithALocalCopy) {
  COVFileSystem archive;
  ASSERT_TRUE(archive.OpenWithDriver(context_, &g_memoryFsType, L"arc", nullptr, 0, nullptr));
  {
    std::unique_ptr<wxOutputStreamZ> out(archive.OpenOutputStream("m.txt", VFS_MODE_NEW, true));
    ASSERT_TRUE(out);
    out->Write("member", 6);
    EXPECT_TRUE(out->Close());
  }
  std::unique_ptr<wxInputStreamZ> in(
      archive.OpenInputStream("m.txt", VFS_MODE_READ_EXISTING, true));
  ASSERT_TRUE(in);
  ASSERT_NE(in->file->linked, nullptr) << "read from its extracted copy";
  // The name is copied now because the stream that owns the linked file is gone when the last
  // check needs it.
  const std::string copy = pvx_name_to_native(in->file->linked->name);
  EXPECT_TRUE(pvx_test::exists(copy));
  // Seeking works on the extracted copy: from offset 2, "member" leaves "mber".
  EXPECT_EQ(in->SeekI(2), 2);
  EXPECT_EQ(read_stream(in.get()), "mber");
  // Destroying the stream must also delete the extracted copy from the disk.
  in.reset();
  EXPECT_FALSE(pvx_test::exists(copy));
}

}  // namespace
