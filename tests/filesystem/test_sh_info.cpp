// Information texts: the line builders, the file-system summary over a
// stand-in archive driver and the memory file system, and the file summary
// for executables, Amsdos files, ROM images and archives.
#include "filesystem/sh_info.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "filesystem/amsdos_info.h"
#include "filesystem/vfs_memory.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_kind.h"
#include "platform/pe_fixture.h"

namespace {

using pvx_test::TempDir;
using Texts = std::vector<std::wstring>;

// Takes over the array: copies the strings up to the closing null pointer, then frees them with
// vfs_free_string_array. A null array gives an empty list, so tests can compare either result
// directly.
Texts take(wchar_t** lines) {
  Texts out;
  if (!lines) return out;
  for (wchar_t** p = lines; *p; ++p) out.push_back(*p);
  vfs_free_string_array(&lines);
  return out;
}

Texts of(const wxArrayString& lines) {
  Texts out;
  for (const wxString& s : lines) out.push_back(s.ToStdWstring());
  return out;
}

// Gives each test its own temporary folder and a context with a scratch folder in it. TearDown
// destroys the context while dir_ still exists, and a file or file system opened through the
// helpers has to be given back by the test itself before that.
class InfoTest : public ::testing::Test {
 protected:
  // Runs once for the suite. With the zone and the locale fixed, expected dates can be written out
  // in full, such as day 365 as 1 January 1971. tzset comes before vfs_init_utc_offset so that the
  // offset follows the new zone.
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "C.UTF-8");
    vfs_init_utc_offset();
  }
  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    ASSERT_TRUE(context_);
  }
  // Driver registration and the enabled list outlive a test, so both are reset here, even after an
  // assertion has ended the test early.
  void TearDown() override {
    vfs_register_driver(VFS_ROW_ZIP, nullptr);
    ResetEnabledDrivers();
    vfs_context_destroy(&context_);
  }
  // Writes the bytes first, then opens the file through the context's root file system. The caller
  // owns the result and closes it with ops->close, which takes the address of the pointer.
  vfs_file* open_disk(const std::string& name, const std::string& bytes) {
    pvx_test::write_file(dir_.file(name), bytes);
    vfs_fs* root = context_->root;
    return root->type->open_file(root, dir_.wfile(name).c_str(), VFS_MODE_READ_EXISTING, nullptr);
  }
  vfs_entry entry_of(const std::string& name) {
    vfs_entry e;
    EXPECT_EQ(0, vfs_host_stat(dir_.wfile(name).c_str(), &e));
    std::wstring w(name.begin(), name.end());
    std::wcscpy(e.name, w.c_str());
    return e;
  }
  // A disk file system rooted at the temporary folder.
  vfs_fs* open_folder() {
    return g_hostFsType.open(context_, nullptr, dir_.wpath().c_str(), VFS_MODE_READ, nullptr);
  }

  TempDir dir_;
  vfs_context* context_ = nullptr;
};

// Labels are found by their place in this list, not by name, so a translation has to keep the
// order. A list that ends early drops the lines whose labels are missing.
const wchar_t* kDriveLabels =
    L"Drive type|Network path|Capacity|Free capacity|Volume label|Current dir|File system|"
    L"Serial number|Folder count|File count|Type|Location|Name|System";

TEST(InfoPercent, RoundsAndSurvivesAnEmptyWhole) {
  EXPECT_EQ(25, sh_percent(400, 100));
  EXPECT_EQ(33, sh_percent(3, 1));
  EXPECT_EQ(67, sh_percent(3, 2));
  EXPECT_EQ(100, sh_percent(10, 10));
  EXPECT_EQ(0, sh_percent(0, 5));  // no division by zero for an empty volume
}

