/*
 * Lets the user edit the set of styles that Styles() returns, while the caller's set stays as it
 * was until ApplyPage copies the edits over. Two sample editors list the styles one per line, and
 * a marker in each picks the current style. A change in a control goes through HandleStyleCommand
 * to Command, which edits the style set directly; ReadControls then finds the current style from
 * the marker, and WriteControls fills the controls and redraws the visible sample. Filling
 * controls can raise events too, so the handlers do nothing while m_updateDepth is above 0.
 */
#include "srcedit/stylespage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include <algorithm>

#include "srcedit/dialogutil.h"
#include "srcedit/sourceeditor.h"

// wxTRANSLATE only marks the text for the message catalogue; the lookup itself happens in the
// constructor through wxGetTranslation, when the locale is known.
const char* const wxSourceEditorStylesHelpText = wxTRANSLATE(
    "Help On Setting Styles\n\n"
    "This editor supports syntax highlighting for a number of different programming languages. "
    "In order to make it easy to create your own color and style theme, a single generic list of "
    "styles is used. This is because some languages have rather esoteric idioms and if this "
    "editor catered to each and every one there would be hundreds of different styles to have to "
    "adjust. The list tries to encompass most of the common styles for all the language lexers "
    "(code parsers). Therefore, the names given to the styles are meant only as hints as to what "
    "the style will be used for and you can map any editor style to any lexer style. For more "
    "information you should examine the \"Languages\" tab where you can change the mapping of "
    "the editor and lexer styles.\n\n"
    "Select the style you want to change by clicking on the margin or double clicking the line. "
    "You can change the individual attributes for a style by checking the checkboxes to the left "
    "or uncheck them to use the attribute value from the \"Default Style\" in the \"Lexer "
    "Styles\". It is a good idea to set the \"Default Style\" first so that you only set the "
    "values for the other styles that you want to be different. Attributes that do not apply for "
    "specific styles are disabled.\n\n"
    "The \"Editor Colors\" page allows you to change the overall appearance of the editor for any "
    "language.\n\n"
    "The \"Lexer Styles\" page shows a list of styles to allow you to adjust them all at once to "
    "easily create a theme that'll look good for any language. You can also select particular "
    "languages to see what styles they use and get a feel for what they would look like. The "
    "styles that are used for the currently set lexer in the \"Languages\" tab are shown with a "
    "white cross in the margin.");

namespace {

// The 20000 range is looked up among the children of the loaded panel, so the numbers must match
// the panel's definition. The two sample ids are given to editors created in code. Some values
// equal style numbers (20000 is also STE_STYLE_SELECTION_COLOUR), so a window id must not be
// passed where a style number is expected.
enum {
  ID_STY_NOTEBOOK = 20000,
  ID_STY_LANGUAGE = 20001,
  ID_STY_FONT_CHECK = 20003,
  ID_STY_FONT_BUTTON = 20004,
  ID_STY_FACE = 20005,
  ID_STY_SIZE_CHECK = 20006,
  ID_STY_SIZE = 20007,
  ID_STY_ATTR_CHECK = 20008,
  ID_STY_BOLD = 20009,
  ID_STY_ITALIC = 20010,
  ID_STY_UNDERLINE = 20011,
  ID_STY_EOLFILL = 20012,
  ID_STY_FORE_CHECK = 20013,
  ID_STY_FORE_BUTTON = 20014,
  ID_STY_BACK_CHECK = 20015,
  ID_STY_BACK_BUTTON = 20016,
  ID_STY_COLOUR_SAMPLE = 2279,
  ID_STY_LEXER_SAMPLE = 2280,
};

// Red, green and blue of the 16 custom colour slots that wxColourData has; row i goes to slot i.
constexpr int kCustomColours[16][3] = {
    {0, 0, 0},     {64, 64, 64},  {128, 128, 128}, {192, 192, 192}, {255, 255, 255}, {255, 0, 0},
    {255, 0, 128}, {255, 0, 255}, {128, 0, 255},   {0, 0, 255},     {0, 128, 255},   {0, 255, 255},
    {0, 255, 128}, {0, 255, 0},   {128, 255, 0},   {255, 255, 0},
};

// The attribute check boxes and their bits.
const std::pair<int, int> kAttributeBoxes[] = {
    {ID_STY_BOLD, STE_STYLE_BOLD},
    {ID_STY_ITALIC, STE_STYLE_ITALIC},
    {ID_STY_UNDERLINE, STE_STYLE_UNDERLINED},
    {ID_STY_EOLFILL, STE_STYLE_EOLFILLED},
};

// Raises a counter while it lives.
struct Depth {
  // The counter is held by reference and lowered by the destructor, so an early return restores it
  // as well. Nested guards add up, and the handlers work again only when the outermost one is
  // gone.
  explicit Depth(int& depth) : m_depth(depth) { ++m_depth; }
  ~Depth() { --m_depth; }
  int& m_depth;
};

}  // namespace

