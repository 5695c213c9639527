// The editor's text operations over a styled text control: range rules, indentation, whitespace,
// tab and blank conversion, insertion at a column, rectangular paste, line access, columnizing,
// word counts, word completion, indicators, folds, line ends and the longest line's width.
// The editor's own operations of the same names call these; they take the control so that
// dialogs' preview editors and tests use them on any control.
//
// The document inside the control is UTF-8, so positions are byte offsets; a "column" here is
// a count of characters from the line start (a tab counts as one), never of bytes, so that an
// insertion never lands inside a character. Edits that change several places are one undo step.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/textbuf.h>

class wxStyledTextCtrl;

namespace textops {

// The word characters of word completion.
extern const char kWordChars[];

// The range of [start, end]: 0 and -1 is the whole text; in selection mode a negative start or
// end is the selection's; an empty range is the caret's line without its line end. Clamped to
// the text and ordered. True when the range is not empty.
bool GetSelectionPositions(wxStyledTextCtrl& ctrl, int start, int end, int* outStart, int* outEnd,
                           bool selectionMode);
// The lines of [startLine, endLine]: 0 and -1 is every line; a negative line is the selection
// start's or end's line in selection mode, the caret's outside it. Clamped and ordered.
bool GetSelectionLines(wxStyledTextCtrl& ctrl, int startLine, int endLine, int* outFirst,
                       int* outLast, bool selectionMode);

void IndentLines(wxStyledTextCtrl& ctrl, int delta, int startLine, int endLine, bool selectionMode);
// True when a line lost trailing blanks or tabs.
bool RemoveTrailingWhitespace(wxStyledTextCtrl& ctrl, int startLine, int endLine);
// Deletes the run of the given characters around position (-1 the caret) within its line.
bool RemoveWhitespaceAround(wxStyledTextCtrl& ctrl, int position, const wxString& characters);
// The number of tabs (or tab-width runs of blanks) replaced; 0 with a tab width below 1.
int ConvertTabsSpaces(wxStyledTextCtrl& ctrl, bool toBlanks, int start, int end,
                      bool selectionMode);
// Inserts text at a character column (negative: the line end) of each line of the range,
// padding short lines with blanks; the selection stays on the same text.
void InsertTextAtColumn(wxStyledTextCtrl& ctrl, int column, const wxString& text, int startLine,
                        int endLine);
// Inserts the lines of text as a block at position's column (-1 the caret), one line of the
// block on each line of the document from position's line, appending lines as needed.
void InsertColumnBlock(wxStyledTextCtrl& ctrl, const wxString& text, int position);
// The clipboard's text as a block at the caret; false when the clipboard holds no text.
bool PasteColumnBlock(wxStyledTextCtrl& ctrl);

wxString GetLineText(wxStyledTextCtrl& ctrl, int line);
wxString GetLineTextNoEOL(wxStyledTextCtrl& ctrl, int line);
// In characters.
int GetLineLengthNoEOL(wxStyledTextCtrl& ctrl, int line);
// Replaces line's content (and its line end when withEOL), appending lines until it exists.
void SetLineText(wxStyledTextCtrl& ctrl, int line, const wxString& text, bool withEOL);
wxString GetTextRangeText(wxStyledTextCtrl& ctrl, int start, int end);
// The caret's offset in its line, in characters.
int GetCaretLineOffset(wxStyledTextCtrl& ctrl);

// Lines the given lines up in columns. Fewer than two lines give false.
bool ColumnizeLines(wxStyledTextCtrl& ctrl, int firstLine, int lastLine,
                    const wxString& splitBefore, const wxString& splitAfter,
                    const wxString& preservePairs, const wxString& ignoreAfter);
// The columnized form of one text's lines, for the columnize and its preview alike.
wxString ColumnizeText(const wxString& text, const wxString& splitBefore,
                       const wxString& splitAfter, const wxString& preservePairs,
                       const wxString& ignoreAfter, const wxString& eol);

int CountWords(wxStyledTextCtrl& ctrl, int start, int end, bool selectionMode);
int CountWordsInText(const wxString& text);
void CountLineEnds(wxStyledTextCtrl& ctrl, int* crlf, int* cr, int* lf, int* tabs);

// The words of keywordLists (lists split at blanks, tabs and line ends) that begin with
// prefix and are not yet in list, added to it; the number added.
int CollectKeywords(const wxArrayString& keywordLists, const wxString& prefix, wxArrayString& list);
// Those keywords sorted and joined by blanks; empty for an empty prefix.
wxString GetKeywordCompletions(const wxArrayString& keywordLists, const wxString& prefix);
// Shows the completion list of the word before the caret (keywordLists may be empty).
bool ShowWordCompletion(wxStyledTextCtrl& ctrl, bool stopAtSecond,
                        const wxArrayString& keywordLists);

// Indicators stand where older controls kept three high style bits (0x20, 0x40, 0x80): each bit
// is its own container indicator, so marks never change a character's style.
enum { INDICATOR_BITS_MASK = 0xE0 };
int IndicatorForBit(int bit);  // 0x20 -> the first container indicator, ...
void SetIndicator(wxStyledTextCtrl& ctrl, int position, int length, int bits);
bool ClearIndicator(wxStyledTextCtrl& ctrl, int position, int bits);
void ClearIndicatorAll(wxStyledTextCtrl& ctrl, int bits);
// The indicator bits at position.
int GetIndicatorBits(wxStyledTextCtrl& ctrl, int position);

void ToggleLineFold(wxStyledTextCtrl& ctrl, int line);
void SetFoldsToLevel(wxStyledTextCtrl& ctrl, int level, bool expand);

int GetLongestLineWidth(wxStyledTextCtrl& ctrl, int firstLine, int lastLine);

bool IsBraceChar(int c);

// Line ends: the control's modes 0 CRLF, 1 CR, 2 LF.
wxTextFileType EOLModeToTextFileType(int mode);
wxString EOLModeString(int mode);
wxString ConvertLineEnds(const wxString& text, int mode);

}  // namespace textops
