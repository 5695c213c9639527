// The CP/M file system on CPC disks: files, extents, user areas, the
// allocation map, renames, deletions, attributes and the disk report, and
// the real peers (cpmtools and libdsk) reading what we write and the other
// way round.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/cpm_fs.h"
#include "cpc_test_util.h"

using cpc_test::Fs;
using cpc_test::pattern;

namespace {

// A track count of 0 leaves the choice to the kind, so CPC_KIND_DATA gives 40 tracks. The tests
// hand the result straight to an Fs and never close the disk themselves.
cpc_disk* new_disk(int kind, int tracks = 0) {
  return cpc_disk_create(nullptr, nullptr, kind, tracks);
}

// Copies the null-terminated array of C strings into a vector, so the array can be freed before
// returning. A null array gives an empty vector, which makes a later has_line fail instead of
// crashing.
std::vector<std::string> info(const Fs& fs, const char* name, int detail) {
  std::vector<std::string> out;
  char** lines = cpm_info_lines(fs.fs, name, detail);
  for (char** p = lines; p && *p; ++p) out.push_back(*p);
  cpm_free_lines(lines);
  return out;
}

// Compares whole lines, tabs included; a line that merely contains the text does not count.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Byte 12 of a directory entry is the extent number, byte 15 its count of 128-byte records, and
// bytes 16 to 31 the block pointers. With 1,024-byte blocks and one-byte pointers, an entry covers
// 16 KiB, or 128 records.
TEST(CpmFs, FilesGrowByBlocksAndExtents) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("SMALL.BIN", pattern(3000), 333));
  const cpm_file* small = fs.file("SMALL.BIN");
  ASSERT_NE(nullptr, small);
  ASSERT_EQ(1u, small->entries.size());
  // 3,000 bytes need 23.4 records, rounded up to 24.
  EXPECT_EQ(24, small->entries[0][15]);
  // While the file system stays open it knows the exact length; the directory holds just the
  // record count, so the same file measures 3,072 bytes after reloading.
  EXPECT_EQ(3000u, small->size);
  int blocks = 0;
  // A zero pointer means no block, since block 0 belongs to the directory. Three blocks of 1,024
  // bytes hold the 3,000 bytes.
  for (int j = 0; j < 16; ++j) blocks += small->entries[0][16 + j] != 0;
  EXPECT_EQ(3, blocks);

  ASSERT_TRUE(fs.write("LARGE.BIN", pattern(20000, 1)));
  const cpm_file* large = fs.file("LARGE.BIN");
  ASSERT_EQ(2u, large->entries.size());
  EXPECT_EQ(0, large->entries[0][12]);
  EXPECT_EQ(128, large->entries[0][15]);
  EXPECT_EQ(1, large->entries[1][12]);
  // 20,000 bytes make 157 records: 128 fill extent 0 and the other 29 go to extent 1.
  EXPECT_EQ(29, large->entries[1][15]);

  // Read again from the saved image, sizes are whole records.
  Fs again(fs.save());
  EXPECT_EQ(3072u, again.file("SMALL.BIN")->size);
  std::string data = again.read("SMALL.BIN");
  EXPECT_TRUE(data.substr(0, 3000) == pattern(3000));
  // 24 records are 3,072 bytes, so 72 bytes of 0x1A follow the 3,000 that were written.
  EXPECT_EQ(std::string(72, '\x1A'), data.substr(3000));
  EXPECT_TRUE(again.read("LARGE.BIN").substr(0, 20000) == pattern(20000, 1));
}

TEST(CpmFs, ExtentsAreReadInTheirOrderWhereverTheyStand) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("LARGE.BIN", pattern(20000, 2)));
  // Swap the two entries in the directory: extent 1 now stands first.
  unsigned char* first = fs.fs->directory[0];
  unsigned char* second = fs.fs->directory[1];
  // The directory pointers lead into the disk's own sectors, so swapping the bytes here changes
  // what save() writes. The list of files already built is not refreshed by this, hence the second
  // Fs that parses the saved image.
  unsigned char swap[32];
  memcpy(swap, first, 32);
  memcpy(first, second, 32);
  memcpy(second, swap, 32);
  Fs again(fs.save());
  // Confirms that saving kept the swapped order; otherwise the read below would prove nothing
  // about sorting by extent number.
  EXPECT_EQ(1, again.fs->directory[0][12]);
  EXPECT_TRUE(again.read("LARGE.BIN").substr(0, 20000) == pattern(20000, 2));
}

