// The questions of a running file operation: overwrite an existing file,
// delete an entry, go on after an error.
#pragma once

#include <cstdint>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "filesystem/vfs_types.h"

class wxListCtrl;

struct ConfirmRequest {
  wxString question;
  const vfs_entry* entryA = nullptr;  // the file being copied, or none
  uint32_t layoutA = VFS_LAYOUT_STAT;
  wxString nameA;
  const vfs_entry* entryB = nullptr;  // the file already there (or to delete)
  uint32_t layoutB = VFS_LAYOUT_STAT;
  wxString nameB;
  bool several = false;  // the answers for several files are offered
  int kind = 2;          // the operation kind (4: delete)
};

// The panel "panel_confirm_progress" and its answers.
class CConfirmPanel : public wxPanel {
 public:
  // 0 this file only, 1 overwrite older ones, 2 all.
  int GetAnswerMode() const { return m_mode; }
  void SetupButtons(bool several);

 private:
  void OnButton(wxCommandEvent& event);
  int m_mode = 0;
  friend class CConfirmDialog;
};

class CConfirmDialog : public wxDialog {
 public:
  bool Create(wxWindow* parent, const ConfirmRequest& request);
  CConfirmPanel* GetPanel() const { return m_panel; }
  bool GetAlwaysShow() const;

 private:
  CConfirmPanel* m_panel = nullptr;
};

// wxID_YES for OK or Yes, wxID_NO, or wxID_CANCEL (also when no dialog was
// made); the answer mode of the pressed button goes to mode.
int ShowConfirmDialog(wxWindow* window, const ConfirmRequest& request, int* mode);
// "Failed to open file %s." (index 0) or "Bad file length: %s." (index 1),
// with "Continue ?" when asking; true on OK.
bool AskFileErrorContinue(wxWindow* window, int errorIndex, const wxString& name, bool ask);
