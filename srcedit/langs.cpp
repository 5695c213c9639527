// The language object: the built-in table (langs_table.cpp), the user's
// overrides, the choice of a language for a file name, and one loop that
// applies a language's lexer, style map and keyword lists to an editor.
#include "srcedit/langs.h"

#include <wx/confbase.h>
#include <wx/filename.h>

#include <algorithm>

#include "srcedit/langs_table.h"
#include "srcedit/sourceeditor.h"
#include "srcedit/styles.h"

namespace {

// Language index and entry number share one map key: entry 5 of language 3 is stored under 3 *
// 1000 + 5 = 3005. Entry numbers must stay below 1000, or they would run into the keys of the next
// language.
const int kLangKeyScale = 1000;

// Splits at the last dot, so "a.tar.gz" gives "a.tar" and "gz", and ".profile" gives an empty name
// and "profile". hasDot tells "name." from "name", which both leave ext empty.
void SplitNameAndExtension(const wxString& text, wxString* name, wxString* ext, bool* hasDot) {
  const int dot = text.Find('.', true);
  *hasDot = dot != wxNOT_FOUND;
  if (dot == wxNOT_FOUND) {
    *name = text;
    ext->clear();
  } else {
    *name = text.Left(dot);
    *ext = text.Mid(dot + 1);
  }
}

}  // namespace

bool wxSourceEditorLangs::Create() {
  // Gives up only this object's reference; other objects that shared the old data keep it, and
  // this one starts with empty override maps.
  UnRef();
  m_refData = new wxSourceEditorLangs_RefData;
  return true;
}

// Unlike assignment, which shares the reference-counted data, this copies the three maps into the
// block this object already has. Objects sharing that block therefore see the new values too. An
// empty source leaves the target as it was.
void wxSourceEditorLangs::Copy(const wxSourceEditorLangs& other) {
  if (!other.IsOk()) return;
  if (!IsOk()) Create();
  if (Data() == other.Data()) return;
  Data()->m_filePatterns = other.Data()->m_filePatterns;
  Data()->m_styles = other.Data()->m_styles;
  Data()->m_keywords = other.Data()->m_keywords;
}

// Two empty objects do not count as equal: both sides must hold data.
bool wxSourceEditorLangs::HasSameValues(const wxSourceEditorLangs& other) const {
  return IsOk() && other.IsOk() && Data()->m_filePatterns == other.Data()->m_filePatterns &&
         Data()->m_styles == other.Data()->m_styles &&
         Data()->m_keywords == other.Data()->m_keywords;
}

void wxSourceEditorLangs::ClearOverrides() {
  if (!IsOk()) return;
  Data()->m_filePatterns.clear();
  Data()->m_styles.clear();
  Data()->m_keywords.clear();
}

// --- the records ---

int wxSourceEditorLangs::GetLanguageCount() const { return IsOk() ? STE_LANG__MAX : 0; }

// The other record getters come through here, so the checks for an empty object, a bad index and
// an unfilled slot (null name) sit in one place. The pointer leads into the static table and is
// not the caller's to free.
const SteLanguageRow* wxSourceEditorLangs::GetLanguage(int index) const {
  if (!IsOk() || index < 0 || index >= STE_LANG__MAX || !kSteLanguageTable[index].name)
    return nullptr;
  return &kSteLanguageTable[index];
}

wxString wxSourceEditorLangs::GetName(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? wxString(row->name) : wxString();
}

int wxSourceEditorLangs::GetLexer(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? row->lexer : 0;
}

int wxSourceEditorLangs::GetStyleCount(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? row->styleCount : 0;
}

int wxSourceEditorLangs::GetKeywordListCount(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? row->keywordListCount : 0;
}

int wxSourceEditorLangs::GetBraceStyle(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? row->braceStyle : 0;
}

int wxSourceEditorLangs::GetFlags(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row ? row->flags : 0;
}

// 0 is also a real control style, so a caller that must tell it from "no such entry" has to check
// n against GetStyleCount first.
int wxSourceEditorLangs::GetControlStyle(int index, int n) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row && n >= 0 && n < row->styleCount ? row->styles[n].controlStyle : 0;
}

