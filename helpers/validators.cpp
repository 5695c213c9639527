/*
 * Moves values between dialog controls and the variables bound to them, and refuses input that
 * does not fit. The validators test the control's type at run time, handle the kinds they know and
 * leave the rest to wxGenericValidator. The path check runs after its base class has stored the
 * text, so a refused path is already in the bound string. The number and file-name fields instead
 * share one rule between validating and storing, and a refused text leaves the variable alone.
 * Variables are bound by pointer and not owned, so they must outlive the validators and their
 * clones.
 */
#include "helpers/validators.h"

#include <clocale>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "helpers/stocktext.h"

namespace {

wxString AppCaption() { return wxTheApp ? wxTheApp->GetAppName() : wxString(); }

}  // namespace

wxIMPLEMENT_CLASS(MyGenericValidator, wxGenericValidator);
wxIMPLEMENT_CLASS(CFileSystemValidator, MyGenericValidator);

bool MyGenericValidator::TransferToWindow() {
  if (auto* list = dynamic_cast<wxListCtrl*>(m_validatorWindow)) {
    long row = -1;
    if (m_pInt) {
      row = *m_pInt;
    } else if (m_pString) {
      // Without partial matching the whole label must match; a text not found leaves the row
      // negative and the transfer fails.
      row = list->FindItem(-1, *m_pString, false);
    }
    if (row < 0) return false;
    // An index past the last row selects nothing, yet counts as success.
    if (row < list->GetItemCount())
      list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    return true;
  }
  return wxGenericValidator::TransferToWindow();
}

bool MyGenericValidator::TransferFromWindow() {
  if (auto* combo = dynamic_cast<wxComboBox*>(m_validatorWindow)) {
    if (m_pInt) {
      *m_pInt = combo->GetSelection();
    } else if (m_pString) {
      // A read-only combo box can only hold one of its items; an editable one may hold typed text
      // that is not in the list.
      if (combo->HasFlag(wxCB_READONLY)) {
        *m_pString = combo->GetStringSelection();
      } else {
        *m_pString = combo->GetValue();
      }
    }
    return true;
  }
  if (auto* list = dynamic_cast<wxListCtrl*>(m_validatorWindow)) {
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // With no row selected an index is set to -1 and the transfer succeeds, while a bound string
    // stays unchanged and the transfer fails.
    if (m_pInt) {
      *m_pInt = static_cast<int>(row);
      return true;
    }
    if (m_pString && row >= 0) {
      *m_pString = list->GetItemText(row);
      return true;
    }
    return false;
  }
  return wxGenericValidator::TransferFromWindow();
}

bool PathExistsForMode(const wxString& path, int mode) {
  if (path.empty()) return false;
  if (mode == CFileSystemValidator::MODE_FILE) return wxFileName::FileExists(path);
  // "/data//" is tested as "/data"; the length test keeps a lone "/" from becoming empty. The file
  // test below uses the path as given, slashes included.
  wxString folder = path;
  while (folder.length() > 1 && folder.Last() == '/') folder.RemoveLast();
  if (wxFileName::DirExists(folder)) return true;
  return mode == CFileSystemValidator::MODE_ANY && wxFileName::FileExists(path);
}

bool CFileSystemValidator::TransferFromWindow() {
  if (!MyGenericValidator::TransferFromWindow()) return false;
  // A disabled control or no_check skips only the disk test: the text has been stored by now.
  if (!m_validatorWindow->IsEnabled() || no_check) return true;
  const wxString text = m_pString ? *m_pString : wxString();
  if (allow_empty && text.empty()) return true;
  if (PathExistsForMode(text, mode)) return true;
  const wxString format = GetStockText(mode == MODE_FILE ? 28 : 26);
  // The text is formatted only if it has a place for the path, because an argument without a
  // matching specifier is a format mismatch.
  const wxString message = format.Contains("%s") ? wxString::Format(format, text) : format;
  ShowMessage(m_validatorWindow->GetParent(), message, wxOK | wxICON_ERROR | wxCENTRE);
  m_validatorWindow->SetFocus();
  return false;
}

void CFileSystemValidator::ShowMessage(wxWindow* parent, const wxString& text, int flags) {
  wxMessageBox(text, AppCaption(), flags, parent);
}

wxChar GetDecimalSeparator() {
  const struct lconv* conv = localeconv();
  const char* point = conv ? conv->decimal_point : nullptr;
  // The cast through unsigned char keeps a byte above 127 from turning negative where char is
  // signed.
  return point && *point ? wxChar(static_cast<unsigned char>(*point)) : wxChar('.');
}

bool ParseDecimalText(const wxString& text, bool allowEmpty, double* value) {
  if (text.empty()) {
    if (!allowEmpty) return false;
    if (value) *value = 0;
    return true;
  }
  const wxChar separator = GetDecimalSeparator();
  wxString local = text;
  for (wxString::iterator it = local.begin(); it != local.end(); ++it) {
    if (*it == '.' || *it == ',') *it = separator;
  }
  if (local.Freq(separator) > 1) return false;
  // The whole text must be the number: "1.5x" is refused, not read as 1.5.
  double number = 0;
  if (!local.ToDouble(&number)) return false;
  if (value) *value = number;
  return true;
}

