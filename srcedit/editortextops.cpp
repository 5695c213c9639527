/*
 * Works on the text of a styled text control: indentation, blanks, column blocks, alignment,
 * counts, completion, indicators and folds. GetSelectionPositions and GetSelectionLines turn open
 * or reversed ranges into ordered ones inside the document for the functions that take a range.
 * Positions are byte offsets in UTF-8 while columns count characters, so code going from one to
 * the other steps by whole characters. Target, search flags and current indicator are shared state
 * of the control, and code that borrows them puts them back. The editor's methods at the end
 * forward to these functions, or apply what a dialog hook returns.
 */
#include "srcedit/editortextops.h"

#include <wx/stc/stc.h>
#include <wx/textfile.h>

#include <algorithm>
#include <set>
#include <vector>

#include "helpers/clipboard.h"
#include "srcedit/editorcommands.h"
#include "srcedit/sourceeditor.h"

namespace textops {

// Underscore and number sign count as parts of a word, so completion also works on names that
// begin with a number sign.
const char kWordChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_#";

namespace {

// Several edits the user undoes at once.
class UndoGroup {
 public:
  explicit UndoGroup(wxStyledTextCtrl& ctrl) : ctrl_(ctrl) { ctrl_.BeginUndoAction(); }
  ~UndoGroup() { ctrl_.EndUndoAction(); }
  // A copy would end the same undo action a second time.
  UndoGroup(const UndoGroup&) = delete;
  UndoGroup& operator=(const UndoGroup&) = delete;

 private:
  wxStyledTextCtrl& ctrl_;
};

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t'; }

// strchr also finds the terminating zero, hence the test for c above 0. The limit of 128 keeps the
// bytes of multi-byte characters out, so a letter outside ASCII ends a word.
bool IsWordChar(int c) { return c > 0 && c < 128 && strchr(kWordChars, c) != nullptr; }

// Replaces [start, end) by text; the control's target is left as the caller had it.
void ReplaceRange(wxStyledTextCtrl& ctrl, int start, int end, const wxString& text) {
  const int targetStart = ctrl.GetTargetStart();
  const int targetEnd = ctrl.GetTargetEnd();
  ctrl.SetTargetStart(start);
  ctrl.SetTargetEnd(end);
  ctrl.ReplaceTarget(text);
  // The old target comes back as plain numbers. It is not moved along with the text when the
  // replacement has another length.
  ctrl.SetTargetStart(targetStart);
  ctrl.SetTargetEnd(targetEnd);
}

// The position column characters into line, stopping at its end; *missing says how many
// characters the line lacked.
int PositionOfColumn(wxStyledTextCtrl& ctrl, int line, int column, int* missing) {
  int pos = ctrl.PositionFromLine(line);
  const int end = ctrl.GetLineEndPosition(line);
  int n = 0;
  // Steps by whole characters: a two-byte letter is one column, and so is a tab. Asked for column
  // 6 in a line of 4 characters, this stops at the line's end with 2 missing.
  while (n < column && pos < end) {
    pos = ctrl.PositionAfter(pos);
    ++n;
  }
  if (missing) *missing = column - n;
  return pos;
}

// The control counts bytes, so an inserted é moves the positions behind it by 2, not by 1.
int Utf8Length(const wxString& text) { return static_cast<int>(text.utf8_str().length()); }

// Splits at CR LF, CR or LF; a last empty piece after a final line end is no line.
std::vector<wxString> SplitLines(const wxString& text) {
  // "a", CR LF, "b", LF gives two lines, a and b. Two line ends in a row keep the empty line
  // between them, and an empty text gives one empty line, so the result is never empty.
  std::vector<wxString> lines;
  wxString current;
  bool ended = false;
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar c = *it;
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && it + 1 != text.end() && *(it + 1) == '\n') ++it;
      lines.push_back(current);
      current.clear();
      ended = true;
    } else {
      current += c;
      ended = false;
    }
  }
  if (!ended || lines.empty()) {
    if (!current.empty() || lines.empty()) lines.push_back(current);
  }
  return lines;
}

}  // namespace

// Turns the caller's range into an ordered one inside the document. 0 and -1 together mean the
// whole text; with selectionMode a negative end means that end of the selection. In a text of 100
// bytes, 8 and 3 come out as 3 and 8. False means that the range is empty even so, as on an empty
// line.
bool GetSelectionPositions(wxStyledTextCtrl& ctrl, int start, int end, int* outStart, int* outEnd,
                           bool selectionMode) {
  const int length = ctrl.GetLength();
  if (start == 0 && end == -1) {
    end = length;
  } else if (selectionMode) {
    if (start < 0) start = ctrl.GetSelectionStart();
    if (end < 0) end = ctrl.GetSelectionEnd();
  }
  // Equal ends, an empty selection included, stand for the line of the caret, not the line of the
  // position given. Its line end is left out.
  if (start == end) {
    const int line = ctrl.LineFromPosition(ctrl.GetCurrentPos());
    start = ctrl.PositionFromLine(line);
    end = ctrl.GetLineEndPosition(line);
  }
  // A negative value still left here becomes 0. The ends are swapped only after both lie within
  // the text.
  start = start < 1 ? 0 : std::min(start, length);
  end = end < 1 ? 0 : std::min(end, length);
  if (start > end) std::swap(start, end);
  if (outStart) *outStart = start;
  if (outEnd) *outEnd = end;
  return start != end;
}

// Like GetSelectionPositions, but for lines, and the result is always true, so callers ignore it.
// With 10 lines, 7 and 50 give 7 to 9, and 5 and 2 give 2 to 5.
bool GetSelectionLines(wxStyledTextCtrl& ctrl, int startLine, int endLine, int* outFirst,
                       int* outLast, bool selectionMode) {
  const int lastLine = std::max(0, ctrl.GetLineCount() - 1);
  if (startLine == 0 && endLine == -1) {
    endLine = lastLine;
  } else {
    const int caretLine = ctrl.LineFromPosition(ctrl.GetCurrentPos());
    // Each negative end is resolved by itself: to the selection's line with selectionMode,
    // otherwise to the caret's. A selection that ends at the very start of a line includes that
    // line.
    if (startLine < 0)
      startLine = selectionMode ? ctrl.LineFromPosition(ctrl.GetSelectionStart()) : caretLine;
    if (endLine < 0)
      endLine = selectionMode ? ctrl.LineFromPosition(ctrl.GetSelectionEnd()) : caretLine;
  }
  startLine = std::clamp(startLine, 0, lastLine);
  endLine = std::clamp(endLine, 0, lastLine);
  if (startLine > endLine) std::swap(startLine, endLine);
  if (outFirst) *outFirst = startLine;
  if (outLast) *outLast = endLine;
  return true;
}

