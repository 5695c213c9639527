// The find and replace dialog and its panel.
#include "srcedit/finddialog.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>

#include "srcedit/commandids.h"
#include "srcedit/dialogutil.h"
#include "srcedit/menumanager.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/sourceeditor.h"

// Runs a modeless search dialog whose panel turns its texts, check boxes and scope buttons into
// find events and sends them to the window being searched. The controls are read into m_flags by
// ReadFlags; SendEventOfType builds an event from them, and SendFindEvent stores the search in the
// shared find data, offers the event to the parents and then to the target, and refreshes the
// buttons. In a find-all search the event's handler leaves its matches in the find data, from
// which the result list is filled; choosing a line there sends another event carrying that line's
// number. The dialog around the panel handles sizing, activation and closing, and relies on the
// panel skipping the events both must see.
const char wxSourceEditorFindReplaceDialogNameStr[] = "wxSourceEditorFindReplaceDialogNameStr";

namespace {

// The check boxes in the order of their ids, with the flag each stands for; "&Backwards"
// stands for the flag being clear.
struct FlagBox {
  int id;
  const char* label;
  int flag;
  int hiddenBy;      // the panel style bit that hides the box
  bool hiddenValue;  // its value while hidden
};
// ReadFlags builds the flags from zero out of this table and kScopeButtons, so a flag with a row
// in neither is lost unless it is carried over there by hand, as SREDIT_FIND_POSIX is. A hiddenBy
// of 0 means that no style bit hides the box.
const FlagBox kFlagBoxes[] = {
    {ID_SREDIT_FIND_WHOLEWORD, wxTRANSLATE("&Whole word"), SREDIT_FIND_WHOLEWORD,
     SREDIT_FINDPANEL_NO_WHOLEWORD, false},
    {ID_SREDIT_FIND_BACKWARDS, wxTRANSLATE("&Backwards"), SREDIT_FIND_DOWN,
     SREDIT_FINDPANEL_NO_BACKWARDS, false},
    {ID_SREDIT_FIND_MATCHCASE, wxTRANSLATE("Match &case"), SREDIT_FIND_MATCHCASE,
     SREDIT_FINDPANEL_NO_MATCHCASE, true},
    {ID_SREDIT_FIND_WRAP, wxTRANSLATE("Wra&p around"), SREDIT_FIND_WRAP, SREDIT_FINDPANEL_NO_WRAP,
     false},
    {ID_SREDIT_FIND_WORDSTART, wxTRANSLATE("Word &start"), SREDIT_FIND_WORDSTART,
     SREDIT_FINDPANEL_NO_WORDSTART, false},
    {ID_SREDIT_FIND_REGEX, wxTRANSLATE("Rege&xpr find"), SREDIT_FIND_REGEX,
     SREDIT_FINDPANEL_NO_REGEX, false},
    {ID_SREDIT_FIND_ALL, wxTRANSLATE("Find all"), SREDIT_FIND_ALL, 0, false},
    {ID_SREDIT_FIND_BOOKMARKALL, wxTRANSLATE("Bookmark all"), SREDIT_FIND_BOOKMARKALL, 0, false},
};

struct ScopeButton {
  int id;
  const char* label;
  int flag;
};
const ScopeButton kScopeButtons[] = {
    {ID_SREDIT_SCOPE_WHOLEDOC, wxTRANSLATE("Whole &document "), SREDIT_FIND_WHOLEDOC},
    {ID_SREDIT_SCOPE_FROMCURSOR, wxTRANSLATE("From c&ursor "), SREDIT_FIND_FROMCURSOR},
    {ID_SREDIT_SCOPE_ALLDOCS, wxTRANSLATE("A&ll documents "), SREDIT_FIND_ALLDOCS},
};

// Finds a control by id at any depth below the parent. The result is null when the id is missing
// or belongs to another class, and the callers use it unchecked, so the panel's layout has to hold
// every control of the two tables with the expected class.
template <class T>
T* Child(const wxWindow* parent, int id) {
  return dynamic_cast<T*>(parent->FindWindow(id));
}

bool TextsEqualByCase(const wxString& a, const wxString& b, bool matchCase) {
  return matchCase ? a == b : a.CmpNoCase(b) == 0;
}

}  // namespace

// The plain entries are asked for in both cases; withRegexp just adds the regular-expression ones.
wxMenu* CreateFindReplaceSnippetMenu(bool withRegexp) {
  return wxSourceEditorMenuManager::BuildInsertCharMenu(
      nullptr, STE_INSERTCHAR_PLAIN | (withRegexp ? STE_INSERTCHAR_REGEXP : 0));
}

