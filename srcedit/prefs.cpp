// The preference table, its records and how a record is applied to an
// editor. This is the least the editor control needs: the whole table with
// its defaults, values shared between editors, the settings the control
// takes directly, and the configuration.
#include "srcedit/prefs.h"

#include <wx/confbase.h>

#include <algorithm>

#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

// --- the family ---

bool wxSourceEditorPrefBase::Create(const wxSourceEditorPrefBase& other) {
  Ref(other);
  return true;
}

int wxSourceEditorPrefBase::GetEditorCount() const {
  return BaseData() ? int(BaseData()->m_editors.size()) : 0;
}

int wxSourceEditorPrefBase::FindEditor(const wxSourceEditor* editor) const {
  if (!BaseData()) return -1;
  const auto& list = BaseData()->m_editors;
  auto it = std::find(list.begin(), list.end(), editor);
  return it == list.end() ? -1 : int(it - list.begin());
}

void wxSourceEditorPrefBase::RegisterEditor(wxSourceEditor* editor, bool apply) {
  if (!BaseData() || !editor) return;
  if (FindEditor(editor) < 0) BaseData()->m_editors.push_back(editor);
  if (apply) ApplyToEditor(editor);
}

void wxSourceEditorPrefBase::RemoveEditor(wxSourceEditor* editor) {
  if (!BaseData()) return;
  auto& list = BaseData()->m_editors;
  list.erase(std::remove(list.begin(), list.end(), editor), list.end());
}

void wxSourceEditorPrefBase::UpdateAllEditors() {
  if (!BaseData()) return;
  // A copy: applying may register or remove editors.
  std::vector<wxSourceEditor*> editors = BaseData()->m_editors;
  for (wxSourceEditor* editor : editors) ApplyToEditor(editor);
}

// --- the table ---

namespace {

struct PrefTable {
  wxArrayString names;
  wxArrayString defaults;
  std::vector<int> flags;
};

PrefTable& Table() {
  static PrefTable table;
  return table;
}

const int kInt = STE_PREF_FLAG_INT;
const int kBool = STE_PREF_FLAG_BOOL;
const int kNoSave = STE_PREF_FLAG_NOSAVE;

}  // namespace

int wxSourceEditorPrefs::AddRow(const wxString& name, const wxString& defaultValue, int flags) {
  PrefTable& t = Table();
  t.names.Add(name);
  t.defaults.Add(defaultValue);
  t.flags.push_back(flags);
  return int(t.names.size()) - 1;
}

int wxSourceEditorPrefs::AddIntRow(const wxString& name, int defaultValue, int flags) {
  return AddRow(name, wxString::Format("%d", defaultValue), flags);
}

