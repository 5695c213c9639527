// The ISO 9660 writer: its layout and names byte for byte, what it refuses
// before writing, failures while writing, and its images read back by
// isoinfo, xorriso, 7z and our own reader.
#include <gtest/gtest.h>

#include <functional>

#include "archive/iso_internal.h"
#include "archive/iso_test_util.h"
#include "filesystem/vfs_bytes.h"

using iso_test::Image;
using iso_test::Listing;
using iso_test::listing;
using iso_test::read_member;
using iso_test::write_folder;
using pvx_test::TempDir;

namespace {

// A 32-bit little-endian field the test reads out of a sector it holds.
uint32_t le32(const unsigned char* p) {
  uint32_t v = 0;
  vfs_get_u32le(p, 4, 0, &v);
  return v;
}

// The pointer goes into the string's own buffer, so the image must outlive it unchanged and the
// caller must keep sector and offset inside the image. Sector 16, for example, starts at byte
// 32768.
const unsigned char* at(const std::string& image, uint64_t sector, size_t offset = 0) {
  return reinterpret_cast<const unsigned char*>(image.data()) + sector * 2048 + offset;
}
uint32_t be32(const unsigned char* p) {
  // The first byte is widened before its shift because a value of 128 or more moved up 24 bits
  // does not fit a signed int; the other shifts stay within int.
  return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The raw records of a directory: (offset in its data, identifier).
std::vector<std::pair<size_t, std::string>> records(const std::string& image, uint32_t extent,
                                                    uint32_t length) {
  std::vector<std::pair<size_t, std::string>> out;
  const unsigned char* d = at(image, extent);
  for (size_t pos = 0; pos < length;) {
    // A length byte of 0 marks the unused end of a sector, so the scan resumes at the next one:
    // from 1916 it goes to (0 + 1) * 2048 = 2048. Without this step pos would stop advancing and
    // the loop would not end.
    if (d[pos] == 0) {
      pos = (pos / 2048 + 1) * 2048;
      continue;
    }
    // Byte 32 holds the identifier's length and byte 33 starts it. The explicit length keeps zero
    // bytes, which two-byte Joliet names contain. A folder's own record and its parent's come
    // first, so callers count two more than the children.
    out.push_back({pos, std::string(reinterpret_cast<const char*>(d + pos + 33), d[pos + 32])});
    pos += d[pos];
  }
  return out;
}

// A source folder and room for images beside it. The images lie outside dir, so they never become
// part of the tree being written. tmp has to be declared before dir, whose initialiser uses it.
struct Folder {
  TempDir tmp;
  std::string dir = tmp.file("src");
  Folder() { iso_test::run("mkdir -p '" + dir + "'"); }
  // The name may hold slashes; missing parent folders are made first. The path stands in a
  // single-quoted shell word, so names must not contain a single quote.
  void file(const std::string& name, const std::string& bytes) {
    iso_test::run("mkdir -p \"$(dirname '" + dir + "/" + name + "')\"");
    pvx_test::write_file(dir + "/" + name, bytes);
  }
  std::string image(const std::string& name = "out.iso") const { return tmp.file(name); }
};

}  // namespace

TEST(IsoWrite, OneFileLayoutByteForByte) {
  Folder f;
  f.file("readme.txt", "hello\n");
  struct Case {
    int iso, joliet;
    uint32_t first_descriptor, base, root, file, volume;
  } cases[] = {
      // base = 18 + descriptors; each path table pair takes 2 + 2 sectors.
      {1, 1, 16, 20, 28, 30, 48},
      {0, 1, 16, 19, 23, 24, 48},
      {1, 0, 16, 19, 23, 24, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iso * 10 + c.joliet);
    iso_write_params p = iso_test::default_params();
    p.iso = c.iso;
    p.joliet = c.joliet;
    p.comment = "a comment";
    ASSERT_TRUE(write_folder(f.dir, f.image(), p).ok);
    std::string img = pvx_test::read_file(f.image());
    // This has to stop the test on a mismatch, since the reads below index straight into the
    // image.
    ASSERT_EQ(img.size(), size_t(c.volume) * 2048);
    const unsigned char* d = at(img, c.first_descriptor);
    EXPECT_EQ(d[0], c.iso ? 1 : 2);
    // The format stores this number twice, little-endian and then big-endian, so both copies are
    // compared.
    EXPECT_EQ(le32(d + 80), c.volume);
    EXPECT_EQ(be32(d + 84), c.volume);
    // The root's record is 8 fixed bytes, a one-byte identifier and one byte of padding.
    EXPECT_EQ(le32(d + 132), 10u);  // the root's path-table record alone
    EXPECT_EQ(le32(d + 140), c.base);
    // The big-endian path table follows the little-endian one, which takes two sectors: with both
    // trees, 20 and 22.
    EXPECT_EQ(be32(d + 148), c.base + 2);
    EXPECT_EQ(le32(d + 156 + 2), c.root);
    // The descriptors stand one after another, so adding the two flags skips them: 16 + 1 + 1 = 18
    // with both trees, 17 with one. The comment fills the sector after the terminator, and the
    // path tables start right behind it.
    const uint32_t terminator = c.first_descriptor + c.iso + c.joliet;
    EXPECT_EQ(at(img, terminator)[0], 255);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at(img, terminator + 1)), 9), "a comment");
    auto recs = records(img, c.root, 2048);
    ASSERT_EQ(recs.size(), 3u);
    // Joliet identifiers are big-endian UCS-2 and carry no version suffix here. The length of 20
    // is for ten characters and is needed because the literal starts with a zero byte.
    EXPECT_EQ(recs[2].second, c.iso ? std::string("README.TXT;1")
                                    : std::string("\0r\0e\0a\0d\0m\0e\0.\0t\0x\0t", 20));
    EXPECT_EQ(le32(at(img, c.root, recs[2].first + 2)), c.file);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at(img, c.file)), 6), "hello\n");
    // With the Joliet preference off, a Joliet-only image still reads its
    // names as UCS-2.
    Image back(f.image(), 0);
    ASSERT_NE(back.image, nullptr);
    EXPECT_EQ(listing(back.image), (Listing{{c.iso ? "README.TXT" : "readme.txt", 6}}));
    // isoinfo needs a primary descriptor; 7z reads the Joliet-only image.
    ISO_RUN((c.iso ? "isoinfo -d -i '" : "7z t '") + f.image() + "' > /dev/null");
  }
}

