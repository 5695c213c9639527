/*
 * Checks what is typed into text and combo box fields, first key by key, then as a whole text. A
 * key event goes to the OnChar of the most derived class, and a handler that skips it lets the
 * base class's table have it next. Validate tests the finished text against the character filters,
 * and TransferFromWindow copies it out, where the range class also parses it. m_control, m_style
 * and the string behind m_value are the state they share. A control keeps a clone, so a validator
 * must be fully set up before SetValidator.
 */
#include "helpers/numvalidators.h"

#include <cmath>
#include <limits>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "helpers/validators.h"
#include "helpers/winplacement.h"

namespace {

// Looser than the typing rules: both comma and point pass, and the order of characters is not
// looked at, so "1-2" passes too.
bool IsNumericChar(wxUniChar c) {
  return wxIsdigit(c) || c == '+' || c == ',' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// Both control classes derive from wxTextEntry, so the callers need only one code path. Null or a
// window of another class gives null.
wxTextEntry* AsTextEntry(wxWindow* window) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text;
  if (auto* combo = dynamic_cast<wxComboBox*>(window)) return combo;
  return nullptr;
}

}  // namespace

// OnChar is not virtual: the event tables pick the handler, so a derived class with its own key
// rules needs its own table entry.
wxBEGIN_EVENT_TABLE(wxTextValidatorEx, wxTextValidator)
  EVT_CHAR(wxTextValidatorEx::OnChar)
wxEND_EVENT_TABLE()

wxTextValidatorEx::wxTextValidatorEx() : wxTextValidator(wxFILTER_NONE, nullptr) {}

// m_control and m_value are copied as pointers, so a plain copy reads and writes the same string
// as its source.
wxTextValidatorEx::wxTextValidatorEx(const wxTextValidatorEx& other)
    : wxTextValidator(other),
      m_control(other.m_control),
      m_style(other.m_style),
      m_value(other.m_value),
      m_includeList(other.m_includeList),
      m_excludeList(other.m_excludeList) {}

wxWindow* wxTextValidatorEx::GetTextControl() const {
  return AsTextEntry(m_validatorWindow) ? m_validatorWindow : nullptr;
}

// Without a bound string nothing is moved and the transfer still succeeds; it fails only when the
// validator's window is no text or combo box. ChangeValue sends no text event, so filling the
// field does not look like typing.
bool wxTextValidatorEx::TransferToWindow() {
  if (!GetTextControl()) return false;
  if (m_value) {
    if (wxTextEntry* entry = AsTextEntry(m_control)) entry->ChangeValue(*m_value);
  }
  return true;
}

bool wxTextValidatorEx::TransferFromWindow() {
  if (!GetTextControl()) return false;
  if (m_value) {
    if (wxTextEntry* entry = AsTextEntry(m_control)) *m_value = entry->GetValue();
  }
  return true;
}

// Several filters can be set at once and the text must pass each of them; the first broken rule
// gives the message. An empty text has no character to refuse and passes every rule.
wxString wxTextValidatorEx::CheckFilters(const wxString& text) const {
  // Rule by rule over the whole text, in this order.
  static const struct {
    long style;
    const char* message;
  } rules[] = {
      {wxFILTER_ASCII, wxTRANSLATE("'%s' should only contain ASCII characters.")},
      {wxFILTER_ALPHA, wxTRANSLATE("'%s' should only contain alphabetic characters.")},
      {wxFILTER_ALPHANUMERIC,
       wxTRANSLATE("'%s' should only contain alphabetic or numeric characters.")},
      {wxFILTER_NUMERIC, wxTRANSLATE("'%s' should be numeric.")},
  };
  for (const auto& r : rules) {
    if (!(m_style & r.style)) continue;
    for (wxUniChar c : text) {
      const bool bad = r.style == wxFILTER_ASCII          ? !c.IsAscii()
                       : r.style == wxFILTER_ALPHA        ? !wxIsalpha(c)
                       : r.style == wxFILTER_ALPHANUMERIC ? !wxIsalnum(c)
                                                          : !IsNumericChar(c);
      if (bad) return wxString::Format(wxGetTranslation(r.message), text);
    }
  }
  return wxString();
}

bool wxTextValidatorEx::Validate(wxWindow* parent) {
  wxWindow* window = GetTextControl();
  if (!window) return false;
  // A disabled control passes whatever it holds, so a greyed-out field cannot keep a dialog from
  // closing.
  if (!window->IsEnabled() || !m_control) return true;
  const wxString message = CheckFilters(AsTextEntry(m_control)->GetValue());
  if (message.empty()) return true;
  m_control->SetFocus();
  wxMessageBox(message, _("Validation conflict"), wxOK | wxICON_EXCLAMATION, parent);
  return false;
}

