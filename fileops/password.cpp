/*
 * Asks for a password in a modal dialog and hands it out once it has been accepted. PromptPassword
 * creates the dialog, puts the starting value and the check into the panel's public members and
 * shows it; the panel copies the value into its fields and, on OK, tests what was typed. A refused
 * answer empties the fields and keeps the dialog open until the failure limit closes it. The
 * members have to be set before ShowModal, because the transfers read them.
 */
#include "fileops/password.h"

#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/module.h"
#include "helpers/imageutil.h"
#include "helpers/menuutil.h"
#include "helpers/messagebox.h"
#include "fileops/xrcchild.h"
#include "helpers/winplacement.h"

namespace {
const int kMaxFailures = 5;
}

void CPasswordPanel::Setup(bool confirm) {
  m_confirm = confirm;
  m_field0 = FindXrcChild<wxTextCtrl>(this, "edit0");
  m_field1 = FindXrcChild<wxTextCtrl>(this, "edit1");
  if (!confirm) {
    for (const char* name : {"static1", "edit1"})
      if (wxWindow* window = FindWindow(name)) window->Hide();
  }
  if (wxWindow* check = FindWindow("password_check"))
    check->Bind(wxEVT_CHECKBOX, &CPasswordPanel::OnShowPassword, this);
}

bool CPasswordPanel::TransferDataToWindow() {
  if (m_field0) m_field0->ChangeValue(m_entered);
  if (m_field1) m_field1->ChangeValue(m_confirm ? m_confirmation : wxString());
  return wxPanel::TransferDataToWindow();
}

void CPasswordPanel::OnShowPassword(wxCommandEvent& event) {
  // Both fields are shown or masked together.
  for (wxTextCtrl* field : {m_field0, m_field1})
    if (field) SetPasswordMode(field, !event.IsChecked());
}

void CPasswordPanel::Refuse(const wxString& message) {
  MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", message);
  for (wxTextCtrl* field : {m_field0, m_field1})
    if (field) field->ChangeValue(wxString());
  if (m_field0) ActivateWindow(m_field0);
}

bool CPasswordPanel::TransferDataFromWindow() {
  if (!wxPanel::TransferDataFromWindow()) return false;
  m_entered = m_field0 ? m_field0->GetValue() : wxString();
  m_confirmation = m_field1 ? m_field1->GetValue() : wxString();
  // Without confirmation the second field still exists, hidden and empty, so null stands in for it
  // here; otherwise this test would refuse every answer.
  for (wxTextCtrl* field : {m_field0, m_confirm ? m_field1 : nullptr}) {
    if (field && field->GetValue().empty()) {
      MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", _("Please type text"));
      field->SetFocus();
      return false;
    }
  }
  if (m_confirm && m_entered != m_confirmation) {
    // A mismatch of the two fields is no wrong answer.
    Refuse(::GetMessageText(18));
    return false;
  }
  // The caller's function, when given, decides alone and m_expected is not looked at. Without one,
  // an empty m_expected accepts whatever was typed.
  bool accepted = m_verify ? m_verify(m_entered, m_verifyData)
                           : (m_expected.empty() || m_expected == m_entered);
  if (accepted) return true;
  // Empty or mismatched fields returned earlier and do not count. The number lasts as long as the
  // panel.
  ++m_failures;
  Refuse(::GetMessageText(17));
  // Ending with wxID_CANCEL makes PromptPassword return false and leave the caller's password as
  // it was.
  if (m_failures >= kMaxFailures) {
    if (wxDialog* dialog = dynamic_cast<wxDialog*>(wxGetTopLevelParent(this)))
      dialog->EndModal(wxID_CANCEL);
  }
  return false;
}

bool CPasswordDialog::Create(wxWindow* parent, const wxString& title, bool confirm) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
    return false;
  m_panel = new CPasswordPanel;
  if (!wxXmlResource::Get()->LoadPanel(m_panel, this, "panel_password")) {
    delete m_panel;
    m_panel = nullptr;
    return false;
  }
  m_panel->Setup(confirm);
  wxIcon icon = MakeUnmaskedIcon(wxArtProvider::GetIcon("password", "wxART_OTHER_C"));
  if (icon.IsOk()) SetIcon(icon);
  DoLayout();
  if (wxWindow* field = m_panel->FindWindow("edit0")) m_focusId = field->GetId();
  return true;
}

bool PromptPassword(wxWindow* parent, wxString& password, bool confirm, const wxString& title,
                    const wxString& expected, PasswordVerify verify, void* data) {
  CPasswordDialog dialog;
  if (!dialog.Create(parent, title.empty() ? ::GetMessageText(276) : title, confirm)) return false;
  CPasswordPanel* panel = dialog.GetPasswordPanel();
  panel->m_expected = expected;
  panel->m_entered = password;
  panel->m_verify = verify;
  panel->m_verifyData = data;
  if (dialog.ShowModal() != wxID_OK) return false;
  password = panel->m_entered;
  return true;
}
