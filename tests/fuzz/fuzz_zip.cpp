// The zip reader on arbitrary bytes: the end records and central directory
// are parsed, every member is opened (encrypted ones with a password) and
// read in pieces with seeks between, and what the reader promises holds.
#include <cstdint>
#include <cstring>

#include "archive/zip_archive.h"
#include "filesystem/vfs_io.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vfs_membuf buffer{0, 0, size, const_cast<unsigned char*>(data)};
  vfs_membuf_stream stream{&buffer, 0};
  vfs_io_callbacks table;
  vfs_membuf_fill_callbacks(&table);
  zip_reader* r = zip_reader_open(&table, &stream);
  if (!r) return 0;
  zip_member_info info;
  int members = 0;
  for (int more = zip_reader_first(r, &info); more == 0 && members < 256;
       more = zip_reader_next(r, &info), ++members) {
    if (info.is_dir) continue;
    const uint64_t locator = info.locator;
    if (zip_member_open(r, "password") != ZIP_OPEN_OK) continue;
    unsigned char piece[4096];
    uint64_t total = 0;
    int64_t got;
    while ((got = zip_member_read(r, piece, sizeof piece)) > 0) {
      total += static_cast<uint64_t>(got);
      FUZZ_CHECK(total <= info.size);
      FUZZ_CHECK(zip_member_tell(r) == total);
    }
    // Once failed, a member stays failed; once ended, it stays at its end.
    FUZZ_CHECK(zip_member_read(r, piece, 1) == got);
    if (got == 0) FUZZ_CHECK(total == info.size);
    if (info.size > 0 && zip_member_seek(r, info.size / 2) == 0) {
      FUZZ_CHECK(zip_member_tell(r) == info.size / 2);
      zip_member_read(r, piece, sizeof piece);
    }
    zip_member_close(r);
    zip_member_info again;
    if (zip_reader_goto(r, locator, &again) == 0) {
      FUZZ_CHECK(again.name == info.name && again.size == info.size);
      // The member as stored, as a change in place carries it over.
      zip_raw_member raw;
      if (zip_reader_raw(r, &raw) == 0) {
        uint64_t stored = 0;
        while ((got = zip_raw_read(r, piece, sizeof piece)) > 0)
          stored += static_cast<uint64_t>(got);
        if (got == 0) FUZZ_CHECK(stored == raw.packed);
      }
    }
    // Enumeration starts over after a jump; find our place again.
    if (zip_reader_first(r, &info) != 0) break;
    for (int i = 0; i < members; ++i)
      if (zip_reader_next(r, &info) != 0) break;
  }
  zip_reader_close(&r);
  return 0;
}