// The wxID_ANY entries catch the events of any child button, choice, check box or spin control;
// Command sorts them by id and skips those it does not know.
wxBEGIN_EVENT_TABLE(wxSourceEditorPrefDialogPageStyles, wxSourceEditorPrefDialogPageBase)
  EVT_BUTTON(wxID_ANY, wxSourceEditorPrefDialogPageStyles::HandleStyleCommand)
  EVT_CHOICE(wxID_ANY, wxSourceEditorPrefDialogPageStyles::HandleStyleCommand)
  EVT_CHECKBOX(wxID_ANY, wxSourceEditorPrefDialogPageStyles::HandleStyleCommand)
  EVT_SPINCTRL(wxID_ANY, wxSourceEditorPrefDialogPageStyles::HandleSpin)
  EVT_NOTEBOOK_PAGE_CHANGED(ID_STY_NOTEBOOK, wxSourceEditorPrefDialogPageStyles::HandlePageChanged)
  EVT_STC_MARGINCLICK(ID_STY_COLOUR_SAMPLE, wxSourceEditorPrefDialogPageStyles::HandleSampleClick)
  EVT_STC_MARGINCLICK(ID_STY_LEXER_SAMPLE, wxSourceEditorPrefDialogPageStyles::HandleSampleClick)
  EVT_STC_DOUBLECLICK(ID_STY_COLOUR_SAMPLE, wxSourceEditorPrefDialogPageStyles::HandleSampleClick)
  EVT_STC_DOUBLECLICK(ID_STY_LEXER_SAMPLE, wxSourceEditorPrefDialogPageStyles::HandleSampleClick)
wxEND_EVENT_TABLE()

