// A byte-I/O table over the fuzzer's input for the table readers: read,
// tell, seek (and a write that refuses), so a reader sees a file of exactly
// the input's bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "filesystem/vfs_types.h"

struct FuzzMemory {
  const uint8_t* data;
  size_t size;
  int64_t position;
};

inline size_t FuzzMemRead(void*, void* stream, void* buffer, size_t count) {
  auto* m = static_cast<FuzzMemory*>(stream);
  if (m->position < 0 || m->position >= int64_t(m->size)) return 0;
  const size_t n = std::min(count, m->size - size_t(m->position));
  memcpy(buffer, m->data + m->position, n);
  m->position += int64_t(n);
  return n;
}
inline int64_t FuzzMemTell(void*, void* stream) {
  return static_cast<FuzzMemory*>(stream)->position;
}
inline int FuzzMemSeek(void*, void* stream, int64_t offset, int origin) {
  auto* m = static_cast<FuzzMemory*>(stream);
  const int64_t base = origin == 0 ? 0 : origin == 1 ? m->position : int64_t(m->size);
  if (base + offset < 0) return -1;
  m->position = base + offset;
  return 0;
}
inline int FuzzMemClose(void*, void*) { return 0; }

inline vfs_io_callbacks FuzzMemTable() {
  vfs_io_callbacks io{};
  io.read = FuzzMemRead;
  io.tell = FuzzMemTell;
  io.seek = FuzzMemSeek;
  io.close = FuzzMemClose;
  return io;
}
