// The message-file reader on hostile files: every cell reads within the
// file, a string never holds more than 255 code units, and the table is one
// row of three columns.
#include <string>

#include "formats/msgfile.h"
#include "fuzz_check.h"
#include "fuzz_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMemory memory{data, size, 0};
  const vfs_io_callbacks io = FuzzMemTable();
  MsgFile* file = msg_open(&memory, &io);
  if (!file) return 0;
  FUZZ_CHECK(size >= 23 && msg_row_count(file) == 1);
  for (unsigned column = 0; column < 4; ++column) {
    std::u16string text;
    FUZZ_CHECK(msg_get_cell(file, 0, column, &text) == (column < 3));
    FUZZ_CHECK(text.size() <= 255 && text.size() * 2 <= size);
  }
  std::u16string text;
  FUZZ_CHECK(!msg_get_cell(file, 1, 0, &text));
  FUZZ_CHECK(msg_close(file) == &memory);
  return 0;
}
