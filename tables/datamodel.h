// The one interface through which the table viewer reaches every table it
// shows (a dBase file, a CSV file, an Access table, a message file, an
// archive listing): rows and columns counted from 0, cells read on demand as
// toolkit variants or texts. The models read their files through the
// readers of formats/ and keep only what those keep (an offset index), so a
// table of millions of rows costs little more than its index.
//
// The writers turn any model into a new dBase, CSV, XML or HTML file; the
// factory opens a file as a model.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/variant.h>

class CFileSystemDir;
class wxFileName;
class wxInputStream;
class wxOutputStream;
struct vfs_context;

// One numbering of table file kinds, shared by the factory and the writers.
enum TableKind {
  TABLE_DBASE = 0,
  TABLE_CSV = 1,
  TABLE_ACCESS = 2,
  TABLE_MESSAGE = 3,
  TABLE_XML = 4,
  TABLE_HTML = 5,
  TABLE_ARCHIVE = 6,
  TABLE_ANY = 8,  // the factory tries 0, 1, 2, 3 and 6
};

// What a model reports for one column: its title, its type ("string",
// "long", "double", "datetime", "bool") and its stored width in characters
// (0 when it has none).
struct DataColumnInfo {
  wxString name;
  wxString type;
  int width = 0;
};

class wxDataModelBase {
 public:
  virtual ~wxDataModelBase() = default;

  virtual int FindColumn(const wxString& name);
  // Appends the properties text to lines (when given); the number of lines.
  virtual int Describe(wxArrayString* lines, bool header);
  virtual bool SetDeleted(unsigned row, bool deleted);
  virtual bool IsOpen() { return true; }
  virtual bool IsEditable() { return false; }
  virtual bool AddRow() { return false; }
  virtual bool IsDeleted(unsigned row);
  virtual bool GetColumnInfo(unsigned column, DataColumnInfo& info) = 0;
  // The cell as a variant; true when read (a failed read leaves it alone).
  virtual bool GetValue(wxVariant& value, unsigned row, unsigned column) = 0;
  virtual bool GetValueAsString(wxString& text, unsigned row, unsigned column);
  virtual bool SetValue(const wxVariant& value, unsigned row, unsigned column) = 0;
  virtual bool SetValueFromString(const wxString& text, unsigned row, unsigned column);
  virtual unsigned GetRowCount() = 0;
  virtual unsigned GetColumnCount() = 0;
  virtual wxString GetTableName() { return wxString(); }

  // One cell as ReadColumn hands it over: whether it was read, and either
  // its value or (from a model over text) its bytes as the file holds
  // them, to be decoded with DecodeTableText.
  struct ColumnCell {
    bool read = false;
    const wxVariant* value = nullptr;
    const std::string* bytes = nullptr;
  };
  // Every row's cell of one column in row order, for sorting and for the
  // writers' measures: the default asks GetValue (typed columns) or
  // GetValueAsString row by row; a model over a file may read it in one
  // pass. False when the walk was cut short.
  typedef std::function<void(unsigned row, const ColumnCell& cell)> ColumnSink;
  virtual bool ReadColumn(unsigned column, const ColumnSink& sink);
};

// The base of every concrete model: the kind name shown in the properties
// and the writers any model can use.
class wxDataModel : public wxDataModelBase {
 public:
  // "dBASE", "CSV", "ADO", "Samsung", "Archive".
  virtual wxString GetModelKindName() const = 0;

  // Writes the model as a file of the kind (0 dBase, 1 and 3 CSV, 4 XML,
  // 5 HTML) at the path: written beside it and put in place only when
  // complete, so a failed write leaves any file of that name as it was.
  // False when it could not be written whole.
  bool SaveTable(int kind, const wxString& path);
  bool WriteTable(int kind, wxOutputStream& stream);
  // RFC 4180 text in UTF-8 with CR LF line ends; separator 0 is the list
  // separator. False when a cell cannot be read or the stream fails.
  bool WriteCsv(wxOutputStream& stream, wxChar separator);
  // A dBase III table; false when a value does not fit its field or a
  // stream fails. A text column holding a value longer than its width
  // becomes a memo column written to the memo stream (none: such a value
  // fails the write); *usedMemo tells whether it was.
  bool WriteDBase(wxOutputStream& stream, wxOutputStream* memo = nullptr, bool* usedMemo = nullptr);
};

bool WriteModelXml(wxDataModelBase& model, wxOutputStream& stream);
bool WriteModelHtml(wxDataModelBase& model, wxOutputStream& stream);

// Opens the file as a model of the kind; null when the extension or the
// content does not fit. The stream stays the caller's and must outlive the
// model; the folder (or null) is where a dBase memo file is looked up.
std::unique_ptr<wxDataModel> CreateDataModel(int kind, wxInputStream& stream, const wxString& path,
                                             const wxFileName& fileName, CFileSystemDir* folder,
                                             vfs_context* context);
// Kind 8 tries 0, 1, 2, 3 and 6 in this order; any other kind is
// CreateDataModel's.
std::unique_ptr<wxDataModel> CreateDataModelAny(int kind, wxInputStream& stream,
                                                const wxString& path, const wxFileName& fileName,
                                                CFileSystemDir* folder, vfs_context* context);

// Text of table files: valid UTF-8 as UTF-8, anything else in the ANSI code
// page, so that what the CSV writer writes (UTF-8) reads back the same.
wxString DecodeTableText(const std::string& bytes);
