/*
 * Asks for text to put before, after, at a column of or around a given text, and shows the result
 * in a read-only sample editor. The constructor takes the remembered choices over from the static
 * members and Create fills the controls with them. From then on the button, menu, radio, text and
 * spin handlers go through UpdatePreview, which reads the controls into the members and applies
 * the insertion to the initial text anew. OK writes the choices back to the statics for the next
 * dialog. Until Create has set m_created, the handlers leave the controls and members alone.
 */
#include "srcedit/inserttextdialog.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "srcedit/commandids.h"
#include "srcedit/dialogutil.h"
#include "srcedit/editorcommands.h"
#include "srcedit/finddialog.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/sourceeditor.h"

namespace {
// The four radio ids must stay consecutive and in the order of the insert types:
// RadioIdToInsertType subtracts the first one and GetCheckedRadioId walks from first to last.
// ID_IT_PREVIEW also appears as the string "20062" in Create, so the two change together.
enum {
  ID_IT_RADIO_PREPEND = 10,
  ID_IT_RADIO_APPEND = 11,
  ID_IT_RADIO_AT_COLUMN = 12,
  ID_IT_RADIO_SURROUND = 13,
  ID_IT_COLUMN = 20056,
  ID_IT_PREPEND_LABEL = 20057,
  ID_IT_PREPEND = 20058,
  ID_IT_PREPEND_MENU = 20059,
  ID_IT_APPEND = 20060,
  ID_IT_APPEND_MENU = 20061,
  ID_IT_PREVIEW = 20062,
};
constexpr int kItHistorySize = 10;
}  // namespace

// Shared by every instance and kept while the program runs; the column counts from 1.
int wxSourceEditorInsertTextDialog::sm_radioId = ID_IT_RADIO_PREPEND;
int wxSourceEditorInsertTextDialog::sm_column = 1;
wxArrayString wxSourceEditorInsertTextDialog::sm_prependHistory;
wxArrayString wxSourceEditorInsertTextDialog::sm_appendHistory;

wxIMPLEMENT_CLASS(wxSourceEditorInsertTextDialog, wxDialog);

// The entries take any id, so a handler either sorts by the event's id or has all the controls
// read again.
wxBEGIN_EVENT_TABLE(wxSourceEditorInsertTextDialog, wxDialog)
  EVT_BUTTON(wxID_ANY, wxSourceEditorInsertTextDialog::OnButton)
  EVT_MENU(wxID_ANY, wxSourceEditorInsertTextDialog::OnMenu)
  EVT_RADIOBUTTON(wxID_ANY, wxSourceEditorInsertTextDialog::OnRadioButton)
  EVT_TEXT(wxID_ANY, wxSourceEditorInsertTextDialog::OnText)
  EVT_SPINCTRL(wxID_ANY, wxSourceEditorInsertTextDialog::OnSpin)
  EVT_IDLE(wxSourceEditorInsertTextDialog::OnIdle)
wxEND_EVENT_TABLE()

wxSourceEditorInsertTextDialog::wxSourceEditorInsertTextDialog(wxWindow* parent, long style) {
  // Init comes first because Create sets the spin control from m_column.
  Init();
  Create(parent, style);
}

// A popup menu has no parent window to delete it, so the dialog does; the sample editor goes with
// the dialog as its child.
wxSourceEditorInsertTextDialog::~wxSourceEditorInsertTextDialog() { delete m_insertMenu; }

void wxSourceEditorInsertTextDialog::Init() {
  m_insertType = RadioIdToInsertType(sm_radioId);
  m_column = sm_column;
}

void wxSourceEditorInsertTextDialog::ResetRemembered() {
  sm_radioId = ID_IT_RADIO_PREPEND;
  sm_column = 1;
  sm_prependHistory.Clear();
  sm_appendHistory.Clear();
}

// Id 12 gives 12 - 10 = 2. An id outside the radio range, such as the -1 of GetCheckedRadioId when
// no button is checked, falls back to PREPEND.
int wxSourceEditorInsertTextDialog::RadioIdToInsertType(int id) {
  return id >= ID_IT_RADIO_PREPEND && id <= ID_IT_RADIO_SURROUND ? id - ID_IT_RADIO_PREPEND
                                                                 : PREPEND;
}

int wxSourceEditorInsertTextDialog::GetCheckedRadioId() const {
  for (int id = ID_IT_RADIO_PREPEND; id <= ID_IT_RADIO_SURROUND; ++id) {
    auto* radio = FindDialogChild<wxRadioButton>(this, id);
    if (radio && radio->GetValue()) return id;
  }
  return -1;
}

