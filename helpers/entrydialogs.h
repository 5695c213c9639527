// Small modal dialogs asking for one line of input: a message, one entry
// field (a text field, or a combo box with a drop-down history), a separator
// and OK and Cancel; and the front ends that ask for a text of limited
// length or for a number in a range.
#pragma once

#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/textdlg.h>

class wxComboBox;
class wxConfigBase;

// The toolkit's text entry dialog with a combo box in place of the text
// field.
class wxTextEntryDialogEx : public wxDialog {
 public:
  wxTextEntryDialogEx(wxWindow* parent, const wxString& message, const wxString& caption,
                      const wxString& value = wxString(), long style = wxOK | wxCANCEL | wxCENTRE,
                      const wxPoint& position = wxDefaultPosition);

  // Attaches a copy of the validator to the combo box.
  void SetTextValidator(const wxValidator& validator);
  wxComboBox* GetComboBox() const { return m_combo; }
  const wxString& GetValue() const { return m_value; }

 protected:
  void OnOK(wxCommandEvent& event);

  wxComboBox* m_combo = nullptr;
  wxString m_value;
  long m_dialogStyle;

 private:
  wxDECLARE_CLASS(wxTextEntryDialogEx);
  wxDECLARE_EVENT_TABLE();
};

class wxComboEntryDialog : public wxDialog {
 public:
  wxComboEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                     const wxString& value = wxString(), long style = wxOK | wxCANCEL | wxCENTRE,
                     const wxPoint& position = wxDefaultPosition);

  bool TransferHistory(wxConfigBase* config, const wxString& key, bool save, int maximum,
                       wxChar separator);
  wxComboBox* GetComboBox() const { return m_combo; }
  const wxString& GetValue() const { return m_value; }

 protected:
  void OnOK(wxCommandEvent& event);

  wxComboBox* m_combo = nullptr;
  wxString m_value;
  long m_dialogStyle;

 private:
  wxDECLARE_CLASS(wxComboEntryDialog);
  wxDECLARE_EVENT_TABLE();
};

// The toolkit's text entry dialog with a minimum and a maximum length
// (-1: none).
class wxMyTextEntryDialog : public wxTextEntryDialog {
 public:
  wxMyTextEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                      const wxString& value = wxString(), long style = wxOK | wxCANCEL | wxCENTRE,
                      const wxPoint& position = wxDefaultPosition);

  bool TransferDataFromWindow() override;

  int m_minLength = 1;
  int m_maxLength = -1;
  wxString m_minMessage;
  wxString m_maxMessage;
};

bool GetTextFromUserEx(const wxString& message, wxString& value, int minimum, int maximum,
                       wxWindow* parent, const wxString& caption, const wxIcon& icon = wxIcon());
// A minimum and maximum of both 0 mean no range.
bool GetNumberFromUser(const wxString& message, double& value, double minimum, double maximum,
                       wxWindow* parent, const wxString& caption, int x, int y, bool centre,
                       bool allowDecimals, const wxArrayString* history);
bool GetDoubleFromUser(const wxString& message, double& value, double minimum, double maximum,
                       wxWindow* parent, const wxString& caption, int x = -1, int y = -1,
                       bool centre = true, const wxArrayString* history = nullptr);
// The number is rounded half away from zero.
bool GetIntegerFromUser(const wxString& message, int& value, int minimum, int maximum,
                        wxWindow* parent, const wxString& caption, int x = -1, int y = -1,
                        bool centre = true);
