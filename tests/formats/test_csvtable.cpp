// The CSV reader: the checks that accept or refuse a file, the cells as the
// rows hold them, files written by Python's csv module read back cell by
// cell, fields quoted here read back by Python's csv module, and the list
// separator of the locale.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_map.h"
#include "formats/csvtable.h"
#include "table_io.h"

using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using table_test::MemFile;

namespace {

const char kPython[] = "/usr/bin/python3";

CsvTable* Open(MemFile& file, char separator = ',') {
  static const vfs_io_callbacks io = table_test::Table(false);
  return csv_open(&file, &io, separator);
}

// The steps of the index pass this processor has, narrowest first.
std::vector<unsigned> ScanSteps() {
  std::vector<unsigned> steps;
  for (unsigned step : {16u, 32u, 64u})
    if (csv_set_scan_step(step) == step) steps.push_back(step);
  csv_set_scan_step(64);
  return steps;
}

std::string Cell(CsvTable* t, uint64_t row, unsigned column) {
  std::string cell;
  EXPECT_TRUE(csv_get_cell(t, row, column, &cell)) << row << "," << column;
  return cell;
}

}  // namespace

TEST(CsvTable, AcceptsAndRefuses) {
  const struct {
    const char* what;
    std::string text;
    bool opens;
    unsigned columns;
    uint64_t rows;
  } cases[] = {
      {"three names, then a short line, then more", "a,b,c\n1,2\n3,4,5\n", false, 0, 0},
      {"three names, a short last line", "a,b,c\n1,2,3\n4,5\n", true, 3, 2},
      {"two separators in a row in the header", "a,,b\n1,2,3\n", false, 0, 0},
      {"header ends with a separator, a line follows", "a,b,\n1,2,3\n", false, 0, 0},
      {"header begins with a separator", ",a,b\n1,2,3\n", false, 0, 0},
      {"file begins with a line end", "\na,b\n1,2\n", false, 0, 0},
      {"empty file", "", false, 0, 0},
      {"only a header", "a;b", true, 2, 0},
      {"two names, a line of three separators", "a,b\n1,2,3,4\n", true, 2, 1},
      {"byte 0x07", "a,b\n1,\x07\n", false, 0, 0},
      {"a tab, CR LF line ends", "a,b\r\n1\t,2\r\n", true, 2, 1},
      {"accented letters of the code page", "a,b\n\xE9t\xE9,2\n", true, 2, 1},
      {"blank lines make no rows", "a,b\n1,2\n\n\r\n\n3,4\n\n", true, 2, 2},
  };
  for (const auto& c : cases) {
    MemFile file{c.text};
    CsvTable* t = Open(file, c.text.find(';') != std::string::npos ? ';' : ',');
    EXPECT_EQ(c.opens, t != nullptr) << c.what;
    if (!t) continue;
    EXPECT_EQ(c.columns, csv_column_count(t)) << c.what;
    EXPECT_EQ(c.rows, csv_row_count(t)) << c.what;
    EXPECT_EQ(&file, csv_close(t));
  }
}

TEST(CsvTable, ReadsCellsOfTheirRows) {
  MemFile file{"name,qty,extra\n  1  ,two,\n\nlast,x,y,z\r\n"};
  CsvTable* t = Open(file);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ("name", *csv_get_column_name(t, 0));
  EXPECT_EQ(nullptr, csv_get_column_name(t, 3));
  ASSERT_EQ(2u, csv_row_count(t));
  // Trailing blanks go, leading ones stay; fields beyond the columns are no
  // columns.
  EXPECT_EQ("  1", Cell(t, 0, 0));
  EXPECT_EQ("two", Cell(t, 0, 1));
  EXPECT_EQ("", Cell(t, 0, 2));
  EXPECT_EQ("last", Cell(t, 1, 0));
  EXPECT_EQ("y", Cell(t, 1, 2));
  std::string cell;
  EXPECT_FALSE(csv_get_cell(t, 2, 0, &cell));
  EXPECT_FALSE(csv_get_cell(t, 0, 3, &cell));
  csv_close(t);
}

