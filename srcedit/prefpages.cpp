/*
 * Moves preference values between the controls of a dialog page and the working preferences, and
 * from there into the caller's. Create() must come first: it builds the panel and notes which
 * controls exist, and the later steps walk that list, so one class serves several layouts.
 * WriteControls() then has to fill the controls, since Create() itself copies no preference into
 * them. A user's change arrives in OnControl() or OnSpin(), which tell the dialog through
 * ValueChanged(); ApplyPage() and IsPageModified() read the controls again before they use the
 * working values.
 */
#include "srcedit/prefpages.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>

#include "srcedit/dialogutil.h"
#include "srcedit/prefdialog.h"

namespace {

// The preferences that have a control on some page, and its id.
struct PrefControl {
  int index;
  int id;
};
// Create() looks for just these ids, so a preference needs a row here, with the id its control has
// in the layout, before a page can show it. The order of the rows has no effect: pages list their
// preferences by index.
const PrefControl kPrefControls[] = {
    {STE_PREF_HIGHLIGHT_SYNTAX, 20085},
    {STE_PREF_HIGHLIGHT_PREPROC, 20086},
    {STE_PREF_HIGHLIGHT_BRACES, 20087},
    {STE_PREF_LOAD_INIT_LANG, 20088},
    {STE_PREF_LOAD_UNICODE, 20117},
    {STE_PREF_WRAP_MODE, 20092},
    {STE_PREF_WRAP_VISUALFLAGS, 20093},
    {STE_PREF_WRAP_VISUALFLAGSLOC, 20094},
    {STE_PREF_WRAP_STARTINDENT, 20095},
    {STE_PREF_ZOOM, 20063},
    {STE_PREF_VIEW_EOL, 20083},
    {STE_PREF_VIEW_WHITESPACE, 20084},
    {STE_PREF_INDENT_GUIDES, 20081},
    {STE_PREF_EDGE_MODE, 20064},
    {STE_PREF_EDGE_COLUMN, 20065},
    {STE_PREF_VIEW_LINEMARGIN, 20066},
    {STE_PREF_VIEW_MARKERMARGIN, 20067},
    {STE_PREF_VIEW_FOLDMARGIN, 20089},
    {STE_PREF_USE_TABS, 20075},
    {STE_PREF_TAB_INDENTS, 20077},
    {STE_PREF_TAB_WIDTH, 20076},
    {STE_PREF_INDENT_WIDTH, 20078},
    {STE_PREF_BACKSPACE_UNINDENTS, 20079},
    {STE_PREF_AUTOINDENT, 20080},
    {STE_PREF_CARET_LINE_VISIBLE, 20068},
    {STE_PREF_CARET_WIDTH, 20069},
    {STE_PREF_CARET_PERIOD, 20070},
    {STE_PREF_EOL_MODE, 20082},
    {STE_PREF_PRINT_MAGNIFICATION, 20072},
    {STE_PREF_PRINT_COLOURMODE, 20071},
    {STE_PREF_PRINT_WRAPMODE, 20073},
    {STE_PREF_PRINT_LINENUMBERS, 20074},
    {STE_PREF_FOLD_STYLES, 20090},
    {STE_PREF_FOLD_MARGIN_STYLE, 20091},
    {STE_PREF_SAVE_REMOVE_WHITESPACE, 20118},
    {STE_PREF_SAVE_CONVERT_EOL, 20119},
};

}  // namespace

// --- page data ---

wxSourceEditorPrefPageData::wxSourceEditorPrefPageData() {
  // The accessors use Data() without a null check, so even an empty object needs a record.
  m_refData = new wxSourceEditorPrefPageData_RefData;
}

wxSourceEditorPrefPageData::wxSourceEditorPrefPageData(const wxSourceEditorPrefs& prefs,
                                                       const wxSourceEditorStyles& styles,
                                                       const wxSourceEditorLangs& langs,
                                                       int language, wxSourceEditor* editor,
                                                       int pageSet) {
  auto* data = new wxSourceEditorPrefPageData_RefData;
  data->m_prefs = prefs;
  data->m_styles = styles;
  data->m_langs = langs;
  data->m_language = language;
  // A plain pointer that the record does not delete: the editor must live as long as anyone uses
  // it through GetEditor().
  data->m_editor = editor;
  data->m_pageSet = pageSet;
  m_refData = data;
}

// --- page base ---

void wxSourceEditorPrefDialogPageBase::ValueChanged() {
  // On a page placed in some other window the cast gives null and the change is not reported.
  if (auto* dialog = dynamic_cast<wxSourceEditorPrefDialog*>(wxGetTopLevelParent(this)))
    dialog->ShowChanges();
}

// --- preference page ---

wxBEGIN_EVENT_TABLE(wxSourceEditorPrefDialogPagePrefs, wxSourceEditorPrefDialogPageBase)
  EVT_CHECKBOX(wxID_ANY, wxSourceEditorPrefDialogPagePrefs::OnControl)
  EVT_CHOICE(wxID_ANY, wxSourceEditorPrefDialogPagePrefs::OnControl)
  EVT_CHECKLISTBOX(wxID_ANY, wxSourceEditorPrefDialogPagePrefs::OnControl)
  EVT_SPINCTRL(wxID_ANY, wxSourceEditorPrefDialogPagePrefs::OnSpin)
wxEND_EVENT_TABLE()

wxSourceEditorPrefDialogPagePrefs::wxSourceEditorPrefDialogPagePrefs(
    const wxSourceEditorPrefPageData& callerData, const wxSourceEditorPrefPageData& workingData)
    : wxSourceEditorPrefDialogPageBase(callerData, workingData) {}