// delta counts columns and may be negative. A line indented by 2 with a delta of -4 ends at 0.
void IndentLines(wxStyledTextCtrl& ctrl, int delta, int startLine, int endLine,
                 bool selectionMode) {
  int first = 0, last = 0;
  GetSelectionLines(ctrl, startLine, endLine, &first, &last, selectionMode);
  UndoGroup undo(ctrl);
  for (int line = first; line <= last; ++line)
    ctrl.SetLineIndentation(line, std::max(0, ctrl.GetLineIndentation(line) + delta));
}

bool RemoveTrailingWhitespace(wxStyledTextCtrl& ctrl, int startLine, int endLine) {
  int first = 0, last = 0;
  GetSelectionLines(ctrl, startLine, endLine, &first, &last, true);
  bool changed = false;
  UndoGroup undo(ctrl);
  for (int line = first; line <= last; ++line) {
    // Read anew for each line, because removing blanks above has moved the lines below.
    const int lineStart = ctrl.PositionFromLine(line);
    const int lineEnd = ctrl.GetLineEndPosition(line);
    int pos = lineEnd;
    // Looking at single bytes is enough: in UTF-8 the bytes of a blank or a tab never occur inside
    // a longer character. The line start bounds the search on a line of blanks only.
    while (pos > lineStart && (ctrl.GetCharAt(pos - 1) == ' ' || ctrl.GetCharAt(pos - 1) == '\t'))
      --pos;
    // Lines without trailing blanks are not touched, so the result tells whether the text changed.
    if (pos < lineEnd) {
      ReplaceRange(ctrl, pos, lineEnd, wxString());
      changed = true;
    }
  }
  return changed;
}

// Removes the run of the given characters on both sides of the position, within its line. In "ab
// cd" with a blank as the set, position 3 grows to 2 to 4 and leaves "abcd". Position -1 is the
// caret; one outside the text gives false.
bool RemoveWhitespaceAround(wxStyledTextCtrl& ctrl, int position, const wxString& characters) {
  if (position == -1) position = ctrl.GetCurrentPos();
  if (position < 0 || position > ctrl.GetLength()) return false;
  const int line = ctrl.LineFromPosition(position);
  const int lineStart = ctrl.PositionFromLine(line);
  const int lineEnd = ctrl.GetLineEndPosition(line);
  // Reads a whole character, not a byte, so the set may hold characters outside ASCII.
  auto charAt = [&](int pos) {
    const wxString one = ctrl.GetTextRange(pos, ctrl.PositionAfter(pos));
    return one.empty() ? wxUniChar(0) : one[0];
  };
  int start = position;
  while (start > lineStart) {
    const int before = ctrl.PositionBefore(start);
    if (characters.Find(charAt(before)) == wxNOT_FOUND) break;
    start = before;
  }
  int end = position;
  while (end < lineEnd && characters.Find(charAt(end)) != wxNOT_FOUND)
    end = ctrl.PositionAfter(end);
  // Neither neighbour is in the set, so there is nothing to remove.
  if (start == end) return false;
  ReplaceRange(ctrl, start, end, wxString());
  return true;
}

// Exchanges each tab for a full tab width of blanks, or the other way round, whatever column it
// stands in: with width 4, "a", tab, "b" becomes a, four blanks, b. Returns the number of
// replacements.
int ConvertTabsSpaces(wxStyledTextCtrl& ctrl, bool toBlanks, int start, int end,
                      bool selectionMode) {
  int rangeStart = 0, rangeEnd = 0;
  if (!GetSelectionPositions(ctrl, start, end, &rangeStart, &rangeEnd, selectionMode)) return 0;
  // An empty blank string would match everywhere and never end.
  const int tabWidth = ctrl.GetTabWidth();
  if (tabWidth < 1) return 0;
  const int caret = ctrl.GetCurrentPos();
  const int selStart = ctrl.GetSelectionStart();
  const int selEnd = ctrl.GetSelectionEnd();
  const wxString blanks(' ', tabWidth);
  const wxString find = toBlanks ? wxString("\t") : blanks;
  const wxString replacement = toBlanks ? blanks : wxString("\t");
  // Lengths in characters serve as bytes here, since blanks and tabs take one byte each. With
  // width 4 this is 3 towards blanks and -3 towards tabs.
  const int difference = static_cast<int>(replacement.length()) - static_cast<int>(find.length());
  const int oldTargetStart = ctrl.GetTargetStart();
  const int oldTargetEnd = ctrl.GetTargetEnd();
  const int oldFlags = ctrl.GetSearchFlags();
  // Plain search: flags left over from another search, such as regular expressions, would change
  // what matches.
  ctrl.SetSearchFlags(0);
  int count = 0;
  {
    UndoGroup undo(ctrl);
    int pos = rangeStart;
    while (pos < rangeEnd) {
      // Set again on each round, because a search that succeeds moves the target onto its match.
      ctrl.SetTargetStart(pos);
      ctrl.SetTargetEnd(rangeEnd);
      const int found = ctrl.SearchInTarget(find);
      if (found < 0) break;
      ctrl.ReplaceTarget(replacement);
      ++count;
      // The end of the range moves with the text, else the loop would stop short or run past it.
      // Going on behind the replacement keeps it from being searched again.
      rangeEnd += difference;
      pos = found + static_cast<int>(replacement.length());
    }
  }
  ctrl.SetSearchFlags(oldFlags);
  ctrl.SetTargetStart(oldTargetStart);
  ctrl.SetTargetEnd(oldTargetEnd);
  // The caret keeps its old number, held within a text that may have become shorter. GotoPos drops
  // the selection, so the selection is set after it.
  ctrl.GotoPos(std::min(caret, ctrl.GetLength()));
  // If the selection was the range, 10 to 30 with two tabs turned into four blanks each becomes 10
  // to 36.
  if (selStart != selEnd) ctrl.SetSelection(selStart, selEnd + count * difference);
  return count;
}

