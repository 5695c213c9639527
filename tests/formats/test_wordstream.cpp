// The text range of a Word document's stream, presented as a byte stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/wordstream.h"

namespace {

// A memory stream behind a byte-I/O table.
struct Memory {
  std::string bytes;
  int64_t position = 0;
};

size_t MemRead(void*, void* stream, void* buffer, size_t count) {
  auto* m = static_cast<Memory*>(stream);
  if (m->position >= int64_t(m->bytes.size())) return 0;
  const size_t n = std::min(count, m->bytes.size() - size_t(m->position));
  memcpy(buffer, m->bytes.data() + m->position, n);
  m->position += int64_t(n);
  return n;
}
int64_t MemTell(void*, void* stream) { return static_cast<Memory*>(stream)->position; }
int MemSeek(void*, void* stream, int64_t offset, int origin) {
  auto* m = static_cast<Memory*>(stream);
  const int64_t base = origin == 0 ? 0 : origin == 1 ? m->position : int64_t(m->bytes.size());
  if (base + offset < 0) return -1;
  m->position = base + offset;
  return 0;
}

vfs_io_callbacks MemTable() {
  vfs_io_callbacks io{};
  io.read = MemRead;
  io.tell = MemTell;
  io.seek = MemSeek;
  return io;
}

// A stream with a File Information Block and text at `start`.
std::string WordStream(uint16_t ident, uint16_t version, int32_t textStart, int32_t textEnd,
                       size_t size, const std::string& text, size_t textAt) {
  std::string bytes(size, '\0');
  bytes[0] = char(ident & 0xFF), bytes[1] = char(ident >> 8);
  bytes[2] = char(version & 0xFF), bytes[3] = char(version >> 8);
  for (int i = 0; i < 4; ++i) {
    bytes[24 + i] = char((uint32_t(textStart) >> (8 * i)) & 0xFF);
    bytes[28 + i] = char((uint32_t(textEnd) >> (8 * i)) & 0xFF);
  }
  bytes.replace(textAt, text.size(), text);
  return bytes;
}

std::string ReadAll(word_text_stream* reader, vfs_io_callbacks& table, size_t chunk) {
  std::string out;
  char buffer[64];
  size_t got;
  while ((got = table.read(nullptr, reader, buffer, std::min(chunk, sizeof buffer))) > 0)
    out.append(buffer, got);
  return out;
}

}  // namespace

TEST(WordStream, PresentsTheTextRangeOfEachFormat) {
  const struct {
    const char* what;
    uint16_t ident, version;
    int32_t textEnd;
    size_t textAt;
    std::string expected;
  } cases[] = {
      {"0xA5DB", 0xA5DB, 0, 1029, 1024, "hello"},
      {"0xA5DC", 0xA5DC, 0, 1029, 1024, "hello"},
      // Version 193: the text lies 512 bytes further, without a mark (the
      // end stays where the block says).
      {"0xA5EC version 193", 0xA5EC, 193, 1024 + 512 + 5, 1024 + 512, "hello"},
      // Other versions: UTF-16 text behind FF FE.
      {"0xA5EC", 0xA5EC, 217, 1029, 1024, "\xFF\xFEhello"},
  };
  for (const auto& c : cases) {
    Memory memory;
    memory.bytes = WordStream(c.ident, c.version, 1024, c.textEnd, 2048, "hello", c.textAt);
    vfs_io_callbacks io = MemTable(), table{};
    word_text_stream* reader = OpenWordTextStream(&memory, &io, &table);
    ASSERT_NE(reader, nullptr) << c.what;
    EXPECT_EQ(table.open, nullptr);
    EXPECT_EQ(table.write, nullptr);
    EXPECT_EQ(WordTextStreamLength(reader), int64_t(c.expected.size())) << c.what;
    // Read in steps of one byte and then whole: the same bytes, then 0.
    EXPECT_EQ(ReadAll(reader, table, 1), c.expected) << c.what;
    EXPECT_EQ(table.seek(nullptr, reader, 0, 0), 0);
    EXPECT_EQ(ReadAll(reader, table, 64), c.expected) << c.what;
    char byte;
    EXPECT_EQ(table.read(nullptr, reader, &byte, 1), 0u);
    // Seeks from the current position and from the end stay in step with
    // the text, the mark included.
    EXPECT_EQ(table.seek(nullptr, reader, -3, 2), 0);
    EXPECT_EQ(ReadAll(reader, table, 64), c.expected.substr(c.expected.size() - 3)) << c.what;
    EXPECT_EQ(table.seek(nullptr, reader, 1, 0), 0);
    EXPECT_EQ(table.seek(nullptr, reader, 1, 1), 0);
    EXPECT_EQ(table.tell(nullptr, reader), 2);
    EXPECT_EQ(ReadAll(reader, table, 64), c.expected.substr(2)) << c.what;
    EXPECT_EQ(CloseWordTextStream(&reader), &memory);
    EXPECT_EQ(reader, nullptr);
  }
}

TEST(WordStream, RefusesWhatNamesNoText) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"shorter than the block", std::string(399, '\0')},
      {"another identifier", WordStream(0x1234, 0, 1024, 1029, 2048, "hello", 1024)},
      {"text start 0", WordStream(0xA5DC, 0, 0, 10, 2048, "", 0)},
      {"end before start", WordStream(0xA5DC, 0, 1024, 1000, 2048, "", 0)},
      {"start past the stream", WordStream(0xA5DC, 0, 5000, 6000, 2048, "", 0)},
      {"negative start", WordStream(0xA5DC, 0, -100, 10, 2048, "", 0)},
  };
  for (const auto& c : cases) {
    Memory memory;
    memory.bytes = c.bytes;
    vfs_io_callbacks io = MemTable(), table{};
    EXPECT_EQ(OpenWordTextStream(&memory, &io, &table), nullptr) << c.what;
  }
  // A range that runs past the stream is cut at its end.
  Memory memory;
  memory.bytes = WordStream(0xA5DC, 0, 1024, 900000, 1030, "hello!", 1024);
  vfs_io_callbacks io = MemTable(), table{};
  word_text_stream* reader = OpenWordTextStream(&memory, &io, &table);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadAll(reader, table, 64), "hello!");
  CloseWordTextStream(&reader);
}
