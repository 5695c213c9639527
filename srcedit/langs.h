// The languages the editor can highlight: a built-in table of records (name,
// lexer of the styled-text control, file patterns, brace style), the choice
// of a language for a file name, and applying a language to an editor.
#pragma once

#include <wx/string.h>

#include "srcedit/prefs.h"

// One built-in language record, read-only.
struct SteLanguageRow {
  const char* name;
  int lexer;
  const char* filePatterns;  // wildcard patterns separated by ";", may be empty
  int braceStyle;            // the control style in which braces count (0: any)
  int flags;                 // bit 1: not offered, not matched by file name
};

// Language indexes the editor itself relies on.
enum SteLanguageIndex {
  STE_LANG_TEXT = 1,
  STE_LANG_PYTHON = 2,
  STE_LANG_CPP = 3,
  STE_LANG_HTML = 4,
  STE_LANG_XML = 5,
};

class wxSourceEditorLangs_RefData : public wxSourceEditorPrefBase_RefData {
 public:
  wxArrayString m_userFilePatterns;  // per slot; empty: the built-in patterns
};

class wxSourceEditorLangs : public wxSourceEditorPrefBase {
 public:
  wxSourceEditorLangs() = default;
  wxSourceEditorLangs(const wxSourceEditorLangs& other) = default;
  wxSourceEditorLangs& operator=(const wxSourceEditorLangs& other) = default;

  bool Create();
  using wxSourceEditorPrefBase::Create;

  // The number of slots (0 for an empty object) and one slot's record (null
  // for an empty slot, an index out of range or an empty object).
  int GetLanguageCount() const;
  const SteLanguageRow* GetLanguage(int index) const;
  wxString GetName(int index) const;
  int GetLexer(int index) const;
  int GetBraceStyle(int index) const;
  // The user's pattern when one is set (and not only built-in ones asked for),
  // else the built-in one.
  wxString GetFilePattern(int index, bool builtInOnly = false) const;
  void SetUserFilePattern(int index, const wxString& pattern);

  // The lowest-numbered language whose pattern matches the name; 1 ("Text")
  // when none does, or for an empty object.
  int LanguageForFileName(const wxString& fileName) const;

  void ApplyToEditor(wxSourceEditor* editor) override;

  static wxSourceEditorLangs& GetDefaultLangs();

 private:
  wxSourceEditorLangs_RefData* Data() const {
    return static_cast<wxSourceEditorLangs_RefData*>(m_refData);
  }
};
