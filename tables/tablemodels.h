// The concrete table models over the readers of formats/, the archive
// drivers' member listings and mdbtools' Access tables. Each model owns its
// reader; the stream the reader reads stays its opener's and must outlive
// the model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tables/datamodel.h"

struct CsvTable;
struct DbfTable;
struct MsgFile;
struct vfs_fs;
struct vfs_fs_type;
struct vfs_list_row;
class wxMBConv;
class wxWindow;

class wxCSVModel : public wxDataModel {
 public:
  wxCSVModel(CsvTable* table, const wxString& tableName);
  ~wxCSVModel() override;
  wxString GetModelKindName() const override { return "CSV"; }
  bool IsOpen() override { return m_table != nullptr; }
  bool GetColumnInfo(unsigned column, DataColumnInfo& info) override;
  bool GetValue(wxVariant& value, unsigned row, unsigned column) override;
  bool GetValueAsString(wxString& text, unsigned row, unsigned column) override;
  bool SetValue(const wxVariant&, unsigned, unsigned) override { return false; }
  bool SetValueFromString(const wxString&, unsigned, unsigned) override { return false; }
  unsigned GetRowCount() override;
  unsigned GetColumnCount() override;
  wxString GetTableName() override { return m_name; }
  bool ReadColumn(unsigned column, const ColumnSink& sink) override;

 private:
  CsvTable* m_table;
  wxString m_name;
};

// A message file: one row of "Sender", "Time" and "Text".
class wxSamsungModel : public wxDataModel {
 public:
  explicit wxSamsungModel(MsgFile* file);
  ~wxSamsungModel() override;
  wxString GetModelKindName() const override { return "Samsung"; }
  bool IsOpen() override { return m_file != nullptr; }
  bool GetColumnInfo(unsigned column, DataColumnInfo& info) override;
  bool GetValue(wxVariant& value, unsigned row, unsigned column) override;
  bool GetValueAsString(wxString& text, unsigned row, unsigned column) override;
  bool SetValue(const wxVariant&, unsigned, unsigned) override { return false; }
  bool SetValueFromString(const wxString&, unsigned, unsigned) override { return false; }
  unsigned GetRowCount() override;
  unsigned GetColumnCount() override;

 private:
  MsgFile* m_file;
};

// The member listing of an archive opened by a driver over the stream's
// file: name, size, compressed size, time, method and CRC.
class ArchiveListing {
 public:
  // Null when the driver does not take the file or lists nothing.
  static std::unique_ptr<ArchiveListing> Open(const wxString& path, wxInputStream& stream,
                                              const vfs_fs_type* driver);
  ~ArchiveListing();
  size_t GetCount() const { return m_count; }
  const vfs_list_row* GetEntry(size_t index) const;
  wxString GetRootName() const { return m_name; }

 private:
  ArchiveListing() = default;
  vfs_fs* m_archive = nullptr;
  vfs_list_row* m_rows = nullptr;
  size_t m_count = 0;
  wxString m_name;
};

// The column titles of archive listings, "|"-separated; the translated
// message replaces the built-in text once the translations are loaded.
void LoadArchiveColumnTitles();
wxString GetArchiveColumnTitles();

class wxArchiveModel : public wxDataModel {
 public:
  explicit wxArchiveModel(std::unique_ptr<ArchiveListing> listing);
  ~wxArchiveModel() override;
  wxString GetModelKindName() const override { return "Archive"; }
  bool IsOpen() override { return m_listing != nullptr; }
  bool GetColumnInfo(unsigned column, DataColumnInfo& info) override;
  bool GetValue(wxVariant& value, unsigned row, unsigned column) override;
  bool SetValue(const wxVariant&, unsigned, unsigned) override { return false; }
  bool SetValueFromString(const wxString&, unsigned, unsigned) override { return false; }
  unsigned GetRowCount() override;
  unsigned GetColumnCount() override { return 6; }
  wxString GetTableName() override;

 private:
  std::unique_ptr<ArchiveListing> m_listing;
};