TEST(IsoWrite, ShortNames) {
  struct Case {
    const wchar_t* name;
    int directory;
    const char* iso;
  } cases[] = {
      {L"readme.txt", 0, "README.TXT;1"},
      {L"a-b c", 0, "A_B_C.;1"},
      {L"my.archive.tar.gz", 0, "MY_ARCHI.GZ;1"},
      {L"Makefile.linux", 0, "MAKEFILE.LIN;1"},
      {L"Folder.d", 1, "FOLDER.D"},
      {L"averylongfoldername", 1, "AVERYLON"},
  };
  for (const Case& c : cases) {
    // The longest result is 8 + 1 + 3 characters plus the two of the version suffix, 14 in all,
    // and the terminating zero makes 15.
    char out[16];
    iso_short_name(c.name, c.directory, out);
    EXPECT_STREQ(out, c.iso) << c.name;
  }
}

TEST(IsoWrite, CountersMakeShortNamesUniqueAndSkipTakenOnes) {
  Folder f;
  // Both chapter1x names shorten to CHAPTER1.TXT. The first keeps it; the second would become
  // CHAPT000.TXT, which belongs to another file, and so ends as CHAPT001.TXT. The contents differ
  // in length, so the sizes in the listing show which file got which name.
  f.file("chapter10.txt", "ten");
  f.file("chapter11.txt", "eleven");
  f.file("chapt000.txt", "zero");  // the first counter's result is taken already
  f.file("_under", "u");
  f.file("Beta", "b");
  f.file("alpha", "a");
  ASSERT_TRUE(write_folder(f.dir, f.image(), iso_test::default_params()).ok);
  Image iso(f.image(), 0);
  ASSERT_NE(iso.image, nullptr);
  EXPECT_EQ(listing(iso.image), (Listing{{"ALPHA", 1},
                                         {"BETA", 1},
                                         {"CHAPT000.TXT", 4},
                                         {"CHAPTER1.TXT", 3},
                                         {"CHAPT001.TXT", 6},
                                         {"_UNDER", 1}}));
  EXPECT_EQ(read_member(iso.image, L"CHAPT001.TXT"), "eleven");
  // Case-insensitive order, '_' names last: in records and in the Joliet tree.
  Image jol(f.image(), 1);
  ASSERT_NE(jol.image, nullptr);
  std::vector<std::wstring> order;
  size_t count;
  iso_load_listing(jol.image, 0);
  const iso_entry* e = iso_entries(jol.image, &count);
  // Entry 0 starts the root's chain of siblings and a negative index ends it. The underscore is
  // 0x5F, above Z (0x5A) but below a (0x61), so its last place fits a comparison in upper case.
  for (int32_t i = 0; i >= 0; i = e[i].next_sibling)
    order.push_back(iso_entry_name(jol.image, &e[i]));
  EXPECT_EQ(order, (std::vector<std::wstring>{L"alpha", L"Beta", L"chapt000.txt", L"chapter10.txt",
                                              L"chapter11.txt", L"_under"}));
}

