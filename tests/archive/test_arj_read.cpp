// The ARJ reader and decoder against archives made by Debian's arj: every
// method, folders, comments, self-extractor prefixes, garbled members, and
// damaged archives that must fail instead of delivering wrong bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "archive/arj_read.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_io.h"
#include "archive_test_util.h"

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// A reader over an archive on disk through the stdio byte-I/O table.
struct Archive {
  // Owned here and read by the reader until the reader is closed.
  FILE* file = nullptr;
  vfs_io_callbacks table{};
  // Stays null when the file can't be opened or no archive is found in it, so tests check it
  // instead of catching an error.
  arj_reader* reader = nullptr;

  explicit Archive(const std::string& path) {
    vfs_stdio_fill_callbacks(&table);
    file = fopen(path.c_str(), "rb");
    if (file) reader = arj_open_stream(file, &table, nullptr, nullptr);
  }
  ~Archive() {
    // The reader goes first because it reads through the FILE. After a failed open this is called
    // with a null reader.
    arj_close(&reader);
    if (file) fclose(file);
  }

  // Walks the header chain from the first file header. The walk stops at the first header that
  // can't be read, so a damaged header gives a shorter list rather than a failure; arj_last_error
  // tells the two apart.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // Used as both input and output: each successful read moves it on to the next header.
    int64_t at = arj_first_file_position(reader);
    arj_header h;
    while (arj_read_header_at(reader, at, &h, &at)) out.push_back(h.name);
    return out;
  }
};

// Reads a member whole in chunks of `chunk` bytes; false on an error.
bool read_member(arj_reader* reader, const char* name, std::string* out, size_t chunk = 7000) {
  arj_member* m = arj_member_open_by_name(reader, name);
  // A member that won't open, be it for a missing name or a refused password, counts as a failure
  // just like one that breaks off midway.
  if (!m) return false;
  out->clear();
  std::vector<char> buffer(chunk);
  size_t got;
  while ((got = arj_member_read(m, buffer.data(), chunk)) > 0) out->append(buffer.data(), got);
  // A read of 0 bytes ends the loop both at the member's end and on an error, so only this flag
  // separates them. It has to be read before the member is closed.
  bool ok = !arj_member_error(m);
  arj_member_close(&m);
  return ok;
}

// Text with repeats near and far, so that matches reach across the window.
std::string text_bytes(size_t n, unsigned seed) {
  static const char* words[] = {"alpha ", "beta ", "gamma\n", "delta ", "epsilon ",
                                "zeta\n", "eta ",  "theta ",  "iota\n", "kappa "};
  // A fixed seed gives the same text on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    s += words[rng() % 10];
    // About one word in fifty is followed by a random number, which breaks up the repeats with
    // literals.
    if (rng() % 50 == 0) s += std::to_string(rng());
  }
  // The loop overshoots by up to a word and a number; the cut makes the length exact, which the
  // 26624 and 26625 byte cases depend on.
  s.resize(n);
  return s;
}

// Runs arj inside the test's folder, so file names in args are relative to it. A failing run is
// reported with its output but does not stop the test.
std::string arj_tool(const TempDir& dir, const std::string& args) {
  const pvx_test::RunResult r = run_in(dir.path(), "arj " + args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return r.out + r.err;
}

// Rewrites a header's CRC after a test changed its bytes.
void fix_header_crc(std::string& archive, size_t header_at) {
  // A header is the id bytes 60 EA, a two-byte size with the low byte first, that many bytes of
  // body, then a four-byte CRC of the body. Size bytes 2E 00 mean a body of 46 bytes, with the CRC
  // at header_at + 50.
  size_t size = static_cast<unsigned char>(archive[header_at + 2]) |
                static_cast<unsigned char>(archive[header_at + 3]) << 8;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<unsigned char>(archive[header_at + 4 + i]);
    // Bitwise CRC-32: the bracketed mask is all ones when the low bit is set and 0 otherwise, so
    // the polynomial is applied only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc = ~crc;
  for (int k = 0; k < 4; ++k) archive[header_at + 4 + size + k] = static_cast<char>(crc >> (8 * k));
}

// Position of the nth header id (0 = the main header).
size_t header_at(const std::string& archive, int n) {
  // Looks for the raw id bytes and does not parse headers, so the count holds only while no 60 EA
  // pair occurs inside the bytes passed over. With n = 1 it gives the first member's header, with
  // n = 2 the second's, and npos when there are fewer.
  size_t at = 0;
  for (int i = 0;; ++i) {
    at = archive.find("\x60\xEA", at);
    if (i == n || at == std::string::npos) return at;
    at += 2;
  }
}

}  // namespace

