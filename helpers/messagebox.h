// The program's own message box: an art-provider icon, the text, an
// optional check box and standard buttons chosen by the toolkit's
// message-box flags (wxOK, wxYES, wxNO, wxCANCEL, wxNO_DEFAULT, wxICON_*).
// Every function returns the toolkit's answer code wxOK, wxYES, wxNO or
// wxCANCEL; Escape always answers wxCANCEL.
#pragma once

#include <cstdarg>

#include <wx/string.h>

#include "helpers/dialogbase.h"

class CMessageBox : public CDialog {
 public:
  // Loads the XRC dialog "messagebox"; check IsOk() before showing.
  CMessageBox(wxWindow* parent, int flags);

  bool IsOk() const { return m_loaded; }
  // Sets the title and makes the box wide enough for a window manager to
  // show it whole beside its title-bar buttons.
  void SetTitleWhole(const wxString& title);

 private:
  void OnCharHook(wxKeyEvent& event);

  bool m_loaded = false;
  wxDECLARE_EVENT_TABLE();
};

// Shows text (already formatted). With a check value the check box carries
// the label and the value, and receives the box's state unless the answer is
// wxCANCEL. The caption is the application's name.
int ShowMessageBox(wxWindow* parent, int flags, bool* check, const wxString& label,
                   const wxString& text);

// printf-style over a va_list: "%s" takes a wide (wchar_t*) text.
int MessageBoxV(wxWindow* parent, int flags, bool* check, const wxString& label,
                const wxString& format, va_list args);

template <typename... Args>
int MessageBoxPrintf(wxWindow* parent, int flags, const wxFormatString& format, Args... args) {
  return ShowMessageBox(parent, flags, nullptr, wxString(), wxString::Format(format, args...));
}

template <typename... Args>
int MessageBoxCheckPrintf(wxWindow* parent, int flags, bool* check, const wxString& label,
                          const wxFormatString& format, Args... args) {
  return ShowMessageBox(parent, flags, check, label, wxString::Format(format, args...));
}