wxSourceEditorPrefDialogPageStyles::wxSourceEditorPrefDialogPageStyles(
    const wxSourceEditorPrefPageData& callerData, const wxSourceEditorPrefPageData& workingData,
    wxWindow* parent)
    : wxSourceEditorPrefDialogPageBase(callerData, workingData) {
  // A page that stops at one of these early returns has no sample editors, which is why the
  // handlers, ReadControls and WriteControls test m_colourSample first.
  if (!LoadSourceEditorPanel(this, parent, "srcedit_prefs_styles")) return;
  if (!Styles().IsOk()) return;
  // Adding pages and filling controls below can raise events; the raised counter keeps the
  // handlers from running on a half-built page.
  Depth depth(m_updateDepth);

  // Owned by the page and kept for its lifetime, so custom colours the user mixes in one colour
  // dialog are there in the next.
  m_colourData = new wxColourData;
  m_colourData->SetChooseFull(true);
  for (int i = 0; i < 16; ++i)
    m_colourData->SetCustomColour(
        i, wxColour(kCustomColours[i][0], kCustomColours[i][1], kCustomColours[i][2]));

  m_notebook = FindDialogChild<wxNotebook>(this, ID_STY_NOTEBOOK);
  m_languageChoice = FindDialogChild<wxChoice>(this, ID_STY_LANGUAGE);
  if (!m_notebook || !m_languageChoice) return;
  m_colourSample = new wxSourceEditor(m_notebook, ID_STY_COLOUR_SAMPLE, wxDefaultPosition,
                                      kSampleSize, 0, wxSourceEditorDummyName);
  m_lexerSample = new wxSourceEditor(m_notebook, ID_STY_LEXER_SAMPLE, wxDefaultPosition,
                                     kSampleSize, 0, wxSourceEditorDummyName);
  m_helpEditor = new wxSourceEditor(m_notebook, wxID_ANY, wxDefaultPosition, kSampleSize, 0,
                                    wxSourceEditorDummyName);
  // The order of the pages is fixed: ReadControls and WriteControls test for index 0 (colours), 1
  // (lexer styles) and 2 (help).
  m_notebook->AddPage(m_colourSample, _("Editor Colors"), true);
  m_notebook->AddPage(m_lexerSample, _("Lexer Styles"), false);
  m_notebook->AddPage(m_helpEditor, _("Help"), false);
  for (wxSourceEditor* editor : {m_colourSample, m_lexerSample, m_helpEditor}) LetTabLeave(editor);

  m_helpEditor->SetWrapMode(wxSTC_WRAP_WORD);
  // The text has to go in before the editor becomes read-only, since the control refuses text
  // changes after that.
  m_helpEditor->SetText(wxGetTranslation(wxSourceEditorStylesHelpText));
  m_helpEditor->SetEditable(false);

  SetupSampleEditor(m_colourSample);
  SetupSampleEditor(m_lexerSample);

  m_languageChoice->Clear();
  const wxSourceEditorLangs& langs = m_workingData.GetLangs();
  if (langs.IsOk()) {
    m_languageChoice->Append(_("Show all styles"));
    // The language index travels as client data because skipped languages shift the entries. With
    // language 1 flagged, language 2 lands at entry 2 instead of 3, so the index cannot be
    // computed from the position.
    for (int i = 0; i < langs.GetLanguageCount(); ++i)
      if (langs.GetLanguage(i) && !(langs.GetFlags(i) & 1))
        m_languageChoice->Append(langs.GetName(i),
                                 reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    m_languageChoice->SetSelection(0);
  } else {
    // FillLexerSample takes a hidden choice as "show all styles".
    m_languageChoice->Hide();
  }

  // Both line lists hold indexes into this vector, so it must be filled before them and keep its
  // order afterwards. The name width, the longest name plus two, sets the column where
  // FillLexerSample starts the sample words.
  m_styleNumbers = Styles().GetStyleNumbers(true);
  for (int number : m_styleNumbers)
    m_nameWidth =
        std::max(m_nameWidth, static_cast<int>(Styles().GetStyleName(number).length()) + 2);
  FillLexerSample();

  m_colourSample->SetEditable(true);
  wxString text;
  for (size_t i = 0; i < m_styleNumbers.size(); ++i) {
    const int number = m_styleNumbers[i];
    if (number < STE_STYLE_LINENUMBER) continue;
    if (!m_colourLines.empty()) text += "\n";
    text += Styles().GetStyleName(number);
    m_colourLines.push_back(static_cast<int>(i));
  }
  m_colourSample->SetText(text);
  for (size_t line = 0; line < m_colourLines.size(); ++line) {
    // Styles 40025 to 40031 become markers 25 to 31, the control's fold markers, which margin 2
    // displays. Lower markers are left out here; numbers 0 and 1 serve the page itself.
    const int number = m_styleNumbers[m_colourLines[line]];
    // Each fold marker shows its own symbol beside its name.
    if (number >= STE_STYLE_MARKER_FIRST + 25 && number <= STE_STYLE_MARKER_LAST)
      m_colourSample->MarkerAdd(static_cast<int>(line), number - STE_STYLE_MARKER_FIRST);
  }
  // The handles, not line numbers, are kept: ReadControls asks the control which line a handle is
  // on. The markers are set after the text, so that they sit on its first line.
  m_colourMarker = m_colourSample->MarkerAdd(0, 0);
  m_lexerMarker = m_lexerSample->MarkerAdd(0, 0);
  m_currentStyle = m_colourLines.empty() ? 0 : m_styleNumbers[m_colourLines[0]];
  m_colourSample->SetEditable(false);
  m_lexerSample->SetEditable(false);

  // The faces the system has, fixed-width ones marked with a star.
  if (auto* faces = FindDialogChild<wxChoice>(this, ID_STY_FACE)) {
    faces->Clear();
    // The star is part of the entry's text, so WriteControls searches for a face with and without
    // it, and Command cuts it off before storing the face.
    wxArrayString names = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, false);
    names.Sort();
    const wxArrayString fixed = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true);
    for (const wxString& name : names)
      faces->Append(fixed.Index(name) != wxNOT_FOUND ? "*" + name : name);
  }
  // Both samples are coloured here because WriteControls redraws just the one on the visible page.
  ColourSample(m_colourSample, m_colourLines);
  ColourSample(m_lexerSample, m_lexerLines);
  ReadControls();
  WriteControls();
}