// Puts the text into each line of the range at the same character column; a negative column means
// the line's end. The lines are resolved with selectionMode, so -1 stands for the ends of the
// selection.
void InsertTextAtColumn(wxStyledTextCtrl& ctrl, int column, const wxString& text, int startLine,
                        int endLine) {
  if (text.empty()) return;
  int first = 0, last = 0;
  GetSelectionLines(ctrl, startLine, endLine, &first, &last, true);
  const int anchor = ctrl.GetAnchor();
  const int current = ctrl.GetCurrentPos();
  int selStart = std::min(anchor, current);
  int selEnd = std::max(anchor, current);
  {
    UndoGroup undo(ctrl);
    for (int line = first; line <= last; ++line) {
      int point = ctrl.GetLineEndPosition(line);
      wxString inserted = text;
      if (column >= 0) {
        int missing = 0;
        point = PositionOfColumn(ctrl, line, column, &missing);
        // A line too short for the column is filled with blanks: "//" at column 6 after "abcd"
        // gives "abcd  //".
        if (missing > 0) inserted = wxString(' ', missing) + text;
      }
      ctrl.InsertText(point, inserted);
      const int length = Utf8Length(inserted);
      // Keeps the selection on the same text. From 10 to 20, two bytes put in at 5 move it to 12
      // to 22, and two more at 15 stretch it to 12 to 24. Text put in exactly at its end stays
      // outside.
      if (selStart >= point) {
        selStart += length;
        selEnd += length;
      } else if (selEnd > point) {
        selEnd += length;
      }
    }
  }
  // The control's own SetSelection cannot put the caret before the anchor.
  ctrl.SetAnchor(anchor <= current ? selStart : selEnd);
  // The caret goes back to the end of the selection it was on before.
  ctrl.SetCurrentPos(anchor <= current ? selEnd : selStart);
}

// Puts the first line of the text at the position and each further one a line below in the same
// character column, pushing what stands there to the right. With column 3, a line of one character
// gets two blanks before its piece.
void InsertColumnBlock(wxStyledTextCtrl& ctrl, const wxString& text, int position) {
  if (position == -1) position = ctrl.GetCurrentPos();
  position = std::clamp(position, 0, ctrl.GetLength());
  const int firstLine = ctrl.LineFromPosition(position);
  // Counted in characters, so the block stays aligned when the lines hold multi-byte letters.
  const int column = ctrl.CountCharacters(ctrl.PositionFromLine(firstLine), position);
  // Empty lines of the block are kept: dropping them would move every line below up a row.
  const std::vector<wxString> pieces = SplitLines(text);
  const wxString eol = EOLModeString(ctrl.GetEOLMode());
  UndoGroup undo(ctrl);
  int line = firstLine;
  for (const wxString& piece : pieces) {
    // A block reaching below the last line makes the document grow by one line for each row.
    if (line >= ctrl.GetLineCount()) ctrl.AppendText(eol);
    int missing = 0;
    int point = PositionOfColumn(ctrl, line, column, &missing);
    wxString inserted = piece;
    if (missing > 0) {
      // Short lines are padded only when something goes past their end.
      if (piece.empty()) {
        ++line;
        continue;
      }
      inserted = wxString(' ', missing) + piece;
    }
    if (!inserted.empty()) ctrl.InsertText(point, inserted);
    ++line;
  }
}

// False when the clipboard gives no text, and then nothing changes. The block goes in at the
// caret.
bool PasteColumnBlock(wxStyledTextCtrl& ctrl) {
  wxString text;
  if (!GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD)) return false;
  InsertColumnBlock(ctrl, ConvertLineEnds(text, ctrl.GetEOLMode()), -1);
  return true;
}

wxString GetLineText(wxStyledTextCtrl& ctrl, int line) { return ctrl.GetLine(line); }

wxString GetLineTextNoEOL(wxStyledTextCtrl& ctrl, int line) {
  wxString text = ctrl.GetLine(line);
  // CR LF is tested first, as it also ends with LF and would otherwise leave its CR behind.
  if (text.EndsWith("\r\n"))
    text.RemoveLast(2);
  else if (text.EndsWith("\n") || text.EndsWith("\r"))
    text.RemoveLast();
  return text;
}

// In characters, not bytes. A line outside the document has length 0.
int GetLineLengthNoEOL(wxStyledTextCtrl& ctrl, int line) {
  if (line < 0 || line >= ctrl.GetLineCount()) return 0;
  return ctrl.CountCharacters(ctrl.PositionFromLine(line), ctrl.GetLineEndPosition(line));
}

// Replaces a whole line. A line past the end is reached by appending empty ones, and a negative
// one is ignored. With withEOL the old line end goes too, so the text has to bring its own or the
// next line joins this one.
void SetLineText(wxStyledTextCtrl& ctrl, int line, const wxString& text, bool withEOL) {
  if (line < 0) return;
  const wxString eol = EOLModeString(ctrl.GetEOLMode());
  while (ctrl.GetLineCount() <= line) ctrl.AppendText(eol);
  const int start = ctrl.PositionFromLine(line);
  const int end = withEOL ? ctrl.PositionFromLine(line + 1) : ctrl.GetLineEndPosition(line);
  const int lineCount = ctrl.GetLineCount();
  // The last line has no line end to replace: the end of the text stands for it.
  const int realEnd = (withEOL && line + 1 >= lineCount) ? ctrl.GetLength() : end;
  int targetStart = ctrl.GetTargetStart();
  int targetEnd = ctrl.GetTargetEnd();
  const int difference = Utf8Length(text) - (realEnd - start);
  ctrl.SetTargetStart(start);
  ctrl.SetTargetEnd(realEnd);
  ctrl.ReplaceTarget(text);
  // Moves the caller's target along with its text. When 5 bytes give way to 8, a target position
  // at or behind the old end goes up by 3, while one before it stays.
  if (targetStart >= realEnd) targetStart += difference;
  if (targetEnd >= realEnd) targetEnd += difference;
  ctrl.SetTargetStart(targetStart);
  ctrl.SetTargetEnd(targetEnd);
}