TEST(CpmFs, RewritingTheStartOfAFileKeepsTheRest) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("DATA.BIN", pattern(5000)));
  // Update mode opens the existing contents without emptying them, unlike the whole-file writes
  // done through fs.write.
  cpm_handle* h = cpm_file_open(fs.fs, "DATA.BIN", VFS_MODE_UPDATE, 0);
  ASSERT_NE(nullptr, h);
  ASSERT_EQ(0, cpm_file_seek(h, 100, 0));
  // Bytes 100 to 103 lie inside the first 128-byte record, so the rest of that record and of its
  // sector has to survive the write.
  EXPECT_EQ(4u, cpm_file_write(h, "ABCD", 4));
  cpm_file_close(&h);
  std::string expected = pattern(5000);
  expected.replace(100, 4, "ABCD");
  EXPECT_EQ(5000u, fs.file("DATA.BIN")->size);
  EXPECT_TRUE(expected == fs.read("DATA.BIN"));
}

// Names are folded to upper case, cut to eight plus three characters, and have unsuitable
// characters replaced by '-'. For example "my file_name.text" becomes MY-FILE-.TEX, and
// "archive.tar.gz" loses its last part. User 0 is listed without a prefix.
TEST(CpmFs, NamesAndUserAreas) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("5/notes.txt", "five"));
  ASSERT_TRUE(fs.write("my file_name.text", "x"));
  ASSERT_TRUE(fs.write("0/plain", "p"));
  ASSERT_TRUE(fs.write("archive.tar.gz", "t"));
  EXPECT_EQ("5/NOTES.TXT MY-FILE-.TEX PLAIN ARCHIVE.TAR", fs.listing());
  EXPECT_EQ(5, fs.file("5/NOTES.TXT")->user);
  // On disk the name is 11 bytes after the user byte, padded with blanks and without a dot.
  EXPECT_EQ(std::string("NOTES   TXT"),
            std::string(reinterpret_cast<char*>(fs.file("5/NOTES.TXT")->entries[0] + 1), 11));
  // Found by its listed name in any case, with either separator.
  EXPECT_EQ("five", fs.read("5/Notes.Txt"));
  EXPECT_EQ("five", fs.read("5\\NOTES.TXT"));
  // A name without a prefix means user 0, so the file in user area 5 is not found.
  EXPECT_EQ("<missing>", fs.read("NOTES.TXT"));
  // Names CP/M cannot hold.
  const char* refused[] = {"16/A.TXT", "99/A.TXT", "abc/A.TXT", "/A.TXT", ".txt", ""};
  // User areas end at 15, the part before the slash must be a number, and the name before the dot
  // may not be empty.
  for (const char* name : refused) EXPECT_FALSE(fs.write(name, "x")) << name;
  char normalized[16];
  // Replacement works byte by byte: the ï is two bytes in UTF-8 and yields two dashes, which also
  // count towards the eight characters of the name.
  cpm_normalize_name("naïve*?.b\xff", normalized, sizeof normalized);
  EXPECT_STREQ("NA--VE--.B-", normalized);
}

