// Byte-I/O tables: seek arithmetic, memory buffers, stdio tables, the stream
// copy with its progress protocol, CRC-32 and the block device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/vfs_memory.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_io.h"
#include "platform/fsname.h"

using pvx_test::TempDir;

namespace {

// ---- seek arithmetic -------------------------------------------------------

TEST(SeekCompute, Table) {
  // Origins 0, 1 and 2 count from the start, the position and the size. From position 9, an offset
  // of -3 gives 6; from the end of 100, -100 gives 0 and -101 is refused. INT64_MAX from position
  // 10 would overflow and is refused too. A refused seek leaves the position as it was.
  struct Case {
    int64_t offset;
    int origin;
    uint64_t position_in;
    uint64_t size;
    int result;
    uint64_t position_out;
  } cases[] = {
      {5, 0, 9, 100, 0, 5},    {-1, 0, 9, 100, -1, 9},  {-3, 1, 9, 100, 0, 6},
      {-10, 1, 9, 100, -1, 9}, {-100, 2, 9, 100, 0, 0}, {-101, 2, 9, 100, -1, 9},
      {10, 2, 0, 100, 0, 110},  // beyond the end is a valid place to write
      {0, 3, 9, 100, -1, 9},   {0, -1, 9, 100, -1, 9},  {INT64_MAX, 1, 10, 0, -1, 10},
  };
  for (const Case& c : cases) {
    // Works on a copy, since the position is updated in place.
    uint64_t position = c.position_in;
    EXPECT_EQ(c.result, vfs_seek_compute(c.offset, c.origin, &position, c.size))
        << c.offset << " origin " << c.origin;
    EXPECT_EQ(c.position_out, position) << c.offset << " origin " << c.origin;
  }
}

// ---- memory buffers --------------------------------------------------------

struct MemStream {
  // The struct owns this buffer and the stream merely works on it, so the bytes can still be
  // inspected directly.
  vfs_membuf buffer{};
  vfs_io_callbacks table{};
  vfs_membuf_stream* stream;
  MemStream() {
    vfs_membuf_fill_callbacks(&table);
    stream = vfs_membuf_open(&buffer);
  }
  // Fills the buffer through the stream's own write, then rewinds and clears the modified flag, so
  // that a test starts at offset 0 and sees the effect of its own writes alone.
  explicit MemStream(const std::string& bytes) : MemStream() {
    table.write(table.opaque, stream, bytes.data(), bytes.size());
    table.seek(table.opaque, stream, 0, 0);
    buffer.modified = 0;
  }
  ~MemStream() {
    // The stream goes before the memory it works on. Nothing may have been written, but free
    // accepts null.
    if (stream) table.close(table.opaque, stream);
    free(buffer.data);
  }
  // The length comes from size, so zero bytes inside the data are kept.
  std::string bytes() const {
    return std::string(reinterpret_cast<const char*>(buffer.data), buffer.size);
  }
};

TEST(MemoryBuffer, WriteBeyondTheEndZeroFillsTheGap) {
  MemStream m("abc");
  // There is no path to open; memory streams come from vfs_membuf_open.
  EXPECT_EQ(nullptr, m.table.open);
  // Seeking past the end does not change the size. The write at 7 then fills offsets 3 to 6 with
  // zeros and makes the size 7 + 2 = 9.
  ASSERT_EQ(0, m.table.seek(m.table.opaque, m.stream, 7, 0));
  EXPECT_EQ(2u, m.table.write(m.table.opaque, m.stream, "xy", 2));
  EXPECT_EQ(std::string("abc\0\0\0\0xy", 9), m.bytes());
  EXPECT_EQ(9u, vfs_membuf_size(m.stream));
  EXPECT_EQ(9, m.table.tell(m.table.opaque, m.stream));
  EXPECT_EQ(1u, m.buffer.modified);
  EXPECT_NE(0, m.buffer.last_write);

  char out[16];
  // Four before the end is offset 5: two bytes of the gap, then the two written.
  ASSERT_EQ(0, m.table.seek(m.table.opaque, m.stream, -4, 2));
  EXPECT_EQ(4u, m.table.read(m.table.opaque, m.stream, out, sizeof out));
  EXPECT_EQ(std::string("\0\0xy", 4), std::string(out, 4));
  // At the end a read gives 0 without raising the error flag.
  EXPECT_EQ(0u, m.table.read(m.table.opaque, m.stream, out, sizeof out));
  EXPECT_EQ(0, m.table.error(m.table.opaque, m.stream));
  // Seeking before the start is refused and leaves the position.
  EXPECT_EQ(-1, m.table.seek(m.table.opaque, m.stream, -10, 2));
  EXPECT_EQ(9, m.table.tell(m.table.opaque, m.stream));
}

TEST(MemoryBuffer, OverwriteInsideKeepsTheSize) {
  MemStream m("0123456789");
  m.table.seek(m.table.opaque, m.stream, 3, 0);
  m.table.write(m.table.opaque, m.stream, "ab", 2);
  EXPECT_EQ("012ab56789", m.bytes());
}

// ---- stdio tables ----------------------------------------------------------

TEST(StdioTable, WideNamesAreHostBytesLosslessly) {
  TempDir dir;
  // A name that is not valid UTF-8 must still open: byte 0xE9 travels as
  // U+DCE9 inside the program.
  const std::string native = dir.file("caf\xe9.bin");
  const std::wstring wide = pvx_name_from_native(native.c_str());
  vfs_io_callbacks t;
  vfs_host_fill_io_callbacks(&t);

  void* s = t.open(t.opaque, wide.c_str(), VFS_MODE_NEW);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(10u, t.write(t.opaque, s, "0123456789", 10));
  EXPECT_EQ(0, t.close(t.opaque, s));
  // Read back under the host name, which shows that the file was created with the original byte
  // and not with a substitute.
  EXPECT_EQ("0123456789", pvx_test::read_file(native));

  // Mode 2 alone neither reads, updates nor creates.
  EXPECT_EQ(nullptr, t.open(t.opaque, wide.c_str(), VFS_MODE_WRITE));
  EXPECT_EQ(nullptr, t.open(t.opaque, dir.wfile("missing").c_str(), VFS_MODE_READ_EXISTING));

  s = t.open(t.opaque, wide.c_str(), VFS_MODE_UPDATE);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(10u, vfs_io_size(s, &t));
  // Three before the end of ten is 7, and two back from there is 5. The refused origin below must
  // not move it, because the next write has to land at 5.
  ASSERT_EQ(0, t.seek(t.opaque, s, -3, 2));
  EXPECT_EQ(7, t.tell(t.opaque, s));
  ASSERT_EQ(0, t.seek(t.opaque, s, -2, 1));
  EXPECT_EQ(5, t.tell(t.opaque, s));
  EXPECT_EQ(-1, t.seek(t.opaque, s, 0, 3));
  EXPECT_EQ(2u, t.write(t.opaque, s, "ab", 2));
  EXPECT_EQ(7, t.tell(t.opaque, s));
  // "<123>" is five characters. Written at offset 7 it overwrites the last three digits and grows
  // the file to 12 bytes.
  EXPECT_EQ(5, vfs_io_printf(&t, s, "<%d>", 123));
  EXPECT_EQ(0, t.error(t.opaque, s));
  EXPECT_EQ(0, t.close(t.opaque, s));
  EXPECT_EQ("01234ab<123>", pvx_test::read_file(native));

  s = t.open(t.opaque, wide.c_str(), VFS_MODE_READ_EXISTING);
  ASSERT_NE(nullptr, s);
  char out[32];
  EXPECT_EQ(12u, t.read(t.opaque, s, out, sizeof out));
  EXPECT_EQ(0, t.close(t.opaque, s));
}

TEST(StdioTable, NarrowNamesAndSetSize) {
  TempDir dir;
  const std::string path = dir.file("n.bin");
  pvx_test::write_file(path, "abcdef");
  vfs_io_callbacks t;
  vfs_stdio_fill_callbacks(&t);
  // This table's open has the shared wide signature but takes a narrow name, hence the cast. Its
  // stream is a FILE, which vfs_io_set_size needs.
  FILE* f = static_cast<FILE*>(
      t.open(t.opaque, reinterpret_cast<const wchar_t*>(path.c_str()), VFS_MODE_UPDATE));
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(0, vfs_io_set_size(f, 3));
  EXPECT_EQ(3u, vfs_io_size(f, &t));
  // Growing again after the cut must give zeros; the old "de" may not come back.
  EXPECT_EQ(0, vfs_io_set_size(f, 5));
  EXPECT_EQ(0, t.close(t.opaque, f));
  EXPECT_EQ(std::string("abc\0\0", 5), pvx_test::read_file(path));
}

TEST(StdioTable, PrintfCutsAt511Characters) {
  MemStream m;
  // Longer than the limit on purpose. The result is the 511 characters written, not the 600 that
  // snprintf would report as needed.
  std::string long_text(600, 'x');
  EXPECT_EQ(511, vfs_io_printf(&m.table, m.stream, "%s", long_text.c_str()));
  EXPECT_EQ(std::string(511, 'x'), m.bytes());
}

// ---- stream copy -----------------------------------------------------------

struct ProgressLog {
  struct Call {
    // Bytes in the chunk just finished, bytes done so far and the expected total.
    uint64_t chunk, done, total;
    std::wstring source, target;
  };
  std::vector<Call> calls;
  // The default -1 matches no index, so a log that is not told to stop lets the copy run through.
  int stop_at = -1;  // answer 0 at this call index
  static int record(uint64_t chunk, uint64_t done, uint64_t total, const wchar_t* source,
                    const wchar_t* target, void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    // Null names are recorded as empty, because a wstring cannot be built from a null pointer.
    log->calls.push_back({chunk, done, total, source ? source : L"", target ? target : L""});
    // The call just recorded has index size - 1. The answer 0 asks the caller to stop and 1 to go
    // on.
    return static_cast<int>(log->calls.size()) - 1 == log->stop_at ? 0 : 1;
  }
  std::vector<std::vector<uint64_t>> numbers() const {
    std::vector<std::vector<uint64_t>> out;
    for (const Call& c : calls) out.push_back({c.chunk, c.done, c.total});
    return out;
  }
};

using Numbers = std::vector<std::vector<uint64_t>>;

TEST(CopyStream, ProgressComesBeforeEachChunkAndAtTheEnd) {
  MemStream source("0123456789"), target;
  ProgressLog log;
  // The buffer is null but its size is 4, so the copy works in chunks of 4 with a buffer of its
  // own.
  EXPECT_EQ(10u, vfs_copy_stream(target.stream, &target.table, source.stream, &source.table,
                                 nullptr, 4, L"src", L"dst", 10, ProgressLog::record, &log));
  EXPECT_EQ("0123456789", target.bytes());
  // Ten bytes in fours are chunks of 4, 4 and 2. The first report comes before anything is copied,
  // and the last has a chunk of 0 to close the series.
  EXPECT_EQ((Numbers{{0, 0, 10}, {4, 4, 10}, {4, 8, 10}, {2, 10, 10}, {0, 10, 10}}), log.numbers());
  EXPECT_EQ(L"src", log.calls[2].source);
  EXPECT_EQ(L"dst", log.calls[2].target);
}

TEST(CopyStream, EmptyTotalWithoutChunkCopiesNothingAndReportsOnce) {
  MemStream source("abc"), target;
  ProgressLog log;
  // The source holds three bytes, but the total of 0 decides. The opening and closing reports fall
  // together into one.
  EXPECT_EQ(0u, vfs_copy_stream(target.stream, &target.table, source.stream, &source.table, nullptr,
                                0, L"s", L"t", 0, ProgressLog::record, &log));
  EXPECT_EQ((Numbers{{0, 0, 0}}), log.numbers());
  EXPECT_EQ("", target.bytes());
}

TEST(CopyStream, StoppedByProgress) {
  // Stopping before the first chunk copies nothing; stopping after one
  // fails the copy. Either way the closing report comes.
  for (int stop_at : {0, 1}) {
    MemStream source("0123456789"), target;
    ProgressLog log;
    log.stop_at = stop_at;
    char buffer[4];
    // A stopped copy returns 0 even when a chunk has been written, so the result is no count of
    // partial work.
    EXPECT_EQ(0u,
              vfs_copy_stream(target.stream, &target.table, source.stream, &source.table, buffer,
                              sizeof buffer, L"s", L"t", 10, ProgressLog::record, &log));
    EXPECT_EQ(stop_at == 0 ? "" : "0123", target.bytes());
    ASSERT_FALSE(log.calls.empty());
    // The closing report gives done as the full total although the copy was stopped, so it marks
    // the end and not success.
    EXPECT_EQ((std::vector<uint64_t>{0, 10, 10}), log.numbers().back());
  }
}

// A source that delivers some bytes and then fails; a target that takes
// only part of a write.
struct FaultyStream {
  std::string data;
  // Moved on by reads only; writes append to written and leave it alone.
  size_t position = 0;
  size_t fail_after = SIZE_MAX;  // reads fail from this byte on
  size_t accept = SIZE_MAX;      // a write takes at most this many bytes
  bool failed = false;
  std::string written;
};

// The position and the faults live in the stream object, so one table serves source and target
// alike. Entries not set here stay null, so the functions under test must manage with read, write
// and error.
vfs_io_callbacks faulty_table() {
  vfs_io_callbacks t{};
  t.read = [](void*, void* stream, void* buffer, size_t count) -> size_t {
    auto* s = static_cast<FaultyStream*>(stream);
    // Reading stops at the end of the data or at fail_after, whichever comes first. Both give 0,
    // but only a stop before the real end sets failed, and that flag is how a caller tells an
    // error from the end.
    size_t end = std::min(s->data.size(), s->fail_after);
    if (s->position >= end) {
      if (s->position < s->data.size()) s->failed = true;
      return 0;
    }
    size_t n = std::min(count, end - s->position);
    memcpy(buffer, s->data.data() + s->position, n);
    s->position += n;
    return n;
  };
  t.write = [](void*, void* stream, const void* buffer, size_t count) -> size_t {
    auto* s = static_cast<FaultyStream*>(stream);
    // The accepted part is kept and its length returned, as a device would do when it takes less
    // than it is offered.
    size_t n = std::min(count, s->accept);
    s->written.append(static_cast<const char*>(buffer), n);
    return n;
  };
  t.error = [](void*, void* stream) -> int { return static_cast<FaultyStream*>(stream)->failed; };
  return t;
}

TEST(CopyStream, ReadErrorAndShortWriteFail) {
  vfs_io_callbacks t = faulty_table();
  {
    FaultyStream source, target;
    source.data = "0123456789";
    source.fail_after = 6;  // a read error is no end of data
    // The reads give 4 bytes, then 2, then 0 with the error set. The copy fails, yet the six bytes
    // already passed on stay in the target.
    EXPECT_EQ(0u, vfs_copy_stream(&target, &t, &source, &t, nullptr, 4, nullptr, nullptr, 10,
                                  nullptr, nullptr));
    EXPECT_EQ("012345", target.written);
  }
  {
    FaultyStream source, target;
    source.data = "0123456789";
    // Three of the first four bytes are taken, which must fail the copy and not be counted as
    // progress.
    target.accept = 3;
    EXPECT_EQ(0u, vfs_copy_stream(&target, &t, &source, &t, nullptr, 4, nullptr, nullptr, 10,
                                  nullptr, nullptr));
  }
  {
    // The same table without faults, to show that the failures above come from the faults and not
    // from the table.
    FaultyStream source, target;
    source.data = "0123456789";
    EXPECT_EQ(10u, vfs_copy_stream(&target, &t, &source, &t, nullptr, 4, nullptr, nullptr, 10,
                                   nullptr, nullptr));
    EXPECT_EQ("0123456789", target.written);
  }
}

// ---- CRC-32 ----------------------------------------------------------------

TEST(Crc32, KnownValues) {
  std::string big;
  // The pattern repeats every 251 bytes, which does not divide the buffer size of 1000, so
  // neighbouring buffers differ.
  for (int i = 0; i < 100000; ++i) big.push_back(static_cast<char>((i * 7 + 3) % 251));
  struct Case {
    std::string data;
    size_t buffer;
    uint32_t crc;  // python3: zlib.crc32(data)
  } cases[] = {
      {"123456789", 4, 0xcbf43926u},
      {"The quick brown fox jumps over the lazy dog", 64, 0x414fa339u},
      {big, 1000, 0x43bfeeb4u},
      {"", 16, 0u},
  };
  for (const Case& c : cases) {
    MemStream m(c.data);
    // A buffer of 4 splits "123456789" into 4, 4 and 1 bytes, so the running value has to carry
    // over from one read to the next.
    std::vector<char> buffer(c.buffer);
    // Starts at 1 so that the empty case proves that 0 was written.
    uint32_t crc = 1;
    EXPECT_EQ(1, vfs_stream_crc32(m.stream, &m.table, buffer.data(), buffer.size(), L"n",
                                  c.data.size(), nullptr, nullptr, &crc));
    EXPECT_EQ(c.crc, crc) << c.data.size();
  }
  // Eight digits and the terminator. Small values are padded with zeros on the left, and a buffer
  // of 8 is refused.
  wchar_t text[9];
  EXPECT_EQ(8u, vfs_crc32_text(text, 9, 0xcbf43926u));
  EXPECT_STREQ(L"cbf43926", text);
  EXPECT_EQ(8u, vfs_crc32_text(text, 9, 0x1234u));
  EXPECT_STREQ(L"00001234", text);
  EXPECT_EQ(0u, vfs_crc32_text(text, 8, 0x1234u));  // refused, not cut
}

TEST(Crc32, ReadErrorIsAFailureAndProgressSeesTheName) {
  vfs_io_callbacks t = faulty_table();
  FaultyStream source;
  source.data = "123456789";
  // The second buffer breaks off after one byte. A checksum over the five bytes read would look
  // valid, so the call must fail.
  source.fail_after = 5;
  char buffer[4];
  uint32_t crc;
  EXPECT_EQ(
      0, vfs_stream_crc32(&source, &t, buffer, sizeof buffer, nullptr, 9, nullptr, nullptr, &crc));

  MemStream m("123456789");
  ProgressLog log;
  EXPECT_EQ(1, vfs_stream_crc32(m.stream, &m.table, buffer, sizeof buffer, L"file", 9,
                                ProgressLog::record, &log, &crc));
  EXPECT_EQ(0xcbf43926u, crc);
  // A checksum has no target, so its one name is reported in both places.
  EXPECT_EQ(L"file", log.calls[1].source);
  EXPECT_EQ(L"file", log.calls[1].target);
}

TEST(Crc32, WholeFileRestoresThePosition) {
  vfs_fs* fs = vfs_memory_open(nullptr, nullptr, L"crc", 0, nullptr);
  ASSERT_NE(nullptr, fs);
  vfs_file* f = fs->type->open_file(fs, L"a", VFS_MODE_NEW, nullptr);
  ASSERT_NE(nullptr, f);
  f->ops->write(f, "123456789", 9);
  // The write left the position at 9. Moving it to 5 gives a place that can neither be the start
  // nor the end, so the check below shows a true restore.
  f->ops->seek(f, 5, 0);
  // The value is that of all nine bytes, so the sum starts at offset 0 wherever the position is. A
  // null buffer is accepted as well as a small one.
  EXPECT_EQ(0xcbf43926u, vfs_file_crc32_whole(f, nullptr, 0));
  uint64_t position = 0;
  f->ops->tell(f, &position);
  EXPECT_EQ(5u, position);
  char small[2];
  EXPECT_EQ(0xcbf43926u, vfs_file_crc32_whole(f, small, sizeof small));
  f->ops->close(&f);
  fs->type->release(&fs);
}

// ---- block device ----------------------------------------------------------

struct BlockStore {
  size_t block_size;
  std::vector<unsigned char> data;
  int64_t fail_read = -1;  // this block cannot be read
  std::vector<int64_t> reads;
  // Takes a block number, not a byte offset. The number is logged before any failure is decided,
  // so refused reads appear in the list too.
  static size_t read(void* handle, int64_t block, void* buffer, size_t count) {
    auto* s = static_cast<BlockStore*>(handle);
    s->reads.push_back(block);
    if (block == s->fail_read) return 0;
    size_t start = static_cast<size_t>(block) * s->block_size;
    if (start + count > s->data.size()) return 0;
    memcpy(buffer, s->data.data() + start, count);
    return count;
  }
  static size_t write(void* handle, int64_t block, void* buffer, size_t count) {
    auto* s = static_cast<BlockStore*>(handle);
    size_t start = static_cast<size_t>(block) * s->block_size;
    // Grows by a whole block filled with 0xEE, so that bytes the device did not supply stand out.
    if (start + count > s->data.size()) s->data.resize(start + s->block_size, 0xEE);
    memcpy(s->data.data() + start, buffer, count);
    return count;
  }
};

BlockStore numbered_store(size_t blocks, size_t block_size) {
  BlockStore s{block_size, std::vector<unsigned char>(blocks * block_size), -1, {}};
  // Each byte holds its own offset. With 8 blocks of 16 that is at most 127, so it fits without
  // wrapping.
  for (size_t i = 0; i < s.data.size(); ++i) s.data[i] = static_cast<unsigned char>(i);
  return s;
}

TEST(BlockDevice, ReadsOddRangesWithinTheSize) {
  BlockStore store = numbered_store(8, 16);
  vfs_blockdev dev;
  // The size is 100 although the store holds 128 bytes, so a read that ends at 100 was stopped by
  // the device and not by the store.
  ASSERT_EQ(0, vfs_blockdev_init(&dev, 100, 16, nullptr, BlockStore::read, BlockStore::write));
  struct Case {
    uint64_t position;
    size_t length;
    size_t expected;
  } cases[] = {{5, 40, 40}, {0, 16, 16}, {31, 1, 1}, {90, 50, 10}, {100, 4, 0}, {120, 4, 0}};
  // Five with length 40 touches three blocks. At 90 only 100 - 90 = 10 bytes are left, and at or
  // beyond the end nothing is read and the position stays.
  for (const Case& c : cases) {
    dev.position = c.position;
    std::vector<unsigned char> out(c.length);
    ASSERT_EQ(c.expected, vfs_blockdev_read(&store, &dev, out.data(), c.length)) << c.position;
    for (size_t i = 0; i < c.expected; ++i)
      ASSERT_EQ(static_cast<unsigned char>(c.position + i), out[i]) << c.position << "+" << i;
    EXPECT_EQ(c.position + c.expected, dev.position);
  }
  // The buffered block is not read again.
  store.reads.clear();
  // Both reads, offsets 3 to 5 and 6 to 8, lie in block 0, so the store is asked for it once.
  dev.position = 3;
  unsigned char one[3];
  vfs_blockdev_read(&store, &dev, one, 3);
  vfs_blockdev_read(&store, &dev, one, 3);
  EXPECT_EQ((std::vector<int64_t>{0}), store.reads);
  vfs_blockdev_free(&dev);
}

TEST(BlockDevice, FirstBlockNumberAndAShortBlockStopTheRead) {
  BlockStore store = numbered_store(8, 16);
  vfs_blockdev dev;
  ASSERT_EQ(0, vfs_blockdev_init(&dev, 64, 16, nullptr, BlockStore::read, BlockStore::write));
  // Device offset 0 now lies in store block 2, which starts at byte 2 * 16 = 32. The store counts
  // its own blocks, so fail_read = 3 is the device's second block.
  dev.first_block = 2;
  store.fail_read = 3;
  unsigned char out[40];
  // Forty bytes need three blocks, but the second fails. The full block before it is still
  // delivered, and the third is not tried.
  EXPECT_EQ(16u, vfs_blockdev_read(&store, &dev, out, sizeof out));
  EXPECT_EQ(32, out[0]);
  EXPECT_EQ((std::vector<int64_t>{2, 3}), store.reads);
  vfs_blockdev_free(&dev);
}

TEST(BlockDevice, WritesOddRangesAndGrows) {
  BlockStore store = numbered_store(8, 16);
  std::vector<unsigned char> expected = store.data;
  unsigned char block[16];
  vfs_blockdev dev;
  // This device works in a block buffer supplied by the caller instead of a null one.
  ASSERT_EQ(0, vfs_blockdev_init(&dev, 100, 16, block, BlockStore::read, BlockStore::write));
  std::vector<unsigned char> in(30, 0xA5);
  // Thirty bytes from 13 cover the last 3 of block 0, all 16 of block 1 and the first 11 of block
  // 2. The other bytes of the two outer blocks must be kept.
  dev.position = 13;
  EXPECT_EQ(30u, vfs_blockdev_write(&store, &dev, in.data(), in.size()));
  std::fill(expected.begin() + 13, expected.begin() + 43, 0xA5);
  EXPECT_EQ(expected, store.data);
  EXPECT_EQ(43u, dev.position);
  EXPECT_EQ(100u, dev.size);

  // Starts inside the size and ends beyond it: 98 + 5 = 103 becomes the new size.
  dev.position = 98;
  EXPECT_EQ(5u, vfs_blockdev_write(&store, &dev, in.data(), 5));
  EXPECT_EQ(103u, dev.size);
  // Offsets 95 to 97 still hold their numbers, and 98 to 102 hold the bytes just written.
  dev.position = 95;
  unsigned char out[8];
  EXPECT_EQ(8u, vfs_blockdev_read(&store, &dev, out, sizeof out));
  EXPECT_EQ(95, out[0]);
  EXPECT_EQ(0xA5, out[3]);
  EXPECT_EQ(0xA5, out[7]);
  vfs_blockdev_free(&dev);
}

TEST(BlockDevice, AnUnreadableBlockIsNotWrittenWithStaleBytes) {
  BlockStore store = numbered_store(8, 16);
  vfs_blockdev dev;
  ASSERT_EQ(0, vfs_blockdev_init(&dev, 128, 16, nullptr, BlockStore::read, BlockStore::write));
  unsigned char out[4];
  ASSERT_EQ(4u, vfs_blockdev_read(&store, &dev, out, 4));  // block 0 is in the buffer
  std::vector<unsigned char> before = store.data;
  store.fail_read = 2;
  // Offset 37 lies inside block 2, so the block has to be read before three of its bytes can be
  // changed. That read fails while the buffer still holds block 0, which must not be written in
  // its place.
  dev.position = 2 * 16 + 5;
  EXPECT_EQ(0u, vfs_blockdev_write(&store, &dev, "xyz", 3));
  EXPECT_EQ(before, store.data);
  // A write that fails at once leaves the position where it was.
  EXPECT_EQ(37u, dev.position);
  vfs_blockdev_free(&dev);
}

TEST(BlockDevice, BlocksBeyondTheSizeStartAsZeros) {
  BlockStore store = numbered_store(8, 16);
  std::fill(store.data.begin() + 32, store.data.end(), 0xEE);  // slack of the image
  vfs_blockdev dev;
  ASSERT_EQ(0, vfs_blockdev_init(&dev, 20, 16, nullptr, BlockStore::read, BlockStore::write));
  unsigned char out[4];
  ASSERT_EQ(4u, vfs_blockdev_read(&store, &dev, out, 4));
  store.reads.clear();
  // A size of 20 ends in block 1, and offset 40 is in block 2, wholly beyond it. There is nothing
  // valid to merge, so the store must not be read.
  dev.position = 40;
  EXPECT_EQ(4u, vfs_blockdev_write(&store, &dev, "abcd", 4));
  EXPECT_TRUE(store.reads.empty());
  std::vector<unsigned char> block2(store.data.begin() + 32, store.data.begin() + 44);
  // Offsets 32 to 39 become zeros instead of the 0xEE in the store, so old image bytes do not turn
  // into file data when the size grows to 44.
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 'd'}), block2);
  EXPECT_EQ(44u, dev.size);
  vfs_blockdev_free(&dev);
}

}  // namespace
