#include <unistd.h>

#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filesystem/vfs_replace.h"
#include "formats/csvtable.h"
#include "formats/dbftable.h"
#include "helpers/encoding.h"
#include "helpers/streamadaptor.h"
#include "tables/tablemodels.h"

namespace {

bool WriteBytes(wxOutputStream& stream, const std::string& bytes) {
  if (bytes.empty()) return true;
  stream.Write(bytes.data(), bytes.size());
  return stream.LastWrite() == bytes.size();
}

std::string Utf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

// The code page byte of a dBase header for the OEM code page, so that other
// readers decode the text as it was written (0: none said).
uint8_t LanguageDriverFor(const wxString& codePage) {
  const wxString page = codePage.Upper();
  if (page == "CP437" || page == "IBM437") return 0x01;
  if (page == "CP850" || page == "IBM850") return 0x02;
  if (page == "CP852" || page == "IBM852") return 0x64;
  if (page == "CP866" || page == "IBM866") return 0x65;
  if (page == "CP865" || page == "IBM865") return 0x66;
  return 0;
}

// The bytes of a text in the OEM code page; a character it lacks becomes
// "_" (for field names, which must be written somehow).
std::string OemName(const wxString& text, const wxMBConv& conv) {
  std::string out;
  for (wxUniChar c : text) {
    const wxString one(c);
    size_t length = 0;
    const wxCharBuffer bytes = conv.cWC2MB(one.wc_str(), one.length(), &length);
    if (bytes.data() && length == 1 && static_cast<unsigned char>(bytes.data()[0]) > 32)
      out += bytes.data()[0];
    else
      out += '_';
  }
  return out;
}

}  // namespace

namespace {

// One file written beside its place and put there when complete.
class CBesideFile {
 public:
  bool Begin(const wxString& path) {
    if (vfs_replace_begin(&m_replace, path.fn_str(), 0644) != 0) return false;
    m_file.Attach(m_replace.fd);
    m_stream.reset(new wxFileOutputStream(m_file));
    return true;
  }
  wxOutputStream& Stream() { return *m_stream; }
  // Puts the file in place when ok (and it was written whole); otherwise
  // the old file stays. True when in place.
  bool Finish(bool ok) {
    ok = ok && m_stream->IsOk();
    m_stream.reset();
    ok = ok && m_file.Flush();
    if (ok && vfs_replace_needs_sync(&m_replace)) ok = fsync(m_replace.fd) == 0;
    m_file.Detach();
    return vfs_replace_finish(&m_replace, ok) == 0 && ok;
  }

 private:
  vfs_replace m_replace;
  wxFile m_file;
  std::unique_ptr<wxFileOutputStream> m_stream;
};

}  // namespace

bool wxDataModel::SaveTable(int kind, const wxString& path) {
  wxBusyCursor busy;
  CBesideFile table;
  if (!table.Begin(path)) return false;
  if (kind != TABLE_DBASE) return table.Finish(WriteTable(kind, table.Stream()));
  // A dBase table may need its memo file beside it: both are written, the
  // memo file put in place first, the table only when that went well.
  wxFileName memoName(path);
  memoName.SetExt(memoName.GetExt() == "DBF" ? "DBT" : "dbt");
  CBesideFile memo;
  if (!memo.Begin(memoName.GetFullPath())) {
    table.Finish(false);
    return false;
  }
  bool usedMemo = false;
  const bool written = WriteDBase(table.Stream(), &memo.Stream(), &usedMemo);
  if (!usedMemo) {
    memo.Finish(false);
    return table.Finish(written);
  }
  if (!memo.Finish(written)) {
    table.Finish(false);
    return false;
  }
  return table.Finish(true);
}

bool wxDataModel::WriteTable(int kind, wxOutputStream& stream) {
  switch (kind) {
    case TABLE_DBASE: return WriteDBase(stream);
    case TABLE_CSV:
    case TABLE_MESSAGE: return WriteCsv(stream, 0);
    case TABLE_XML: return WriteModelXml(*this, stream);
    case TABLE_HTML: return WriteModelHtml(*this, stream);
    default: return false;
  }
}

bool wxDataModel::WriteCsv(wxOutputStream& stream, wxChar separator) {
  const char sep = separator ? static_cast<char>(separator) : csv_list_separator();
  const unsigned columns = GetColumnCount(), rows = GetRowCount();
  std::string chunk;
  for (unsigned c = 0; c < columns; ++c) {
    DataColumnInfo info;
    GetColumnInfo(c, info);
    if (c) chunk += sep;
    chunk += csv_quote_field(Utf8(info.name), sep);
  }
  chunk += "\r\n";
  for (unsigned row = 0; row < rows; ++row) {
    for (unsigned c = 0; c < columns; ++c) {
      // A cell that cannot be read is written empty: the row keeps its
      // columns.
      wxString text;
      if (!GetValueAsString(text, row, c)) text.clear();
      if (c) chunk += sep;
      chunk += csv_quote_field(Utf8(text), sep);
    }
    chunk += "\r\n";
    if (chunk.size() >= 256 * 1024) {
      if (!WriteBytes(stream, chunk)) return false;
      chunk.clear();
    }
  }
  return WriteBytes(stream, chunk) && stream.IsOk();
}