// One open dBase table with typed access and its properties text. Text is
// decoded and encoded with one code page: the OEM one when the table
// converts, else ISO-8859-1 (bytes kept as they are).
class wxDBase {
 public:
  wxDBase();
  ~wxDBase();
  // Opens the table on the stream (kept by the caller); the memo stream,
  // when given, is taken over on success.
  bool Open(wxInputStream& stream, bool editable, bool noConversion,
            std::unique_ptr<wxInputStream> memo, const wxString& tableName);
  void Close();
  bool IsOpen() const { return m_table != nullptr; }
  DbfTable* GetTable() const { return m_table; }
  bool GotoRecord(unsigned row);
  wxString Decode(const std::string& bytes) const;
  bool Encode(const wxString& text, std::string* bytes) const;
  bool GetFieldText(unsigned field, wxString& text);
  bool GetDate(unsigned field, wxDateTime& date);
  bool SetDate(unsigned field, const wxDateTime& date);
  wxString GetColumnTypeName(unsigned column) const;
  bool GetValue(wxVariant& value, unsigned row, unsigned column);
  bool SetValue(const wxVariant& value, unsigned row, unsigned column);
  int Describe(wxArrayString* lines, bool header);

 private:
  DbfTable* m_table = nullptr;
  std::unique_ptr<wxInputStream> m_memo;
  std::unique_ptr<wxMBConv> m_conv;
};

class wxDBFModel : public wxDataModel {
 public:
  explicit wxDBFModel(std::unique_ptr<wxDBase> table);
  ~wxDBFModel() override;
  wxString GetModelKindName() const override { return "dBASE"; }
  int FindColumn(const wxString& name) override;
  int Describe(wxArrayString* lines, bool header) override;
  bool SetDeleted(unsigned row, bool deleted) override;
  bool IsOpen() override;
  bool IsEditable() override;
  bool AddRow() override;
  bool IsDeleted(unsigned row) override;
  bool GetColumnInfo(unsigned column, DataColumnInfo& info) override;
  bool GetValue(wxVariant& value, unsigned row, unsigned column) override;
  bool GetValueAsString(wxString& text, unsigned row, unsigned column) override;
  bool SetValue(const wxVariant& value, unsigned row, unsigned column) override;
  bool SetValueFromString(const wxString& text, unsigned row, unsigned column) override;
  unsigned GetRowCount() override;
  unsigned GetColumnCount() override;
  wxString GetTableName() override;
  wxDBase* GetDBase() const { return m_table.get(); }

 private:
  std::unique_ptr<wxDBase> m_table;
};

// An Access database read through mdbtools: one of its tables is shown,
// chosen after opening. Read-only; tables are opened by name through the
// library, never through SQL text.
class wxADOModel : public wxDataModel {
 public:
  // Null when mdbtools cannot open the file or it has no user table.
  static std::unique_ptr<wxADOModel> Open(const wxString& path);
  ~wxADOModel() override;
  wxString GetModelKindName() const override { return "ADO"; }

  wxArrayString GetTableNames() const { return m_tableNames; }
  // Reads the named table; false when it cannot be read.
  bool OpenTable(const wxString& name);
  bool HasTable() const { return m_open; }
  // 0 failure, 1 a table is open, 2 the user cancelled; with one table no
  // question is asked. The dialog preselects the index chosen last in the
  // run.
  int ChooseTable(wxWindow* parent, const wxString& caption);

  bool GetColumnInfo(unsigned column, DataColumnInfo& info) override;
  bool GetValue(wxVariant& value, unsigned row, unsigned column) override;
  bool GetValueAsString(wxString& text, unsigned row, unsigned column) override;
  bool SetValue(const wxVariant&, unsigned, unsigned) override { return false; }
  bool SetValueFromString(const wxString&, unsigned, unsigned) override { return false; }
  unsigned GetRowCount() override;
  unsigned GetColumnCount() override;
  wxString GetTableName() override { return m_open ? m_tableName : wxString(); }

 private:
  wxADOModel() = default;
  struct Column {
    DataColumnInfo info;
    int mdbType = 0;
  };
  void* m_mdb = nullptr;  // the mdbtools handle
  wxArrayString m_tableNames;
  bool m_open = false;
  wxString m_tableName;
  std::vector<Column> m_columns;
  // The table's cells, row by row (null cells flagged apart).
  std::vector<std::vector<std::string>> m_cells;
  std::vector<std::vector<bool>> m_null;
};

// The type name of an mdbtools column type.
wxString AccessColumnTypeName(int mdbType);