TEST(CpmFs, EnumerationGivesListingNamesFlagsAndSizes) {
  Fs fs(new_disk(CPC_KIND_SYSTEM));
  ASSERT_TRUE(fs.write("12/TOOL.COM", pattern(300)));
  ASSERT_TRUE(fs.write("READ.ME", "x"));
  cpm_handle* h = cpm_file_open(fs.fs, "READ.ME", VFS_MODE_UPDATE, 0);
  cpm_set_attributes(h, VFS_ATTR_READONLY);
  cpm_file_close(&h);
  // CP/M entries carry no date here, so the enumeration reports this one time for all files.
  fs.fs->time = 1000;
  vfs_find_callbacks callbacks;
  cpm_find_callbacks_init(&callbacks, fs.fs);
  EXPECT_EQ(VFS_LAYOUT_DOS, callbacks.stat_layout);
  // The pattern does not filter anything: all three files come back below.
  void* handle = callbacks.first(&callbacks, L"ignored");
  ASSERT_NE(nullptr, handle);
  std::vector<std::wstring> names;
  std::vector<uint32_t> attributes;
  std::vector<uint64_t> sizes;
  vfs_entry entry;
  while (callbacks.next(handle, &entry) == 0) {
    names.push_back(entry.name);
    attributes.push_back(entry.dos.attrib);
    sizes.push_back(entry.dos.size);
    EXPECT_EQ(1000, entry.dos.time_write);
  }
  callbacks.close(&handle);
  EXPECT_EQ(nullptr, handle);
  // The reserved tracks come first as a pseudo file, with the DOS read-only, hidden and system
  // bits (1 + 2 + 4 = 7). Its 9,216 bytes are two tracks of nine 512-byte sectors.
  EXPECT_EQ((std::vector<std::wstring>{L"SYSTEMTRACKS", L"12/TOOL.COM", L"READ.ME"}), names);
  EXPECT_EQ((std::vector<uint32_t>{7, 0, 1}), attributes);
  EXPECT_EQ((std::vector<uint64_t>{9216, 300, 1}), sizes);
}

TEST(CpmFs, RenameMovesBetweenUsersButNeverOntoAnotherFile) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("3/A.TXT", "a"));
  ASSERT_TRUE(fs.write("B.TXT", "b"));
  ASSERT_TRUE(fs.write("5/C.TXT", pattern(20000)));
  // Succeeds although user 0 has a B.TXT, because a name has to be unique only within its user
  // area.
  EXPECT_EQ(0, cpm_rename(fs.fs, "3/A.TXT", "5/B.TXT"));
  EXPECT_EQ("a", fs.read("5/B.TXT"));
  EXPECT_EQ("b", fs.read("B.TXT"));
  // Onto an existing name of the same user, in any spelling: refused, both
  // files stay as they were.
  EXPECT_EQ(-1, cpm_rename(fs.fs, "5/B.TXT", "5/c.txt"));
  // User 16 is out of range for the target, just as it is when a file is created.
  EXPECT_EQ(-1, cpm_rename(fs.fs, "5/B.TXT", "16/B.TXT"));
  EXPECT_EQ(-1, cpm_rename(fs.fs, "5/MISSING", "5/X"));
  Fs again(fs.save());
  EXPECT_EQ("5/B.TXT B.TXT 5/C.TXT", again.listing());
  EXPECT_TRUE(again.read("5/C.TXT").substr(0, 20000) == pattern(20000));
  // A file renamed onto its own name in another case stays one file.
  EXPECT_EQ(0, cpm_rename(again.fs, "B.TXT", "0/b.txt"));
  EXPECT_EQ("5/B.TXT B.TXT 5/C.TXT", again.listing());
}

TEST(CpmFs, ReadOnlyFilesAreNotEmptiedAndKeepTheirFlagWhenRenamed) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("KEEP.TXT", "precious"));
  cpm_handle* h = cpm_file_open(fs.fs, "KEEP.TXT", VFS_MODE_UPDATE, 0);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(0, cpm_set_attributes(h, VFS_ATTR_READONLY | VFS_ATTR_HIDDEN));
  cpm_file_close(&h);
  // CP/M has a single system bit where DOS has hidden and system, so asking for hidden gives both:
  // 1 + 2 + 4 = 7.
  EXPECT_EQ(7u, fs.file("KEEP.TXT")->flags);
  // The flags live in the top bits of the extension's characters: byte 9 holds read-only, byte 10
  // system. Code that compares or replaces names has to mask or carry over these bits.
  EXPECT_EQ(0x80, fs.file("KEEP.TXT")->entries[0][9] & 0x80);
  EXPECT_EQ(0x80, fs.file("KEEP.TXT")->entries[0][10] & 0x80);

  EXPECT_FALSE(fs.write("KEEP.TXT", "overwritten"));
  // Opening for update still succeeds on a read-only file, since a handle is needed to change its
  // attributes; it is the write that gets refused.
  h = cpm_file_open(fs.fs, "keep.txt", VFS_MODE_UPDATE, 0);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(0u, cpm_file_write(h, "x", 1)) << "a read-only file takes no writes";
  cpm_file_close(&h);
  EXPECT_EQ("precious", fs.read("KEEP.TXT").substr(0, 8));

  EXPECT_EQ(0, cpm_rename(fs.fs, "KEEP.TXT", "2/KEPT.TXT"));
  Fs again(fs.save());
  // The new name overwrites the very bytes that hold the flags, so the rename has to put the top
  // bits back. Reloading shows that they reached the image.
  EXPECT_EQ(7u, again.file("2/KEPT.TXT")->flags);
  // Asked for by clearing the flag first, it can be emptied.
  h = cpm_file_open(again.fs, "2/KEPT.TXT", VFS_MODE_UPDATE, 0);
  EXPECT_EQ(0, cpm_set_attributes(h, 0));
  cpm_file_close(&h);
  EXPECT_TRUE(again.write("2/KEPT.TXT", "new"));
}