// Searches the table and not a window, so it also answers for a preference whose control is on
// another layout. STE_PREF_SELECTION_MODE, for one, has no row and gives -1.
int wxSourceEditorPrefDialogPagePrefs::ControlIdOfPreference(int index) {
  for (const PrefControl& control : kPrefControls)
    if (control.index == index) return control.id;
  return -1;
}

bool wxSourceEditorPrefDialogPagePrefs::Create(wxWindow* parent, const wxString& layout) {
  if (!LoadSourceEditorPanel(this, parent, layout)) return false;
  // Only the preferences whose control this layout holds belong to the page; the caller's
  // preferences without data leave the page without any.
  m_prefControlIds.assign(STE_PREF__MAX, -1);
  if (!m_callerData.GetPrefs().IsOk()) return true;
  // The search runs over this panel's children, so the layout must be loaded by now.
  for (const PrefControl& control : kPrefControls)
    if (FindWindow(control.id)) m_prefControlIds[control.index] = control.id;
  return true;
}

std::vector<int> wxSourceEditorPrefDialogPagePrefs::GetPreferenceIndexes() const {
  std::vector<int> indexes;
  for (size_t i = 0; i < m_prefControlIds.size(); ++i)
    if (m_prefControlIds[i] >= 0) indexes.push_back(static_cast<int>(i));
  return indexes;
}

// The index must come from GetPreferenceIndexes(), so that it has an id. wxCheckListBox derives
// from wxListBox and must be tested before it, or its check marks would be read as a selection.
// Checked items 0 and 2 give 1 + 4 = 5; a choice or list without a selection gives -1.
bool wxSourceEditorPrefDialogPagePrefs::ReadControl(int index, int* value) const {
  wxWindow* window = FindWindow(m_prefControlIds[index]);
  if (auto* list = dynamic_cast<wxCheckListBox*>(window)) {
    // One bit an item: bits above the list's items are not kept.
    int bits = 0;
    for (unsigned i = 0; i < list->GetCount(); ++i)
      if (list->IsChecked(i)) bits |= 1 << i;
    *value = bits;
  } else if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
    *value = check->GetValue() ? 1 : 0;
  } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window)) {
    *value = spin->GetValue();
  } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
    *value = choice->GetSelection();
  } else if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
    *value = combo->GetSelection();
  } else if (auto* listBox = dynamic_cast<wxListBox*>(window)) {
    *value = listBox->GetSelection();
  } else {
    return false;
  }
  return true;
}

// Tests the classes in the order of ReadControl(), so that a value goes out the way it came in: 5
// checks items 0 and 2 and clears the others.
void wxSourceEditorPrefDialogPagePrefs::WriteControl(int index, int value) {
  wxWindow* window = FindWindow(m_prefControlIds[index]);
  if (auto* list = dynamic_cast<wxCheckListBox*>(window)) {
    for (unsigned i = 0; i < list->GetCount(); ++i) list->Check(i, (value >> i) & 1);
  } else if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
    check->SetValue(value != 0);
  } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(window)) {
    spin->SetValue(value);
  } else if (auto* choice = dynamic_cast<wxChoice*>(window)) {
    choice->SetSelection(value);
  } else if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
    combo->SetSelection(value);
  } else if (auto* listBox = dynamic_cast<wxListBox*>(window)) {
    listBox->SetSelection(value);
  }
}

void wxSourceEditorPrefDialogPagePrefs::ReadControls() {
  wxSourceEditorPrefs& working = m_workingData.GetPrefs();
  for (int index : GetPreferenceIndexes()) {
    int value = 0;
    // With update set, each value goes at once to the editors registered with the working
    // preferences. A control of an unknown class leaves its working value alone.
    if (ReadControl(index, &value)) working.SetIntValue(index, value, true);
  }
}

void wxSourceEditorPrefDialogPagePrefs::WriteControls() {
  const wxSourceEditorPrefs& working = m_workingData.GetPrefs();
  for (int index : GetPreferenceIndexes()) WriteControl(index, working.GetIntValue(index));
}

void wxSourceEditorPrefDialogPagePrefs::ApplyPage() {
  ReadControls();
  wxSourceEditorPrefs& caller = m_callerData.GetPrefs();
  const wxSourceEditorPrefs& working = m_workingData.GetPrefs();
  // Just this page's rows are copied, so changes pending on other pages stay in the working data.
  for (int index : GetPreferenceIndexes())
    caller.SetIntValue(index, working.GetIntValue(index), false);
}

void wxSourceEditorPrefDialogPagePrefs::ResetPage() {
  // A separate object with the table's defaults; the caller's preferences stay as they are until
  // ApplyPage().
  wxSourceEditorPrefs defaults;
  defaults.Create();
  wxSourceEditorPrefs& working = m_workingData.GetPrefs();
  for (int index : GetPreferenceIndexes())
    working.SetIntValue(index, defaults.GetIntValue(index), false);
  WriteControls();
}

bool wxSourceEditorPrefDialogPagePrefs::IsPageModified() {
  ReadControls();
  const wxSourceEditorPrefs& caller = m_callerData.GetPrefs();
  // Compares the whole table, not this page's rows alone. If either side has no data, the page
  // counts as modified.
  return !(caller.IsOk() && m_workingData.GetPrefs().IsOk() &&
           caller.HasSameValues(m_workingData.GetPrefs()));
}

void wxSourceEditorPrefDialogPagePrefs::OnControl(wxCommandEvent& event) {
  event.Skip();
  // A page without preferences has nothing to show in the editors, so the dialog is not told.
  if (GetPreferenceIndexes().empty()) return;
  ValueChanged();
}

void wxSourceEditorPrefDialogPagePrefs::OnSpin(wxSpinEvent& event) {
  event.Skip();
  if (GetPreferenceIndexes().empty()) return;
  ValueChanged();
}