// --- panel ---

wxBEGIN_EVENT_TABLE(wxSourceEditorFindReplacePanel, wxPanel)
  EVT_TEXT(ID_SREDIT_FIND_COMBO, wxSourceEditorFindReplacePanel::OnText)
  EVT_TEXT(ID_SREDIT_REPLACE_COMBO, wxSourceEditorFindReplacePanel::OnText)
  EVT_CHECKBOX(wxID_ANY, wxSourceEditorFindReplacePanel::OnFlagControl)
  EVT_RADIOBOX(wxID_ANY, wxSourceEditorFindReplacePanel::OnFlagControl)
  EVT_RADIOBUTTON(wxID_ANY, wxSourceEditorFindReplacePanel::OnFlagControl)
  EVT_BUTTON(wxID_ANY, wxSourceEditorFindReplacePanel::OnButton)
  EVT_MENU(wxID_ANY, wxSourceEditorFindReplacePanel::OnSnippet)
  EVT_STC_MARGINCLICK(wxID_ANY, wxSourceEditorFindReplacePanel::OnResultClick)
  EVT_STC_DOUBLECLICK(wxID_ANY, wxSourceEditorFindReplacePanel::OnResultClick)
  EVT_IDLE(wxSourceEditorFindReplacePanel::OnIdle)
wxEND_EVENT_TABLE()

wxSourceEditorFindReplacePanel::wxSourceEditorFindReplacePanel(wxWindow* parent, wxWindowID id,
                                                               wxSourceEditorFindReplaceData* data,
                                                               const wxPoint& pos,
                                                               const wxSize& size, long style,
                                                               const wxString& name) {
  Create(parent, id, data, pos, size, style, name);
}

// Popping up a menu does not hand it over to the window, so the panel deletes it itself. The
// pointer is still null if Create stopped early, and deleting null does nothing.
wxSourceEditorFindReplacePanel::~wxSourceEditorFindReplacePanel() { delete m_snippetMenu; }

