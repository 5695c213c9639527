// The context, the common file-system record and the time services.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"

using pvx_test::exists;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// A container driver stand-in that only counts its detaches.
int g_detaches = 0;
// Both counters are shared by the whole process and never reset themselves, so a test that reads
// them has to set them to zero first.
int g_containerCloses = 0;

// Ends the file's life: it frees the record and clears the caller's pointer, so the handle cannot
// be used after the close.
int64_t container_close(vfs_file** file) {
  ++g_containerCloses;
  vfs_file_free(*file);
  *file = nullptr;
  return 0;
}

// Value initialisation leaves every other operation null, so close is the one call a file with
// this table can take.
vfs_file_ops container_ops() {
  vfs_file_ops ops = {};
  ops.close = container_close;
  return ops;
}
const vfs_file_ops g_containerOps = container_ops();

// Takes the container out of driver_data before the file system is freed, because the record that
// holds the pointer goes away there. The container itself stays open and passes to the caller,
// which has to close it.
vfs_file* fake_detach(vfs_fs** fs) {
  ++g_detaches;
  vfs_file* container = static_cast<vfs_file*>((*fs)->driver_data);
  vfs_fs_free(*fs);
  *fs = nullptr;
  return container;
}

// Fills in just what releasing, detaching and path building need; the remaining driver calls stay
// null. File systems keep a pointer to the returned record, so the test's local copy must outlive
// them.
vfs_fs_type make_type(wchar_t separator, uint32_t layout_unused = 0) {
  (void)layout_unused;
  vfs_fs_type type = {};
  type.name = L"fake";
  type.separator = separator;
  type.release = vfs_fs_release;
  type.detach = fake_detach;
  type.get_type_name = vfs_fs_get_type_name;
  return type;
}

// Links a file system into a chain by hand. The parent pointer is stored without taking a
// reference, so the tests free the child before its parent. The root path is the archive's place
// inside the parent, written with the parent's separator.
vfs_fs* nested(const vfs_fs_type* type, vfs_fs* parent, const wchar_t* root_path) {
  vfs_fs* fs = vfs_fs_new_bare();
  fs->type = type;
  fs->parent = parent;
  fs->context = parent ? parent->context : nullptr;
  vfs_fs_set_root_path(fs, root_path);
  return fs;
}

}  // namespace

TEST(Context, CreatesTheScratchFolderAndTheProcessServices) {
  TempDir dir;
  std::wstring scratch = dir.wfile("fs");
  vfs_context* context = vfs_context_create(scratch.c_str());
  ASSERT_NE(context, nullptr);
  struct stat s;
  ASSERT_EQ(stat(dir.file("fs").c_str(), &s), 0);
  EXPECT_TRUE(S_ISDIR(s.st_mode));
  ASSERT_NE(context->root, nullptr);
  EXPECT_EQ(context->root->type, &g_hostFsType);
  EXPECT_STREQ(context->root->root_path, L"");
  EXPECT_STREQ(context->temp_dir, scratch.c_str());
  EXPECT_EQ(context->separator, L'/');
  EXPECT_EQ(context->chunk_limit, 0x100000u);
  EXPECT_EQ(context->extract_progress, nullptr);
  ASSERT_NE(context->console_in, nullptr);
  ASSERT_NE(context->console_out, nullptr);
  ASSERT_NE(context->debug_out, nullptr);

  wchar_t work[VFS_MAX_PATH];
  // The call both builds the full name in the buffer and makes the folder on the disk.
  EXPECT_EQ(vfs_make_temp_dir(context->root, work, L"zipwork"), 0);
  EXPECT_EQ(std::wstring(work), scratch + L"/zipwork");
  EXPECT_TRUE(exists(dir.file("fs/zipwork")));

  // An existing scratch folder is used as it is.
  vfs_context* again = vfs_context_create(scratch.c_str());
  ASSERT_NE(again, nullptr);
  vfs_context_destroy(&again);
  vfs_context_destroy(&context);
  EXPECT_EQ(context, nullptr);
  EXPECT_TRUE(exists(dir.file("fs")));  // destroying does not delete it
}

TEST(Context, IsNotCreatedWhenTheScratchFolderCannotBeMade) {
  TempDir dir;
  write_file(dir.file("file"), "x");
  // A regular file in the way and a missing parent folder both give null: only the last level of
  // the path is ever made.
  EXPECT_EQ(vfs_context_create(dir.wfile("file").c_str()), nullptr);
  EXPECT_EQ(vfs_context_create(dir.wfile("missing/fs").c_str()), nullptr);
  // Without a scratch path the context still works, but a request for a temporary folder then has
  // to fail with -1.
  vfs_context* bare = vfs_context_create(nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->temp_dir, nullptr);
  wchar_t work[VFS_MAX_PATH];
  EXPECT_EQ(vfs_make_temp_dir(bare->root, work, L"x"), -1);
  vfs_context_destroy(&bare);
}