TEST_F(InfoTest, DriveLinesKeepTheirOrderAndSkipMissingValues) {
  // An empty serial number and a null network path add no line, and the lines come in an order of
  // their own, not that of the labels. The free space is followed by its share: 1024 of 4096 is 25
  // %.
  Texts local = take(sh_make_drive_info_lines(L"Fixed", nullptr, L"DATA", L"/home", L"server",
                                              L"ext4", L"", 1, 0, 4096, 1024, kDriveLabels));
  EXPECT_EQ((Texts{L"Drive type:\tFixed", L"Capacity:\t4.00 KB", L"Free capacity:\t1.00 KB [25 %]",
                   L"Volume label:\tDATA", L"File system:\text4", L"Current dir:\t/home"}),
            local);
  Texts remote = take(sh_make_drive_info_lines(nullptr, L"//srv/share", nullptr, nullptr, L"srv",
                                               L"cifs", L"1234", 0, 1, 0, 0, kDriveLabels));
  EXPECT_EQ((Texts{L"Network path:\t//srv/share", L"Location:\tsrv", L"Serial number:\t1234"}),
            remote);
  // Labels that are missing from a short translation drop their lines.
  EXPECT_EQ((Texts{L"Drive type:\tFixed"}),
            take(sh_make_drive_info_lines(L"Fixed", nullptr, L"DATA", nullptr, nullptr, L"ext4",
                                          nullptr, 0, 0, 0, 0, L"Drive type")));
}

TEST_F(InfoTest, TimeLines) {
  const wchar_t* labels = L"Size|Created|Modified|Accessed";
  // t1 is 365 days after the start of 1970, so 1 January 1971; t2 and t3 are one and two hours
  // later.
  const vfs_time t1 = 86400 * 365, t2 = t1 + 3600, t3 = t1 + 7200;
  // Three equal times fold into a single "Time" line; different ones get a line each. The size
  // line follows the flags: the exact count alone, or the scaled size, 5000 / 1024 = 4.88 KB, with
  // the exact count in parentheses.
  struct Case {
    vfs_time c, m, a;
    int dir;
    unsigned flags;
    Texts expected;
  } cases[] = {
      {t1, t1, t1, 0, 0, {L"Time:\tFri Jan  1 00:00 1971"}},
      {t1,
       t2,
       t3,
       0,
       SH_INFO_SIZE_EXACT | SH_INFO_SECONDS,
       {L"Size:\t5,000 bytes", L"Created:\tFri Jan  1 00:00:00 1971",
        L"Modified:\tFri Jan  1 01:00:00 1971", L"Accessed:\tFri Jan  1 02:00:00 1971"}},
      {t1,
       t1,
       t1,
       0,
       SH_INFO_SIZE_SCALED | SH_INFO_SIZE_EXACT,
       {L"Size:\t4.88 KB (5,000 bytes)", L"Time:\tFri Jan  1 00:00 1971"}},
      {t1, t1, t1, 1, SH_INFO_SIZE_EXACT, {L"Time:\tFri Jan  1 00:00 1971"}},  // folders have no
                                                                               // size
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected,
              take(sh_make_time_info_lines(c.c, c.m, c.a, c.dir, 5000, c.flags, labels, L"Time")))
        << c.flags;

  // Entries give their times by layout: stat (ctime, mtime, atime), DOS.
  vfs_entry e;
  std::memset(&e, 0, sizeof e);
  e.st.mode = VFS_MODE_REG;
  e.st.ctime = t1, e.st.mtime = t2, e.st.atime = t3;
  Texts st = take(sh_make_entry_info_lines(VFS_LAYOUT_STAT, &e, 0, labels, L"Time"));
  EXPECT_EQ((Texts{L"Created:\tFri Jan  1 00:00 1971", L"Modified:\tFri Jan  1 01:00 1971",
                   L"Accessed:\tFri Jan  1 02:00 1971"}),
            st);
  std::memset(&e, 0, sizeof e);
  e.dos.time_create = t3, e.dos.time_write = t1, e.dos.time_access = t2;
  Texts dos = take(sh_make_entry_info_lines(VFS_LAYOUT_DOS, &e, 0, labels, L"Time"));
  EXPECT_EQ((Texts{L"Created:\tFri Jan  1 02:00 1971", L"Modified:\tFri Jan  1 00:00 1971",
                   L"Accessed:\tFri Jan  1 01:00 1971"}),
            dos);
}

