// Two texts compared line by line and written as a web page: the two files
// side by side, lines only on the left struck out, lines only on the right
// marked as added. Every text of the files and their names is escaped, so a
// compared file can never put markup or script into the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

class wxInputStream;
class wxOutputStream;

// One step of the way from the first text to the second.
struct DiffStep {
  enum Kind { SAME, REMOVED, ADDED } kind;
  size_t first;   // line of the first text (SAME, REMOVED)
  size_t second;  // line of the second text (SAME, ADDED)
};

// The shortest edit of the first list of lines into the second, as steps
// in order. Lists that differ in very many places get the differing middle
// as removed and added whole (the page stays right, only less fine).
std::vector<DiffStep> DiffLines(const std::vector<wxString>& first,
                                const std::vector<wxString>& second);

// The largest file the page compares: the page holds both files whole and
// a browser shows it whole, and the comparison keeps both in memory.
constexpr size_t kComparePageLimit = 16u << 20;

// A stream's text as lines (line ends "\n", "\r\n" or "\r" removed); bytes
// that are no UTF-8 are read as Latin-1. A stream longer than limit bytes
// is read no further: no lines, and *tooLarge set when given.
std::vector<wxString> ReadTextLines(wxInputStream& stream, size_t limit = SIZE_MAX,
                                    bool* tooLarge = nullptr);

// Writes the page (UTF-8) comparing the two streams, with the two names as
// the heads of the columns; the number of changed places (runs of removed
// or added lines), 0 when the texts agree line for line. -1 when the page
// could not be written whole (memory that ran out included); kPageTooLarge, with nothing written,
// when a stream is longer than kComparePageLimit.
constexpr int kPageTooLarge = -2;
int CompareFilesToHtml(wxInputStream& first, wxInputStream& second, const wxString& firstName,
                       const wxString& secondName, wxOutputStream& out);
