#include "formats/htmldiff.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string_view>
#include <functional>

#include <wx/stream.h>

namespace {

// Beyond this many differences the middle is given as one replacement: the
// search keeps one row per difference.
const long kMostDifferences = 2000;

}  // namespace

std::vector<DiffStep> DiffLines(const std::vector<wxString>& a, const std::vector<wxString>& b) {
  std::vector<DiffStep> steps;
  // Lines compared as numbers: equal texts get equal numbers. An open
  // table of first occurrences, each slot a number, the lines themselves
  // (which outlive it) compared only when their hashes agree.
  size_t slots = 16;
  while (slots < 2 * (a.size() + b.size())) slots <<= 1;
  std::vector<int> table(slots, -1);
  std::vector<const wxString*> firsts;
  std::vector<size_t> hashes;
  auto number = [&](const wxString& line) {
    const size_t hash =
        std::hash<std::wstring_view>()(std::wstring_view(line.wc_str(), line.length()));
    size_t at = hash & (slots - 1);
    for (; table[at] >= 0; at = (at + 1) & (slots - 1)) {
      const int seen = table[at];
      if (hashes[seen] == hash && *firsts[seen] == line) return seen;
    }
    table[at] = static_cast<int>(firsts.size());
    firsts.push_back(&line);
    hashes.push_back(hash);
    return table[at];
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
  // The reach of every round, one after another: round d's 2d + 1
  // diagonals start at d * d. Positions fit 32 bits: a file of the page's
  // size has fewer lines.
  std::vector<int32_t> rounds;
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
    rounds.insert(rounds.end(), reach.begin() + (offset - d), reach.begin() + (offset + d + 1));
    if (found >= 0) break;
  }
  std::vector<DiffStep> middle;
  if (found < 0) {
    for (long i = 0; i < n; ++i) middle.push_back({DiffStep::REMOVED, head + i, 0});
    for (long j = 0; j < m; ++j) middle.push_back({DiffStep::ADDED, 0, head + j});
  } else {
    long i = n, j = m;
    for (long d = found; d > 0; --d) {
      const int32_t* before = rounds.data() + (d - 1) * (d - 1);
      auto at = [before, d](long k) { return static_cast<long>(before[k + d - 1]); };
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
  const wxFileOffset length = stream.GetLength();
  if (length > 0 && static_cast<wxULongLong_t>(length) <= limit)
    bytes.reserve(static_cast<size_t>(length));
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
  lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  size_t start = 0;
  std::wstring wide;
  auto add = [&](size_t end) {
    const char* const line = bytes.data() + start;
    const size_t size = end - start;
    // Most lines are plain ASCII: widened as they are, without a decoder.
    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i) ascii = static_cast<unsigned char>(line[i]) < 0x80;
    if (ascii) {
      wide.assign(line, line + size);
      lines.emplace_back(wide.data(), wide.size());
      return;
    }
    wxString text = wxString::FromUTF8(line, size);
    if (text.empty()) text = wxString(line, wxConvISO8859_1, size);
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

namespace {

// The page as UTF-8, gathered in blocks and written a block at a time: a
// row is a few short pieces, and a write or a conversion for each would
// cost more than the comparison.
class PageWriter {
 public:
  explicit PageWriter(wxOutputStream& out) : m_out(out) { m_block.reserve(kBlock + 4096); }
  void Add(const char* text) {
    m_block += text;
    FlushIfFull();
  }
  void Add(size_t number) {
    char digits[24];
    m_block.append(digits, static_cast<size_t>(snprintf(digits, sizeof digits, "%zu", number)));
  }
  // The text with what markup would read escaped, as EscapeHtmlText does,
  // and what no page can hold (control characters, lone surrogates) shown
  // as the replacement character.
  void AddEscaped(const wxString& text) {
    const wchar_t* at = text.wc_str();
    const wchar_t* const end = at + text.length();
    const size_t before = m_block.size();
    m_block.resize(before + text.length());  // room for the common case, plain ASCII
    char* plain = &m_block[before];
    size_t used = 0;
    for (; at != end; ++at) {
      const wxUint32 c = static_cast<wxUint32>(*at);
      if (c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'') {
        plain[used++] = static_cast<char>(c);
        continue;
      }
      break;
    }
    m_block.resize(before + used);
    for (; at != end; ++at) {
      const wxUint32 c = static_cast<wxUint32>(*at);
      switch (c) {
        case '&': m_block += "&amp;"; continue;
        case '<': m_block += "&lt;"; continue;
        case '>': m_block += "&gt;"; continue;
        case '"': m_block += "&quot;"; continue;
        case '\'': m_block += "&#39;"; continue;
        default: break;
      }
      AddCharacter((c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                           (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
                           c > 0x10FFFF
                       ? 0xFFFD
                       : c);
    }
    FlushIfFull();
  }
  // False when a write fell short.
  bool Finish() {
    Flush();
    return m_ok && m_out.IsOk();
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  void AddCharacter(wxUint32 c) {
    if (c < 0x80) {
      m_block += static_cast<char>(c);
    } else if (c < 0x800) {
      m_block += static_cast<char>(0xC0 | c >> 6);
      m_block += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      m_block += static_cast<char>(0xE0 | c >> 12);
      m_block += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      m_block += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      m_block += static_cast<char>(0xF0 | c >> 18);
      m_block += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      m_block += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      m_block += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  void FlushIfFull() {
    if (m_block.size() >= kBlock) Flush();
  }
  void Flush() {
    if (m_block.empty()) return;
    m_out.Write(m_block.data(), m_block.size());
    if (m_out.LastWrite() != m_block.size()) m_ok = false;
    m_block.clear();
  }
  wxOutputStream& m_out;
  std::string m_block;
  bool m_ok = true;
};

int WritePage(wxInputStream& first, wxInputStream& second, const wxString& firstName,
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
  PageWriter page(out);
  page.Add("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>");
  page.AddEscaped(firstName);
  page.Add(" - ");
  page.AddEscaped(secondName);
  page.Add(
      "</title>\n<style>\n"
      "table{border-collapse:collapse;font-family:monospace;width:100%}\n"
      "td,th{padding:0 .4em;vertical-align:top;white-space:pre-wrap}\n"
      "th{text-align:left;background:#ddd}\n"
      ".n{color:#888;text-align:right;width:1%}\n"
      ".del{background:#fdd;text-decoration:line-through}\n"
      ".add{background:#dfd}\n</style></head><body>\n<p>");
  page.Add(static_cast<size_t>(changes));
  page.Add(" changes between the files.</p>\n<table>\n<tr><th></th><th>");
  page.AddEscaped(firstName);
  page.Add("</th><th></th><th>");
  page.AddEscaped(secondName);
  page.Add("</th></tr>\n");
  // One file's half of a row: the line's number and text, marked when the
  // line is not in the other file; two empty cells where this file has no
  // line.
  const auto half = [&page](bool present, size_t index, const std::vector<wxString>& lines,
                            const char* mark) {
    if (!present) {
      page.Add("<td class=\"n\"></td><td></td>");
      return;
    }
    page.Add("<td class=\"n\">");
    page.Add(index + 1);
    page.Add("</td><td");
    page.Add(mark);
    page.Add(">");
    page.AddEscaped(lines[index]);
    page.Add("</td>");
  };
  for (const DiffStep& step : steps) {
    const bool same = step.kind == DiffStep::SAME;
    page.Add("<tr>");
    half(step.kind != DiffStep::ADDED, step.first, a, same ? "" : " class=\"del\"");
    half(step.kind != DiffStep::REMOVED, step.second, b, same ? "" : " class=\"add\"");
    page.Add("</tr>\n");
  }
  page.Add("</table>\n</body></html>\n");
  if (!page.Finish()) return -1;
  return changes;
}

}  // namespace

int CompareFilesToHtml(wxInputStream& first, wxInputStream& second, const wxString& firstName,
                       const wxString& secondName, wxOutputStream& out) {
  // Memory that runs out on the way fails the page as a whole: a page with
  // a piece left out would pass for the files' differences.
  try {
    return WritePage(first, second, firstName, secondName, out);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