TEST(Context, TheTraceFileWritesAtMost255CharactersToStandardError) {
  vfs_context* context = vfs_context_create(nullptr);
  ASSERT_NE(context, nullptr);
  TempDir dir;
  // Empties the buffer first, so that text written earlier does not end up in the redirected file.
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int fd = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, STDERR_FILENO);
  close(fd);
  // The file's vprintf takes a va_list, so this variadic wrapper turns plain arguments into one.
  auto trace = [&](const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    context->debug_out->ops->vprintf(context->debug_out, format, args);
    va_end(args);
  };
  trace(L"trace %d caf\u00e9\n", 7);
  trace(L"%ls", std::wstring(300, L'y').c_str());
  // Must come before the descriptor is put back, or text still buffered would go to the real
  // standard error.
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // The limit holds for each call and counts characters, not bytes: the first text is 13
  // characters but 14 bytes in UTF-8. The second is cut from 300 to 255 with no newline added.
  EXPECT_EQ(read_file(dir.file("err")), "trace 7 caf\xC3\xA9\n" + std::string(255, 'y'));
  vfs_context_destroy(&context);
}

TEST(FileSystem, InitAddRefAndReleaseThroughTheContainer) {
  vfs_fs* fs = vfs_fs_new_bare();
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->ref_count, 1);
  EXPECT_EQ(fs->accessible, 1u);
  EXPECT_EQ(fs->unit, 1u);
  EXPECT_EQ(fs->driver_data, nullptr);
  EXPECT_EQ(fs->notify, nullptr);

  vfs_fs_type type = make_type(L'\\');
  fs->type = &type;
  // The container sits in driver_data, where the last release reaches it through the type's
  // detach.
  fs->driver_data = vfs_file_alloc(sizeof(vfs_file), nullptr, &g_containerOps, L"c.zip");
  g_detaches = g_containerCloses = 0;
  EXPECT_EQ(vfs_fs_add_ref(fs), 2);
  vfs_fs* second = fs;
  // A release clears just the pointer it is given. The count drops from 2 to 1, so fs stays valid
  // and the container is not touched.
  EXPECT_EQ(vfs_fs_release(&second), 1);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(g_detaches, 0);
  EXPECT_EQ(vfs_fs_release(&fs), 0);
  EXPECT_EQ(fs, nullptr);
  EXPECT_EQ(g_detaches, 1);
  EXPECT_EQ(g_containerCloses, 1);
}

TEST(FileSystem, PathThroughTheParents) {
  vfs_context* context = vfs_context_create(nullptr);
  ASSERT_NE(context, nullptr);
  vfs_fs* disk = g_hostFsType.open(context, nullptr, L"/", 0, nullptr);
  ASSERT_NE(disk, nullptr);
  vfs_fs_set_root_path(disk, L"/data/odd\\name");  // '\\' is a name character on the disk
  vfs_fs_type zip = make_type(L'\\');
  vfs_fs_type tar = make_type(L'/');
  vfs_fs* outer = nested(&zip, disk, L"a.zip");
  // The backslash here is the outer archive's separator, so it is translated in the results below,
  // while the one in the disk's folder name is kept.
  vfs_fs* inner = nested(&tar, outer, L"dir\\b.tar");

  struct Case {
    vfs_fs* fs;
    wchar_t sep;
    const wchar_t* expected;
  } cases[] = {
      {disk, L'/', L"/data/odd\\name"},
      {outer, L'/', L"/data/odd\\name/a.zip"},
      {inner, L'/', L"/data/odd\\name/a.zip/dir/b.tar"},
      {inner, 0, L"!data!odd\\name!a.zip!dir!b.tar"},
      {inner, L'\\', L"\\data\\odd\\name\\a.zip\\dir\\b.tar"},
  };
  for (const Case& c : cases) {
    wchar_t out[VFS_MAX_PATH];
    // The result is the length without the terminator, for instance 20 for the path of a.zip.
    EXPECT_EQ(vfs_fs_path(c.fs, out, VFS_MAX_PATH, c.sep), static_cast<long>(wcslen(c.expected)));
    EXPECT_STREQ(out, c.expected);
  }

  // A chain that does not fit is refused whole, never cut.
  wchar_t small[10];
  EXPECT_EQ(vfs_fs_path(inner, small, 10, L'/'), -1);
  EXPECT_STREQ(small, L"");

  wchar_t full[VFS_MAX_PATH];
  EXPECT_STREQ(vfs_fs_full_path(inner, full, VFS_MAX_PATH, L'/', L""),
               L"/data/odd\\name/a.zip/dir/b.tar");
  EXPECT_STREQ(vfs_fs_full_path(inner, full, VFS_MAX_PATH, L'/', nullptr),
               L"/data/odd\\name/a.zip/dir/b.tar");
  EXPECT_STREQ(vfs_fs_full_path(outer, full, VFS_MAX_PATH, L'/', L"x/y.txt"),
               L"/data/odd\\name/a.zip/x/y.txt");
  wchar_t tight[21];  // holds the path but not the name
  // The path's 20 characters and the terminator fill all 21 places, and "/x/y.txt" would need 8
  // more. The result is null and the buffer is left empty instead of holding the path alone.
  EXPECT_EQ(vfs_fs_full_path(outer, tight, 21, L'/', L"x/y.txt"), nullptr);
  EXPECT_STREQ(tight, L"");

  wchar_t name[8];
  EXPECT_EQ(vfs_fs_get_type_name(inner, name, 8), 4);
  EXPECT_STREQ(name, L"fake");
  // Four characters need five places with the terminator, so a size of 4 is refused.
  EXPECT_EQ(vfs_fs_get_type_name(inner, name, 4), -1);
  EXPECT_EQ(vfs_fs_separator(outer), L'\\');

  // Children go before their parents and the context last. The nested ones were built by hand and
  // are freed directly, so detach does not run on them.
  vfs_fs_free(inner);
  vfs_fs_free(outer);
  disk->type->release(&disk);
  vfs_context_destroy(&context);
}

