// The length dialog: a number and a unit from bytes to TB.
#include <cmath>

#include <wx/textctrl.h>

#include "panes/fileselectiondialog.h"
#include "core/messages.h"
#include "helpers/numvalidators.h"
#include "helpers/smallcontrols.h"

namespace {

class CLengthDialog : public CFileSelectionDialog {
 public:
  bool Create(wxWindow* parent, const wxString& text, int64_t count, int64_t length) {
    if (!CFileSelectionDialog::Create(parent, GetMessageText(275), text, count, "panel_length"))
      return false;
    m_length = static_cast<double>(length);
    m_unit = dynamic_cast<CBytesComboBox*>(m_panel->FindWindow("combo"));
    m_number = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("edit1"));
    // Both transfer methods use these pointers unchecked, so a panel that lacks either control, or
    // has another type under its name, must fail here.
    if (!m_unit || !m_number) return false;
    m_unit->FillUnits();
    m_unit->SetSelection(0);
    wxRangeNumberValidator validator(m_number, 0);
    validator.m_minimum = 0;
    validator.m_allowSign = false;
    validator.m_allowDecimal = true;
    m_number->SetValidator(validator);
    m_focusId = m_number->GetId();
    return true;
  }

  bool TransferDataToWindow() override {
    if (!CFileSelectionDialog::TransferDataToWindow()) return false;
    m_number->ChangeValue(wxString::Format("%.0f", std::round(m_length)));
    return true;
  }

  bool TransferDataFromWindow() override {
    if (!CFileSelectionDialog::TransferDataFromWindow()) return false;
    double value = 0;
    // ToCDouble reads a decimal point whatever the locale. Unreadable or negative text returns
    // false and leaves m_length as it was.
    if (!m_number->GetValue().ToCDouble(&value) || value < 0) return false;
    m_length = m_unit->ToBytes(value);
    return true;
  }

  double m_length = 0;

 private:
  CBytesComboBox* m_unit = nullptr;
  wxTextCtrl* m_number = nullptr;
};

}  // namespace

// length is written after OK alone; a cancelled dialog or a failed Create leaves it untouched. The
// bound is tested before the cast because converting a double outside the range of int64_t is
// undefined: 9.2e18 lies just below 2^63, about 9.223e18. Below it a fraction is cut off, so
// 1536.7 gives 1536.
bool ShowLengthDialog(wxWindow* parent, const wxString& text, int64_t count, int64_t& length) {
  CLengthDialog dialog;
  if (!dialog.Create(parent, text, count, length)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  // Far beyond what any file can be: the largest 64-bit length.
  length = dialog.m_length >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(dialog.m_length);
  return true;
}