// The order matters: the layout is loaded first so that the controls can be found, SetData fills
// them, the style bits then hide and override some of them, and ReadFlags at the end takes the
// result into m_flags.
bool wxSourceEditorFindReplacePanel::Create(wxWindow* parent, wxWindowID id,
                                            wxSourceEditorFindReplaceData* data, const wxPoint& pos,
                                            const wxSize& size, long style, const wxString& name) {
  if (!data) {
    wxPanel::Create(parent, id, pos, size, style, name);
    Hide();
    return false;
  }
  if (!LoadSourceEditorPanel(this, parent, "srcedit_findreplace")) return false;
  SetId(id);
  SetName(name);
  // IsReplacePanel reads the replace bit back from the window style, so the style given by the
  // caller has to be put on the loaded panel.
  SetWindowStyleFlag(style | wxTAB_TRAVERSAL);
  if (pos != wxDefaultPosition || size != wxDefaultSize) SetSize(wxRect(pos, size));
  m_findCombo = Child<wxComboBox>(this, ID_SREDIT_FIND_COMBO);
  m_replaceCombo = Child<wxComboBox>(this, ID_SREDIT_REPLACE_COMBO);
  m_snippetMenu = CreateFindReplaceSnippetMenu();
  SetData(data);

  if (!(style & SREDIT_FINDPANEL_REPLACE)) {
    for (int id :
         {ID_SREDIT_REPLACE_LABEL, ID_SREDIT_REPLACE_COMBO, ID_SREDIT_REPLACE_MENU_BUTTON,
          ID_SREDIT_REPLACE_BUTTON, ID_SREDIT_REPLACE_FIND_BUTTON, ID_SREDIT_REPLACE_ALL_BUTTON})
      FindWindow(id)->Hide();
  }
  // A hidden box still counts: ReadFlags goes on reading it, so its value is forced here, after
  // SetData has set it from the data. A hidden "&Backwards" is unticked, for example, which gives
  // a set SREDIT_FIND_DOWN.
  for (const FlagBox& box : kFlagBoxes) {
    if (!box.hiddenBy || !(style & box.hiddenBy)) continue;
    auto* check = Child<wxCheckBox>(this, box.id);
    check->SetValue(box.hiddenValue);
    check->Hide();
  }
  if (style & SREDIT_FINDPANEL_NO_ALLDOCUMENTS) {
    FindWindow(ID_SREDIT_SCOPE_ALLDOCS)->Hide();
    // Without the choice of every document a scope of every document (or of none) would
    // search nothing the user can see: it becomes the search from the caret.
    const int flags = static_cast<int>(m_data->GetFlags());
    if ((flags & SREDIT_FIND_ALLDOCS) || !(flags & SREDIT_FIND_SCOPE_MASK)) {
      m_data->SetFlags((flags & ~SREDIT_FIND_SCOPE_MASK) | SREDIT_FIND_FROMCURSOR);
      // The button is set along with the data because ReadFlags takes the scope from the buttons;
      // SetData has already ticked the one for the old scope.
      Child<wxRadioButton>(this, ID_SREDIT_SCOPE_FROMCURSOR)->SetValue(true);
    }
  }

  m_resultList =
      new wxSourceEditor(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 150), 0, "wxSourceEditor");
  // The list starts hidden; the ReadFlags call at the end shows it if "Find all" is ticked.
  m_resultList->Hide();
  // The list looks like the application's editors: their default styles and languages (the
  // list takes the searched editor's language when it fills).
  m_resultList->AttachStyles(wxSourceEditorStyles::GetDefaultStyles());
  m_resultList->AttachLangs(wxSourceEditorLangs::GetDefaultLangs());
  m_resultList->SetMarginType(0, wxSTC_MARGIN_NUMBER);
  m_resultList->SetMarginWidth(0, m_resultList->TextWidth(wxSTC_STYLE_LINENUMBER, "_9999"));
  // A margin reports clicks only when it is sensitive; OnResultClick depends on this for the line
  // number margin and the marker margin beside it.
  m_resultList->SetMarginSensitive(0, true);
  m_resultList->SetMarginSensitive(1, true);
  m_resultList->SetMarginWidth(1, 16);
  m_resultList->SetMarginWidth(2, 0);
  // Read-only also blocks changes made by the program, so SendFindEvent and FillResultList lift it
  // around their own edits and set it again afterwards.
  m_resultList->SetReadOnly(true);
  // The list takes the height the panel has beyond its controls.
  auto* grid = dynamic_cast<wxFlexGridSizer*>(GetSizer());
  GetSizer()->Add(m_resultList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  if (grid) grid->AddGrowableRow(1, 1);

  // ReadFlags and UpdateButtons return at once until this is set, so an event that arrives while
  // the panel is half built does not reach controls or a list that do not exist yet.
  m_created = true;
  m_flags = -1;  // so that the first reading shows the result list when "Find all" is ticked
  ReadFlags();
  UpdateButtons();
  m_findCombo->SetFocus();
  return true;
}

// Shows the first history entry as the text. With an empty history the text is cleared by
// ChangeValue, which sends no text event.
void wxSourceEditorFindReplacePanel::SetComboHistory(wxComboBox* combo,
                                                     const wxArrayString& history) {
  combo->Set(history);
  if (!history.IsEmpty())
    combo->SetSelection(0);
  else
    combo->ChangeValue(wxEmptyString);
}

// Without data, or before the controls are loaded, just the pointer is stored. Setting the boxes
// from code sends no event, so m_flags keeps its old value until ReadFlags runs; Create calls it
// later.
void wxSourceEditorFindReplacePanel::SetData(wxSourceEditorFindReplaceData* data) {
  m_data = data;
  if (!m_data || !m_findCombo) return;
  SetComboHistory(m_findCombo, m_data->GetFindHistory());
  SetComboHistory(m_replaceCombo, m_data->GetReplaceHistory());
  const int flags = static_cast<int>(m_data->GetFlags());
  for (const FlagBox& box : kFlagBoxes) {
    const bool set = (flags & box.flag) != 0;
    // "&Backwards" is the inverse of its flag: with SREDIT_FIND_DOWN clear the box is ticked, with
    // it set the box is empty.
    Child<wxCheckBox>(this, box.id)->SetValue(box.flag == SREDIT_FIND_DOWN ? !set : set);
  }
  // Flags without a scope bit fall back to the whole document, and "from cursor" wins if both
  // other bits are set.
  int scope = ID_SREDIT_SCOPE_WHOLEDOC;
  if (flags & SREDIT_FIND_FROMCURSOR)
    scope = ID_SREDIT_SCOPE_FROMCURSOR;
  else if (flags & SREDIT_FIND_ALLDOCS)
    scope = ID_SREDIT_SCOPE_ALLDOCS;
  Child<wxRadioButton>(this, scope)->SetValue(true);
}

