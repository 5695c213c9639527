// A growable memory file behind a byte-I/O table, for the table readers'
// and writers' tests: reads, writes (a write past the end extends it),
// seeks; a byte limit makes writes fail past it, as a full disk does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "filesystem/vfs_types.h"

namespace table_test {

struct MemFile {
  std::string bytes;
  int64_t position = 0;
  size_t limit = SIZE_MAX;
  int closed = 0;
};

inline size_t Read(void*, void* stream, void* buffer, size_t count) {
  auto* m = static_cast<MemFile*>(stream);
  if (m->position >= int64_t(m->bytes.size())) return 0;
  const size_t n = std::min(count, m->bytes.size() - size_t(m->position));
  memcpy(buffer, m->bytes.data() + m->position, n);
  m->position += int64_t(n);
  return n;
}
inline size_t Write(void*, void* stream, const void* buffer, size_t count) {
  auto* m = static_cast<MemFile*>(stream);
  if (size_t(m->position) + count > m->limit) return 0;
  if (size_t(m->position) + count > m->bytes.size()) m->bytes.resize(size_t(m->position) + count);
  memcpy(&m->bytes[size_t(m->position)], buffer, count);
  m->position += int64_t(count);
  return count;
}
inline int64_t Tell(void*, void* stream) { return static_cast<MemFile*>(stream)->position; }
inline int Seek(void*, void* stream, int64_t offset, int origin) {
  auto* m = static_cast<MemFile*>(stream);
  const int64_t base = origin == 0 ? 0 : origin == 1 ? m->position : int64_t(m->bytes.size());
  if (base + offset < 0) return -1;
  m->position = base + offset;
  return 0;
}
inline int Close(void*, void* stream) {
  ++static_cast<MemFile*>(stream)->closed;
  return 0;
}

// With writable clear the table has no write operation, as one over an
// input stream.
inline vfs_io_callbacks Table(bool writable = true) {
  vfs_io_callbacks io{};
  io.read = Read;
  io.write = writable ? Write : nullptr;
  io.tell = Tell;
  io.seek = Seek;
  io.close = Close;
  return io;
}

}  // namespace table_test
