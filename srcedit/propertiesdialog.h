// The file properties dialog of an editor's document: the file (path, size on disk, the time
// it was opened and the file system's modified, accessed and created times, its MIME type),
// the language and the encoding with its byte-order mark, and counts of the text. Only the
// encoding and the mark can be changed; OK gives them to the editor, so that the next save
// writes the file in that form. A read-only document gets a single close button.
#pragma once

#include <wx/dialog.h>

class wxSourceEditor;
class wxUpdateUIEvent;

class wxSourceEditorPropertiesDialog : public wxDialog {
 public:
  explicit wxSourceEditorPropertiesDialog(wxSourceEditor* editor);

  // Makes, fills and centres the window; false when the layout cannot be made.
  bool Create(wxWindow* parent, const wxString& title,
              long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

  // The encoding and the mark into the editor; the document counts as modified when either
  // changed.
  bool TransferDataFromWindow() override;

  // The choice's index: 0 "none", 1 to 4 the encoding index + 1.
  int GetEncodingChoice() const { return m_encodingChoice; }
  bool GetWriteBOM() const { return m_writeBOM; }

 private:
  void FillValues();
  void OnUpdateEncodingChoice(wxUpdateUIEvent& event);
  void OnUpdateBOMCheckBox(wxUpdateUIEvent& event);

  wxSourceEditor* m_editor;
  int m_encodingChoice = 0;
  bool m_writeBOM = false;

  wxDECLARE_CLASS(wxSourceEditorPropertiesDialog);
  wxDECLARE_EVENT_TABLE();
};

// The editor's properties command: the dialog over the editor, run modally.
void ShowSourceEditorPropertiesDialog(wxSourceEditor& editor);