// Works from the controls, not from the data: the data receives the new flags when the next event
// is sent.
void wxSourceEditorFindReplacePanel::ReadFlags() {
  if (!m_created) return;
  int flags = 0;
  for (const FlagBox& box : kFlagBoxes) {
    const bool ticked = Child<wxCheckBox>(this, box.id)->GetValue();
    if (box.flag == SREDIT_FIND_DOWN ? !ticked : ticked) flags |= box.flag;
  }
  for (const ScopeButton& button : kScopeButtons) {
    if (Child<wxRadioButton>(this, button.id)->GetValue()) flags |= button.flag;
  }
  // No box stands for POSIX groups: the data's choice (from the configuration) stays.
  if (m_data) flags |= static_cast<int>(m_data->GetFlags()) & SREDIT_FIND_POSIX;
  const bool listWanted = (flags & SREDIT_FIND_ALL) != 0;
  // The exclusive or leaves the SREDIT_FIND_ALL bit set just when it differs between old and new
  // flags. The start value -1 needs its own test: it has all bits set, so a ticked "Find all"
  // would look unchanged and the list would stay hidden.
  const bool switched = m_flags == -1 || ((m_flags ^ flags) & SREDIT_FIND_ALL);
  m_flags = flags;
  if (switched && m_resultList && m_resultList->IsShown() != listWanted) {
    m_resultList->Show(listWanted);
    Layout();
  }
}

bool wxSourceEditorFindReplacePanel::IsResultListShown() const {
  return m_resultList && m_resultList->IsShown();
}

// Until a target is set the parent window stands in for it.
wxWindow* wxSourceEditorFindReplacePanel::GetTargetWindow() const {
  return m_target ? m_target : GetParent();
}

// A holder's answer is final, even when it is null; only a target that is no holder is tried as an
// editor itself. The holder class is no window class, so the cast goes sideways through the
// object's real type.
wxSourceEditor* wxSourceEditorFindReplacePanel::GetTargetEditor() const {
  wxWindow* target = GetTargetWindow();
  if (auto* holder = dynamic_cast<CSourceEditorHolder*>(target)) return holder->GetHeldEditor();
  return dynamic_cast<wxSourceEditor*>(target);
}

// Has to run after each change of the texts, the flags, the target or the editor's selection,
// since the enabled state depends on all of them. ReadFlags comes first when a box has changed,
// because m_flags is used here as it stands.
void wxSourceEditorFindReplacePanel::UpdateButtons() {
  if (!m_created) return;
  auto* regex = Child<wxCheckBox>(this, ID_SREDIT_FIND_REGEX);
  auto* backwards = Child<wxCheckBox>(this, ID_SREDIT_FIND_BACKWARDS);
  // The control's regular expressions search forward only.
  if (regex->GetValue()) {
    if (backwards->GetValue()) {
      backwards->SetValue(false);
      // Changing the box from code sends no event, so ReadFlags will not run for it and the flag
      // is corrected by hand.
      m_flags |= SREDIT_FIND_DOWN;
    }
    backwards->Disable();
  } else {
    backwards->Enable();
  }

  const wxString find = m_findCombo->GetValue();
  wxSourceEditor* editor = GetTargetEditor();
  // Find is disabled for an empty text, and for a search equal to the editor's last one in text
  // and flags when the editor does not report STE_CANFIND. Changing either the text or a flag
  // enables it again, and without an editor any text will do.
  const bool canFind =
      !find.empty() && (!editor || find != editor->GetFindString() ||
                        m_flags != editor->GetFindFlags() || editor->HasState(STE_CANFIND));
  FindWindow(ID_SREDIT_FIND_BUTTON)->Enable(canFind);
  if (!IsReplacePanel()) return;

  const bool matchCase = (m_flags & SREDIT_FIND_MATCHCASE) != 0;
  // The replace text must differ from the find text under the current case rule: with "Match
  // &case" off, "Foo" and "foo" count as equal and the replace buttons stay disabled.
  const bool canReplaceAll =
      canFind && !TextsEqualByCase(m_replaceCombo->GetValue(), find, matchCase);
  bool canReplace = canReplaceAll && editor && editor->SelectionMatchesFind(find, m_flags);
  // A plain search also needs the selected text to equal the find text. A regular expression is
  // exempt, since its match seldom equals the pattern: "a+" may have selected "aaa".
  if (canReplace && !(m_flags & SREDIT_FIND_REGEX))
    canReplace = TextsEqualByCase(editor->GetSelectedText(), find, matchCase);
  FindWindow(ID_SREDIT_REPLACE_ALL_BUTTON)->Enable(canReplaceAll);
  FindWindow(ID_SREDIT_REPLACE_BUTTON)->Enable(canReplace);
  FindWindow(ID_SREDIT_REPLACE_FIND_BUTTON)->Enable(canReplace);
}

