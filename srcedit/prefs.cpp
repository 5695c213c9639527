// The preference table, its records and how a record is applied to an
// editor. This is the least the editor control needs: the whole table with
// its defaults, values shared between editors, the settings the control
// takes directly, and the configuration.
#include "srcedit/prefs.h"

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <memory>

#include <algorithm>

#include "helpers/configfile.h"
#include "srcedit/langs.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"
#include "srcedit/styles.h"

// --- the family ---

bool wxSourceEditorPrefBase::Create(const wxSourceEditorPrefBase& other) {
  // Shares the other's data, its list of editors included, so a later change through one object is
  // seen through both. An empty other leaves this object empty too. wxSourceEditorPrefs::Copy() is
  // the way to take over values and keep the data apart.
  Ref(other);
  return true;
}

int wxSourceEditorPrefBase::GetEditorCount() const {
  return BaseData() ? int(BaseData()->m_editors.size()) : 0;
}

// Gives -1 both for an editor that is not registered and for an object without data.
int wxSourceEditorPrefBase::FindEditor(const wxSourceEditor* editor) const {
  if (!BaseData()) return -1;
  const auto& list = BaseData()->m_editors;
  auto it = std::find(list.begin(), list.end(), editor);
  return it == list.end() ? -1 : int(it - list.begin());
}

// Registering an editor twice adds no second entry, but with apply set the settings are sent
// again. The list belongs to the shared data, so the editor is registered with all objects that
// share it.
void wxSourceEditorPrefBase::RegisterEditor(wxSourceEditor* editor, bool apply) {
  if (!BaseData() || !editor) return;
  if (FindEditor(editor) < 0) BaseData()->m_editors.push_back(editor);
  if (apply) ApplyToEditor(editor);
}

// The list holds plain pointers, so an editor must be removed before it is destroyed, or the next
// update would call into a dead object. Removing one that is not registered changes nothing.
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

// Three columns of equal length: a row's name, default and flags stand at the same index, which is
// also its STE_PREF_ number and its place in an object's values.
struct PrefTable {
  wxArrayString names;
  wxArrayString defaults;
  std::vector<int> flags;
};

// Made on first use, so rows can be added whatever the order in which static objects of other
// sources are set up.
PrefTable& Table() {
  static PrefTable table;
  return table;
}

// A row with kInt or kBool holds a number written as text; a row with neither, such as "Auto
// Completion Stops", is loaded and saved as plain text.
const int kInt = STE_PREF_FLAG_INT;
const int kBool = STE_PREF_FLAG_BOOL;
const int kNoSave = STE_PREF_FLAG_NOSAVE;

}  // namespace

// Appends to all three columns together and returns the new row's index. An object takes its
// values from the defaults at Create(), so one created earlier has no value for a row added later.
int wxSourceEditorPrefs::AddRow(const wxString& name, const wxString& defaultValue, int flags) {
  PrefTable& t = Table();
  t.names.Add(name);
  t.defaults.Add(defaultValue);
  t.flags.push_back(flags);
  return int(t.names.size()) - 1;
}

// Writes the default in the same decimal form as SetIntValue(), 80 as "80". Values are compared as
// text, so another form would make an unchanged value look changed.
int wxSourceEditorPrefs::AddIntRow(const wxString& name, int defaultValue, int flags) {
  return AddRow(name, wxString::Format("%d", defaultValue), flags);
}

