// The zero-filled file dialog: the new file's path in the path field (with
// its file chooser and known-folders menu) and a size with a unit.
#include <cmath>
#include <memory>

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/filefolderpicker.h"
#include "core/messages.h"
#include "core/smalldialogs.h"
#include "panes/commanddialogs.h"
#include "helpers/dialogbase.h"
#include "helpers/imageutil.h"
#include "helpers/numvalidators.h"
#include "helpers/smallcontrols.h"

namespace {

class CMakeFileZeroDialog : public CPanelDialog {
 public:
  ~CMakeFileZeroDialog() override {
    if (m_panel && m_picker) m_panel->RemoveEventHandler(m_picker.get());
  }

  bool Create(wxWindow* parent) {
    if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(255), wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
      return false;
    SetAppIcon(this);
    m_panel = wxXmlResource::Get()->LoadPanel(this, "panel_mkfile_zero");
    if (!m_panel) return false;
    m_number = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("edit1"));
    m_unit = dynamic_cast<CBytesComboBox*>(m_panel->FindWindow("combo"));
    if (!m_number || !m_unit) return false;
    // A new file: an existing one is replaced only after the field's
    // question, and the dialog stays open on No.
    m_picker.reset(new CFileFolderPicker(m_panel));
    m_picker->m_validator.mode = CFileFolderPicker::MODE_FILE;
    m_picker->m_validator.for_saving = true;
    m_picker->m_value = m_file;
    m_panel->PushEventHandler(m_picker.get());
    m_picker->Attach();
    if (!m_picker->GetCombo()) return false;
    m_unit->FillUnits();
    wxRangeNumberValidator validator(m_number, 0);
    validator.m_minimum = 0;
    validator.m_allowSign = false;
    m_number->SetValidator(validator);
    m_focusId = m_picker->GetCombo()->GetId();
    DoLayout();
    return true;
  }

  wxWindow* GetPanel() override { return m_panel; }

  bool TransferDataToWindow() override {
    if (!CPanelDialog::TransferDataToWindow()) return false;
    m_picker->TransferDataToWindow();
    // The size reads best in the largest unit it fills (2560 bytes are
    // 2.5 KB), with every digit that the bytes need: OK without a change must
    // give back the very size shown, not one rounded to six digits.
    double shown = static_cast<double>(m_size);
    m_unit->SelectUnit(false, shown);
    m_number->ChangeValue(wxString::Format("%.15g", shown));
    return true;
  }

  bool TransferDataFromWindow() override {
    if (!CPanelDialog::TransferDataFromWindow() || !m_picker->TransferDataFromWindow())
      return false;
    double value = 0;
    if (!m_number->GetValue().ToDouble(&value) && !m_number->GetValue().ToCDouble(&value))
      return false;
    m_file = m_picker->m_value;
    const double bytes = std::round(m_unit->ToBytes(value));
    m_size = bytes >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(bytes);
    return true;
  }

  wxString m_file;
  int64_t m_size = 0;

 private:
  wxWindow* m_panel = nullptr;
  std::unique_ptr<CFileFolderPicker> m_picker;
  wxTextCtrl* m_number = nullptr;
  CBytesComboBox* m_unit = nullptr;
};

}  // namespace

bool ShowMakeFileZeroDialog(wxWindow* window, wxString& path, int64_t& size) {
  CMakeFileZeroDialog dialog;
  dialog.m_file = path;
  dialog.m_size = size;
  if (!dialog.Create(window)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.m_file;
  size = dialog.m_size;
  return true;
}
