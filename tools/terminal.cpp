/*
 * Carries a typed key from the keyboard to a finished input line. OnKeyDown sees a key first and
 * deals with history, clipboard commands and printable characters; a key it skips comes back as a
 * character event in OnChar, which handles Backspace, Enter and caret moves. Typed text passes
 * through InsertText to Edit, which keeps m_inputStart pointing at the same input while text
 * before it changes. Enter cuts the input out from m_inputStart, stores it in the history and
 * passes it to ExecuteLine.
 */
#include "tools/terminal.h"

#include <cstdint>

#include <wx/accel.h>
#include <wx/sizer.h>

#include <gdk/gdk.h>

#include "helpers/clipboard.h"

TerminalFrame::TerminalFrame() {
  Bind(wxEVT_MENU, &TerminalFrame::OnExit, this, wxID_EXIT);
  Bind(wxEVT_MENU, &TerminalFrame::OnClear, this, wxID_CLEAR);
}

bool TerminalFrame::Create(const wxString& title) {
  if (!wxFrame::Create(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                       wxDEFAULT_FRAME_STYLE, "frame"))
    return false;
  // The control is made here and not in the constructor, where a subclass's CreateTextCtrl could
  // not be reached yet.
  m_text = CreateTextCtrl();
  if (!m_text) return false;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_text, 1, wxEXPAND);
  SetSizerAndFit(sizer);
  SetInitialSize(wxSize(500, 400));
  // The accelerator arrives as a menu command with this id, which the constructor bound to OnExit.
  wxAcceleratorEntry quit(wxACCEL_CTRL, 'Q', wxID_EXIT);
  SetAcceleratorTable(wxAcceleratorTable(1, &quit));
  Centre(wxBOTH);
  return true;
}

void TerminalFrame::OnExit(wxCommandEvent&) { Close(); }

void TerminalFrame::OnClear(wxCommandEvent&) {
  if (m_text) m_text->ClearAll();
}

TerminalTextCtrl::TerminalTextCtrl() {
  Bind(wxEVT_KEY_DOWN, &TerminalTextCtrl::OnKeyDown, this);
  Bind(wxEVT_CHAR, &TerminalTextCtrl::OnChar, this);
  Bind(wxEVT_MENU, &TerminalTextCtrl::OnDelete, this, wxID_DELETE);
  Bind(wxEVT_MENU, &TerminalTextCtrl::OnCut, this, wxID_CUT);
}

bool TerminalTextCtrl::Create(wxWindow* parent, wxWindowID id, long style) {
  if (!wxTextCtrl::Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style,
                          wxDefaultValidator, "text"))
    return false;
  // A console's columns line up.
  SetFont(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
  return true;
}

long TerminalTextCtrl::LastLineStart() const {
  const int lines = GetNumberOfLines();
  const long start = lines > 0 ? XYToPosition(0, lines - 1) : 0;
  // XYToPosition answers -1 for a place it cannot find; the end of the text then stands in for the
  // line's start.
  return start < 0 ? GetLastPosition() : start;
}

bool TerminalTextCtrl::AtStartOfLine(long position) const {
  long column = 0, line = 0;
  // A position that cannot be placed counts as a line's start, so Backspace and Left do nothing
  // there.
  return !PositionToXY(position, &column, &line) || column == 0;
}

void TerminalTextCtrl::Edit(long from, long to, const wxString& text) {
  const long removed = to - from;
  // Text typed at the input's start is input; a change wholly before it
  // moves it.
  if (to < m_inputStart) {
    // With the input at 10, replacing 2 to 5 by one character gives 10 + 1 - 3 = 8.
    m_inputStart += static_cast<long>(text.length()) - removed;
  } else if (from < m_inputStart) {
    // The line break before the input went (with more, maybe): the input
    // now starts where the line of the change starts.
    long column = 0, line = 0;
    // Worked out before the text changes, since column belongs to the old text: with the input at
    // 10 and a change from 8 in a line that starts at 4, the input now starts at 8 - 4 = 4.
    m_inputStart = PositionToXY(from, &column, &line) ? from - column : from;
  }
  if (removed > 0) Remove(from, to);
  SetInsertionPoint(from);
  if (!text.empty()) WriteText(text);
  ShowPosition(GetInsertionPoint());
}

void TerminalTextCtrl::AppendNewLine() {
  const long end = GetLastPosition();
  Edit(end, end, "\n");
}

void TerminalTextCtrl::ReplaceLastLine(const wxString& text) {
  Edit(LastLineStart(), GetLastPosition(), text);
}

void TerminalTextCtrl::StartInputAtEnd() { m_inputStart = LastLineStart(); }

bool TerminalTextCtrl::IsOnLastLine() const {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  return from >= m_inputStart;
}

long TerminalTextCtrl::InsertText(const wxString& text) {
  wxString typed = text;
  // The pair goes first; replacing "\r" alone before it would turn one "\r\n" into two line
  // breaks.
  typed.Replace("\r\n", "\n");
  typed.Replace("\r", "\n");
  long from = 0, to = 0;
  if (IsOnLastLine()) {
    GetSelection(&from, &to);
  } else {
    from = to = GetLastPosition();
  }
  Edit(from, to, typed);
  return from;
}

void TerminalTextCtrl::ClearAll() {
  Clear();
  // Clear does not pass through Edit, so the start is reset by hand. The history stays.
  m_inputStart = 0;
}