// One broken filter is enough to refuse the key, as in CheckFilters, but here the tests look at a
// single key code.
bool wxTextValidatorEx::IsCharRefused(int key) const {
  const wxUniChar c(static_cast<wxUint32>(key));
  return ((m_style & wxFILTER_ASCII) && key > 127) ||
         ((m_style & wxFILTER_ALPHA) && !wxIsalpha(c)) ||
         ((m_style & wxFILTER_ALPHANUMERIC) && !wxIsalnum(c)) ||
         ((m_style & wxFILTER_NUMERIC) && !IsNumericChar(c));
}

void wxTextValidatorEx::OnChar(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Codes below 32 (Backspace, Tab, Enter), Delete (127) and codes above 300, such as the arrow
  // keys, are editing or navigation and must pass. A refused key is not skipped, which keeps it
  // out of the control.
  if (m_validatorWindow && key >= 32 && key <= 300 && key != WXK_DELETE && IsCharRefused(key)) {
    if (!wxValidator::IsSilent()) wxBell();
    return;
  }
  event.Skip();
}

wxBEGIN_EVENT_TABLE(wxNumberValidator, wxTextValidatorEx)
  EVT_CHAR(wxNumberValidator::OnChar)
wxEND_EVENT_TABLE()

wxNumberValidator::wxNumberValidator(wxTextCtrl* text) : m_textCtrl(text) {
  m_style = wxFILTER_NUMERIC;
  // The bound string is the object's own member, so the base class transfers fill m_text.
  m_value = &m_text;
  m_control = text;
  SetWindow(text);
}

wxNumberValidator::wxNumberValidator(wxComboBox* combo) : m_comboBox(combo) {
  m_style = wxFILTER_NUMERIC;
  m_value = &m_text;
  m_control = combo;
  SetWindow(combo);
}

// SetValidator clones through this constructor. The base copy leaves m_value pointing into the
// source object, which may be a local that is soon gone, so it has to be aimed again.
wxNumberValidator::wxNumberValidator(const wxNumberValidator& other)
    : wxTextValidatorEx(other),
      m_allowSign(other.m_allowSign),
      m_allowDecimal(other.m_allowDecimal),
      m_allowExponent(other.m_allowExponent),
      m_textCtrl(other.m_textCtrl),
      m_comboBox(other.m_comboBox),
      m_text(other.m_text) {
  // The copy reads and writes its own text, not the original's.
  m_value = &m_text;
}

wxString wxNumberValidator::GetControlValue() const {
  if (m_textCtrl) return m_textCtrl->GetValue();
  if (m_comboBox) return m_comboBox->GetValue();
  return wxString();
}

// Appends the upper-cased key to out before judging it, so out means something only when the
// result is true. The text tested is the control's content before the key goes in.
bool wxNumberValidator::IsCharOk(wxString& out, int key, long position) const {
  if (position == -1) {
    if (m_textCtrl) position = m_textCtrl->GetInsertionPoint();
    if (m_comboBox) position = m_comboBox->GetInsertionPoint();
  }
  if (!(m_style & wxFILTER_NUMERIC)) return true;
  const wxUniChar c = wxToupper(wxUniChar(static_cast<wxUint32>(key)));
  out += c;
  const int base = GetBase();
  // In a base other than 10 the hexadecimal digits are taken here, so an E counts as a digit there
  // and never reaches the exponent rule.
  if (base == 10 ? (c >= '0' && c <= '9') : wxIsxdigit(c)) return true;
  const wxString text = GetControlValue();
  const wxChar separator = GetDecimalSeparator();
  if (c == '+' || c == '-') {
    if (!m_allowSign) return false;
    if (position == 0) return true;
    // Away from the start a sign is good only right after the exponent letter: in "1E" position 2
    // follows the E and passes, while position 1 follows the 1 and is refused.
    return m_allowExponent && position > 0 && position <= static_cast<long>(text.length()) &&
           wxToupper(text[position - 1]) == 'E';
  }
  if (c == separator) return m_allowDecimal && base == 10 && !text.Contains(wxString(separator));
  if (c == 'E') {
    if (!m_allowExponent || base != 10 || text.Upper().Contains("E")) return false;
    // An exponent needs a number before it, hence "E" becomes "1E" in an empty field.
    if (text.empty()) out.Prepend("1");
    return true;
  }
  return false;
}

void wxNumberValidator::OnChar(wxKeyEvent& event) {
  if (!m_validatorWindow || !(m_style & wxFILTER_NUMERIC)) {
    wxTextValidatorEx::OnChar(event);
    return;
  }
  const int key = event.GetKeyCode();
  if (key < 32 || key == WXK_DELETE || key > 300) {
    event.Skip();
    return;
  }
  wxString out;
  if (IsCharOk(out, key, -1)) {
    // A text control gets the text inserted by hand, as out may differ from the key (upper case,
    // or "1E"). The event is not skipped then, or the character would go in twice. For a combo box
    // the toolkit inserts the key itself.
    if (m_textCtrl) {
      long from = 0, to = 0;
      m_textCtrl->GetSelection(&from, &to);
      m_textCtrl->Replace(from, to, out);
      m_textCtrl->SetInsertionPoint(from + static_cast<long>(out.length()));
    } else {
      event.Skip();
    }
    return;
  }
  if (!wxValidator::IsSilent()) wxBell();
}

