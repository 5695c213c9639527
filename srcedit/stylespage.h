// The "Styles" page of the preference dialog: the generic styles (0 to 30, the text of every
// language) and the editor's own (line numbers, braces, selection, caret, edge, fold margin,
// indicators and markers), each line of two sample editors drawn in its style. A click in the
// margin or a double click on a line chooses the style that the controls below edit: its font,
// size, attributes and colours, each either its own or taken from the default style 0. Every
// change goes into the working styles and shows in the samples and in the open editors at once.
#pragma once

#include <vector>

#include "srcedit/prefpages.h"

class wxChoice;
class wxColourData;
class wxNotebook;
class wxSpinEvent;
class wxBookCtrlEvent;
class wxStyledTextEvent;

// The help text of the page.
extern const char* const wxSourceEditorStylesHelpText;

class wxSourceEditorPrefDialogPageStyles : public wxSourceEditorPrefDialogPageBase {
 public:
  wxSourceEditorPrefDialogPageStyles(const wxSourceEditorPrefPageData& callerData,
                                     const wxSourceEditorPrefPageData& workingData,
                                     wxWindow* parent);
  ~wxSourceEditorPrefDialogPageStyles() override;

  void ReadControls() override;
  void WriteControls() override;
  void ApplyPage() override;
  void ResetPage() override;
  bool IsPageModified() override;

  int GetCurrentStyle() const { return m_currentStyle; }
  wxSourceEditor* GetColourSample() const { return m_colourSample; }
  wxSourceEditor* GetLexerSample() const { return m_lexerSample; }
  // Chooses the style of a line of the sample, as a click in its margin does.
  void ChooseLine(wxSourceEditor* sample, int line);
  // The colour chooser's remembered colours.
  wxColourData* GetColourData() const { return m_colourData; }

 private:
  void SetupSampleEditor(wxSourceEditor* editor);
  void FillLexerSample();
  void ColourSample(wxSourceEditor* editor, const std::vector<int>& lines);
  void HandleStyleCommand(wxCommandEvent& event);
  void HandleSpin(wxSpinEvent& event);
  void HandlePageChanged(wxBookCtrlEvent& event);
  void HandleSampleClick(wxStyledTextEvent& event);
  void Command(int id, wxCommandEvent* event);
  wxSourceEditorStyles& Styles() const { return m_workingData.GetStyles(); }

  std::vector<int> m_styleNumbers;
  int m_nameWidth = 10;
  int m_currentStyle = 0;
  int m_updateDepth = 0;
  int m_shownLanguage = -1;
  wxColourData* m_colourData = nullptr;
  wxNotebook* m_notebook = nullptr;
  wxSourceEditor* m_colourSample = nullptr;
  wxSourceEditor* m_lexerSample = nullptr;
  wxSourceEditor* m_helpEditor = nullptr;
  int m_colourMarker = 0;
  int m_lexerMarker = 0;
  std::vector<int> m_colourLines;  // per line: the position of its style in m_styleNumbers
  std::vector<int> m_lexerLines;
  wxChoice* m_languageChoice = nullptr;

  wxDECLARE_EVENT_TABLE();
};
