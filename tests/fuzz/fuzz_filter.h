// One check for every decompressing filter on arbitrary bytes: the stream is
// read to its end in pieces, read again after seeking back, and its promises
// hold: an error stays an error, and a second pass gives the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_filter.h"
#include "filesystem/vfs_io.h"
#include "fuzz/fuzz_check.h"

template <typename Open>
int fuzz_filter(const uint8_t* data, size_t size, Open open) {
  vfs_membuf buffer{0, 0, size, const_cast<unsigned char*>(data)};
  vfs_membuf_stream stream{&buffer, 0};
  vfs_io_callbacks table;
  vfs_membuf_fill_callbacks(&table);
  archive_filter* f = open(&stream, &table, VFS_MODE_READ_EXISTING);
  if (!f) return 0;
  // Enough to see every path through the codec, not so much that a
  // stream of zeros ties the fuzzer up.
  const uint64_t limit = 1u << 20;
  std::string first;
  unsigned char piece[3000];
  int64_t got;
  while (first.size() < limit && (got = f->read(piece, sizeof piece)) > 0) {
    first.append(reinterpret_cast<char*>(piece), static_cast<size_t>(got));
    FUZZ_CHECK(f->tell() == first.size());
  }
  if (f->error()) {
    FUZZ_CHECK(f->read(piece, 1) == -1);
    FUZZ_CHECK(!f->error_text().empty());
  } else if (first.size() < limit && f->seek(0, 0) == 0) {
    std::string second;
    while ((got = f->read(piece, sizeof piece)) > 0)
      second.append(reinterpret_cast<char*>(piece), static_cast<size_t>(got));
    FUZZ_CHECK(second == first);
  }
  archive_filter_close(&f);
  return 0;
}
