// Delimited text tables (.csv) read through a byte-I/O table: opening checks
// the file and indexes where its rows start; cells are read on demand, one
// row at a time, so a table of millions of rows costs little more than its
// index (8 bytes a row).
//
// The first line names the columns. Fields are split at one separator
// character; a field that begins with a double quote is quoted as RFC 4180
// has it (separators and line ends inside are data, "" is one quote), which
// is what the writer's csv_quote_field makes of a field that needs it.
// Lengths are bounded: a column name keeps at most 255 bytes, a row is read
// only when it is shorter than 64 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "filesystem/vfs_types.h"

struct CsvTable;

// The list separator: the one set by csv_set_list_separator, else the
// locale's (";" where the decimal point is ",", else ",").
char csv_list_separator();
// 0 goes back to the locale's.
void csv_set_list_separator(char separator);

// Reads the whole stream from offset 0 and indexes it; null when it is no
// table: a byte below 0x20 other than tab, CR and LF, an empty column name,
// no column, or a line (other than the last) with fewer separators than the
// header has. Separator 0 means csv_list_separator(). A UTF-8 byte-order
// mark at the start is skipped.
//
// When the stream reads a file on the disk whole, host_descriptor is the
// descriptor that file is open on (else -1): the index pass then reads the
// file through a memory map (vfs_map_read), and the rows are read through
// the stream as ever. A file that cannot be mapped, or is cut or grown
// while it is indexed, is read through the stream instead.
CsvTable* csv_open(void* stream, const vfs_io_callbacks* io, char separator,
                   int host_descriptor = -1);
// How many bytes the index pass takes a step: 16 as every x86-64 can, 32
// with the 256-bit vector instructions, 64 with the 512-bit byte ones; the
// default is the widest the processor has, and a wider step than it has is
// cut to that. Every step reads alike, and the tests check that they do.
// Returns the step used from now on.
unsigned csv_set_scan_step(unsigned bytes);
// Frees the table and returns its stream for the caller to close.
void* csv_close(CsvTable* table);

unsigned csv_column_count(const CsvTable* table);
uint64_t csv_row_count(const CsvTable* table);
char csv_separator(const CsvTable* table);
// The bytes of the column's name; null beyond the count.
const std::string* csv_get_column_name(const CsvTable* table, unsigned column);
// The cell's bytes: an unquoted field without its trailing blanks, a quoted
// one unescaped; empty for a column the row lacks. False when the row or the
// column is out of range, or the row cannot be read.
bool csv_get_cell(CsvTable* table, uint64_t row, unsigned column, std::string* cell);
// Every row's cell of the column in row order, the file read in large
// pieces: what sorting by a column reads. False when a read fails.
bool csv_read_column(CsvTable* table, unsigned column,
                     const std::function<void(uint64_t row, const std::string& cell)>& sink);
// The byte offset where the row starts (the file's length for the row
// count); for the benchmarks' and tests' accounting.
uint64_t csv_row_offset(const CsvTable* table, uint64_t row);

// The field as a writer puts it: quoted (quotes doubled) when it holds the
// separator, a quote, CR or LF, or begins or ends with a blank.
std::string csv_quote_field(const std::string& field, char separator);
