// The memo reader on hostile memo files: a fixed dBase III table whose memo
// field names blocks taken from the input's first bytes, over the rest of
// the input as its memo file. Block numbers beyond the file and lengths
// beyond it are refused; a text never holds more than the file.
#include <cstdio>
#include <string>

#include "formats/dbftable.h"
#include "fuzz_check.h"
#include "fuzz_memory.h"

namespace {

// A table of one memo field (10 bytes) and four records.
std::string MakeTable(const uint8_t* blocks) {
  std::string t(32 + 32 + 1, '\0');
  t[0] = '\x83';
  t[1] = 100, t[2] = 1, t[3] = 1;
  t[4] = 4;
  t[8] = char(65), t[9] = 0;
  t[10] = 11, t[11] = 0;
  t.replace(32, 4, "MEMO");
  t[32 + 11] = 'M';
  t[32 + 16] = 10;
  t[64] = '\x0D';
  for (int r = 0; r < 4; ++r) {
    char field[16];
    snprintf(field, sizeof field, " %10u", unsigned(blocks[r]) * (r == 3 ? 65536u : 1u));
    t.append(field, 11);
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string bytes = MakeTable(data);
  FuzzMemory table{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
  FuzzMemory memo{data + 4, size - 4, 0};
  const vfs_io_callbacks io = FuzzMemTable();
  DbfTable* t = dbf_open(&table, &io, false, true, &memo, "memo");
  FUZZ_CHECK(t != nullptr);
  for (uint32_t row = 0; row < 4; ++row) {
    FUZZ_CHECK(dbf_goto_record(t, row));
    std::string text;
    if (dbf_read_field_text(t, 0, &text, DBF_MEMO)) FUZZ_CHECK(text.size() <= size - 4);
  }
  FUZZ_CHECK(dbf_close(t) == &table);
  return 0;
}
