/*
 * Shows the rows of another model in sorted order without moving any data. The index holds, for
 * each shown row, its row in the model; calls that take a row translate it there and pass on, and
 * refuse rows beyond its end. SortRows builds the index anew: it reads the sort column once into
 * keys and sorts the row numbers by them, with column 0 deciding ties. DatabaseListModel first
 * leaves out the deleted rows when they are not to be shown. The index is a snapshot, so later
 * changes in the model take their place only with the next Resort.
 */
#include "tables/sortedrows.h"

#include <wx/utils.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// What one cell sorts by.
struct SortKey {
  // The numbers are the order between kinds, which CompareKeys relies on: cells without a value
  // first, then numbers, then texts.
  enum Kind : unsigned char { NONE = 0, NUMBER = 1, TEXT = 2 };
  Kind kind = NONE;
  double number = 0;
  std::wstring text;  // lower-cased
};

// A number written in figures (blanks around it allowed), read without the
// locale: "1.5", "-2", "1e3"; not "nan" or "inf".
bool ParseNumber(const char* text, size_t length, double* value) {
  size_t from = 0, to = length;
  while (from < to && text[from] == ' ') ++from;
  while (to > from && text[to - 1] == ' ') --to;
  // from_chars accepts no leading plus, so it is skipped here: " +12 " reads as 12.
  if (from < to && text[from] == '+') ++from;
  if (from == to) return false;
  const auto r = std::from_chars(text + from, text + to, *value);
  // The figures must fill the whole text and fit a double: "12 kg" stops at the blank and "1e999"
  // is out of range, so both stay texts.
  return r.ec == std::errc() && r.ptr == text + to && std::isfinite(*value);
}

bool ParseNumber(const wxString& text, double* value) {
  if (text.empty() || !text.IsAscii()) return false;
  const wxScopedCharBuffer bytes = text.utf8_str();
  return ParseNumber(bytes.data(), bytes.length(), value);
}

SortKey TextKey(const wxString& text) {
  SortKey key;
  if (ParseNumber(text, &key.number)) {
    key.kind = SortKey::NUMBER;
    return key;
  }
  // The number may hold the figures read before the parse gave up, 12 for "12 kg"; CompareKeys
  // does not look at it for texts.
  key.kind = SortKey::TEXT;
  // Lower-cased once here rather than in each comparison of the sort.
  key.text = text.Lower().ToStdWstring();
  return key;
}

// Typed columns compare their values; text compares without regard to
// case, a text before every longer text that begins with it. Texts that are
// both numbers compare as numbers (a CSV column of figures sorts by value).
SortKey MakeKey(const wxVariant& value, bool read, const wxString& type) {
  SortKey key;
  if (!read || value.IsNull()) return key;
  if (type == "long" || type == "double" || type == "bool") {
    double number = 0;
    // A bool converts to 0 or 1, so false comes before true. A value that does not convert keeps
    // the kind NONE.
    if (value.Convert(&number)) {
      key.kind = SortKey::NUMBER;
      key.number = number;
    }
    return key;
  }
  if (type == "datetime") {
    if (value.GetType() == "datetime" && value.GetDateTime().IsValid()) {
      key.kind = SortKey::NUMBER;
      // Milliseconds as a double, which is exact for whole numbers up to 2 to the power of 53, far
      // more than usual dates need.
      key.number = static_cast<double>(value.GetDateTime().GetValue().GetValue());
    }
    return key;
  }
  return TextKey(value.MakeString());
}

// The key of a cell given as the file's bytes: figures are read as they
// are, anything else decoded first.
SortKey BytesKey(const std::string& bytes) {
  SortKey key;
  // Parsing the bytes directly spares the decoding for columns of figures.
  if (ParseNumber(bytes.data(), bytes.size(), &key.number)) {
    key.kind = SortKey::NUMBER;
    return key;
  }
  return TextKey(DecodeTableText(bytes));
}

int CompareKeys(const SortKey& a, const SortKey& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.kind == SortKey::NUMBER) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  if (a.kind == SortKey::TEXT) {
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return 0;
}

std::vector<SortKey> ReadKeys(wxDataModelBase& model, unsigned column) {
  // Keys are indexed by the model's row, not by the shown one. A row the walk does not deliver
  // keeps an empty key and sorts with the cells without a value.
  std::vector<SortKey> keys(model.GetRowCount());
  DataColumnInfo info;
  model.GetColumnInfo(column, info);
  model.ReadColumn(column, [&](unsigned row, const wxDataModelBase::ColumnCell& cell) {
    // Keeps a walk that reports more rows than were counted above from writing past the end.
    if (row >= keys.size()) return;
    if (cell.read && cell.bytes)
      keys[row] = BytesKey(*cell.bytes);
    else if (cell.value)
      keys[row] = MakeKey(*cell.value, cell.read, info.type);
  });
  return keys;
}

// The comparator of the stable sort: the sort column, then column 0.
class RowOrder {
 public:
  RowOrder(const std::vector<SortKey>& keys, const std::vector<SortKey>* ties, bool ascending)
      : m_keys(keys), m_ties(ties), m_ascending(ascending) {}
  bool operator()(unsigned a, unsigned b) const {
    // Descending swaps the rows instead of negating the result: equal rows then give false both
    // ways, as the sort demands. The swap also turns the tie order round and puts cells without a
    // value last.
    return m_ascending ? Compare(a, b) < 0 : Compare(b, a) < 0;
  }

