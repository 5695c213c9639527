/*
 * Edits the settings of one language at a time in the working data and copies them to the caller's
 * data only when the page is applied. A choice or text event first runs ReadControls, which stores
 * what the controls show under the language, lexer style and keyword list that were current before
 * the event, and then redraws what depends on the new choice. m_writing is above zero while code
 * fills the controls, so that the handlers ignore events they cause themselves. m_enabled stays
 * false if the page could not be set up or the language is not offered, and the reading and
 * writing methods then do nothing.
 */
#include "srcedit/langspage.h"

#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "srcedit/dialogutil.h"
#include "srcedit/sourceeditor.h"

// wxTRANSLATE only marks the text for the message catalogue. The constructor translates it with
// wxGetTranslation, when the locale is already chosen, which it need not be while static data is
// set up.
const char* const wxSourceEditorLangsHelpText = wxTRANSLATE(
    "Help On Language Lexers (code parsers)\n\n"
    "This editor supports syntax highlighting for a number of different programming languages. "
    "Choose the language lexer you want to use for the current document using the \"Language\" "
    "choice control. The file patterns are a semicolon ';' separated list of file patterns to "
    "detect what language to use for different file types. For example; C/C++ has the patterns "
    "'*.c;*.cpp;*.h' which means that files ending with .c, .cpp, .h will be lexed using C/C++ "
    "programming language.\n\n"
    "The \"Styles\" tab allows you to change the mapping between the editor styles on the left "
    "and the lexer styles on the right. See the overall \"Styles\" tab to adjust the look of the "
    "editor styles and to learn about the names given to the editor styles. Use the \"Choose "
    "style\" choice control to select a different editor style, note that the names of the "
    "editor styles are just hints for what they're most used for and can be arbitrarily mapped "
    "to any lexer style. Select a different lexer style to modify by clicking on the margin or "
    "double clicking on the appropriate line.\n\n"
    "The \"Keywords\" tab allows you to view the special keywords for the language. Different "
    "languages may have different numbers of keyword sets and each one can be given their own "
    "styling. You may add your own additional keywords by entering them as a space separated "
    "list into the \"Additional keywords\" text control. ");

namespace {
// The first seven controls found by the constructor come from the loaded panel under these ids, so
// the numbers must agree with the panel's. ID_LNG_SAMPLE is given to the sample editor made in
// code.
enum {
  ID_LNG_LANGUAGE = 20018,
  ID_LNG_PATTERNS = 20019,
  ID_LNG_NOTEBOOK = 20020,
  ID_LNG_KEYWORD_LIST = 20112,
  ID_LNG_BUILTIN_WORDS = 20113,
  ID_LNG_USER_WORDS = 20114,
  ID_LNG_STYLE = 20115,
  ID_LNG_SAMPLE = 20116,
};
}  // namespace

// One entry takes the events of all choices on the page, and HandleLangChoice tells them apart by
// id. The built-in words have no entry because they are only shown.
wxBEGIN_EVENT_TABLE(wxSourceEditorPrefDialogPageLangs, wxSourceEditorPrefDialogPageBase)
  EVT_CHOICE(wxID_ANY, wxSourceEditorPrefDialogPageLangs::HandleLangChoice)
  EVT_TEXT(ID_LNG_PATTERNS, wxSourceEditorPrefDialogPageLangs::HandleText)
  EVT_TEXT(ID_LNG_USER_WORDS, wxSourceEditorPrefDialogPageLangs::HandleText)
  EVT_STC_MARGINCLICK(ID_LNG_SAMPLE, wxSourceEditorPrefDialogPageLangs::HandleLangSampleClick)
  EVT_STC_DOUBLECLICK(ID_LNG_SAMPLE, wxSourceEditorPrefDialogPageLangs::HandleLangSampleClick)
wxEND_EVENT_TABLE()

