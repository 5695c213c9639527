// The compare dialog: the two files, both editable.
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/smalldialogs.h"
#include "helpers/dialogbase.h"
#include "helpers/imageutil.h"

namespace {

// The paths travel in `m_paths`: the caller fills them before ShowModal, which loads them into the
// fields, and reads them back after OK.
class CDiffDialog : public CPanelDialog {
 public:
  // Must succeed before the dialog is shown, because the transfer methods use both fields without
  // testing them for null.
  bool Create(wxWindow* parent) {
    if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(268), wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
      return false;
    SetAppIcon(this);
    m_panel = wxXmlResource::Get()->LoadPanel(this, "panel_diff");
    if (!m_panel) return false;
    m_fields[0] = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("edit0"));
    m_fields[1] = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("edit1"));
    if (!m_fields[0] || !m_fields[1]) return false;
    DoLayout();
    return true;
  }
  wxWindow* GetPanel() override { return m_panel; }

  bool TransferDataToWindow() override {
    if (!CPanelDialog::TransferDataToWindow()) return false;
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    for (int i = 0; i < 2; ++i) m_fields[i]->ChangeValue(m_paths[i]);
    return true;
  }
  bool TransferDataFromWindow() override {
    if (!CPanelDialog::TransferDataFromWindow()) return false;
    for (int i = 0; i < 2; ++i) {
      // An empty field gets the focus, and the false result keeps the dialog open on OK.
      if (m_fields[i]->GetValue().empty()) {
        m_fields[i]->SetFocus();
        return false;
      }
      m_paths[i] = m_fields[i]->GetValue();
    }
    return true;
  }

  wxString m_paths[2];

 private:
  wxWindow* m_panel = nullptr;
  wxTextCtrl* m_fields[2] = {nullptr, nullptr};
};

}  // namespace

// False means cancelled or not created; `first` and `second` change only after OK.
bool ShowCompareDialog(wxWindow* window, wxString& first, wxString& second) {
  CDiffDialog dialog;
  dialog.m_paths[0] = first;
  dialog.m_paths[1] = second;
  if (!dialog.Create(window)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  first = dialog.m_paths[0];
  second = dialog.m_paths[1];
  return true;
}
