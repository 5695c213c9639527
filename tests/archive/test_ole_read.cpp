// Compound files through libgsf: files written by the test's own writer and
// installer packages made by wixl, compared with what `gsf list` and
// `gsf cat` show.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ole_read.h"
#include "filesystem/fs_test_util.h"
#include "ole_fixture.h"
#include "archive_test_util.h"
#include "support/source_tree.h"

using pvx_test::OleElement;
using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// Plain values copied out of an ole_item, so that a listing can be checked after the walk, and
// even after the file is closed.
struct Item {
  int is_storage;
  uint64_t size;
  vfs_time modified;
};

// Collects the walk into a map keyed by path. Two entries with the same path would fall together
// into one, so a comparison of the map's size with the expected count also shows duplicates.
std::map<std::string, Item> list(ole_file* f) {
  std::map<std::string, Item> out;
  // The lambda captures nothing, as it has to pass as a plain callback; the map reaches it through
  // the user pointer.
  ole_for_each(
      f,
      [](void* user, const ole_item* item) {
        (*static_cast<std::map<std::string, Item>*>(user))[item->path] =
            Item{item->is_storage, item->size, item->modified};
      },
      &out);
  return out;
}

// Reads from the stream's present place to its end in pieces of chunk bytes. The loop stops at 0
// or below, and the check after it tells a proper end (0) from a failed read.
std::string read_all(ole_stream* s, size_t chunk) {
  std::string out;
  std::vector<char> buffer(chunk);
  long got;
  while ((got = ole_stream_read(s, buffer.data(), chunk)) > 0) out.append(buffer.data(), got);
  EXPECT_EQ(got, 0);
  return out;
}

// The content the first three tests share, built once. A path ending in a backslash is a storage.
// The tests rely on the order and the number of entries: [0] and [4] are read by index, and five
// of the seven are streams.
const std::vector<OleElement>& document() {
  static const std::vector<OleElement> elements = {
      {"WordDocument", pvx_test::noise_bytes(9000, 1)},  // big blocks
      {"\001CompObj", "small stream"},                   // the short-block stream
      {"ObjectPool\\", "", 1500000000},
      {"ObjectPool\\_1234\\", "", 1600000000},
      {"ObjectPool\\_1234\\Contents", pvx_test::noise_bytes(5000, 2)},
      {"ObjectPool\\_1234\\Empty", ""},
      {"Data", std::string(70000, 'd')},
  };
  return elements;
}

}  // namespace

TEST(OleRead, NestedStoragesStreamsAndTimes) {
  TempDir dir;
  ASSERT_TRUE(pvx_test::write_ole_file(dir.file("doc.ole"), document()));
  ole_file* f = ole_open_path(dir.file("doc.ole").c_str());
  ASSERT_TRUE(f);
  auto items = list(f);
  // Together with the lookup of each path below, equal counts mean the listing holds nothing
  // extra, such as an entry for the root.
  EXPECT_EQ(items.size(), document().size());
  for (const OleElement& e : document()) {
    const bool storage = e.path.back() == '\\';
    // The listing gives storages without the closing backslash: "ObjectPool\_1234\" is looked up
    // as "ObjectPool\_1234".
    std::string path = storage ? e.path.substr(0, e.path.size() - 1) : e.path;
    SCOPED_TRACE(path);
    ASSERT_TRUE(items.count(path));
    EXPECT_EQ(items[path].is_storage, storage ? 1 : 0);
    if (storage) {
      EXPECT_EQ(items[path].modified, e.modified);  // the moment itself, in UTC
      EXPECT_FALSE(ole_stream_open(f, path.c_str()));
      continue;
    }
    EXPECT_EQ(items[path].size, e.data.size());
    EXPECT_EQ(items[path].modified, -1);  // streams carry no time
    // The peer shows the same bytes.
    std::string peer;
    std::string slash_path = path;
    for (char& c : slash_path)
      if (c == '\\') c = '/';
    const pvx_test::RunResult cat =
        run_in(dir.path(), "gsf cat doc.ole " + shell_quote(slash_path));
    ASSERT_EQ(cat.status, 0);
    peer = cat.out;
    EXPECT_TRUE(peer == e.data);
    ole_stream* s = ole_stream_open(f, slash_path.c_str());  // '/' separates too
    ASSERT_TRUE(s);
    EXPECT_EQ(ole_stream_size(s), e.data.size());
    EXPECT_TRUE(read_all(s, 1000) == e.data);
    // The first pass left the stream at its end. The second uses another chunk size, so the piece
    // boundaries fall elsewhere in the same data.
    EXPECT_EQ(ole_stream_seek(s, 0, SEEK_SET), 0);
    EXPECT_TRUE(read_all(s, 4096) == e.data);
    ole_stream_close(&s);
  }
  EXPECT_FALSE(ole_stream_open(f, "Missing"));
  EXPECT_FALSE(ole_stream_open(f, "WordDocument\\Below"));
  EXPECT_FALSE(ole_stream_open(f, ""));
  ole_close(&f);
}