void wxSourceEditorPrefs::Init() {
  if (!Table().names.empty()) return;
  AddIntRow("Highlight Syntax", 1, kBool);
  AddIntRow("Highlight Preprocessor", 1, kBool);
  AddIntRow("Highlight Braces", 1, kBool);
  AddIntRow("Load Init Language", 1, kBool);
  AddIntRow("Load Unicode", 0, kInt);
  AddIntRow("Wrap Mode", 0, kInt);
  AddIntRow("Wrap Visual Flags", 1, kInt);
  AddIntRow("Wrap Visual Flags Location", 0, kInt);
  AddIntRow("Wrap Start Indent", 0, kInt);
  AddIntRow("Zoom", 0, kInt);
  AddIntRow("View EOL", 0, kBool);
  AddIntRow("View Whitespace", 0, kInt);
  AddIntRow("Indent Guides", 1, kBool);
  AddIntRow("Edge Mode", 1, kInt);
  AddIntRow("Edge Column", 80, kInt);
  AddIntRow("View Line Margin", 0, kBool);
  AddIntRow("View Marker Margin", 0, kBool);
  AddIntRow("View Fold Margin", 1, kBool);
  AddIntRow("Use Tabs", 0, kBool);
  AddIntRow("Tab Indents", 1, kBool);
  AddIntRow("Tab Width", 4, kInt);
  AddIntRow("Indent Width", 4, kInt);
  AddIntRow("BackSpace Unindents", 1, kBool);
  AddIntRow("Auto Indent", 1, kBool);
  AddIntRow("Caret Line Visible", 1, kBool);
  AddIntRow("Caret Width", 1, kInt);
  AddIntRow("Caret Period", 500, kInt);
  AddIntRow("Caret Policy X", 13, kInt);
  AddIntRow("Caret Policy Y", 13, kInt);
  AddIntRow("Caret Slop X", 1, kInt);
  AddIntRow("Caret Slop Y", 1, kInt);
  AddIntRow("Visible Policy", 5, kInt);
  AddIntRow("Visible Slop", 1, kInt);
  AddIntRow("EOL Mode", 0, kInt);
  AddIntRow("Selection mode", -1, kInt);
  AddIntRow("Print Magnification", -2, kInt);
  AddIntRow("Print Colour Mode", 3, kInt);
  AddIntRow("Print Wrap Mode", 1, kInt);
  AddIntRow("Print Linenumbers", 0, kInt);
  AddIntRow("Fold Flags", 20, kInt);
  AddIntRow("Fold Styles", 1023, kInt);
  AddIntRow("Fold Margin Style", 2, kInt);
  AddIntRow("Buffered Draw", 1, kBool);
  AddIntRow("Two Phase Draw", 0, kBool);
  AddIntRow("Layout Cache", 2, kInt);
  AddIntRow("Use Antialiasing", 1, kBool);
  AddIntRow("Save Remove Trailing Whitespace", 0, kBool);
  AddIntRow("Save Convert EOL", 0, kBool);
  AddIntRow("Horizontal Scrollbar", 1, kBool | kNoSave);
  AddIntRow("Vertical Scrollbar", 1, kBool | kNoSave);
  AddIntRow("Margin0 Type", 1, kInt | kNoSave);
  AddIntRow("Margin1 Type", 0, kInt | kNoSave);
  AddIntRow("Margin2 Type", 0, kInt | kNoSave);
  AddIntRow("Margin0 Width", -1, kInt | kNoSave);
  AddIntRow("Margin1 Width", 16, kInt | kNoSave);
  AddIntRow("Margin2 Width", 16, kInt | kNoSave);
  AddIntRow("Margin0 Mask", 0, kInt | kNoSave);
  AddIntRow("Margin1 Mask", 33554431, kInt | kNoSave);
  AddIntRow("Margin2 Mask", -33554432, kInt | kNoSave);
  AddIntRow("Margin0 Sensitive", 0, kBool | kNoSave);
  AddIntRow("Margin1 Sensitive", 1, kBool | kNoSave);
  AddIntRow("Margin2 Sensitive", 1, kBool | kNoSave);
  AddIntRow("Bookmark Margin1 DClick", 1, kBool | kNoSave);
  AddRow("Auto Completion Stops", " ()[]{}<>:;.?", kNoSave);
  AddIntRow("Auto Completion Separator", 32, kInt | kNoSave);
  AddRow("Auto Completion FillUps", wxEmptyString, kNoSave);
  AddIntRow("Auto Completion Cancel at Start", 1, kBool | kNoSave);
  AddIntRow("Auto Completion Choose Single", 1, kBool | kNoSave);
  AddIntRow("Auto Completion Ignore Case", 0, kBool | kNoSave);
  AddIntRow("Auto Completion Auto Hide", 1, kBool | kNoSave);
  AddIntRow("Auto Completion Drop Rest of Word", 1, kBool | kNoSave);
  AddIntRow("Auto Completion Type Separator", 63, kInt | kNoSave);
  wxASSERT(Table().names.size() == STE_PREF__MAX);
}

int wxSourceEditorPrefs::GetRowCount() { return int(Table().names.size()); }

wxString wxSourceEditorPrefs::GetRowName(int index) {
  return index >= 0 && index < GetRowCount() ? Table().names[index] : wxString();
}

wxString wxSourceEditorPrefs::GetRowDefault(int index) {
  return index >= 0 && index < GetRowCount() ? Table().defaults[index] : wxString();
}

int wxSourceEditorPrefs::GetRowFlags(int index) {
  return index >= 0 && index < GetRowCount() ? Table().flags[index] : 0;
}

// --- values ---

