// Text utilities shared across the program: splitting and joining, shortening
// a line with "..." to a pixel width, index navigation for the
// forward/back/first/last commands, and fitting and centring sizes.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;

// The parts between separators; "a,,b" gives a, "", b; a separator at the very
// end gives no empty last part.
wxArrayString SplitString(const wxString& text, wxChar separator);
wxString JoinStrings(const wxArrayString& strings, wxChar separator);
// The path's extension compared, case ignored, with each item of the list
// split at ","; items are not trimmed. The first equal item goes to matched.
// A name without an extension matches nothing.
bool MatchExtensionList(const wxString& path, const wxString& list, wxString* matched);
// Replaces every occurrence; returns how many.
size_t ReplaceChar(wxString& text, wxChar oldChar, wxChar newChar);
// Removes characters from the end as long as they are in the set.
void TrimTrailingChars(wxString& text, const wxString& set);
// Splits at any delimiter character. With returnDelimiters each token keeps
// the delimiter that ended it; otherwise adjacent delimiters give empty
// tokens. When tokens is given its content is replaced. Returns the count.
size_t TokenizeText(wxArrayString* tokens, const wxString& text, const wxString& delimiters,
                    bool returnDelimiters);
// Appends the decimal value of each part (0 when it has no leading digits);
// returns the number of parts.
size_t ParseIntList(const wxString& text, wxArrayInt& values, wxChar separator);

// Shortening modes of EllipsizeText and EllipsizeLine.
enum { ELLIPSIZE_START = 1, ELLIPSIZE_MIDDLE = 2, ELLIPSIZE_END = 3 };
// Flags of EllipsizeText.
enum { ELLIPSIZE_STRIP_MNEMONICS = 1, ELLIPSIZE_EXPAND_TABS = 2 };

// Each line of the text (lines end at "\n", which stays) shortened to the
// width with "..." after the flags were applied.
wxString EllipsizeText(const wxString& text, wxDC& dc, int mode, int maxWidth, int flags);
// One line shortened to maxWidth; dotsWidth is the width of "...", margin is
// kept free in addition.
wxString EllipsizeLine(const wxString& line, wxDC& dc, int mode, int maxWidth, int dotsWidth,
                       int margin);
// The same from the line's partial widths (partialWidths[i] = width of the
// first i + 1 characters); EllipsizeLine measures and calls this.
wxString EllipsizeLineByWidths(const wxString& line, const wxArrayInt& partialWidths, int mode,
                               int maxWidth, int dotsWidth, int margin);

// wxID_FORWARD, wxID_BACKWARD, wxID_UP (first) and wxID_DOWN (last) applied to
// the current index; -1 when the result lies outside 0 .. count - 1.
int NavigateIndex(int command, int current, int count);
bool CanNavigateIndex(int command, int current, int count);

// The offset that centres inner in outer on the axes asked for.
wxPoint CentreOffset(const wxSize& outer, const wxSize& inner, bool horizontal, bool vertical);
// Scales size down (or always, when asked) to fit rect keeping its aspect;
// centred offsets are relative to the rectangle.
void FitSizeInRect(const wxSize& size, const wxRect& rect, wxRect& result, bool centreHorizontally,
                   bool centreVertically, bool alwaysScale);