// Unlike in GetSelectionPositions, -1 does not mean the end here: it is held to 0. Reversed ends
// are swapped.
wxString GetTextRangeText(wxStyledTextCtrl& ctrl, int start, int end) {
  const int length = ctrl.GetLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (start > end) std::swap(start, end);
  return ctrl.GetTextRange(start, end);
}

// The caret's column counted from 0 in characters, with a tab as one.
int GetCaretLineOffset(wxStyledTextCtrl& ctrl) {
  const int caret = ctrl.GetCurrentPos();
  return ctrl.CountCharacters(ctrl.PositionFromLine(ctrl.LineFromPosition(caret)), caret);
}

namespace {

// The rules for cutting a line into cells. A cell ends before a splitBefore character and after a
// splitAfter one, and an ignoreAfter character makes the rest of the line one cell.
struct ColumnizeSets {
  wxString splitBefore, splitAfter, ignoreAfter;
  std::vector<std::pair<wxUniChar, wxString>> pairs;  // opener, its closers
};

// Blanks separate cells in any case. In the lists passed in they only set the characters apart.
wxString WithoutBlanks(const wxString& characters) {
  wxString result;
  for (wxUniChar c : characters)
    if (!IsBlank(c)) result += c;
  return result;
}

ColumnizeSets MakeSets(const wxString& splitBefore, const wxString& splitAfter,
                       const wxString& preservePairs, const wxString& ignoreAfter) {
  ColumnizeSets sets;
  // Blank and tab are added here so that each ends the cell before it.
  sets.splitBefore = WithoutBlanks(splitBefore) + " \t";
  sets.splitAfter = WithoutBlanks(splitAfter);
  sets.ignoreAfter = WithoutBlanks(ignoreAfter);
  wxString token;
  // The blank at the end closes the last token, which the loop would otherwise drop.
  const wxString all = preservePairs + " ";
  for (wxUniChar c : all) {
    if (c != ' ') {
      token += c;
      continue;
    }
    // A token of one character closes itself, as a quote does. In a longer one the first opens and
    // any of the others closes: "()" is opened by ( and closed by ).
    if (!token.empty())
      sets.pairs.emplace_back(token[0], token.length() == 1 ? token : token.Mid(1));
    token.clear();
  }
  return sets;
}

// The cells of one line: their starts and lengths in characters.
std::vector<std::pair<size_t, size_t>> CutCells(const std::wstring& line,
                                                const ColumnizeSets& sets) {
  // Cuts from left to right and leaves out the blanks between cells. With = to split before and a
  // comma to split after, "a=1, b" gives "a", "=1," and "b", stored as (0,1), (1,3) and (5,1).
  std::vector<std::pair<size_t, size_t>> cells;
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    const size_t start = i;
    size_t end = n;
    for (size_t j = i; j < n; ++j) {
      const wxUniChar c = line[j];
      // A split character at the start of a cell does not cut it. It would make an empty cell, and
      // the outer loop would never move on.
      if (j > start && sets.splitBefore.Find(c) != wxNOT_FOUND) {
        end = j;
        break;
      }
      if (sets.splitAfter.Find(c) != wxNOT_FOUND) {
        end = j + 1;
        break;
      }
      if (sets.ignoreAfter.Find(c) != wxNOT_FOUND) {
        end = n;
        break;
      }
      // An opener that finds its closer takes everything up to it into the cell, blanks and split
      // characters included, and the cell ends there. An opener without a closer is an ordinary
      // character.
      size_t closedAt = 0;
      bool closed = false;
      for (const auto& pair : sets.pairs) {
        if (pair.first != c) continue;
        for (size_t k = j + 1; k < n && !closed; ++k) {
          if (pair.second.Find(wxUniChar(line[k])) == wxNOT_FOUND) continue;
          // A double quote behind a backslash does not close the pair. k starts at j + 1, so the
          // character before it always exists.
          if (line[k] == '"' && line[k - 1] == '\\') continue;
          closed = true;
          closedAt = k;
        }
        if (closed) break;
      }
      if (closed) {
        end = closedAt + 1;
        break;
      }
    }
    cells.emplace_back(start, end - start);
    i = end;
  }
  return cells;
}

}  // namespace

// Works in two passes: the first cuts each line and finds the widest cell of each column, the
// second writes the cells padded to it. "a=1, b" over "long=22, c" has widths 4, 4 and 1 and
// becomes "a    =1,  b" over "long =22, c". A line end after the last line is not written back.
wxString ColumnizeText(const wxString& text, const wxString& splitBefore,
                       const wxString& splitAfter, const wxString& preservePairs,
                       const wxString& ignoreAfter, const wxString& eol) {
  const ColumnizeSets sets = MakeSets(splitBefore, splitAfter, preservePairs, ignoreAfter);
  std::vector<std::wstring> lines;
  for (const wxString& line : SplitLines(text)) lines.push_back(line.ToStdWstring());
  std::vector<std::vector<std::pair<size_t, size_t>>> cells;
  std::vector<size_t> widths;
  size_t indent = 0;
  for (std::wstring& line : lines) {
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    size_t lead = 0;
    while (lead < line.size() && IsBlank(line[lead])) ++lead;
    // All lines get the deepest indentation found, as blanks: indents of 2 and 4 both become 4. A
    // leading tab counts as one.
    if (lead < line.size()) indent = std::max(indent, lead);
    cells.push_back(CutCells(line, sets));
    for (size_t c = 0; c < cells.back().size(); ++c) {
      // Lines may have different numbers of cells, so the table grows with the longest so far.
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], cells.back()[c].second);
    }
  }
  wxString result;
  for (size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) result += eol;
    const auto& lineCells = cells[l];
    if (lineCells.empty()) continue;  // an empty line stays empty, without stray blanks
    std::wstring out(indent, L' ');
    for (size_t c = 0; c < lineCells.size(); ++c) {
      out += lines[l].substr(lineCells[c].first, lineCells[c].second);
      // One blank more than the column's width separates the cells. The last cell gets none, so no
      // line ends in blanks.
      if (c + 1 < lineCells.size()) out.append(widths[c] + 1 - lineCells[c].second, L' ');
    }
    result += wxString(out);
  }
  return result;
}