// A valid Amsdos header: name, user, type, length.
std::vector<unsigned char> amsdos_header(const char* name11, int user, int type, unsigned length) {
  std::vector<unsigned char> h(128, 0);
  h[0] = static_cast<unsigned char>(user);
  std::memcpy(&h[1], name11, 11);
  h[18] = static_cast<unsigned char>(type);
  // Three bytes, low one first: 70000 is 0x11170 and is stored as 70, 11, 01 in hex. Two bytes
  // would stop at 65535.
  h[64] = length & 0xFF, h[65] = (length >> 8) & 0xFF, h[66] = (length >> 16) & 0xFF;
  // The checksum is the sum of bytes 0 to 66, stored right behind them, so it is worked out after
  // the other fields are set; a field changed later would make the header invalid.
  unsigned sum = 0;
  for (int i = 0; i < 67; ++i) sum += h[i];
  h[67] = sum & 0xFF, h[68] = (sum >> 8) & 0xFF;
  return h;
}

TEST_F(InfoTest, AmsdosHelpers) {
  char text[32];
  // The size is rounded up to whole units and then to whole K: 2049 bytes in units of 2048 take
  // 4096, so "4K". A unit of 0 is accepted and acts like 1 here, and a result above 999K gives an
  // empty text.
  struct Blocks {
    uint64_t size, unit;
    const char* expected;
  } blocks[] = {{0, 1, "0K"},
                {1, 1, "1K"},
                {1, 2048, "2K"},
                {2049, 2048, "4K"},
                {1500, 0, "2K"},
                {999 * 1024, 1, "999K"},
                {999 * 1024 + 1, 1, ""},
                {10, uint64_t(1) << 40, ""}};
  for (const Blocks& b : blocks) {
    FormatBlocksK(b.size, b.unit, text, sizeof text);
    EXPECT_STREQ(b.expected, text) << b.size << "/" << b.unit;
  }
  // Names are padded with blanks to 8 + 3 characters, and bit 7 of a character can hold an
  // attribute: 0xC1 without it is 0x41, "A".
  auto h = amsdos_header("GAME    B\xC1S", 0, 0, 10);
  EXPECT_EQ(8u, GetAmsdosName(h.data(), text, sizeof text));
  EXPECT_STREQ("GAME.BAS", text);  // padding and attribute bits dropped
  h = amsdos_header("README     ", 0, 0, 10);
  GetAmsdosName(h.data(), text, sizeof text);
  EXPECT_STREQ("README", text);
  EXPECT_STREQ("Basic (protected)", GetAmsdosTypeName(1));
  EXPECT_EQ(nullptr, GetAmsdosTypeName(-1));
}

TEST_F(InfoTest, AmsdosLines) {
  const wchar_t* labels = L"Executable|Original name|Logical size|Size on disk";
  // 70128 bytes are the 70000 of the program and the 128 of the header. In units of 2048 they take
  // 35, hence 70K. The header name equals the file name apart from case, so no "Original name"
  // line appears.
  auto binary = amsdos_header("GAME    BIN", 0, 2, 70000);
  EXPECT_EQ(
      (Texts{L"Executable:\tAmsdos", L"Logical size:\t70,000", L"Size on disk:\t70,128 (70K)"}),
      take(sh_make_amsdos_info_lines(L"game.bin", 70128, binary.data(), 2048, labels)));
  auto basic = amsdos_header("LOADER  BAS", 3, 1, 500);
  EXPECT_EQ((Texts{L"Executable:\tAmsdos/Basic (protected)", L"Original name:\t3:LOADER.BAS",
                   L"Logical size:\t500", L"Size on disk:\t628 (2K)"}),
            take(sh_make_amsdos_info_lines(L"renamed.bas", 628, basic.data(), 2048, labels)));
  // Beyond 999K no block text, and no empty parentheses.
  EXPECT_EQ(L"Size on disk:\t2,000,000",
            take(sh_make_amsdos_info_lines(L"game.bin", 2000000, binary.data(), 1, labels))[2]);
}

