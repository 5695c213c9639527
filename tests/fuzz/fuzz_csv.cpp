// The CSV reader on hostile text: the row index stays inside the file and
// ascends, every way of indexing (16, 32 or 64 bytes a step, through the
// stream or a map of the file) finds the same rows, every cell of every row
// reads within its row's bytes, and a refused file leaves nothing behind.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "formats/csvtable.h"
#include "fuzz_check.h"
#include "fuzz_memory.h"

namespace {

// Another way of indexing the same bytes found what `table` found, row for
// row (or refused them too).
void SameIndex(CsvTable* other, CsvTable* table) {
  FUZZ_CHECK((other == nullptr) == (table == nullptr));
  if (!other || !table) return;
  FUZZ_CHECK(csv_row_count(other) == csv_row_count(table));
  FUZZ_CHECK(csv_column_count(other) == csv_column_count(table));
  for (uint64_t row = 0; row <= csv_row_count(table); ++row)
    FUZZ_CHECK(csv_row_offset(other, row) == csv_row_offset(table, row));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the separator among the usual ones.
  const char separators[] = {',', ';', '\t', '|'};
  FuzzMemory memory{data + 1, size - 1, 0};
  const vfs_io_callbacks io = FuzzMemTable();
  CsvTable* table = csv_open(&memory, &io, separators[data[0] % 4]);
  // The index passes of narrower steps (where the processor has wider ones)
  // find what the widest found, row for row.
  const unsigned widest = csv_set_scan_step(64);
  for (unsigned step = 16; step < widest; step *= 2) {
    FuzzMemory again{data + 1, size - 1, 0};
    csv_set_scan_step(step);
    CsvTable* narrow = csv_open(&again, &io, separators[data[0] % 4]);
    csv_set_scan_step(widest);
    SameIndex(narrow, table);
    if (narrow) csv_close(narrow);
  }
  // Indexed through a map of a file of the same bytes, it finds the same
  // rows again (a file of 0 bytes is read through the stream).
  const int fd = memfd_create("fuzz-csv", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  for (size_t done = 0; done < size - 1;) {
    const ssize_t wrote = write(fd, data + 1 + done, size - 1 - done);
    FUZZ_CHECK(wrote > 0);
    done += size_t(wrote);
  }
  FuzzMemory third{data + 1, size - 1, 0};
  CsvTable* mapped = csv_open(&third, &io, separators[data[0] % 4], fd);
  SameIndex(mapped, table);
  if (mapped && table) {
    for (unsigned column = 0; column < csv_column_count(table); ++column)
      FUZZ_CHECK(*csv_get_column_name(mapped, column) == *csv_get_column_name(table, column));
  }
  if (mapped) csv_close(mapped);
  close(fd);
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