TEST(CpmFs, DeletingFreesBlocksAndEntries) {
  Fs fs(new_disk(CPC_KIND_DATA));
  uint64_t capacity, empty = cpm_space(fs.fs, &capacity);
  ASSERT_TRUE(fs.write("GONE.BIN", pattern(20000)));
  // Copies the entry pointers before the delete, which removes the cpm_file that holds them. They
  // stay usable because they point into the directory sectors.
  std::vector<unsigned char*> entries = fs.file("GONE.BIN")->entries;
  // 20,000 bytes occupy 20 whole blocks of 1,024 bytes.
  EXPECT_EQ(empty - 20 * 1024, cpm_space(fs.fs, nullptr));
  EXPECT_EQ(0, cpm_delete(fs.fs, "gone.bin"));
  EXPECT_EQ(empty, cpm_space(fs.fs, nullptr));
  for (unsigned char* e : entries) {
    // 0xE5 in the user byte marks an entry as free. Byte 12 is checked as well, because deletion
    // overwrites more than that first byte.
    EXPECT_EQ(0xE5, e[0]);
    EXPECT_EQ(0xE5, e[12]);
  }
  EXPECT_EQ(-1, cpm_delete(fs.fs, "GONE.BIN"));
  EXPECT_EQ(1, fs.fs->modified);
}

// Capacity leaves out the directory and the reserved tracks. A data disk has 180 blocks of 1 KiB
// less 2 for the directory, giving 178K; a system disk loses 9 more, giving 169K; ROMDOS D1 has
// 360 blocks of 2 KiB less 2, giving 716K.
TEST(CpmFs, EmptyDisksReportTheirCapacity) {
  struct Case {
    int kind;
    const char* capacity;
    const char* format;
  } cases[] = {
      {CPC_KIND_DATA, "Capacity:\t182272 bytes (178K)", "Format:\tData/40/SS"},
      {CPC_KIND_SYSTEM, "Capacity:\t173056 bytes (169K)", "Format:\tSystem/40/SS"},
      {CPC_KIND_ROMDOS_D1, "Capacity:\t733184 bytes (716K)", "Format:\tROMDOS D1/80/DS"},
  };
  for (const Case& c : cases) {
    Fs fs(new_disk(c.kind));
    std::vector<std::string> lines = info(fs, nullptr, 1);
    EXPECT_TRUE(has_line(lines, c.capacity)) << c.capacity;
    EXPECT_TRUE(has_line(lines, c.format));
    std::string free_line = c.capacity;
    // On an empty disk the free space equals the capacity, so the expected line differs just in
    // its label, whose eight letters are replaced.
    free_line.replace(0, 8, "Bytes free");
    EXPECT_TRUE(has_line(lines, free_line)) << free_line;
    EXPECT_TRUE(has_line(lines, "Subtype:\tdsk - ext"));
    // The range counts cylinders, not sides, so the 160 tracks of the double-sided disk show as
    // 0..79. 0x1300 is 4,864 bytes: a 256-byte track header and 4,608 bytes of data.
    EXPECT_TRUE(has_line(lines, "Track 0..39:\t0x1300 bytes") ||
                has_line(lines, "Track 0..79:\t0x1300 bytes"));
  }
  // The system disk's reserved tracks show as one file.
  Fs sys(new_disk(CPC_KIND_SYSTEM));
  EXPECT_EQ("SYSTEMTRACKS", sys.listing());
  EXPECT_EQ(9u * 1024, sys.fs->files.front().size);
  EXPECT_EQ(9u * 1024, sys.read("systemtracks").size());
  // The pseudo file has no directory entry to free, so deleting it is refused, although it is
  // listed, read and counted like a file.
  EXPECT_EQ(-1, cpm_delete(sys.fs, "SYSTEMTRACKS"));
  EXPECT_TRUE(has_line(info(sys, nullptr, 1), "Files:\t1"));
  EXPECT_TRUE(has_line(info(sys, "x", 0), "SYSTEMTRACKS:\tLength =  9216"));
}