// The colour data is not a window, so no parent frees it, unlike the sample editors, which belong
// to the notebook.
wxSourceEditorPrefDialogPageStyles::~wxSourceEditorPrefDialogPageStyles() { delete m_colourData; }

// Prepares a sample for colouring by hand: the null lexer knows no syntax, so the look of the text
// comes from the style bytes that ColourSample writes.
void wxSourceEditorPrefDialogPageStyles::SetupSampleEditor(wxSourceEditor* editor) {
  editor->AttachStyles(Styles());
  editor->SetLexer(wxSTC_LEX_NULL);
  editor->SetMarginType(0, wxSTC_MARGIN_NUMBER);
  editor->SetMarginWidth(0, editor->TextWidth(wxSTC_STYLE_LINENUMBER, "_199"));
  // A margin reports clicks only when it is sensitive; without this, clicking beside a line would
  // not choose its style.
  editor->SetMarginSensitive(0, true);
  editor->SetMarginType(1, wxSTC_MARGIN_SYMBOL);
  editor->SetMarginWidth(1, 16);
  // Marker 0 is the red dot on the chosen line, marker 1 the white cross on styles the dialog's
  // language uses.
  editor->MarkerDefine(0, wxSTC_MARK_CIRCLE, *wxBLACK, *wxRED);
  editor->MarkerDefine(1, wxSTC_MARK_PLUS, *wxBLACK, *wxWHITE);
  editor->SetMarginSensitive(1, true);
  editor->SetMarginType(2, wxSTC_MARGIN_SYMBOL);
  // The mask limits this margin to markers 25 to 31, so fold symbols get a column of their own.
  editor->SetMarginMask(2, wxSTC_MASK_FOLDERS);
  editor->SetMarginWidth(2, 16);
  editor->SetMarginSensitive(2, true);
  editor->SetEdgeMode(wxSTC_EDGE_LINE);
  editor->SetEdgeColumn(80);
}

// Rebuilds the text and m_lexerLines together for the selected language, or for all generic
// styles. The old text goes, so a caller has to place the choice marker again afterwards, as
// Command does.
void wxSourceEditorPrefDialogPageStyles::FillLexerSample() {
  m_lexerSample->SetEditable(true);
  m_lexerSample->ClearAll();
  const wxSourceEditorLangs& langs = m_workingData.GetLangs();
  int language = -1;
  std::vector<int> list;
  const int selection = m_languageChoice->IsShown() ? m_languageChoice->GetSelection() : 0;
  if (langs.IsOk() && selection > 0) {
    language = static_cast<int>(reinterpret_cast<intptr_t>(
        m_languageChoice->GetClientData(static_cast<unsigned>(selection))));
    for (int n = 0; n < langs.GetStyleCount(language); ++n)
      list.push_back(langs.GetComponentStyle(language, n));
  } else {
    list = m_styleNumbers;
  }
  m_lexerLines.clear();
  wxString text;
  for (size_t i = 0; i < list.size(); ++i) {
    const int number = list[i];
    // The full list is ascending, so the first number from 10000 on ends its generic part.
    if (number >= STE_STYLE_LINENUMBER) break;
    const auto at = std::find(m_styleNumbers.begin(), m_styleNumbers.end(), number);
    if (at == m_styleNumbers.end()) continue;
    wxString line = Styles().GetStyleName(number);
    if (language >= 0) {
      // Pad appends that many blanks: with m_nameWidth at 20, a name of 7 characters gets 13, so
      // the sample words line up in one column.
      line.Pad(std::max<int>(m_nameWidth - static_cast<int>(line.length()), 1));
      line += langs.GetStyleText(language, static_cast<int>(i));
    }
    if (!m_lexerLines.empty()) text += "\n";
    text += line;
    m_lexerLines.push_back(static_cast<int>(at - m_styleNumbers.begin()));
  }
  m_lexerSample->SetText(text);
  m_lexerSample->SetEditable(false);
  m_shownLanguage = -2;  // the crosses are drawn again for the new lines
}

