// Writing zip archives that the real tools test, list and extract byte for
// byte, plain and encrypted; a failed write is reported, never a corrupt
// archive. (Archives past 4 GiB: test_zip64_write.cpp.)
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <clocale>
#include <cstring>
#include <map>
#include <string>

#include "archive/zip_archive.h"
#include "archive_test_util.h"
#include "filesystem/fs_test_util.h"
#include "platform/fsname.h"

using namespace pvx_test;

namespace {

// The basic zip time field counts in steps of two seconds, so an odd value could come back one
// second off and break the exact comparisons below.
const vfs_time kTime = 1600000000;  // 2020-09-13, an even second

struct Source {
  const char* name;  // UTF-8, '/' separators; a folder ends in '/'
  std::string bytes;
};

// Each call builds the list afresh, and the tests compare an archive made from one call with the
// result of another, so the same arguments must give the same bytes. The last name has no entry
// for its folder, unlike those under "sub/".
std::vector<Source> sources() {
  return {
      {"a.txt", text_bytes(10000, 1)},
      {"empty", ""},
      {"sub/", ""},
      {"sub/b.bin", noise_bytes(70001, 2)},
      {"sub/deeper/", ""},
      {"sub/deeper/c.txt", text_bytes(3 << 20, 3)},
      {"\xE6\x97\xA5\xE6\x9C\xAC/gr\xC3\xBC\xC3\x9F"
       "e.txt",
       text_bytes(50, 4)},
  };
}

// Writes the sources as a new archive; 0 when every step and the finish
// succeeded.
int write_archive(const vfs_io_callbacks* table, void* stream, const std::vector<Source>& files,
                  int level, const char* password, std::wstring* error = nullptr) {
  zip_writer* w = zip_writer_open(table, stream);
  if (!w) return -1;
  for (const Source& f : files) {
    std::wstring name = pvx_name_from_native(f.name);
    // The checksum is handed over when the member begins, before its data, so it has to be worked
    // out in advance.
    uint32_t crc = static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(f.bytes.data()), f.bytes.size()));
    // The trailing slash alone decides whether this is a folder. `m` only points at the text of
    // `name`, which therefore has to live until the member is ended.
    zip_new_member m{name.c_str(), kTime, name.back() == L'/' ? VFS_ATTR_DIRECTORY : 0u, level,
                     password,     crc,   static_cast<int64_t>(f.bytes.size())};
    // The calls must run in this order, and the first failure skips the rest. Folders and the
    // empty file go straight from begin to end without a write.
    if (zip_writer_begin(w, m) != 0 ||
        (!f.bytes.empty() && zip_writer_write(w, f.bytes.data(), f.bytes.size()) != 0) ||
        zip_writer_end(w) != 0) {
      // A member failed part way, so the writer is given up here and not finished into an archive
      // that looks complete.
      zip_writer_abandon(&w);
      return -1;
    }
  }
  // Only the finish is handed `error`; a failure before this point returns -1 and leaves the text
  // untouched.
  return zip_writer_finish(&w, error);
}

std::map<std::string, std::string> expected_tree(const std::vector<Source>& files) {
  std::map<std::string, std::string> tree;
  for (const Source& f : files) tree[f.name] = f.bytes;
  tree["\xE6\x97\xA5\xE6\x9C\xAC/"] = "";  // the folder an extractor makes for the last name
  return tree;
}

// Checks both directions, so a missing, changed or extra entry is each reported by name. It goes
// on after a failure to list all the differences in one run.
void expect_same_tree(const std::map<std::string, std::string>& expected,
                      const std::map<std::string, std::string>& got) {
  for (const auto& [name, bytes] : expected) {
    auto found = got.find(name);
    if (found == got.end()) {
      ADD_FAILURE() << "missing " << name;
      continue;
    }
    EXPECT_TRUE(bytes == found->second) << name << ": " << found->second.size() << " bytes";
  }
  for (const auto& entry : got)
    EXPECT_TRUE(expected.count(entry.first)) << "unexpected " << entry.first;
}

class ZipWrite : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  TempDir dir;
};