// Packs the same eight files once per method and reads each back in chunks of 7000 and 26624
// bytes, the small ones also byte by byte. The sizes probe the decoder's limits: nothing at all, a
// single byte, and both sides of the window's end.
TEST(ArjRead, EveryMethodDeliversTheOriginalBytes) {
  TempDir dir;
  struct Content {
    const char* name;
    std::string bytes;
  } contents[] = {
      {"empty", ""},
      {"one", "x"},
      {"random", pvx_test::noise_bytes(100000, 1)},
      {"text", text_bytes(300000, 2)},
      {"run", std::string(1000000, 'a')},  // long runs: the longest matches
      {"window", text_bytes(26624, 3)},    // exactly one window
      {"window1", text_bytes(26625, 4)},   // one byte into the second
      {"mixed", text_bytes(40000, 5) + pvx_test::noise_bytes(30000, 6) + std::string(70000, '\0')},
  };
  std::string list;
  for (const Content& c : contents) {
    write_file(dir.file(c.name), c.bytes);
    // The leading space lets the list follow the archive name directly on the command line.
    list += std::string(" ") + c.name;
  }
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE(method);
    std::string archive = "m" + std::to_string(method) + ".arj";
    arj_tool(dir, "a -y -m" + std::to_string(method) + " " + archive + list);
    Archive a(dir.file(archive));
    ASSERT_TRUE(a.reader);
    EXPECT_EQ(a.names().size(), std::size(contents));
    for (const Content& c : contents) {
      std::string got;
      EXPECT_TRUE(read_member(a.reader, c.name, &got)) << c.name << arj_last_error(a.reader);
      EXPECT_TRUE(got == c.bytes) << c.name << " " << got.size() << " of " << c.bytes.size();
      // Reads of one byte and of a whole window give the same.
      if (c.bytes.size() < 50000) {
        // Only the files below 50000 bytes, among them both window cases, are read with one call
        // per byte; the million-byte run would make this slow.
        EXPECT_TRUE(read_member(a.reader, c.name, &got, 1));
        EXPECT_TRUE(got == c.bytes) << c.name;
      }
      EXPECT_TRUE(read_member(a.reader, c.name, &got, 26624));
      EXPECT_TRUE(got == c.bytes) << c.name;
    }
  }
}

