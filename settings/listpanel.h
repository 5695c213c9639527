// The base of the four list pages (favourites, FTP sites, mounted images,
// user menu): a page of the options dialog that is also the body of a
// stand-alone list dialog. The page keeps its entries; the list control is
// virtual and asks the page for its cells.
#pragma once

#include <utility>

#include <wx/arrstr.h>
#include <wx/listctrl.h>

#include "helpers/dialogbase.h"
#include "helpers/docview.h"
#include "helpers/settingspage.h"

class wxConfigBase;
class CListPanel;

// The list of a list page.
class CListPanelCtrl : public wxListCtrl {
 public:
  CListPanelCtrl() = default;

  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  // Sizes the columns by per cent of the client width, leaving room for a
  // vertical scroll bar.
  void SetColumnWidthsPercent(const int* percent, int count);

  CListPanel* m_owner = nullptr;

 protected:
  void OnItemActivated(wxListEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(CListPanelCtrl);
  wxDECLARE_EVENT_TABLE();
};

// What the pages do with their own entries on Remove and Move: the row, or
// every entry when the row is negative, goes; a move swaps the row with its
// neighbour and is false when that would leave the list.
template <class Entries>
void RemoveListEntry(Entries& entries, long row) {
  if (row < 0)
    entries.clear();
  else if (row < static_cast<long>(entries.size()))
    entries.erase(entries.begin() + row);
}

template <class Entries>
bool MoveListEntry(Entries& entries, long row, int delta) {
  const long other = row + delta;
  if (row < 0 || row >= static_cast<long>(entries.size()) || other < 0 ||
      other >= static_cast<long>(entries.size()))
    return false;
  std::swap(entries[row], entries[other]);
  return true;
}

class CListPanel : public CConfigPanel, public wxReadonlyClass {
 public:
  // Lists are stored with one letter per entry ('a' to 'z').
  enum { MAX_STORED_ROWS = 26 };

  CListPanel();

  bool Show(bool show = true) override;

  virtual void InitList();
  virtual bool LoadList(wxConfigBase* config);
  virtual bool SaveList(wxConfigBase* config);
  virtual wxString GetCellText(long row, long column) = 0;
  virtual int GetItemImage(long row);
  virtual bool AddItem() = 0;
  virtual bool EditItem(long row) = 0;
  virtual void RemoveItem(long row) = 0;
  virtual bool MoveItem(long row, int delta) = 0;

  CListPanelCtrl* GetList() const { return m_list; }
  // The first selected row, -1 when none.
  long GetSelectedRow() const;
  long GetRowCount() const;
  // The row becomes the selected and focused one, scrolled into view.
  void SelectRow(long row);
  void SetRowCount(long count);
  // Adds the columns (headers the tokens of the "|"-separated text).
  void AddColumns(const wxString& headers);
  int GetSelection() const { return m_selection; }
  void SetSelection(int row) { m_selection = row; }

  int m_editCommand;
  int m_maxRows = -1;

 protected:
  void OnAdd(wxCommandEvent& event);
  void OnRemove(wxCommandEvent& event);
  void OnClear(wxCommandEvent& event);
  void OnMove(wxCommandEvent& event);
  void OnEdit(wxCommandEvent& event);
  void OnUpdateAdd(wxUpdateUIEvent& event);
  void OnUpdateRowCommand(wxUpdateUIEvent& event);
  void OnUpdateClear(wxUpdateUIEvent& event);
  void OnUpdateUp(wxUpdateUIEvent& event);
  void OnUpdateDown(wxUpdateUIEvent& event);

  CListPanelCtrl* m_list = nullptr;
  int m_selection = 0;

 private:
  wxDECLARE_EVENT_TABLE();
};

// A dialog that shows one list page with an action button beside OK and
// Cancel.
class CListDialog : public CPanelDialog {
 public:
  explicit CListDialog(const wxString& actionLabel);

  bool Create(wxWindow* parent, const wxString& title, const wxString& panelName);
  bool Show(bool show = true) override;
  wxWindow* GetPanel() override { return m_page; }
  CListPanel* GetPage() const { return m_page; }

  virtual void Apply() = 0;

 protected:
  void CreateButtons();
  void OnApply(wxCommandEvent& event);
  void OnUpdateApply(wxUpdateUIEvent& event);
  void OnUpdateOk(wxUpdateUIEvent& event);

  wxString m_labels;
  CListPanel* m_page = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The list form of the settings store: "MRUList" holds one letter per
// entry. The letters of n entries.
wxString MakeListLetters(size_t count);