TEST(OleRead, ListingAgreesWithGsfList) {
  TempDir dir;
  ASSERT_TRUE(pvx_test::write_ole_file(dir.file("doc.ole"), document()));
  const pvx_test::RunResult listed = run_in(dir.path(), "gsf list doc.ole");
  ASSERT_EQ(listed.status, 0);
  const std::string& out = listed.out;
  ole_file* f = ole_open_path(dir.file("doc.ole").c_str());
  auto items = list(f);
  // The map owns its copies, so the file is not needed for the comparison.
  ole_close(&f);
  // Lines "f <size> <path>" of the streams the peer lists.
  std::istringstream lines(out);
  std::string kind, name;
  uint64_t size;
  size_t streams = 0;
  while (lines >> kind) {
    // Any line that starts with another word is dropped whole.
    if (kind != "f" && kind != "d") {
      std::getline(lines, name);
      continue;
    }
    lines >> size;
    std::getline(lines, name);
    // getline keeps the blanks between size and name, which would spoil the lookup.
    name = name.substr(name.find_first_not_of(' '));
    if (kind != "f") continue;
    ++streams;
    for (char& c : name)
      if (c == '/') c = '\\';
    ASSERT_TRUE(items.count(name)) << name;
    EXPECT_EQ(items[name].size, size) << name;
  }
  // Guards against a loop that matched no lines and so compared nothing.
  EXPECT_EQ(streams, 5u);
}

TEST(OleRead, SeeksAndStreamsReadInTurn) {
  TempDir dir;
  ASSERT_TRUE(pvx_test::write_ole_file(dir.file("doc.ole"), document()));
  ole_file* f = ole_open_path(dir.file("doc.ole").c_str());
  ole_stream* a = ole_stream_open(f, "WordDocument");
  ole_stream* b = ole_stream_open(f, "ObjectPool\\_1234\\Contents");
  ASSERT_TRUE(a && b);
  char buffer[700];
  std::string got_a, got_b;
  // Both streams share one buffer, so each piece is appended before the other read overwrites it.
  // With full reads, a (9000 bytes by 700) ends after 13 reads and b (5000 by 300) after 17; a
  // then goes on returning 0 until b is done too.
  for (;;) {
    long na = ole_stream_read(a, buffer, 700);
    if (na > 0) got_a.append(buffer, na);
    long nb = ole_stream_read(b, buffer, 300);
    if (nb > 0) got_b.append(buffer, nb);
    if (na <= 0 && nb <= 0) break;
  }
  EXPECT_TRUE(got_a == document()[0].data);
  EXPECT_TRUE(got_b == document()[4].data);
  // Ten bytes before the end of 9000 is 8990, so a request for 700 gets just the last 10.
  EXPECT_EQ(ole_stream_seek(a, -10, SEEK_END), 0);
  EXPECT_EQ(ole_stream_tell(a), 8990u);
  EXPECT_EQ(ole_stream_read(a, buffer, 700), 10);
  // One byte past the end is refused, and so is 7, which is no seek origin.
  EXPECT_EQ(ole_stream_seek(a, 1, SEEK_END), -1);
  EXPECT_EQ(ole_stream_seek(a, 0, 7), -1);
  ole_stream_close(&a);
  ole_stream_close(&b);
  ole_close(&f);
}

TEST(OleRead, InstallerPackagesAreCompoundFilesAndOthersAreRefused) {
  TempDir dir;
  write_file(dir.file("hello.txt"), "hello from msi\n");
  write_file(dir.file("data.bin"), pvx_test::noise_bytes(20000, 3));
  const pvx_test::RunResult made = run_in(
      dir.path(), "wixl -o t.msi " +
                      shell_quote(pvx_test::source_path("tests/archive/fixtures/msi/streams.wxs")));
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  ole_file* f = ole_open_path(dir.file("t.msi").c_str());
  ASSERT_TRUE(f);
  auto items = list(f);
  EXPECT_TRUE(items.count("\005SummaryInformation"));
  EXPECT_GT(items.size(), 10u);
  ole_close(&f);

  write_file(dir.file("plain"), "no compound file");
  EXPECT_FALSE(ole_open_path(dir.file("plain").c_str()));
  const std::string whole = read_file(dir.file("t.msi"));
  // The header at the front survives but most of the data is gone. Opening may fail or succeed; if
  // it succeeds, listing and reading must still come to an end.
  write_file(dir.file("cut"), whole.substr(0, 4096));
  if (ole_file* cut = ole_open_path(dir.file("cut").c_str())) {
    auto cut_items = list(cut);
    for (const auto& i : cut_items) {
      if (i.second.is_storage) continue;
      ole_stream* s = ole_stream_open(cut, i.first.c_str());
      if (!s) continue;
      char buffer[512];
      // An error ends this loop as well as the end of the data; read_all would not do here, as it
      // expects a final 0.
      while (ole_stream_read(s, buffer, sizeof buffer) > 0) {
      }
      ole_stream_close(&s);
    }
    ole_close(&cut);
  }
}