void TerminalTextCtrl::OnKeyDown(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (code == WXK_UP || code == WXK_DOWN) {
    // The caret stays where it is, whether or not an entry came back.
    if (!m_history.empty()) {
      // After Enter the position is one past the newest entry: with three entries Up goes from 3
      // to 2, the newest. A step to -1 or to 3 changes neither the position nor the input.
      const int position = m_historyPosition + (code == WXK_UP ? -1 : 1);
      if (position >= 0 && position < static_cast<int>(m_history.size())) {
        m_historyPosition = position;
        Edit(m_inputStart, GetLastPosition(), m_history[position]);
      }
    }
    return;
  }
  // A read-only GTK text view makes no character event for a key that
  // types a character (its input method serves editable views only): the
  // character the key gives on the keyboard's layout is typed here.
  const uint32_t typed = gdk_keyval_to_unicode(event.GetRawKeyCode());
  // A key without a character gives 0 and fails the first test. Ctrl and Alt combinations are left
  // to the command table or the toolkit.
  const bool printable = typed >= 32 && typed != 127 && !event.ControlDown() && !event.AltDown();
  // Shifted keys are settled before the command table, so Shift+Delete or Ctrl+Shift+X never
  // matches an entry there.
  if (event.ShiftDown()) {
    if (printable)
      TypeCharacter(static_cast<int>(typed));
    else
      event.Skip();
    return;
  }
  // Letters stand in upper case because a key-down event reports them so. The ctrl flag must match
  // exactly: Delete alone deletes, Ctrl+Delete cuts, and a plain X falls through to be typed.
  static const struct {
    int key;
    bool ctrl;
    int command;
  } kCommands[] = {
      {'X', true, wxID_CUT},  {WXK_DELETE, true, wxID_CUT},     {'V', true, wxID_PASTE},
      {'C', true, wxID_COPY}, {WXK_DELETE, false, wxID_DELETE},
  };
  for (const auto& entry : kCommands)
    if (entry.key == code && entry.ctrl == event.ControlDown()) {
      // After this key's own handling, as a menu command would come.
      wxCommandEvent command(wxEVT_MENU, entry.command);
      command.SetEventObject(this);
      wxPostEvent(this, command);
      return;
    }
  if (printable)
    TypeCharacter(static_cast<int>(typed));
  else
    event.Skip();
}

void TerminalTextCtrl::OnChar(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  switch (code) {
    case WXK_BACK: DeleteChar(false); return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: OnEnter(); return;
    case WXK_END:
    case WXK_RIGHT:
    case WXK_INSERT: event.Skip(); return;
    case WXK_HOME:
      // Ctrl+Home is swallowed, as is Left at the start of a line below, so these keys do not take
      // the caret up out of its line.
      if (!event.ControlDown()) event.Skip();
      return;
    case WXK_LEFT:
      if (!AtStartOfLine(GetInsertionPoint())) event.Skip();
      return;
    default: break;
  }
  TypeCharacter(code);
}

void TerminalTextCtrl::TypeCharacter(int code) {
  if (SmartKey(code)) return;
  // Only the printable ASCII characters are typed.
  if (code < 32 || code > 126) return;
  InsertText(wxString(static_cast<wxChar>(code)));
}

bool TerminalTextCtrl::SmartKey(int code) {
  if (!m_smartKeys) return false;
  const wxString* text = nullptr;
  long caret = 1;  // after the first character
  static const wxString kQuotes("\"\""), kParentheses("()"), kPrint("print()");
  if (code == '"') {
    text = &kQuotes;
  } else if (code == '(') {
    text = &kParentheses;
  } else if (code == '?' && AtStartOfLine(GetInsertionPoint())) {
    text = &kPrint;
    caret = 6;  // after "print("
  }
  if (!text) return false;
  // Counted from where the text really went in, which is the end of the text when the caret stood
  // before the input. "print()" put in at 20 leaves the caret at 26, between the parentheses.
  SetInsertionPoint(InsertText(*text) + caret);
  return true;
}

// A selection is removed whole in either direction. Without one, Backspace stops at the start of a
// line and so does not join it to the line above.
void TerminalTextCtrl::DeleteChar(bool forward) {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  if (from != to) {
    Edit(from, to, wxEmptyString);
    return;
  }
  const long at = GetInsertionPoint();
  if (forward) {
    if (at < GetLastPosition()) Edit(at, at + 1, wxEmptyString);
  } else if (at > 0 && !AtStartOfLine(at)) {
    Edit(at - 1, at, wxEmptyString);
  }
}

void TerminalTextCtrl::OnDelete(wxCommandEvent&) { DeleteChar(true); }

void TerminalTextCtrl::OnCut(wxCommandEvent&) {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  if (from == to || from < m_inputStart) return;
  // The text is removed only once the clipboard has taken it, so a failed copy loses nothing.
  if (SetClipboardText(GetRange(from, to), CLIPBOARD_TARGET_CLIPBOARD))
    Edit(from, to, wxEmptyString);
}

void TerminalTextCtrl::OnEnter() {
  const wxString line = GetRange(m_inputStart, GetLastPosition());
  // Enter on an empty input adds no line break and no history entry.
  if (line.empty()) return;
  m_history.Add(line);
  // One past the newest entry, so that the next Up brings back the line just entered.
  m_historyPosition = static_cast<int>(m_history.size());
  AppendNewLine();
  // What the line prints, and its error, come after it.
  StartInputAtEnd();
  ExecuteLine(line);
  // The input now starts at the beginning of the last line, so ExecuteLine has to end its output
  // with a line break; an unfinished last line would count as input.
  StartInputAtEnd();
}