// Must run before the first Create(), which would otherwise copy an empty table and leave an
// object without values. A second call returns at once. The order of the rows is the order of the
// STE_PREF_ numbers, so a new row goes to the place its number has, not simply to the end.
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
  // This row and the next two must stay together in this order: ApplyToEditor() reaches them as
  // STE_PREF_VIEW_LINEMARGIN plus the margin's number 0, 1 or 2.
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
  // Line feeds, as every other program here writes them: a carriage return
  // before each new line typed into a file of line feeds would mix the two.
  AddIntRow("EOL Mode", 2, kInt);
  AddIntRow("Selection mode", -1, kInt);
  AddIntRow("Print Magnification", -2, kInt);
  AddIntRow("Print Colour Mode", 3, kInt);
  AddIntRow("Print Wrap Mode", 1, kInt);
  AddIntRow("Print Linenumbers", 0, kInt);
  AddIntRow("Fold Flags", 20, kInt);
  // 1023 has its ten lowest bits set, one for each fold property that ApplyToEditor() sends, so
  // they all start switched on.
  AddIntRow("Fold Styles", 1023, kInt);
  AddIntRow("Fold Margin Style", 2, kInt);
  // GTK buffers every window itself: a second buffer per line only costs.
  AddIntRow("Buffered Draw", 0, kBool);
  AddIntRow("Two Phase Draw", 1, kBool);
  AddIntRow("Layout Cache", 2, kInt);
  AddIntRow("Use Antialiasing", 1, kBool);
  AddIntRow("Save Remove Trailing Whitespace", 0, kBool);
  AddIntRow("Save Convert EOL", 0, kBool);
  AddIntRow("Horizontal Scrollbar", 1, kBool | kNoSave);
  AddIntRow("Vertical Scrollbar", 1, kBool | kNoSave);
  // From here the type, width, mask and sensitivity rows come in threes, one for each margin.
  // ApplyToEditor() adds the margin's number to the first of each three, so none may be moved or
  // put between.
  AddIntRow("Margin0 Type", 1, kInt | kNoSave);
  AddIntRow("Margin1 Type", 0, kInt | kNoSave);
  AddIntRow("Margin2 Type", 0, kInt | kNoSave);
  // A negative width asks for a measured one: ApplyToEditor() puts the width of a line number in
  // its place.
  AddIntRow("Margin0 Width", -1, kInt | kNoSave);
  AddIntRow("Margin1 Width", 16, kInt | kNoSave);
  AddIntRow("Margin2 Width", 16, kInt | kNoSave);
  AddIntRow("Margin0 Mask", 0, kInt | kNoSave);
  // 33554431 is 2^25 - 1, bits 0 to 24, and the next row's -33554432 is bits 25 to 31 of a 32-bit
  // mask. The two share no bit, so no marker shows in both margins.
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
  // Catches a row added without its number, or the reverse, in builds with assertions on. It
  // compares the counts alone, so two rows in the wrong order pass.
  wxASSERT(Table().names.size() == STE_PREF__MAX);
}

int wxSourceEditorPrefs::GetRowCount() { return int(Table().names.size()); }

// An index outside the table gives an empty text here and in GetRowDefault(), and 0 in
// GetRowFlags(), so callers need not check the range first.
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
  // Lets go of the old data, which lives on for other objects that share it. The new data starts
  // with its own list of editors, so those registered before must be registered again to follow
  // this object.
  UnRef();
  auto* data = new wxSourceEditorPref_RefData;
  data->m_values = Table().defaults;
  m_refData = data;
  return true;
}

// Takes over the values alone: the list of editors stays and none of them is refreshed, so
// UpdateAllEditors() has to follow where the change should show. An empty other changes nothing.
// Objects that share this one's data see the new values too.
void wxSourceEditorPrefs::Copy(const wxSourceEditorPrefs& other) {
  if (!other.IsOk()) return;
  if (!IsOk()) Create();
  Data()->m_values = other.Data()->m_values;
}

// The texts are compared, so "1" and "01" count as different. Without data on either side the
// answer is false, even for two empty objects.
bool wxSourceEditorPrefs::HasSameValues(const wxSourceEditorPrefs& other) const {
  return IsOk() && other.IsOk() && Data()->m_values == other.Data()->m_values;
}

// The count is 0 without data, so the range checks in GetValue() and SetValue() refuse each index
// and need no test of IsOk() of their own.
int wxSourceEditorPrefs::GetValueCount() const { return IsOk() ? int(Data()->m_values.size()) : 0; }

wxString wxSourceEditorPrefs::GetValue(int index) const {
  return index >= 0 && index < GetValueCount() ? Data()->m_values[index] : wxString();
}

// The text is parsed at each call. ToLong() wants the whole text to be a number, so "12px" gives 0
// and not 12.
int wxSourceEditorPrefs::GetIntValue(int index) const {
  long value = 0;
  // A text that is no number reads 0.
  if (!GetValue(index).ToLong(&value)) return 0;
  return int(value);
}

