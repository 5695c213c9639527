#include "formats/htmldiff.h"

#include "helpers/tableexport.h"

#include <algorithm>
#include <unordered_map>

#include <wx/stream.h>

namespace {

// Beyond this many differences the middle is given as one replacement: the
// search keeps one row per difference.
const long kMostDifferences = 2000;

void WriteText(wxOutputStream& out, const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  out.Write(bytes.data(), bytes.length());
}

}  // namespace

std::vector<DiffStep> DiffLines(const std::vector<wxString>& a, const std::vector<wxString>& b) {
  std::vector<DiffStep> steps;
  // Lines compared as numbers: equal texts get equal numbers.
  std::unordered_map<std::wstring, int> numbers;
  auto number = [&numbers](const wxString& line) {
    return numbers.emplace(line.ToStdWstring(), static_cast<int>(numbers.size())).first->second;
  };
  std::vector<int> x, y;
  for (const wxString& line : a) x.push_back(number(line));
  for (const wxString& line : b) y.push_back(number(line));
  size_t head = 0;
  while (head < x.size() && head < y.size() && x[head] == y[head]) ++head;
  size_t tail = 0;
  while (tail < x.size() - head && tail < y.size() - head &&
         x[x.size() - 1 - tail] == y[y.size() - 1 - tail])
    ++tail;
  for (size_t i = 0; i < head; ++i) steps.push_back({DiffStep::SAME, i, i});
  // The middle by the greedy search for the fewest removals and additions,
  // keeping the reach of every round for the way back.
  const long n = static_cast<long>(x.size() - head - tail);
  const long m = static_cast<long>(y.size() - head - tail);
  const long offset = n + m + 1;
  std::vector<std::vector<long>> rounds;
  std::vector<long> reach(static_cast<size_t>(2 * offset + 1), 0);
  long found = -1;
  for (long d = 0; d <= n + m && d <= kMostDifferences; ++d) {
    for (long k = -d; k <= d; k += 2) {
      long i;
      if (k == -d || (k != d && reach[k - 1 + offset] < reach[k + 1 + offset]))
        i = reach[k + 1 + offset];
      else
        i = reach[k - 1 + offset] + 1;
      long j = i - k;
      while (i < n && j < m && x[head + i] == y[head + j]) ++i, ++j;
      reach[k + offset] = i;
      if (i >= n && j >= m) {
        found = d;
        break;
      }
    }
    // Only the diagonals this round reached are kept: -d to d.
    rounds.emplace_back(reach.begin() + (offset - d), reach.begin() + (offset + d + 1));
    if (found >= 0) break;
  }
  std::vector<DiffStep> middle;
  if (found < 0) {
    for (long i = 0; i < n; ++i) middle.push_back({DiffStep::REMOVED, head + i, 0});
    for (long j = 0; j < m; ++j) middle.push_back({DiffStep::ADDED, 0, head + j});
  } else {
    long i = n, j = m;
    for (long d = found; d > 0; --d) {
      const std::vector<long>& before = rounds[static_cast<size_t>(d - 1)];
      auto at = [&before, d](long k) { return before[static_cast<size_t>(k + d - 1)]; };
      const long k = i - j;
      const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
      const long prevK = down ? k + 1 : k - 1;
      const long prevI = at(prevK);
      const long prevJ = prevI - prevK;
      while (i > (down ? prevI : prevI + 1) && j > (down ? prevJ + 1 : prevJ)) {
        --i, --j;
        middle.push_back({DiffStep::SAME, head + i, head + j});
      }
      if (down) {
        --j;
        middle.push_back({DiffStep::ADDED, 0, head + j});
      } else {
        --i;
        middle.push_back({DiffStep::REMOVED, head + i, 0});
      }
    }
    while (i > 0 && j > 0) {
      --i, --j;
      middle.push_back({DiffStep::SAME, head + i, head + j});
    }
    std::reverse(middle.begin(), middle.end());
  }
  steps.insert(steps.end(), middle.begin(), middle.end());
  for (size_t t = tail; t > 0; --t) steps.push_back({DiffStep::SAME, x.size() - t, y.size() - t});
  return steps;
}

std::vector<wxString> ReadTextLines(wxInputStream& stream, size_t limit, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const size_t got = stream.Read(buffer, sizeof buffer).LastRead();
    if (got == 0) break;
    if (got > limit - bytes.size()) {
      if (tooLarge) *tooLarge = true;
      return {};
    }
    bytes.append(buffer, got);
  }
  std::vector<wxString> lines;
  size_t start = 0;
  auto add = [&](size_t end) {
    const std::string line = bytes.substr(start, end - start);
    wxString text = wxString::FromUTF8(line.data(), line.size());
    if (text.empty() && !line.empty()) text = wxString(line.data(), wxConvISO8859_1, line.size());
    lines.push_back(text);
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n' && bytes[i] != '\r') continue;
    add(i);
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) add(bytes.size());
  return lines;
}

int CompareFilesToHtml(wxInputStream& first, wxInputStream& second, const wxString& firstName,
                       const wxString& secondName, wxOutputStream& out) {
  bool tooLarge = false;
  const std::vector<wxString> a = ReadTextLines(first, kComparePageLimit, &tooLarge);
  if (tooLarge) return kPageTooLarge;
  const std::vector<wxString> b = ReadTextLines(second, kComparePageLimit, &tooLarge);
  if (tooLarge) return kPageTooLarge;
  const std::vector<DiffStep> steps = DiffLines(a, b);
  int changes = 0;
  bool inChange = false;
  for (const DiffStep& step : steps) {
    const bool changed = step.kind != DiffStep::SAME;
    if (changed && !inChange) ++changes;
    inChange = changed;
  }
  WriteText(out, "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" +
                     EscapeHtmlText(firstName) + " - " + EscapeHtmlText(secondName) +
                     "</title>\n<style>\n"
                     "table{border-collapse:collapse;font-family:monospace;width:100%}\n"
                     "td,th{padding:0 .4em;vertical-align:top;white-space:pre-wrap}\n"
                     "th{text-align:left;background:#ddd}\n"
                     ".n{color:#888;text-align:right;width:1%}\n"
                     ".del{background:#fdd;text-decoration:line-through}\n"
                     ".add{background:#dfd}\n</style></head><body>\n");
  WriteText(out, wxString::Format("<p>%d</p>\n<table>\n<tr><th></th><th>", changes) +
                     EscapeHtmlText(firstName) + "</th><th></th><th>" + EscapeHtmlText(secondName) +
                     "</th></tr>\n");
  // One file's half of a row: the line's number and text, marked when the
  // line is not in the other file; two empty cells where this file has no
  // line.
  const auto half = [](bool present, size_t index, const std::vector<wxString>& lines,
                       const char* mark) -> wxString {
    if (!present) return "<td class=\"n\"></td><td></td>";
    return wxString::Format("<td class=\"n\">%zu</td><td%s>", index + 1, mark) +
           EscapeHtmlText(lines[index]) + "</td>";
  };
  for (const DiffStep& step : steps) {
    const bool same = step.kind == DiffStep::SAME;
    WriteText(
        out,
        "<tr>" + half(step.kind != DiffStep::ADDED, step.first, a, same ? "" : " class=\"del\"") +
            half(step.kind != DiffStep::REMOVED, step.second, b, same ? "" : " class=\"add\"") +
            "</tr>\n");
  }
  WriteText(out, "</table>\n</body></html>\n");
  if (!out.IsOk()) return -1;
  return changes;
}