TEST(IsoWrite, RecordsNeverCrossSectorsAndEmptyFilesShareTheNextSector) {
  Folder f;
  const std::string stem(60, 'n');
  // This call also creates the folder, which the plain writes in the loop below rely on.
  f.file("many/" + stem + "100.dat", "");
  for (int i = 1; i < 40; ++i)
    pvx_test::write_file(f.dir + "/many/" + stem + std::to_string(100 + i) + ".dat",
                         std::string(i, 'x'));
  ASSERT_TRUE(write_folder(f.dir, f.image(), iso_test::default_params()).ok);
  std::string img = pvx_test::read_file(f.image());
  Image jol(f.image());
  ASSERT_NE(jol.image, nullptr);
  int32_t many = iso_find(jol.image, L"many");
  ASSERT_GE(many, 0);
  size_t count;
  const iso_entry* e = iso_entries(jol.image, &count);
  // 40 Joliet records of 154 bytes: 13 fit a sector, so the folder takes 4.
  auto recs = records(img, e[many].sector, 4 * 2048);
  // The 40 files plus the folder's own record and its parent's. A name of 67 characters takes 134
  // bytes, so a record is 33 + 134 and one of padding, 168. After the 68 bytes of the first two
  // records, 11 fit in the first sector, then 12, 12 and 5.
  ASSERT_EQ(recs.size(), 42u);
  for (auto& [pos, id] : recs) {
    const size_t length = at(img, e[many].sector, pos)[0];
    // The first and last byte must share a sector. A record of 168 bytes at 1916 would end at
    // 2083, so it has to move to 2048.
    EXPECT_EQ(pos / 2048, (pos + length - 1) / 2048) << pos;
  }
  // Offset 10 of the folder's own record is its data length, which counts whole sectors, padding
  // included.
  EXPECT_EQ(le32(at(img, e[many].sector, 10)), 4u * 2048);
  EXPECT_EQ(listing(jol.image).size(), 41u);
  // The empty first file points at the sector of the file after it.
  int32_t empty = iso_find(jol.image, (L"many/" + std::wstring(60, L'n') + L"100.dat").c_str());
  int32_t next = iso_find(jol.image, (L"many/" + std::wstring(60, L'n') + L"101.dat").c_str());
  ASSERT_GE(empty, 0);
  ASSERT_GE(next, 0);
  EXPECT_EQ(e[empty].size, 0u);
  EXPECT_EQ(e[empty].sector, e[next].sector);
  EXPECT_EQ(read_member(jol.image, (L"many/" + std::wstring(60, L'n') + L"139.dat").c_str()),
            std::string(39, 'x'));
}

