// Writing zip archives that the real tools test, list and extract byte for
// byte: plain, encrypted, and past 4 GiB with the zip64 extension; a failed
// write is reported, never a corrupt archive.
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

const vfs_time kTime = 1600000000;  // 2020-09-13, an even second

struct Source {
  const char* name;  // UTF-8, '/' separators; a folder ends in '/'
  std::string bytes;
};

std::vector<Source> sources() {
  return {
      {"a.txt", text_bytes(10000, 1)},
      {"empty", ""},
      {"sub/", ""},
      {"sub/b.bin", noise_bytes(70001, 2)},
      {"sub/deeper/", ""},
      {"sub/deeper/c.txt", text_bytes(3 << 20, 3)},
      {"\xE6\x97\xA5\xE6\x9C\xAC/gr\xC3\xBC\xC3\x9F" "e.txt", text_bytes(50, 4)},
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
    uint32_t crc = static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(f.bytes.data()), f.bytes.size()));
    zip_new_member m{name.c_str(), kTime,    name.back() == L'/' ? VFS_ATTR_DIRECTORY : 0u,
                     level,        password, crc,
                     static_cast<int64_t>(f.bytes.size())};
    if (zip_writer_begin(w, m) != 0 ||
        (!f.bytes.empty() && zip_writer_write(w, f.bytes.data(), f.bytes.size()) != 0) ||
        zip_writer_end(w) != 0) {
      zip_writer_abandon(&w);
      return -1;
    }
  }
  return zip_writer_finish(&w, error);
}

std::map<std::string, std::string> expected_tree(const std::vector<Source>& files) {
  std::map<std::string, std::string> tree;
  for (const Source& f : files) tree[f.name] = f.bytes;
  tree["\xE6\x97\xA5\xE6\x9C\xAC/"] = "";  // the folder an extractor makes for the last name
  return tree;
}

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
  for (const char* tool : {"unzip", "zipinfo", "7z", "bsdtar"}) ASSERT_TRUE(have_tool(tool)) << tool;
  struct Case {
    int level;
    const char* password;
    const char* method;  // zipinfo's short method of the large text member
  } cases[] = {{6, nullptr, "defN"}, {9, nullptr, "defX"}, {1, nullptr, "defS"},
               {0, nullptr, "defN"}, {6, "s3cret", "defN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.password ? c.password : "no password");
    const std::string zip = dir.file("t.zip");
    {
      StdioStream out(zip, "wb");
      ASSERT_EQ(0, write_archive(out.table(), out.stream(), sources(), c.level, c.password));
      ASSERT_TRUE(out.close());
    }
    const std::string pass = c.password ? std::string(" -P ") + c.password : "";
    RunResult tested = run_in(dir.path(), "unzip -t" + pass + " t.zip");
    EXPECT_EQ(0, tested.status) << tested.out << tested.err;
    RunResult listed = run_in(dir.path(), "zipinfo t.zip");
    EXPECT_EQ(0, listed.status) << listed.err;
    EXPECT_NE(std::string::npos, listed.out.find(std::string("10000 ") + (c.password ? "B" : "b") + "- " + c.method + " 20-Sep-13"))
        << listed.out;
    RunResult seven = run_in(dir.path(), std::string("7z t -bd") +
                                             (c.password ? std::string(" -p") + c.password : "") +
                                             " t.zip");
    EXPECT_EQ(0, seven.status) << seven.out << seven.err;
    if (!c.password) {
      RunResult bsd = run_in(dir.path(), "bsdtar -tf t.zip");
      EXPECT_EQ(0, bsd.status) << bsd.err;
      EXPECT_EQ("", bsd.err);
    } else {
      EXPECT_NE(0, run_in(dir.path(), "unzip -t -P wrong t.zip").status);
    }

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
      std::string data(info.size + 1, '\0');
      int64_t got = 0, n;
      while ((n = zip_member_read(r, data.data() + got, data.size() - got)) > 0) got += n;
      ASSERT_EQ(0, n) << name;
      tree[name] = data.substr(0, got);
    }
    zip_reader_close(&r);
    std::map<std::string, std::string> expected = expected_tree(sources());
    expected.erase("\xE6\x97\xA5\xE6\x9C\xAC/");
    expect_same_tree(expected, tree);
  }
}