// Replacing the combo's items can disturb its text, so the text is put back afterwards, without a
// text event, and the caret goes to its end.
void wxSourceEditorFindReplacePanel::PrependToCombo(wxComboBox* combo, const wxString& text) {
  wxArrayString items = combo->GetStrings();
  PrependToStringHistory(text, items, m_data ? m_data->GetMaxHistory() : 0);
  combo->Set(items);
  combo->ChangeValue(text);
  combo->SetInsertionPointEnd();
}

void wxSourceEditorFindReplacePanel::SendEventOfType(wxEventType type) {
  wxFindDialogEvent event(type, GetId());
  event.SetEventObject(this);
  const wxString find = m_findCombo->GetValue();
  event.SetFindString(find);
  event.SetFlags(m_flags);
  // -1 marks an ordinary search; ChooseResult puts a line number of the result list here instead,
  // and SendFindEvent tells the two apart by it.
  event.SetExtraLong(-1);
  // Closing leaves the combo lists alone and carries no replace text, but SendFindEvent still
  // stores the flags and the find text in the data.
  if (type != wxEVT_FIND_CLOSE) {
    if (!find.empty()) PrependToCombo(m_findCombo, find);
    if (IsReplacePanel()) {
      const wxString replace = m_replaceCombo->GetValue();
      if (!replace.empty()) PrependToCombo(m_replaceCombo, replace);
      event.SetReplaceString(replace);
    }
  }
  SendFindEvent(event);
}

// The data is brought up to date before the event goes out, so a handler that reads the data sees
// the same search as the event. Without data nothing is sent.
void wxSourceEditorFindReplacePanel::SendFindEvent(wxFindDialogEvent& event) {
  if (!m_data) return;
  const wxEventType type = event.GetEventType();
  const wxString find = event.GetFindString();
  m_data->SetFlags(event.GetFlags());
  m_data->SetFindString(find);
  m_data->AddFindHistory(find);
  if (IsReplacePanel() && (type == wxEVT_FIND_REPLACE || type == wxEVT_FIND_REPLACE_ALL)) {
    m_data->SetReplaceString(event.GetReplaceString());
    m_data->AddReplaceHistory(event.GetReplaceString());
  }
  // A new text starts a new search: the editor then does not skip a selected match.
  if (type == wxEVT_FIND_NEXT && find != m_lastSearch) event.SetEventType(wxEVT_FIND);
  // The variable type still holds the type as sent, even if the event has just become wxEVT_FIND,
  // so the tests here accept both. Searching "foo" twice from the button thus sends wxEVT_FIND
  // first and wxEVT_FIND_NEXT the second time.
  if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) m_lastSearch = find;

  // A jump from the result list has a line number in its extra long and is no list search;
  // otherwise clicking a result would clear the very results it refers to.
  const bool listSearch = (event.GetFlags() & SREDIT_FIND_ALL) && event.GetExtraLong() == -1 &&
                          (type == wxEVT_FIND || type == wxEVT_FIND_NEXT);
  if (listSearch) {
    m_data->GetResults().Clear();
    if (m_resultList) {
      m_resultList->SetReadOnly(false);
      m_resultList->ClearAll();
      m_resultList->SetReadOnly(true);
    }
  }
  // The event climbs the panel's parents as a command event, but stops at the dialog: the
  // window the dialog serves gets it when nobody on the way took it.
  wxFindDialogEvent copy(event);
  // The copy is made before any handler runs, so the target gets the event as it was sent, with
  // the type settled above. A handler that skips the event counts as not having taken it.
  if (!ProcessWindowEvent(event)) {
    if (wxWindow* target = GetTargetWindow()) target->GetEventHandler()->ProcessEvent(copy);
  }
  // The list is filled after the event has been handled, because the handler is what puts the
  // matches into the data.
  if (listSearch) FillResultList(GetTargetEditor());
  UpdateButtons();
}