bool ColumnizeLines(wxStyledTextCtrl& ctrl, int firstLine, int lastLine,
                    const wxString& splitBefore, const wxString& splitAfter,
                    const wxString& preservePairs, const wxString& ignoreAfter) {
  int first = 0, last = 0;
  GetSelectionLines(ctrl, firstLine, lastLine, &first, &last, true);
  // A single line has nothing to be aligned with.
  if (last - first < 1) return false;
  const int start = ctrl.PositionFromLine(first);
  // The last line's own line end stays out of the replaced range, matching ColumnizeText, which
  // writes line ends only between lines.
  const int end = ctrl.GetLineEndPosition(last);
  const wxString eol = EOLModeString(ctrl.GetEOLMode());
  const wxString text = ctrl.GetTextRange(start, end);
  const wxString formatted =
      ColumnizeText(text, splitBefore, splitAfter, preservePairs, ignoreAfter, eol);
  // Text already aligned is left untouched and adds no undo step, yet the result is still true.
  if (formatted != text) {
    UndoGroup undo(ctrl);
    ReplaceRange(ctrl, start, end, formatted);
  }
  return true;
}

// A word is a run of letters and digits, which is narrower than kWordChars: "foo_bar" counts as
// two, and "don't stop" as three.
int CountWordsInText(const wxString& text) {
  int count = 0;
  bool inWord = false;
  for (wxUniChar c : text) {
    const bool alnum = wxIsalnum(c) != 0;
    if (alnum && !inWord) ++count;
    inWord = alnum;
  }
  return count;
}

int CountWords(wxStyledTextCtrl& ctrl, int start, int end, bool selectionMode) {
  int from = 0, to = 0;
  // The result can be ignored, as an empty range yields no text and a count of 0. Equal ends count
  // the words of the caret's line.
  GetSelectionPositions(ctrl, start, end, &from, &to, selectionMode);
  return CountWordsInText(ctrl.GetTextRange(from, to));
}

// A CR LF pair counts once and in neither of the single counts. "a", CR LF, "b", CR, "c", LF gives
// one of each. Any of the pointers may be null.
void CountLineEnds(wxStyledTextCtrl& ctrl, int* crlf, int* cr, int* lf, int* tabs) {
  int nCrlf = 0, nCr = 0, nLf = 0, nTabs = 0;
  // The control's own bytes, without a copy of a document that may be tens of megabytes.
  const char* text = ctrl.GetCharacterPointer();
  const size_t length = text ? static_cast<size_t>(ctrl.GetLength()) : 0;
  for (size_t i = 0; i < length; ++i) {
    // Comparing bytes is enough, since the codes of CR, LF and tab never occur inside a multi-byte
    // character.
    if (text[i] == '\r') {
      if (i + 1 < length && text[i + 1] == '\n') {
        ++nCrlf;
        ++i;
      } else {
        ++nCr;
      }
    } else if (text[i] == '\n') {
      ++nLf;
    } else if (text[i] == '\t') {
      ++nTabs;
    }
  }
  if (crlf) *crlf = nCrlf;
  if (cr) *cr = nCr;
  if (lf) *lf = nLf;
  if (tabs) *tabs = nTabs;
}

// Adds the words that start with prefix to what the list already holds, passing over those in it,
// and returns how many were new. Case matters in both tests. An empty prefix takes every word.
int CollectKeywords(const wxArrayString& keywordLists, const wxString& prefix,
                    wxArrayString& list) {
  int added = 0;
  for (const wxString& words : keywordLists) {
    wxString word;
    // The added blank ends the last word of the list.
    const wxString all = words + " ";
    for (wxUniChar c : all) {
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        word += c;
        continue;
      }
      if (!word.empty() && word.StartsWith(prefix) && list.Index(word, true) == wxNOT_FOUND) {
        list.Add(word);
        ++added;
      }
      word.clear();
    }
  }
  return added;
}

wxString GetKeywordCompletions(const wxArrayString& keywordLists, const wxString& prefix) {
  // An empty prefix would match every keyword.
  if (prefix.empty()) return wxString();
  wxArrayString list;
  CollectKeywords(keywordLists, prefix, list);
  list.Sort();
  // The escape character 0 makes wxJoin put the words together unchanged.
  return wxJoin(list, ' ', 0);
}

