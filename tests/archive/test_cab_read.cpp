// Cabinets through libmspack: cabinets made by gcab (stored and MSZIP) and
// the fixtures, read back and compared with what cabextract lists and
// extracts; damaged cabinets fail with an error.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_util.h"
#include "archive/cab_read.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_io.h"
#include "archive_test_util.h"
#include "platform/fsname.h"
#include "support/source_tree.h"

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// Keeps its trailing slash, because the tests append bare file names to it.
const std::string kFixtures = pvx_test::source_path("tests/archive/fixtures/cab/");

// Holds one open cabinet and the file under it. The constructor reports nothing: cab stays null
// when the file cannot be opened or the library refuses it, so a test has to check cab before it
// uses the members. The callback table is a member so that it lives as long as the archive opened
// with it.
struct Cabinet {
  FILE* file = nullptr;
  vfs_io_callbacks table{};
  cab_archive* cab = nullptr;
  explicit Cabinet(const std::string& path) {
    vfs_stdio_fill_callbacks(&table);
    file = fopen(path.c_str(), "rb");
    if (file) cab = cab_open_stream(file, &table);
  }
  // The archive was opened on file, so it is closed first and the file after it. cab_close is also
  // called when cab is null.
  ~Cabinet() {
    cab_close(&cab);
    if (file) fclose(file);
  }
  // Member path (with '/') -> bytes; extraction failures leave the name out.
  std::map<std::string, std::string> contents() {
    // A member that fails to extract is left out and two members of one name share a key, so a
    // size equal to cab_count shows that neither happened. An empty member that extracts well
    // still gets an entry.
    std::map<std::string, std::string> out;
    for (size_t i = 0; i < cab_count(cab); ++i) {
      vfs_entry e;
      cab_member_entry(cab, i, &e);
      std::string bytes;
      if (cab_extract(cab, i, append, &bytes) != 0) continue;
      std::string name = pvx_name_to_native(e.name);
      for (char& c : name)
        if (c == '\\') c = '/';
      out[name] = bytes;
    }
    return out;
  }
  // Sink for cab_extract; user must point to a std::string. Returning 1 asks for more data, while
  // 0 makes the extraction fail, as the refusing sink in the last test shows.
  static int append(void* user, const void* data, size_t count) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), count);
    return 1;
  }
};

// What cabextract extracts from a cabinet: path -> bytes.
std::map<std::string, std::string> peer_contents(const TempDir& dir, const std::string& cab) {
  // The tests call this repeatedly with one directory, so peer is removed first; files left from
  // an earlier cabinet would otherwise count as members of this one.
  run_in(dir.path(), "rm -rf peer && mkdir peer && cabextract -q -d peer " + shell_quote(cab));
  // find prints "./sub/file.txt"; sed cuts the "./" so that the keys equal those of
  // Cabinet::contents().
  const std::string list = run_in(dir.path() + "/peer", "find . -type f | sed 's|^\\./||'").out;
  std::map<std::string, std::string> result;
  std::istringstream lines(list);
  std::string name;
  while (std::getline(lines, name)) result[name] = read_file(dir.path() + "/peer/" + name);
  return result;
}

// About one byte in seven is arbitrary and the rest are a, b or c, so the data compresses, but not
// to almost nothing. The same seed gives the same bytes in every run.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, 0);
  for (char& c : s) c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 3);
  return s;
}

}  // namespace

TEST(CabRead, CabinetsOfGcabMatchCabextract) {
  TempDir dir;
  ASSERT_EQ(run_in(dir.path(), "mkdir -p sub/deeper").status, 0);
  write_file(dir.file("sub/file.txt"), "hello\n");
  // A cabinet data block holds at most 32 KiB of unpacked data, so 300000 bytes have to span
  // several blocks.
  write_file(dir.file("sub/deeper/big.bin"), random_bytes(300000, 1));
  write_file(dir.file("zeros"), std::string(100000, '\0'));
  write_file(dir.file("empty"), "");
  // Both passes write t.cab. The Cabinet of the first pass is closed at the end of the loop body,
  // before gcab writes the file again.
  for (const char* flags : {"-c", "-cz"}) {
    SCOPED_TRACE(flags);
    const pvx_test::RunResult made =
        run_in(dir.path(),
               std::string("gcab ") + flags + " t.cab sub/file.txt sub/deeper/big.bin zeros empty");
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    Cabinet c(dir.file("t.cab"));
    ASSERT_TRUE(c.cab);
    EXPECT_EQ(cab_count(c.cab), 4u);
    auto ours = c.contents();
    EXPECT_EQ(ours.size(), 4u);
    EXPECT_TRUE(ours == peer_contents(dir, "t.cab"));
    // Compares with the source file as well, since two readers could agree on wrong bytes.
    EXPECT_EQ(ours["sub/deeper/big.bin"], read_file(dir.file("sub/deeper/big.bin")));

    vfs_entry e;
    const long i = cab_find(c.cab, L"SUB/File.TXT");  // case and separators do not matter
    ASSERT_GE(i, 0);
    ASSERT_EQ(cab_member_entry(c.cab, static_cast<size_t>(i), &e), 0);
    EXPECT_STREQ(e.name, L"sub\\file.txt");
    EXPECT_EQ(e.dos.size, 6u);
    // A cabinet stores one date and time for each member, so both fields come from the same value.
    EXPECT_EQ(e.dos.time_write, e.dos.time_create);
    // DOS times move in steps of two seconds, so an exact match cannot be expected; the test
    // allows an hour either way.
    EXPECT_NEAR(static_cast<double>(e.dos.time_write), static_cast<double>(time(nullptr)), 3600);
    // The start of a member's path is not a match; the whole name has to agree.
    EXPECT_EQ(cab_find(c.cab, L"sub\\file"), -1);
  }
}