wxSourceEditorPrefDialogPageLangs::wxSourceEditorPrefDialogPageLangs(
    const wxSourceEditorPrefPageData& callerData, const wxSourceEditorPrefPageData& workingData,
    wxWindow* parent)
    : wxSourceEditorPrefDialogPageBase(callerData, workingData) {
  if (!LoadSourceEditorPanel(this, parent, "srcedit_prefs_langs")) return;
  const wxSourceEditorLangs& langs = m_workingData.GetLangs();
  const wxSourceEditorStyles& styles = m_workingData.GetStyles();
  if (!langs.IsOk() || !styles.IsOk()) return;
  m_currentLanguage = m_workingData.GetLanguage();
  m_languageChoice = FindDialogChild<wxChoice>(this, ID_LNG_LANGUAGE);
  m_patterns = FindDialogChild<wxTextCtrl>(this, ID_LNG_PATTERNS);
  m_notebook = FindDialogChild<wxNotebook>(this, ID_LNG_NOTEBOOK);
  m_styleChoice = FindDialogChild<wxChoice>(this, ID_LNG_STYLE);
  m_keywordChoice = FindDialogChild<wxChoice>(this, ID_LNG_KEYWORD_LIST);
  m_builtInWords = FindDialogChild<wxTextCtrl>(this, ID_LNG_BUILTIN_WORDS);
  m_userWords = FindDialogChild<wxTextCtrl>(this, ID_LNG_USER_WORDS);
  // Leaving here keeps m_enabled false, so the methods that use these pointers return before they
  // reach a null one.
  if (!m_languageChoice || !m_patterns || !m_notebook || !m_styleChoice || !m_keywordChoice ||
      !m_builtInWords || !m_userWords)
    return;
  // A counter and not a flag, because WriteControls calls ShowKeywordList while its own count is
  // still held.
  ++m_writing;

  // The sample stands on the Styles tab under its choice.
  wxWindow* stylesTab = m_styleChoice->GetParent();
  m_styleSample = new wxSourceEditor(stylesTab, ID_LNG_SAMPLE, wxDefaultPosition, kSampleSize, 0,
                                     wxSourceEditorDummyName);
  if (wxSizer* sizer = stylesTab->GetSizer()) sizer->Add(m_styleSample, 1, wxEXPAND | wxALL, 5);
  LetTabLeave(m_styleSample);
  m_styleSample->AttachStyles(m_workingData.GetStyles());
  m_styleSample->SetLexer(wxSTC_LEX_NULL);
  m_styleSample->SetMarginType(1, wxSTC_MARGIN_SYMBOL);
  m_styleSample->SetMarginWidth(1, 16);
  m_styleSample->MarkerDefine(0, wxSTC_MARK_CIRCLE, *wxBLACK, *wxRED);
  m_styleSample->MarkerDefine(1, wxSTC_MARK_PLUS, *wxBLACK, *wxWHITE);
  // Without a sensitive margin the control sends no margin click, and only a double click would
  // choose a line.
  m_styleSample->SetMarginSensitive(1, true);
  m_lexerMarker = m_styleSample->MarkerAdd(0, 0);

  m_styleChoice->Clear();
  for (int number : styles.GetStyleNumbers(false)) {
    const wxString name = styles.GetStyleName(number);
    // The client data is the style number itself cast to a pointer, not an address. ReadControls
    // and SelectMappedStyle cast it back, and nothing is to be freed.
    m_styleChoice->Append(name, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
    // The column where the lexer style texts start is one past the longest name, and at least 20.
    // With a longest name of 24 characters it is 25: that name is padded by 1 blank, a name of 4
    // by 21.
    m_nameWidth = std::max(m_nameWidth, static_cast<int>(name.length()) + 1);
  }

  m_helpEditor = new wxSourceEditor(m_notebook, wxID_ANY, wxDefaultPosition, kSampleSize, 0,
                                    wxSourceEditorDummyName);
  LetTabLeave(m_helpEditor);
  m_helpEditor->SetWrapMode(wxSTC_WRAP_WORD);
  m_helpEditor->SetText(wxGetTranslation(wxSourceEditorLangsHelpText));
  // This has to follow SetText, since a read-only control takes no new text.
  m_helpEditor->SetEditable(false);
  m_notebook->AddPage(m_helpEditor, _("Help"), false);

  m_languageChoice->Clear();
  for (int i = 0; i < langs.GetLanguageCount(); ++i) {
    // Rows and language indexes drift apart at each skipped slot, hence m_languageIndexes. If only
    // slots 0, 29 and 30 are skipped, row 0 is language 1 and row 28 is language 31.
    if (!langs.GetLanguage(i) || (langs.GetFlags(i) & 1)) continue;
    m_languageIndexes.push_back(i);
    m_languageChoice->Append(langs.GetName(i));
  }
  const auto row = std::find(m_languageIndexes.begin(), m_languageIndexes.end(), m_currentLanguage);
  m_enabled = row != m_languageIndexes.end();
  --m_writing;
  if (!m_enabled) {
    // A language that is not offered cannot be edited here.
    Disable();
    return;
  }
  // SetSelection sends no event, so the page is filled by hand. The row must be set first because
  // WriteControls takes the language from it.
  m_languageChoice->SetSelection(static_cast<int>(row - m_languageIndexes.begin()));
  WriteControls();
}

// With no row selected the current language stands, so callers get a usable index in either case.
int wxSourceEditorPrefDialogPageLangs::SelectedLanguage() const {
  const int row = m_languageChoice->GetSelection();
  return row >= 0 && row < static_cast<int>(m_languageIndexes.size()) ? m_languageIndexes[row]
                                                                      : m_currentLanguage;
}

// The controls may already show a new selection while the m_current fields still name the old one.
// Pattern, style and words are therefore stored under the old fields first, and only then do the
// fields move on. Moving the language up would write the old language's pattern into the new one.
void wxSourceEditorPrefDialogPageLangs::ReadControls() {
  if (!m_enabled) return;
  wxSourceEditorLangs& langs = m_workingData.GetLangs();
  langs.SetUserFilePattern(m_currentLanguage, m_patterns->GetValue());
  const int selection = m_styleChoice->GetSelection();
  if (selection >= 0 && m_currentLexerStyle < langs.GetStyleCount(m_currentLanguage))
    langs.SetUserStyle(m_currentLanguage, m_currentLexerStyle,
                       static_cast<int>(reinterpret_cast<intptr_t>(
                           m_styleChoice->GetClientData(static_cast<unsigned>(selection)))));
  if (m_currentKeywordList >= 0 &&
      m_currentKeywordList < langs.GetKeywordListCount(m_currentLanguage))
    langs.SetExtraKeywords(m_currentLanguage, m_currentKeywordList, m_userWords->GetValue());
  m_currentLanguage = SelectedLanguage();
  m_workingData.SetLanguage(m_currentLanguage);
  m_currentKeywordList = m_keywordChoice->GetSelection();
}

// Redraws the whole page from the working data without saving the controls first, so a caller that
// wants to keep typed text runs ReadControls before it. It also puts the keyword choice back to
// the first list.
void wxSourceEditorPrefDialogPageLangs::WriteControls() {
  if (!m_enabled) return;
  ++m_writing;
  const wxSourceEditorLangs& langs = m_workingData.GetLangs();
  wxSourceEditorStyles& styles = m_workingData.GetStyles();
  m_currentLanguage = SelectedLanguage();
  m_patterns->ChangeValue(langs.GetFilePattern(m_currentLanguage));

  // One line a lexer style that is drawn at all, in the style it is mapped to.
  m_styleSample->SetEditable(true);
  m_styleSample->ClearAll();
  m_sampleLines.clear();
  wxString text;
  const int count = langs.GetStyleCount(m_currentLanguage);
  for (int n = 0; n < count; ++n) {
    const int component = langs.GetComponentStyle(m_currentLanguage, n);
    if (component < 0) continue;
    wxString line = styles.GetStyleName(component);
    line.Pad(std::max<int>(m_nameWidth - static_cast<int>(line.length()), 1));
    text += line + langs.GetStyleText(m_currentLanguage, n) + "\n";
    m_sampleLines.push_back(n);
  }
  m_styleSample->SetText(text);
  styles.ApplyToEditor(m_styleSample);
  // The styling below is set by hand, and an active lexer would overwrite it.
  m_styleSample->SetLexer(wxSTC_LEX_NULL);
  for (size_t line = 0; line < m_sampleLines.size(); ++line) {
    const int n = m_sampleLines[line];
    const int component = langs.GetComponentStyle(m_currentLanguage, n);
    const int controlStyle = langs.GetControlStyle(m_currentLanguage, n);
    if (component < 0 || controlStyle < 0) continue;
    styles.ApplyStyleToEditor(controlStyle, component, m_styleSample, false);
    const int start = m_styleSample->PositionFromLine(static_cast<int>(line));
    // Each line ends in a newline, so even the last one has a following line whose start marks its
    // end. Positions are asked of the control because it counts bytes, not characters.
    const int end = m_styleSample->PositionFromLine(static_cast<int>(line) + 1);
    if (end - start > 2) {
      m_styleSample->StartStyling(start);
      m_styleSample->SetStyling(end - start, controlStyle);
    }
  }
  m_styleSample->SetEditable(false);

  // The marked line follows the lexer style; a language with fewer styles starts at the first.
  const auto at = std::find(m_sampleLines.begin(), m_sampleLines.end(), m_currentLexerStyle);
  int line = static_cast<int>(at - m_sampleLines.begin());
  if (at == m_sampleLines.end()) {
    line = 0;
    m_currentLexerStyle = m_sampleLines.empty() ? 0 : m_sampleLines[0];
  }
  m_styleSample->MarkerDeleteHandle(m_lexerMarker);
  // One circle at most may stand in the sample, wherever the replaced text left the former one.
  m_styleSample->MarkerDeleteAll(0);
  m_lexerMarker = m_styleSample->MarkerAdd(line, 0);
  m_styleSample->GotoLine(line);

  m_keywordChoice->Clear();
  // The user sees lists counted from 1, the code counts from 0: "3" is list 2.
  for (int i = 0; i < langs.GetKeywordListCount(m_currentLanguage); ++i)
    m_keywordChoice->Append(wxString::Format("%d", i + 1));
  if (!m_keywordChoice->IsEmpty()) m_keywordChoice->SetSelection(0);
  // A language without keyword lists gives -1 here, which makes ReadControls skip the words.
  m_currentKeywordList = m_keywordChoice->GetSelection();
  SelectMappedStyle();
  ShowKeywordList();
  --m_writing;
}

// Searches by client data, since the rows follow the order of GetStyleNumbers and not the numbers
// themselves.
void wxSourceEditorPrefDialogPageLangs::SelectMappedStyle() {
  const int component =
      m_workingData.GetLangs().GetComponentStyle(m_currentLanguage, m_currentLexerStyle);
  for (unsigned i = 0; i < m_styleChoice->GetCount(); ++i) {
    if (static_cast<int>(reinterpret_cast<intptr_t>(m_styleChoice->GetClientData(i))) ==
        component) {
      m_styleChoice->SetSelection(static_cast<int>(i));
      return;
    }
  }
}

// Shows the list selected in the choice but leaves m_currentKeywordList alone; both callers have
// set it by then. With no valid list the two word fields are emptied and disabled.
void wxSourceEditorPrefDialogPageLangs::ShowKeywordList() {
  ++m_writing;
  const wxSourceEditorLangs& langs = m_workingData.GetLangs();
  m_currentLanguage = SelectedLanguage();
  const int list = m_keywordChoice->GetSelection();
  const bool valid = list >= 0 && list < langs.GetKeywordListCount(m_currentLanguage);
  m_builtInWords->ChangeValue(valid ? langs.GetKeywordList(m_currentLanguage, list, true)
                                    : wxString());
  m_userWords->ChangeValue(valid ? langs.GetExtraKeywords(m_currentLanguage, list) : wxString());
  m_builtInWords->Enable(valid);
  m_userWords->Enable(valid);
  --m_writing;
}

void wxSourceEditorPrefDialogPageLangs::ChooseLine(int line) {
  // The empty line after the last newline has the index m_sampleLines.size() and is turned away
  // here.
  if (!m_enabled || line < 0 || line >= static_cast<int>(m_sampleLines.size())) return;
  if (m_styleSample->GetLineText(line).Strip(wxString::both).empty()) return;
  if (m_styleSample->MarkerLineFromHandle(m_lexerMarker) == line) return;
  m_styleSample->MarkerDeleteAll(0);
  m_lexerMarker = m_styleSample->MarkerAdd(line, 0);
  // Nothing needs saving before this moves on, because HandleLangChoice stores a new mapping as
  // soon as it is picked.
  m_currentLexerStyle = m_sampleLines[line];
  SelectMappedStyle();
}

void wxSourceEditorPrefDialogPageLangs::HandleLangSampleClick(wxStyledTextEvent& event) {
  // A margin click need not move the caret, so its line comes from the event; for a double click
  // the caret is already on the line.
  const int position = event.GetEventType() == wxEVT_STC_DOUBLECLICK
                           ? m_styleSample->GetCurrentPos()
                           : event.GetPosition();
  ChooseLine(m_styleSample->LineFromPosition(position));
}

void wxSourceEditorPrefDialogPageLangs::HandleLangChoice(wxCommandEvent& event) {
  if (!m_enabled || m_writing > 0) return;
  switch (event.GetId()) {
    case ID_LNG_LANGUAGE:
    case ID_LNG_STYLE:
      ReadControls();
      WriteControls();
      break;
    case ID_LNG_KEYWORD_LIST:
      ReadControls();
      ShowKeywordList();
      break;
    // Another choice leaves without ValueChanged, so it does not count as an edit.
    default: return;
  }
  ValueChanged();
}

void wxSourceEditorPrefDialogPageLangs::HandleText(wxCommandEvent& event) {
  event.Skip();
  if (!m_enabled || m_writing > 0) return;
  // WriteControls is not called here: it would rewrite the field at every keystroke and jump back
  // to the first keyword list.
  ReadControls();
  ValueChanged();
}

// Reads the controls once more, then hands over both the chosen language and the language
// settings.
void wxSourceEditorPrefDialogPageLangs::ApplyPage() {
  if (!m_enabled) return;
  ReadControls();
  m_callerData.SetLanguage(m_workingData.GetLanguage());
  m_callerData.GetLangs().Copy(m_workingData.GetLangs());
}

// Works on the working data alone; the caller's data changes only with the next ApplyPage. Text
// still in the controls is dropped, as ReadControls is not run first.
void wxSourceEditorPrefDialogPageLangs::ResetPage() {
  if (!m_enabled) return;
  m_workingData.GetLangs().ClearOverrides();
  WriteControls();
}

bool wxSourceEditorPrefDialogPageLangs::IsPageModified() {
  // Brings the latest control values into the comparison.
  ReadControls();
  return !(m_callerData.GetLangs().IsOk() && m_workingData.GetLangs().IsOk() &&
           m_callerData.GetLangs().HasSameValues(m_workingData.GetLangs()));
}
