// The password dialog: one field, or two with a confirmation; the answer
// can be checked against an expected password or by the caller's function,
// and the fifth wrong answer ends the dialog.
#pragma once

#include <wx/panel.h>
#include <wx/string.h>

#include "helpers/dialogbase.h"

class wxTextCtrl;

typedef bool (*PasswordVerify)(const wxString& entered, void* data);

class CPasswordPanel : public wxPanel {
 public:
  void Setup(bool confirm);
  bool TransferDataFromWindow() override;
  bool TransferDataToWindow() override;

  wxString m_expected;
  wxString m_entered;
  wxString m_confirmation;
  PasswordVerify m_verify = nullptr;
  void* m_verifyData = nullptr;
  int GetFailures() const { return m_failures; }

 private:
  void OnShowPassword(wxCommandEvent& event);
  void Refuse(const wxString& message);

  bool m_confirm = true;
  int m_failures = 0;
  wxTextCtrl* m_field0 = nullptr;
  wxTextCtrl* m_field1 = nullptr;
};

class CPasswordDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const wxString& title, bool confirm);
  wxWindow* GetPanel() override { return m_panel; }
  CPasswordPanel* GetPasswordPanel() const { return m_panel; }

 private:
  CPasswordPanel* m_panel = nullptr;
};

// True when the user confirmed an accepted password, which then is in
// password (its value on entry fills the first field). An empty title
// gives "Enter password".
bool PromptPassword(wxWindow* parent, wxString& password, bool confirm, const wxString& title,
                    const wxString& expected, PasswordVerify verify, void* data);
