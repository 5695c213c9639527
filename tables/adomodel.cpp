// Access databases through mdbtools: the user tables of the catalog, one of
// them read by name (no SQL text is ever made from a name in the file), its
// columns typed by the type names of the table models.
#include <mdbtools.h>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "helpers/menuutil.h"
#include "tables/tablemodels.h"

namespace {

// Texts longer than this (memo fields) are read up to it.
const size_t kBindSize = 64 * 1024;
// The date form mdbtools writes dates in, read back here.
const char kDateFormat[] = "%Y-%m-%d %H:%M:%S";

int& LastChosenTable() {
  static int index = 0;
  return index;
}

MdbHandle* Handle(void* mdb) { return static_cast<MdbHandle*>(mdb); }

// Whether mdbtools can walk the table's pages. It finds them through the
// table's usage map, and reads a map that a damaged file left empty or
// shorter than its header through a null or short buffer.
bool HasUsageMap(const MdbTableDef* table) {
  return table && table->usage_map && table->map_sz >= 5;
}

// Whether a memo cell read empty although the row says it holds text: its
// long-value page is gone or overwritten. The row keeps the memo's length
// in the low 30 bits of the field's first four bytes.
bool MemoIsLost(MdbHandle* mdb, const MdbField& field) {
  if (field.siz < 4 || field.start < 0 || field.start + 4 > mdb->fmt->pg_size) return false;
  const unsigned char* at = mdb->pg_buf + field.start;
  const unsigned long length =
      (at[0] | at[1] << 8 | at[2] << 16 | static_cast<unsigned long>(at[3]) << 24) & 0x3FFFFFFFul;
  return length > 0;
}

// The catalog table, whose definition is always on page 2, as mdbtools
// reads it before it lists the catalog.
bool CatalogIsReadable(MdbHandle* mdb) {
  MdbCatalogEntry entry{};
  entry.mdb = mdb;
  entry.object_type = MDB_TABLE;
  entry.table_pg = 2;
  std::snprintf(entry.object_name, sizeof entry.object_name, "%s", "MSysObjects");
  MdbTableDef* table = mdb_read_table(&entry);
  const bool readable = HasUsageMap(table);
  if (table) mdb_free_tabledef(table);
  return readable;
}

}  // namespace

wxString AccessColumnTypeName(int mdbType) {
  switch (mdbType) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_NUMERIC:
    case MDB_COMPLEX: return "long";
    case MDB_FLOAT:
    case MDB_DOUBLE: return "double";
    case MDB_DATETIME: return "datetime";
    case MDB_BOOL: return "bool";
    default: return "string";
  }
}

std::unique_ptr<wxADOModel> wxADOModel::Open(const wxString& path) {
  MdbHandle* mdb = mdb_open(path.fn_str(), MDB_NOFLAGS);
  if (!mdb) return nullptr;
  std::unique_ptr<wxADOModel> model(new wxADOModel);
  model->m_mdb = mdb;
  // A database is whole pages. mdbtools reads the part of a page a cut file
  // still has over what its buffer held before, and makes rows of that.
  const wxULongLong size = wxFileName::GetSize(path);
  if (size == wxInvalidSize || mdb->fmt->pg_size <= 0 ||
      size % static_cast<unsigned long>(mdb->fmt->pg_size) != 0)
    return nullptr;
  mdb_set_date_fmt(mdb, kDateFormat);
  mdb_set_bind_size(mdb, kBindSize);
  if (!CatalogIsReadable(mdb) || !mdb_read_catalog(mdb, MDB_TABLE)) return nullptr;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
      model->m_tableNames.Add(wxString::FromUTF8(entry->object_name));
  }
  // A database without ordinary tables is not shown.
  if (model->m_tableNames.empty()) return nullptr;
  return model;
}

wxADOModel::~wxADOModel() {
  if (m_mdb) mdb_close(Handle(m_mdb));
}