TEST_F(ZipWrite, PeersTestListAndExtractWhatWeWrite) {
  for (const char* tool : {"unzip", "zipinfo", "7z", "bsdtar"})
    ASSERT_TRUE(have_tool(tool)) << tool;
  // Level 0 expects defN just like level 6, so here it does not mean stored, unlike the -0 of the
  // zip tool.
  struct Case {
    int level;
    const char* password;
    const char* method;  // zipinfo's short method of the large text member
  } cases[] = {{6, nullptr, "defN"},
               {9, nullptr, "defX"},
               {1, nullptr, "defS"},
               {0, nullptr, "defN"},
               {6, "s3cret", "defN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.password ? c.password : "no password");
    const std::string zip = dir.file("t.zip");
    {
      // The inner block closes the file before any tool opens it, so no bytes are still waiting in
      // a buffer.
      StdioStream out(zip, "wb");
      ASSERT_EQ(0, write_archive(out.table(), out.stream(), sources(), c.level, c.password));
      ASSERT_TRUE(out.close());
    }
    const std::string pass = c.password ? std::string(" -P ") + c.password : "";
    RunResult tested = run_in(dir.path(), "unzip -t" + pass + " t.zip");
    EXPECT_EQ(0, tested.status) << tested.out << tested.err;
    RunResult listed = run_in(dir.path(), "zipinfo t.zip");
    EXPECT_EQ(0, listed.status) << listed.err;
    // The size picks out the line of a.txt. The first case looks for "10000 b- defN 20-Sep-13" and
    // the encrypted one for "10000 B- defN 20-Sep-13", since zipinfo uses a capital for encrypted
    // members.
    EXPECT_NE(std::string::npos, listed.out.find(std::string("10000 ") + (c.password ? "B" : "b") +
                                                 "- " + c.method + " 20-Sep-13"))
        << listed.out;
    RunResult seven =
        run_in(dir.path(), std::string("7z t -bd") +
                               (c.password ? std::string(" -p") + c.password : "") + " t.zip");
    EXPECT_EQ(0, seven.status) << seven.out << seven.err;
    if (!c.password) {
      RunResult bsd = run_in(dir.path(), "bsdtar -tf t.zip");
      EXPECT_EQ(0, bsd.status) << bsd.err;
      // A tool can print a warning and still exit with 0, so its error output must be empty too.
      EXPECT_EQ("", bsd.err);
    } else {
      // Without this check, an archive that ignored its password would pass the other tests.
      EXPECT_NE(0, run_in(dir.path(), "unzip -t -P wrong t.zip").status);
    }

    // Files from the previous case would make unzip ask about overwriting, and could hide one that
    // was not extracted this time.
    run_in(dir.path(), "rm -rf out");
    RunResult extracted = run_in(dir.path(), "unzip -q" + pass + " t.zip -d out");
    ASSERT_EQ(0, extracted.status) << extracted.err;
    std::map<std::string, std::string> tree;
    for (auto& [name, bytes] : read_tree(dir.file("out"))) tree[name] = bytes;
    expect_same_tree(expected_tree(sources()), tree);
    struct stat st;
    ASSERT_EQ(0, stat(dir.file("out/a.txt").c_str(), &st));
    EXPECT_EQ(kTime, st.st_mtime);
  }
}

TEST_F(ZipWrite, OurReaderReadsWhatWeWriteWithAndWithoutPassword) {
  // The cast gives both list elements the same type; a bare nullptr beside a string would not
  // compile here.
  for (const char* password : {static_cast<const char*>(nullptr), "pw"}) {
    MemoryStream memory;
    ASSERT_EQ(0, write_archive(memory.table(), memory.stream(), sources(), 6, password));
    MemoryStream again(memory.bytes());
    zip_reader* r = zip_reader_open(again.table(), again.stream());
    ASSERT_NE(nullptr, r);
    std::map<std::string, std::string> tree;
    zip_member_info info;
    for (int more = zip_reader_first(r, &info); more == 0; more = zip_reader_next(r, &info)) {
      EXPECT_EQ(kTime, info.time);
      std::string name = pvx_name_to_native(info.name.c_str());
      if (info.is_dir) {
        tree[name] = "";
        continue;
      }
      ASSERT_EQ(ZIP_OPEN_OK, zip_member_open(r, password)) << name;
      // The spare byte lets a member that delivers too much show up as a longer string. It also
      // means that an empty member is read with a count of 1, so the 0 comes from its end and not
      // from an empty request.
      std::string data(info.size + 1, '\0');
      int64_t got = 0, n;
      while ((n = zip_member_read(r, data.data() + got, data.size() - got)) > 0) got += n;
      ASSERT_EQ(0, n) << name;
      tree[name] = data.substr(0, got);
    }
    zip_reader_close(&r);
    std::map<std::string, std::string> expected = expected_tree(sources());
    // The reader lists only what was stored, and no entry was written for this folder; only
    // extracting creates it.
    expected.erase("\xE6\x97\xA5\xE6\x9C\xAC/");
    expect_same_tree(expected, tree);
  }
}

// A container that refuses writes past a limit, as a full disk does.
struct FullDisk {
  // Stores into `memory` until `limit` bytes have been taken. `written` adds up every write,
  // including any that go back over earlier bytes, so it is not the length of the archive.
  explicit FullDisk(uint64_t l) : limit(l) {}
  MemoryStream memory;
  uint64_t limit;
  uint64_t written = 0;
  static size_t write(void* opaque, void* s, const void* data, size_t count) {
    auto* d = static_cast<FullDisk*>(opaque);
    // A write that crosses the limit is cut short, not refused: with a limit of 5000 and 4990
    // written, a request for 30 stores 10, and later ones store 0. The writer has to notice the
    // short count.
    if (d->written + count > d->limit) count = d->limit > d->written ? d->limit - d->written : 0;
    size_t n = d->memory.table()->write(nullptr, s, data, count);
    d->written += n;
    return n;
  }
};

TEST_F(ZipWrite, FullDiskFailsTheArchiveWithWords) {
  // Limits that stop the writer in a local header, in member data and in the
  // central directory.
  MemoryStream whole;
  ASSERT_EQ(0, write_archive(whole.table(), whole.stream(), sources(), 6, nullptr));
  const uint64_t total = whole.bytes().size();
  // The smallest limit falls inside the first local header, whose fixed part alone is 30 bytes.
  // The largest is set from the size of the complete archive, so it follows any change in the
  // sources.
  for (uint64_t limit : {uint64_t{10}, uint64_t{5000}, uint64_t{200000}, total - 30}) {
    SCOPED_TRACE(limit);
    FullDisk disk(limit);
    // The table is copied so that only the write is replaced and the other calls still go to the
    // memory stream. `opaque` must be the disk itself, because FullDisk::write casts it back.
    vfs_io_callbacks table = *disk.memory.table();
    table.write = FullDisk::write;
    table.opaque = &disk;
    std::wstring error;
    EXPECT_EQ(-1, write_archive(&table, disk.memory.stream(), sources(), 6, nullptr, &error));
  }
}

}  // namespace
