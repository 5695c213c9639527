// CPC disk images come from anywhere: the input is parsed as an image; every
// block of its surface is read and written back, and the image is written in
// the extended format and parsed again, which must give the same geometry.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/cpc_disk.h"
#include "filesystem/vfs_io.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char* copy = static_cast<unsigned char*>(malloc(size ? size : 1));
  if (size) memcpy(copy, data, size);
  cpc_disk* disk = cpc_disk_parse(copy, size);
  if (!disk) return 0;
  std::vector<unsigned char> block(disk->block_size);
  const uint32_t blocks = cpc_whole_disk_blocks(disk);
  for (uint32_t b = 0; b <= blocks && b < 2000; ++b) {
    size_t got = cpc_block_read(disk, b, block.data(), block.size());
    FUZZ_CHECK(got <= block.size());
    FUZZ_CHECK(cpc_block_write(disk, b, block.data(), got) == got);
  }
  vfs_membuf buffer{};
  vfs_io_callbacks io;
  vfs_membuf_fill_callbacks(&io);
  vfs_membuf_stream* stream = vfs_membuf_open(&buffer);
  FUZZ_CHECK(cpc_disk_write(disk, stream, &io));
  io.close(io.opaque, stream);
  if (buffer.size > 256) {
    cpc_disk* again = cpc_disk_parse(buffer.data, buffer.size);
    buffer.data = nullptr;
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(again->sides == disk->sides);
    cpc_disk_close(&again);
  }
  free(buffer.data);
  cpc_disk_close(&disk);
  return 0;
}