TEST_F(InfoTest, RomLines) {
  std::vector<unsigned char> rom(16384, 0);
  rom[1] = 1, rom[2] = 4;
  // The pointer is stored low byte first and counts from 0xC000, where the ROM appears in memory:
  // 0xC010 is offset 0x10 in the image. The name ends at the character with bit 7 set.
  rom[4] = 0x10, rom[5] = 0xC0;  // name table at 0x0010
  std::memcpy(&rom[0x10], "MAXA", 4);
  rom[0x14] = 'M' | 0x80;
  EXPECT_EQ((Texts{L"ROM Name:\tMAXAM", L"Version:\t1.4"}),
            take(sh_make_rom_info_lines(rom.data())));
  // A name running to the end of the image stops there, at 79 characters in any case.
  rom[4] = 0xF0, rom[5] = 0xFF;
  std::memset(&rom[0x3FF0], 'A', 16);
  EXPECT_EQ(L"ROM Name:\tAAAAAAAAAAAAAAAA", take(sh_make_rom_info_lines(rom.data()))[0]);
  rom[4] = 0x00, rom[5] = 0xC1;
  std::memset(&rom[0x100], 'B', 200);
  EXPECT_EQ(std::wstring(L"ROM Name:\t") + std::wstring(79, L'B'),
            take(sh_make_rom_info_lines(rom.data()))[0]);
}

TEST_F(InfoTest, TooltipAndNameLocation) {
  const wchar_t* labels = L"Name|Type|Size|Created|Modified";
  vfs_entry e;
  std::memset(&e, 0, sizeof e);
  std::wcscpy(e.name, L"a.txt");
  e.st.mode = VFS_MODE_REG;
  e.st.size = 2048;
  // Day 365 is 1 January and day 366, used for ctime, the 2nd, so the date in the tooltip tells
  // which of the two times was used.
  e.st.mtime = 86400 * 365;
  e.st.ctime = 86400 * 366;
  wchar_t out[512];
  sh_format_entry_tooltip(VFS_LAYOUT_STAT, L"Text", &e, out, 512, 1, 1, 0, labels);
  EXPECT_STREQ(
      L"Name: a.txt\nType: Text\nModified: "
      L"Fri Jan  1 00:00:00 1971\nSize: 2.00 KB",
      out)
      << "files are dated by modification";
  e.st.mode = VFS_MODE_DIR;
  sh_format_entry_tooltip(VFS_LAYOUT_STAT, L"Folder", &e, out, 512, 1, 1, 0, labels);
  EXPECT_STREQ(L"Name: a.txt\nType: Folder\nCreated: Sat Jan  2 00:00:00 1971", out);
  // A folder without a birth time is dated, and labelled, by its last change.
  e.st.ctime = 0;
  sh_format_entry_tooltip(VFS_LAYOUT_STAT, L"Folder", &e, out, 512, 1, 1, 0, labels);
  EXPECT_STREQ(L"Name: a.txt\nType: Folder\nModified: Fri Jan  1 00:00:00 1971", out);
  e.st.mtime = 0;
  sh_format_entry_tooltip(VFS_LAYOUT_STAT, L"Folder", &e, out, 512, 1, 1, 0, labels);
  EXPECT_STREQ(L"Name: a.txt\nType: Folder\nModified: -", out) << "no time at all";

  // The slash alone separates here, so a backslash or a colon stays part of the name. For a file
  // right below the root the location is "/", not an empty text.
  struct Split {
    const wchar_t* path;
    Texts expected;
  } splits[] = {
      {L"/home/user/notes.txt", {L"Name:\tnotes.txt", L"Location:\t/home/user"}},
      {L"/vmlinuz", {L"Name:\tvmlinuz", L"Location:\t/"}},
      {L"/data/a\\b:c.txt", {L"Name:\ta\\b:c.txt", L"Location:\t/data"}},
  };
  for (const Split& s : splits)
    EXPECT_EQ(s.expected, take(sh_make_name_location_lines(s.path, L"Name|Location"))) << s.path;
}