TEST(CabRead, FixturesListAndExtractAsTheToolDoes) {
  TempDir dir;
  for (const char* name : {"cab_1.cab", "cab_2.cab", "cab_3.cab", "fuzz.cab"}) {
    SCOPED_TRACE(name);
    Cabinet c(kFixtures + name);
    ASSERT_TRUE(c.cab);
    auto ours = c.contents();
    EXPECT_EQ(ours.size(), cab_count(c.cab));
    EXPECT_TRUE(ours == peer_contents(dir, kFixtures + name));
  }
  // Attributes and a time before the DOS epoch's second day.
  Cabinet c(kFixtures + "cab_3.cab");
  vfs_entry e;
  ASSERT_EQ(cab_member_entry(c.cab, 0, &e), 0);
  EXPECT_STREQ(e.name, L"empty");
  // tm_year counts from 1900 and tm_mon from 0, so this is midnight on 2 January 1980 in local
  // time. With tm_isdst at -1, mktime works out daylight saving itself.
  struct tm t {};
  t.tm_year = 80;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_isdst = -1;
  EXPECT_EQ(e.dos.time_write, mktime(&t));
}

TEST(CabRead, NamesFollowTheirFlagOrTheAnsiCodePage) {
  // Resets the code pages when the test ends, also when an ASSERT returns early, so that CP932
  // does not carry over into later tests of the same process.
  struct Restore {
    ~Restore() { vfs_set_code_pages(nullptr, nullptr); }
  } restore;
  vfs_set_code_pages(nullptr, "CP932");
  Cabinet c(kFixtures + "cab_filename_cp932.cab");
  ASSERT_TRUE(c.cab);
  ASSERT_EQ(cab_count(c.cab), 2u);
  vfs_entry e;
  cab_member_entry(c.cab, 0, &e);
  // In CP932 the character U+8868 is the bytes 0x95 0x5C, and 0x5C alone is the backslash. A
  // reader that looked for separators before decoding would split this name inside its first
  // character.
  EXPECT_STREQ(e.name, L"\u8868\u3060\u3088\\\u6f22\u5b57.txt");
  cab_member_entry(c.cab, 1, &e);
  EXPECT_STREQ(e.name, L"\u8868\u3060\u3088\\\u4e00\u89a7\u8868.txt");
  std::string bytes;
  EXPECT_EQ(cab_extract(c.cab, 1, Cabinet::append, &bytes), 0);
  EXPECT_EQ(bytes.size(), 5u);
}

TEST(CabRead, DamageAndHostileInputFail) {
  TempDir dir;
  // Hostile fixtures: refused, or every member that cannot be read fails.
  // The last one made the library read from no file at all (found by fuzzing).
  for (const std::string& name :
       {kFixtures + "cab_lzx_oob.cab", kFixtures + "cab_skip_malformed.cab",
        std::string(pvx_test::source_path("tests/fuzz/corpus/cab/crash_null_file.cab"))}) {
    Cabinet c(name);
    if (!c.cab) continue;
    // Results are ignored on purpose: these inputs pass when opening, extracting and closing come
    // to an end without a crash.
    for (size_t i = 0; i < cab_count(c.cab); ++i) {
      std::string bytes;
      cab_extract(c.cab, i, Cabinet::append, &bytes);
    }
  }
  // Has the right four signature bytes but is 21 bytes long, less than the 36 bytes of a cabinet's
  // fixed header.
  write_file(dir.file("not.cab"), "MSCF but nothing more");
  EXPECT_FALSE(Cabinet(dir.file("not.cab")).cab);

  write_file(dir.file("a.bin"), random_bytes(200000, 5));
  for (const char* flags : {"-c", "-cz"}) {
    SCOPED_TRACE(flags);
    ASSERT_EQ(run_in(dir.path(), std::string("gcab ") + flags + " d.cab a.bin").status, 0);
    std::string cab = read_file(dir.file("d.cab"));
    // A changed data byte: the block checksum no longer matches.
    std::string bad = cab;
    // XOR with a set bit always changes the byte. In the stored cabinet the 200000 bytes make six
    // blocks of 32768 and one of 3392, so this position lies in the last block and the header
    // stays intact.
    bad[cab.size() - 1000] ^= 0x10;
    write_file(dir.file("bad.cab"), bad);
    {
      Cabinet c(dir.file("bad.cab"));
      ASSERT_TRUE(c.cab);
      std::string bytes;
      EXPECT_EQ(cab_extract(c.cab, 0, Cabinet::append, &bytes), -1);
      EXPECT_NE(std::string(cab_last_error(c.cab)).find("a.bin"), std::string::npos);
    }
    // Cut short: the member cannot be completed.
    write_file(dir.file("cut.cab"), cab.substr(0, cab.size() / 2));
    {
      Cabinet c(dir.file("cut.cab"));
      // Either outcome is accepted: the cabinet is refused when opened, or it opens and its member
      // fails.
      if (c.cab) {
        std::string bytes;
        EXPECT_EQ(cab_extract(c.cab, 0, Cabinet::append, &bytes), -1);
      }
    }
    // A sink that refuses fails the extraction.
    {
      Cabinet c(dir.file("d.cab"));
      EXPECT_EQ(cab_extract(
                    c.cab, 0, [](void*, const void*, size_t) { return 0; }, nullptr),
                -1);
      // The same archive object is used again after the failure. The full and exact content shows
      // that the broken-off extraction left no half-used decoder state behind.
      std::string bytes;
      EXPECT_EQ(cab_extract(c.cab, 0, Cabinet::append, &bytes), 0);  // and recovers
      EXPECT_EQ(bytes, read_file(dir.file("a.bin")));
    }
  }
}