wxGenericValidatorEx::wxGenericValidatorEx(int* index, const wxString* names, size_t count)
    : wxGenericValidator(index), m_radioCount(count) {
  if (count) {
    m_radioNames = new wxString[count];
    for (size_t i = 0; i < count; ++i) m_radioNames[i] = names[i];
  }
}

// The base gets a null string, the cast choosing among its pointer constructors. It therefore has
// nothing to transfer to, and the bound kind must be handled before falling back to it.
wxGenericValidatorEx::wxGenericValidatorEx(float* value)
    : wxGenericValidator(static_cast<wxString*>(nullptr)), m_float(value) {}

wxGenericValidatorEx::wxGenericValidatorEx(double* value)
    : wxGenericValidator(static_cast<wxString*>(nullptr)), m_double(value) {}

wxGenericValidatorEx::wxGenericValidatorEx(wxFileName* fileName)
    : wxGenericValidator(static_cast<wxString*>(nullptr)), m_fileName(fileName) {}

// Clones share the bound variables but need their own array of names, since each destructor
// deletes the one it holds.
wxGenericValidatorEx::wxGenericValidatorEx(const wxGenericValidatorEx& other)
    : wxGenericValidator(other),
      m_allowEmpty(other.m_allowEmpty),
      m_validate(other.m_validate),
      m_fileName(other.m_fileName),
      m_float(other.m_float),
      m_double(other.m_double),
      m_radioCount(other.m_radioCount) {
  if (m_radioCount) {
    m_radioNames = new wxString[m_radioCount];
    for (size_t i = 0; i < m_radioCount; ++i) m_radioNames[i] = other.m_radioNames[i];
  }
}

wxGenericValidatorEx::~wxGenericValidatorEx() { delete[] m_radioNames; }

// A bound file name is tried first, then a number; m_allowEmpty matters only for numbers. With no
// text kind bound it returns true, so Validate passes and TransferFromWindow goes on to the other
// kinds.
bool wxGenericValidatorEx::CheckText(const wxString& text, bool store, bool* handled) {
  *handled = true;
  if (m_fileName) {
    const wxFileName name(text, wxPATH_NATIVE);
    if (!name.IsOk()) return false;
    if (store) *m_fileName = name;
    return true;
  }
  if (m_float || m_double) {
    double number = 0;
    if (!ParseDecimalText(text, m_allowEmpty, &number)) return false;
    if (store) {
      if (m_float) {
        *m_float = static_cast<float>(number);
      } else {
        *m_double = number;
      }
    }
    return true;
  }
  *handled = false;
  return true;
}

bool wxGenericValidatorEx::Validate(wxWindow* parent) {
  auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow);
  if (!m_validate || !text) return true;
  bool handled = false;
  // Checks without storing, so the variable keeps its value if validation fails. Clearing
  // m_validate skips this message, but TransferFromWindow still refuses a bad text.
  if (CheckText(text->GetValue(), false, &handled)) return true;
  wxMessageBox(_("Error"), "Message", wxOK | wxICON_ERROR | wxCENTRE, parent);
  text->SetFocusFromKbd();
  return false;
}

bool wxGenericValidatorEx::TransferToWindow() {
  if (auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow)) {
    if (m_fileName) {
      text->SetValue(m_fileName->GetFullPath());
      return true;
    }
    if (m_float || m_double) {
      // %g rounds to six significant digits, so a float 0.1 widened to double shows as 0.1 and not
      // as 0.100000001.
      text->SetValue(wxString::Format("%g", m_float ? double(*m_float) : *m_double));
      return true;
    }
  }
  // One validator on a single button serves the whole group: the others are looked up by name from
  // its parent, and names that find no radio button are skipped.
  if (dynamic_cast<wxRadioButton*>(m_validatorWindow) && m_radioCount && m_pInt) {
    wxWindow* parent = m_validatorWindow->GetParent();
    for (size_t i = 0; i < m_radioCount; ++i) {
      if (auto* radio = dynamic_cast<wxRadioButton*>(parent->FindWindow(m_radioNames[i])))
        radio->SetValue(static_cast<int>(i) == *m_pInt);
    }
    return true;
  }
  return wxGenericValidator::TransferToWindow();
}

bool wxGenericValidatorEx::TransferFromWindow() {
  if (auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow)) {
    bool handled = false;
    const bool ok = CheckText(text->GetValue(), true, &handled);
    if (handled) return ok;
  }
  if (dynamic_cast<wxRadioButton*>(m_validatorWindow) && m_radioCount && m_pInt) {
    wxWindow* parent = m_validatorWindow->GetParent();
    for (size_t i = 0; i < m_radioCount; ++i) {
      auto* radio = dynamic_cast<wxRadioButton*>(parent->FindWindow(m_radioNames[i]));
      // The first checked button in the order of the names gives the index, so the third name
      // stores 2. If none is checked, the index keeps its value and the transfer still succeeds.
      if (radio && radio->GetValue()) {
        *m_pInt = static_cast<int>(i);
        break;
      }
    }
    return true;
  }
  return wxGenericValidator::TransferFromWindow();
}