wxString wxSourceEditorLangs::GetStyleText(int index, int n) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row && n >= 0 && n < row->styleCount ? wxString(row->styles[n].description) : wxString();
}

wxString wxSourceEditorLangs::GetLexerNote(int index) const {
  const SteLanguageRow* row = GetLanguage(index);
  return row && row->lexerNote ? wxString(row->lexerNote) : wxString();
}

wxString wxSourceEditorLangs::GetFilePattern(int index, bool builtInOnly) const {
  const SteLanguageRow* row = GetLanguage(index);
  if (!row) return wxString();
  if (!builtInOnly) {
    const wxString user = GetUserFilePattern(index);
    if (!user.empty()) return user;
  }
  return row->filePatterns;
}

int wxSourceEditorLangs::GetComponentStyle(int index, int n, bool getDefault) const {
  const SteLanguageRow* row = GetLanguage(index);
  if (!row || n < 0 || n >= row->styleCount) return 0;
  if (!getDefault) {
    // User styles are found by sign: -1 means no override, while 0 is a valid component style and
    // must win over the built-in one.
    const int user = GetUserStyle(index, n);
    if (user >= 0) return user;
  }
  return row->styles[n].componentStyle;
}

int wxSourceEditorLangs::ControlToComponentStyle(int index, int controlStyle) const {
  // The control's own styles are translated before the record is looked up, so they work even for
  // an index without a language. Styles 33 to 37 map by offset: 37 gives 10000 + 37 - 33 = 10004.
  if (controlStyle == wxSTC_STYLE_DEFAULT) return STE_STYLE_DEFAULT;
  if (controlStyle >= wxSTC_STYLE_LINENUMBER && controlStyle <= wxSTC_STYLE_INDENTGUIDE)
    return STE_STYLE_LINENUMBER + controlStyle - wxSTC_STYLE_LINENUMBER;
  const SteLanguageRow* row = GetLanguage(index);
  if (!row) return -1;
  // The first entry with this control style decides, and the result includes the user's override
  // for that entry.
  for (int n = 0; n < row->styleCount; ++n)
    if (row->styles[n].controlStyle == controlStyle) return GetComponentStyle(index, n, false);
  return -1;
}

wxString wxSourceEditorLangs::GetKeywordList(int index, int n, bool getDefault) const {
  const SteLanguageRow* row = GetLanguage(index);
  if (!row || n < 0 || n >= row->keywordListCount) return wxString();
  const char* builtIn = SteBuiltInKeywordList(index, n);
  wxString words = builtIn ? wxString::FromAscii(builtIn) : wxString();
  if (!getDefault) {
    const wxString extra = GetExtraKeywords(index, n);
    // Extra words are added to the built-in ones, never put in their place; the blank goes in only
    // when there is something on both sides.
    if (!extra.empty()) words = words.empty() ? extra : words + " " + extra;
  }
  return words;
}

// --- overrides ---

wxString wxSourceEditorLangs::GetUserFilePattern(int index) const {
  // GetLanguage is null for an object without data, so this check also keeps Data() from being
  // used as a null pointer.
  if (!GetLanguage(index)) return wxString();
  auto it = Data()->m_filePatterns.find(index);
  return it == Data()->m_filePatterns.end() ? wxString() : it->second;
}

int wxSourceEditorLangs::GetUserStyle(int index, int n) const {
  // The count is 0 for an empty object or a bad index, so every n is turned away before Data() is
  // touched.
  if (n < 0 || n >= GetStyleCount(index)) return -1;
  auto it = Data()->m_styles.find(index * kLangKeyScale + n);
  return it == Data()->m_styles.end() ? -1 : it->second;
}

wxString wxSourceEditorLangs::GetExtraKeywords(int index, int n) const {
  if (n < 0 || n >= GetKeywordListCount(index)) return wxString();
  auto it = Data()->m_keywords.find(index * kLangKeyScale + n);
  return it == Data()->m_keywords.end() ? wxString() : it->second;
}