bool wxSourceEditorInsertTextDialog::Create(wxWindow* parent, long style) {
  if (!LoadSourceEditorDialog(this, parent, "srcedit_inserttext")) return false;
  SetWindowStyleFlag(style);
  SetIcons(GetDialogIconBundle());
  // A sample editor: silent, and highlighted as the caller sets it up.
  m_testEditor = new wxSourceEditor(this, ID_IT_PREVIEW, wxDefaultPosition, wxSize(400, 200), 0,
                                    wxSourceEditorDummyName);
  LetTabLeave(m_testEditor);
  // Puts the editor in the place the resource reserves under this name.
  wxXmlResource::Get()->AttachUnknownControl("20062", m_testEditor, this);
  AddDialogButtonSizer(this, wxOK | wxCANCEL);

  m_prependLabel = FindDialogChild<wxStaticText>(this, ID_IT_PREPEND_LABEL);
  m_prependCombo = FindDialogChild<wxComboBox>(this, ID_IT_PREPEND);
  m_appendCombo = FindDialogChild<wxComboBox>(this, ID_IT_APPEND);
  m_insertMenu = CreateFindReplaceSnippetMenu(false);
  SetComboBoxStrings(sm_prependHistory, m_prependCombo);
  SetComboBoxStrings(sm_appendHistory, m_appendCombo);
  m_prependText = m_prependCombo ? m_prependCombo->GetValue() : wxString();
  m_appendText = m_appendCombo ? m_appendCombo->GetValue() : wxString();
  if (auto* spin = FindDialogChild<wxSpinCtrl>(this, ID_IT_COLUMN)) spin->SetValue(m_column);
  if (auto* radio = FindDialogChild<wxRadioButton>(this, sm_radioId)) radio->SetValue(true);

  GetSizer()->SetSizeHints(this);
  Fit();
  Layout();
  CentreOnScreen(wxBOTH);
  // Set last, so events sent while the controls are filled change nothing. Both combo boxes are
  // required because later code uses them unchecked; the label, spin control and radio buttons are
  // looked up with a null test instead.
  m_created = m_prependCombo && m_appendCombo;
  return m_created;
}

void wxSourceEditorInsertTextDialog::SetText(const wxString& text) {
  m_initText = text;
  if (!m_testEditor) return;
  // The control ignores text changes while read-only, so it is made editable around each one.
  m_testEditor->SetEditable(true);
  // UpdatePreview returns early when Create did not succeed, so the text is put in here as well.
  m_testEditor->SetText(text);
  m_testEditor->SetEditable(false);
  UpdatePreview();
}

void wxSourceEditorInsertTextDialog::UpdateFromControls() {
  if (!m_created) return;
  m_prependText = m_prependCombo->GetValue();
  m_appendText = m_appendCombo->GetValue();
  if (auto* spin = FindDialogChild<wxSpinCtrl>(this, ID_IT_COLUMN)) m_column = spin->GetValue();
  m_insertType = RadioIdToInsertType(GetCheckedRadioId());
  // The first combo box serves three types, PREPEND, AT_COLUMN and SURROUND, hence its changing
  // label; with SURROUND both are enabled.
  m_prependCombo->Enable(m_insertType != APPEND);
  m_appendCombo->Enable(m_insertType == APPEND || m_insertType == SURROUND);
  if (m_prependLabel) {
    m_prependLabel->SetLabel(m_insertType == AT_COLUMN ? _("Insert") : _("Prepend"));
    Layout();
  }
}

void wxSourceEditorInsertTextDialog::UpdatePreview() {
  if (!m_created || !m_testEditor) return;
  UpdateFromControls();
  wxSourceEditor& preview = *m_testEditor;
  preview.SetEditable(true);
  // Starting from the initial text each time keeps insertions of earlier updates from piling up.
  preview.SetText(m_initText);
  preview.SetSelection(0, preview.GetLength());
  switch (m_insertType) {
    case PREPEND: preview.InsertTextAtColumn(0, m_prependText, 0, -1); break;
    case APPEND: preview.InsertTextAtColumn(-1, m_appendText, 0, -1); break;
    case AT_COLUMN:
      // From the 1-based column of the dialog to a 0-based one: 1 becomes 0, and 0 stays 0 rather
      // than going negative.
      preview.InsertTextAtColumn(std::max(m_column - 1, 0), m_prependText, 0, -1);
      break;
    case SURROUND:
      // Surrounds the text as a whole, not line by line: "(" and ")" around two lines a and b put
      // "(" before a and ")" after b.
      if (!m_appendText.empty()) preview.InsertText(preview.GetLength(), m_appendText);
      if (!m_prependText.empty()) preview.InsertText(0, m_prependText);
      break;
    default: break;
  }
  preview.SetSelection(0, 0);
  preview.SetEditable(false);
}