// The result is a bit set: 1 for uneven track sizes, 2 for odd names, 4 for large files. Names
// that DOS reserves for devices, such as COM1 or LPT9, count as odd even with an extension, but
// COM12 does not.
TEST(CpmFs, IntegrityNamesOddNamesAndLargeFiles) {
  struct Case {
    const char* name;
    size_t size;
    uint32_t bits;
  } cases[] = {
      {"PLAIN.TXT", 10, 0}, {"COM1.TXT", 10, 2},   {"LPT9", 10, 2},
      {"COM12.TXT", 10, 0}, {"BIG.BIN", 76800, 4}, {"EDGE.BIN", 76799, 0},
  };
  for (const Case& c : cases) {
    Fs fs(new_disk(CPC_KIND_DATA));
    ASSERT_TRUE(fs.write(c.name, pattern(c.size)));
    // Sizes count whole records once read back.
    Fs again(fs.save());
    uint32_t expected = c.bits;
    // One byte below the limit is still 600 records, so after reloading the file measures 76,800
    // bytes and counts as large. The table's 0 is therefore replaced here.
    if (c.size == 76799) expected = 4;  // 600 records: 76,800 bytes
    EXPECT_EQ(expected, cpm_integrity_flags(again.fs)) << c.name;
  }
  // A name with a byte no file name may hold shows with '_'.
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("AB.TXT", "x"));
  // Byte 2 of the entry is the second letter of the name. It is patched directly because
  // cpm_file_open would have turned the '*' into '-'.
  fs.fs->directory[0][2] = '*';
  Fs again(fs.save());
  EXPECT_EQ("A_.TXT", again.listing());
  EXPECT_EQ("x", again.read("A_.TXT").substr(0, 1));
  EXPECT_EQ(2u, cpm_integrity_flags(again.fs));
  char text[128];
  cpm_integrity_text(7, text, sizeof text);
  EXPECT_STREQ("uneven tracksizes,bad/incompatible filename(s),large files", text);
}

TEST(CpmFs, FullDiskAndFullDirectoryFailTheWrite) {
  Fs fs(new_disk(CPC_KIND_DATA));
  // The disk holds 178 blocks, or 182,272 bytes. The failed write leaves its partial file behind
  // with all the blocks it took, so the caller has to delete it to get the space back.
  EXPECT_FALSE(fs.write("HUGE.BIN", pattern(200000)));
  EXPECT_EQ(0u, cpm_space(fs.fs, nullptr));
  EXPECT_EQ(0, cpm_delete(fs.fs, "HUGE.BIN"));
  // Two directory blocks hold 2,048 / 32 = 64 entries. One-byte files take one block each, so the
  // directory fills up while 114 blocks are still free. All 64 succeeding also shows that the
  // deleted file gave back its entries.
  for (int i = 0; i < 64; ++i) {
    char name[16];
    snprintf(name, sizeof name, "F%d", i);
    ASSERT_TRUE(fs.write(name, "x")) << i;
  }
  EXPECT_FALSE(fs.write("ONEMORE", "x"));
  // With no entry to be had, the failed creation must not leave a file in the list either.
  EXPECT_EQ(nullptr, fs.file("ONEMORE"));
}