 private:
  int Compare(unsigned a, unsigned b) const {
    const int c = CompareKeys(m_keys[a], m_keys[b]);
    if (c != 0 || !m_ties) return c;
    return CompareKeys((*m_ties)[a], (*m_ties)[b]);
  }
  // The keys are only referred to, so they must live as long as the sort runs; SortRows holds them
  // as locals.
  const std::vector<SortKey>& m_keys;
  const std::vector<SortKey>* m_ties;
  bool m_ascending;
};

}  // namespace

// Compares two rows of the model, always ascending, by the same keys as the sort. It reads the
// cells afresh on each call, up to four of them, so it suits single comparisons rather than a
// whole sort.
int CompareModelRows(unsigned a, unsigned b, unsigned column, wxDataModelBase& model) {
  DataColumnInfo info;
  model.GetColumnInfo(column, info);
  auto key = [&](unsigned row, unsigned col, const wxString& type) {
    wxVariant value;
    bool read;
    if (type == "long" || type == "double" || type == "datetime" || type == "bool") {
      read = model.GetValue(value, row, col);
    } else {
      wxString text;
      read = model.GetValueAsString(text, row, col);
      value = text;
    }
    return MakeKey(value, read, type);
  };
  const int c = CompareKeys(key(a, column, info.type), key(b, column, info.type));
  // Column 0 has no further tie-break, since it would be compared with itself.
  if (c != 0 || column == 0) return c;
  DataColumnInfo first;
  model.GetColumnInfo(0, first);
  return CompareKeys(key(a, 0, first.type), key(b, 0, first.type));
}

wxDataModelSorted::wxDataModelSorted(wxDataModelBase* model) : m_model(model) {
  m_index.resize(model->GetRowCount());
  // Until the first sort each shown row is the model's row of the same number.
  for (unsigned i = 0; i < m_index.size(); ++i) m_index[i] = i;
}

unsigned wxDataModelSorted::GetModelRow(unsigned row) const {
  // UINT_MAX stands for no row.
  return row < m_index.size() ? m_index[row] : UINT_MAX;
}

void wxDataModelSorted::Resort() { SortRows(nullptr); }

void wxDataModelSorted::SortRows(const std::vector<unsigned>* rows) {
  std::vector<unsigned> index;
  if (rows) {
    // Rows that compare equal keep the order given here, as the sort is stable.
    index = *rows;
  } else {
    index.resize(m_model->GetRowCount());
    for (unsigned i = 0; i < index.size(); ++i) index[i] = i;
  }
  const unsigned columns = m_model->GetColumnCount();
  // A negative or missing column leaves the rows unsorted, in the order they came. The sign is
  // tested before the cast, which would turn -1 into a huge number.
  if (m_column >= 0 && static_cast<unsigned>(m_column) < columns && !index.empty()) {
    // Keys are read for all rows of the model even when only some are listed, because the
    // comparator looks them up by model row.
    const std::vector<SortKey> keys = ReadKeys(*m_model, static_cast<unsigned>(m_column));
    std::vector<SortKey> ties;
    if (m_column != 0) ties = ReadKeys(*m_model, 0);
    std::stable_sort(index.begin(), index.end(),
                     RowOrder(keys, m_column != 0 ? &ties : nullptr, m_ascending));
  }
  m_index = std::move(index);
}

int wxDataModelSorted::Describe(wxArrayString* lines, bool header) {
  return m_model->Describe(lines, header);
}

bool wxDataModelSorted::SetDeleted(unsigned row, bool deleted) {
  return row < m_index.size() && m_model->SetDeleted(m_index[row], deleted);
}

bool wxDataModelSorted::IsOpen() { return m_model->IsOpen(); }
bool wxDataModelSorted::IsEditable() { return m_model->IsEditable(); }
// The new row is not in the index yet; it shows after the next Resort.
bool wxDataModelSorted::AddRow() { return m_model->AddRow(); }

bool wxDataModelSorted::IsDeleted(unsigned row) {
  return row < m_index.size() && m_model->IsDeleted(m_index[row]);
}

bool wxDataModelSorted::GetColumnInfo(unsigned column, DataColumnInfo& info) {
  return m_model->GetColumnInfo(column, info);
}

bool wxDataModelSorted::GetValue(wxVariant& value, unsigned row, unsigned column) {
  return row < m_index.size() && m_model->GetValue(value, m_index[row], column);
}

bool wxDataModelSorted::GetValueAsString(wxString& text, unsigned row, unsigned column) {
  return row < m_index.size() && m_model->GetValueAsString(text, m_index[row], column);
}

bool wxDataModelSorted::SetValue(const wxVariant& value, unsigned row, unsigned column) {
  return row < m_index.size() && m_model->SetValue(value, m_index[row], column);
}

bool wxDataModelSorted::SetValueFromString(const wxString& text, unsigned row, unsigned column) {
  return row < m_index.size() && m_model->SetValueFromString(text, m_index[row], column);
}

unsigned wxDataModelSorted::GetColumnCount() { return m_model->GetColumnCount(); }

void DatabaseListModel::Resort() {
  wxBusyCursor busy;
  std::vector<unsigned> rows;
  const unsigned count = m_model->GetRowCount();
  rows.reserve(count);
  for (unsigned row = 0; row < count; ++row)
    if (m_showDeleted || !m_model->IsDeleted(row)) rows.push_back(row);
  SortRows(&rows);
}