TEST(ArjRead, FoldersCommentsAndEntries) {
  TempDir dir;
  write_file(dir.file("cmt.txt"), "archive comment\n");
  ASSERT_EQ(run_in(dir.path(),
                   "mkdir -p d/sub && printf one > d/a.txt && printf two > d/sub/b.txt "
                   "&& chmod 444 d/a.txt")
                .status,
            0);
  // Run from inside d, so names are stored relative to it, as a.txt and sub/b.txt. The quotes keep
  // the shell from expanding the star and leave the matching to arj.
  const pvx_test::RunResult made =
      run_in(dir.path() + "/d", "arj a -r -y -m1 -z../cmt.txt ../t.arj '*'");
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  Archive a(dir.file("t.arj"));
  ASSERT_TRUE(a.reader);
  EXPECT_STREQ(arj_main_header(a.reader)->comment, "archive comment\n");
  auto names = a.names();
  // Only the two files count: the folder sub has no entry of its own and shows up just as part of
  // a name.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), "sub/b.txt"), names.end());

  vfs_find_callbacks cb;
  arj_list_callbacks_init(a.reader, &cb);
  void* handle = cb.first(&cb, nullptr);
  ASSERT_TRUE(handle);
  vfs_entry e;
  int seen = 0;
  while (cb.next(handle, &e) == 0) {
    ++seen;
    // The files were made a moment ago, so their time in seconds since 1970 must lie above this
    // floor; a time left at zero would not.
    EXPECT_GT(e.dos.time_write, 1600000000);
    if (std::wstring(e.name) == L"a.txt") {
      EXPECT_EQ(e.dos.size, 3u);
      EXPECT_TRUE(e.dos.attrib & VFS_ATTR_READONLY);
    } else {
      EXPECT_EQ(std::wstring(e.name), L"sub/b.txt");
      EXPECT_FALSE(e.dos.attrib & VFS_ATTR_READONLY);
    }
    // The position of the entry just listed opens it.
    arj_member* m = arj_member_open_at(a.reader, arj_current_position(a.reader));
    ASSERT_TRUE(m);
    char buffer[8] = {};
    // The buffer holds 8 bytes and both members have 3, so the read must stop at the member's end.
    EXPECT_EQ(arj_member_read(m, buffer, sizeof buffer), e.dos.size);
    arj_member_close(&m);
  }
  cb.close(&handle);
  EXPECT_EQ(seen, 2);
}

TEST(ArjRead, SelfExtractorPrefixIsFoundWithinTheSearchLimit) {
  TempDir dir;
  write_file(dir.file("f.txt"), text_bytes(5000, 9));
  arj_tool(dir, "a -y -m3 plain.arj f.txt");
  const std::string plain = read_file(dir.file("plain.arj"));
  struct Case {
    size_t junk;
    // The limit is inclusive: a main header that starts exactly ARJ_SEARCH_LIMIT bytes in is still
    // found, one byte further it is not.
    bool found;
  } cases[] = {{100 * 1024, true}, {ARJ_SEARCH_LIMIT, true}, {ARJ_SEARCH_LIMIT + 1, false}};
  for (const Case& c : cases) {
    // Junk that holds false header ids: one followed by size 0, one by a
    // size that fails the CRC.
    std::string junk = pvx_test::noise_bytes(c.junk, 7);
    // Each replacement is as long as what it replaces, so the real archive still begins exactly at
    // c.junk. The explicit lengths are needed because the strings hold zero bytes.
    junk.replace(10, 4, std::string("\x60\xEA\x00\x00", 4));
    junk.replace(300, 6, std::string("\x60\xEA\x10\x00\x01\x02", 6));
    write_file(dir.file("sfx"), junk + plain);
    Archive a(dir.file("sfx"));
    EXPECT_EQ(a.reader != nullptr, c.found) << c.junk;
    if (!a.reader) continue;
    std::string got;
    EXPECT_TRUE(read_member(a.reader, "f.txt", &got));
    EXPECT_TRUE(got == read_file(dir.file("f.txt")));
  }
  write_file(dir.file("none"), pvx_test::noise_bytes(3000, 8));
  EXPECT_FALSE(Archive(dir.file("none")).reader);
  // Half an id: the search must cope with a file shorter than the id itself.
  write_file(dir.file("tiny"), "\x60");
  EXPECT_FALSE(Archive(dir.file("tiny")).reader);
}

