// The editor's event table: focus (and the changed-on-disk check), the
// pop-up menu, keys, the wheel, horizontal scroll width, menu commands,
// auto-indent, brace highlighting, margin clicks, the component's own events
// and find events; and keeping the menus' and tool bar's command states.
#include <wx/clipbrd.h>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/time.h>
#include <wx/toolbar.h>

#include "helpers/clipboardoffer.h"
#include "srcedit/commandids.h"
#include "srcedit/editorcommands.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorsplitter.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

namespace {

// Two margin clicks less than this many milliseconds apart can form a double click. The comparison
// is strict, so a gap of 599 counts and one of 600 does not.
const int64_t kDoubleClickMs = 600;
const int kWheelLines = 3;

// From what the clipboard was last seen to offer, as the paste commands'
// states are decided (never a question that waits on the clipboard's owner).
bool ClipboardHasText() {
  // HTML counts as text here beside the two plain formats. The count passed below has to be kept
  // in step with this array.
  static const int kText[] = {wxDF_UNICODETEXT, wxDF_TEXT, wxDF_HTML};
  return ClipboardOffers(kText, 3);
}

// True when this window or any ancestor is being destroyed.
bool AncestorBeingDeleted(wxWindow* window) {
  // The walk starts at the window itself and ends at the top of the parent chain, so a null window
  // gives false.
  for (wxWindow* w = window; w; w = w->GetParent())
    if (w->IsBeingDeleted()) return true;
  return false;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(wxSourceEditor, wxStyledTextCtrl)
  EVT_SET_FOCUS(wxSourceEditor::OnSetFocus)
  EVT_CONTEXT_MENU(wxSourceEditor::OnContextMenu)
  EVT_KEY_DOWN(wxSourceEditor::OnKeyDown)
  EVT_MOUSEWHEEL(wxSourceEditor::OnMouseWheel)
  EVT_SCROLL(wxSourceEditor::OnScroll)
  EVT_SCROLLWIN(wxSourceEditor::OnScrollWin)
  EVT_MENU(wxID_ANY, wxSourceEditor::OnMenu)
  EVT_STC_CHARADDED(wxID_ANY, wxSourceEditor::OnCharAdded)
  EVT_STC_UPDATEUI(wxID_ANY, wxSourceEditor::OnUpdateUI)
  EVT_STC_MARGINCLICK(wxID_ANY, wxSourceEditor::OnMarginClick)
  wx__DECLARE_EVT1(wxEVT_SREDIT_MARGIN_DOUBLE_CLICK, wxID_ANY,
                   wxStyledTextEventHandler(wxSourceEditor::OnMarginDoubleClick))
  wx__DECLARE_EVT1(wxEVT_SREDIT_STATE, wxID_ANY,
                   wxSourceEditorEventHandler(wxSourceEditor::OnStateEvent))
  wx__DECLARE_EVT1(wxEVT_SREDIT_FOCUS, wxID_ANY,
                   wxSourceEditorEventHandler(wxSourceEditor::OnFocusEvent))
  EVT_FIND(wxID_ANY, wxSourceEditor::OnFindDialog)
  EVT_FIND_NEXT(wxID_ANY, wxSourceEditor::OnFindDialog)
  EVT_FIND_REPLACE(wxID_ANY, wxSourceEditor::OnFindDialog)
  EVT_FIND_REPLACE_ALL(wxID_ANY, wxSourceEditor::OnFindDialog)
  EVT_FIND_CLOSE(wxID_ANY, wxSourceEditor::OnFindDialog)
wxEND_EVENT_TABLE()
// clang-format on

std::function<int64_t()>& wxSourceEditor::MarginClickClock() {
  // The clock is one function object for all editors, handed out by reference, so a caller can put
  // another time source in its place. OnMarginClick reads its time through it.
  static std::function<int64_t()> clock = [] { return int64_t(wxGetUTCTimeMillis().GetValue()); };
  return clock;
}

// --- focus ---

void wxSourceEditor::OnSetFocus(wxFocusEvent& event) {
  // Skipped before any early return, so the control's own focus handling still runs when this
  // method does nothing more.
  event.Skip();
  if (IsEventGuarded() || !IsShown()) return;
  // A focus event can arrive while a parent window is being torn down. Event sending is then
  // switched off, and this handler does not switch it on again.
  if (AncestorBeingDeleted(this)) {
    m_sendEvents = false;
    return;
  }
  // The real work on focus is done in OnFocusEvent, which receives this event through the table
  // above.
  FireComponentEvent(wxEVT_SREDIT_FOCUS, 0, long(m_stateBits), GetFileName().GetFullPath());
}

void wxSourceEditor::OnFocusEvent(wxSourceEditorEvent& event) {
  // Returning without Skip ends the event here, so a focus change caused by the disk check's
  // message boxes neither starts a second check nor travels on to other handlers.
  if (IsEventGuarded() || m_diskCheckBusy) return;
  event.Skip();
  // Told, not only kept: a change taken in here silently would never reach
  // the page's tab, the title and the tree, as later updates see no change.
  RecomputeStateBits(true);
  // Comes after the state bits are recomputed, because RefreshCommandStates asks HasState whether
  // the find commands apply.
  RefreshAllCommandStates();
  // The check's own message boxes move the focus and bring us back here.
  m_diskCheckBusy = true;
  CheckFileOnDisk(true);
  // Cleared once the check returns, so that the next focus event checks the file again.
  m_diskCheckBusy = false;
}

// --- pop-up menu ---

void wxSourceEditor::OnContextMenu(wxContextMenuEvent& event) {
  if (IsEventGuarded()) {
    event.Skip();
    return;
  }
  // The menu may be missing; the event is then skipped so that other handlers can deal with it.
  wxMenu* menu = GetOptions().EnsureEditorPopupMenu();
  if (!menu) {
    event.Skip();
    return;
  }
  RefreshCommandStates(menu, nullptr, nullptr);
  // The splitter and the notebook keep their commands' states in the menus
  // they know of; one built just now has heard none of them. The frame
  // refreshes its own on the event below.
  for (wxWindow* parent = GetParent(); parent && !parent->IsTopLevel();
       parent = parent->GetParent()) {
    // Both kinds of parent may lie on the path to the top-level window, and each that is found
    // updates its own commands in this one menu. The bars are passed as null because only the menu
    // about to open is concerned.
    if (auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(parent))
      splitter->RefreshCommandStates(menu, nullptr, nullptr);
    else if (auto* notebook = dynamic_cast<wxSourceEditorNotebook*>(parent))
      notebook->RefreshCommandStates(menu, nullptr, nullptr);
  }
  // A handler that takes this event replaces the pop-up: a true result ends the method before the
  // menu is shown.
  if (FireComponentEvent(wxEVT_SREDIT_CONTEXT_MENU, 0, long(m_stateBits),
                         GetFileName().GetFullPath()))
    return;
  // PopupMenu expects coordinates relative to this window, hence the conversion of the pointer's
  // screen position.
  PopupMenu(menu, ScreenToClient(wxGetMousePosition()));
}

// --- keys, wheel and scrolling ---

void wxSourceEditor::OnKeyDown(wxKeyEvent& event) {
  // Plain Escape with a selection drops the selection and leaves the caret where it is. Without a
  // selection the key falls through to Skip, so it stays available to other handlers.
  if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE &&
      GetSelectionStart() != GetSelectionEnd()) {
    const int caret = GetCurrentPos();
    SetSelection(caret, caret);
    return;
  }
  // The modifiers must match exactly. Returning without Skip keeps the control from also acting on
  // the key after the column paste.
  if (event.GetKeyCode() == WXK_INSERT && event.GetModifiers() == (wxMOD_ALT | wxMOD_SHIFT)) {
    PasteColumnBlock();
    return;
  }
  // Needed for ordinary typing: a key-down event that is not skipped produces no character event.
  event.Skip();
}

void wxSourceEditor::OnMouseWheel(wxMouseEvent& event) {
  // The event is altered in place before it is skipped, so the control's own wheel handling sees
  // three lines per step instead of zero.
  if (event.GetLinesPerAction() == 0) event.m_linesPerAction = kWheelLines;
  event.Skip();
}

void wxSourceEditor::GrowScrollWidth(int position, int thumbSize, bool separateBar,
                                     wxScrollBar* bar) {
  // Measuring the longest line is put off until the right end of the thumb reaches the known
  // width. With a width of 2000 and a thumb of 400, position 1500 gives 1900 and returns, while
  // position 1600 gives 2000 and goes on to measure.
  if (position + thumbSize < GetScrollWidth()) return;
  const int width = GetLongestLineWidth(-1, -1);
  // The width can only grow here; a shorter longest line leaves the present value alone.
  if (width <= GetScrollWidth()) return;
  SetScrollWidth(width);
  // A scroll bar that is a window of its own is repainted after the change. OnScrollWin passes
  // null, as it serves the bar that belongs to the editor window.
  if (separateBar && bar) bar->Refresh();
}

void wxSourceEditor::OnScroll(wxScrollEvent& event) {
  event.Skip();
  // Gives null when the sender is not a wxScrollBar; the test below then returns before the thumb
  // size is read from it.
  auto* bar = wxDynamicCast(event.GetEventObject(), wxScrollBar);
  if (event.GetOrientation() != wxHORIZONTAL || !bar) return;
  GrowScrollWidth(event.GetPosition(), bar->GetThumbSize(), true, bar);
}

void wxSourceEditor::OnScrollWin(wxScrollWinEvent& event) {
  event.Skip();
  if (event.GetOrientation() != wxHORIZONTAL) return;
  // The thumb size comes from this window, because these events belong to its built-in bar and
  // name no separate control.
  GrowScrollWidth(event.GetPosition(), GetScrollThumb(wxHORIZONTAL), false, nullptr);
}

// --- menu commands ---

void wxSourceEditor::OnMenu(wxCommandEvent& event) {
  // A command that arrives while one runs (from a dialog it opened) counts
  // as handled and does nothing.
  if (m_menuEventDepth > 0) return;
  // The depth stays raised for the whole call, including the time a dialog opened by the command
  // is on screen, which is when nested commands can arrive.
  ++m_menuEventDepth;
  const bool handled = HandleMenuCommand(event);
  --m_menuEventDepth;
  // Commands unknown to the editor are passed on, so that parent windows can handle them.
  if (!handled) event.Skip();
}

// --- typing ---

void wxSourceEditor::OnCharAdded(wxStyledTextEvent& event) {
  event.Skip();
  // With CRLF line ends, Enter reports '\\r' and then '\\n'; acting on '\\n' alone makes the
  // indent happen once, after the line is complete.
  if (event.GetKey() != '\n') return;
  const wxSourceEditorPrefs& prefs = GetEditorPrefs();
  if (!prefs.IsOk() || !prefs.GetIntValue(STE_PREF_AUTOINDENT)) return;
  const int line = GetCurrentLine();
  // The first line has no line above it to copy from.
  if (line < 1) return;
  const int indent = GetLineIndentation(line - 1);
  if (indent == 0) return;
  SetLineIndentation(line, indent);
  GotoPos(GetLineIndentPosition(line));
}

void wxSourceEditor::OnUpdateUI(wxStyledTextEvent& event) {
  if (!IsEventGuarded()) {
    const wxSourceEditorPrefs& prefs = GetEditorPrefs();
    if (prefs.IsOk() && prefs.GetIntValue(STE_PREF_HIGHLIGHT_BRACES)) UpdateBraceHighlight();
    // Passing true also announces changes, which arrive in OnStateEvent and update the menus. It
    // runs on each unguarded update, whether or not brace highlighting is on.
    RecomputeStateBits(true);
  }
  event.Skip();
}

// --- braces ---

void wxSourceEditor::FindMatchingBrace(int* bracePos, int* partnerPos) {
  *bracePos = -1;
  *partnerPos = -1;
  // Style bytes are whole style numbers in this control.
  const int styleMask = 0xFF;
  // Used when no language data is available. A brace style of 0 from the language switches the
  // style test below off.
  int braceStyle = 10;
  const wxSourceEditorLangs& langs = GetEditorLangs();
  if (langs.IsOk() && langs.GetLanguage(GetLanguageIndex()))
    braceStyle = langs.GetBraceStyle(GetLanguageIndex());
  const int caret = GetCurrentPos();
  // Only the character before the caret is examined, and at position 0 there is none. Both results
  // then stay at -1, which means no brace.
  if (caret <= 0) return;
  const int before = PositionBefore(caret);
  if (caret - before != 1) return;  // a character of more than one byte is no brace
  const int ch = GetCharAt(before);
  const int style = GetStyleAt(before) & styleMask;
  // A bracket drawn in another style, as inside a string or comment of most languages, is not
  // treated as a brace.
  const bool styleOk = braceStyle == 0 || style == braceStyle;
  // A Python colon may stand for the start of a block instead of a bracket. In the bracket test
  // below, a zero character is excluded separately because wxStrchr would find it at the string's
  // terminator.
  bool block = false;
  if (GetLexer() == wxSTC_LEX_PYTHON && ch == ':' && style == 10) {
    block = true;
  } else if (!(wxStrchr(wxT("()[]{}"), wxChar(ch)) && ch != 0) || !styleOk) {
    return;
  }
  *bracePos = before;
  if (block) {
    const int line = LineFromPosition(before);
    const int last = GetLastChild(line, -1);
    if (last > line) *partnerPos = GetLineEndPosition(last);
  } else {
    *partnerPos = BraceMatch(before);
  }
}

void wxSourceEditor::UpdateBraceHighlight() {
  int brace = -1, partner = -1;
  FindMatchingBrace(&brace, &partner);
  // Three results are possible. With no brace, both values are -1 and BraceHighlight removes the
  // old marks; with a pair, both ends are marked; a brace without a partner takes the other
  // branch.
  if (brace < 0 || partner >= 0) {
    BraceHighlight(brace, partner);
    if (brace < 0) return;
    int braceColumn = GetColumn(brace);
    int partnerColumn = GetColumn(partner);
    const int braceLine = LineFromPosition(brace);
    if (GetCharAt(brace) == ':') {
      // For a block the guide belongs one indent step left of the body: a body at column 8 with an
      // indent of 4 gives 4. Below 2 the header line's own indentation is used. The next line
      // exists, since a partner means a child line was found.
      int column = GetLineIndentation(braceLine + 1) - GetIndent();
      if (column < 2) column = GetLineIndentation(braceLine);
      braceColumn = column;
      // Replaces a zero so that the minimum taken below is not pulled to column 0.
      if (partnerColumn == 0) partnerColumn = column;
    }
    // A pair on one line, such as "f(x)", spans no lines, so column 0 is used and no guide is
    // highlighted.
    if (braceLine == LineFromPosition(partner)) braceColumn = partnerColumn = 0;
    const wxSourceEditorPrefs& prefs = GetEditorPrefs();
    // The guide follows the leftmost of the two columns: an opening brace at column 12 and its
    // partner at column 4 highlight the guide at 4.
    if (prefs.IsOk() && prefs.GetIntValue(STE_PREF_INDENT_GUIDES))
      SetHighlightGuide(std::min(braceColumn, partnerColumn));
  } else {
    BraceBadLight(brace);
    SetHighlightGuide(0);
  }
}

// --- margins ---

void wxSourceEditor::OnMarginClick(wxStyledTextEvent& event) {
  const int64_t now = MarginClickClock()();
  const int line = LineFromPosition(event.GetPosition());
  const int margin = event.GetMargin();
  // The previous click is copied before the fields are overwritten. As the new click is stored in
  // every case, a quick third click is compared with the second and can count as a double click
  // again.
  const int64_t previousTime = m_lastMarginClickTime;
  const int previousLine = m_lastMarginClickLine;
  const int previousMargin = m_lastMarginClickMargin;
  m_lastMarginClickTime = now;
  m_lastMarginClickLine = line;
  m_lastMarginClickMargin = margin;
  if (now - previousTime < kDoubleClickMs && line == previousLine && margin == previousMargin) {
    // The double click travels as a copy under its own event type, leaving the original intact for
    // the single-click path. The line is set explicitly because OnMarginDoubleClick reads it from
    // the event.
    wxStyledTextEvent twice(event);
    twice.SetEventType(wxEVT_SREDIT_MARGIN_DOUBLE_CLICK);
    twice.SetEventObject(this);
    twice.SetLine(line);
    // If nobody takes the double click, the method goes on and treats it as a plain click, so
    // quick clicks on a fold margin still toggle each time.
    if (GetEventHandler()->ProcessEvent(twice)) return;
  }
  // The parent is asked first and can replace the folding below by handling the click.
  if (GetParent() && GetParent()->GetEventHandler()->ProcessEvent(event)) return;
  if (margin == 2) {
    // Only a line that heads a fold can be toggled. Clicks beside other lines in this margin are
    // still used up.
    if (GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG) ToggleFold(line);
    return;
  }
  event.Skip();
}

void wxSourceEditor::OnMarginDoubleClick(wxStyledTextEvent& event) {
  if (GetParent() && GetParent()->GetEventHandler()->ProcessEvent(event)) return;
  const wxSourceEditorPrefs& prefs = GetEditorPrefs();
  if (event.GetMargin() == 1 && prefs.IsOk() && prefs.GetIntValue(STE_PREF_BOOKMARK_DCLICK)) {
    const int line = event.GetLine();
    // The mask value 1 is the bit of marker number 0, the same marker that is deleted or added
    // here.
    if (MarkerGet(line) & 1)
      MarkerDelete(line, 0);
    else
      MarkerAdd(line, 0);
    // Leaving without Skip tells OnMarginClick that the double click was taken, so no single click
    // follows.
    return;
  }
  event.Skip();
}

// --- the component's own events ---

void wxSourceEditor::OnStateEvent(wxSourceEditorEvent& event) {
  event.Skip();
  if (IsEventGuarded()) return;
  // The mask says which bits changed and the state holds their new values. Commands whose bits did
  // not change are left untouched.
  const unsigned changed = event.GetChangedMask();
  const unsigned state = event.GetStateBits();
  if (changed & STE_MODIFIED) {
    if (wxSourceEditorRefData* data = GetSourceEditorRefData())
      data->SetModifiedHook((state & STE_MODIFIED) != 0);
  }
  const wxSourceEditorOptions& options = GetOptions();
  wxMenu* menu = options.GetEditorPopupMenu();
  wxMenuBar* menuBar = options.GetMenuBar();
  wxToolBar* toolBar = options.GetToolBar();
  // The modified flag has been recorded by now, so with no menu or bar there is nothing left to
  // do.
  if (!menu && !menuBar && !toolBar) return;
  auto enable = [&](int id, bool on) {
    wxSourceEditorMenuManager::EnableCommand(menu, menuBar, toolBar, id, on);
  };
  if (changed & STE_CANSAVE) enable(wxID_SAVE, state & STE_CANSAVE);
  if (changed & STE_CANCUT) enable(wxID_CUT, state & STE_CANCUT);
  if (changed & STE_CANCOPY) {
    enable(wxID_COPY, state & STE_CANCOPY);
    enable(ID_SREDIT_COPY_PRIMARY, state & STE_CANCOPY);
    enable(ID_SREDIT_COPY_HTML, state & STE_CANCOPY);
  }
  if (changed & STE_CANPASTE) {
    enable(wxID_PASTE, state & STE_CANPASTE);
    // Follows the clipboard alone, not the document: the text goes to a new tab, so a read-only
    // document does not rule it out.
    enable(ID_SREDIT_PASTE_NEW, ClipboardHasText());
    enable(ID_SREDIT_PASTE_RECT, state & STE_CANPASTE);
  }
  if (changed & STE_CANUNDO) enable(wxID_UNDO, state & STE_CANUNDO);
  if (changed & STE_CANREDO) enable(wxID_REDO, state & STE_CANREDO);
  if (changed & STE_CANFIND) {
    enable(ID_SREDIT_FIND_NEXT, state & STE_CANFIND);
    enable(ID_SREDIT_FIND_PREV, state & STE_CANFIND);
  }
  // Whether the text can be edited affects many commands without a bit of their own, such as the
  // line commands and replace, so everything is worked out afresh.
  if (changed & STE_EDITABLE) RefreshAllCommandStates();
}

void wxSourceEditor::OnFindDialog(wxFindDialogEvent& event) {
  if (m_findEventDepth > 0) return;
  // Held across both branches, so a find event raised while one is being handled is dropped.
  ++m_findEventDepth;
  // A search over every open document belongs to the notebook.
  if (event.GetFlags() & 0x4000)
    event.Skip();
  else
    HandleFindEvent(event);
  --m_findEventDepth;
}

// --- command states ---

void wxSourceEditor::RefreshAllCommandStates() {
  const wxSourceEditorOptions& options = GetOptions();
  // The menu bar and tool bar are updated in this first pass together with the editor's pop-up.
  // The splitter's and notebook's pop-ups follow with null bars, which avoids doing the bars
  // again.
  RefreshCommandStates(options.GetEditorPopupMenu(), options.GetMenuBar(), options.GetToolBar());
  if (options.GetSplitterPopupMenu())
    RefreshCommandStates(options.GetSplitterPopupMenu(), nullptr, nullptr);
  if (options.GetNotebookPopupMenu())
    RefreshCommandStates(options.GetNotebookPopupMenu(), nullptr, nullptr);
}

void wxSourceEditor::RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar) {
  if (!menu && !menuBar && !toolBar) return;
  const bool editable = IsEditable();
  const bool modified = IsModified();
  // A valid disk time stands for a file that exists on disk. A new document has none, so Save is
  // on even before the first edit, while Revert stays off.
  const bool onDisk = GetDiskTime().IsValid();
  const bool selection = GetSelectionStart() != GetSelectionEnd();
  const bool multiLine =
      LineFromPosition(GetSelectionStart()) != LineFromPosition(GetSelectionEnd());
  const bool foldMargin = GetMarginWidth(2) > 0;
  const bool canPaste = CanPasteText();
  auto enable = [&](int id, bool on) {
    wxSourceEditorMenuManager::EnableCommand(menu, menuBar, toolBar, id, on);
  };
  auto check = [&](int id, bool on) {
    wxSourceEditorMenuManager::CheckCommand(menu, menuBar, toolBar, id, on);
  };
  auto label = [&](int id, const wxString& text) {
    wxSourceEditorMenuManager::SetCommandLabel(menu, menuBar, id, text);
  };
  enable(wxID_SAVE, modified || !onDisk);
  enable(wxID_REVERT, modified && onDisk);
  enable(wxID_CUT, selection && editable);
  // The casts give library and editor ids one common type, which the braced list needs.
  for (int id : {int(wxID_COPY), int(ID_SREDIT_COPY_HTML), int(ID_SREDIT_COPY_PRIMARY)})
    enable(id, selection);
  enable(wxID_PASTE, canPaste);
  enable(ID_SREDIT_PASTE_RECT, canPaste);
  enable(ID_SREDIT_PASTE_NEW, ClipboardHasText());
  for (int id : {int(wxID_CLEAR), int(ID_SREDIT_LINE_CUT), int(ID_SREDIT_LINE_DELETE),
                 int(ID_SREDIT_LINE_TRANSPOSE), int(ID_SREDIT_LINE_DUPLICATE), int(wxID_REPLACE),
                 int(ID_SREDIT_INSERT_TEXT), int(ID_SREDIT_INSERT_DATETIME)})
    enable(id, editable);
  // This loop and the two like it below rely on the numeric order of the ids in commandids.h. An
  // id inserted between the two ends takes on the same rule.
  for (int id = ID_SREDIT_LINES_SPLIT; id <= ID_SREDIT_TRAILING_WHITESPACE; ++id)
    enable(id, editable);
  enable(ID_SREDIT_FIND_NEXT, HasState(STE_CANFIND));
  enable(ID_SREDIT_FIND_PREV, HasState(STE_CANFIND));
  const wxFindReplaceData* find = GetOptions().GetFindReplaceData();
  // Without find data the item is shown unchecked.
  check(ID_SREDIT_FIND_DOWN, find && (find->GetFlags() & wxFR_DOWN));
  enable(wxID_UNDO, CanUndo());
  enable(wxID_REDO, CanRedo());
  check(ID_SREDIT_READONLY, !editable);
  for (int id = ID_SREDIT_UPPERCASE; id <= ID_SREDIT_DECREASE_INDENT; ++id)
    enable(id, editable && selection);
  enable(ID_SREDIT_LINES_JOIN, editable && multiLine);
  enable(ID_SREDIT_COLUMNIZE, editable && multiLine);
  for (int id = ID_SREDIT_FOLDS_TOGGLE_CURRENT; id <= ID_SREDIT_FOLDS_EXPAND_ALL; ++id)
    enable(id, foldMargin);
  // Ticked only when line ends and whitespace are both visible; either one alone leaves it clear.
  check(ID_SREDIT_VIEW_NONPRINT, GetViewEOL() && GetViewWhiteSpace() != 0);
  check(ID_SREDIT_VIEW_EOL, GetViewEOL());
  check(ID_SREDIT_VIEW_WHITESPACE, GetViewWhiteSpace() != 0);
  // These labels carry the current value, so a guide at column 80 reads "(80)". They have to be
  // set again whenever the value changes.
  label(ID_SREDIT_EDGE_COLUMN,
        wxString::Format(_("Long l&ine guide column (%d)..."), GetEdgeColumn()));
  label(ID_SREDIT_ZOOM, wxString::Format(_("&Scale font size (%d)..."), GetZoom()));
  label(ID_SREDIT_TAB_WIDTH, wxString::Format(_("Set tab &width (%d)..."), GetTabWidth()));
  label(ID_SREDIT_INDENT_WIDTH, wxString::Format(_("Set indent wi&dth (%d)..."), GetIndent()));
  // The order matches the control's line-end modes: 0 is CRLF, 1 is CR and 2 is LF.
  static const char* const eolNames[] = {"CRLF (Dos/MS Windows)", "CR (Mac)", "LF (Unix)"};
  const int mode = GetEOLMode();
  if (mode >= 0 && mode <= 2) {
    // The translated name is cut at its first space, so "CRLF (Dos/MS Windows)" becomes "CRLF" in
    // the label. A translation therefore has to start with the short name.
    const wxString name = wxGetTranslation(eolNames[mode]).BeforeFirst(' ');
    label(ID_SREDIT_EOL_MODE, _("&EOL Mode (") + name + ")...");
  }
  wxSourceEditorPrefs& prefs = GetEditorPrefs();
  if (prefs.IsOk()) prefs.CheckSwitchCommands(menu, menuBar, toolBar);
  // A command whose dialog this program lacks stays off, whatever the state.
  for (int id :
       {int(ID_SREDIT_EXPORT), int(ID_SREDIT_PROPERTIES), int(ID_SREDIT_PAGE_SETUP),
        int(ID_SREDIT_PRINT_OPTIONS), int(wxID_PRINT), int(wxID_PREVIEW), int(wxID_PRINT_SETUP),
        int(ID_SREDIT_COLUMNIZE), int(ID_SREDIT_INSERT_TEXT), int(ID_SREDIT_SHOW_PREF_DIALOG)})
    if (!wxSourceEditorUnavailableHelp(id).empty()) enable(id, false);
}
