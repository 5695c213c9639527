// The insert-text dialog: text put before every selected line ("Prepend"), after it
// ("Append"), at a column of it ("At Column", short lines filled with blanks up to it) or around
// the whole selection ("Surround selection"), over a preview of the selected text as it will
// look. The two texts keep a history of ten each for the run of the program, and the mode and
// column of the last OK are offered again; the arrow buttons open a menu that inserts a tab, a
// carriage return or a line feed where the caret of the text was.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxComboBox;
class wxIdleEvent;
class wxMenu;
class wxSpinEvent;
class wxStaticText;
class wxSourceEditor;

class wxSourceEditorInsertTextDialog : public wxDialog {
 public:
  enum InsertType { PREPEND = 0, APPEND = 1, AT_COLUMN = 2, SURROUND = 3 };

  wxSourceEditorInsertTextDialog(wxWindow* parent,
                                 long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  ~wxSourceEditorInsertTextDialog() override;

  // False when the layout cannot be made.
  bool Create(wxWindow* parent, long style);
  bool IsCreated() const { return m_created; }

  // The text the preview works on; shown at once as it will look.
  void SetText(const wxString& text);

  int GetInsertType() const { return m_insertType; }
  int GetColumn() const { return m_column; }  // counted from 1
  wxString GetPrependText() const { return m_prependText; }
  wxString GetAppendText() const { return m_appendText; }
  wxSourceEditor* GetTestEditor() const { return m_testEditor; }

  // The first of the mode buttons that is checked; -1 when none is.
  int GetCheckedRadioId() const;
  static int RadioIdToInsertType(int id);

  // The controls into the values, the enabled states and the first row's label.
  void UpdateFromControls();
  // The preview made again from the text.
  void UpdatePreview();

  // What choosing the entry of the character menu opened beside the text does (the menu's
  // window becomes the text).
  void ChooseInsertMenuItem(wxComboBox* target, int id);

  // What the run of the program remembers (for the tests).
  static void ResetRemembered();

 private:
  void Init();
  void OnButton(wxCommandEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnRadioButton(wxCommandEvent& event);
  void OnText(wxCommandEvent& event);
  void OnSpin(wxSpinEvent& event);
  void OnIdle(wxIdleEvent& event);

  wxComboBox* m_prependCombo = nullptr;
  wxComboBox* m_appendCombo = nullptr;
  wxStaticText* m_prependLabel = nullptr;
  wxMenu* m_insertMenu = nullptr;
  wxWindow* m_menuTarget = nullptr;
  wxSourceEditor* m_testEditor = nullptr;
  int m_insertType = PREPEND;
  int m_column = 1;
  wxString m_prependText;
  wxString m_appendText;
  long m_prependCaret = 0;
  long m_appendCaret = 0;
  wxString m_initText;
  bool m_created = false;

  static int sm_radioId;
  static int sm_column;
  static wxArrayString sm_prependHistory;
  static wxArrayString sm_appendHistory;

  wxDECLARE_CLASS(wxSourceEditorInsertTextDialog);
  wxDECLARE_EVENT_TABLE();
};