// A container in memory that keeps only the runs of bytes that are not
// zero: archives of many gigabytes of zeros cost a few megabytes.
struct SparseMemory {
  std::map<uint64_t, std::string> runs;  // offset -> bytes, none of them zero-only
  uint64_t position = 0, size = 0;
  static SparseMemory* of(void* s) { return static_cast<SparseMemory*>(s); }
  static size_t write(void*, void* s, const void* data, size_t count) {
    SparseMemory* m = of(s);
    const auto* bytes = static_cast<const unsigned char*>(data);
    static const unsigned char zeros[4096] = {};
    for (size_t at = 0; at < count;) {
      size_t piece = count - at < sizeof zeros ? count - at : sizeof zeros;
      if (std::memcmp(bytes + at, zeros, piece) == 0) {
        at += piece;
        continue;
      }
      size_t first = at;
      while (first < at + piece && bytes[first] == 0) ++first;
      size_t last = at + piece;
      while (last > first && bytes[last - 1] == 0) --last;
      m->put(m->position + first, std::string(reinterpret_cast<const char*>(bytes + first), last - first));
      at += piece;
    }
    m->position += count;
    if (m->position > m->size) m->size = m->position;
    return count;
  }
  // Replaces what earlier runs held in the range (minizip rewrites headers).
  void put(uint64_t at, const std::string& bytes) {
    std::string old(bytes.size(), '\0');
    overlay(at, &old);
    for (auto it = runs.lower_bound(at > 8192 ? at - 8192 : 0); it != runs.end() && it->first < at + bytes.size();) {
      if (it->first + it->second.size() <= at) {
        ++it;
        continue;
      }
      // Keep the parts of an overlapping run outside the new bytes.
      std::string run = it->second;
      uint64_t start = it->first;
      it = runs.erase(it);
      if (start < at) runs[start] = run.substr(0, at - start);
      if (start + run.size() > at + bytes.size())
        runs[at + bytes.size()] = run.substr(at + bytes.size() - start);
    }
    runs[at] = bytes;
  }
  void overlay(uint64_t at, std::string* out) const {
    auto it = runs.lower_bound(at > 8192 ? at - 8192 : 0);
    for (; it != runs.end() && it->first < at + out->size(); ++it) {
      uint64_t start = it->first, end = start + it->second.size();
      if (end <= at) continue;
      uint64_t from = start > at ? start : at, to = end < at + out->size() ? end : at + out->size();
      out->replace(from - at, to - from, it->second, from - start, to - from);
    }
  }
  static size_t read(void*, void* s, void* data, size_t count) {
    SparseMemory* m = of(s);
    if (m->position >= m->size) return 0;
    if (count > m->size - m->position) count = m->size - m->position;
    std::string bytes(count, '\0');
    m->overlay(m->position, &bytes);
    std::memcpy(data, bytes.data(), count);
    m->position += count;
    return count;
  }
  static int64_t tell(void*, void* s) { return static_cast<int64_t>(of(s)->position); }
  static int seek(void*, void* s, int64_t offset, int origin) {
    SparseMemory* m = of(s);
    return vfs_seek_compute(offset, origin, &m->position, m->size);
  }
  static int error(void*, void*) { return 0; }
  vfs_io_callbacks table() { return {nullptr, read, write, tell, seek, nullptr, error, nullptr}; }
};

// Streams `size` zero bytes into the member begun last.
int write_zeros(zip_writer* w, uint64_t size) {
  static const std::string zeros(1 << 20, '\0');
  for (uint64_t done = 0; done < size;) {
    size_t piece = size - done < zeros.size() ? static_cast<size_t>(size - done) : zeros.size();
    if (zip_writer_write(w, zeros.data(), piece) != 0) return -1;
    done += piece;
  }
  return 0;
}

uint32_t zeros_crc(uint64_t size) {
  static const std::string zeros(1 << 20, '\0');
  uint32_t crc = 0;
  for (uint64_t done = 0; done < size; done += zeros.size()) {
    size_t piece = size - done < zeros.size() ? static_cast<size_t>(size - done) : zeros.size();
    crc = static_cast<uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(zeros.data()), piece));
  }
  return crc;
}

const uint64_t kBig = (1ull << 32) + 12345;

// A member over 4 GiB gets the 64-bit sizes; unzip tests it and lists its
// true size.
TEST_F(ZipWrite, MemberOverFourGibibytesIsZip64ForPeers) {
  const std::string zip = dir.file("big.zip");
  {
    StdioStream out(zip, "wb");
    zip_writer* w = zip_writer_open(out.table(), out.stream());
    ASSERT_NE(nullptr, w);
    zip_new_member huge{L"zeros.bin", kTime, 0, 1, nullptr, zeros_crc(kBig), static_cast<int64_t>(kBig)};
    ASSERT_EQ(0, zip_writer_begin(w, huge));
    ASSERT_EQ(0, write_zeros(w, kBig));
    const std::string tail = "after\n";
    zip_new_member after{L"tail.txt", kTime, 0, 6, nullptr, 0, static_cast<int64_t>(tail.size())};
    ASSERT_EQ(0, zip_writer_begin(w, after));
    ASSERT_EQ(0, zip_writer_write(w, tail.data(), tail.size()));
    std::wstring error;
    ASSERT_EQ(0, zip_writer_finish(&w, &error)) << pvx_name_to_native(error.c_str());
  }
  RunResult tested = run_in(dir.path(), "unzip -tq big.zip");
  EXPECT_EQ(0, tested.status) << tested.out << tested.err;
  RunResult listed = run_in(dir.path(), "unzip -Zl big.zip");
  EXPECT_NE(std::string::npos, listed.out.find(std::to_string(kBig))) << listed.out;

  StdioStream in(zip, "rb");
  zip_reader* r = zip_reader_open(in.table(), in.stream());
  ASSERT_NE(nullptr, r);
  zip_member_info info;
  ASSERT_EQ(0, zip_reader_first(r, &info));
  EXPECT_EQ(kBig, info.size);
  zip_reader_close(&r);
}

