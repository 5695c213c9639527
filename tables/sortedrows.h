// The rows of a table model in display order: sorted by one column and, in
// the records list, without the deleted rows when they are hidden. The
// order is an array of model row numbers; the model itself is never changed
// or copied. Sorting reads the sort column once (and column 0 for ties)
// into keys that live only while it sorts, then orders the array with a
// stable sort and a comparator object.
#pragma once

#include <vector>

#include "tables/datamodel.h"

class wxDataModelSorted : public wxDataModelBase {
 public:
  // The model is not owned and must outlive this one. Until the first sort
  // every row is shown in model order.
  explicit wxDataModelSorted(wxDataModelBase* model);

  wxDataModelBase* GetModel() const { return m_model; }
  unsigned GetModelRow(unsigned row) const;
  int GetSortColumn() const { return m_column; }
  void SetSortColumn(int column) { m_column = column; }
  bool IsAscending() const { return m_ascending; }
  void SetAscending(bool ascending) { m_ascending = ascending; }

  // Sorts every row of the model.
  virtual void Resort();
  // Sorts the given model rows (every row when null) into the display
  // order.
  void SortRows(const std::vector<unsigned>* rows);

  int FindColumn(const wxString&) override { return -1; }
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
  unsigned GetRowCount() override { return static_cast<unsigned>(m_index.size()); }
  unsigned GetColumnCount() override;
  wxString GetTableName() override { return wxString(); }

 protected:
  wxDataModelBase* m_model;
  std::vector<unsigned> m_index;
  int m_column = 0;
  bool m_ascending = true;
};

// The records list's rows: sorted, and without deleted rows while the
// show-deleted flag is off.
class DatabaseListModel : public wxDataModelSorted {
 public:
  explicit DatabaseListModel(wxDataModelBase* model) : wxDataModelSorted(model) {}
  bool GetShowDeleted() const { return m_showDeleted; }
  void SetShowDeleted(bool show) { m_showDeleted = show; }
  void Resort() override;

 private:
  bool m_showDeleted = true;
};

// Compares two model rows by the column as the sort does (negative, 0,
// positive), ties broken by column 0.
int CompareModelRows(unsigned a, unsigned b, unsigned column, wxDataModelBase& model);