// Offers the words that continue the one before the caret, taken from the keyword lists and the
// whole document. The result is true on every path, so it does not tell whether a list opened.
bool ShowWordCompletion(wxStyledTextCtrl& ctrl, bool stopAtSecond,
                        const wxArrayString& keywordLists) {
  const int caret = ctrl.GetCurrentPos();
  const int lineStart = ctrl.PositionFromLine(ctrl.LineFromPosition(caret));
  int wordStart = caret;
  bool allDigits = true;
  while (wordStart > lineStart && IsWordChar(ctrl.GetCharAt(wordStart - 1))) {
    --wordStart;
    if (!isdigit(ctrl.GetCharAt(wordStart))) allDigits = false;
  }
  // No list opens without a word before the caret or while a plain number is typed: "12" is passed
  // over, "x1" is not.
  if (wordStart == caret || allDigits) return true;
  const wxString prefix = ctrl.GetTextRange(wordStart, caret);
  // A byte count that equals the character count, since IsWordChar lets only ASCII through.
  const int prefixLength = caret - wordStart;
  // Sorted as the control's completion list wants them.
  std::set<std::string> candidates;
  if (keywordLists.size()) {
    wxArrayString keywords;
    CollectKeywords(keywordLists, prefix, keywords);
    for (const wxString& word : keywords) candidates.insert(std::string(word.utf8_str()));
  }
  size_t longest = 0;
  for (const std::string& word : candidates) longest = std::max(longest, word.size());
  const int oldTargetStart = ctrl.GetTargetStart();
  const int oldTargetEnd = ctrl.GetTargetEnd();
  const int oldFlags = ctrl.GetSearchFlags();
  // A match has to start a word: "cou" finds "counter" but not "account".
  ctrl.SetSearchFlags(wxSTC_FIND_MATCHCASE | wxSTC_FIND_WORDSTART);
  const int length = ctrl.GetLength();
  int pos = 0;
  bool stopped = false;
  while (pos < length) {
    ctrl.SetTargetStart(pos);
    ctrl.SetTargetEnd(length);
    const int found = ctrl.SearchInTarget(prefix);
    if (found < 0) break;
    int end = found + prefixLength;
    while (end < length && IsWordChar(ctrl.GetCharAt(end))) ++end;
    // Leaves out the word being typed and words no longer than the prefix, which would complete
    // nothing.
    if (found != wordStart && end - found > prefixLength) {
      const std::string word(ctrl.GetTextRangeRaw(found, end).data());
      // The set drops repeats, so only a word not met before can raise the count to two and end
      // the search.
      if (candidates.insert(word).second) {
        longest = std::max(longest, word.size());
        if (stopAtSecond && candidates.size() >= 2) {
          stopped = true;
          break;
        }
      }
    }
    // Goes on behind the word, and by at least one byte, so the loop always ends.
    pos = std::max(end, found + 1);
  }
  ctrl.SetSearchFlags(oldFlags);
  ctrl.SetTargetStart(oldTargetStart);
  ctrl.SetTargetEnd(oldTargetEnd);
  // A list already open is left as it is.
  if (stopped) return true;
  // A keyword equal to the typed word is a candidate too. With "while" typed and no longer
  // candidate, 5 is not below 5 and the list is closed, as nothing is left to complete.
  if (candidates.empty() || (stopAtSecond && static_cast<size_t>(prefixLength) >= longest)) {
    ctrl.AutoCompCancel();
    return true;
  }
  std::string joined;
  for (const std::string& word : candidates) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  // The control is told how many bytes of the word are already typed, so that choosing an entry
  // completes them instead of repeating them.
  ctrl.AutoCompShow(prefixLength, wxString::FromUTF8(joined.data(), joined.size()));
  return true;
}

// Maps the three indicator bits to the first three container indicators, which lexers leave alone.
// The loops below pass only these bits, so they never meet the -1.
int IndicatorForBit(int bit) {
  switch (bit) {
    case 0x20: return wxSTC_INDIC_CONTAINER;
    case 0x40: return wxSTC_INDIC_CONTAINER + 1;
    case 0x80: return wxSTC_INDIC_CONTAINER + 2;
    default: return -1;
  }
}

// Bits of 0x60 fill the first two indicators over the range and clear the third there.
void SetIndicator(wxStyledTextCtrl& ctrl, int position, int length, int bits) {
  if (length <= 0) return;
  // Filling and clearing act on the control's current indicator, so the caller's choice is saved
  // and put back.
  const int current = ctrl.GetIndicatorCurrent();
  // The range takes exactly the given bits, as a restyle under the indicator mask did.
  for (int bit = 0x20; bit <= 0x80; bit <<= 1) {
    ctrl.SetIndicatorCurrent(IndicatorForBit(bit));
    if (bits & bit)
      ctrl.IndicatorFillRange(position, length);
    else
      ctrl.IndicatorClearRange(position, length);
  }
  ctrl.SetIndicatorCurrent(current);
}

// The reverse of SetIndicator for one position: collects the bits whose indicators are set there.
int GetIndicatorBits(wxStyledTextCtrl& ctrl, int position) {
  int bits = 0;
  for (int bit = 0x20; bit <= 0x80; bit <<= 1)
    if (ctrl.IndicatorValueAt(IndicatorForBit(bit), position)) bits |= bit;
  return bits;
}

// Clears the wanted indicators on the one character at the position, not on the whole run around
// it. False if none of them is set there or the position is outside the text.
bool ClearIndicator(wxStyledTextCtrl& ctrl, int position, int bits) {
  if (position < 0 || position >= ctrl.GetLength()) return false;
  const int present = GetIndicatorBits(ctrl, position) & bits & INDICATOR_BITS_MASK;
  if (!present) return false;
  const int current = ctrl.GetIndicatorCurrent();
  // The character's length in bytes, so that a multi-byte one is cleared as a whole.
  const int length = ctrl.PositionAfter(position) - position;
  for (int bit = 0x20; bit <= 0x80; bit <<= 1) {
    if (!(present & bit)) continue;
    ctrl.SetIndicatorCurrent(IndicatorForBit(bit));
    ctrl.IndicatorClearRange(position, length);
  }
  ctrl.SetIndicatorCurrent(current);
  return true;
}

void ClearIndicatorAll(wxStyledTextCtrl& ctrl, int bits) {
  const int current = ctrl.GetIndicatorCurrent();
  for (int bit = 0x20; bit <= 0x80; bit <<= 1) {
    if (!(bits & bit)) continue;
    ctrl.SetIndicatorCurrent(IndicatorForBit(bit));
    ctrl.IndicatorClearRange(0, ctrl.GetLength());
  }
  ctrl.SetIndicatorCurrent(current);
}

void ToggleLineFold(wxStyledTextCtrl& ctrl, int line) {
  // Fold levels are set while the text is styled, so the whole document is styled before they are
  // read.
  ctrl.Colourise(0, -1);
  if (line == -1) line = ctrl.LineFromPosition(ctrl.GetCurrentPos());
  // A line that heads no fold passes the command to the header around it. Without one
  // GetFoldParent gives -1, and the last test then leaves everything alone.
  if (line >= 0 && line < ctrl.GetLineCount() &&
      !(ctrl.GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG))
    line = ctrl.GetFoldParent(line);
  if (line >= 0 && line < ctrl.GetLineCount()) ctrl.ToggleFold(line);
}