TEST(FileSystem, StatRootReportsTheContainerAsAFolder) {
  TempDir dir;
  write_file(dir.file("a.zip"), "PK");
  vfs_context* context = vfs_context_create(nullptr);
  ASSERT_NE(context, nullptr);
  vfs_fs_type zip = make_type(L'\\');
  // Opened straight from the disk: no parent, the container on the root.
  vfs_fs* archive = nested(&zip, nullptr, dir.wfile("a.zip").c_str());
  archive->context = context;
  archive->stat_layout = VFS_LAYOUT_DOS;
  vfs_entry e;
  ASSERT_EQ(vfs_fs_stat_root(archive, &e), 1);
  EXPECT_TRUE(vfs_entry_is_dir(VFS_LAYOUT_DOS, &e));
  // A null entry asks only whether the container exists.
  EXPECT_EQ(vfs_fs_stat_root(archive, nullptr), 1);

  // Nested in a stat-layout parent, read in the same layout.
  vfs_fs* same = nested(&zip, context->root, dir.wfile("a.zip").c_str());
  same->stat_layout = VFS_LAYOUT_STAT;
  ASSERT_EQ(vfs_fs_stat_root(same, &e), 1);
  // The whole mode is compared without a mask, so nothing of the disk file's own mode may show
  // through.
  EXPECT_EQ(e.st.mode, static_cast<uint32_t>(VFS_MODE_DIR));

  // The same file system now points at a missing file, and the answer changes from 1 to 0: the
  // container is looked up on each call.
  vfs_fs_set_root_path(same, dir.wfile("gone.zip").c_str());
  EXPECT_EQ(vfs_fs_stat_root(same, &e), 0);
  vfs_fs_free(same);
  vfs_fs_free(archive);
  vfs_context_destroy(&context);
}

TEST(FileSystem, NotifyCallsTheHookWhenThereIsOne) {
  vfs_fs* fs = vfs_fs_new_bare();
  vfs_fs_notify(fs, L"x");  // no hook: nothing happens
  int calls = 0;
  // A lambda without captures is needed to fit the plain function pointer, so the counter travels
  // through the user value.
  fs->notify_user = &calls;
  fs->notify = [](vfs_fs*, const wchar_t* path, void* user) {
    EXPECT_STREQ(path, L"changed");
    ++*static_cast<int*>(user);
  };
  vfs_fs_notify(fs, L"changed");
  EXPECT_EQ(calls, 1);
  vfs_fs_free(fs);
}

// The window asks an archive's file system whether its folder may be
// written while an operation's worker reports on the same one: a reader on
// one thread never sees a text that a writer on another frees meanwhile,
// nor half of one (the sanitizer sees a read of freed text).
TEST(FileSystem, ErrorTextReadWhileAnotherThreadReplacesIt) {
  vfs_fs* fs = vfs_fs_new_bare();
  // The texts differ in both letter and length, so a mixture of the two, or a shortened one,
  // equals neither.
  const std::wstring first(3000, L'a'), second(2000, L'b');
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      vfs_fs_set_error(fs, L"%ls", first.c_str());
      vfs_fs_set_error(fs, L"%ls", second.c_str());
      vfs_fs_clear_error(fs);
    }
    // Set after the last clear, so once the loop below ends the final text must be empty.
    writing = false;
  });
  long reads = 0, torn = 0;
  while (writing) {
    // Copied at once, so that all the comparisons judge the same text even if the writer replaces
    // it meanwhile.
    const std::wstring seen = vfs_fs_error(fs);
    // An empty text is a proper state, seen before the first set and after each clear.
    if (!seen.empty() && seen != first && seen != second) ++torn;
    ++reads;
  }
  writer.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_STREQ(vfs_fs_error(fs), L"");
  vfs_fs_free(fs);
}