// Shows each listed style on its own line. The general styles are applied first, because that step
// spreads the default style over the control's styles and would wipe out what the loop sets per
// line. The lines must be those the editor's text was built from.
void wxSourceEditorPrefDialogPageStyles::ColourSample(wxSourceEditor* editor,
                                                      const std::vector<int>& lines) {
  if (!editor) return;
  Depth depth(m_updateDepth);
  editor->SetEditable(true);
  Styles().ApplyToEditor(editor);
  editor->SetLexer(wxSTC_LEX_NULL);
  // Indicators stay on the text until cleared, so those of an earlier call are removed before the
  // loop draws them again.
  for (int indicator = 0; indicator < 3; ++indicator) {
    editor->SetIndicatorCurrent(indicator);
    editor->IndicatorClearRange(0, editor->GetLength());
  }
  for (size_t line = 0; line < lines.size(); ++line) {
    const int number = m_styleNumbers[lines[line]];
    const int controlStyle = line < 32 ? static_cast<int>(line) : static_cast<int>(line) + 5;
    Styles().ApplyStyleToEditor(controlStyle, number, editor, false);
    const int start = editor->PositionFromLine(static_cast<int>(line));
    const int length = editor->PositionFromLine(static_cast<int>(line) + 1) - start;
    const int end = line + 1 < lines.size() ? start + length : editor->GetLength();
    // Just a line break, from an empty name, leaves nothing to show.
    if (end - start < 2 && line + 1 < lines.size()) continue;
    editor->StartStyling(start);
    editor->SetStyling(end - start, controlStyle);
    // An indicator's line shows that indicator over its text (the control's own indicators,
    // never bits of the style).
    if (number >= STE_STYLE_INDICATOR_FIRST && number <= STE_STYLE_INDICATOR_LAST) {
      editor->SetIndicatorCurrent(number - STE_STYLE_INDICATOR_FIRST);
      editor->IndicatorFillRange(start, end - start);
    }
  }
  editor->SetEditable(false);
}

// Only the current style is read here, as Command has already stored the values. The visible page
// decides which sample's marker counts; on the help page, or when the marker is not found (line
// -1), the style stays as it was.
void wxSourceEditorPrefDialogPageStyles::ReadControls() {
  if (!m_notebook || !m_colourSample) return;
  const int page = m_notebook->GetSelection();
  if (page == 0) {
    const int line = m_colourSample->MarkerLineFromHandle(m_colourMarker);
    if (line >= 0 && line < static_cast<int>(m_colourLines.size()))
      m_currentStyle = m_styleNumbers[m_colourLines[line]];
  } else if (page == 1) {
    const int line = m_lexerSample->MarkerLineFromHandle(m_lexerMarker);
    if (line >= 0 && line < static_cast<int>(m_lexerLines.size()))
      m_currentStyle = m_styleNumbers[m_lexerLines[line]];
  }
}

