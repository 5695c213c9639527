// The keyboard window switcher of the two-pane panel (Ctrl+Tab): a small
// captionless dialog listing the panel's windows, hidden ones greyed, whose
// selection moves with Ctrl+Tab and Ctrl+Shift+Tab while Ctrl is held and
// which closes when Ctrl is released or an entry is double-clicked.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "helpers/smallcontrols.h"

struct SwitchWindowEntry {
  wxString title;
  wxWindow* window = nullptr;
  bool shown = true;
};
typedef std::vector<SwitchWindowEntry> SwitchWindowArray;

class wxSwitchWindowListCtrl : public wxGreyListCtrl {
 public:
  wxSwitchWindowListCtrl() = default;

  void SetEntries(const SwitchWindowArray* entries) { m_entries = entries; }
  void Fill();
  // Moves the selection one row (forward or back), wrapping at both ends.
  void MoveSelection(bool forward);

  wxString OnGetItemText(long item, long column) const override;
  wxItemAttr* OnGetItemAttr(long item) const override;

 protected:
  void OnDoubleClick(wxMouseEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnKeyDown(wxKeyEvent& event);

  const SwitchWindowArray* m_entries = nullptr;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxSwitchWindowListCtrl);
  wxDECLARE_EVENT_TABLE();
};

class wxSwitchWindowDialog : public wxDialog {
 public:
  void Setup(const SwitchWindowArray& entries);
  wxSwitchWindowListCtrl* GetList() const { return m_list; }

 protected:
  void OnNavigationKey(wxNavigationKeyEvent& event);

  wxSwitchWindowListCtrl* m_list = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

// False when the dialog could not be loaded (the index is then unchanged).
bool ShowWindowSwitcher(wxWindow* parent, int& index, const SwitchWindowArray& entries);