// Expanding opens closed folds up to the level, and collapsing closes open ones from the level
// inward. For level 1, expanding opens levels 0 and 1, while collapsing closes 1 and deeper and
// leaves 0 open.
void SetFoldsToLevel(wxStyledTextCtrl& ctrl, int level, bool expand) {
  ctrl.Colourise(0, -1);
  const int lines = ctrl.GetLineCount();
  for (int line = 0; line < lines; ++line) {
    const int foldLevel = ctrl.GetFoldLevel(line);
    if (!(foldLevel & wxSTC_FOLDLEVELHEADERFLAG)) continue;
    // Levels in the control start at a base value and carry flags; this gives the nesting depth
    // from 0.
    const int n = (foldLevel - wxSTC_FOLDLEVELBASE) & wxSTC_FOLDLEVELNUMBERMASK;
    const bool expanded = ctrl.GetFoldExpanded(line);
    if (expand ? (!expanded && n <= level) : (expanded && n >= level)) ctrl.ToggleFold(line);
  }
  // Folding changes what stands on screen, so the caret is scrolled back into view.
  ctrl.EnsureCaretVisible();
}

// Estimates in pixels the width the longest line of the range needs. For -1 the range starts at
// the first visible line or ends a screenful after the start, and it is then held within the
// document.
int GetLongestLineWidth(wxStyledTextCtrl& ctrl, int firstLine, int lastLine) {
  const int lines = ctrl.GetLineCount();
  if (firstLine == -1) firstLine = ctrl.GetFirstVisibleLine();
  if (lastLine == -1) lastLine = std::min(firstLine + ctrl.LinesOnScreen(), lines);
  firstLine = std::max(firstLine, 0);
  lastLine = std::min(lastLine, lines - 1);
  const int w = ctrl.GetTabWidth();
  // Control characters take the width of their mnemonic only while no symbol stands for them.
  const bool mnemonics = ctrl.GetControlCharSymbol() < 32;
  int longest = 0;
  for (int line = firstLine; line <= lastLine; ++line) {
    const int start = ctrl.PositionFromLine(line);
    const int end = ctrl.GetLineEndPosition(line);
    int length = ctrl.CountCharacters(start, end);
    // Even if all its characters were tabs, a line would take about w columns for each. A line
    // that cannot beat the longest so far is not copied and scanned.
    if (w > 1 && w * length > longest) {
      const wxString text = ctrl.GetTextRange(start, end);
      int sum = 0;
      int j = 0;
      for (wxUniChar c : text) {
        if (c == '\t') {
          sum += w - ((j + sum) % w);
        } else if (mnemonics && c < 32) {
          const int code = static_cast<int>(c.GetValue());
          // Tells control characters with a two-letter name from those with three. The loop counts
          // one column for the character itself, so CR, code 13, adds 1 and ESC, code 27, adds 2.
          const bool two = (code >= 8 && code <= 15) || code == 25 || code >= 28;
          sum += two ? 1 : 2;
        }
        ++j;
      }
      length += sum;
    }
    longest = std::max(longest, length);
  }
  // Columns become pixels through a wide letter in the default style, with three more as a margin:
  // 80 columns are measured as 83 letters.
  return ctrl.TextWidth(wxSTC_STYLE_DEFAULT, wxString('D', longest + 3));
}

// Angle brackets do not count as braces.
bool IsBraceChar(int c) {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}

// An unknown mode is treated as LF. EOLModeString and ConvertLineEnds both go through this
// mapping, so the line ends they produce agree.
wxTextFileType EOLModeToTextFileType(int mode) {
  switch (mode) {
    case wxSTC_EOL_CRLF: return wxTextFileType_Dos;
    case wxSTC_EOL_CR: return wxTextFileType_Mac;
    case wxSTC_EOL_LF: return wxTextFileType_Unix;
    default: return wxTextFileType_Unix;
  }
}

wxString EOLModeString(int mode) { return wxTextBuffer::GetEOL(EOLModeToTextFileType(mode)); }

wxString ConvertLineEnds(const wxString& text, int mode) {
  return wxTextBuffer::Translate(text, EOLModeToTextFileType(mode));
}

}  // namespace textops

// ---------------------------------------------------------------------------------------------
// The editor's own operations.

namespace {

// The control's getters are not const; the editor's measuring operations are.
wxStyledTextCtrl& Ctrl(const wxSourceEditor* editor) {
  // The const methods below only read through this reference, which keeps the cast in line with
  // their promise.
  return const_cast<wxSourceEditor&>(*editor);
}

}  // namespace

// The textops prefix is needed here and in the methods below: inside the class the bare name would
// find the method itself.
bool wxSourceEditor::GetSelectionPositions(int start, int end, int* outStart, int* outEnd,
                                           bool selectionMode) const {
  return textops::GetSelectionPositions(Ctrl(this), start, end, outStart, outEnd, selectionMode);
}

bool wxSourceEditor::GetSelectionLines(int startLine, int endLine, int* outFirst, int* outLast,
                                       bool selectionMode) const {
  return textops::GetSelectionLines(Ctrl(this), startLine, endLine, outFirst, outLast,
                                    selectionMode);
}

void wxSourceEditor::IndentLines(int delta, int startLine, int endLine, bool selectionMode) {
  textops::IndentLines(*this, delta, startLine, endLine, selectionMode);
}

bool wxSourceEditor::RemoveTrailingWhitespace(int startLine, int endLine) {
  return textops::RemoveTrailingWhitespace(*this, startLine, endLine);
}

bool wxSourceEditor::RemoveWhitespaceAround(int position, const wxString& characters) {
  return textops::RemoveWhitespaceAround(*this, position, characters);
}

int wxSourceEditor::ConvertTabsSpaces(bool toBlanks, int start, int end, bool selectionMode) {
  return textops::ConvertTabsSpaces(*this, toBlanks, start, end, selectionMode);
}

void wxSourceEditor::InsertTextAtColumn(int column, const wxString& text, int startLine,
                                        int endLine) {
  textops::InsertTextAtColumn(*this, column, text, startLine, endLine);
}

void wxSourceEditor::InsertColumnBlock(const wxString& text, int position) {
  textops::InsertColumnBlock(*this, text, position);
}