bool wxADOModel::OpenTable(const wxString& name) {
  MdbHandle* mdb = Handle(m_mdb);
  const wxScopedCharBuffer utf8 = name.utf8_str();
  std::string tableName(utf8.data(), utf8.length());
  // Opened by its catalog entry: the name is never part of a query text.
  MdbTableDef* table = mdb_read_table_by_name(mdb, &tableName[0], MDB_TABLE);
  if (!table) return false;
  if (!HasUsageMap(table) || !mdb_read_columns(table)) {
    mdb_free_tabledef(table);
    return false;
  }
  mdb_rewind_table(table);
  std::vector<Column> columns(table->num_cols);
  std::vector<std::vector<char>> buffers(table->num_cols, std::vector<char>(kBindSize + 1));
  std::vector<int> lengths(table->num_cols);
  for (unsigned c = 0; c < table->num_cols; ++c) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
    columns[c].info.name = wxString::FromUTF8(column->name);
    columns[c].info.type = AccessColumnTypeName(column->col_type);
    // Jet 4 and later keep texts in UTF-16 and their lengths in bytes; the
    // width is in characters, as Jet 3's byte texts have it.
    const bool wide = column->col_type == MDB_TEXT && mdb->f->jet_version != MDB_VER_JET3;
    columns[c].info.width = wide ? column->col_size / 2 : column->col_size;
    columns[c].mdbType = column->col_type;
    // Binary and OLE data are not text: those cells stay empty.
    if (column->col_type != MDB_OLE && column->col_type != MDB_BINARY)
      mdb_bind_column(table, static_cast<int>(c + 1), buffers[c].data(), &lengths[c]);
  }
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<bool>> nulls;
  std::vector<MdbField> fields(std::max<size_t>(table->num_cols, MDB_MAX_COLS));
  bool lostMemo = false;
  while (!lostMemo && mdb_fetch_row(table)) {
    // The bound text of a NULL is as empty as a zero-length text: the null
    // mask of the row just read (still in the page buffer) tells them apart.
    int start = 0;
    size_t size = 0;
    const bool masked =
        table->cur_row > 0 &&
        mdb_find_row(mdb, static_cast<int>(table->cur_row - 1), &start, &size) == 0 &&
        mdb_crack_row(table, start, size, fields.data()) == static_cast<int>(table->num_cols);
    std::vector<std::string> row(table->num_cols);
    std::vector<bool> null(table->num_cols, true);
    for (unsigned c = 0; c < table->num_cols; ++c) {
      if (columns[c].mdbType == MDB_OLE || columns[c].mdbType == MDB_BINARY) continue;
      const int length = std::min<int>(std::max(lengths[c], 0), static_cast<int>(kBindSize));
      row[c].assign(buffers[c].data(), static_cast<size_t>(length));
      if (columns[c].mdbType == MDB_BOOL)
        null[c] = false;  // its null bit is its value
      else if (masked)
        null[c] = fields[c].is_null != 0;
      else
        null[c] = length == 0 && columns[c].info.type != "string";
      if (masked && !null[c] && length == 0 && columns[c].mdbType == MDB_MEMO &&
          MemoIsLost(mdb, fields[c]))
        lostMemo = true;
    }
    cells.push_back(std::move(row));
    nulls.push_back(std::move(null));
  }
  // Data pages that are gone or overwritten end the rows early: a table
  // with fewer rows than its definition counts is damaged, not shorter, as
  // is one whose memo texts are gone.
  const bool whole = !lostMemo && cells.size() >= table->num_rows;
  mdb_free_tabledef(table);
  if (!whole) return false;
  m_columns = std::move(columns);
  m_cells = std::move(cells);
  m_null = std::move(nulls);
  m_tableName = name;
  m_open = true;
  return true;
}

int wxADOModel::ChooseTable(wxWindow* parent, const wxString& caption) {
  if (m_tableNames.empty()) return 0;
  int chosen = 0;
  if (m_tableNames.size() > 1) {
    chosen = LastChosenTable() < static_cast<int>(m_tableNames.size()) ? LastChosenTable() : 0;
    if (!ShowSingleChoiceDialog(&chosen, _("Select Table:"), caption, m_tableNames, parent, -1, -1))
      return 2;
    if (chosen < 0 || chosen >= static_cast<int>(m_tableNames.size())) return 2;
    LastChosenTable() = chosen;
  }
  return OpenTable(m_tableNames[chosen]) ? 1 : 0;
}

bool wxADOModel::GetColumnInfo(unsigned column, DataColumnInfo& info) {
  if (!m_open || column >= m_columns.size()) return false;
  info = m_columns[column].info;
  return true;
}

bool wxADOModel::GetValue(wxVariant& value, unsigned row, unsigned column) {
  if (!m_open || row >= m_cells.size() || column >= m_columns.size()) return false;
  if (m_null[row][column]) {
    value.MakeNull();
    return true;
  }
  const std::string& cell = m_cells[row][column];
  const wxString text = wxString::FromUTF8(cell.data(), cell.size());
  const wxString& type = m_columns[column].info.type;
  if (type == "long") {
    long number = 0;
    if (text.ToLong(&number)) {
      value = number;
      return true;
    }
  } else if (type == "double") {
    double number = 0;
    if (text.ToCDouble(&number)) {
      value = number;
      return true;
    }
  } else if (type == "bool") {
    value = text != "0" && !text.empty();
    return true;
  } else if (type == "datetime") {
    wxDateTime when;
    wxString::const_iterator end;
    if (when.ParseFormat(text, kDateFormat, &end) && when.IsValid()) {
      value = when;
      return true;
    }
  }
  value = text;
  return true;
}

bool wxADOModel::GetValueAsString(wxString& text, unsigned row, unsigned column) {
  wxVariant value;
  text.clear();
  if (!GetValue(value, row, column) || value.IsNull()) return false;
  text = value.MakeString();
  return true;
}

unsigned wxADOModel::GetRowCount() { return m_open ? static_cast<unsigned>(m_cells.size()) : 0; }

unsigned wxADOModel::GetColumnCount() {
  return m_open ? static_cast<unsigned>(m_columns.size()) : 0;
}