// What the peers make of our images: the same tree and the same bytes.
TEST(IsoWrite, PeersReadOurImages) {
  Folder f;
  // The extra 123 bytes leave the last sector partly filled, so a reader that returned whole
  // sectors would fail the comparison.
  std::string big(3 * 1024 * 1024 + 123, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7919) >> 3);
  f.file("big.bin", big);
  f.file("docs/Read Me First.txt", "first\n");
  f.file("docs/caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt", "unicode\n");
  f.file("docs/deep/er/still/empty.txt", "");
  f.file("a-b c", "dash\n");
  // Folder::file only makes folders that hold something, so an empty one needs its own command.
  iso_test::run("mkdir -p '" + f.dir + "/empty folder'");
  iso_write_params p = iso_test::default_params();
  p.preparer_id = L"Tester";
  ASSERT_TRUE(write_folder(f.dir, f.image(), p).ok);
  const std::string img = f.image();

  for (const char* args : {"-d -l", "-J -l", "-d -J"}) {
    // The order of the redirections matters: stderr goes to the captured output before stdout is
    // dropped, so the output holds complaints alone and must be empty.
    iso_test::Ran r =
        iso_test::run(std::string("isoinfo ") + args + " -i '" + img + "' 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.output, "") << args;
  }
  iso_test::Ran d = iso_test::run("isoinfo -d -i '" + img + "'");
  EXPECT_NE(d.output.find("Volume id: TESTVOL"), std::string::npos) << d.output;
  EXPECT_NE(d.output.find("Joliet with UCS level 3 found"), std::string::npos) << d.output;

  // The list is in byte order, which puts the capital R of Read before caf.
  const std::string want =
      "'/a-b c'\n'/big.bin'\n'/docs'\n'/docs/Read Me First.txt'\n"
      "'/docs/caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt'\n'/docs/deep'\n'/docs/deep/er'\n"
      "'/docs/deep/er/still'\n'/docs/deep/er/still/empty.txt'\n'/empty folder'\n";
  iso_test::Ran x = iso_test::run("xorriso -indev '" + img + "' -find / 2>/dev/null | sort");
  EXPECT_EQ(x.output, "'/'\n" + want);

  iso_test::Ran l = iso_test::run("7z l -slt '" + img + "' | grep '^Path = ' | sort");
  EXPECT_NE(l.output.find("Path = docs/caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt"),
            std::string::npos)
      << l.output;
  ISO_RUN("7z x -y -o'" + f.tmp.file("7z") + "' '" + img + "' > /dev/null");
  ISO_RUN("diff -r '" + f.dir + "' '" + f.tmp.file("7z") + "'");
  ISO_RUN("osirrox -indev '" + img + "' -extract / '" + f.tmp.file("ox") + "' 2>/dev/null");
  ISO_RUN("diff -r '" + f.dir + "' '" + f.tmp.file("ox") + "'");

  Image ours(img);
  ASSERT_NE(ours.image, nullptr);
  EXPECT_EQ(read_member(ours.image, L"big.bin"), big);
  // Five files and five folders, the empty folder among them.
  EXPECT_EQ(listing(ours.image).size(), 10u);
}

