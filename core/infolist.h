// The read-only lists of facts: the list control of the properties pages and
// of the information dialog (tab-separated lines, one cell a field, with
// copy all, copy row and copy cell in its context menu), and the dialog that
// shows such lines under a Close button for the tools (system information,
// environment, tasks).
#pragma once

#include <wx/arrstr.h>

#include "helpers/dialogbase.h"
#include "helpers/smallcontrols.h"

class CInfoDialog;

class CInfoListCtrl : public wxCopyListCtrl {
 public:
  CInfoListCtrl() = default;

  // The list takes the size of its rows and the dialog holding it is laid
  // out again.
  void Fit() override;

 protected:
  // A virtual list asks the dialog for its cells.
  wxString OnGetItemText(long item, long column) const override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CInfoListCtrl);
};

// Fills the list from tab-separated lines; with createColumns the columns
// are made for the first line and sized to the texts. An empty list of
// lines leaves the list empty. Returns the number of rows.
size_t FillInfoList(wxListCtrl* list, const wxArrayString& lines, bool createColumns);

// The panel "panel_info": the list (plain or virtual) and a row of the
// Properties and More buttons, which the dialog's users handle or hide.
class CInfoPanel : public wxTransferPanel {
 public:
  CInfoPanel() = default;

  // Keeps "list" or "list_virtual" by the flag (destroying the other), makes
  // the columns (two split 30 to 70 per cent) and fills the rows.
  void Fill(const wxArrayString& lines, bool virtualList);
  wxListView* GetList() const { return m_list; }

  int m_columns = 2;

 private:
  wxListView* m_list = nullptr;
  wxDECLARE_DYNAMIC_CLASS(CInfoPanel);
};

class CInfoDialog : public CPanelDialog {
 public:
  CInfoDialog();

  // Under the application's name: the lines in columns; a width other than
  // -1 becomes the dialog's minimal width.
  bool Create(wxWindow* parent, const wxArrayString& lines, int width, int columns);
  wxWindow* GetPanel() override { return m_panel; }
  CInfoPanel* GetInfoPanel() const { return m_panel; }
  // The first selected row (the focused one outside report view) and, when
  // asked for, its first cell; -1 without one.
  int GetSelectedRow(wxString* text) const;
  // The cells of a virtual list; the users that set m_virtual override it.
  virtual wxString GetItemText(long item, long column) const;

  bool m_virtual = false;

 protected:
  CInfoPanel* m_panel = nullptr;
};

// The description of the running system from the system itself: "Linux"
// with the kernel's release, then the distribution's name from os-release
// (PRETTY_NAME, else NAME and VERSION); osRelease and kernelRelease are read
// from the system when empty.
wxString DescribeRunningSystem(const wxString& osReleaseText = wxString(),
                               const wxString& kernelRelease = wxString());
