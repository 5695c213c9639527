// The small dialogs that ask one question about the selected files before a
// pane command acts: the selection (one name or a summary) above the
// question's fields. Each is a panel of the XRC resources ("panel_confirm",
// "panel_touch", "panel_case", "panel_length") hosted by a panel dialog; the
// entry functions copy their answers back only on OK.
#pragma once

#include <cstdint>

#include <wx/datetime.h>

#include "helpers/dialogbase.h"

class wxCheckBox;

// The panel showing the selection: "File:" or "Files:" and the text.
class CFileSelectionPanel : public wxTransferPanel {
 public:
  CFileSelectionPanel() = default;

  // Stores the text and count; with showCheck the panel's "Always show this
  // dialog" box (wxID_IGNORE) shows the flag, otherwise it is hidden.
  void SetSelection(const wxString& text, int64_t count, bool showCheck);
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  wxString m_text;
  int64_t m_count = 0;
  int m_alwaysShow = 1;

 private:
  wxCheckBox* m_check = nullptr;
  wxDECLARE_DYNAMIC_CLASS(CFileSelectionPanel);
};

class CFileSelectionDialog : public CPanelDialog {
 public:
  CFileSelectionDialog() = default;

  // The dialog with the application's icon around the named panel, showing
  // the selection; false when the panel cannot be loaded.
  bool Create(wxWindow* parent, const wxString& title, const wxString& text, int64_t count,
              const wxString& panelName);
  wxWindow* GetPanel() override { return m_panel; }
  CFileSelectionPanel* GetSelectionPanel() const { return m_panel; }

 protected:
  CFileSelectionPanel* m_panel = nullptr;
};

// OK or Cancel over the selection.
bool ConfirmFileSelection(wxWindow* parent, const wxString& title, const wxString& text,
                          int64_t count);
// The new time of "touch" in seconds since 1970 (UTC). A date and time
// outside what the file systems hold (before 1970, from 2038-01-19 03:14:07
// UTC on) is refused in the dialog, which stays open: the answer is always
// a time that can be set.
bool ShowTouchDialog(wxWindow* parent, const wxString& text, int64_t count, int64_t& time);
// Upper or lower case for the names.
bool ShowCaseDialog(wxWindow* parent, const wxString& text, int64_t count, bool& lower);
// The new length in bytes: a number times the chosen unit (bytes to TB).
bool ShowLengthDialog(wxWindow* parent, const wxString& text, int64_t count, int64_t& length);