bool wxSourceEditorPrefs::Create() {
  UnRef();
  auto* data = new wxSourceEditorPref_RefData;
  data->m_values = Table().defaults;
  m_refData = data;
  return true;
}

void wxSourceEditorPrefs::Copy(const wxSourceEditorPrefs& other) {
  if (!other.IsOk()) return;
  if (!IsOk()) Create();
  Data()->m_values = other.Data()->m_values;
}

bool wxSourceEditorPrefs::HasSameValues(const wxSourceEditorPrefs& other) const {
  return IsOk() && other.IsOk() && Data()->m_values == other.Data()->m_values;
}

int wxSourceEditorPrefs::GetValueCount() const { return IsOk() ? int(Data()->m_values.size()) : 0; }

wxString wxSourceEditorPrefs::GetValue(int index) const {
  return index >= 0 && index < GetValueCount() ? Data()->m_values[index] : wxString();
}

int wxSourceEditorPrefs::GetIntValue(int index) const {
  long value = 0;
  // A text that is no number reads 0.
  if (!GetValue(index).ToLong(&value)) return 0;
  return int(value);
}

bool wxSourceEditorPrefs::SetValue(int index, const wxString& value, bool update) {
  if (index < 0 || index >= GetValueCount()) return false;
  Data()->m_values[index] = value;
  if (update) UpdateAllEditors();
  return true;
}

bool wxSourceEditorPrefs::SetIntValue(int index, int value, bool update) {
  return SetValue(index, wxString::Format("%d", value), update);
}

// --- applying ---

void wxSourceEditorPrefs::ApplyToEditor(wxSourceEditor* editor) {
  if (!IsOk() || !editor) return;
  auto v = [this](int row) { return GetIntValue(row); };
  auto b = [this](int row) { return GetIntValue(row) != 0; };
  editor->SetProperty("styling.within.preprocessor", b(STE_PREF_HIGHLIGHT_PREPROC) ? "1" : "0");
  if (editor->GetWrapMode() != v(STE_PREF_WRAP_MODE)) editor->SetWrapMode(v(STE_PREF_WRAP_MODE));
  if (editor->GetZoom() != v(STE_PREF_ZOOM)) editor->SetZoom(v(STE_PREF_ZOOM));
  if (editor->GetViewEOL() != b(STE_PREF_VIEW_EOL)) editor->SetViewEOL(b(STE_PREF_VIEW_EOL));
  if (editor->GetViewWhiteSpace() != v(STE_PREF_VIEW_WHITESPACE))
    editor->SetViewWhiteSpace(v(STE_PREF_VIEW_WHITESPACE));
  if ((editor->GetIndentationGuides() != 0) != b(STE_PREF_INDENT_GUIDES))
    editor->SetIndentationGuides(v(STE_PREF_INDENT_GUIDES));
  if (editor->GetEdgeMode() != v(STE_PREF_EDGE_MODE)) editor->SetEdgeMode(v(STE_PREF_EDGE_MODE));
  if (editor->GetEdgeColumn() != v(STE_PREF_EDGE_COLUMN))
    editor->SetEdgeColumn(v(STE_PREF_EDGE_COLUMN));
  if (editor->GetUseTabs() != b(STE_PREF_USE_TABS)) editor->SetUseTabs(b(STE_PREF_USE_TABS));
  if (editor->GetTabIndents() != b(STE_PREF_TAB_INDENTS))
    editor->SetTabIndents(b(STE_PREF_TAB_INDENTS));
  if (editor->GetTabWidth() != v(STE_PREF_TAB_WIDTH)) editor->SetTabWidth(v(STE_PREF_TAB_WIDTH));
  if (editor->GetIndent() != v(STE_PREF_INDENT_WIDTH)) editor->SetIndent(v(STE_PREF_INDENT_WIDTH));
  if (editor->GetBackSpaceUnIndents() != b(STE_PREF_BACKSPACE_UNINDENTS))
    editor->SetBackSpaceUnIndents(b(STE_PREF_BACKSPACE_UNINDENTS));
  if (editor->GetCaretLineVisible() != b(STE_PREF_CARET_LINE_VISIBLE))
    editor->SetCaretLineVisible(b(STE_PREF_CARET_LINE_VISIBLE));
  if (editor->GetEOLMode() != v(STE_PREF_EOL_MODE)) editor->SetEOLMode(v(STE_PREF_EOL_MODE));
  // A negative selection mode leaves the control's as it is: the control
  // takes -1 as a switch of how the arrow keys extend the selection, which
  // would flip with every application.
  const int selectionMode = v(STE_PREF_SELECTION_MODE);
  if (selectionMode >= 0 && editor->GetSelectionMode() != selectionMode)
    editor->SetSelectionMode(selectionMode);
  editor->SetFoldFlags(v(STE_PREF_FOLD_FLAGS));
  for (int margin = 0; margin < 3; ++margin) {
    if (editor->GetMarginType(margin) != v(STE_PREF_MARGIN0_TYPE + margin))
      editor->SetMarginType(margin, v(STE_PREF_MARGIN0_TYPE + margin));
    if (editor->GetMarginMask(margin) != v(STE_PREF_MARGIN0_MASK + margin))
      editor->SetMarginMask(margin, v(STE_PREF_MARGIN0_MASK + margin));
    if (editor->GetMarginSensitive(margin) != b(STE_PREF_MARGIN0_SENSITIVE + margin))
      editor->SetMarginSensitive(margin, b(STE_PREF_MARGIN0_SENSITIVE + margin));
  }
  for (int margin = 0; margin < 3; ++margin) {
    int width = b(STE_PREF_VIEW_LINEMARGIN + margin) ? v(STE_PREF_MARGIN0_WIDTH + margin) : 0;
    if (width < 0) {
      if (Data()->m_lineMarginWidth <= 0)
        Data()->m_lineMarginWidth = editor->TextWidth(wxSTC_STYLE_LINENUMBER, "_999999");
      width = Data()->m_lineMarginWidth;
    }
    if (editor->GetMarginWidth(margin) != width) editor->SetMarginWidth(margin, width);
  }
}