// With update set, the whole table is applied to each registered editor, not just this row. For
// several changes in a row pass false and call UpdateAllEditors() once at the end, as LoadConfig()
// does. False comes back for an index out of range or an object without data.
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
  // Each row once, in table order where the control allows: a value is sent
  // only when the control's differs (booleans compared as such), so that
  // applying again, as every registration and change does, lays nothing out.
  auto applies = [](int row) { return !(GetRowFlags(row) & STE_PREF_FLAG_NOAPPLY); };
  auto v = [this](int row) { return GetIntValue(row); };
  // Any number but 0 counts as true, so a stored 2 matches a control that is already switched on
  // and nothing is sent.
  auto b = [this](int row) { return GetIntValue(row) != 0; };
  // Pairs a row with the control's getter and setter as member pointers. BoolRow below is a type
  // of its own because the setters' argument types differ, and one pointer type cannot hold both.
  struct IntRow {
    int row;
    int (wxStyledTextCtrl::*get)() const;
    void (wxStyledTextCtrl::*set)(int);
  };
  struct BoolRow {
    int row;
    bool (wxStyledTextCtrl::*get)() const;
    void (wxStyledTextCtrl::*set)(bool);
  };
  // With a tab width of 4 stored and 8 in the control, the first application calls SetTabWidth(4);
  // the next one finds 4 and calls nothing.
  auto applyInts = [&](const IntRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (applies(rows[i].row) && (editor->*rows[i].get)() != v(rows[i].row))
        (editor->*rows[i].set)(v(rows[i].row));
  };
  auto applyBools = [&](const BoolRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (applies(rows[i].row) && (editor->*rows[i].get)() != b(rows[i].row))
        (editor->*rows[i].set)(b(rows[i].row));
  };
  using C = wxStyledTextCtrl;

  if (applies(STE_PREF_HIGHLIGHT_PREPROC))
    editor->SetProperty("styling.within.preprocessor", b(STE_PREF_HIGHLIGHT_PREPROC) ? "1" : "0");

  static const IntRow kWrapToEdge[] = {
      {STE_PREF_WRAP_MODE, &C::GetWrapMode, &C::SetWrapMode},
      {STE_PREF_WRAP_VISUALFLAGS, &C::GetWrapVisualFlags, &C::SetWrapVisualFlags},
      {STE_PREF_WRAP_VISUALFLAGSLOC, &C::GetWrapVisualFlagsLocation,
       &C::SetWrapVisualFlagsLocation},
      {STE_PREF_WRAP_STARTINDENT, &C::GetWrapStartIndent, &C::SetWrapStartIndent},
      {STE_PREF_ZOOM, &C::GetZoom, &C::SetZoom},
  };
  applyInts(kWrapToEdge, WXSIZEOF(kWrapToEdge));
  static const BoolRow kViewEol[] = {{STE_PREF_VIEW_EOL, &C::GetViewEOL, &C::SetViewEOL}};
  applyBools(kViewEol, WXSIZEOF(kViewEol));
  static const IntRow kWhitespace[] = {
      {STE_PREF_VIEW_WHITESPACE, &C::GetViewWhiteSpace, &C::SetViewWhiteSpace}};
  applyInts(kWhitespace, WXSIZEOF(kWhitespace));
  // The control reports a mode and the preference is a switch, so only "some guides" and "none"
  // are compared. If guides of another kind are already on, they stay as they are.
  if (applies(STE_PREF_INDENT_GUIDES) &&
      (editor->GetIndentationGuides() != 0) != b(STE_PREF_INDENT_GUIDES))
    editor->SetIndentationGuides(b(STE_PREF_INDENT_GUIDES) ? wxSTC_IV_REAL : wxSTC_IV_NONE);
  static const IntRow kEdge[] = {
      {STE_PREF_EDGE_MODE, &C::GetEdgeMode, &C::SetEdgeMode},
      {STE_PREF_EDGE_COLUMN, &C::GetEdgeColumn, &C::SetEdgeColumn},
  };
  applyInts(kEdge, WXSIZEOF(kEdge));
  static const BoolRow kTabs[] = {
      {STE_PREF_USE_TABS, &C::GetUseTabs, &C::SetUseTabs},
      {STE_PREF_TAB_INDENTS, &C::GetTabIndents, &C::SetTabIndents},
  };
  applyBools(kTabs, WXSIZEOF(kTabs));
  static const IntRow kWidths[] = {
      {STE_PREF_TAB_WIDTH, &C::GetTabWidth, &C::SetTabWidth},
      {STE_PREF_INDENT_WIDTH, &C::GetIndent, &C::SetIndent},
  };
  applyInts(kWidths, WXSIZEOF(kWidths));
  static const BoolRow kBackspaceCaretLine[] = {
      {STE_PREF_BACKSPACE_UNINDENTS, &C::GetBackSpaceUnIndents, &C::SetBackSpaceUnIndents},
      {STE_PREF_CARET_LINE_VISIBLE, &C::GetCaretLineVisible, &C::SetCaretLineVisible},
  };
  applyBools(kBackspaceCaretLine, WXSIZEOF(kBackspaceCaretLine));
  static const IntRow kCaret[] = {
      {STE_PREF_CARET_WIDTH, &C::GetCaretWidth, &C::SetCaretWidth},
      {STE_PREF_CARET_PERIOD, &C::GetCaretPeriod, &C::SetCaretPeriod},
  };
  applyInts(kCaret, WXSIZEOF(kCaret));

  // The policies are always sent (the control does not report them).
  if (applies(STE_PREF_CARET_POLICYX))
    editor->SetXCaretPolicy(v(STE_PREF_CARET_POLICYX), v(STE_PREF_CARET_SLOPX));
  // The policy and its slop go out in one call, so the flag of the policy row decides for both and
  // the slop row's own flag is not asked.
  if (applies(STE_PREF_CARET_POLICYY))
    editor->SetYCaretPolicy(v(STE_PREF_CARET_POLICYY), v(STE_PREF_CARET_SLOPY));
  if (applies(STE_PREF_VISIBLE_POLICY))
    editor->SetVisiblePolicy(v(STE_PREF_VISIBLE_POLICY), v(STE_PREF_VISIBLE_SLOP));

  // Sets the line end for new lines only; the line ends already in the text are not converted.
  static const IntRow kEol[] = {{STE_PREF_EOL_MODE, &C::GetEOLMode, &C::SetEOLMode}};
  applyInts(kEol, WXSIZEOF(kEol));
  // A negative selection mode leaves the control's as it is: the control
  // takes -1 as a switch of how the arrow keys extend the selection, which
  // would flip with every application.
  const int selectionMode = v(STE_PREF_SELECTION_MODE);
  if (applies(STE_PREF_SELECTION_MODE) && selectionMode >= 0 &&
      editor->GetSelectionMode() != selectionMode)
    editor->SetSelectionMode(selectionMode);
  static const IntRow kPrint[] = {
      {STE_PREF_PRINT_MAGNIFICATION, &C::GetPrintMagnification, &C::SetPrintMagnification},
      {STE_PREF_PRINT_COLOURMODE, &C::GetPrintColourMode, &C::SetPrintColourMode},
      {STE_PREF_PRINT_WRAPMODE, &C::GetPrintWrapMode, &C::SetPrintWrapMode},
  };
  applyInts(kPrint, WXSIZEOF(kPrint));

  if (applies(STE_PREF_FOLD_FLAGS)) editor->SetFoldFlags(v(STE_PREF_FOLD_FLAGS));
  if (applies(STE_PREF_FOLD_STYLES)) {
    // The position in this list is the bit's number, so stored values depend on the order. A value
    // of 5 has bits 0 and 2 and switches on fold.compact and fold.preprocessor.
    static const char* const kFoldProperties[] = {
        "fold.compact",       "fold.comment",           "fold.preprocessor", "fold.at.else",
        "fold.html",          "fold.html.preprocessor", "fold.directive",    "fold.comment.python",
        "fold.quotes.python", "tab.timmy.whinge.level"};
    const int bits = v(STE_PREF_FOLD_STYLES);
    // Clear bits are sent as "0" and not skipped, or a property switched on earlier would stay on.
    for (size_t bit = 0; bit < WXSIZEOF(kFoldProperties); ++bit)
      editor->SetProperty(kFoldProperties[bit], (bits >> bit) & 1 ? "1" : "0");
  }
  // The fold margin's style is set through the editor's styles and not the control, so an editor
  // whose styles have no data goes without it. The same styles give the line-number style for the
  // margin's width further down.
  wxSourceEditorStyles& styles = editor->GetEditorStyles();
  if (applies(STE_PREF_FOLD_MARGIN_STYLE) && styles.IsOk())
    styles.SetFoldMarginStyle(v(STE_PREF_FOLD_MARGIN_STYLE));

  static const BoolRow kDrawing[] = {
      {STE_PREF_BUFFERED_DRAW, &C::GetBufferedDraw, &C::SetBufferedDraw},
  };
  applyBools(kDrawing, WXSIZEOF(kDrawing));
  // Drawn in one phase, each line's end is filled after the long-line mark
  // and covers it on every line of the text: the mark takes two phases,
  // whatever settings written before say.
  if (applies(STE_PREF_TWOPHASE_DRAW)) {
    // The edge mode is read back from the control, so the edge rows above must have been applied
    // by now. With the line edge on, a stored 0 still gives two phases.
    const bool twoPhase = b(STE_PREF_TWOPHASE_DRAW) || editor->GetEdgeMode() == wxSTC_EDGE_LINE;
    if (editor->GetTwoPhaseDraw() != twoPhase) editor->SetTwoPhaseDraw(twoPhase);
  }
  static const IntRow kLayoutCache[] = {
      {STE_PREF_LAYOUT_CACHE, &C::GetLayoutCache, &C::SetLayoutCache}};
  applyInts(kLayoutCache, WXSIZEOF(kLayoutCache));
  // The control's getter of antialiasing is not const.
  if (applies(STE_PREF_USE_ANTIALIASING) &&
      editor->GetUseAntiAliasing() != b(STE_PREF_USE_ANTIALIASING))
    editor->SetUseAntiAliasing(b(STE_PREF_USE_ANTIALIASING));
  static const BoolRow kScrolling[] = {
      {STE_PREF_HORIZ_SCROLLBAR, &C::GetUseHorizontalScrollBar, &C::SetUseHorizontalScrollBar},
      {STE_PREF_VERT_SCROLLBAR, &C::GetUseVerticalScrollBar, &C::SetUseVerticalScrollBar},
  };
  applyBools(kScrolling, WXSIZEOF(kScrolling));

  // These getters and setters take the margin as an argument, which the row tables above have no
  // place for.
  for (int margin = 0; margin < 3; ++margin) {
    if (applies(STE_PREF_MARGIN0_TYPE + margin) &&
        editor->GetMarginType(margin) != v(STE_PREF_MARGIN0_TYPE + margin))
      editor->SetMarginType(margin, v(STE_PREF_MARGIN0_TYPE + margin));
    if (applies(STE_PREF_MARGIN0_MASK + margin) &&
        editor->GetMarginMask(margin) != v(STE_PREF_MARGIN0_MASK + margin))
      editor->SetMarginMask(margin, v(STE_PREF_MARGIN0_MASK + margin));
    if (applies(STE_PREF_MARGIN0_SENSITIVE + margin) &&
        editor->GetMarginSensitive(margin) != b(STE_PREF_MARGIN0_SENSITIVE + margin))
      editor->SetMarginSensitive(margin, b(STE_PREF_MARGIN0_SENSITIVE + margin));
  }
  int widths[3];
  bool automatic = false;
  for (int margin = 0; margin < 3; ++margin) {
    // A hidden margin gets width 0, and so asks for no measuring even if its own width is
    // negative. With the defaults this gives 0, 0 and 16: the line margin's -1 counts once that
    // margin is shown.
    widths[margin] = b(STE_PREF_VIEW_LINEMARGIN + margin) ? v(STE_PREF_MARGIN0_WIDTH + margin) : 0;
    automatic = automatic || widths[margin] < 0;
  }
  if (automatic) {
    // Measured again only when the line-number style changed.
    const wxString lineStyle =
        styles.IsOk() ? styles.GetStyleString(STE_STYLE_LINENUMBER) : wxString();
    // The measured width and the style it was measured with are kept in the shared data, so
    // editors with the same preferences reuse one result. A width of 0 or less counts as not yet
    // measured. Without styles a change cannot be noticed, so the text is measured each time.
    if (Data()->m_lineMarginWidth <= 0 || !styles.IsOk() ||
        lineStyle != Data()->m_lineNumberStyle) {
      Data()->m_lineNumberStyle = lineStyle;
      // The sample text leaves room for line numbers of six digits, with the underscore as a
      // little space beside them.
      Data()->m_lineMarginWidth = editor->TextWidth(wxSTC_STYLE_LINENUMBER, "_999999");
    }
  }
  for (int margin = 0; margin < 3; ++margin) {
    if (!applies(STE_PREF_MARGIN0_WIDTH + margin)) continue;
    // Any negative width, not just -1, stands for the measured one. That value was brought up to
    // date just above, because a negative entry is what sets automatic.
    const int width = widths[margin] < 0 ? Data()->m_lineMarginWidth : widths[margin];
    if (editor->GetMarginWidth(margin) != width) editor->SetMarginWidth(margin, width);
  }

  // The control has no getter for the stop characters, nor for the fill-ups below, so both are
  // sent at each application.
  if (applies(STE_PREF_AUTOC_STOPS)) editor->AutoCompStops(GetValue(STE_PREF_AUTOC_STOPS));
  if (applies(STE_PREF_AUTOC_SEPARATOR) &&
      editor->AutoCompGetSeparator() != v(STE_PREF_AUTOC_SEPARATOR))
    editor->AutoCompSetSeparator(v(STE_PREF_AUTOC_SEPARATOR));
  if (applies(STE_PREF_AUTOC_FILLUPS)) editor->AutoCompSetFillUps(GetValue(STE_PREF_AUTOC_FILLUPS));
  static const BoolRow kCompletion[] = {
      {STE_PREF_AUTOC_CANCELATSTART, &C::AutoCompGetCancelAtStart, &C::AutoCompSetCancelAtStart},
      {STE_PREF_AUTOC_CHOOSESINGLE, &C::AutoCompGetChooseSingle, &C::AutoCompSetChooseSingle},
      {STE_PREF_AUTOC_IGNORECASE, &C::AutoCompGetIgnoreCase, &C::AutoCompSetIgnoreCase},
      {STE_PREF_AUTOC_AUTOHIDE, &C::AutoCompGetAutoHide, &C::AutoCompSetAutoHide},
      {STE_PREF_AUTOC_DROPRESTOFWORD, &C::AutoCompGetDropRestOfWord, &C::AutoCompSetDropRestOfWord},
  };
  applyBools(kCompletion, WXSIZEOF(kCompletion));
  static const IntRow kTypeSeparator[] = {
      {STE_PREF_AUTOC_TYPESEPARATOR, &C::AutoCompGetTypeSeparator, &C::AutoCompSetTypeSeparator}};
  applyInts(kTypeSeparator, WXSIZEOF(kTypeSeparator));
}

