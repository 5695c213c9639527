// The cabinet reader on hostile input: every member is listed and
// extracted into a sink that only counts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/cab_read.h"
#include "filesystem/vfs_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vfs_membuf buffer{};
  buffer.data = const_cast<unsigned char*>(data);
  buffer.size = size;
  vfs_io_callbacks table;
  vfs_membuf_fill_callbacks(&table);
  vfs_membuf_stream* stream = vfs_membuf_open(&buffer);
  if (!stream) return 0;
  if (cab_archive* cab = cab_open_stream(stream, &table)) {
    static vfs_entry entry;
    uint64_t total = 0;
    for (size_t i = 0; i < cab_count(cab) && i < 64; ++i) {
      cab_member_entry(cab, i, &entry);
      cab_extract(
          cab, i,
          [](void* user, const void*, size_t count) {
            uint64_t* sum = static_cast<uint64_t*>(user);
            *sum += count;
            // Bounds the work of members that claim to be huge.
            return *sum < (64u << 20) ? 1 : 0;
          },
          &total);
    }
    cab_find(cab, L"x\\y");
    cab_close(&cab);
  }
  free(stream);
  return 0;
}