bool wxSourceEditor::PasteColumnBlock() { return textops::PasteColumnBlock(*this); }

wxString wxSourceEditor::GetLineTextNoEOL(int line) const {
  return textops::GetLineTextNoEOL(Ctrl(this), line);
}

int wxSourceEditor::GetLineLengthNoEOL(int line) const {
  return textops::GetLineLengthNoEOL(Ctrl(this), line);
}

void wxSourceEditor::SetLineText(int line, const wxString& text, bool withLineEnd) {
  textops::SetLineText(*this, line, text, withLineEnd);
}

wxString wxSourceEditor::GetTextRangeText(int start, int end) const {
  return textops::GetTextRangeText(Ctrl(this), start, end);
}

int wxSourceEditor::GetCaretLineOffset() const { return textops::GetCaretLineOffset(Ctrl(this)); }

bool wxSourceEditor::ColumnizeLines(int firstLine, int lastLine, const wxString& splitBefore,
                                    const wxString& splitAfter, const wxString& preservePairs,
                                    const wxString& ignoreAfter) {
  return textops::ColumnizeLines(*this, firstLine, lastLine, splitBefore, splitAfter, preservePairs,
                                 ignoreAfter);
}

int wxSourceEditor::CountWords(int start, int end, bool selectionMode) const {
  return textops::CountWords(Ctrl(this), start, end, selectionMode);
}

int wxSourceEditor::CountWordsInText(const wxString& text) {
  return textops::CountWordsInText(text);
}

void wxSourceEditor::CountLineEnds(int* crlf, int* cr, int* lf, int* tabs) const {
  textops::CountLineEnds(Ctrl(this), crlf, cr, lf, tabs);
}

namespace {

// The keyword lists of the editor's language, when it has languages.
wxArrayString KeywordListsOf(const wxSourceEditor& editor) {
  // Stays empty when no language is set, and completion then rests on the words of the document
  // alone.
  wxArrayString lists;
  const wxSourceEditorLangs& langs = editor.GetEditorLangs();
  const int language = editor.GetLanguageIndex();
  if (!langs.IsOk() || !langs.GetLanguage(language)) return lists;
  for (int n = 0; n < langs.GetKeywordListCount(language); ++n)
    lists.Add(langs.GetKeywordList(language, n));
  return lists;
}

}  // namespace

int wxSourceEditor::CollectKeywords(const wxString& prefix, wxArrayString& list) const {
  return textops::CollectKeywords(KeywordListsOf(*this), prefix, list);
}

wxString wxSourceEditor::GetKeywordCompletions(const wxString& prefix) const {
  return textops::GetKeywordCompletions(KeywordListsOf(*this), prefix);
}

bool wxSourceEditor::ShowWordCompletion(bool stopAtSecond, bool withKeywords) {
  // Without keywords an empty array is passed, so only words of the document are offered.
  return textops::ShowWordCompletion(*this, stopAtSecond,
                                     withKeywords ? KeywordListsOf(*this) : wxArrayString());
}

void wxSourceEditor::SetIndicator(int position, int length, int bits) {
  textops::SetIndicator(*this, position, length, bits);
}

bool wxSourceEditor::ClearIndicator(int position, int bits) {
  return textops::ClearIndicator(*this, position, bits);
}

void wxSourceEditor::ClearIndicatorAll(int bits) { textops::ClearIndicatorAll(*this, bits); }

void wxSourceEditor::ToggleLineFold(int line) { textops::ToggleLineFold(*this, line); }

void wxSourceEditor::SetFoldsToLevel(int level, bool expand) {
  textops::SetFoldsToLevel(*this, level, expand);
}

int wxSourceEditor::GetLongestLineWidth(int firstLine, int lastLine) {
  return textops::GetLongestLineWidth(*this, firstLine, lastLine);
}

// Needs a selection. An unset hook or a dialog that returns false leaves the text as it was.
bool wxSourceEditor::AskColumnize() {
  if (GetSelectionStart() == GetSelectionEnd()) return false;
  const auto& dialog = GetSourceEditorCommandHooks().columnize;
  wxString formatted;
  if (!dialog || !dialog(*this, GetSelectedText(), &formatted)) return false;
  ReplaceSelection(formatted);
  return true;
}

// Returns whether the choice was carried out. For the three modes that insert into each line, an
// empty text counts as not done.
bool wxSourceEditor::AskInsertText() {
  int first = 0, last = 0;
  GetSelectionLines(-1, -1, &first, &last, true);
  if (first != last) SetSelection(PositionFromLine(first), GetLineEndPosition(last));
  const auto& dialog = GetSourceEditorCommandHooks().insertText;
  wxSourceEditorInsertTextChoice choice;
  if (!dialog || !dialog(*this, GetSelectedText(), &choice)) return false;
  switch (choice.mode) {
    case wxSourceEditorInsertTextChoice::PREPEND:
      InsertTextAtColumn(0, choice.prepend);
      return !choice.prepend.empty();
    case wxSourceEditorInsertTextChoice::APPEND:
      InsertTextAtColumn(-1, choice.append);
      return !choice.append.empty();
    case wxSourceEditorInsertTextChoice::AT_COLUMN:
      // The dialog counts columns from 1 and InsertTextAtColumn from 0, so 5 becomes 4. A 0 is
      // held to the first column, since -1 would mean the line's end.
      InsertTextAtColumn(std::max(choice.column - 1, 0), choice.prepend);
      return !choice.prepend.empty();
    case wxSourceEditorInsertTextChoice::SURROUND: {
      const int start = GetSelectionStart();
      const int end = GetSelectionEnd();
      BeginUndoAction();
      // The later position comes first: text put in at start would move end. With 10 to 20 and a
      // bracket on each side, the new selection is 10 to 22.
      if (!choice.append.empty()) InsertText(end, choice.append);
      if (!choice.prepend.empty()) InsertText(start, choice.prepend);
      EndUndoAction();
      // The surrounded text with what now surrounds it.
      SetSelection(start, end + static_cast<int>(choice.prepend.utf8_str().length()) +
                              static_cast<int>(choice.append.utf8_str().length()));
      return true;
    }
    default: return false;
  }
}
