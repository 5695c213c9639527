/*
 * Reads and edits dBase tables in two layers over the dbf_ functions. wxDBase owns the table
 * handle, the memo stream and the character conversion; wxDBFModel presents it as a data model.
 * The table has one current record, so a method that takes a row goes to that record first, and
 * the methods that take just a field work on the record last gone to. Names and texts cross the
 * border as bytes, through Decode and Encode. Setting a cell ends by writing its record.
 */
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/stream.h>
#include <wx/strconv.h>

#include <charconv>
#include <cstring>

#include "formats/dbftable.h"
#include "helpers/encoding.h"
#include "helpers/streamadaptor.h"
#include "tables/tablemodels.h"

namespace {

wxString FormatDouble(double value) {
  char buffer[64];
  // to_chars writes the shortest text that reads back as the same double, with a point whatever
  // the locale: 0.1 gives "0.1". Its longest such text is well below 64 characters.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return r.ec == std::errc() ? wxString(buffer, r.ptr - buffer) : wxString();
}

}  // namespace

wxDBase::wxDBase() = default;

wxDBase::~wxDBase() { Close(); }

bool wxDBase::Open(wxInputStream& stream, bool editable, bool noConversion,
                   std::unique_ptr<wxInputStream> memo, const wxString& tableName) {
  Close();
  vfs_io_callbacks io{};
  FillInputStreamIoCallbacks(&io);
  // The conversion has to be set before the table name is encoded below, as Encode goes through
  // m_conv.
  if (noConversion) {
    m_conv.reset(new wxCSConv(wxFONTENCODING_ISO8859_1));
  } else {
    auto* oem = new wxMBConvOEM;
    // Where the OEM conversion cannot be used, Latin-1 takes its place, which has a character for
    // every byte.
    if (oem->IsOk()) {
      m_conv.reset(oem);
    } else {
      delete oem;
      m_conv.reset(new wxCSConv(wxFONTENCODING_ISO8859_1));
    }
  }
  std::string name;
  // A name the conversion cannot express is passed on as an empty one and does not stop the
  // opening.
  Encode(tableName, &name);
  // The table gets a bare pointer to the memo stream. Ownership stays on this side: it moves to
  // m_memo below when the table uses it, and otherwise the stream goes with the parameter at
  // return.
  m_table = dbf_open(static_cast<wxInputStream*>(&stream), &io, editable, noConversion,
                     memo ? memo.get() : nullptr, name.c_str());
  if (!m_table) return false;
  DbfTableInfo info;
  dbf_get_table_info(m_table, &info);
  // The table took the memo stream only when it has a memo file.
  if (info.hasMemo) m_memo = std::move(memo);
  return true;
}

void wxDBase::Close() {
  // The table is closed before its memo stream is released, since it holds a bare pointer to it.
  // Calling Close again does nothing, so Open and the destructor may both call it.
  if (m_table) dbf_close(m_table);
  m_table = nullptr;
  m_memo.reset();
}

bool wxDBase::GotoRecord(unsigned row) { return m_table && dbf_goto_record(m_table, row); }

wxString wxDBase::Decode(const std::string& bytes) const {
  if (bytes.empty()) return wxString();
  size_t length = 0;
  // The length is passed and returned explicitly, so the text does not end at a zero byte.
  const wxWCharBuffer wide = m_conv->cMB2WC(bytes.data(), bytes.size(), &length);
  // A null buffer means the bytes are not valid in the table's encoding; they are then read as
  // Latin-1, so a reader still sees some text.
  if (wide.data()) return wxString(wide.data(), length);
  return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

bool wxDBase::Encode(const wxString& text, std::string* bytes) const {
  bytes->clear();
  if (text.empty()) return true;
  size_t length = 0;
  const wxCharBuffer narrow = m_conv->cWC2MB(text.wc_str(), text.length(), &length);
  // False when a character has no place in the table's encoding; bytes is empty then, and SetValue
  // and SetValueFromString give up before touching the field.
  if (!narrow.data()) return false;
  bytes->assign(narrow.data(), length);
  return true;
}

bool wxDBase::GetFieldText(unsigned field, wxString& text) {
  std::string bytes;
  if (!dbf_read_field_text(m_table, field, &bytes, DBF_ANY_TYPE)) return false;
  text = Decode(bytes);
  return true;
}

bool wxDBase::GetDate(unsigned field, wxDateTime& date) {
  struct tm when = {};
  int milliseconds = 0;
  if (!dbf_get_tm(m_table, field, &when, &milliseconds)) return false;
  // Checked before the cast, because wxDateTime::Month runs from 0 (January) to 11 like tm_mon.
  // The year of a tm counts from 1900, so a tm_year of 124 becomes 2024.
  if (when.tm_mon < 0 || when.tm_mon > 11) return false;
  date = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(when.tm_mday),
                    static_cast<wxDateTime::Month>(when.tm_mon), when.tm_year + 1900,
                    static_cast<wxDateTime::wxDateTime_t>(when.tm_hour),
                    static_cast<wxDateTime::wxDateTime_t>(when.tm_min),
                    static_cast<wxDateTime::wxDateTime_t>(when.tm_sec),
                    static_cast<wxDateTime::wxDateTime_t>(milliseconds));
  return date.IsValid();
}