TEST(ArjRead, GarbledMembersNeedTheRightPassword) {
  TempDir dir;
  const std::string text = text_bytes(60000, 11);
  write_file(dir.file("g.txt"), text);
  write_file(dir.file("s.bin"), pvx_test::noise_bytes(3000, 12));
  struct Hook {
    // Null stands for a user who declines to give a password.
    const char* answer;
    int asked = 0;
    // Static so that it fits a plain function pointer; the Hook comes back through user. It
    // returns 1 with the password in out, or 0 for no answer.
    static int ask(void* user, const char*, char* out, size_t capacity) {
      auto* h = static_cast<Hook*>(user);
      h->asked++;
      if (!h->answer) return 0;
      snprintf(out, capacity, "%s", h->answer);
      return 1;
    }
  };
  for (const char* method : {"-m0", "-m1", "-m4"}) {
    SCOPED_TRACE(method);
    std::string name = std::string("g") + method + ".arj";
    // Two members share the archive, so that the test can tell one question per archive from one
    // per member.
    arj_tool(dir, std::string("a -y -gsecret ") + method + " " + name + " g.txt s.bin");
    std::string got;
    {
      Archive a(dir.file(name));
      ASSERT_TRUE(a.reader);
      Hook hook{"secret"};
      arj_set_password_hook(a.reader, Hook::ask, &hook);
      EXPECT_TRUE(read_member(a.reader, "g.txt", &got)) << arj_last_error(a.reader);
      EXPECT_TRUE(got == text);
      EXPECT_TRUE(read_member(a.reader, "s.bin", &got));
      EXPECT_TRUE(got == read_file(dir.file("s.bin")));
      EXPECT_EQ(hook.asked, 1);  // the password is kept for the archive
    }
    {
      Archive a(dir.file(name));
      Hook hook{"wrong"};
      arj_set_password_hook(a.reader, Hook::ask, &hook);
      EXPECT_FALSE(read_member(a.reader, "g.txt", &got));
      EXPECT_NE(std::string(arj_last_error(a.reader)).find("password"), std::string::npos);
      // A wrong password is forgotten: the next member asks again.
      EXPECT_FALSE(read_member(a.reader, "g.txt", &got));
      // Two attempts with the same reader gave two questions; a wrong password that was kept would
      // have left this at 1.
      EXPECT_EQ(hook.asked, 2);
    }
    {
      Archive a(dir.file(name));
      EXPECT_FALSE(read_member(a.reader, "g.txt", &got));  // no hook: refused
      Hook declines{nullptr};
      arj_set_password_hook(a.reader, Hook::ask, &declines);
      EXPECT_FALSE(read_member(a.reader, "g.txt", &got));
    }
  }
}