TEST(CsvTable, ReadsWhatPythonCsvWrote) {
  TempDir dir;
  const std::string script =
      "import csv\n"
      "rows = [['name', 'note', 'n'], ['a,b', 'he said \"hi\"', '1'],\n"
      "        ['two\\nlines', '\\u00e9t\\u00e9', '2'], ['', ' padded ', '3']]\n"
      "with open('py.csv', 'w', newline='', encoding='utf-8') as f:\n"
      "  csv.writer(f, quoting=csv.QUOTE_MINIMAL).writerows(rows)\n"
      "with open('all.csv', 'w', newline='', encoding='utf-8') as f:\n"
      "  csv.writer(f, quoting=csv.QUOTE_ALL).writerows(rows)\n";
  ASSERT_EQ(0,
            run_in(dir.path(), std::string("timeout 60 ") + kPython + " -c " + shell_quote(script))
                .status);
  for (const char* name : {"py.csv", "all.csv"}) {
    MemFile file{pvx_test::read_file(dir.file(name))};
    CsvTable* t = Open(file);
    ASSERT_NE(nullptr, t) << name;
    ASSERT_EQ(3u, csv_row_count(t)) << name;
    EXPECT_EQ("a,b", Cell(t, 0, 0)) << name;
    EXPECT_EQ("he said \"hi\"", Cell(t, 0, 1)) << name;
    EXPECT_EQ("two\nlines", Cell(t, 1, 0)) << name;
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", Cell(t, 1, 1)) << name;
    EXPECT_EQ("2", Cell(t, 1, 2)) << name;
    EXPECT_EQ("", Cell(t, 2, 0)) << name;
    EXPECT_EQ("3", Cell(t, 2, 2)) << name;
    csv_close(t);
  }
}

TEST(CsvTable, QuotedFieldsReadBackByPython) {
  TempDir dir;
  const std::vector<std::string> fields = {"plain", "a;b",    "say \"x\"", "line\r\nbreak",
                                           " lead", "trail ", ""};
  std::string text = "c1;c2;c3;c4;c5;c6;c7\r\n";
  for (size_t i = 0; i < fields.size(); ++i)
    text += (i ? ";" : "") + csv_quote_field(fields[i], ';');
  text += "\r\n";
  EXPECT_EQ("plain", csv_quote_field("plain", ';'));
  text += text.substr(text.find('\n') + 1);
  pvx_test::write_file(dir.file("q.csv"), text);
  const pvx_test::RunResult r =
      run_in(dir.path(), std::string("timeout 60 ") + kPython + " -c " +
                             shell_quote("import csv\n"
                                         "for row in csv.reader(open('q.csv', newline=''), "
                                         "delimiter=';'):\n"
                                         "  print(repr(row))\n"));
  ASSERT_EQ(0, r.status) << r.err;
  const std::string row =
      "['plain', 'a;b', 'say \"x\"', 'line\\r\\nbreak', ' lead', 'trail ', '']\n";
  EXPECT_EQ("['c1', 'c2', 'c3', 'c4', 'c5', 'c6', 'c7']\n" + row + row, r.out);
  // And by the reader here.
  MemFile file{text};
  CsvTable* t = Open(file, ';');
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(2u, csv_row_count(t));
  for (uint64_t row = 0; row < 2; ++row)
    for (unsigned c = 0; c < fields.size(); ++c) EXPECT_EQ(fields[c], Cell(t, row, c)) << c;
  csv_close(t);
}

TEST(CsvTable, ListSeparatorFollowsTheLocale) {
  EXPECT_EQ(',', csv_list_separator());
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(';', csv_list_separator());
    setlocale(LC_NUMERIC, "C");
  }
  csv_set_list_separator('\t');
  EXPECT_EQ('\t', csv_list_separator());
  MemFile file{"a\tb\n1\t2\n"};
  CsvTable* t = Open(file, 0);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(2u, csv_column_count(t));
  csv_close(t);
  csv_set_list_separator(0);
  EXPECT_EQ(',', csv_list_separator());
}