// Shows the current style in the controls and enables those that apply to it. The getters return
// the effective values, so a disabled control still shows what the style inherits from style 0.
void wxSourceEditorPrefDialogPageStyles::WriteControls() {
  if (!m_notebook || !m_colourSample) return;
  Depth depth(m_updateDepth);
  const wxSourceEditorStyles& styles = Styles();
  const int style = m_currentStyle;
  const int usage = styles.GetStyleUsage(style);
  // Style 0 is where the defaults come from, so it has nothing to inherit and its values count as
  // its own.
  const int useDefault = style == 0 ? 0 : styles.GetUseDefault(style);
  const int page = m_notebook->GetSelection();
  const bool font =
      page != 2 &&
      (usage & (STE_STYLE_USES_FACENAME | STE_STYLE_USES_FONTSIZE | STE_STYLE_USES_FONTSTYLE));
  const bool fore = page != 2 && (usage & STE_STYLE_USES_FORECOLOUR);
  const bool back = page != 2 && (usage & STE_STYLE_USES_BACKCOLOUR);
  // True when the style has the value and does not take it from style 0. Usage bits and
  // use-default bits are numbered differently: 0x0002 means background in the former but
  // foreground in the latter, so the two sets must not be mixed. With usage 0x001F and use-default
  // 0x0002, the foreground box is unticked and the face box ticked.
  auto own = [&](bool group, int bit) { return group && !(useDefault & bit); };
  auto setBox = [&](int id, bool value, bool enable) {
    if (auto* box = FindDialogChild<wxCheckBox>(this, id)) {
      box->SetValue(value);
      box->Enable(enable);
    }
  };
  auto enable = [&](int id, bool on) {
    if (wxWindow* window = FindWindow(id)) window->Enable(on);
  };
  const bool ownFace = own(font, STE_STYLE_USEDEFAULT_FACENAME);
  const bool ownSize = own(font, STE_STYLE_USEDEFAULT_FONTSIZE);
  const bool ownAttributes = own(font, STE_STYLE_USEDEFAULT_FONTSTYLE);
  // For style 0 the box is ticked but disabled, since there is no other style to fall back on.
  setBox(ID_STY_FONT_CHECK, ownFace, style != 0 && font);
  enable(ID_STY_FONT_BUTTON, ownFace);
  if (auto* faces = FindDialogChild<wxChoice>(this, ID_STY_FACE)) {
    if (font) {
      const wxString face = styles.GetFaceName(style);
      // A face that is not installed is appended to the list, so opening the page with a
      // configuration from another system still shows the stored name.
      int at = faces->FindString(face);
      if (at == wxNOT_FOUND) at = faces->FindString("*" + face);
      if (at == wxNOT_FOUND) at = faces->Append(face);
      if (faces->GetSelection() != at) faces->SetSelection(at);
    }
    faces->Enable(ownFace);
  }
  setBox(ID_STY_SIZE_CHECK, ownSize, style != 0 && font);
  if (auto* size = FindDialogChild<wxSpinCtrl>(this, ID_STY_SIZE)) {
    if (font) size->SetValue(styles.GetSize(style));
    size->Enable(ownSize);
  }
  setBox(ID_STY_ATTR_CHECK, ownAttributes, style != 0 && font);
  const int attributes = styles.GetAttributeBits(style);
  for (const auto& box : kAttributeBoxes)
    setBox(box.first, font && (attributes & box.second), ownAttributes);
  const bool ownFore = own(fore, STE_STYLE_USEDEFAULT_FORECOLOUR);
  const bool ownBack = own(back, STE_STYLE_USEDEFAULT_BACKCOLOUR);
  setBox(ID_STY_FORE_CHECK, ownFore, style != 0 && fore);
  setBox(ID_STY_BACK_CHECK, ownBack, style != 0 && back);
  for (const auto& button :
       {std::make_pair(ID_STY_FORE_BUTTON, true), std::make_pair(ID_STY_BACK_BUTTON, false)}) {
    wxWindow* window = FindWindow(button.first);
    if (!window) continue;
    const wxColour foreground = styles.GetForegroundColour(style);
    const wxColour background = styles.GetBackgroundColour(style);
    // Each button is painted in the colour it sets, with the other colour for its label, so the
    // pair can be judged together.
    window->SetBackgroundColour(button.second ? foreground : background);
    window->SetForegroundColour(button.second ? background : foreground);
    window->Enable(button.second ? ownFore : ownBack);
  }

  // The whole sample is redrawn, since a change to style 0 shows in every line that inherits from
  // it. The hidden sample catches up when its page is opened, through HandlePageChanged.
  if (page == 0) ColourSample(m_colourSample, m_colourLines);
  if (page == 1) ColourSample(m_lexerSample, m_lexerLines);
  m_languageChoice->Enable(page == 1);

  // The styles the dialog's language uses carry a white cross in the lexer sample.
  const wxSourceEditorLangs& langs = m_workingData.GetLangs();
  // The crosses are redrawn only when the dialog's language has changed or FillLexerSample has
  // reset m_shownLanguage. Deleting marker 1 leaves the choice marker 0 in place.
  if (langs.IsOk() && m_workingData.GetLanguage() != m_shownLanguage) {
    m_shownLanguage = m_workingData.GetLanguage();
    m_lexerSample->MarkerDeleteAll(1);
    for (int n = 0; n < langs.GetStyleCount(m_shownLanguage); ++n) {
      const int component = langs.GetComponentStyle(m_shownLanguage, n);
      if (component < 0) continue;
      for (size_t line = 0; line < m_lexerLines.size(); ++line)
        if (m_styleNumbers[m_lexerLines[line]] == component)
          m_lexerSample->MarkerAdd(static_cast<int>(line), 1);
    }
  }
}

