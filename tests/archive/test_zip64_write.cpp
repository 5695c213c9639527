// Writing zip archives past 4 GiB with the zip64 extension: peers test and
// list them, our reader finds members past 4 GiB, and a member of no
// announced size stops at what 32-bit fields hold. (A file of its own: these
// write gigabytes and take the longest of the zip tests.)
#include <gtest/gtest.h>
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

class Zip64Write : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  TempDir dir;
};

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
      m->put(m->position + first,
             std::string(reinterpret_cast<const char*>(bytes + first), last - first));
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
    for (auto it = runs.lower_bound(at > 8192 ? at - 8192 : 0);
         it != runs.end() && it->first < at + bytes.size();) {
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
TEST_F(Zip64Write, MemberOverFourGibibytesIsZip64ForPeers) {
  const std::string zip = dir.file("big.zip");
  {
    StdioStream out(zip, "wb");
    zip_writer* w = zip_writer_open(out.table(), out.stream());
    ASSERT_NE(nullptr, w);
    zip_new_member huge{
        L"zeros.bin", kTime, 0, 1, nullptr, zeros_crc(kBig), static_cast<int64_t>(kBig)};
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
TEST_F(Zip64Write, MembersPastFourGibibytesAreFoundAgain) {
  SparseMemory sink;
  vfs_io_callbacks table = sink.table();
  zip_writer* w = zip_writer_open(&table, &sink);
  ASSERT_NE(nullptr, w);
  // Deflate's stored blocks keep the member as large as its data.
  zip_new_member huge{
      L"zeros.bin", kTime, 0, 0, nullptr, zeros_crc(kBig), static_cast<int64_t>(kBig)};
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
TEST_F(Zip64Write, UnannouncedMemberStopsAtFourGibibytes) {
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

}  // namespace
