// The editor's preferences: a fixed, numbered table of named values with
// defaults, shared by the editors that register with one object, and the
// family base that the styles and languages share (a reference-counted
// record with the list of registered editors). A value is a text, read as a
// number where the table says so; a row's index is its identity everywhere
// (the preference switch commands are 100 + index).
#pragma once

#include <wx/filename.h>

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/string.h>

#include <vector>

class wxSourceEditor;
class wxMenu;
class wxMenuBar;
class wxToolBar;
class wxConfigBase;

// The registered editors of one shared record (plain pointers, not owned).
class wxSourceEditorPrefBase_RefData : public wxObjectRefData {
 public:
  std::vector<wxSourceEditor*> m_editors;
};

// The common base of the preferences, styles and languages. An object without
// data is "empty": every operation on it does nothing or returns the empty
// value. Copies share one record.
class wxSourceEditorPrefBase : public wxObject {
 public:
  wxSourceEditorPrefBase() = default;
  wxSourceEditorPrefBase(const wxSourceEditorPrefBase& other) : wxObject() { Ref(other); }
  wxSourceEditorPrefBase& operator=(const wxSourceEditorPrefBase& other) {
    if (this != &other) Ref(other);
    return *this;
  }

  bool IsOk() const { return m_refData != nullptr; }
  // This object shares the other's data (a reference, not a copy). True.
  bool Create(const wxSourceEditorPrefBase& other);
  bool IsSameAs(const wxSourceEditorPrefBase& other) const { return m_refData == other.m_refData; }

  int GetEditorCount() const;
  // The index in the registered list; -1 when absent or empty.
  int FindEditor(const wxSourceEditor* editor) const;
  // Adds the editor unless present; with apply, applies this object to it
  // (also when it was present). Nothing for an empty object or no editor.
  void RegisterEditor(wxSourceEditor* editor, bool apply = true);
  void RemoveEditor(wxSourceEditor* editor);
  // Applies this object to every registered editor, in list order.
  void UpdateAllEditors();

  virtual void ApplyToEditor(wxSourceEditor* editor) = 0;

 protected:
  wxSourceEditorPrefBase_RefData* BaseData() const {
    return static_cast<wxSourceEditorPrefBase_RefData*>(m_refData);
  }
};

// Row flags.
enum StePrefFlags {
  STE_PREF_FLAG_INT = 1,
  STE_PREF_FLAG_BOOL = 2,
  STE_PREF_FLAG_NOAPPLY = 4,
  STE_PREF_FLAG_NOSAVE = 8,
};

// Row indexes of the table.
enum StePrefIndex {
  STE_PREF_HIGHLIGHT_SYNTAX = 0,
  STE_PREF_HIGHLIGHT_PREPROC,
  STE_PREF_HIGHLIGHT_BRACES,
  STE_PREF_LOAD_INIT_LANG,
  STE_PREF_LOAD_UNICODE,
  STE_PREF_WRAP_MODE,
  STE_PREF_WRAP_VISUALFLAGS,
  STE_PREF_WRAP_VISUALFLAGSLOC,
  STE_PREF_WRAP_STARTINDENT,
  STE_PREF_ZOOM,
  STE_PREF_VIEW_EOL,
  STE_PREF_VIEW_WHITESPACE,
  STE_PREF_INDENT_GUIDES,
  STE_PREF_EDGE_MODE,
  STE_PREF_EDGE_COLUMN,
  STE_PREF_VIEW_LINEMARGIN,
  STE_PREF_VIEW_MARKERMARGIN,
  STE_PREF_VIEW_FOLDMARGIN,
  STE_PREF_USE_TABS,
  STE_PREF_TAB_INDENTS,
  STE_PREF_TAB_WIDTH,
  STE_PREF_INDENT_WIDTH,
  STE_PREF_BACKSPACE_UNINDENTS,
  STE_PREF_AUTOINDENT,
  STE_PREF_CARET_LINE_VISIBLE,
  STE_PREF_CARET_WIDTH,
  STE_PREF_CARET_PERIOD,
  STE_PREF_CARET_POLICYX,
  STE_PREF_CARET_POLICYY,
  STE_PREF_CARET_SLOPX,
  STE_PREF_CARET_SLOPY,
  STE_PREF_VISIBLE_POLICY,
  STE_PREF_VISIBLE_SLOP,
  STE_PREF_EOL_MODE,
  STE_PREF_SELECTION_MODE,
  STE_PREF_PRINT_MAGNIFICATION,
  STE_PREF_PRINT_COLOURMODE,
  STE_PREF_PRINT_WRAPMODE,
  STE_PREF_PRINT_LINENUMBERS,
  STE_PREF_FOLD_FLAGS,
  STE_PREF_FOLD_STYLES,
  STE_PREF_FOLD_MARGIN_STYLE,
  STE_PREF_BUFFERED_DRAW,
  STE_PREF_TWOPHASE_DRAW,
  STE_PREF_LAYOUT_CACHE,
  STE_PREF_USE_ANTIALIASING,
  STE_PREF_SAVE_REMOVE_WHITESPACE,
  STE_PREF_SAVE_CONVERT_EOL,
  STE_PREF_HORIZ_SCROLLBAR,
  STE_PREF_VERT_SCROLLBAR,
  STE_PREF_MARGIN0_TYPE,
  STE_PREF_MARGIN1_TYPE,
  STE_PREF_MARGIN2_TYPE,
  STE_PREF_MARGIN0_WIDTH,
  STE_PREF_MARGIN1_WIDTH,
  STE_PREF_MARGIN2_WIDTH,
  STE_PREF_MARGIN0_MASK,
  STE_PREF_MARGIN1_MASK,
  STE_PREF_MARGIN2_MASK,
  STE_PREF_MARGIN0_SENSITIVE,
  STE_PREF_MARGIN1_SENSITIVE,
  STE_PREF_MARGIN2_SENSITIVE,
  STE_PREF_BOOKMARK_DCLICK,
  STE_PREF_AUTOC_STOPS,
  STE_PREF_AUTOC_SEPARATOR,
  STE_PREF_AUTOC_FILLUPS,
  STE_PREF_AUTOC_CANCELATSTART,
  STE_PREF_AUTOC_CHOOSESINGLE,
  STE_PREF_AUTOC_IGNORECASE,
  STE_PREF_AUTOC_AUTOHIDE,
  STE_PREF_AUTOC_DROPRESTOFWORD,
  STE_PREF_AUTOC_TYPESEPARATOR,
  STE_PREF__MAX
};