void wxSourceEditorFindReplacePanel::FillResultList(wxSourceEditor* target) {
  if (!m_resultList) return;
  wxSourceEditor& list = *m_resultList;
  if (target) list.SetLanguage(target->GetLanguageIndex());
  wxString text;
  // The part of each result up to its first bar is left out of the list. Nothing is added between
  // results, so each has to bring its own line end: ChooseResult uses the list's line number as
  // the index into the results.
  for (const wxString& result : m_data->GetResults()) text += result.AfterFirst('|');
  list.SetReadOnly(false);
  list.SetText(text);
  list.SetReadOnly(true);
  // The lexer's colouring is done first, as it would otherwise overwrite the styles set by hand
  // below.
  list.Colourise(0, -1);
  // The file names look like the component style "String" (13), the line numbers like
  // "Number" (22).
  const wxSourceEditorStyles& styles = wxSourceEditorStyles::GetDefaultStyles();
  list.StyleSetForeground(3, styles.GetForegroundColour(13));
  list.StyleSetForeground(4, styles.GetForegroundColour(22));
  // Each line is "name (   n) text": the name up to the blank before the first "(" and the
  // line number in its parentheses stand out from the line's own text.
  for (int line = 0; line < list.GetLineCount(); ++line) {
    const wxString lineText = list.GetLine(line);
    const int open = lineText.Find('(');
    const int close = lineText.Find(')');
    if (open < 1 || close < open) continue;
    const int start = list.PositionFromLine(line);
    // Find gives an index in characters while styling counts in bytes, so PositionRelative
    // converts it; names with non-ASCII letters would be styled too far or too short otherwise.
    // For "a.cpp (  12) x" the brackets are at 6 and 11: characters 0 to 4 get style 3 and
    // characters 6 to 11 get style 4.
    const int nameEnd = list.PositionRelative(start, open - 1);
    const int numberStart = list.PositionRelative(start, open);
    const int numberEnd = list.PositionRelative(start, close + 1);
    list.StartStyling(start);
    list.SetStyling(nameEnd - start, 3);
    list.StartStyling(numberStart);
    list.SetStyling(numberEnd - numberStart, 4);
  }
  // The find-all bit is removed, since here the matches are to be marked within the list itself.
  list.MarkAllOccurrences(m_findCombo->GetValue(), m_flags & ~SREDIT_FIND_ALL, 32);
}

// Lines beyond the results, such as an empty last line, and blank lines are ignored. Marker 0 is
// cleared everywhere first, so that it shows just the line chosen last.
void wxSourceEditorFindReplacePanel::ChooseResult(int line) {
  if (!m_data || line < 0 || line >= static_cast<int>(m_data->GetResults().GetCount())) return;
  if (m_resultList->GetLine(line).Trim().Trim(false).empty()) return;
  m_resultList->MarkerDeleteAll(0);
  m_resultList->MarkerAdd(line, 0);
  wxFindDialogEvent event(wxEVT_FIND_NEXT, GetId());
  event.SetEventObject(this);
  event.SetFindString(m_findCombo->GetValue());
  event.SetFlags(m_flags);
  event.SetExtraLong(line);
  SendFindEvent(event);
}

void wxSourceEditorFindReplacePanel::OnText(wxCommandEvent& event) {
  UpdateButtons();
  event.Skip();
}

void wxSourceEditorFindReplacePanel::OnFlagControl(wxCommandEvent& event) {
  ReadFlags();
  UpdateButtons();
  event.Skip();
}

void wxSourceEditorFindReplacePanel::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_SREDIT_FIND_BUTTON: SendEventOfType(wxEVT_FIND_NEXT); break;
    case ID_SREDIT_REPLACE_BUTTON: SendEventOfType(wxEVT_FIND_REPLACE); break;
    case ID_SREDIT_REPLACE_FIND_BUTTON:
      // The replacement goes first because it works on the selected match, and finding the next
      // one moves the selection.
      SendEventOfType(wxEVT_FIND_REPLACE);
      SendEventOfType(wxEVT_FIND_NEXT);
      break;
    case ID_SREDIT_REPLACE_ALL_BUTTON: SendEventOfType(wxEVT_FIND_REPLACE_ALL); break;
    case ID_SREDIT_FIND_MENU_BUTTON:
      ShowSnippetMenu(Child<wxButton>(this, event.GetId()), m_findCombo);
      break;
    case ID_SREDIT_REPLACE_MENU_BUTTON:
      ShowSnippetMenu(Child<wxButton>(this, event.GetId()), m_replaceCombo);
      break;
    case wxID_CANCEL:
      // The event is sent while the panel still exists; the skipped button event then climbs to
      // the dialog, which destroys itself.
      SendEventOfType(wxEVT_FIND_CLOSE);
      event.Skip();
      break;
    default: event.Skip(); break;
  }
}

