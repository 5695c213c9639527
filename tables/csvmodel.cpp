/*
 * Serves a CsvTable as a table model in which every column is a string. Single cells and column
 * names are decoded on each request, while ReadColumn passes a whole column on as undecoded bytes.
 */
#include <limits>

#include "formats/csvtable.h"
#include "tables/tablemodels.h"

wxCSVModel::wxCSVModel(CsvTable* table, const wxString& tableName)
    : m_table(table), m_name(tableName) {}

// The model owns the table it was given, so nobody else may close it.
wxCSVModel::~wxCSVModel() { csv_close(m_table); }

bool wxCSVModel::GetColumnInfo(unsigned column, DataColumnInfo& info) {
  const std::string* name = csv_get_column_name(m_table, column);
  info.name = name ? DecodeTableText(*name) : wxString();
  info.type = "string";
  info.width = 255;
  return true;
}

bool wxCSVModel::GetValue(wxVariant& value, unsigned row, unsigned column) {
  wxString text;
  if (!GetValueAsString(text, row, column)) return false;
  value = text;
  return true;
}

bool wxCSVModel::GetValueAsString(wxString& text, unsigned row, unsigned column) {
  std::string cell;
  if (!csv_get_cell(m_table, row, column, &cell)) {
    text.clear();
    return false;
  }
  text = DecodeTableText(cell);
  return true;
}

unsigned wxCSVModel::GetRowCount() {
  const uint64_t rows = csv_row_count(m_table);
  // Counts too large for unsigned are capped, not wrapped: with 32 bits, 5,000,000,000 rows are
  // reported as 4,294,967,295.
  return rows > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                     : static_cast<unsigned>(rows);
}

unsigned wxCSVModel::GetColumnCount() { return csv_column_count(m_table); }

bool wxCSVModel::ReadColumn(unsigned column, const ColumnSink& sink) {
  const unsigned rows = GetRowCount();
  return csv_read_column(m_table, column, [&](uint64_t row, const std::string& cell) {
    // Rows beyond the capped count are dropped, as the cast below would wrap them onto earlier
    // rows.
    if (row >= rows) return;
    ColumnCell each;
    each.read = true;
    // Points at the reader's own string, so a sink should copy whatever it keeps after returning.
    each.bytes = &cell;
    sink(static_cast<unsigned>(row), each);
  });
}