// ---- file-system summaries ---------------------------------------------------

// A stand-in archive driver over an open file: 10,000 bytes in 3 files and
// 2 folders, one information line, no volume label.
vfs_file* g_held = nullptr;
// Keeps the open file in driver_data, where fake_detach finds it, and in g_held, which lets a test
// see which file arrived. The extern declaration is needed because g_fakeZip is defined further
// down and itself needs the address of this function.
vfs_fs* fake_open_on_file(vfs_file* file) {
  vfs_fs* fs = vfs_fs_new_bare();
  extern const vfs_fs_type g_fakeZip;
  fs->type = &g_fakeZip;
  fs->stat_layout = VFS_LAYOUT_DOS;
  fs->driver_data = file;
  g_held = file;
  return fs;
}
// Frees the file system but leaves the file open and hands it back, so the caller goes on owning
// it. The file has to be taken out before vfs_fs_free.
vfs_file* fake_detach(vfs_fs** fs) {
  vfs_file* file = static_cast<vfs_file*>((*fs)->driver_data);
  vfs_fs_free(*fs);
  *fs = nullptr;
  return file;
}
int fake_space(vfs_fs*, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs, uint64_t* files) {
  *total = 10000, *free_bytes = 0, *dirs = 2, *files = 3;
  return 0;
}
int fake_type_name(vfs_fs*, wchar_t* buffer, size_t capacity) {
  std::wcsncpy(buffer, L"ZIP", capacity);
  return 0;
}
// The second pointer stays null from calloc and ends the list. The caller has to free the array
// and the string.
wchar_t** fake_info(vfs_fs*) {
  auto** a = static_cast<wchar_t**>(std::calloc(2, sizeof(wchar_t*)));
  a[0] = static_cast<wchar_t*>(std::calloc(32, sizeof(wchar_t)));
  std::wcscpy(a[0], L"Comment:\thello");
  return a;
}
vfs_fs_type make_fake() {
  vfs_fs_type t;
  std::memset(&t, 0, sizeof t);
  t.name = L"zip";
  t.separator = L'/';
  t.open_on_file = fake_open_on_file;
  t.detach = fake_detach;
  t.get_type_name = fake_type_name;
  t.get_disk_space = fake_space;
  t.get_info_text = fake_info;
  return t;
}
const vfs_fs_type g_fakeZip = make_fake();

TEST_F(InfoTest, ArchiveSummaryShowsRatioOnlyForANonEmptyContainer) {
  vfs_register_driver(VFS_ROW_ZIP, &g_fakeZip);
  EnableDriver(&g_fakeZip);
  // The same archive with 4000 bytes and with none: 10000 / 4000 gives the ratio 2.5:1, while an
  // empty file has no ratio to give.
  for (const std::string& bytes : {std::string(4000, 'z'), std::string()}) {
    vfs_file* file = open_disk("a.zip", bytes);
    ASSERT_TRUE(file);
    vfs_fs* folder = open_folder();
    ASSERT_TRUE(folder);
    vfs_entry e = entry_of("a.zip");
    wxArrayString lines, detail;
    int n = BuildFileInfoText(&lines, &detail, VFS_KIND_ZIP, &e, folder, file);
    std::wstring compressed =
        bytes.empty() ? L"Compressed:\t0 bytes" : L"Compressed:\t3.90 KB (2.5:1)";
    EXPECT_EQ((Texts{L"Type:\tZIP", L"Capacity:\t9.76 KB", compressed, L"System:\tDOS",
                     L"File count:\t3", L"Folder count:\t2"}),
              of(lines));
    EXPECT_EQ((Texts{L"Comment:\thello"}), of(detail));  // no volume label line
    EXPECT_EQ(7, n);
    // The driver got this very file, not a second handle on it.
    EXPECT_EQ(file, g_held);
    uint64_t position = 9;
    file->ops->tell(file, &position);
    EXPECT_EQ(0u, position) << "the file is left open and rewound";
    file->ops->close(&file);
    g_hostFsType.release(&folder);
  }
}