void wxSourceEditorPrefDialogPageStyles::ApplyPage() {
  ReadControls();
  if (Styles().IsOk()) m_callerData.GetStyles().Copy(Styles());
}

// Goes back to the built-in defaults, not to the caller's values; the caller's set changes only
// with ApplyPage.
void wxSourceEditorPrefDialogPageStyles::ResetPage() {
  Styles().Reset();
  WriteControls();
}

// Also true when either set has no data, as there is then nothing to compare.
bool wxSourceEditorPrefDialogPageStyles::IsPageModified() {
  ReadControls();
  return !(m_callerData.GetStyles().IsOk() && Styles().IsOk() &&
           m_callerData.GetStyles().HasSameValues(Styles()));
}

// Moves the choice marker and then refreshes the page from it. The sample must be one of the two
// and on the visible page, because ReadControls looks at the visible page's marker. Blank lines
// stand for no style and are ignored.
void wxSourceEditorPrefDialogPageStyles::ChooseLine(wxSourceEditor* sample, int line) {
  if (!sample || line < 0 || sample->GetLineText(line).Strip(wxString::both).empty()) return;
  int& marker = sample == m_colourSample ? m_colourMarker : m_lexerMarker;
  if (sample->MarkerLineFromHandle(marker) == line) return;
  sample->MarkerDeleteHandle(marker);
  marker = sample->MarkerAdd(line, 0);
  ReadControls();
  WriteControls();
}

void wxSourceEditorPrefDialogPageStyles::HandleSampleClick(wxStyledTextEvent& event) {
  if (m_updateDepth > 0 || !m_colourSample) return;
  Depth depth(m_updateDepth);
  auto* sample = dynamic_cast<wxSourceEditor*>(event.GetEventObject());
  if (sample != m_colourSample && sample != m_lexerSample) return;
  // A margin click carries its position in the event; for a double click the caret, already moved
  // by the click, gives the line.
  const int position =
      event.GetEventType() == wxEVT_STC_DOUBLECLICK ? sample->GetCurrentPos() : event.GetPosition();
  --m_updateDepth;  // the choice redraws the sample itself
  ChooseLine(sample, sample->LineFromPosition(position));
  // Balances the decrement before the guard's destructor runs: the counter goes 0, 1, 0, 1 and
  // back to 0. Without this it would end at -1, and one later guard would no longer block the
  // handlers.
  ++m_updateDepth;
}

// Wraps the spin event in a command event with the same id, so Command handles it like the others.
// Command reads the value from the control itself. The original event is skipped here because a
// Skip in Command would reach just the temporary one.
void wxSourceEditorPrefDialogPageStyles::HandleSpin(wxSpinEvent& event) {
  wxCommandEvent command(wxEVT_SPINCTRL, event.GetId());
  command.SetInt(event.GetPosition());
  HandleStyleCommand(command);
  event.Skip();
}

void wxSourceEditorPrefDialogPageStyles::HandlePageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  if (m_updateDepth > 0 || !m_colourSample) return;
  ReadControls();
  WriteControls();
}

void wxSourceEditorPrefDialogPageStyles::HandleStyleCommand(wxCommandEvent& event) {
  if (m_updateDepth > 0 || !m_colourSample) return;
  {
    // The guard covers Command, including the modal font and colour dialogs, which run an event
    // loop of their own. It ends before the refresh, and WriteControls raises its own.
    Depth depth(m_updateDepth);
    Command(event.GetId(), &event);
  }
  ReadControls();
  WriteControls();
  ValueChanged();
}

