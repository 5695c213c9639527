// A path field of a settings page: a text field with a "..." button beside
// it that browses for a file or a folder on the disk, and a validator that
// checks the typed path when the page's data is taken.
#pragma once

#include <wx/string.h>

class wxTextCtrl;
class wxWindow;

class CPathField {
 public:
  enum { FILE = 0, FOLDER = 1, ANY = 2 };
  CPathField(int mode, bool allowEmpty) : m_mode(mode), m_allowEmpty(allowEmpty) {}

  // Binds the text field and the browse button (a wxFilePickerButton or a
  // wxDirPickerButton of the page's XRC) to the value; the filter is the
  // file chooser's ("*" when empty).
  bool Attach(wxWindow* page, const char* edit, const char* browse, wxString* value,
              const wxString& filter = wxString());
  // Whether the typed path is checked when the data is taken; unchecked, the
  // text is taken as typed.
  void SetCheck(bool check);
  wxTextCtrl* GetText() const { return m_text; }

 private:
  int m_mode;
  bool m_allowEmpty;
  wxTextCtrl* m_text = nullptr;
};
