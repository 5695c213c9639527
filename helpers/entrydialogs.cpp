/*
 * Builds small modal entry dialogs and runs the front ends that read a text or a number from them.
 * Both combo dialogs get their controls from BuildComboEntry and close on OK through EndIfValid,
 * so a rejected entry keeps them open. The entry comes back through the validator on the combo
 * box, which has to be attached before ShowModal. The front ends set their limits before the
 * dialog is shown, hand the result back after OK and return false on Cancel.
 */
#include "helpers/entrydialogs.h"

#include <cmath>
#include <climits>

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include "helpers/configlist.h"
#include "helpers/imageutil.h"
#include "helpers/numvalidators.h"
#include "helpers/validators.h"

namespace {

// Style bits meant for the dialog and its buttons. BuildComboEntry masks them out, because the
// combo box would take the same bit values for control styles.
const long kDialogBits = wxOK | wxCANCEL | wxCENTRE;
// The id the toolkit gives the entry field of its text entry dialog.
const int wxID_TEXT = 3000;

// The message, the combo box and the buttons of both combo entry dialogs;
// `withLine` puts an explicit separator above plain buttons, otherwise the
// toolkit's separated button sizer is used.
wxComboBox* BuildComboEntry(wxDialog* dialog, const wxString& message, const wxString& value,
                            long style, int id, bool withLine) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(dialog->CreateTextSizer(message), 0, wxALL, 10);
  // With the default style wxOK | wxCANCEL | wxCENTRE the mask leaves 0; an extra bit such as
  // wxTE_PROCESS_TAB passes through to the control.
  auto* combo = new wxComboBox(dialog, id, value, wxDefaultPosition, wxSize(300, -1), 0, nullptr,
                               style & ~kDialogBits, wxDefaultValidator, "comboBox");
  top->Add(combo, 0, wxEXPAND | wxLEFT | wxRIGHT, 15);
  if (withLine) {
    top->Add(new wxStaticLine(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                              "staticLine"),
             0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    if (wxSizer* buttons = dialog->CreateButtonSizer(style & (wxOK | wxCANCEL)))
      top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  } else if (wxSizer* buttons = dialog->CreateSeparatedButtonSizer(style & (wxOK | wxCANCEL))) {
    top->Add(buttons, 0, wxALL | wxEXPAND, 10);
  }
  // The sizer must be complete before the dialog is fitted to it, and the size settled before
  // centring, since Centre works from the current size.
  dialog->SetSizer(top);
  top->SetSizeHints(dialog);
  top->Fit(dialog);
  if (style & wxCENTRE) dialog->Centre(wxBOTH);
  return combo;
}

// Validate asks the validators of the child controls, then TransferDataFromWindow lets them store
// the entry. If either step fails the dialog stays open, so wxID_OK from ShowModal means the entry
// was accepted and stored.
void EndIfValid(wxDialog* dialog) {
  if (dialog->Validate() && dialog->TransferDataFromWindow()) dialog->EndModal(wxID_OK);
}

// Empty when there is no application object, so a null wxTheApp is not followed.
wxString AppCaption() { return wxTheApp ? wxTheApp->GetAppName() : wxString(); }

}  // namespace

// The OK handler does not skip the event, so EndIfValid alone decides whether OK closes the
// dialog; Cancel is left to wxDialog.
wxBEGIN_EVENT_TABLE(wxTextEntryDialogEx, wxDialog)
  EVT_BUTTON(wxID_OK, wxTextEntryDialogEx::OnOK)
wxEND_EVENT_TABLE()

wxIMPLEMENT_CLASS(wxTextEntryDialogEx, wxDialog);

