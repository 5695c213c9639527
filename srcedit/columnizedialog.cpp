/*
 * Keeps two texts apart: the original handed to SetText, and the copy in a read-only preview that
 * each formatting run rebuilds from that original. The constructor seeds the shared histories
 * before it loads the layout, because the boxes are filled from them. Afterwards buttons and text
 * changes lead to FormatText or ShowText, and the caller collects the result from the preview. The
 * preview pointer doubles as the sign that creation succeeded.
 */
#include "srcedit/columnizedialog.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/xrc/xmlres.h>

#include "srcedit/dialogutil.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/sourceeditor.h"

namespace {
// The controls are looked up by these numbers, so they must match the ids in the loaded layout.
// Create also spells 20107 out as a string.
enum {
  ID_COL_SPLIT_BEFORE = 20100,
  ID_COL_FORMAT = 20101,
  ID_COL_SPLIT_AFTER = 20102,
  ID_COL_ORIGINAL = 20103,
  ID_COL_PRESERVE = 20104,
  ID_COL_UPDATE = 20105,
  ID_COL_IGNORE = 20106,
  ID_COL_PREVIEW = 20107,
};
constexpr int kColHistorySize = 10;
}  // namespace

wxArrayString wxSourceEditorColumnizeDialog::sm_splitBeforeHistory;
wxArrayString wxSourceEditorColumnizeDialog::sm_splitAfterHistory;
wxArrayString wxSourceEditorColumnizeDialog::sm_preserveHistory;
wxArrayString wxSourceEditorColumnizeDialog::sm_ignoreHistory;

wxIMPLEMENT_CLASS(wxSourceEditorColumnizeDialog, wxDialog);

wxBEGIN_EVENT_TABLE(wxSourceEditorColumnizeDialog, wxDialog)
  EVT_BUTTON(wxID_ANY, wxSourceEditorColumnizeDialog::OnButton)
  EVT_TEXT(wxID_ANY, wxSourceEditorColumnizeDialog::OnText)
wxEND_EVENT_TABLE()

wxSourceEditorColumnizeDialog::wxSourceEditorColumnizeDialog(wxWindow* parent, long style) {
  Init();
  Create(parent, style);
}

// Tests for an empty array, not an empty string: once an empty set has been remembered, the
// example stays away. The ignore set has no example, so its box starts blank.
void wxSourceEditorColumnizeDialog::Init() {
  // The examples of a first use.
  if (sm_splitBeforeHistory.empty()) sm_splitBeforeHistory.Add("){}");
  if (sm_splitAfterHistory.empty()) sm_splitAfterHistory.Add("(,;");
  if (sm_preserveHistory.empty()) sm_preserveHistory.Add("\"\"");
}

void wxSourceEditorColumnizeDialog::ResetRemembered() {
  sm_splitBeforeHistory.Clear();
  sm_splitAfterHistory.Clear();
  sm_preserveHistory.Clear();
  sm_ignoreHistory.Clear();
}

bool wxSourceEditorColumnizeDialog::Create(wxWindow* parent, long style) {
  if (!LoadSourceEditorDialog(this, parent, "srcedit_columnize")) return false;
  SetWindowStyleFlag(style);
  m_splitBeforeCombo = FindDialogChild<wxComboBox>(this, ID_COL_SPLIT_BEFORE);
  m_splitAfterCombo = FindDialogChild<wxComboBox>(this, ID_COL_SPLIT_AFTER);
  m_preserveCombo = FindDialogChild<wxComboBox>(this, ID_COL_PRESERVE);
  m_ignoreCombo = FindDialogChild<wxComboBox>(this, ID_COL_IGNORE);
  m_updateCheckBox = FindDialogChild<wxCheckBox>(this, ID_COL_UPDATE);
  // FormatText reads these four unchecked, so they are required. The check box may be missing;
  // OnText then never formats and only the button does. Leaving here keeps m_testEditor null,
  // which is how IsCreated tells the failure the constructor cannot return.
  if (!m_splitBeforeCombo || !m_splitAfterCombo || !m_preserveCombo || !m_ignoreCombo) return false;
  SetComboBoxStrings(sm_splitBeforeHistory, m_splitBeforeCombo);
  SetComboBoxStrings(sm_splitAfterHistory, m_splitAfterCombo);
  SetComboBoxStrings(sm_preserveHistory, m_preserveCombo);
  SetComboBoxStrings(sm_ignoreHistory, m_ignoreCombo);
  // Made last, so that the fills above find no preview to format.
  auto* preview = new wxSourceEditor(this, ID_COL_PREVIEW, wxDefaultPosition, wxSize(400, 200), 0,
                                     wxSourceEditorDummyName);
  LetTabLeave(preview);
  wxXmlResource::Get()->AttachUnknownControl("20107", preview, this);
  m_testEditor = preview;
  GetSizer()->SetSizeHints(this);
  Fit();
  Layout();
  return true;
}

// Needs a preview; both callers check first. A read-only editor refuses changes made by code too,
// so it is unlocked just for the replacement.
void wxSourceEditorColumnizeDialog::ShowText(const wxString& text) {
  m_testEditor->SetEditable(true);
  m_testEditor->SetText(text);
  m_testEditor->SetEditable(false);
}

void wxSourceEditorColumnizeDialog::SetText(const wxString& text) {
  m_initText = text;
  if (m_testEditor) ShowText(text);
}

void wxSourceEditorColumnizeDialog::FormatText() {
  if (!m_testEditor) return;
  m_testEditor->SetEditable(true);
  // Starting from the original keeps a second run from lining up text that the first has already
  // padded.
  m_testEditor->SetText(m_initText);
  // Fewer than two lines stay as they are.
  m_testEditor->ColumnizeLines(0, -1, m_splitBeforeCombo->GetValue(), m_splitAfterCombo->GetValue(),
                               m_preserveCombo->GetValue(), m_ignoreCombo->GetValue());
  m_testEditor->SetEditable(false);
}

wxString wxSourceEditorColumnizeDialog::GetFormattedText() const {
  return m_testEditor ? m_testEditor->GetText() : wxString();
}

void wxSourceEditorColumnizeDialog::OnButton(wxCommandEvent& event) {
  if (m_testEditor) {
    switch (event.GetId()) {
      case wxID_OK:
        // Empty sets are remembered too: the next dialog offers what was used.
        PrependToStringHistory(m_splitBeforeCombo->GetValue(), sm_splitBeforeHistory,
                               kColHistorySize);
        PrependToStringHistory(m_splitAfterCombo->GetValue(), sm_splitAfterHistory,
                               kColHistorySize);
        PrependToStringHistory(m_preserveCombo->GetValue(), sm_preserveHistory, kColHistorySize);
        PrependToStringHistory(m_ignoreCombo->GetValue(), sm_ignoreHistory, kColHistorySize);
        break;
      case ID_COL_FORMAT: FormatText(); break;
      case ID_COL_ORIGINAL: ShowText(m_initText); break;
      default: break;
    }
  }
  // Lets the dialog's own handling follow, which closes it on OK or Cancel.
  event.Skip();
}

void wxSourceEditorColumnizeDialog::OnText(wxCommandEvent& event) {
  event.Skip();
  // Text events from the preview itself are left out, since FormatText changes that text and would
  // be entered again through them.
  if (m_testEditor && event.GetEventObject() != m_testEditor && m_updateCheckBox &&
      m_updateCheckBox->GetValue())
    FormatText();
}