TEST(ArjRead, DamageIsAnErrorNeverWrongData) {
  TempDir dir;
  write_file(dir.file("a.txt"), text_bytes(50000, 21));
  write_file(dir.file("b.txt"), text_bytes(1000, 22));
  arj_tool(dir, "a -y -m1 c.arj a.txt b.txt");
  arj_tool(dir, "a -y -m0 s.arj a.txt b.txt");
  const std::string compressed = read_file(dir.file("c.arj"));
  const std::string stored = read_file(dir.file("s.arj"));
  std::string got;

  // A data byte changed: the stored CRC-32 no longer matches.
  for (const std::string* original : {&stored, &compressed}) {
    std::string bad = *original;
    // The second member's header starts where the first member's data ends, so 500 bytes before it
    // lies inside a.txt's data. No header is touched, which is why b.txt can still be found and
    // read.
    bad[header_at(bad, 2) - 500] ^= 0x01;
    write_file(dir.file("bad.arj"), bad);
    Archive a(dir.file("bad.arj"));
    ASSERT_TRUE(a.reader);
    EXPECT_FALSE(read_member(a.reader, "a.txt", &got));
    EXPECT_FALSE(std::string(arj_last_error(a.reader)).empty());
    EXPECT_TRUE(read_member(a.reader, "b.txt", &got));  // the next member is fine
  }

  // A changed byte in the second file header ends the listing there.
  {
    std::string bad = compressed;
    // The body starts 4 bytes after the id, so this is its seventh byte. The header's CRC is left
    // as it was and no longer matches.
    bad[header_at(bad, 2) + 10] ^= 0x40;
    write_file(dir.file("hdr.arj"), bad);
    Archive a(dir.file("hdr.arj"));
    ASSERT_TRUE(a.reader);
    EXPECT_EQ(a.names(), std::vector<std::string>{"a.txt"});
    // The text shows that the list ended on damage and not at the regular end of the archive.
    EXPECT_STREQ(arj_last_error(a.reader), "Header CRC error!");
  }

  // An unknown method: the member opens but reads as an error, not as empty.
  {
    std::string bad = stored;
    size_t h = header_at(bad, 1);
    // Byte 5 of the body is the method; arj was only asked for 0 to 4 in these tests. The CRC must
    // be redone, or the header would be refused before its method mattered.
    bad[h + 4 + 5] = 7;
    fix_header_crc(bad, h);
    write_file(dir.file("m7.arj"), bad);
    Archive a(dir.file("m7.arj"));
    arj_member* m = arj_member_open_by_name(a.reader, "a.txt");
    ASSERT_TRUE(m);
    char buffer[16];
    EXPECT_EQ(arj_member_read(m, buffer, sizeof buffer), 0u);
    EXPECT_TRUE(arj_member_error(m));
    arj_member_close(&m);
  }

  // The archive cut short inside the first member's data.
  {
    // a.txt has fifty times the bytes of b.txt, so the middle of the archive falls inside its
    // data. The main header is intact and the archive still opens.
    write_file(dir.file("cut.arj"), compressed.substr(0, compressed.size() / 2));
    Archive a(dir.file("cut.arj"));
    ASSERT_TRUE(a.reader);
    EXPECT_FALSE(read_member(a.reader, "a.txt", &got));
  }

  // Compressed data replaced by noise with a matching size: decoding stops
  // cleanly with an error.
  for (unsigned seed = 0; seed < 20; ++seed) {
    std::string bad = compressed;
    size_t h1 = header_at(bad, 1);
    size_t h2 = header_at(bad, 2);
    // The data follows the id and size (4 bytes), the body, its CRC (4) and an extended header
    // size of zero (2). With a 46-byte body that is h1 + 56.
    size_t data =
        h1 + 4 +
        (static_cast<unsigned char>(bad[h1 + 2]) | static_cast<unsigned char>(bad[h1 + 3]) << 8) +
        4 + 2;
    // Exactly as long as the data it replaces, so the second header keeps its place and only the
    // decoder meets the damage.
    std::string noise = pvx_test::noise_bytes(h2 - data, 100 + seed);
    bad.replace(data, noise.size(), noise);
    write_file(dir.file("noise.arj"), bad);
    Archive a(dir.file("noise.arj"));
    ASSERT_TRUE(a.reader);
    EXPECT_FALSE(read_member(a.reader, "a.txt", &got)) << seed;
  }
}

TEST(ArjRead, ExtendedHeadersAreSkipped) {
  TempDir dir;
  write_file(dir.file("a.txt"), "first");
  write_file(dir.file("b.txt"), "second");
  arj_tool(dir, "a -y -m0 e.arj a.txt b.txt");
  std::string archive = read_file(dir.file("e.arj"));
  // Give the first file header an extended header of 5 bytes and its CRC.
  size_t h = header_at(archive, 1);
  size_t size =
      static_cast<unsigned char>(archive[h + 2]) | static_cast<unsigned char>(archive[h + 3]) << 8;
  // Goes in right after the header's CRC, where the two-byte extended size is expected: size 5,
  // five bytes, four CRC bytes, 11 in all. The archive's own zero size then follows and ends the
  // chain. The literal is split because the e of "extra" would otherwise be taken as another hex
  // digit of \x00. The CRC bytes are filler, not computed from the data.
  archive.insert(h + 4 + size + 4, std::string("\x05\x00"
                                               "extra"
                                               "\x01\x02\x03\x04",
                                               11));
  write_file(dir.file("e.arj"), archive);
  Archive a(dir.file("e.arj"));
  ASSERT_TRUE(a.reader);
  // The second name is found only if the position of the next header allows for the 11 inserted
  // bytes.
  EXPECT_EQ(a.names(), (std::vector<std::string>{"a.txt", "b.txt"}));
  std::string got;
  EXPECT_TRUE(read_member(a.reader, "a.txt", &got));
  EXPECT_EQ(got, "first");
  EXPECT_TRUE(read_member(a.reader, "b.txt", &got));
  EXPECT_EQ(got, "second");
}