TEST(IsoWrite, WhatTheFormatCannotHoldIsRefusedBeforeWriting) {
  TempDir tmp;
  // The nodes below keep bare pointers into these two strings, so both must outlive the cases. Cut
  // to 103 characters with the extension kept, each becomes 99 letters and .txt, hence the clash.
  const std::wstring long_a = std::wstring(120, L'a') + L"1.txt";
  const std::wstring long_b = std::wstring(120, L'a') + L"2.txt";
  struct Case {
    const char* name;
    std::vector<iso_source_node> nodes;
    const wchar_t* error_part;
  } cases[] = {
      {"a file of 4 GiB", {{L"huge.bin", 0, 0, 0, 0x100000000ull, -1, -1, -1}}, L"4 GiB"},
      {"long Joliet names alike once shortened",
       {{long_a.c_str(), 0, 0, 0, 1, -1, -1, 1}, {long_b.c_str(), 0, 0, 0, 1, -1, -1, -1}},
       L"Joliet"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    iso_write_params p = iso_test::default_params();
    p.tree = c.nodes.data();
    p.node_count = c.nodes.size();
    p.source_root = L"/nonexistent";
    vfs_membuf buffer{};
    vfs_io_callbacks mem;
    vfs_membuf_fill_callbacks(&mem);
    vfs_membuf_stream* out = vfs_membuf_open(&buffer);
    EXPECT_EQ(iso_write_image(out, &mem, &mem, &p), nullptr);
    EXPECT_NE(std::wstring(p.error).find(c.error_part), std::wstring::npos) << p.error;
    EXPECT_EQ(buffer.size, 0u);  // nothing written
    // The stream is closed before the buffer is freed, because the buffer belongs to the test and
    // the stream works on it.
    mem.close(nullptr, out);
    free(buffer.data);
  }
  // One long name alone is shortened to 103 characters, keeping ".txt".
  Folder f;
  f.file(iso_test::narrow(long_a), "long");
  ASSERT_TRUE(write_folder(f.dir, f.image(), iso_test::default_params()).ok);
  Image img(f.image());
  ASSERT_NE(img.image, nullptr);
  const std::wstring cut = std::wstring(99, L'a') + L".txt";
  EXPECT_EQ(read_member(img.image, cut), "long");
  ISO_RUN("isoinfo -J -l -i '" + f.image() + "' > /dev/null");
}

TEST(IsoWrite, FailuresWhileWritingStopTheImage) {
  Folder f;
  f.file("a.txt", "aaaa");
  f.file("b.txt", "bbbb");
  struct Log {
    std::vector<std::pair<int, std::wstring>> failures;
    int files = 0;
    int stop_after = 1000;
  };
  auto failure = [](int kind, const wchar_t* path, void* user) {
    static_cast<Log*>(user)->failures.push_back({kind, path});
  };
  auto before = [](const wchar_t*, const wchar_t*, uint64_t, void* user) -> int {
    Log* log = static_cast<Log*>(user);
    // Nonzero means go on. With stop_after at 1 the first file passes (1 <= 1) and the second is
    // refused (2 <= 1); the default of 1000 lets both through.
    return ++log->files <= log->stop_after;
  };
  auto cancel = [](uint64_t chunk, uint64_t, uint64_t, const wchar_t*, const wchar_t*,
                   void*) -> int {
    return chunk == 0;  // cancelled at the first data
  };
  struct Case {
    const char* name;
    std::function<void(iso_write_params&, Log&)> set_up;
    std::vector<std::pair<int, std::wstring>> failures;
  } cases[] = {
      {"a source that has gone",
       [&](iso_write_params&, Log&) { iso_test::run("rm '" + f.dir + "/b.txt'"); },
       {{ISO_FAIL_OPEN, iso_test::wide(f.dir + "/b.txt")}}},
      {"a source shorter than listed",
       [&](iso_write_params&, Log&) { pvx_test::write_file(f.dir + "/b.txt", "b"); },
       {{ISO_FAIL_INCOMPLETE, iso_test::wide(f.dir + "/b.txt")}}},
      {"the before-file callback says stop",
       [](iso_write_params&, Log& l) { l.stop_after = 1; },
       {}},
      {"progress cancels", [&](iso_write_params& p, Log&) { p.progress = cancel; }, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases delete or shorten this file, so each one starts by restoring it.
    pvx_test::write_file(f.dir + "/b.txt", "bbbb");
    Log log;
    iso_write_params p = iso_test::default_params();
    p.failure = failure;
    p.before_file = before;
    p.user = &log;
    // The change is handed over as a hook instead of being made beforehand: the file must already
    // be listed at its full size when it vanishes or shrinks, or there would be no failure to
    // report.
    iso_test::Written w =
        write_folder(f.dir, f.image(), p, [&](iso_write_params& q) { c.set_up(q, log); });
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error, L"");
    EXPECT_EQ(log.failures, c.failures);
  }
}