TEST(CpmFs, ReadOnlyFileSystemChangesNothing) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("A.TXT", "a"));
  // Set by hand after one file exists, so that the refusals below come from this flag and not from
  // a missing file.
  fs.fs->read_only = 1;
  EXPECT_FALSE(fs.write("B.TXT", "b"));
  EXPECT_EQ(nullptr, cpm_file_open(fs.fs, "A.TXT", VFS_MODE_UPDATE, 0));
  EXPECT_EQ(-1, cpm_rename(fs.fs, "A.TXT", "C.TXT"));
  EXPECT_EQ(-1, cpm_delete(fs.fs, "A.TXT"));
  EXPECT_EQ("a", fs.read("A.TXT").substr(0, 1));
}

// Four 2,048-byte directory blocks on 4,608-byte tracks: the directory
// reaches into the second track, and what stands there is known before any
// block is handed out.
TEST(CpmFs, DirectoryOverSeveralTracksIsReadWhole) {
  // A D1 disk serves as the base because its geometry is the same; the format is worked out from
  // the sector ids when an image is parsed, so the patched ids take effect in the next Fs.
  Fs fs(new_disk(CPC_KIND_ROMDOS_D1));
  // Make it a ROMDOS D2 disk: ids 0x21 onwards, four directory blocks.
  for (int e = 0; e < 160; ++e)
    for (int s = 0; s < 9; ++s) fs.fs->disk->track_table[e].info[0x18 + 8 * s + 2] = 0x21 + s;
  Fs d2(fs.save());
  ASSERT_EQ(CPC_FORMAT_ROMDOS_D2, d2.fs->disk->format);
  // Four blocks of 2,048 bytes hold 256 entries of 32 bytes.
  ASSERT_EQ(256u, d2.fs->directory.size());
  // An entry past the first track's 144 entries, holding block 4.
  unsigned char* far = d2.fs->directory[200];
  memset(far, 0, 32);
  memcpy(far + 1, "FAR     TXT", 11);
  // 16 records are 2,048 bytes, exactly one block. Block 4 is the first one after directory blocks
  // 0 to 3, so an allocator that missed this entry would hand it out next.
  far[15] = 16;
  far[16] = 4;
  Fs again(d2.save());
  ASSERT_NE(nullptr, again.file("FAR.TXT"));
  EXPECT_FALSE(again.fs->read_only);
  ASSERT_TRUE(again.write("NEW.BIN", pattern(2048)));
  const unsigned char* entry = again.file("NEW.BIN")->entries[0];
  // Pointers take two bytes on this disk, low byte first.
  EXPECT_EQ(5u, entry[16] | entry[17] << 8u) << "block 4 belongs to FAR.TXT";
}

TEST(CpmFs, EntriesOfMoreThan16KiBKeepRecordCountsWithinAnExtent) {
  // ROMDOS D40: 2,048-byte blocks, one-byte pointers, 32 KiB per entry.
  Fs d1(new_disk(CPC_KIND_ROMDOS_D1));
  for (int e = 0; e < 160; ++e)
    for (int s = 0; s < 9; ++s) d1.fs->disk->track_table[e].info[0x18 + 8 * s + 2] = 0x51 + s;
  Fs fs(d1.save());
  ASSERT_EQ(CPC_FORMAT_ROMDOS_D40, fs.fs->disk->format);
  // One-byte pointers leave room for 16 per entry; at 2,048 bytes each that is 32 KiB, or two
  // extents of 16 KiB.
  EXPECT_EQ(16u, fs.fs->pointers);
  ASSERT_TRUE(fs.write("MID.BIN", pattern(20000)));
  ASSERT_TRUE(fs.write("BIG.BIN", pattern(40000, 5)));
  const cpm_file* mid = fs.file("MID.BIN");
  ASSERT_EQ(1u, mid->entries.size());
  // An entry records the number of its last extent in use, and byte 15 counts the records in that
  // extent alone. The 157 records of MID.BIN are 128 in extent 0 and 29 in extent 1, so one entry
  // stores 1 and 29.
  EXPECT_EQ(1, mid->entries[0][12]);
  EXPECT_EQ(29, mid->entries[0][15]);
  const cpm_file* big = fs.file("BIG.BIN");
  ASSERT_EQ(2u, big->entries.size());
  EXPECT_EQ(1, big->entries[0][12]);
  EXPECT_EQ(128, big->entries[0][15]);
  // 40,000 bytes make 313 records. The first entry takes 256 of them in extents 0 and 1; the
  // remaining 57 start at extent 2, so the numbers jump by two between full entries.
  EXPECT_EQ(2, big->entries[1][12]);
  Fs again(fs.save());
  // Reading reverses the sum: 1 × 128 + 29 = 157 records.
  EXPECT_EQ(157u * 128, again.file("MID.BIN")->size);
  EXPECT_TRUE(again.read("BIG.BIN").substr(0, 40000) == pattern(40000, 5));
}

