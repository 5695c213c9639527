// The Word text stream on hostile "WordDocument" streams: whatever the File
// Information Block says, reads stay inside the presented length, seeks and
// reads agree, and nothing reads outside the stream.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "formats/wordstream.h"

namespace {

// Backs the reader's callbacks with the fuzz input, which it doesn't own; position may pass size,
// since MemSeek refuses only places before the start.
struct Memory {
  const uint8_t* data;
  size_t size;
  int64_t position;
};

size_t MemRead(void*, void* stream, void* buffer, size_t count) {
  auto* m = static_cast<Memory*>(stream);
  // A position at or past the end reads as 0 bytes, which also keeps the unsigned subtraction
  // below from wrapping.
  if (m->position < 0 || m->position >= int64_t(m->size)) return 0;
  const size_t n = std::min(count, m->size - size_t(m->position));
  memcpy(buffer, m->data + m->position, n);
  m->position += int64_t(n);
  return n;
}
int64_t MemTell(void*, void* stream) { return static_cast<Memory*>(stream)->position; }
int MemSeek(void*, void* stream, int64_t offset, int origin) {
  auto* m = static_cast<Memory*>(stream);
  const int64_t base = origin == 0 ? 0 : origin == 1 ? m->position : int64_t(m->size);
  // A refused seek leaves position as it was.
  if (base + offset < 0) return -1;
  m->position = base + offset;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Memory memory{data, size, 0};
  vfs_io_callbacks io{};
  io.read = MemRead;
  io.tell = MemTell;
  io.seek = MemSeek;
  vfs_io_callbacks table{};
  word_text_stream* reader = OpenWordTextStream(&memory, &io, &table);
  if (!reader) return 0;
  const int64_t length = WordTextStreamLength(reader);
  FUZZ_CHECK(length >= 0 && length <= int64_t(size) + 2);
  std::string all;
  char buffer[97];
  size_t got;
  while ((got = table.read(nullptr, reader, buffer, sizeof buffer)) > 0) {
    all.append(buffer, got);
    // Checked after each piece, so a reader that never reports its end fails here instead of
    // filling memory.
    FUZZ_CHECK(int64_t(all.size()) <= length);
  }
  // Reading again from a few places gives the same bytes.
  for (int64_t at : {int64_t(0), int64_t(1), length / 2, length - 1}) {
    // Places are held to the bytes really read, which may be fewer than length; an empty text
    // skips all four, as length - 1 is then -1.
    if (at < 0 || at >= int64_t(all.size())) continue;
    FUZZ_CHECK(table.seek(nullptr, reader, at, 0) == 0);
    FUZZ_CHECK(table.tell(nullptr, reader) == at);
    got = table.read(nullptr, reader, buffer, sizeof buffer);
    // A read may fall short only at the end: with 100 bytes in all, reading at 50 must give 50,
    // not 97.
    FUZZ_CHECK(got == std::min(sizeof buffer, all.size() - size_t(at)));
    FUZZ_CHECK(memcmp(buffer, all.data() + at, got) == 0);
  }
  FUZZ_CHECK(CloseWordTextStream(&reader) == &memory);
  return 0;
}