// Shows the switches' present state on whichever of the three is given; with none of them, or
// without data, there is nothing to do.
void wxSourceEditorPrefs::CheckSwitchCommands(wxMenu* menu, wxMenuBar* menuBar,
                                              wxToolBar* toolBar) {
  if (!IsOk() || (!menu && !menuBar && !toolBar)) return;
  // Row numbers of the table written as plain numbers, so they must be changed along with Init()
  // if rows move. A command's id is 100 plus its row: row 15, "View Line Margin", is command 115.
  // Rows with more than two values, such as 5, "Wrap Mode", are checked for any value but 0.
  static const int rows[] = {10, 13, 15, 17, 16, 11, 5, 18, 19, 22, 23, 12};
  for (int row : rows)
    wxSourceEditorMenuManager::CheckCommand(menu, menuBar, toolBar, 100 + row,
                                            GetIntValue(row) != 0);
}

// --- configuration ---

namespace {

// With the path "/Prefs", the row "Tab Width" gets the key "/Prefs/Tab_Width"; a slash at the
// path's end is not doubled, and an empty path gives "/Tab_Width". The key comes from the row's
// name, so a renamed row no longer finds the value saved under its old name.
wxString KeyOf(const wxString& path, int row) {
  wxString base = path;
  if (!base.EndsWith("/")) base += "/";
  wxString name = wxSourceEditorPrefs::GetRowName(row);
  name.Replace(" ", "_");
  return base + name;
}

}  // namespace