// The values of one preferences record, one text per row.
class wxSourceEditorPref_RefData : public wxSourceEditorPrefBase_RefData {
 public:
  wxArrayString m_values;
  wxString m_lineNumberStyle;  // cached style string of the line-number style
  int m_lineMarginWidth = -1;  // cached automatic line-number margin width
};

class wxSourceEditorPrefs : public wxSourceEditorPrefBase {
 public:
  // Without data; call Create for a record of defaults.
  wxSourceEditorPrefs() { Init(); }
  wxSourceEditorPrefs(const wxSourceEditorPrefs& other) : wxSourceEditorPrefBase(other) { Init(); }
  wxSourceEditorPrefs& operator=(const wxSourceEditorPrefs& other) {
    wxSourceEditorPrefBase::operator=(other);
    return *this;
  }

  // The class-level table (no object data needed).
  static void Init();
  static int GetRowCount();
  static wxString GetRowName(int index);
  static wxString GetRowDefault(int index);
  static int GetRowFlags(int index);

  // Drops the shared data and makes new data holding the defaults.
  bool Create();
  using wxSourceEditorPrefBase::Create;
  void Copy(const wxSourceEditorPrefs& other);
  bool HasSameValues(const wxSourceEditorPrefs& other) const;

  int GetValueCount() const;
  wxString GetValue(int index) const;
  int GetIntValue(int index) const;
  bool SetValue(int index, const wxString& value, bool update = true);
  bool SetIntValue(int index, int value, bool update = true);

  void ApplyToEditor(wxSourceEditor* editor) override;
  void CheckSwitchCommands(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar);

  void LoadConfig(wxConfigBase& config, const wxString& path);
  void SaveConfig(wxConfigBase& config, const wxString& path, bool onlyChanged = true);

  // The process-wide default preferences (made with defaults on first use).
  static wxSourceEditorPrefs& GetDefaultPrefs();

 private:
  static int AddRow(const wxString& name, const wxString& defaultValue, int flags);
  static int AddIntRow(const wxString& name, int defaultValue, int flags);
  wxSourceEditorPref_RefData* Data() const {
    return static_cast<wxSourceEditorPref_RefData*>(m_refData);
  }
};

class wxSourceEditorStyles;
class wxSourceEditorLangs;

// The editor component's own settings file: "srceditor.ini" beside the
// program's settings in its folder of the XDG configuration folder, through a
// configuration that writes the file only when its text changed (so saving
// unchanged settings leaves the file alone). Made on first use; null when no
// configuration folder can be named. One object holds the file for the run:
// the preferences, styles and languages and the editor window's own settings
// all go through it, so that no writer of the file overwrites another's.
// SetSourceEditorConfig puts another in its place (owned from then on; null:
// made again on next use).
wxConfigBase* GetSourceEditorConfig();
void SetSourceEditorConfig(wxConfigBase* config);
// Where GetSourceEditorConfig keeps its file (empty when no configuration
// folder can be named).
wxFileName GetSourceEditorConfigFileName();

// The preferences, styles and languages to (from) the editor's settings, each
// under its path, each only when it has data; saving flushes the file. The
// styles' errors are returned by loading (a broken style keeps its default).
void SteSaveEditorSettings(const wxSourceEditorPrefs& prefs, const wxSourceEditorStyles& styles,
                           const wxSourceEditorLangs& langs, const wxString& prefsPath,
                           const wxString& stylesPath, const wxString& langsPath);
wxString SteLoadEditorSettings(wxSourceEditorPrefs& prefs, wxSourceEditorStyles& styles,
                               wxSourceEditorLangs& langs, const wxString& prefsPath,
                               const wxString& stylesPath, const wxString& langsPath);