void wxSourceEditorLangs::SetUserFilePattern(int index, const wxString& pattern) {
  if (!GetLanguage(index)) return;
  // Asks for the built-in pattern explicitly; comparing with the effective one would erase an
  // override whenever the same value was set twice. An empty pattern means "back to the built-in
  // one", so a language cannot be given an empty pattern here.
  if (pattern == GetFilePattern(index, true) || pattern.empty())
    Data()->m_filePatterns.erase(index);
  else
    Data()->m_filePatterns[index] = pattern;
}

void wxSourceEditorLangs::SetUserStyle(int index, int n, int style) {
  if (n < 0 || n >= GetStyleCount(index)) return;
  // A negative style removes the override, which fits the -1 that GetUserStyle returns for "none".
  if (style < 0 || style == GetComponentStyle(index, n, true))
    Data()->m_styles.erase(index * kLangKeyScale + n);
  else
    Data()->m_styles[index * kLangKeyScale + n] = style;
}

void wxSourceEditorLangs::SetExtraKeywords(int index, int n, const wxString& words) {
  if (n < 0 || n >= GetKeywordListCount(index)) return;
  if (words.empty() || words == GetKeywordList(index, n, true))
    Data()->m_keywords.erase(index * kLangKeyScale + n);
  else
    Data()->m_keywords[index * kLangKeyScale + n] = words;
}

// --- choosing a language ---

int wxSourceEditorLangs::LanguageForFileName(const wxString& fileName) const {
  if (!IsOk()) return STE_LANG_TEXT;
  // The name alone: a dot in a folder name is no extension.
  wxString fileBase, fileExt;
  bool fileHasDot = false;
  // File name and patterns are both lowered, so matching ignores case on every platform.
  SplitNameAndExtension(wxFileName(fileName).GetFullName().Lower(), &fileBase, &fileExt,
                        &fileHasDot);
  int result = STE_LANG_TEXT;
  for (int i = 0; i < STE_LANG__MAX; ++i) {
    const SteLanguageRow* row = GetLanguage(i);
    if (!row || (row->flags & 1)) continue;
    // The escape character 0 turns off wxSplit's default backslash escaping, so a backslash in a
    // pattern stays plain text.
    const wxArrayString patterns = wxSplit(GetFilePattern(i).Lower(), ';', 0);
    for (const wxString& pattern : patterns) {
      if (pattern.empty()) continue;
      // A catch-all only sets the fallback and the search goes on, so a more specific pattern of a
      // later language still wins. Of several catch-alls the last one stays.
      if (pattern == "*" || pattern == "*.*") {
        result = i;
        continue;
      }
      wxString base, ext;
      bool hasDot = false;
      SplitNameAndExtension(pattern, &base, &ext, &hasDot);
      // As the shell globs: "configure.*" wants a dot, so the script
      // "configure" is no makefile.
      if (hasDot && !fileHasDot) continue;
      // Only a whole part can be a wildcard: "*.cpp" takes any name with that extension, but in
      // "*.c*" the extension "c*" is compared letter for letter. A pattern without a dot has an
      // empty extension, so "makefile" does not match "makefile.txt".
      if ((ext == "*" || ext == fileExt) && (base == "*" || base == fileBase)) return i;
    }
  }
  return result;
}

// --- applying ---

void wxSourceEditorLangs::ApplyToEditor(wxSourceEditor* editor) {
  if (!IsOk() || !editor) return;
  const int index = editor->GetLanguageIndex();
  const SteLanguageRow* row = GetLanguage(index);
  if (!row) return;
  // The lexer comes before the keyword lists because the control hands those lists to the lexer in
  // force at that moment.
  if (editor->GetLexer() != row->lexer) editor->SetLexer(row->lexer);
  wxSourceEditorStyles& styles = editor->GetEditorStyles();
  if (!styles.IsOk()) return;
  const wxSourceEditorPrefs& prefs = editor->GetEditorPrefs();
  // Without valid preferences highlighting counts as on. When it is off, the loop still visits
  // each entry and gives it the default look, which wipes the colours set earlier.
  const bool highlight = !prefs.IsOk() || prefs.GetIntValue(STE_PREF_HIGHLIGHT_SYNTAX) != 0;
  for (int n = 0; n < row->styleCount; ++n) {
    const int controlStyle = GetControlStyle(index, n);
    const int componentStyle = GetComponentStyle(index, n, false);
    if (controlStyle < 0 || componentStyle < 0) continue;
    styles.ApplyStyleToEditor(controlStyle, highlight ? componentStyle : STE_STYLE_DEFAULT, editor,
                              false);
  }
  // Empty lists are sent as well, so words left in that set by a previous language with the same
  // lexer do not linger.
  for (int n = 0; n < row->keywordListCount; ++n) editor->SetKeyWords(n, GetKeywordList(index, n));
  // Styled up to the end of what shows; the control styles the rest as it
  // draws it, so a large file opens without lexing all of it first.
  const int lastShown =
      std::min(editor->GetLineCount(), editor->GetFirstVisibleLine() + editor->LinesOnScreen() + 1);
  // Starts at 0 because a line's styling can depend on text far above it, such as an open block
  // comment. With 10 lines in all and 50 on screen, lastShown is min(10, 51) = 10 and styling ends
  // with line index 9.
  editor->Colourise(0, editor->GetLineEndPosition(std::max(lastShown - 1, 0)));
}