TEST_F(InfoTest, SummaryOfDiskAndMemoryFileSystems) {
  vfs_fs* folder = open_folder();
  ASSERT_TRUE(folder);
  wxArrayString lines;
  // The folder lies on whatever file system the machine has, so just the first line's label is
  // checked. With no list for the driver lines, n may count more than got holds.
  int n = BuildFsInfoText(&lines, nullptr, folder, nullptr, VFS_LAYOUT_STAT);
  Texts got = of(lines);
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(0u, got[0].rfind(L"Type:\t", 0));
  EXPECT_GE(n, static_cast<int>(got.size()));
  for (const std::wstring& l : got) EXPECT_NE(0u, l.rfind(L"Compressed", 0)) << "no container";
  g_hostFsType.release(&folder);

  vfs_fs* memory = vfs_memory_open(context_, nullptr, L"INFO", VFS_MODE_READ, nullptr);
  ASSERT_TRUE(memory);
  wxArrayString mem, driver;
  int count = BuildFsInfoText(&mem, &driver, memory, nullptr, 0);
  EXPECT_EQ(2, count);
  // The label the driver writes is shown.
  EXPECT_EQ((Texts{L"Volume label:\tmem"}), of(driver));
  EXPECT_EQ((Texts{L"Type:\tmemory"}), of(mem));
  memory->type->release(&memory);
}