bool wxDBase::SetDate(unsigned field, const wxDateTime& date) {
  if (!date.IsValid()) return false;
  const wxDateTime::Tm parts = date.GetTm();
  struct tm when = {};
  // The reverse of GetDate: 2024 becomes 124, and the month needs no shift.
  when.tm_year = parts.year - 1900;
  when.tm_mon = parts.mon;
  when.tm_mday = parts.mday;
  when.tm_hour = parts.hour;
  when.tm_min = parts.min;
  when.tm_sec = parts.sec;
  // A negative value says it is not known whether daylight saving time applies.
  when.tm_isdst = -1;
  // A tm has no milliseconds, so they travel beside it.
  return dbf_set_tm(m_table, field, when, parts.msec);
}

wxString wxDBase::GetColumnTypeName(unsigned column) const {
  const DbfFieldInfo* f = m_table ? dbf_get_field(m_table, column) : nullptr;
  // No table or no such column counts as DBF_NONE and ends as "string", like character and memo
  // fields.
  switch (f ? f->type : DBF_NONE) {
    case DBF_NUMBER: return "long";
    case DBF_FLOAT: return "double";
    case DBF_DATE: return "datetime";
    case DBF_LOGICAL: return "bool";
    default: return "string";
  }
}

bool wxDBase::GetValue(wxVariant& value, unsigned row, unsigned column) {
  // All reads below take the field from the current record, so this has to come first. Each case
  // assigns value only after its read succeeded, which keeps the promise that a failed read leaves
  // it alone.
  if (!GotoRecord(row)) return false;
  const DbfFieldInfo* f = dbf_get_field(m_table, column);
  if (!f) return false;
  switch (f->type) {
    case DBF_CHAR:
    case DBF_MEMO: {
      wxString text;
      if (!GetFieldText(column, text)) return false;
      value = text;
      return true;
    }
    case DBF_NUMBER: {
      long long number = 0;
      if (!dbf_get_long(m_table, column, &number)) return false;
      value = static_cast<long>(number);
      return true;
    }
    case DBF_FLOAT: {
      double number = 0;
      if (!dbf_get_double(m_table, column, &number)) return false;
      value = number;
      return true;
    }
    case DBF_DATE: {
      wxDateTime date;
      if (!GetDate(column, date)) return false;
      value = date;
      return true;
    }
    case DBF_LOGICAL: {
      bool flag = false;
      if (!dbf_get_bool(m_table, column, &flag)) return false;
      value = flag;
      return true;
    }
    default: return false;
  }
}

bool wxDBase::SetValue(const wxVariant& value, unsigned row, unsigned column) {
  if (!m_table || !GotoRecord(row)) return false;
  DbfTableInfo info;
  dbf_get_table_info(m_table, &info);
  if (!info.editable) return false;
  bool set;
  // A date is set from its parts; any other value goes in as text, with null as the empty text.
  if (value.GetType() == "datetime") {
    set = SetDate(column, value.GetDateTime());
  } else {
    std::string bytes;
    set = Encode(value.IsNull() ? wxString() : value.MakeString(), &bytes) &&
          dbf_set_field_text(m_table, column, bytes.c_str());
  }
  // The record is written only when the field was set, so a value that is refused never reaches
  // the file through here.
  return set && dbf_write_record(m_table, row);
}

int wxDBase::Describe(wxArrayString* lines, bool header) {
  wxArrayString built;
  if (!m_table) return 0;
  DbfTableInfo info;
  dbf_get_table_info(m_table, &info);
  if (header) {
    built.Add(wxString::Format(_("Table name:\t%s"), Decode(info.tableName)));
    built.Add(wxString::Format(_("Format:\t%s"), info.formatName));
    built.Add(wxString::Format(_("Memo file:\t%s"), info.hasMemo ? _("Yes") : _("No")));
    built.Add(wxString::Format(_("Record count:\t%d"), static_cast<int>(info.recordCount)));
    built.Add(wxString::Format(_("Modified:\t%s"), info.modified ? _("Yes") : _("No")));
    // The line is left out when lastUpdate is -1 or makes no valid date.
    if (info.lastUpdate != -1) {
      const wxDateTime when(info.lastUpdate);
      if (when.IsValid()) built.Add(wxString::Format(_("Last changed:\t%s"), when.Format("%x")));
    }
    built.Add(wxString::Format(_("Field count:\t%d"), static_cast<int>(info.fieldCount)));
  }
  DbfFieldInfo f;
  // The walk ends at the first index for which no field information comes back.
  for (unsigned i = 0; dbf_get_field_info(m_table, i, &f); ++i) {
    // A length of 10 with 2 decimals shows as "10:2", without decimals as "10".
    const wxString width = f.decimals ? wxString::Format("%u:%u", f.length, f.decimals)
                                      : wxString::Format("%u", f.length);
    built.Add(wxString::Format("%d\t%s:\t%s\t%s", static_cast<int>(i), Decode(f.name),
                               dbf_type_name(f.type), width));
  }
  if (lines)
    for (const wxString& line : built) lines->Add(line);
  return static_cast<int>(built.size());
}

