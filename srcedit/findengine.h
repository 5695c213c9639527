// The search primitives of the editor over a styled-text control: one search in a range,
// with direction and wrap-around, every match of a text, and replace-all. They take the
// editor's find flags (srcedit/findreplacedata.h), leave the control's target and search
// flags as they found them, and step past an empty match of a regular expression ("x*",
// "^") so that a walk over every match ends.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

class wxStyledTextCtrl;

// One search for the text between start and end with the control's search flags for the
// find flags; a start above the end searches backwards, from start down to end. The match
// start, or -1; *matchEnd takes the match end.
int SearchControlRange(wxStyledTextCtrl& control, const wxString& text, int start, int end,
                       int findFlags, int* matchEnd);

// A search as the editor's find does it: start -1 is the caret, end -1 the text end (forward)
// or 0 (backwards); other values are clamped to the text. The direction is the flags'
// SREDIT_FIND_DOWN; with SREDIT_FIND_WRAP a search that finds nothing runs once more over the
// whole text. The match start or -1, the match's ends in *matchStart and *matchEnd.
int FindInControl(wxStyledTextCtrl& control, const wxString& text, int start, int end,
                  int findFlags, int* matchStart, int* matchEnd);

// Every match from the text start on, in order (an empty match of a regular expression
// counts once and the walk moves one character on). The number of matches.
int FindAllInControl(wxStyledTextCtrl& control, const wxString& text, int findFlags,
                     std::vector<int>* starts, std::vector<int>* ends);

// Whether replace-all may delete and write again a stretch of text over the line in this
// view: not when the line carries a marker, is hidden in a fold or heads a folded block.
bool IsPlainLine(wxStyledTextCtrl& control, int line);

// Replaces every match by the replacement (with the tagged parts of a regular expression when
// the flags hold SREDIT_FIND_REGEX), as one undo step. Matches are searched from the text
// start, each after the previous replacement; an empty match right after a match is not one
// (as sed and Perl count them). A plain text is searched in the text as it was before the
// first replacement. Stretches over several lines are rewritten at once only where every line
// is plain (isPlainLine; by default: no marker, shown, not a folded block's head) so that
// bookmarks and folds stay. The number of replacements.
int ReplaceAllInControl(wxStyledTextCtrl& control, const wxString& find, const wxString& replace,
                        int findFlags, const std::function<bool(int)>& isPlainLine = nullptr);
