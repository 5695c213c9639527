// The memory file system: named files in memory buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/vfs_memory.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"

namespace {

// Drives the memory file system through its function tables: vfs_memory_open gives a vfs_fs, its
// type opens files by name, and an open file is used through its own ops. MemoryFs holds one file
// system for one test and releases it at the end, so no test sees another's files. The tests close
// their handles before that release and mostly check contents by opening the name again, which
// shows that the data stays with the file system and not with the handle. Two tests go below that
// level, to the reference count and to buffers handed in by the caller.
struct MemoryFs {
  vfs_fs* fs = vfs_memory_open(nullptr, nullptr, L"CPM", 0, nullptr);
  ~MemoryFs() {
    // fs is null if the open failed, and the release function is itself reached through fs, so it
    // has to be tested first.
    if (fs) fs->type->release(&fs);
  }
  vfs_file* open(const wchar_t* name, uint32_t mode) {
    return fs->type->open_file(fs, name, mode, nullptr);
  }
  // Opening for reading creates a missing file, so a misspelt name gives an empty string here and
  // leaves a new entry in the listing.
  std::string read_all(const wchar_t* name) {
    vfs_file* f = open(name, VFS_MODE_READ_EXISTING);
    std::string out;
    // Kept small so that longer contents need several reads: 110 bytes take fifteen full buffers
    // of 7 and one of 5, then a read of 0 ends the loop.
    char buffer[7];
    size_t n;
    while ((n = f->ops->read(f, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    f->ops->close(&f);
    return out;
  }
  std::vector<std::wstring> listing() {
    std::vector<std::wstring> names;
    vfs_finder* finder = fs->type->find_first(fs, L"*.*");
    // No finder and a finder without entries both end as an empty list, so a test cannot tell them
    // apart by this result.
    if (!finder) return names;
    vfs_entry e;
    while (finder->next(finder, &e) == 0) names.push_back(e.name);
    finder->close(&finder);
    return names;
  }
};

TEST(MemoryFs, Descriptor) {
  MemoryFs m;
  ASSERT_NE(nullptr, m.fs);
  const vfs_fs_type* t = m.fs->type;
  EXPECT_EQ(&g_memoryFsType, t);
  EXPECT_EQ(0x70u, t->caps);
  EXPECT_EQ(L'\\', static_cast<wchar_t>(t->separator));
  EXPECT_STREQ(L"CPM", m.fs->root_path);
  EXPECT_EQ(nullptr, m.fs->parent);
  EXPECT_EQ(VFS_LAYOUT_DOS, m.fs->stat_layout);
  wchar_t text[16];
  t->get_type_name(m.fs, text, 16);
  EXPECT_STREQ(L"memory", text);
  EXPECT_EQ(1, t->get_volume_label(m.fs, text, 16));
  EXPECT_STREQ(L"mem", text);
  EXPECT_EQ(0, t->is_read_only(m.fs));
  EXPECT_EQ(1, t->check_integrity(m.fs));
  EXPECT_EQ(-1, t->mkdir(m.fs, L"d", 0));
  EXPECT_EQ(-1, t->rename(m.fs, L"a", L"b"));
  EXPECT_EQ(-1, t->get_disk_space(m.fs, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(nullptr, t->open_on_file(nullptr));
  EXPECT_EQ(nullptr, t->get_info_text(m.fs));
  // The slot itself is null, unlike mkdir and rename above, which are there and return -1; a
  // caller has to test it before the call.
  EXPECT_EQ(nullptr, t->set_attributes);

  vfs_fs* unnamed = vfs_memory_open(nullptr, nullptr, nullptr, 0, nullptr);
  EXPECT_STREQ(L"", unnamed->root_path);
  vfs_fs_add_ref(unnamed);
  // Release clears the pointer it is given, so the second reference needs a variable of its own.
  // The results are the references left: 1, then 0.
  vfs_fs* second = unnamed;
  EXPECT_EQ(1, vfs_memory_release(&unnamed));
  EXPECT_EQ(nullptr, unnamed);
  EXPECT_EQ(0, vfs_memory_release(&second));
}

TEST(MemoryFs, OpeningForReadingCreatesAnEmptyFile) {
  MemoryFs m;
  EXPECT_EQ(-1, m.fs->type->stat(m.fs, L"x", nullptr));
  EXPECT_EQ(std::vector<std::wstring>{}, m.listing());  // empty, yet it can be listed
  vfs_file* f = m.open(L"none.bin", VFS_MODE_READ_EXISTING);
  ASSERT_NE(nullptr, f);
  char c;
  EXPECT_EQ(0u, f->ops->read(f, &c, 1));
  EXPECT_NE(0, f->ops->eof(f));
  EXPECT_EQ(0u, f->ops->get_size(f));
  f->ops->close(&f);
  EXPECT_EQ((std::vector<std::wstring>{L"none.bin"}), m.listing());
}

TEST(MemoryFs, WritePastTheEndAndReopen) {
  MemoryFs m;
  vfs_file* f = m.open(L"Disk\\Image.DSK", VFS_MODE_NEW);
  ASSERT_NE(nullptr, f);
  ASSERT_EQ(0, f->ops->seek(f, 100, 0));
  // The write starts at 100 in an empty file, so the size becomes 100 + 10 = 110 and the gap reads
  // back as zero bytes.
  EXPECT_EQ(10u, f->ops->write(f, "0123456789", 10));
  EXPECT_EQ(110u, f->ops->get_size(f));
  f->ops->close(&f);
  EXPECT_EQ(std::string(100, '\0') + "0123456789", m.read_all(L"disk/image.dsk"));

  // Without the create bit the data stays and reading starts at 0.
  f = m.open(L"DISK/IMAGE.dsk", VFS_MODE_UPDATE);
  // Starts at 1 so that the 0 checked below must have been stored by tell.
  uint64_t position = 1;
  f->ops->tell(f, &position);
  EXPECT_EQ(0u, position);
  EXPECT_EQ(110u, f->ops->get_size(f));
  f->ops->close(&f);
  // Three spellings of the name have been opened by now, differing in case and slashes, and they
  // all led to the same entry.
  EXPECT_EQ(1u, m.listing().size());

  // With it the file is emptied.
  f = m.open(L"disk\\image.dsk", VFS_MODE_NEW);
  EXPECT_EQ(0u, f->ops->get_size(f));
  f->ops->write(f, "ab", 2);
  f->ops->close(&f);
  EXPECT_EQ("ab", m.read_all(L"disk\\image.dsk"));
}

TEST(MemoryFs, StatAndTimesSpeakOfTheFirstFile) {
  MemoryFs m;
  vfs_file* a = m.open(L"first", VFS_MODE_NEW);
  a->ops->write(a, "abc", 3);
  vfs_file* b = m.open(L"second", VFS_MODE_NEW);
  vfs_entry e;
  // No file has this name, yet the call succeeds with the first entry of the list.
  ASSERT_EQ(0, m.fs->type->stat(m.fs, L"whatever", &e));
  EXPECT_STREQ(L"first", e.name);
  EXPECT_EQ(3u, e.dos.size);
  EXPECT_EQ(0u, e.dos.attrib);
  EXPECT_NE(0, e.dos.time_write);

  // One call sets both the write time and the creation time.
  ASSERT_EQ(0, m.fs->type->set_mtime(m.fs, L"second", 1000));
  m.fs->type->stat(m.fs, L"second", &e);
  EXPECT_EQ(1000, e.dos.time_write);
  EXPECT_EQ(1000, e.dos.time_create);

  // The open file's own stat: attributes 0x20, no times.
  ASSERT_EQ(0, b->ops->stat(b, &e));
  EXPECT_STREQ(L"second", e.name);
  EXPECT_EQ(0x20u, e.dos.attrib);
  EXPECT_EQ(0, e.dos.time_write);
  // The handle's own stat reports no times, so the 2000 can be seen only in the walk with
  // next_entry below.
  ASSERT_EQ(0, b->ops->set_time(b, 2000));
  wchar_t name[8];
  // The result is the length without the terminator. "second" needs 7 places: 8 are enough, 6 are
  // not, and the refusal gives 0.
  EXPECT_EQ(6u, b->ops->get_name(b, name, 8));
  EXPECT_STREQ(L"second", name);
  EXPECT_EQ(0u, b->ops->get_name(b, name, 6));  // refused, not cut

  // next_entry walks the file system's list.
  std::vector<std::wstring> names;
  std::vector<vfs_time> times;
  // The walk begins at the head of the list although b is the second file; a result other than 0
  // ends it.
  while (b->ops->next_entry(b, &e) == 0) {
    names.push_back(e.name);
    times.push_back(e.dos.time_write);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), names);
  EXPECT_EQ(2000, times[1]);
  a->ops->close(&a);
  b->ops->close(&b);

  EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), m.listing());
  // Unlike stat, remove goes by the name, ignoring case. The second call fails because the entry
  // is gone.
  EXPECT_EQ(0, m.fs->type->remove(m.fs, L"FIRST"));
  EXPECT_EQ(-1, m.fs->type->remove(m.fs, L"first"));
  EXPECT_EQ((std::vector<std::wstring>{L"second"}), m.listing());
}

TEST(MemoryFs, CallersBuffersAreNeitherChangedNorFreed) {
  MemoryFs m;
  char resource[] = "resource bytes";  // on the stack: freeing it would be caught
  // 14 is the text without its terminator, so the zero byte is not part of the file.
  vfs_file* f = vfs_memory_add_buffer(m.fs, L"MEMFILE", resource, 14);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ("resource bytes", m.read_all(L"memfile"));
  // Writing gives the file a copy of its own.
  f->ops->seek(f, 0, 0);
  // One byte is written, and the other 13 must be carried over into the copy for the text checked
  // below.
  EXPECT_EQ(1u, f->ops->write(f, "R", 1));
  f->ops->close(&f);
  EXPECT_STREQ("resource bytes", resource);
  EXPECT_EQ("Resource bytes", m.read_all(L"memfile"));

  // An owned buffer goes with the file system (a leak would be caught).
  char* owned = static_cast<char*>(malloc(4));
  memcpy(owned, "own!", 4);
  // This call hands the buffer over, while vfs_memory_add_buffer leaves it with the caller;
  // passing a stack array here would have it freed.
  f = vfs_memory_file_open(m.fs, L"owned", owned, 4);
  ASSERT_NE(nullptr, f);
  f->ops->close(&f);
  EXPECT_EQ("own!", m.read_all(L"owned"));

  // Emptying a file that shows a caller's buffer leaves the buffer alone.
  char second[] = "xyz";
  f = vfs_memory_add_buffer(m.fs, L"second", second, 3);
  f->ops->close(&f);
  f = m.open(L"second", VFS_MODE_NEW);
  // Five bytes would run over the caller's array if the file still used it.
  f->ops->write(f, "12345", 5);
  f->ops->close(&f);
  EXPECT_STREQ("xyz", second);
  EXPECT_EQ("12345", m.read_all(L"second"));
}

TEST(MemoryFs, WritesReportTheChange) {
  MemoryFs m;
  std::vector<std::wstring> changed;
  m.fs->notify_user = &changed;
  // Captures nothing; the list comes in through notify_user, which is set first so that it is in
  // place before a change can call the hook.
  m.fs->notify = [](vfs_fs*, const wchar_t* path, void* user) {
    static_cast<std::vector<std::wstring>*>(user)->push_back(path);
  };
  vfs_file* f = m.open(L"w.txt", VFS_MODE_NEW);
  // Neither creating the file nor an empty write counts as a change: the list holds a single entry
  // after the one-byte write below.
  EXPECT_EQ(0u, f->ops->write(f, "", 0));
  EXPECT_EQ(0u, m.fs->modified);
  f->ops->write(f, "x", 1);
  EXPECT_EQ(1u, m.fs->modified);
  EXPECT_EQ((std::vector<std::wstring>{L"w.txt"}), changed);
  f->ops->close(&f);
}

}  // namespace