// Rows are scanned many bytes at a time: whatever falls where in a row (a
// control byte, a quoted field with a separator and a line break, a CR LF
// or a lone CR line end, a missing field), and however the reads cut the
// file, the table is what the rules say.
TEST(CsvTable, EveryPlaceInALongRowIsReadAlike) {
  // Every step of the index pass the processor has; the places cover two
  // of the widest steps.
  for (unsigned step : ScanSteps()) {
    csv_set_scan_step(step);
    for (size_t limit : {size_t(7), size_t(4096)}) {
      for (size_t at = 0; at < 136; ++at) {
        SCOPED_TRACE(testing::Message()
                     << "at " << at << ", reads of " << limit << ", " << step << "-byte steps");
        const std::string pad(at, 'x');
        // Reads of seven bytes at most cut the rows anywhere.
        static vfs_io_callbacks shortReads = [] {
          vfs_io_callbacks io = table_test::Table(false);
          io.read = [](void* opaque, void* stream, void* buffer, size_t count) {
            return table_test::Read(opaque, stream, buffer, std::min<size_t>(count, 7));
          };
          return io;
        }();
        auto open = [&](const std::string& text, char separator = ',') {
          auto file = std::make_unique<MemFile>(MemFile{text});
          CsvTable* t =
              limit == 7 ? csv_open(file.get(), &shortReads, separator) : Open(*file, separator);
          return std::pair<CsvTable*, std::unique_ptr<MemFile>>(t, std::move(file));
        };
        {
          auto [t, file] = open("a,b,c\n" + pad + ",2,3\n" + pad + "\x07,2,3\n1,2,3\n");
          EXPECT_EQ(t, nullptr) << "a control byte";
          if (t) csv_close(t);
        }
        {
          auto [t, file] = open("a,b,c\n" + pad + "," + pad + "\n1,2,3\n");
          EXPECT_EQ(t, nullptr) << "a field missing";
          if (t) csv_close(t);
        }
        {
          auto [t, file] = open("a,b,c\r\n" + pad + ",\"q,\r\n\"\"x\",3\r\n" + pad + "1,2,3\r\n");
          ASSERT_NE(t, nullptr) << "quoted, CR LF";
          EXPECT_EQ(csv_row_count(t), 2u);
          EXPECT_EQ(Cell(t, 0, 0), pad);
          EXPECT_EQ(Cell(t, 0, 1), "q,\r\n\"x");
          EXPECT_EQ(Cell(t, 0, 2), "3");
          EXPECT_EQ(Cell(t, 1, 0), pad + "1");
          EXPECT_EQ(Cell(t, 1, 1), "2");
          EXPECT_EQ(Cell(t, 1, 2), "3");
          csv_close(t);
        }
        {
          auto [t, file] = open("a;b\n" + pad + "1;2\r" + pad + "3;4\n5;6", ';');
          ASSERT_NE(t, nullptr) << "a lone CR";
          EXPECT_EQ(csv_row_count(t), 3u);
          EXPECT_EQ(Cell(t, 1, 0), pad + "3");
          EXPECT_EQ(Cell(t, 2, 1), "6");
          csv_close(t);
        }
      }
    }
  }
  csv_set_scan_step(64);
}

// A table of many rows of every length, with quoted line breaks (CR LF or a
// line feed alone), CR LF and lone CR line ends, empty lines and tabs here and there: the index of
// 32- and 64-byte steps (where the processor has them) is the one of 16-byte
// steps, row for row, and so is the refusal of a row short of a field.
TEST(CsvTable, BothIndexPassesFindTheSameRows) {
  if (ScanSteps().size() == 1) GTEST_SKIP() << "the processor has no wider steps";
  std::string text = "id,name,note\n";
  uint32_t x = 7;
  for (int row = 0; row < 3000; ++row) {
    x = x * 1103515245 + 12345;
    const int kind = (x >> 8) % 23;
    const std::string pad((x >> 12) % 150, "abcdefgh"[(x >> 4) % 8]);
    text += std::to_string(row) + "," + pad + ",";
    if (kind == 0) text += "\"quoted, with\r\na break\"";
    if (kind == 1) text += "x\ty";
    if (kind == 5) text += "\"a line feed\nalone, quoted\"";
    text += pad.substr(0, (x >> 20) % 40);
    text += kind == 2 ? "\r\n" : kind == 3 ? "\r" : kind == 4 ? "\n\n" : "\n";
  }
  const auto index = [&](unsigned step, const std::string& bytes) {
    EXPECT_EQ(step, csv_set_scan_step(step));
    MemFile file{bytes};
    CsvTable* t = Open(file);
    std::vector<uint64_t> rows;
    if (t) {
      for (uint64_t row = 0; row <= csv_row_count(t); ++row) rows.push_back(csv_row_offset(t, row));
      csv_close(t);
    } else {
      rows.push_back(UINT64_MAX);
    }
    return rows;
  };
  const std::vector<uint64_t> narrow = index(16, text);
  EXPECT_GT(narrow.size(), 3000u);
  // One row short of a field, far into the file: every step refuses it.
  std::string shortRow = text;
  const size_t at = shortRow.find("2500,");
  ASSERT_TRUE(at != std::string::npos && (shortRow[at - 1] == '\n' || shortRow[at - 1] == '\r'));
  shortRow.insert(at, "2499a,only\n");
  for (unsigned step : ScanSteps()) {
    EXPECT_EQ(index(step, text), narrow) << step << "-byte steps";
    EXPECT_EQ(index(step, shortRow), std::vector<uint64_t>{UINT64_MAX}) << step << "-byte steps";
  }
  csv_set_scan_step(64);
}

namespace {

// Where each row starts, then the length; {UINT64_MAX} for no table.
std::vector<uint64_t> RowStarts(CsvTable* t) {
  std::vector<uint64_t> rows;
  if (!t) return {UINT64_MAX};
  for (uint64_t row = 0; row <= csv_row_count(t); ++row) rows.push_back(csv_row_offset(t, row));
  return rows;
}

// Reads through the memory file, counted.
int g_reads = 0;
size_t CountedRead(void* opaque, void* stream, void* buffer, size_t count) {
  ++g_reads;
  return table_test::Read(opaque, stream, buffer, count);
}

}  // namespace

