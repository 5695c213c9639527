/*
 * Shows the selected files in a panel loaded from the XRC resources and asks for OK or Cancel. The
 * dialog loads the panel and hands it the text and count, and the panel's transfer methods move
 * these to the controls and read the check box back. SetSelection has to come before the transfer,
 * which shows what it stored.
 */
#include "panes/fileselectiondialog.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/descriptions.h"
#include "core/messages.h"
#include "helpers/imageutil.h"
#include "helpers/menuutil.h"

wxIMPLEMENT_DYNAMIC_CLASS(CFileSelectionPanel, wxTransferPanel);

// Needs the panel's controls to exist. A hidden box is also forgotten, so both transfers pass it
// over and m_alwaysShow keeps its value.
void CFileSelectionPanel::SetSelection(const wxString& text, int64_t count, bool showCheck) {
  m_text = text;
  m_count = count;
  m_check = dynamic_cast<wxCheckBox*>(FindWindow(wxID_IGNORE));
  if (m_check && !showCheck) {
    m_check->Hide();
    m_check = nullptr;
  }
}

bool CFileSelectionPanel::TransferDataToWindow() {
  if (!wxTransferPanel::TransferDataToWindow()) return false;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow("edit"))) {
    // Shortened in a copy, so m_text keeps the full text.
    wxString shown = m_text;
    ShortenTextForWindow(edit, shown);
    edit->ChangeValue(shown);
    SetTextColourByState(edit);
  }
  // A count of 1 takes message 223; any other, 0 included, takes 224.
  if (auto* label = dynamic_cast<wxStaticText*>(FindWindow("static")))
    label->SetLabel(GetMessageText(m_count == 1 ? 223 : 224) + ":");
  if (m_check) m_check->SetValue(m_alwaysShow != 0);
  Layout();
  return true;
}

bool CFileSelectionPanel::TransferDataFromWindow() {
  if (!wxTransferPanel::TransferDataFromWindow()) return false;
  if (m_check) m_alwaysShow = m_check->GetValue() ? 1 : 0;
  return true;
}

bool CFileSelectionDialog::Create(wxWindow* parent, const wxString& title, const wxString& text,
                                  int64_t count, const wxString& panelName) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
    return false;
  SetAppIcon(this);
  m_panel = dynamic_cast<CFileSelectionPanel*>(
      wxXmlResource::Get()->LoadObject(this, panelName, "wxPanel"));
  // Null when the resource is missing or its object is of another class.
  if (!m_panel) return false;
  m_panel->SetSelection(text, count, false);
  DoLayout();
  return true;
}

// False means Cancel, but also a dialog that could not be built, so the caller does not go ahead
// in either case.
bool ConfirmFileSelection(wxWindow* parent, const wxString& title, const wxString& text,
                          int64_t count) {
  CFileSelectionDialog dialog;
  if (!dialog.Create(parent, title, text, count, "panel_confirm")) return false;
  return dialog.ShowModal() == wxID_OK;
}
