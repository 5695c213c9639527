// The "Languages" page of the preference dialog: one language at a time, its file patterns, the
// generic style each of its lexer styles is drawn in (a sample editor lists the lexer styles,
// each line in its style; a click in the margin or a double click chooses the line whose style
// the choice below maps), and the user's words added to each of its keyword lists. The language
// chosen here becomes the language of the editor that opened the dialog.
#pragma once

#include <vector>

#include "srcedit/prefpages.h"

class wxChoice;
class wxNotebook;
class wxStyledTextEvent;
class wxTextCtrl;

extern const char* const wxSourceEditorLangsHelpText;

class wxSourceEditorPrefDialogPageLangs : public wxSourceEditorPrefDialogPageBase {
 public:
  wxSourceEditorPrefDialogPageLangs(const wxSourceEditorPrefPageData& callerData,
                                    const wxSourceEditorPrefPageData& workingData,
                                    wxWindow* parent);

  void ReadControls() override;
  void WriteControls() override;
  void ApplyPage() override;
  void ResetPage() override;
  bool IsPageModified() override;

  bool IsPageEnabled() const { return m_enabled; }
  int GetCurrentLanguage() const { return m_currentLanguage; }
  int GetCurrentLexerStyle() const { return m_currentLexerStyle; }
  wxSourceEditor* GetStyleSample() const { return m_styleSample; }
  // Chooses the lexer style of a line of the sample, as a click in its margin does.
  void ChooseLine(int line);

 private:
  void SelectMappedStyle();
  void ShowKeywordList();
  void HandleLangChoice(wxCommandEvent& event);
  void HandleLangSampleClick(wxStyledTextEvent& event);
  void HandleText(wxCommandEvent& event);
  int SelectedLanguage() const;

  std::vector<int> m_languageIndexes;  // per row of the language choice
  std::vector<int> m_sampleLines;      // per line of the sample: its lexer style
  int m_currentLanguage = 0;
  int m_currentLexerStyle = 0;
  int m_currentKeywordList = -1;
  int m_lexerMarker = 0;
  int m_nameWidth = 20;
  int m_writing = 0;
  bool m_enabled = false;
  wxSourceEditor* m_styleSample = nullptr;
  wxSourceEditor* m_helpEditor = nullptr;
  wxChoice* m_languageChoice = nullptr;
  wxTextCtrl* m_patterns = nullptr;
  wxNotebook* m_notebook = nullptr;
  wxChoice* m_styleChoice = nullptr;
  wxChoice* m_keywordChoice = nullptr;
  wxTextCtrl* m_builtInWords = nullptr;
  wxTextCtrl* m_userWords = nullptr;

  wxDECLARE_EVENT_TABLE();
};