// A file on the disk is indexed through a map of it, without one read of
// its stream, and finds the rows, the names and the refusals the stream
// finds; what cannot be mapped (a file of 0 bytes, a pipe) is read through
// the stream. The cells are still read through the stream.
TEST(CsvTable, AFileOnTheDiskIsIndexedThroughAMap) {
  TempDir dir;
  std::string many = "id,name,note\r\n";
  for (int row = 0; row < 20000; ++row)
    many += std::to_string(row) + (row % 97 ? ",plain," : ",\"quoted,\r\nbreak\",") +
            std::string(row % 131, 'x') + (row % 89 ? "\r\n" : "\n\n");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"many rows of every kind, over many blocks", many},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "a,b\n1,2\n"},
      {"a row short of a field", "a,b,c\n1,2\n3,4,5\n"},
      {"a control byte at the end", "a,b\n1,2\n3,\x01"},
      {"only a header, no line end", "a,b"},
      {"0 bytes", ""},
  };
  static const vfs_io_callbacks counted = [] {
    vfs_io_callbacks io = table_test::Table(false);
    io.read = CountedRead;
    return io;
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pvx_test::write_file(dir.file("t.csv"), c.text);
    const int fd = open(dir.file("t.csv").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    MemFile byStream{c.text}, byMap{c.text};
    CsvTable* streamed = Open(byStream);
    g_reads = 0;
    CsvTable* mapped = csv_open(&byMap, &counted, ',', fd);
    EXPECT_EQ(RowStarts(streamed), RowStarts(mapped));
    EXPECT_EQ(c.text.empty() ? 1 : 0, g_reads);
    if (mapped) {
      for (unsigned column = 0; column < csv_column_count(streamed); ++column)
        EXPECT_EQ(*csv_get_column_name(streamed, column), *csv_get_column_name(mapped, column));
      const uint64_t last = csv_row_count(mapped) ? csv_row_count(mapped) - 1 : 0;
      for (uint64_t row : {uint64_t(0), last})
        if (row < csv_row_count(mapped)) EXPECT_EQ(Cell(streamed, row, 1), Cell(mapped, row, 1));
      csv_close(mapped);
    }
    if (streamed) csv_close(streamed);
    close(fd);
  }
  // A pipe's descriptor cannot be mapped: the stream is read.
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  MemFile file{"a,b\n1,2\n"};
  g_reads = 0;
  CsvTable* t = csv_open(&file, &counted, ',', ends[0]);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(1u, csv_row_count(t));
  EXPECT_GT(g_reads, 0);
  csv_close(t);
  close(ends[0]);
  close(ends[1]);
}

// Someone cuts the file once it is mapped: the reads past its new end are
// caught, and the file is indexed again through its stream as it now is,
// its rows readable; no crash, no rows of bytes that are gone.
TEST(CsvTable, AFileCutWhileMappedIsReadAsItNowIs) {
  TempDir dir;
  std::string text = "n,word\n";
  for (int row = 0; row < 50000; ++row)
    text += std::to_string(row) + ",w" + std::to_string(row) + "\n";
  const size_t keep = text.find("\n1000,") + 1;
  for (size_t length : {keep, size_t(0)}) {
    SCOPED_TRACE(testing::Message() << "cut to " << length << " bytes");
    pvx_test::write_file(dir.file("t.csv"), text);
    FILE* stream = fopen(dir.file("t.csv").c_str(), "rb");
    ASSERT_NE(nullptr, stream);
    vfs_io_callbacks io{};
    vfs_stdio_fill_callbacks(&io);
    static size_t s_length;
    s_length = length;
    vfs_map_set_mapped_hook(
        [](int fd, void*) {
          const int writable = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY);
          EXPECT_EQ(0, ftruncate(writable, off_t(s_length)));
          close(writable);
        },
        nullptr);
    CsvTable* t = csv_open(stream, &io, ',', fileno(stream));
    vfs_map_set_mapped_hook(nullptr, nullptr);
    if (length == 0) {
      EXPECT_EQ(nullptr, t) << "nothing is left to index";
    } else {
      ASSERT_NE(nullptr, t);
      EXPECT_EQ(1000u, csv_row_count(t));
      EXPECT_EQ(length, csv_row_offset(t, csv_row_count(t)));
      EXPECT_EQ("w999", Cell(t, 999, 1));
      csv_close(t);
    }
    fclose(stream);
  }
}