// m_value is the number here and hides the base class's string pointer of the same name. Both
// bounds start as NaN, which CheckRange takes as no limit.
wxRangeNumberValidator::wxRangeNumberValidator(wxTextCtrl* text, double value)
    : wxNumberValidator(text),
      m_value(value),
      m_minimum(std::numeric_limits<double>::quiet_NaN()),
      m_maximum(std::numeric_limits<double>::quiet_NaN()) {
  m_text = wxString::Format("%g", value);
}

wxRangeNumberValidator::wxRangeNumberValidator(wxComboBox* combo, double value)
    : wxNumberValidator(combo),
      m_value(value),
      m_minimum(std::numeric_limits<double>::quiet_NaN()),
      m_maximum(std::numeric_limits<double>::quiet_NaN()) {
  m_text = wxString::Format("%g", value);
}

// What appears is m_text, not m_value: assigning m_value after construction does not change the
// field.
bool wxRangeNumberValidator::TransferToWindow() {
  const bool result = wxNumberValidator::TransferToWindow();
  if (wxTextEntry* entry = AsTextEntry(m_control)) entry->ChangeValue(m_text);
  return result;
}

wxString wxRangeNumberValidator::CheckRange(const wxString& text, double* value) const {
  double number = 0;
  const bool hasMin = std::isfinite(m_minimum), hasMax = std::isfinite(m_maximum);
  // The bounds belong to the range: with 1 and 10, "10" passes and "11" does not. The isfinite
  // test refuses texts such as "inf" or "nan", which can parse as doubles. value is written only
  // on success.
  if (text.ToDouble(&number) && std::isfinite(number) && !(hasMin && number < m_minimum) &&
      !(hasMax && number > m_maximum)) {
    if (value) *value = number;
    return wxString();
  }
  if (hasMin && hasMax)
    return wxString::Format(_("Please enter a number between %g and %g"), m_minimum, m_maximum);
  if (hasMax) return wxString::Format(_("Please enter a number less than %g"), m_maximum);
  if (hasMin) return wxString::Format(_("Please enter a number greater than %g"), m_minimum);
  // No bound to name: a text that is no number at all.
  return _("Please enter a number");
}

// On failure m_value keeps the last good number, while m_text already holds the refused text.
bool wxRangeNumberValidator::TransferFromWindow() {
  if (!wxNumberValidator::TransferFromWindow()) return false;
  const wxString message = CheckRange(m_text, &m_value);
  if (message.empty()) return true;
  wxWindow* parent = m_control ? m_control->GetParent() : nullptr;
  wxMessageBox(message, wxTheApp ? wxTheApp->GetAppName() : wxString(), wxOK | wxCENTRE, parent);
  if (m_control) ActivateWindow(m_control);
  return false;
}

// The validator is a local, and SetValidator at the end stores a clone; a field set on the local
// after that call would not reach the control.
void AttachRangeValidator(int value, int minimum, int maximum, wxTextCtrl* text,
                          wxSpinButton* spin) {
  wxRangeNumberValidator validator(text, value);
  validator.m_allowSign = false;
  validator.m_allowDecimal = false;
  validator.m_minimum = minimum;
  validator.m_maximum = maximum;
  if (spin) {
    spin->SetRange(minimum, maximum);
    spin->SetValue(wxMin(wxMax(value, minimum), maximum));
    // The field is the button's buddy: the button steps what the field
    // shows, and follows what is typed into it.
    auto current = [text, spin, minimum, maximum] {
      long number = 0;
      // An empty or unreadable field counts as the button's position. With a range of 1 to 10 a
      // typed 25 counts as 10, so a step down gives 9 and a step up stays at 10.
      if (!text->GetValue().ToLong(&number)) number = spin->GetValue();
      return static_cast<int>(wxMin(wxMax(number, long(minimum)), long(maximum)));
    };
    auto step = [text, current, minimum, maximum](int delta) {
      const int next = wxMin(wxMax(current() + delta, minimum), maximum);
      // ChangeValue raises no wxEVT_TEXT, so a step does not run the text handler below, which
      // would set the button in the middle of its own event.
      text->ChangeValue(wxString::Format("%d", next));
      text->SetInsertionPointEnd();
    };
    spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& event) {
      step(1);
      event.Skip();
    });
    spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& event) {
      step(-1);
      event.Skip();
    });
    text->Bind(wxEVT_TEXT, [spin, current](wxCommandEvent& event) {
      spin->SetValue(current());
      event.Skip();
    });
  }
  text->SetValidator(validator);
}
