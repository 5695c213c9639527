// A list page whose rows are the entries of a list the page keeps (the
// favourites, the FTP sites, the mounted images): the row checks, removal,
// moves, the two columns sized by per cent and the list read when the page
// is first shown are the same for each.
#pragma once

#include <vector>

#include <wx/config.h>

#include "core/messages.h"
#include "core/module.h"
#include "settings/listpanel.h"

template <class Entry>
class CEntryListPanel : public CListPanel {
 public:
  // headers: the message whose "|"-separated tokens head the two columns;
  // firstPercent: the first column's share of the width. A page that
  // loadsWhenShown reads its list from the program's settings the first
  // time it is shown.
  CEntryListPanel(int headers, int firstPercent, bool loadsWhenShown)
      : m_headers(headers), m_firstPercent(firstPercent), m_loadsWhenShown(loadsWhenShown) {
    m_maxRows = MAX_STORED_ROWS;
  }

  bool FitColumns() {
    if (!m_list) return false;
    const int percent[] = {m_firstPercent, 100 - m_firstPercent};
    m_list->SetColumnWidthsPercent(percent, 2);
    return true;
  }

  void InitList() override {
    CListPanel::InitList();
    if (!m_list) return;
    AddColumns(GetMessageText(m_headers));
    FitColumns();
  }

  bool Show(bool show = true) override {
    const bool result = CListPanel::Show(show);
    if (show && m_loadsWhenShown && !m_loaded && m_list) {
      // The dialog is painted before the list is read.
      if (GetParent()) GetParent()->Update();
      wxOrviskModule* module = GetModule();
      m_loaded = LoadList(module ? module->GetConfig() : nullptr);
      if (m_loaded && GetRowCount() > 0)
        SelectRow(m_selection >= 0 && m_selection < GetRowCount() ? m_selection : 0);
    }
    return result;
  }

  wxString GetCellText(long row, long column) override {
    const Entry* entry = EntryAt(row);
    return entry ? GetEntryCell(*entry, column) : wxString();
  }
  void RemoveItem(long row) override { RemoveListEntry(m_items, row); }
  bool MoveItem(long row, int delta) override { return MoveListEntry(m_items, row, delta); }

  // The entry of the row, null outside the list.
  Entry* EntryAt(long row) {
    return row >= 0 && row < static_cast<long>(m_items.size()) ? &m_items[row] : nullptr;
  }
  const Entry* EntryAt(long row) const {
    return row >= 0 && row < static_cast<long>(m_items.size()) ? &m_items[row] : nullptr;
  }

  std::vector<Entry> m_items;
  // Whether the list has been read (a page that loadsWhenShown).
  bool m_loaded = false;

 protected:
  virtual wxString GetEntryCell(const Entry& entry, long column) = 0;

  // The list shows as many rows as there are entries.
  void ShowEntries() { SetRowCount(static_cast<long>(m_items.size())); }
  void AppendEntry(const Entry& entry) {
    m_items.push_back(entry);
    ShowEntries();
  }

 private:
  int m_headers;
  int m_firstPercent;
  bool m_loadsWhenShown;
};
