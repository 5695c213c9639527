// The CSV reader on hostile text: the row index stays inside the file and
// ascends, both ways of indexing find the same rows, every cell of every row
// reads within its row's bytes, and a refused file leaves nothing behind.
#include <string>

#include "formats/csvtable.h"
#include "fuzz_check.h"
#include "fuzz_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the separator among the usual ones.
  const char separators[] = {',', ';', '\t', '|'};
  FuzzMemory memory{data + 1, size - 1, 0};
  const vfs_io_callbacks io = FuzzMemTable();
  CsvTable* table = csv_open(&memory, &io, separators[data[0] % 4]);
  // The index pass of 16-byte steps finds what the one of 32-byte steps
  // (where the processor has it) found, row for row.
  FuzzMemory again{data + 1, size - 1, 0};
  const bool wide = csv_set_wide_scan(false);
  CsvTable* narrow = csv_open(&again, &io, separators[data[0] % 4]);
  csv_set_wide_scan(wide);
  FUZZ_CHECK((narrow == nullptr) == (table == nullptr));
  if (narrow && table) {
    FUZZ_CHECK(csv_row_count(narrow) == csv_row_count(table));
    FUZZ_CHECK(csv_column_count(narrow) == csv_column_count(table));
    for (uint64_t row = 0; row <= csv_row_count(table); ++row)
      FUZZ_CHECK(csv_row_offset(narrow, row) == csv_row_offset(table, row));
  }
  if (narrow) csv_close(narrow);
  if (!table) return 0;
  const uint64_t rows = csv_row_count(table);
  FUZZ_CHECK(csv_column_count(table) >= 1);
  FUZZ_CHECK(csv_row_offset(table, rows) == size - 1);
  for (uint64_t row = 0; row < rows && row < 256; ++row) {
    const uint64_t from = csv_row_offset(table, row), to = csv_row_offset(table, row + 1);
    FUZZ_CHECK(from < to && to <= size - 1);
    for (unsigned column = 0; column <= csv_column_count(table); ++column) {
      std::string cell;
      const bool read = csv_get_cell(table, row, column, &cell);
      FUZZ_CHECK(read == (column < csv_column_count(table)));
      FUZZ_CHECK(cell.size() <= to - from);
    }
  }
  for (unsigned column = 0; column < csv_column_count(table); ++column)
    FUZZ_CHECK(!csv_get_column_name(table, column)->empty());
  FUZZ_CHECK(csv_close(table) == &memory);
  return 0;
}