// The validator keeps the address of m_value: it fills the control from there when the dialog
// opens and writes the entry back on OK. m_value must therefore hold the initial text and live as
// long as the dialog is in use.
wxTextEntryDialogEx::wxTextEntryDialogEx(wxWindow* parent, const wxString& message,
                                         const wxString& caption, const wxString& value, long style,
                                         const wxPoint& position)
    : wxDialog(parent, wxID_ANY, caption, position, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      m_value(value),
      m_dialogStyle(style) {
  wxBusyCursor busy;
  m_combo = BuildComboEntry(this, message, value, style, wxID_TEXT, false);
  m_combo->SetValidator(wxTextValidator(wxFILTER_NONE, &m_value));
  m_combo->SetFocus();
}

// Replaces the validator bound to m_value. From then on GetValue follows the field only if the new
// validator also writes to m_value, which is why GetNumberFromUser takes its result from the
// validator.
void wxTextEntryDialogEx::SetTextValidator(const wxValidator& validator) {
  m_combo->SetValidator(validator);
}

void wxTextEntryDialogEx::OnOK(wxCommandEvent&) { EndIfValid(this); }

wxBEGIN_EVENT_TABLE(wxComboEntryDialog, wxDialog)
  EVT_BUTTON(wxID_OK, wxComboEntryDialog::OnOK)
wxEND_EVENT_TABLE()

wxIMPLEMENT_CLASS(wxComboEntryDialog, wxDialog);

wxComboEntryDialog::wxComboEntryDialog(wxWindow* parent, const wxString& message,
                                       const wxString& caption, const wxString& value, long style,
                                       const wxPoint& position)
    : wxDialog(parent, wxID_ANY, caption, position, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      m_value(value),
      m_dialogStyle(style) {
  wxBusyCursor busy;
  m_combo = BuildComboEntry(this, message, value, style, XRCID("combobox"), true);
  m_combo->SetValidator(MyGenericValidator(&m_value));
  // Selecting the whole text lets the first key typed replace the proposed value.
  m_combo->SelectAll();
  m_combo->SetFocus();
  Centre(wxBOTH);
}

// The separator moves ahead of save and maximum in the call. bool, int and wxChar convert to one
// another silently, so a swapped argument could compile unnoticed.
bool wxComboEntryDialog::TransferHistory(wxConfigBase* config, const wxString& key, bool save,
                                         int maximum, wxChar separator) {
  return TransferComboHistory(config, key, m_combo, separator, save, maximum);
}

void wxComboEntryDialog::OnOK(wxCommandEvent&) { EndIfValid(this); }

// Each message holds one %d, filled with the limit that was missed; a replacement text must keep
// that single integer placeholder.
wxMyTextEntryDialog::wxMyTextEntryDialog(wxWindow* parent, const wxString& message,
                                         const wxString& caption, const wxString& value, long style,
                                         const wxPoint& position)
    : wxTextEntryDialog(parent, message, caption, value, style, position),
      m_minMessage(_("Please enter at least %d characters")),
      m_maxMessage(_("Please enter no more than %d characters")) {
  if (style & wxCENTRE) Centre(wxBOTH);
}

// The base transfer runs first so that GetValue returns the current entry. Both limits are
// inclusive: with 3 and 8, a text of 2 characters gets the minimum message, 3 to 8 pass and 9 gets
// the maximum message. Returning false keeps the dialog open for a correction.
bool wxMyTextEntryDialog::TransferDataFromWindow() {
  if (!wxTextEntryDialog::TransferDataFromWindow()) return false;
  const int length = static_cast<int>(GetValue().length());
  wxString message;
  if (m_minLength != -1 && length < m_minLength) {
    message = wxString::Format(m_minMessage, m_minLength);
  } else if (m_maxLength != -1 && length > m_maxLength) {
    message = wxString::Format(m_maxMessage, m_maxLength);
  }
  if (message.empty()) return true;
  wxMessageBox(message, AppCaption(), wxOK | wxICON_ERROR | wxCENTRE, this);
  return false;
}

bool GetTextFromUserEx(const wxString& message, wxString& value, int minimum, int maximum,
                       wxWindow* parent, const wxString& caption, const wxIcon& icon) {
  wxMyTextEntryDialog dialog(parent, message, caption, value,
                             wxOK | wxCANCEL | wxCENTRE | wxTE_PROCESS_TAB);
  if (icon.IsOk()) {
    dialog.SetIcon(icon);
  } else {
    SetAppIcon(&dialog);
  }
  // The limits are read only when OK is pressed, so setting them after construction but before
  // ShowModal is in time.
  dialog.m_minLength = minimum;
  dialog.m_maxLength = maximum;
  if (dialog.ShowModal() != wxID_OK) return false;
  value = dialog.GetValue();
  return true;
}

bool GetNumberFromUser(const wxString& message, double& value, double minimum, double maximum,
                       wxWindow* parent, const wxString& caption, int x, int y, bool centre,
                       bool allowDecimals, const wxArrayString* history) {
  const wxString initial = wxString::Format("%g", value);
  const long style = wxOK | wxCANCEL | (centre ? wxCENTRE : 0);
  const wxPoint position(x, y);
  auto setup = [&](wxRangeNumberValidator& validator) {
    validator.m_allowDecimal = allowDecimals;
    // A range with one end at 0 still counts: 0 to 10 and -5 to 0 both set the two limits.
    if (minimum != 0 || maximum != 0) {
      validator.m_minimum = minimum;
      validator.m_maximum = maximum;
    }
  };
  auto result = [&](wxWindow* control) {
    // SetValidator stores a clone, so the local validator never receives the entry. The number has
    // to be read from the control's own validator while the dialog still exists.
    auto* held = dynamic_cast<wxRangeNumberValidator*>(control->GetValidator());
    if (!held) return false;
    value = held->m_value;
    return true;
  };
  if (history) {
    wxTextEntryDialogEx dialog(parent, message, caption, initial, style, position);
    wxComboBox* combo = dialog.GetComboBox();
    for (const wxString& item : *history) combo->Append(item);
    wxRangeNumberValidator validator(combo, value);
    setup(validator);
    dialog.SetTextValidator(validator);
    const int found = combo->FindString(initial, true);
    if (found != wxNOT_FOUND) combo->SetSelection(found);
    if (dialog.ShowModal() != wxID_OK) return false;
    return result(combo);
  }
  wxTextEntryDialog dialog(parent, message, caption, initial, style, position);
  // The toolkit's dialog keeps its field to itself, so it is looked up by id; if no text control
  // is found, the function gives up before showing anything.
  auto* text = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(wxID_TEXT));
  if (!text) return false;
  wxRangeNumberValidator validator(text, value);
  setup(validator);
  dialog.SetTextValidator(validator);
  if (dialog.ShowModal() != wxID_OK) return false;
  return result(text);
}

bool GetDoubleFromUser(const wxString& message, double& value, double minimum, double maximum,
                       wxWindow* parent, const wxString& caption, int x, int y, bool centre,
                       const wxArrayString* history) {
  return GetNumberFromUser(message, value, minimum, maximum, parent, caption, x, y, centre, true,
                           history);
}

bool GetIntegerFromUser(const wxString& message, int& value, int minimum, int maximum,
                        wxWindow* parent, const wxString& caption, int x, int y, bool centre) {
  double number = value;
  if (!GetNumberFromUser(message, number, minimum, maximum, parent, caption, x, y, centre, false,
                         nullptr))
    return false;
  // An unbounded field may hold more than an int: keep within its range.
  const double rounded = std::round(number);
  // Converting a double outside the range of int is undefined, so the limits are tested before the
  // cast: 3000000000 gives INT_MAX, while 2.5, already rounded to 3, is simply cast.
  value = rounded >= INT_MAX ? INT_MAX : rounded <= INT_MIN ? INT_MIN : static_cast<int>(rounded);
  return true;
}