void wxSourceEditorPrefs::CheckSwitchCommands(wxMenu* menu, wxMenuBar* menuBar,
                                              wxToolBar* toolBar) {
  if (!IsOk() || (!menu && !menuBar && !toolBar)) return;
  static const int rows[] = {10, 13, 15, 17, 16, 11, 5, 18, 19, 22, 23, 12};
  for (int row : rows)
    wxSourceEditorMenuManager::CheckCommand(menu, menuBar, toolBar, 100 + row,
                                            GetIntValue(row) != 0);
}

// --- configuration ---

namespace {

wxString KeyOf(const wxString& path, int row) {
  wxString base = path;
  if (!base.EndsWith("/")) base += "/";
  wxString name = wxSourceEditorPrefs::GetRowName(row);
  name.Replace(" ", "_");
  return base + name;
}

}  // namespace

void wxSourceEditorPrefs::LoadConfig(wxConfigBase& config, const wxString& path) {
  if (!IsOk()) return;
  for (int row = 0; row < GetValueCount(); ++row) {
    const wxString key = KeyOf(path, row);
    if (GetRowFlags(row) & (STE_PREF_FLAG_INT | STE_PREF_FLAG_BOOL)) {
      long value = 0;
      if (config.Read(key, &value)) SetIntValue(row, int(value), false);
    } else {
      wxString value;
      if (config.Read(key, &value)) SetValue(row, value, false);
    }
  }
  UpdateAllEditors();
}

void wxSourceEditorPrefs::SaveConfig(wxConfigBase& config, const wxString& path, bool onlyChanged) {
  if (!IsOk()) return;
  for (int row = 0; row < GetValueCount(); ++row) {
    const int flags = GetRowFlags(row);
    if (flags & STE_PREF_FLAG_NOSAVE) continue;
    if (onlyChanged && GetValue(row) == GetRowDefault(row)) continue;
    if (flags & (STE_PREF_FLAG_INT | STE_PREF_FLAG_BOOL))
      config.Write(KeyOf(path, row), long(GetIntValue(row)));
    else
      config.Write(KeyOf(path, row), GetValue(row));
  }
}

wxSourceEditorPrefs& wxSourceEditorPrefs::GetDefaultPrefs() {
  static wxSourceEditorPrefs prefs;
  if (!prefs.IsOk()) prefs.Create();
  return prefs;
}