bool wxDataModel::WriteDBase(wxOutputStream& stream, wxOutputStream* memo, bool* usedMemo) {
  const unsigned columns = GetColumnCount(), rows = GetRowCount();
  wxMBConvOEM oem;
  std::vector<DbfFieldInfo> fields(columns);
  bool withMemo = false;
  if (usedMemo) *usedMemo = false;
  std::set<std::string> names;
  for (unsigned c = 0; c < columns; ++c) {
    DataColumnInfo info;
    GetColumnInfo(c, info);
    DbfFieldInfo& f = fields[c];
    if (info.type == "datetime") {
      f.type = DBF_DATE;
      f.length = 8;
    } else if (info.type == "double") {
      // A width that holds any value written in fixed notation.
      f.type = DBF_FLOAT;
      f.length = info.width > 0 && info.width <= 255 ? static_cast<unsigned>(info.width) : 20;
    } else if (info.type == "long") {
      f.type = DBF_NUMBER;
      f.length = info.width > 0 && info.width <= 255 ? static_cast<unsigned>(info.width) : 20;
    } else if (info.type == "bool") {
      f.type = DBF_LOGICAL;
      f.length = 1;
    } else {
      f.type = DBF_CHAR;
      f.length = info.width > 0 ? static_cast<unsigned>(std::min(info.width, 255)) : 80;
      // A text longer than the field goes to the memo file whole.
      size_t longest = 0;
      ReadColumn(c, [&](unsigned, const ColumnCell& cell) {
        if (!cell.read || (cell.value && cell.value->IsNull())) return;
        const wxString text = cell.bytes ? DecodeTableText(*cell.bytes) : cell.value->MakeString();
        size_t length = 0;
        const wxCharBuffer bytes = oem.cWC2MB(text.wc_str(), text.length(), &length);
        longest = std::max(longest, bytes.data() ? length : text.length());
      });
      if (longest > f.length && memo) {
        f.type = DBF_MEMO;
        f.length = 10;
        withMemo = true;
      }
    }
    // Names keep 10 bytes; one that would equal an earlier one after the cut
    // gets a number in its last bytes.
    // dBase names are upper case.
    std::string name = OemName(info.name, oem).substr(0, 10);
    for (char& ch : name)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (name.empty()) name = "FIELD" + std::to_string(c + 1);
    for (unsigned n = 1; names.count(name); ++n) {
      const std::string suffix = "_" + std::to_string(n);
      name = name.substr(0, 10 - suffix.size()) + suffix;
    }
    names.insert(name);
    strncpy(f.name, name.c_str(), 10);
  }
  vfs_io_callbacks io{};
  FillOutputStreamIoCallbacks(&io);
  DbfTable* table = dbf_create(&stream, &io, fields.data(), columns, false,
                               withMemo ? static_cast<wxOutputStream*>(memo) : nullptr,
                               LanguageDriverFor(GetOemCodePage()));
  if (!table) return false;
  if (usedMemo) *usedMemo = withMemo;
  bool ok = true;
  for (unsigned row = 0; ok && row < rows; ++row) {
    ok = dbf_append_record(table);
    for (unsigned c = 0; ok && c < columns; ++c) {
      wxVariant value;
      // A value that cannot be read leaves its field blank.
      if (!GetValue(value, row, c) || value.IsNull()) continue;
      switch (fields[c].type) {
        case DBF_NUMBER: {
          double number = 0;
          long whole = 0;
          if (value.GetType() == "long")
            ok = dbf_set_long(table, c, value.GetLong());
          else if (value.Convert(&number))
            ok = dbf_set_double(table, c, number);
          else if (value.Convert(&whole))
            ok = dbf_set_long(table, c, whole);
          break;
        }
        case DBF_FLOAT: {
          double number = 0;
          if (value.Convert(&number)) ok = dbf_set_double(table, c, number);
          break;
        }
        case DBF_DATE: {
          wxDateTime when;
          if (value.GetType() == "long")
            when = wxDateTime(static_cast<time_t>(value.GetLong()));
          else if (value.GetType() == "datetime")
            when = value.GetDateTime();
          if (when.IsValid()) {
            const wxDateTime::Tm parts = when.GetTm();
            struct tm date = {};
            date.tm_year = parts.year - 1900;
            date.tm_mon = parts.mon;
            date.tm_mday = parts.mday;
            ok = dbf_set_tm(table, c, date, 0);
          }
          break;
        }
        case DBF_LOGICAL: {
          bool flag = false;
          if (value.Convert(&flag)) ok = dbf_set_bool(table, c, flag);
          break;
        }
        default: {
          size_t length = 0;
          const wxString text = value.MakeString();
          const wxCharBuffer bytes =
              text.empty() ? wxCharBuffer("") : oem.cWC2MB(text.wc_str(), text.length(), &length);
          // A character the code page lacks fails the save rather than
          // being lost.
          ok = bytes.data() && dbf_set_field_text(table, c, bytes.data());
        }
      }
    }
    if (ok) ok = dbf_write_record(table, dbf_current_record(table));
  }
  bool flushed = false;
  dbf_close(table, &flushed);
  return ok && flushed && stream.IsOk() && (!withMemo || memo->IsOk());
}
