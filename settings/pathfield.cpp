/*
 * Joins a text field to a path value through a validator, and to its browse button, whichever of
 * the two picker types the page has.
 */
#include "settings/pathfield.h"

#include <algorithm>

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/pickers.h"
#include "helpers/validators.h"

bool CPathField::Attach(wxWindow* page, const char* edit, const char* browse, wxString* value,
                        const wxString& filter) {
  m_text = dynamic_cast<wxTextCtrl*>(page->FindWindow(edit));
  if (!m_text) return false;
  CFileSystemValidator validator(value, m_mode);
  validator.allow_empty = m_allowEmpty;
  // The control keeps its own copy, which is why SetCheck asks the control for the validator.
  m_text->SetValidator(validator);
  wxWindow* button = page->FindWindow(browse);
  if (auto* file = dynamic_cast<wxFilePickerButton*>(button)) {
    if (!filter.empty()) file->m_wildcard = filter;
    file->InitBrowseButton(m_text);
  } else if (auto* folder = dynamic_cast<wxDirPickerButton*>(button)) {
    folder->InitBrowseButton(m_text);
  }
  // The sizer keeps the fitted button whole.
  if (button) {
    wxSize size = button->GetSize();
    // Where the dots are 12 pixels wide, the button gets at least 32.
    size.x = std::max(size.x, button->GetTextExtent("...").x + 20);
    button->SetMinSize(size);
  }
  return true;
}

void CPathField::SetCheck(bool check) {
  if (!m_text) return;
  if (auto* validator = dynamic_cast<CFileSystemValidator*>(m_text->GetValidator()))
    validator->no_check = !check;
}