TEST(FileSystem, ErrorTextIsKeptUntilReplacedOrCleared) {
  vfs_fs* fs = vfs_fs_new_bare();
  EXPECT_STREQ(vfs_fs_error(fs), L"");
  EXPECT_STREQ(vfs_fs_error(nullptr), L"");
  errno = EIO;
  vfs_fs_set_error(fs, L"CRC mismatch in member %ls", L"dir/x.txt");
  EXPECT_EQ(errno, EIO);  // the code stays for the caller
  EXPECT_STREQ(vfs_fs_error(fs), L"CRC mismatch in member dir/x.txt");
  EXPECT_STREQ(vfs_fs_error(fs), L"CRC mismatch in member dir/x.txt");  // reading keeps it
  vfs_fs_set_error(fs, L"unsupported method %d (%s)", 14, "lzma");
  EXPECT_STREQ(vfs_fs_error(fs), L"unsupported method 14 (lzma)");
  // A text far longer than the first buffer comes whole.
  std::wstring long_name(5000, L'n');
  vfs_fs_set_error(fs, L"bad member %ls", long_name.c_str());
  EXPECT_EQ(std::wstring(vfs_fs_error(fs)), L"bad member " + long_name);
  vfs_fs_clear_error(fs);
  EXPECT_STREQ(vfs_fs_error(fs), L"");
  vfs_fs_set_error(nullptr, L"ignored");
  vfs_fs_clear_error(nullptr);
  // The root path lives on the heap at its own length.
  EXPECT_STREQ(fs->root_path, L"");
  EXPECT_EQ(vfs_fs_set_root_path(fs, L"/some/where"), 0);
  EXPECT_STREQ(fs->root_path, L"/some/where");
  // A path of VFS_MAX_PATH characters leaves no place for the terminator. It is refused and the
  // old path stays.
  EXPECT_EQ(vfs_fs_set_root_path(fs, std::wstring(VFS_MAX_PATH, L'x').c_str()), -1);
  EXPECT_STREQ(fs->root_path, L"/some/where");
  vfs_fs_set_error(fs, L"kept to the end");
  vfs_fs_free(fs);  // frees both (ASan checks)
}

TEST(TimeServices, UtcOffsetFollowsTheZone) {
  const char* old = getenv("TZ");
  // Copied because setenv may change or free the text that getenv returned.
  std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    // The offset is UTC minus local time, the sign that TZ itself uses: "XXX-3" lies three hours
    // east of Greenwich and gives -10800, "YYY+5:30" lies west and gives 19800.
    int64_t offset;
  } cases[] = {{"UTC0", 0}, {"XXX-3", -3 * 3600}, {"YYY+5:30", 5 * 3600 + 1800}};
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    EXPECT_EQ(vfs_init_utc_offset(), c.offset) << c.zone;
    EXPECT_EQ(g_vfsUtcOffset, c.offset);
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // The global still holds the last case's offset and has to be worked out again for the restored
  // zone.
  vfs_init_utc_offset();
}

namespace {
struct timespec g_setTo;
int g_setterResult = 0;
// Records the time instead of changing the machine's clock, and answers whatever the test has
// chosen.
int fake_setter(const struct timespec* when) {
  g_setTo = *when;
  return g_setterResult;
}
}  // namespace

TEST(TimeServices, SettingTheClockGoesThroughTheReplaceableSetter) {
  vfs_set_system_clock(fake_setter);
  g_setTo = {};
  EXPECT_EQ(vfs_set_system_time(4102444800LL, 250), 0);  // past 2038
  EXPECT_EQ(g_setTo.tv_sec, 4102444800LL);
  // The second argument is in milliseconds: 250 becomes 250,000,000 nanoseconds.
  EXPECT_EQ(g_setTo.tv_nsec, 250000000L);
  g_setterResult = -1;
  EXPECT_EQ(vfs_set_system_time(1700000000, 0), -1);
  // The fake still answers -1 here, so the results below could also come from it. Clearing the
  // record lets the tv_sec check show that neither call reached it.
  g_setTo = {};
  // 1000 milliseconds would be a full second, which is out of range for the fraction.
  EXPECT_EQ(vfs_set_system_time(1700000000, 1000), -1);
  EXPECT_EQ(vfs_set_system_time(-5, 0), -1);
  EXPECT_EQ(g_setTo.tv_sec, 0);  // refused before the setter
  vfs_set_system_clock(nullptr);
  g_setterResult = 0;
}
