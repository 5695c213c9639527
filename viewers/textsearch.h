// Search through a text source without holding the file: the pattern is
// turned into the bytes of the file's encoding (or taken as hex bytes) and
// the file is read in large pieces, so a search of a 2 GiB file runs at the
// speed of reading it, reports its progress and can be cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

class CTextSource;

// The find data's flag bits.
enum { TEXT_FIND_DOWN = 1, TEXT_FIND_WHOLE_WORD = 2, TEXT_FIND_MATCH_CASE = 4, TEXT_FIND_HEX = 8 };

// Hex text ("41 42 0d", "41420D", blanks anywhere) as bytes; false when it is
// empty or holds anything but pairs of hex digits.
bool ParseHexPattern(const wxString& text, std::vector<unsigned char>& bytes);

struct TextMatch {
  int64_t offset = -1;  // -1: not found
  int64_t length = 0;
  bool cancelled = false;
};

// Called after each piece with the bytes searched and the bytes to search;
// false cancels the search.
typedef std::function<bool(int64_t done, int64_t total)> TextSearchProgress;

// Searches [from, to) (down: the first match that starts at or after from and
// ends by to) or, up, the last match that starts at or after `to` and ends at
// or before `from` (to <= from). A match of a text pattern starts on a
// character of the encoding. Whole words: the characters on both sides of the
// match are not letters, digits or '_'.
TextMatch FindInTextRange(CTextSource& source, const wxString& pattern, int flags, int64_t from,
                          int64_t to, const TextSearchProgress& progress);

// The search step of find next and find previous: from the anchor in the
// flags' direction to the end of the text, then wrapping round to the anchor.
TextMatch FindInText(CTextSource& source, const wxString& pattern, int flags, int64_t anchor,
                     const TextSearchProgress& progress);

// The start of line `line` (0 = the first), counting line feeds through the
// file in large pieces; the start of the last line when the file has fewer.
// -1 when cancelled.
int64_t FindLineStartByNumber(CTextSource& source, int64_t line,
                              const TextSearchProgress& progress);
// The number of line feeds before the offset (its line number, from 0); -1
// when cancelled.
int64_t CountLinesBefore(CTextSource& source, int64_t offset, const TextSearchProgress& progress);