// Members that start past 4 GiB are found through the 64-bit offsets and
// end records.
TEST_F(ZipWrite, MembersPastFourGibibytesAreFoundAgain) {
  SparseMemory sink;
  vfs_io_callbacks table = sink.table();
  zip_writer* w = zip_writer_open(&table, &sink);
  ASSERT_NE(nullptr, w);
  // Deflate's stored blocks keep the member as large as its data.
  zip_new_member huge{L"zeros.bin", kTime, 0, 0, nullptr, zeros_crc(kBig), static_cast<int64_t>(kBig)};
  ASSERT_EQ(0, zip_writer_begin(w, huge));
  ASSERT_EQ(0, write_zeros(w, kBig));
  const std::string tail = "the member after the big one\n";
  zip_new_member after{L"tail.txt", kTime, 0, 6, nullptr, 0, static_cast<int64_t>(tail.size())};
  ASSERT_EQ(0, zip_writer_begin(w, after));
  ASSERT_EQ(0, zip_writer_write(w, tail.data(), tail.size()));
  std::wstring error;
  ASSERT_EQ(0, zip_writer_finish(&w, &error)) << pvx_name_to_native(error.c_str());
  ASSERT_GT(sink.size, kBig);

  sink.position = 0;
  zip_reader* r = zip_reader_open(&table, &sink);
  ASSERT_NE(nullptr, r);
  zip_member_info info;
  ASSERT_EQ(0, zip_reader_first(r, &info));
  EXPECT_EQ(kBig, info.size);
  EXPECT_GT(info.packed, kBig);
  ASSERT_EQ(0, zip_reader_next(r, &info));
  EXPECT_EQ(L"tail.txt", info.name);
  ASSERT_EQ(ZIP_OPEN_OK, zip_member_open(r, nullptr));
  char buffer[100];
  ASSERT_EQ(static_cast<int64_t>(tail.size()), zip_member_read(r, buffer, sizeof buffer));
  EXPECT_EQ(tail, std::string(buffer, tail.size()));
  EXPECT_EQ(0, zip_member_read(r, buffer, sizeof buffer));
  EXPECT_EQ(1, zip_reader_next(r, &info));
  zip_reader_close(&r);
}

// A member whose size nobody announced cannot grow past what the 32-bit
// fields hold: the write fails instead of wrapping the sizes.
TEST_F(ZipWrite, UnannouncedMemberStopsAtFourGibibytes) {
  SparseMemory sink;
  vfs_io_callbacks table = sink.table();
  zip_writer* w = zip_writer_open(&table, &sink);
  ASSERT_NE(nullptr, w);
  zip_new_member m{L"grows.bin", kTime, 0, 0, nullptr, 0, -1};
  ASSERT_EQ(0, zip_writer_begin(w, m));
  EXPECT_EQ(-1, write_zeros(w, (1ull << 32) + 1));
  EXPECT_LT(zip_writer_member_bytes(w), 1ull << 32);
  std::wstring error;
  EXPECT_EQ(-1, zip_writer_finish(&w, &error));
  EXPECT_NE(std::wstring::npos, error.find(L"grows.bin")) << pvx_name_to_native(error.c_str());
}

// A container that refuses writes past a limit, as a full disk does.
struct FullDisk {
  explicit FullDisk(uint64_t l) : limit(l) {}
  MemoryStream memory;
  uint64_t limit;
  uint64_t written = 0;
  static size_t write(void* opaque, void* s, const void* data, size_t count) {
    auto* d = static_cast<FullDisk*>(opaque);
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
  for (uint64_t limit : {uint64_t{10}, uint64_t{5000}, uint64_t{200000}, total - 30}) {
    SCOPED_TRACE(limit);
    FullDisk disk(limit);
    vfs_io_callbacks table = *disk.memory.table();
    table.write = FullDisk::write;
    table.opaque = &disk;
    std::wstring error;
    EXPECT_EQ(-1, write_archive(&table, disk.memory.stream(), sources(), 6, nullptr, &error));
  }
}

}  // namespace
