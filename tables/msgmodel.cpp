/*
 * Shows a message file as a table in which every column is a string. The model takes over the
 * MsgFile given to its constructor and closes it when destroyed. Cells arrive as UTF-16, and both
 * ways of reading them go through GetValueAsString.
 */
#include <wx/strconv.h>

#include "formats/msgfile.h"
#include "tables/tablemodels.h"

wxSamsungModel::wxSamsungModel(MsgFile* file) : m_file(file) {}

wxSamsungModel::~wxSamsungModel() { msg_close(m_file); }

bool wxSamsungModel::GetColumnInfo(unsigned column, DataColumnInfo& info) {
  const char* name = msg_column_name(column);
  // A column without a name gets an empty title and is still reported as present.
  info.name = name ? wxString(name) : wxString();
  info.type = "string";
  info.width = 255;
  return true;
}

bool wxSamsungModel::GetValue(wxVariant& value, unsigned row, unsigned column) {
  wxString text;
  if (!GetValueAsString(text, row, column)) return false;
  // Assigned only after a successful read, so a failed one leaves the variant alone.
  value = text;
  return true;
}

bool wxSamsungModel::GetValueAsString(wxString& text, unsigned row, unsigned column) {
  std::u16string cell;
  text.clear();
  if (!msg_get_cell(m_file, row, column, &cell)) return false;
  // UTF-16 as the file holds it: pairs of surrogates make one character; a
  // unit that pairs with none is kept alone.
  size_t length = 0;
  // The conversion counts bytes, two for each unit: a cell of 5 units is 10 bytes.
  const wxWCharBuffer wide = wxMBConvUTF16LE().cMB2WC(reinterpret_cast<const char*>(cell.data()),
                                                      cell.size() * 2, &length);
  if (wide.data()) {
    text.assign(wide.data(), length);
  } else {
    for (char16_t unit : cell) text += wxUniChar(static_cast<unsigned>(unit));
  }
  return true;
}

unsigned wxSamsungModel::GetRowCount() { return msg_row_count(m_file); }

unsigned wxSamsungModel::GetColumnCount() { return msg_column_count(); }
