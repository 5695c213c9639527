// The export dialog: the format, the file to write (with the names exported to before, most
// recent first) and whether the name follows the format's extension. The layout is the XRC
// dialog "srcedit_export"; the history and the last format are kept for the process, shared by
// every export dialog.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxSourceEditor;

class wxSourceEditorExportDialog : public wxDialog {
 public:
  // The history's length.
  enum { HISTORY_SIZE = 10 };

  // Loads the layout (a resizable dialog); IsOk tells whether it loaded.
  explicit wxSourceEditorExportDialog(wxWindow* parent);
  bool IsOk() const { return m_format != nullptr; }

  wxString GetChosenFileName() const;
  // The full path goes to the top of the list (at most HISTORY_SIZE) and into the text, the
  // insertion point after it.
  void SetChosenFileName(const wxString& fileName);
  int GetChosenFormat() const;

  // The name with the format's extension; without one for a format outside the six.
  static wxString ApplyFormatExtension(const wxString& fileName, int format);

  // The process's history and last chosen format.
  static wxArrayString& History();
  static int& LastFormat();

 private:
  void OnFormat(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

  wxChoice* m_format = nullptr;
  wxComboBox* m_fileName = nullptr;
  wxCheckBox* m_autoExtension = nullptr;
};

// The export command's dialog and export, as the editor's export hook runs it: the document's
// name with the current format's extension is proposed; on OK the document is exported, asking
// before an existing file is replaced and reporting errors. True when it was exported.
bool RunSourceEditorExportDialog(wxSourceEditor& editor);