TEST_F(InfoTest, ExecutableLines) {
  pvx_test::PeFixture console;
  console.console = true;
  pvx_test::PeFixture gui64;
  gui64.kind = pvx_test::PeFixture::PE64;
  gui64.with_version = false;
  pvx_test::PeFixture ne;
  ne.kind = pvx_test::PeFixture::NE;
  pvx_test::PeFixture mz;
  mz.kind = pvx_test::PeFixture::MZ;
  const std::wstring link = L"Link time:\t";
  // The prefixes leave out what follows, since the link time is not known here; rfind(prefix, 0)
  // looks at position 0 alone. gui64 is built without a version, and NE and MZ show just the kind.
  struct Case {
    const char* name;
    pvx_test::PeFixture fixture;
    Texts prefixes;
  } cases[] = {
      {"tool.exe", console, {L"Executable:\tWin32 Console", link, L"Version:\t5.1.2600.0"}},
      {"app64.exe", gui64, {L"Executable:\tWin64", link}},
      {"old.exe", ne, {L"Executable:\tWin16"}},
      {"dos.exe", mz, {L"Executable:\tMSDOS"}},
  };
  for (const Case& c : cases) {
    vfs_file* file = open_disk(c.name, pvx_test::make_executable(c.fixture));
    ASSERT_TRUE(file);
    vfs_fs* folder = open_folder();
    vfs_entry e = entry_of(c.name);
    wxArrayString lines, detail;
    EXPECT_EQ(static_cast<int>(c.prefixes.size()),
              BuildFileInfoText(&lines, &detail, VFS_KIND_EXECUTABLE, &e, folder, file))
        << c.name;
    EXPECT_TRUE(lines.IsEmpty());
    Texts got = of(detail);
    ASSERT_EQ(c.prefixes.size(), got.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(0u, got[i].rfind(c.prefixes[i], 0)) << c.name << ": " << i;
    file->ops->close(&file);
    g_hostFsType.release(&folder);
  }
}

TEST_F(InfoTest, CpcFilesAndShortFiles) {
  auto h = amsdos_header("GAME    BIN", 0, 2, 100);
  std::string bytes(h.begin(), h.end());
  bytes += std::string(100, 'x');
  // The sizes sit at the limits: an Amsdos file needs its whole 128-byte header and a ROM image
  // 16384 bytes, and one byte less gives no lines. game.bin has 128 + 100 = 228 bytes, which round
  // up to 1K.
  struct Case {
    const char* name;
    int kind;
    std::string bytes;
    size_t lines;
  } cases[] = {
      {"game.bin", VFS_KIND_AMSDOS_BINARY, bytes, 3},
      {"short.bin", VFS_KIND_AMSDOS_BINARY, bytes.substr(0, 127), 0},
      {"short.rom", VFS_KIND_CPC_ROM, std::string(16383, '\0'), 0},
      {"full.rom", VFS_KIND_CPC_ROM, std::string(16384, '\0'), 2},
  };
  for (const Case& c : cases) {
    vfs_file* file = open_disk(c.name, c.bytes);
    ASSERT_TRUE(file);
    vfs_fs* folder = open_folder();
    vfs_entry e = entry_of(c.name);
    wxArrayString detail;
    EXPECT_EQ(static_cast<int>(c.lines),
              BuildFileInfoText(nullptr, &detail, c.kind, &e, folder, file))
        << c.name;
    if (c.kind == VFS_KIND_AMSDOS_BINARY && c.lines) {
      EXPECT_EQ(L"Size on disk:\t228 (1K)", detail[2].ToStdWstring());
    }
    file->ops->close(&file);
    g_hostFsType.release(&folder);
  }
}

TEST_F(InfoTest, CatalogueHeaderLines) {
  // The header of a catalogue is the translation of the empty msgid; its "Key: value" lines become
  // one information line each, and the ordinary message "Open" does not appear.
  pvx_test::write_file(dir_.file("m.po"),
                       "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: demo 1.0\\n\"\n"
                       "\"Language: de\\n\"\n\nmsgid \"Open\"\nmsgstr \"Offnen\"\n");
  std::string command = "msgfmt -o '" + dir_.file("m.mo") + "' '" + dir_.file("m.po") + "'";
  ASSERT_EQ(0, pvx_test::system_bounded(command.c_str()));
  vfs_file* file = open_disk("m.mo", pvx_test::read_file(dir_.file("m.mo")));
  ASSERT_TRUE(file);
  vfs_fs* folder = open_folder();
  vfs_entry e = entry_of("m.mo");
  wxArrayString detail;
  BuildFileInfoText(nullptr, &detail, VFS_KIND_GETTEXT, &e, folder, file);
  EXPECT_EQ((Texts{L"Project-Id-Version:\tdemo 1.0", L"Language:\tde"}), of(detail));
  file->ops->close(&file);
  g_hostFsType.release(&folder);
}

TEST_F(InfoTest, InstalledMessagesTranslateTheLabels) {
  // Message 84 carries the four Amsdos labels, separated by bars in the same order as the English
  // ones; other numbers get an empty text.
  sh_set_info_message_source([](unsigned number) -> wxString {
    return number == 84 ? "Programm|Originalname|Logische Grosse|Belegt" : wxString();
  });
  auto h = amsdos_header("GAME    BIN", 0, 2, 100);
  std::string bytes(h.begin(), h.end());
  vfs_file* file = open_disk("g.bin", bytes);
  vfs_fs* folder = open_folder();
  vfs_entry e = entry_of("g.bin");
  wxArrayString detail;
  BuildFileInfoText(nullptr, &detail, VFS_KIND_AMSDOS_BINARY, &e, folder, file);
  // The source is shared by the whole process, so it is removed before the first assertion that
  // can end the test.
  sh_set_info_message_source(nullptr);
  ASSERT_FALSE(detail.IsEmpty());
  EXPECT_EQ(L"Programm:\tAmsdos", detail[0].ToStdWstring());
  file->ops->close(&file);
  g_hostFsType.release(&folder);
}

}  // namespace
