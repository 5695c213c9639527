// The case dialog: lower or upper case for the selected names.
#include <wx/combobox.h>
#include <wx/valgen.h>

#include "panes/fileselectiondialog.h"
#include "core/messages.h"

namespace {

class CCaseDialog : public CFileSelectionDialog {
 public:
  bool Create(wxWindow* parent, const wxString& text, int64_t count, bool lower) {
    if (!CFileSelectionDialog::Create(parent, GetMessageText(274), text, count, "panel_case"))
      return false;
    m_choice = lower ? 0 : 1;
    auto* combo = dynamic_cast<wxComboBox*>(m_panel->FindWindow("combo"));
    if (!combo) return false;
    // The combo keeps a clone of the validator, but the clone still points at m_choice: the
    // selected index is read from there on opening and written back on OK.
    combo->SetValidator(wxGenericValidator(&m_choice));
    m_focusId = combo->GetId();
    return true;
  }

  int m_choice = 1;  // 0 lower, 1 upper
};

}  // namespace

// The flag is both the starting choice and the answer; a failed build or a cancel leaves it
// unchanged.
bool ShowCaseDialog(wxWindow* parent, const wxString& text, int64_t count, bool& lower) {
  CCaseDialog dialog;
  if (!dialog.Create(parent, text, count, lower)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  lower = dialog.m_choice == 0;
  return true;
}