// Remembers which text field the menu was opened for, since the menu event that reaches OnSnippet
// carries only the entry's id. The regular-expression entries are enabled just while that kind of
// search is on.
void wxSourceEditorFindReplacePanel::ShowSnippetMenu(wxButton* button, wxComboBox* combo) {
  m_snippetCombo = combo;
  m_snippetMenu->Enable(ID_SREDIT_MENU_REGEXP, (m_flags & SREDIT_FIND_REGEX) != 0);
  const wxRect rect = button->GetRect();
  PopupMenu(m_snippetMenu, rect.GetRight(), rect.GetTop());
}

// The table sends every menu event here, so ids that give no snippet are passed on.
void wxSourceEditorFindReplacePanel::OnSnippet(wxCommandEvent& event) {
  if (!m_snippetCombo || !InsertSnippet(m_snippetCombo, event.GetId())) event.Skip();
}

bool wxSourceEditorFindReplacePanel::InsertSnippet(wxComboBox* combo, int id) {
  int back = 0;
  const wxString text = wxSourceEditorInsertCharText(id, (m_flags & SREDIT_FIND_POSIX) != 0, &back);
  if (text.empty() || !combo) return false;
  const int offset = -back;
  // Where the caret was while the text had the focus: the menu took the focus since.
  wxString value = combo->GetValue();
  long at = combo == m_findCombo ? m_findInsertion : m_replaceInsertion;
  // The remembered caret is -1 if the field has not been seen with the focus, and may lie past the
  // end if the text has since become shorter; both cases insert at the end.
  if (at < 0 || at > static_cast<long>(value.length())) at = static_cast<long>(value.length());
  value.insert(at, text);
  // The focus is given back before the caret is placed, since gaining it may move the caret or
  // select the text.
  combo->SetFocus();
  combo->ChangeValue(value);
  // back counts characters from the snippet's end. A two-character snippet with back 1, inserted
  // at 3, leaves the caret at 3 + 2 - 1 = 4, between its characters.
  const long caret = at + static_cast<long>(text.length()) + offset;
  combo->SetInsertionPoint(caret);
  // The new caret is recorded at once, so a second snippet follows on correctly even if no idle
  // event came in between.
  if (combo == m_findCombo)
    m_findInsertion = caret;
  else
    m_replaceInsertion = caret;
  m_snippetInserted = true;
  UpdateButtons();
  return true;
}

// Reading the mark clears it, so one insertion affects one activation event.
bool wxSourceEditorFindReplacePanel::TakeSnippetInserted() {
  const bool inserted = m_snippetInserted;
  m_snippetInserted = false;
  return inserted;
}

void wxSourceEditorFindReplacePanel::OnResultClick(wxStyledTextEvent& event) {
  if (!m_resultList || event.GetEventObject() != m_resultList) {
    event.Skip();
    return;
  }
  // A margin click brings its own position. For a double click the caret is used, which the click
  // has already put on the line.
  const int line = event.GetEventType() == wxEVT_STC_DOUBLECLICK
                       ? m_resultList->LineFromPosition(m_resultList->GetCurrentPos())
                       : m_resultList->LineFromPosition(event.GetPosition());
  ChooseResult(line);
}

// Keeps each field's last caret position while it has the focus, for InsertSnippet to use after a
// menu or button has taken the focus. On some platforms the focus is on a text window inside the
// combo box, hence the test of the parent.
void wxSourceEditorFindReplacePanel::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (!m_created || !IsShownOnScreen()) return;
  wxWindow* focus = FindFocus();
  if (!focus) return;
  if (focus == m_findCombo || focus->GetParent() == m_findCombo)
    m_findInsertion = m_findCombo->GetInsertionPoint();
  else if (focus == m_replaceCombo || focus->GetParent() == m_replaceCombo)
    m_replaceInsertion = m_replaceCombo->GetInsertionPoint();
}

// --- dialog ---

wxBEGIN_EVENT_TABLE(wxSourceEditorFindReplaceDialog, wxDialog)
  EVT_BUTTON(wxID_ANY, wxSourceEditorFindReplaceDialog::OnButton)
  EVT_CHECKBOX(wxID_ANY, wxSourceEditorFindReplaceDialog::OnCheckBox)
  EVT_SIZE(wxSourceEditorFindReplaceDialog::OnSize)
  EVT_ACTIVATE(wxSourceEditorFindReplaceDialog::OnActivate)
  EVT_CLOSE(wxSourceEditorFindReplaceDialog::OnClose)
