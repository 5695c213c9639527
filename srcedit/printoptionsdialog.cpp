// The print options dialog.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include "srcedit/prefs.h"
#include "srcedit/printout.h"
#include "srcedit/sourceeditor.h"

// Fills a dialog loaded from XRC with the parent editor's print settings and offers the choices
// through getters. The constructor binds the four controls, picks start values in two layers (the
// control's own settings, then the editor's preferences where they have data) and passes them on
// through the setters. Nothing here writes to the editor: the caller reads the getters once the
// dialog has closed.
wxSourceEditorPrintOptionsDialog::wxSourceEditorPrintOptionsDialog(wxWindow* parent) {
  if (!wxXmlResource::Get()->LoadDialog(this, parent, "srcedit_printoptions")) return;
  SetTitle(_("Printer options"));
  m_colourMode = XRCCTRL(*this, "colour_mode", wxChoice);
  m_magnification = XRCCTRL(*this, "magnification", wxSpinCtrl);
  m_wrap = XRCCTRL(*this, "wrap", wxCheckBox);
  m_lineNumbers = XRCCTRL(*this, "line_numbers", wxChoice);
  if (!m_colourMode || !m_magnification || !m_wrap || !m_lineNumbers) {
    // IsOk tests only this pointer, so it is cleared even when another control is the missing one.
    m_colourMode = nullptr;
    return;
  }
  int magnification = -2, colourMode = 3, lineNumbers = 0;
  bool wrap = false;
  if (auto* editor = dynamic_cast<wxSourceEditor*>(parent)) {
    magnification = editor->GetPrintMagnification();
    colourMode = editor->GetPrintColourMode();
    wrap = editor->GetPrintWrapMode() == wxSTC_WRAP_WORD;
    const wxSourceEditorPrefs& prefs = editor->GetEditorPrefs();
    if (prefs.IsOk()) {
      magnification = prefs.GetIntValue(STE_PREF_PRINT_MAGNIFICATION);
      colourMode = prefs.GetIntValue(STE_PREF_PRINT_COLOURMODE);
      // The preference keeps wrapping as 0 or 1, while the control above answers with a wxSTC_WRAP
      // value.
      wrap = prefs.GetIntValue(STE_PREF_PRINT_WRAPMODE) == 1;
      // Only the preferences hold this choice; without them it stays 0, as shown in the editor.
      lineNumbers = prefs.GetIntValue(STE_PREF_PRINT_LINENUMBERS);
    }
  }
  SetPrintMagnification(magnification);
  SetPrintColourMode(colourMode);
  SetPrintWrapMode(wrap);
  SetPrintLinenumbers(lineNumbers);
  Fit();
  Centre(wxBOTH);
}

int wxSourceEditorPrintOptionsDialog::GetPrintMagnification() const {
  // In each getter a missing control answers with the constructor's start value.
  return m_magnification ? m_magnification->GetValue() : -2;
}
int wxSourceEditorPrintOptionsDialog::GetPrintColourMode() const {
  return m_colourMode ? m_colourMode->GetSelection() : 3;
}
bool wxSourceEditorPrintOptionsDialog::GetPrintWrapMode() const {
  return m_wrap && m_wrap->GetValue();
}
int wxSourceEditorPrintOptionsDialog::GetPrintLinenumbers() const {
  return m_lineNumbers ? m_lineNumbers->GetSelection() : 0;
}
void wxSourceEditorPrintOptionsDialog::SetPrintMagnification(int value) {
  if (m_magnification) m_magnification->SetValue(value);
}
void wxSourceEditorPrintOptionsDialog::SetPrintColourMode(int mode) {
  if (m_colourMode && mode >= 0 && mode < static_cast<int>(m_colourMode->GetCount()))
    m_colourMode->SetSelection(mode);
}
void wxSourceEditorPrintOptionsDialog::SetPrintWrapMode(bool wrap) {
  if (m_wrap) m_wrap->SetValue(wrap);
}
void wxSourceEditorPrintOptionsDialog::SetPrintLinenumbers(int mode) {
  if (m_lineNumbers && mode >= 0 && mode <= 2) m_lineNumbers->SetSelection(mode);
}
