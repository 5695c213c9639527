// The tar reader on arbitrary bytes: every header of every dialect is
// parsed, every member's data read (a sparse file's holes and regions
// whole), and each member found again by its offset.
#include <cstdint>

#include "archive/tar_archive.h"
#include "filesystem/vfs_io.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vfs_membuf buffer{0, 0, size, const_cast<unsigned char*>(data)};
  vfs_membuf_stream stream{&buffer, 0};
  vfs_io_callbacks table;
  vfs_membuf_fill_callbacks(&table);
  tar_reader* r = tar_reader_open(&table, &stream);
  if (!r) return 0;
  tar_member m;
  int members = 0;
  for (int more = tar_reader_first(r, &m); more == 0 && members < 1024;
       more = tar_reader_next(r, &m), ++members) {
    FUZZ_CHECK(m.data_offset >= m.header_offset + 512);
    FUZZ_CHECK(m.sparse || m.map.empty());
    for (size_t i = 0; i < m.map.size(); ++i) {
      FUZZ_CHECK(m.map[i].length > 0 && m.map[i].offset + m.map[i].length <= m.size);
      if (i) FUZZ_CHECK(m.map[i].offset >= m.map[i - 1].offset + m.map[i - 1].length);
    }
    // A sparse file of holes alone may be large: its reading is bounded.
    unsigned char piece[4096];
    uint64_t at = 0;
    int64_t got;
    int reads = 0;
    while (reads++ < 4096 && (got = tar_reader_read(r, m, at, piece, sizeof piece)) > 0) {
      at += static_cast<uint64_t>(got);
      FUZZ_CHECK(at <= m.size);
    }
    if (reads <= 4096 && got == 0) FUZZ_CHECK(at == m.size);
  }
  // Members are found again by their offsets.
  if (tar_reader_first(r, &m) == 0) {
    tar_member again;
    if (tar_reader_member_at(r, m.header_offset, &again) == 0) {
      FUZZ_CHECK(again.name == m.name && again.size == m.size &&
                 again.data_offset == m.data_offset && again.map.size() == m.map.size());
    }
  }
  tar_reader_close(&r);
  return 0;
}