wxEND_EVENT_TABLE()

wxSourceEditorFindReplaceDialog::wxSourceEditorFindReplaceDialog(
    wxWindow* parent, wxSourceEditorFindReplaceData* data, const wxString& title, long style,
    const wxString& name) {
  Create(parent, data, title, style, name);
}

bool wxSourceEditorFindReplaceDialog::Create(wxWindow* parent, wxSourceEditorFindReplaceData* data,
                                             const wxString& title, long style,
                                             const wxString& name) {
  // Kept apart because the dialog window's own style holds just the frame bits given below.
  m_findStyle = style;
  if (!wxDialog::Create(
          parent, ID_SREDIT_FIND_REPLACE_DIALOG, title, wxDefaultPosition, wxDefaultSize,
          wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT,
          name))
    return false;
  m_panel = new wxSourceEditorFindReplacePanel;
  if (!m_panel->Create(this, wxID_ANY, data, wxDefaultPosition, wxDefaultSize,
                       style | wxTAB_TRAVERSAL | wxNO_BORDER, "wxSourceEditorFindReplacePanel")) {
    // Without its layout (or its data) the panel is no window to keep.
    if (m_panel->GetHandle())
      m_panel->Destroy();
    else
      delete m_panel;
    // The dialog's handlers test this pointer, so it must not go on pointing at the discarded
    // panel.
    m_panel = nullptr;
    return false;
  }
  // During its Create the panel had only this dialog as its target and so found no editor. The
  // button states are worked out again with the real one when the dialog is activated.
  m_panel->SetTargetWindow(parent);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_panel, 1, wxEXPAND);
  SetSizerAndFit(sizer);
  if (m_panel->IsResultListShown()) {
    const wxSize remembered = data->GetDialogSize();
    const wxSize size = GetSize();
    if (remembered.x > size.x || remembered.y > size.y)
      SetSize(wxSize(std::max(remembered.x, size.x), std::max(remembered.y, size.y)));
  }
  Centre(wxBOTH);
  const wxIcon icon = wxArtProvider::GetIcon(
      (style & SREDIT_FINDPANEL_REPLACE) ? "wxART_SREDIT_REPLACE" : "wxART_SREDIT_FIND",
      "wxART_FRAME_ICON_C");
  if (icon.IsOk()) SetIcon(icon);
  return true;
}

// Runs after the panel has sent the close event and skipped the button event. Destroying a
// top-level window delays its deletion, so handlers still on the stack can finish.
void wxSourceEditorFindReplaceDialog::OnButton(wxCommandEvent& event) {
  if (event.GetId() == wxID_CANCEL)
    Destroy();
  else
    event.Skip();
}

// The panel's OnFlagControl gets this event first and skips it, so the list is already shown or
// hidden when the dialog is fitted here.
void wxSourceEditorFindReplaceDialog::OnCheckBox(wxCommandEvent& event) {
  event.Skip();
  if (event.GetId() != ID_SREDIT_FIND_ALL || !m_panel) return;
  // The result list came or went: the dialog takes the panel's new size, and with the list
  // the size it had when the list showed last.
  Fit();
  if (m_panel->IsResultListShown()) {
    const wxSize remembered = m_panel->GetData()->GetDialogSize();
    const wxSize size = GetSize();
    SetSize(wxSize(std::max(remembered.x, size.x), std::max(remembered.y, size.y)));
  }
}

// Size events can arrive before the panel exists, hence the first test. Sizes are stored just
// while the result list shows, so the smaller dialog without it does not replace them.
void wxSourceEditorFindReplaceDialog::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (m_panel && m_panel->IsResultListShown() && m_panel->GetData())
    m_panel->GetData()->SetDialogSize(event.GetSize());
}

void wxSourceEditorFindReplaceDialog::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (!m_panel) return;
  // The mark is taken on deactivation too: a snippet inserted before the user left the dialog does
  // not stop the find text from being selected on return.
  const bool snippet = m_panel->TakeSnippetInserted();
  if (!event.GetActive()) return;
  if (!snippet) m_panel->GetFindCombo()->SelectAll();
  // The editor's selection or text may have changed while another window was active.
  m_panel->UpdateButtons();
}

// The window's close box does not pass through the panel's cancel button, so the close event is
// sent from here.
void wxSourceEditorFindReplaceDialog::OnClose(wxCloseEvent& event) {
  (void)event;
  if (m_panel) m_panel->SendEventOfType(wxEVT_FIND_CLOSE);
  Destroy();
}
