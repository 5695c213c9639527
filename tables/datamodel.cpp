/*
 * Supplies what a table model gets without writing it itself, decodes table text, and exports a
 * model as XML or HTML. The defaults rest on the pure virtual methods: a model that gives cells,
 * column information and counts also gets texts, a description and the column walk. For export, a
 * small adapter hands the model's cells to the table writers as texts.
 */
#include "tables/datamodel.h"

#include <wx/intl.h>
#include <wx/stream.h>

#include <vector>

#include "filesystem/vfs_codepage.h"
#include "helpers/tableexport.h"

int wxDataModelBase::FindColumn(const wxString&) { return -1; }

bool wxDataModelBase::SetDeleted(unsigned, bool) { return false; }

bool wxDataModelBase::IsDeleted(unsigned) { return false; }

int wxDataModelBase::Describe(wxArrayString* lines, bool header) {
  wxArrayString built;
  if (header) {
    const wxString name = GetTableName();
    if (!name.empty()) built.Add(wxString::Format(_("Table:\t%s\t\t"), name));
    built.Add(wxString::Format(_("Records:\t%d\t\t"), static_cast<int>(GetRowCount())));
    built.Add(wxString());
    built.Add(_("Fields:"));
  }
  for (unsigned column = 0; column < GetColumnCount(); ++column) {
    DataColumnInfo info;
    // A column without information still gets its line, an empty one, so the count stays
    // predictable: a named table of 5 columns with the header gives 4 + 5 = 9 lines.
    if (GetColumnInfo(column, info))
      built.Add(wxString::Format("%d\t%s:\t%s\t%d", static_cast<int>(column), info.name, info.type,
                                 info.width));
    else
      built.Add(wxString());
  }
  if (lines)
    for (const wxString& line : built) lines->Add(line);
  return static_cast<int>(built.size());
}

bool wxDataModelBase::GetValueAsString(wxString& text, unsigned row, unsigned column) {
  wxVariant value;
  // A failed read leaves text untouched, while a null value counts as read and gives an empty
  // text.
  if (!GetValue(value, row, column)) return false;
  text = value.IsNull() ? wxString() : value.MakeString();
  return true;
}

bool wxDataModelBase::SetValueFromString(const wxString& text, unsigned row, unsigned column) {
  return SetValue(wxVariant(text), row, column);
}

bool wxDataModelBase::ReadColumn(unsigned column, const ColumnSink& sink) {
  DataColumnInfo info;
  // When this fails, info.type stays empty and the column is read as text.
  GetColumnInfo(column, info);
  const bool typed = info.type == "long" || info.type == "double" || info.type == "datetime" ||
                     info.type == "bool";
  const unsigned rows = GetRowCount();
  for (unsigned row = 0; row < rows; ++row) {
    wxVariant value;
    bool read;
    if (typed) {
      read = GetValue(value, row, column);
    } else {
      wxString text;
      read = GetValueAsString(text, row, column);
      value = text;
    }
    ColumnCell cell;
    cell.read = read;
    // The pointer leads to a local of this round, so a sink must copy what it wants to keep.
    cell.value = &value;
    sink(row, cell);
  }
  return true;
}

wxString DecodeTableText(const std::string& bytes) {
  if (bytes.empty()) return wxString();
  // FromUTF8 returns an empty string for bytes that are not valid UTF-8; as bytes is not empty
  // here, an empty result means the ANSI code page has to be tried.
  const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
  if (!utf8.empty()) return utf8;
  std::vector<wchar_t> wide(bytes.size() + 1);
  const size_t n = ansi_to_wide(wide.data(), bytes.c_str(), wide.size());
  return wxString(wide.data(), n);
}

namespace {

// The rows of a model as the XML and HTML writers read them.
class ListProvider : public wxListProvider {
 public:
  explicit ListProvider(wxDataModelBase& model) : m_model(model) {}
  unsigned GetColumnCount() override { return m_model.GetColumnCount(); }
  unsigned GetRowCount() override { return m_model.GetRowCount(); }
  void GetColumnTitle(unsigned column, wxString& text) override {
    DataColumnInfo info;
    if (m_model.GetColumnInfo(column, info)) text = info.name;
  }
  void GetValue(wxString& text, unsigned row, unsigned column) override {
    m_model.GetValueAsString(text, row, column);
  }

 private:
  wxDataModelBase& m_model;
};

}  // namespace

bool WriteModelXml(wxDataModelBase& model, wxOutputStream& stream) {
  wxTextOutputStreamEx writer(stream);
  ListProvider provider(model);
  const bool written = WriteTableXml(model.GetTableName(), provider, writer);
  // Flushed before the stream is asked for its state, so that a failure on the last text still
  // counts.
  writer.Flush();
  return written && stream.IsOk();
}

bool WriteModelHtml(wxDataModelBase& model, wxOutputStream& stream) {
  wxTextOutputStreamEx writer(stream);
  ListProvider provider(model);
  const bool written = WriteHtmlTable(model.GetTableName(), provider, writer, true, true, 1);
  writer.Flush();
  return written && stream.IsOk();
}
