// A self-extracting file comes from anyone: the extractor finds where its
// own ELF image ends, reads the settings block there and the zip size it
// states. The input is such a file whole.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "archive/sfx_block.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx_settings settings;
  if (sfx_parse_block(reinterpret_cast<const char*>(data), size, &settings) == 0)
    FUZZ_CHECK(settings.zip_size >= 0 && settings.zip_size <= INT32_MAX);

  const char* path = fuzz_input_file("fuzz_sfx_block", data, size);
  if (!path) return 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int64_t end = sfx_elf_end(fd);
  FUZZ_CHECK(end <= static_cast<int64_t>(size));
  sfx_layout layout;
  if (sfx_read_layout(fd, &layout) == 0) {
    // The block lies right behind the program and the zip runs to the end.
    FUZZ_CHECK(layout.block_offset == end);
    FUZZ_CHECK(layout.block_offset < layout.zip_offset);
    FUZZ_CHECK(layout.zip_offset + layout.zip_size == static_cast<int64_t>(size));
    FUZZ_CHECK(layout.settings.zip_size == layout.zip_size);
  }
  close(fd);
  return 0;
}