// A row whose key is not in the configuration keeps its present value and does not go back to its
// default. Rows marked kNoSave are read as well if a key for them is there.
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
  // The rows above were set without an update, so the editors are refreshed once for the whole
  // table and not once for each row.
  UpdateAllEditors();
}

// Puts the values into the configuration object but does not flush it; SteSaveEditorSettings()
// does that after its last writer.
void wxSourceEditorPrefs::SaveConfig(wxConfigBase& config, const wxString& path, bool onlyChanged) {
  if (!IsOk()) return;
  for (int row = 0; row < GetValueCount(); ++row) {
    const int flags = GetRowFlags(row);
    if (flags & STE_PREF_FLAG_NOSAVE) continue;
    // Both sides are text in the same decimal form, so an int set to another value and back again
    // counts as unchanged.
    if (onlyChanged && GetValue(row) == GetRowDefault(row)) continue;
    // Number rows go through GetIntValue(), so a text that is no number is saved as 0.
    if (flags & (STE_PREF_FLAG_INT | STE_PREF_FLAG_BOOL))
      config.Write(KeyOf(path, row), long(GetIntValue(row)));
    else
      config.Write(KeyOf(path, row), GetValue(row));
  }
}

// One object for the whole program, handed out by reference: a change made through it is seen by
// all who use it. It is filled at the first call, so Init() must have run before. If its data was
// released since, the next call fills it with the defaults again.
wxSourceEditorPrefs& wxSourceEditorPrefs::GetDefaultPrefs() {
  static wxSourceEditorPrefs prefs;
  if (!prefs.IsOk()) prefs.Create();
  return prefs;
}