// ---------------------------------------------------------------------------
// The real peers: cpmtools with the Amstrad disk definitions over libdsk's
// image drivers.

struct Peers : ::testing::Test {
  pvx_test::TempDir dir;
  std::string path(const char* name) { return dir.file(name); }
  // Always passes the extended image type, so it suits images written by fs.save() and not the
  // standard ones from dskform. The image path is quoted here; callers quote what they put in
  // args.
  std::string cpm(const std::string& tool, const std::string& format, const std::string& image,
                  const std::string& args, int* status) {
    return cpc_test::run(tool + " -f " + format + " -T edsk " + cpc_test::quote(image) + " " + args,
                         status);
  }
};

TEST_F(Peers, CpmtoolsReadsWhatWeWrite) {
  struct Case {
    int kind;
    const char* format;
  } cases[] = {{CPC_KIND_DATA, "cpcdata"}, {CPC_KIND_SYSTEM, "cpcsys"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Fs fs(new_disk(c.kind));
    // The sizes cover no records at all, an exact number of records, a part record, a file of
    // three extents and one in another user area.
    const struct {
      const char* name;
      size_t size;
    } files[] = {{"EMPTY.BIN", 0},
                 {"REC.BIN", 1280},
                 {"ODD.TXT", 3000},
                 {"LARGE.BIN", 40960},
                 {"3/USER.DAT", 20000}};
    for (const auto& f : files) ASSERT_TRUE(fs.write(f.name, pattern(f.size, f.size & 0xFF)));
    // Deleting and writing again makes the file system reuse a freed entry and freed blocks, and
    // the new seed of 9 tells fresh data from stale.
    ASSERT_EQ(0, cpm_delete(fs.fs, "REC.BIN"));
    ASSERT_TRUE(fs.write("REC.BIN", pattern(1280, 9)));
    std::string image = path("ours.dsk");
    pvx_test::write_file(image, fs.save());
    int status;
    std::string out = cpm("cpmls", c.format, image, "", &status);
    ASSERT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("odd.txt")) << out;
    // cpmls prints a heading for each user area, so this checks the area as well as the name.
    EXPECT_NE(std::string::npos, out.find("3:\nuser.dat")) << out;
    for (const auto& f : files) {
      std::string name = f.name, user = "0";
      // Turns our "3/USER.DAT" into the "3:" prefix cpmtools expects. Looking at the second
      // character is enough for the single-digit areas used here.
      if (name[1] == '/') {
        user = name.substr(0, 1);
        name = name.substr(2);
      }
      std::string target = path("out.bin");
      out = cpm("cpmcp", c.format, image,
                user + ":" + cpc_test::quote(name) + " " + cpc_test::quote(target), &status);
      ASSERT_EQ(0, status) << name << out;
      std::string got = pvx_test::read_file(target);
      std::string expected = pattern(f.size, f.size & 0xFF);
      if (name == "REC.BIN") expected = pattern(1280, 9);
      // cpmtools gives whole records; the last one is padded with 0x1A.
      ASSERT_EQ((f.size + 127) / 128 * 128, got.size()) << name;
      EXPECT_TRUE(got.substr(0, f.size) == expected) << name;
      EXPECT_EQ(std::string(got.size() - f.size, '\x1A'), got.substr(f.size)) << name;
    }
    out = cpc_test::run("dskid " + cpc_test::quote(image), &status);
    EXPECT_EQ(0, status) << out;
  }
}

