// The columnize dialog: the selected lines cut into cells (before and after the characters
// given, never inside the pairs given, nothing after the characters given) and lined up in
// columns, over a preview that follows every change while "Update" is ticked. OK hands back
// what the preview shows. The four sets keep a history of ten each for the run of the program.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxCheckBox;
class wxComboBox;
class wxSourceEditor;

class wxSourceEditorColumnizeDialog : public wxDialog {
 public:
  wxSourceEditorColumnizeDialog(wxWindow* parent, long style = wxDEFAULT_DIALOG_STYLE |
                                                               wxRESIZE_BORDER | wxMAXIMIZE_BOX);

  bool Create(wxWindow* parent, long style);
  bool IsCreated() const { return m_testEditor != nullptr; }

  // The text to line up, shown as it is.
  void SetText(const wxString& text);
  // The preview lined up with the sets as the boxes hold them.
  void FormatText();
  // The preview's whole text.
  wxString GetFormattedText() const;
  wxSourceEditor* GetTestEditor() const { return m_testEditor; }

  // Back to the examples of a first use (for the tests).
  static void ResetRemembered();

 private:
  void Init();
  void ShowText(const wxString& text);
  void OnButton(wxCommandEvent& event);
  void OnText(wxCommandEvent& event);

  wxComboBox* m_splitBeforeCombo = nullptr;
  wxComboBox* m_splitAfterCombo = nullptr;
  wxComboBox* m_preserveCombo = nullptr;
  wxComboBox* m_ignoreCombo = nullptr;
  wxCheckBox* m_updateCheckBox = nullptr;
  wxSourceEditor* m_testEditor = nullptr;
  wxString m_initText;

  static wxArrayString sm_splitBeforeHistory;
  static wxArrayString sm_splitAfterHistory;
  static wxArrayString sm_preserveHistory;
  static wxArrayString sm_ignoreHistory;

  wxDECLARE_CLASS(wxSourceEditorColumnizeDialog);
  wxDECLARE_EVENT_TABLE();
};
