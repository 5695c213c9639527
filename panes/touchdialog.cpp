// The touch dialog: a date picker and a time field over the selection.
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "panes/fileselectiondialog.h"
#include "core/coreutils.h"
#include "core/messages.h"
#include "helpers/messagebox.h"

namespace {

// Lets the user edit one timestamp as a separate date and time. Create finds the controls in the
// loaded panel and keeps the starting value, which TransferDataToWindow puts into them. On
// acceptance TransferDataFromWindow has CheckTouchTime turn both fields into seconds, and
// ShowTouchDialog hands these to its caller.
class CTouchDialog : public CFileSelectionDialog {
 public:
  bool Create(wxWindow* parent, const wxString& text, int64_t count, int64_t time) {
    if (!CFileSelectionDialog::Create(parent, GetMessageText(273), text, count, "panel_touch"))
      return false;
    m_date = dynamic_cast<wxDatePickerCtrl*>(m_panel->FindWindow("date"));
    m_time = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("time"));
    for (const char* name : {"static0", "check2"})
      if (wxWindow* window = m_panel->FindWindow(name)) window->Hide();
    m_value = wxDateTime(static_cast<time_t>(time));
    if (m_time) m_focusId = m_time->GetId();
    Layout();
    Fit();
    // The transfer methods use both pointers unchecked, so a panel lacking either control must
    // fail here.
    return m_date && m_time;
  }

  bool TransferDataToWindow() override {
    if (!CFileSelectionDialog::TransferDataToWindow()) return false;
    m_date->SetValue(m_value);
    m_time->ChangeValue(m_value.Format("%X"));
    return true;
  }

  bool TransferDataFromWindow() override {
    if (!CFileSelectionDialog::TransferDataFromWindow()) return false;
    int64_t seconds = 0;
    const wxString problem = CheckTouchTime(m_date->GetValue(), m_time->GetValue(), &seconds);
    // A non-empty result is the message to show; returning false keeps the dialog open and leaves
    // m_seconds as it was.
    if (!problem.empty()) {
      MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", problem);
      return false;
    }
    m_seconds = seconds;
    return true;
  }

  int64_t m_seconds = -1;

 private:
  wxDatePickerCtrl* m_date = nullptr;
  wxTextCtrl* m_time = nullptr;
  wxDateTime m_value;
};

}  // namespace

// On entry time is the value to start from; it is overwritten only after OK, so cancelling or a
// failed Create leaves it unchanged.
bool ShowTouchDialog(wxWindow* parent, const wxString& text, int64_t count, int64_t& time) {
  CTouchDialog dialog;
  if (!dialog.Create(parent, text, count, time)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  time = dialog.m_seconds;
  return true;
}