TEST(ArjRead, NamesOfOtherHostsLoseTheirTopBits) {
  TempDir dir;
  write_file(dir.file("x.txt"), "data");
  arj_tool(dir, "a -y -m0 n.arj x.txt");
  std::string archive = read_file(dir.file("n.arj"));
  size_t h = header_at(archive, 1);
  size_t name = archive.find("x.txt", h);
  archive[name] = '\xE1';  // CP437 sharp s
  // Byte 3 of the body is the host. The tool writes its own host there, so the test changes it to
  // get a foreign archive.
  archive[h + 4 + 3] = ARJ_HOST_MSDOS;
  fix_header_crc(archive, h);
  write_file(dir.file("n.arj"), archive);
  Archive a(dir.file("n.arj"));
  EXPECT_EQ(a.names(), std::vector<std::string>{"a.txt"});  // 0xE1 & 0x7F = 'a'
}

// A Unix host stores a member's time as seconds since 1970, DOS and Windows
// hosts as a DOS date and time of their local clock: each reads back as the
// source file's time.
TEST(ArjRead, TimesAreDecodedByTheHostThatMadeTheArchive) {
  TempDir dir;
  write_file(dir.file("x.txt"), "data");
  const time_t when = 1614834368;  // 2021-03-04 05:06:08 UTC, an even second
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.file("x.txt").c_str(), times, 0), 0);
  arj_tool(dir, "a -y -m0 u.arj x.txt");
  std::string archive = read_file(dir.file("u.arj"));
  const size_t h = header_at(archive, 1);
  // Checks the premise of the test: the tool marks its archives as Unix, and the host byte is
  // where the patch below expects it.
  ASSERT_EQ(static_cast<unsigned char>(archive[h + 4 + 3]), ARJ_HOST_UNIX);

  // The same member as a DOS host writes it.
  std::string dos = archive;
  struct tm local {};
  time_t t = when;
  // A DOS stamp carries no time zone, so it is built from local time, as a DOS host's clock would
  // show it.
  localtime_r(&t, &local);
  // Years count from 1980 in the top seven bits, then month, day, hour, minute and seconds halved.
  // tm_year counts from 1900, so 121 becomes 41; 8 seconds are stored as 4, which is why the test
  // needs an even second.
  const uint32_t stamp = uint32_t(local.tm_year - 80) << 25 | uint32_t(local.tm_mon + 1) << 21 |
                         uint32_t(local.tm_mday) << 16 | uint32_t(local.tm_hour) << 11 |
                         uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
  dos[h + 4 + 3] = ARJ_HOST_MSDOS;
  // The time takes bytes 8 to 11 of the body, low byte first.
  for (int k = 0; k < 4; ++k) dos[h + 4 + 8 + k] = static_cast<char>(stamp >> (8 * k));
  fix_header_crc(dos, h);
  write_file(dir.file("d.arj"), dos);

  for (const char* name : {"u.arj", "d.arj"}) {
    SCOPED_TRACE(name);
    Archive a(dir.file(name));
    ASSERT_TRUE(a.reader);
    vfs_find_callbacks cb;
    arj_list_callbacks_init(a.reader, &cb);
    void* handle = cb.first(&cb, nullptr);
    ASSERT_TRUE(handle);
    vfs_entry e;
    ASSERT_EQ(cb.next(handle, &e), 0);
    EXPECT_EQ(e.dos.time_write, vfs_time{when});
    cb.close(&handle);
  }
}