TEST_F(Peers, WeReadWhatCpmtoolsWrites) {
  struct Case {
    const char* type;
    const char* format;
  } cases[] = {{"edsk", "cpcdata"}, {"dsk", "cpcsys"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::string image = path("theirs.dsk");
    // Both cases use the same file name, so the image of the previous round has to go before
    // dskform makes a new one.
    remove(image.c_str());
    int status;
    std::string out = cpc_test::run(std::string("dskform -type ") + c.type + " -format " +
                                        c.format + " " + cpc_test::quote(image),
                                    &status);
    ASSERT_EQ(0, status) << out;
    const struct {
      const char* target;
      const char* listed;
      size_t size;
    } files[] = {{"0:one.bin", "ONE.BIN", 1280},
                 {"0:odd.txt", "ODD.TXT", 3000},
                 {"7:seven.dat", "7/SEVEN.DAT", 40000}};
    for (const auto& f : files) {
      pvx_test::write_file(path("in.bin"), pattern(f.size, 3));
      out = cpc_test::run(std::string("cpmcp -f ") + c.format + " -T " + c.type + " " +
                              cpc_test::quote(image) + " " + cpc_test::quote(path("in.bin")) + " " +
                              f.target,
                          &status);
      ASSERT_EQ(0, status) << out;
    }
    // Leaves an entry deleted by cpmtools in front of the others, which our listing has to skip.
    out = cpc_test::run(std::string("cpmrm -f ") + c.format + " -T " + c.type + " " +
                            cpc_test::quote(image) + " 0:one.bin",
                        &status);
    ASSERT_EQ(0, status) << out;
    Fs fs(pvx_test::read_file(image));
    ASSERT_NE(nullptr, fs.fs);
    EXPECT_FALSE(fs.fs->read_only);
    std::string expected_listing = std::string(c.format) == "cpcsys" ? "SYSTEMTRACKS " : "";
    EXPECT_EQ(expected_listing + "ODD.TXT 7/SEVEN.DAT", fs.listing());
    for (const auto& f : files) {
      if (std::string(f.listed) == "ONE.BIN") continue;
      std::string got = fs.read(f.listed);
      EXPECT_EQ((f.size + 127) / 128 * 128, got.size()) << f.listed;
      EXPECT_TRUE(got.substr(0, f.size) == pattern(f.size, 3)) << f.listed;
    }
    // Our changes saved in the extended format still read there.
    ASSERT_TRUE(fs.write("NEW.TXT", pattern(700, 4)));
    ASSERT_EQ(0, cpm_delete(fs.fs, "ODD.TXT"));
    std::string ours = path("ours.dsk");
    // Saving always gives the extended format, so the image that began as a standard one is now
    // read with the extended type too.
    pvx_test::write_file(ours, fs.save());
    out = cpm("cpmls", c.format, ours, "", &status);
    ASSERT_EQ(0, status) << out;
    EXPECT_EQ(std::string::npos, out.find("odd.txt")) << out;
    EXPECT_NE(std::string::npos, out.find("new.txt")) << out;
    out = cpm("cpmcp", c.format, ours, "0:new.txt " + cpc_test::quote(path("new.out")), &status);
    ASSERT_EQ(0, status) << out;
    // cpmcp returns whole records, 768 bytes here, so just the first 700 are compared.
    EXPECT_TRUE(pvx_test::read_file(path("new.out")).substr(0, 700) == pattern(700, 4));
  }
}

TEST_F(Peers, DsktransCopiesReadTheSame) {
  Fs fs(new_disk(CPC_KIND_DATA));
  ASSERT_TRUE(fs.write("2/T.BIN", pattern(9000, 8)));
  std::string ours = path("ours.dsk"), standard = path("std.dsk");
  pvx_test::write_file(ours, fs.save());
  int status;
  std::string out = cpc_test::run(
      "dsktrans -itype edsk -otype dsk " + cpc_test::quote(ours) + " " + cpc_test::quote(standard),
      &status);
  ASSERT_EQ(0, status) << out;
  Fs copy(pvx_test::read_file(standard));
  ASSERT_NE(nullptr, copy.fs);
  // Makes sure the converted image really went through the standard header's code path, with one
  // track size for the whole disk, before its contents are compared.
  EXPECT_EQ(CPC_HEADER_STANDARD, copy.fs->disk->header_kind);
  EXPECT_EQ("2/T.BIN", copy.listing());
  EXPECT_TRUE(copy.read("2/T.BIN").substr(0, 9000) == pattern(9000, 8));
}

}  // namespace