// --- the editor's settings file ---

namespace {

// Owns the configuration that GetSourceEditorConfig() and SetSourceEditorConfig() share; it is
// deleted when replaced or at the program's end.
std::unique_ptr<wxConfigBase>& EditorConfigSlot() {
  static std::unique_ptr<wxConfigBase> config;
  return config;
}

}  // namespace

// Puts the editor's file in the same folder as the file GetConfigFileName(0) names. If that name
// is not valid or has no folder, the result is an invalid name, which GetSourceEditorConfig()
// turns into null.
wxFileName GetSourceEditorConfigFileName() {
  const wxFileName programs = GetConfigFileName(0);
  if (!programs.IsOk() || programs.GetPath().empty()) return wxFileName();
  return wxFileName(programs.GetPath(), "srceditor.ini");
}

// Opens the file at the first call and returns the same object afterwards. The slot keeps
// ownership, so callers must not delete the result. After a null result the slot is still empty,
// and the next call tries again.
wxConfigBase* GetSourceEditorConfig() {
  std::unique_ptr<wxConfigBase>& slot = EditorConfigSlot();
  if (!slot) {
    const wxFileName file = GetSourceEditorConfigFileName();
    if (!file.IsOk()) return nullptr;
    // The folder is the program's; the file is made on the first write.
    if (!wxFileName::DirExists(file.GetPath()))
      wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    slot.reset(CreateFileConfig(file));
  }
  return slot.get();
}