TEST(ArjRead, SeeksDecodeAgainAndMembersKeepTheirOwnPlace) {
  TempDir dir;
  const std::string a_text = text_bytes(90000, 31);
  const std::string b_text = text_bytes(70000, 32);
  write_file(dir.file("a.txt"), a_text);
  write_file(dir.file("b.txt"), b_text);
  for (const char* method : {"-m0", "-m2", "-m4"}) {
    SCOPED_TRACE(method);
    std::string name = std::string("s") + method + ".arj";
    arj_tool(dir, std::string("a -y ") + method + " " + name + " a.txt b.txt");
    Archive a(dir.file(name));
    arj_member* ma = arj_member_open_by_name(a.reader, "a.txt");
    arj_member* mb = arj_member_open_by_name(a.reader, "b.txt");
    ASSERT_TRUE(ma && mb);
    EXPECT_EQ(arj_member_seek(ma, 0, SEEK_END), 0);
    EXPECT_EQ(arj_member_tell(ma), a_text.size());
    // True straight after the seek, unlike stdio's feof, which needs a read to hit the end first.
    EXPECT_TRUE(arj_member_eof(ma));
    // One byte past the end, a negative position and an unknown origin are all refused.
    EXPECT_EQ(arj_member_seek(ma, 1, SEEK_END), -1);
    EXPECT_EQ(arj_member_seek(ma, -1, SEEK_SET), -1);
    EXPECT_EQ(arj_member_seek(ma, 0, 9), -1);
    // Two members read in turn each deliver their own bytes.
    std::string got_a, got_b;
    char buffer[5000];
    // The member was left at its end, so this seek has to start decoding over from the first byte.
    EXPECT_EQ(arj_member_seek(ma, 0, SEEK_SET), 0);
    // The unequal chunks make the members finish at different times: b.txt is done after 14 reads,
    // a.txt after 30. Until then b.txt's reads return 0 and append nothing.
    for (;;) {
      size_t na = arj_member_read(ma, buffer, 3000);
      got_a.append(buffer, na);
      size_t nb = arj_member_read(mb, buffer, 5000);
      got_b.append(buffer, nb);
      if (!na && !nb) break;
    }
    EXPECT_TRUE(got_a == a_text);
    EXPECT_TRUE(got_b == b_text);
    EXPECT_FALSE(arj_member_error(ma) || arj_member_error(mb));
    // Back and forth inside a member.
    for (int64_t at : {60000, 10, 26623, 26624, 89999}) {
      EXPECT_EQ(arj_member_seek(ma, at, SEEK_SET), 0);
      EXPECT_EQ(arj_member_read(ma, buffer, 1), 1u);
      EXPECT_EQ(buffer[0], a_text[static_cast<size_t>(at)]) << at;
    }
    // The last read left the place at 90000, so five back is 89995.
    EXPECT_EQ(arj_member_seek(ma, -5, SEEK_CUR), 0);
    EXPECT_EQ(arj_member_tell(ma), 89995u);
    arj_member_close(&ma);
    arj_member_close(&mb);
  }
}

TEST(ArjRead, MemberTableOpensByHeaderPosition) {
  TempDir dir;
  write_file(dir.file("a.txt"), "member by position");
  arj_tool(dir, "a -y -m1 p.arj a.txt");
  Archive a(dir.file("p.arj"));
  vfs_io_callbacks io;
  arj_member_io_at(a.reader, &io);
  int64_t position = arj_first_file_position(a.reader);
  // This table's open takes no text: the name pointer is the address of an int64_t that holds the
  // header's position.
  void* stream = io.open(io.opaque, reinterpret_cast<const wchar_t*>(&position), VFS_MODE_READ);
  ASSERT_TRUE(stream);
  char buffer[64] = {};
  EXPECT_EQ(io.read(io.opaque, stream, buffer, sizeof buffer), 18u);
  EXPECT_STREQ(buffer, "member by position");
  EXPECT_EQ(io.tell(io.opaque, stream), 18);
  EXPECT_EQ(io.error(io.opaque, stream), 0);
  // Members are read-only, so a write takes no bytes.
  EXPECT_EQ(io.write(io.opaque, stream, buffer, 1), 0u);
  io.close(io.opaque, stream);
  // One byte off, no header id starts there, so the open must fail instead of guessing at the
  // nearest member.
  int64_t wrong = position + 1;
  EXPECT_FALSE(io.open(io.opaque, reinterpret_cast<const wchar_t*>(&wrong), VFS_MODE_READ));
}
