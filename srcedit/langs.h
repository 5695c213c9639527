// The languages the editor can highlight: a built-in table of records (name,
// lexer of the styled-text control, file patterns, the map from the lexer's
// styles to the component styles of the styles object, keyword lists, brace
// style), the user's overrides of patterns, map entries and keywords, the
// choice of a language for a file name, and applying a language to an editor.
//
// Every record is data; ApplyToEditor is one loop over the record's map and
// lists. The keyword lists come from the data files of srcedit/keywords/
// (one per language, compiled into the program) and are turned into texts
// only when a language asks for them.
#pragma once

#include <wx/string.h>

#include <map>

#include "srcedit/prefs.h"

// One entry of a style map: a control style of the lexer and the component
// style (0-30, see styles.h) that draws it.
struct SteLanguageStyle {
  int componentStyle;
  int controlStyle;
  const char* description;  // what the Styles page shows
};

// One built-in language record, read-only.
struct SteLanguageRow {
  const char* name;
  int lexer;                 // the control's lexer id (wxSTC_LEX_*)
  const char* filePatterns;  // wildcard patterns separated by ";", may be empty
  int braceStyle;            // the control style in which braces count (0: any)
  int flags;                 // bit 1: not offered, not matched by file name
  const SteLanguageStyle* styles;
  int styleCount;
  int keywordListCount;  // the lists are looked up by language and set number
  // Set when the toolkit's lexer for this language is missing and the
  // plain-text lexer stands in: why, for the Languages page.
  const char* lexerNote;
};

// Language indexes the editor itself relies on.
enum SteLanguageIndex {
  STE_LANG_TEXT = 1,
  STE_LANG_PYTHON = 2,
  STE_LANG_CPP = 3,
  STE_LANG_HTML = 4,
  STE_LANG_XML = 5,
  STE_LANG__MAX = 73,
};

// The keyword list of a language's set, as compiled from the keyword data
// files: a text of words separated by blanks, sorted, without duplicates.
// Languages that share a list share the one text (the same pointer). Null
// when the language has no such set.
const char* SteBuiltInKeywordList(int language, int set);

class wxSourceEditorLangs_RefData : public wxSourceEditorPrefBase_RefData {
 public:
  // The overrides, keyed as the configuration keys them: file patterns by
  // language index, style map entries by language × 1000 + entry, extra
  // keywords by language × 1000 + set.
  std::map<int, wxString> m_filePatterns;
  std::map<int, int> m_styles;
  std::map<int, wxString> m_keywords;
};

class wxSourceEditorLangs : public wxSourceEditorPrefBase {
 public:
  wxSourceEditorLangs() = default;
  wxSourceEditorLangs(const wxSourceEditorLangs& other) = default;
  wxSourceEditorLangs& operator=(const wxSourceEditorLangs& other) = default;

  bool Create();
  using wxSourceEditorPrefBase::Create;
  void Copy(const wxSourceEditorLangs& other);
  bool HasSameValues(const wxSourceEditorLangs& other) const;
  void ClearOverrides();

  // The number of slots (0 for an empty object) and one slot's record (null
  // for an empty slot, an index out of range or an empty object).
  int GetLanguageCount() const;
  const SteLanguageRow* GetLanguage(int index) const;
  wxString GetName(int index) const;
  int GetLexer(int index) const;
  int GetStyleCount(int index) const;
  int GetKeywordListCount(int index) const;
  int GetBraceStyle(int index) const;
  int GetFlags(int index) const;
  // The lexer's style of map entry n (0 beyond the count), its description.
  int GetControlStyle(int index, int n) const;
  wxString GetStyleText(int index, int n) const;
  // The note of a language whose lexer is missing (empty otherwise).
  wxString GetLexerNote(int index) const;

  // The user's pattern when one is set (and not only built-in ones asked for),
  // else the built-in one.
  wxString GetFilePattern(int index, bool builtInOnly = false) const;
  // The component style of map entry n: the user's unless getDefault.
  int GetComponentStyle(int index, int n, bool getDefault = false) const;
  // The component style that draws a control style (32-37 are the
  // control's own: 0 and 10000-10004); -1 when the map has none.
  int ControlToComponentStyle(int index, int controlStyle) const;
  // List n with the user's extra words appended unless getDefault.
  wxString GetKeywordList(int index, int n, bool getDefault = false) const;

  wxString GetUserFilePattern(int index) const;
  int GetUserStyle(int index, int n) const;  // -1 when none
  wxString GetExtraKeywords(int index, int n) const;
  // Each removes the override when the value equals the built-in one.
  void SetUserFilePattern(int index, const wxString& pattern);
  void SetUserStyle(int index, int n, int style);
  void SetExtraKeywords(int index, int n, const wxString& words);

  // The lowest-numbered language whose pattern matches the name; 1 ("Text")
  // when none does, or for an empty object.
  int LanguageForFileName(const wxString& fileName) const;

  void ApplyToEditor(wxSourceEditor* editor) override;

  // The configuration holds exactly the overrides.
  void LoadConfig(wxConfigBase& config, const wxString& path);
  void SaveConfig(wxConfigBase& config, const wxString& path);

  static wxSourceEditorLangs& GetDefaultLangs();

 private:
  wxSourceEditorLangs_RefData* Data() const {
    return static_cast<wxSourceEditorLangs_RefData*>(m_refData);
  }
};