// Takes ownership, so the object must come from new. The configuration held before is deleted, and
// pointers to it from GetSourceEditorConfig() must no longer be used. Null empties the slot, and
// the next GetSourceEditorConfig() opens the settings file again.
void SetSourceEditorConfig(wxConfigBase* config) { EditorConfigSlot().reset(config); }

void SteSaveEditorSettings(const wxSourceEditorPrefs& prefs, const wxSourceEditorStyles& styles,
                           const wxSourceEditorLangs& langs, const wxString& prefsPath,
                           const wxString& stylesPath, const wxString& langsPath) {
  // Without a configuration nothing is saved, and the caller is not told.
  wxConfigBase* config = GetSourceEditorConfig();
  if (!config) return;
  // The objects share their data with the callers'; the copies only let the
  // writers run on const references.
  wxSourceEditorPrefs p(prefs);
  wxSourceEditorStyles s(styles);
  wxSourceEditorLangs l(langs);
  // False writes the values that equal their defaults too, so that a preference set back to its
  // default replaces what was stored for it earlier.
  if (p.IsOk()) p.SaveConfig(*config, prefsPath, false);
  if (s.IsOk()) s.SaveConfig(*config, stylesPath, false);
  if (l.IsOk()) l.SaveConfig(*config, langsPath);
  // Writes the file now; otherwise the changes would stay in memory until the configuration is
  // deleted.
  config->Flush();
}

// Fills the objects that have data and skips empty ones without creating them, so the caller must
// call Create() first on those it wants loaded. Objects that share their data see the loaded
// values as well.
wxString SteLoadEditorSettings(wxSourceEditorPrefs& prefs, wxSourceEditorStyles& styles,
                               wxSourceEditorLangs& langs, const wxString& prefsPath,
                               const wxString& stylesPath, const wxString& langsPath) {
  wxConfigBase* config = GetSourceEditorConfig();
  if (!config) return wxString();
  if (prefs.IsOk()) prefs.LoadConfig(*config, prefsPath);
  // Only the styles report problems. An empty text can thus also mean that there was no
  // configuration or that the styles had no data, not just that all was read well.
  wxString errors;
  if (styles.IsOk()) errors = styles.LoadConfig(*config, stylesPath);
  if (langs.IsOk()) langs.LoadConfig(*config, langsPath);
  return errors;
}