wxDBFModel::wxDBFModel(std::unique_ptr<wxDBase> table) : m_table(std::move(table)) {}

wxDBFModel::~wxDBFModel() = default;

int wxDBFModel::FindColumn(const wxString& name) {
  std::string bytes;
  // A name that cannot be written in the table's encoding matches no field.
  if (!IsOpen() || !m_table->Encode(name, &bytes)) return -1;
  return dbf_find_field(m_table->GetTable(), bytes.c_str());
}

int wxDBFModel::Describe(wxArrayString* lines, bool header) {
  return m_table ? m_table->Describe(lines, header) : 0;
}

bool wxDBFModel::SetDeleted(unsigned row, bool deleted) {
  // The deleted mark belongs to the current record, hence the move to the row first. IsEditable
  // also covers a missing or closed table, so m_table can be used after it.
  if (!IsEditable() || !m_table->GotoRecord(row)) return false;
  return dbf_set_deleted(m_table->GetTable(), deleted);
}

bool wxDBFModel::IsOpen() { return m_table && m_table->IsOpen(); }

bool wxDBFModel::IsEditable() {
  if (!IsOpen()) return false;
  DbfTableInfo info;
  dbf_get_table_info(m_table->GetTable(), &info);
  return info.editable;
}

bool wxDBFModel::AddRow() { return IsEditable() && dbf_append_record(m_table->GetTable()); }

bool wxDBFModel::IsDeleted(unsigned row) {
  return IsOpen() && m_table->GotoRecord(row) && dbf_is_deleted(m_table->GetTable());
}

bool wxDBFModel::GetColumnInfo(unsigned column, DataColumnInfo& info) {
  DbfFieldInfo f;
  if (!IsOpen() || !dbf_get_field_info(m_table->GetTable(), column, &f)) return false;
  info.name = m_table->Decode(f.name);
  info.type = m_table->GetColumnTypeName(column);
  // The field length alone; the decimals show only in Describe.
  info.width = static_cast<int>(f.length);
  return true;
}

bool wxDBFModel::GetValue(wxVariant& value, unsigned row, unsigned column) {
  return IsOpen() && m_table->GetValue(value, row, column);
}

bool wxDBFModel::GetValueAsString(wxString& text, unsigned row, unsigned column) {
  // Cleared first, so no text of an earlier cell remains when the read fails.
  text.clear();
  if (!IsOpen() || !m_table->GotoRecord(row)) return false;
  DbfTable* t = m_table->GetTable();
  const DbfFieldInfo* f = dbf_get_field(t, column);
  if (!f) return false;
  switch (f->type) {
    case DBF_FLOAT: {
      double value = 0;
      // A field that cannot be read as its type leaves the text empty, yet the cell counts as
      // read. GetValue differs: it returns false for the same field.
      if (dbf_get_double(t, column, &value)) text = FormatDouble(value);
      break;
    }
    case DBF_DATE: {
      wxDateTime date;
      // The locale's date format, without the time of day.
      if (m_table->GetDate(column, date)) text = date.Format("%x");
      break;
    }
    case DBF_LOGICAL: {
      bool value = false;
      if (dbf_get_bool(t, column, &value)) text = value ? _("True") : _("False");
      break;
    }
    // Number fields come here too and show the text of the field itself, not a converted value.
    default: m_table->GetFieldText(column, text);
  }
  return true;
}

bool wxDBFModel::SetValue(const wxVariant& value, unsigned row, unsigned column) {
  return IsOpen() && m_table->SetValue(value, row, column);
}

bool wxDBFModel::SetValueFromString(const wxString& text, unsigned row, unsigned column) {
  if (!IsEditable() || !m_table->GotoRecord(row)) return false;
  std::string bytes;
  // The text goes into the field without passing through a variant. The steps stop at the first
  // failure, so the record is written only after the field took the text.
  return m_table->Encode(text, &bytes) &&
         dbf_set_field_text(m_table->GetTable(), column, bytes.c_str()) &&
         dbf_write_record(m_table->GetTable(), row);
}

unsigned wxDBFModel::GetRowCount() {
  if (!IsOpen()) return 0;
  DbfTableInfo info;
  // Asked of the table on each call; the model keeps no count of its own.
  dbf_get_table_info(m_table->GetTable(), &info);
  return info.recordCount;
}

unsigned wxDBFModel::GetColumnCount() {
  if (!IsOpen()) return 0;
  DbfTableInfo info;
  dbf_get_table_info(m_table->GetTable(), &info);
  return info.fieldCount;
}

wxString wxDBFModel::GetTableName() {
  if (!IsOpen()) return wxString();
  DbfTableInfo info;
  dbf_get_table_info(m_table->GetTable(), &info);
  return m_table->Decode(info.tableName);
}