void wxSourceEditorInsertTextDialog::OnButton(wxCommandEvent& event) {
  if (!m_created) {
    event.Skip();
    return;
  }
  const int id = event.GetId();
  if (id == wxID_OK) {
    UpdateFromControls();
    // Only OK reaches the statics, so a cancelled dialog leaves the remembered choices as they
    // were.
    sm_radioId = GetCheckedRadioId();
    sm_column = m_column;
    if (!m_prependText.empty())
      PrependToStringHistory(m_prependText, sm_prependHistory, kItHistorySize);
    if (!m_appendText.empty())
      PrependToStringHistory(m_appendText, sm_appendHistory, kItHistorySize);
  } else if (id == ID_IT_PREPEND_MENU || id == ID_IT_APPEND_MENU) {
    auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
    // Must be set before PopupMenu, since OnMenu reads it to know which combo box gets the
    // character.
    m_menuTarget = id == ID_IT_PREPEND_MENU ? m_prependCombo : m_appendCombo;
    if (button) {
      const wxRect rect = button->GetRect();
      PopupMenu(m_insertMenu, rect.GetRight(), rect.GetTop());
    }
  }
  UpdatePreview();
  // Skipping lets the dialog's own handling of OK and Cancel run afterwards.
  event.Skip();
}

void wxSourceEditorInsertTextDialog::OnMenu(wxCommandEvent& event) {
  if (!m_created) return;
  wxString character;
  switch (event.GetId()) {
    case ID_SREDIT_INSERT_TAB: character = "\t"; break;
    case ID_SREDIT_INSERT_CR: character = "\r"; break;
    case ID_SREDIT_INSERT_LF: character = "\n"; break;
    default: break;
  }
  if (!character.empty()) {
    auto* combo = dynamic_cast<wxComboBox*>(m_menuTarget);
    if (!combo) return;
    // The position OnIdle noted while the combo box still had the focus.
    const long at = combo == m_prependCombo ? m_prependCaret : m_appendCaret;
    wxString value = combo->GetValue();
    // A tab at 1 in "abc" gives "a", tab, "bc"; a position at or past the end appends.
    if (at >= 0 && at < static_cast<long>(value.length()))
      value.insert(static_cast<size_t>(at), character);
    else
      value += character;
    // The caret goes behind the new character, from 1 to 2 in that example. It is also stored, so
    // that a second choice from the menu lands after the first without waiting for an idle event.
    const long caret = std::min<long>(std::max<long>(at, 0), value.length() - 1) + 1;
    // ChangeValue sends no text event, so the preview is updated once, by the call at the end.
    combo->ChangeValue(value);
    combo->SetFocus();
    combo->SetInsertionPoint(caret);
    (combo == m_prependCombo ? m_prependCaret : m_appendCaret) = caret;
  }
  UpdatePreview();
}

// Runs a menu choice without showing the menu, by handing OnMenu an event made here. The target
// has to be one of the dialog's two combo boxes, as OnMenu treats any other than the first as the
// append one.
void wxSourceEditorInsertTextDialog::ChooseInsertMenuItem(wxComboBox* target, int id) {
  m_menuTarget = target;
  wxCommandEvent event(wxEVT_MENU, id);
  OnMenu(event);
}

void wxSourceEditorInsertTextDialog::OnRadioButton(wxCommandEvent&) { UpdatePreview(); }

void wxSourceEditorInsertTextDialog::OnText(wxCommandEvent& event) {
  event.Skip();
  UpdatePreview();
}

void wxSourceEditorInsertTextDialog::OnSpin(wxSpinEvent& event) {
  event.Skip();
  UpdatePreview();
}

void wxSourceEditorInsertTextDialog::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (!m_created || !IsShown()) return;
  // Where the caret was in the text that had the focus last, for the character menu: the
  // focus is on the arrow button by the time the menu is chosen from.
  wxWindow* focus = FindFocus();
  if (!focus) return;
  // The focus can be on a text field inside the combo box, so the parent is compared too. With the
  // focus anywhere else, both positions keep their last values.
  if (focus == m_prependCombo || focus->GetParent() == m_prependCombo)
    m_prependCaret = m_prependCombo->GetInsertionPoint();
  else if (focus == m_appendCombo || focus->GetParent() == m_appendCombo)
    m_appendCaret = m_appendCombo->GetInsertionPoint();
}