// Changes the style data but not the controls; HandleStyleCommand refreshes those afterwards, so a
// new case needs no display code.
void wxSourceEditorPrefDialogPageStyles::Command(int id, wxCommandEvent* event) {
  wxSourceEditorStyles& styles = Styles();
  const int style = m_currentStyle;
  auto checked = [&](int boxId) {
    auto* box = FindDialogChild<wxCheckBox>(this, boxId);
    return box && box->GetValue();
  };
  switch (id) {
    case ID_STY_LANGUAGE:
      m_lexerSample->MarkerDeleteHandle(m_lexerMarker);
      FillLexerSample();
      m_lexerMarker = m_lexerSample->MarkerAdd(0, 0);
      break;
    case ID_STY_FONT_CHECK:
      // A ticked box means the style has its own value, so the use-default bit is the opposite of
      // the tick.
      styles.SetUseDefault(style, STE_STYLE_USEDEFAULT_FACENAME, !checked(id));
      break;
    case ID_STY_SIZE_CHECK:
      styles.SetUseDefault(style, STE_STYLE_USEDEFAULT_FONTSIZE, !checked(id));
      break;
    case ID_STY_ATTR_CHECK:
      styles.SetUseDefault(style, STE_STYLE_USEDEFAULT_FONTSTYLE, !checked(id));
      break;
    case ID_STY_FORE_CHECK:
      styles.SetUseDefault(style, STE_STYLE_USEDEFAULT_FORECOLOUR, !checked(id));
      break;
    case ID_STY_BACK_CHECK:
      styles.SetUseDefault(style, STE_STYLE_USEDEFAULT_BACKCOLOUR, !checked(id));
      break;
    case ID_STY_FONT_BUTTON: {
      wxFontData data;
      data.EnableEffects(false);
      data.SetAllowSymbols(false);
      data.SetInitialFont(styles.GetFont(style));
      wxFontDialog dialog(this, data);
      if (dialog.ShowModal() == wxID_OK)
        styles.SetFont(style, dialog.GetFontData().GetChosenFont());
      break;
    }
    case ID_STY_FACE:
      // AfterLast returns the whole text when there is no star, so both kinds of entry give the
      // plain face name.
      if (auto* faces = FindDialogChild<wxChoice>(this, id))
        styles.SetFaceName(style, faces->GetStringSelection().AfterLast('*'));
      break;
    case ID_STY_SIZE:
      if (auto* size = FindDialogChild<wxSpinCtrl>(this, id))
        styles.SetSize(style, size->GetValue());
      break;
    case ID_STY_BOLD:
    case ID_STY_ITALIC:
    case ID_STY_UNDERLINE:
    case ID_STY_EOLFILL: {
      // Only the clicked box's bit changes, so bits without a box, such as the letter case,
      // survive. Clearing bold in 0x0081 leaves 0x0080, still upper case.
      int attributes = styles.GetAttributeBits(style);
      for (const auto& box : kAttributeBoxes)
        if (box.first == id)
          attributes = checked(id) ? (attributes | box.second) : (attributes & ~box.second);
      styles.SetAttributeBits(style, attributes);
      break;
    }
    case ID_STY_FORE_BUTTON:
    case ID_STY_BACK_BUTTON: {
      const bool foreground = id == ID_STY_FORE_BUTTON;
      m_colourData->SetColour(foreground ? styles.GetForegroundColour(style)
                                         : styles.GetBackgroundColour(style));
      wxColourDialog dialog(this, m_colourData);
      dialog.SetTitle(foreground ? _("Choose the font's foreground color")
                                 : _("Choose the font's background color"));
      // On OK the dialog's whole data is taken over, custom colours included, and then the chosen
      // colour is stored as 0xRRGGBB. Cancelling leaves the style as it was.
      if (dialog.ShowModal() == wxID_OK) {
        *m_colourData = dialog.GetColourData();
        const int rgb = wxSourceEditorStyles::ColourToRGB(m_colourData->GetColour());
        if (foreground)
          styles.SetForeground(style, rgb);
        else
          styles.SetBackground(style, rgb);
      }
      break;
    }
    default:
      // Skipping lets an event with an unknown id travel on to other handlers, which the wxID_ANY
      // entries would otherwise cut off.
      if (event) event->Skip();
      break;
  }
}