// --- configuration ---

void wxSourceEditorLangs::LoadConfig(wxConfigBase& config, const wxString& path) {
  // Loading adds to the overrides already present: entries missing from the configuration leave
  // them alone. Call ClearOverrides first for a state that mirrors the configuration.
  if (!IsOk()) return;
  wxString root = path;
  while (root.EndsWith("/")) root.RemoveLast();
  if (!config.HasGroup(root) && !config.HasEntry(root)) return;
  for (int i = 0; i < STE_LANG__MAX; ++i) {
    const SteLanguageRow* row = GetLanguage(i);
    if (!row) continue;
    // Groups are named after the language, not its index, so renaming a language in the table cuts
    // it off from its saved settings.
    const wxString base = root + "/" + row->name;
    wxString text;
    if (config.Read(base + "/FilePattern", &text)) SetUserFilePattern(i, text);
    for (int n = 0; n < row->styleCount; ++n) {
      long style = 0;
      // Values go through the setters, so a stored value that is negative or equals the built-in
      // style clears the override instead of being kept.
      if (config.Read(base + wxString::Format("/Style_%d", n), &style))
        SetUserStyle(i, n, int(style));
    }
    for (int n = 0; n < row->keywordListCount; ++n)
      if (config.Read(base + wxString::Format("/Keyword_%d", n), &text))
        SetExtraKeywords(i, n, text);
  }
}

void wxSourceEditorLangs::SaveConfig(wxConfigBase& config, const wxString& path) {
  if (!IsOk()) return;
  wxString root = path;
  while (root.EndsWith("/")) root.RemoveLast();
  // Writes an override, or deletes the entry left from an earlier save; otherwise an override the
  // user has removed would come back at the next load.
  auto put = [&config](const wxString& key, bool has, const wxString& value) {
    if (has)
      config.Write(key, value);
    else if (config.HasEntry(key))
      config.DeleteEntry(key);
  };
  for (int i = 0; i < STE_LANG__MAX; ++i) {
    const SteLanguageRow* row = GetLanguage(i);
    if (!row) continue;
    const wxString base = root + "/" + row->name;
    const wxString pattern = GetUserFilePattern(i);
    put(base + "/FilePattern", !pattern.empty(), pattern);
    for (int n = 0; n < row->styleCount; ++n) {
      const int style = GetUserStyle(i, n);
      // With no override the text is "-1", but put then ignores the value and only deletes the
      // entry.
      put(base + wxString::Format("/Style_%d", n), style >= 0, wxString::Format("%d", style));
    }
    for (int n = 0; n < row->keywordListCount; ++n) {
      const wxString words = GetExtraKeywords(i, n);
      put(base + wxString::Format("/Keyword_%d", n), !words.empty(), words);
    }
  }
}

wxSourceEditorLangs& wxSourceEditorLangs::GetDefaultLangs() {
  // Made on first use and shared by all callers, so a change through the returned reference is
  // seen everywhere. The check below fills it again if its data was dropped in the meantime.
  static wxSourceEditorLangs langs;
  if (!langs.IsOk()) langs.Create();
  return langs;
}
