/*
 * Turns the text to find into a list of allowed bytes per position and compares it with the
 * source's raw bytes, so the file is not decoded during a scan. A Searcher has to be prepared
 * once; after that it scans down or up in overlapping pieces read with ReadDirect, and passes each
 * byte hit to Accept, which checks character and word borders with small reads. FindInText runs
 * two such scans that share one progress counter to wrap round the anchor. The line functions at
 * the end work on the same kind of pieces, but look for line feeds only.
 */
#include "viewers/textsearch.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <cwctype>
#include <string>

#include "viewers/textsource.h"

namespace {

// Also sets how often progress is reported and a cancel is noticed: once per piece of 4 MiB.
const int64_t kPieceBytes = 4 * 1024 * 1024;

// One alternative of a pattern: the bytes that may stand at each position.
struct BytePattern {
  // The size of this list is the pattern's length in bytes, which the scans use for their
  // overlaps.
  std::vector<std::bitset<256>> allowed;
  std::string exact;  // the bytes, when each position allows one byte only
  bool isExact = true;
};

bool IsWordChar(wchar_t c) { return c == L'_' || std::iswalnum(static_cast<wint_t>(c)); }

// Case pairs that hold whatever the C library's locale is: its answer
// first, then the Latin-1, Greek and Cyrillic letters.
wchar_t FoldCase(wchar_t c, bool upper) {
  const wchar_t mapped = static_cast<wchar_t>(upper ? std::towupper(static_cast<wint_t>(c))
                                                    : std::towlower(static_cast<wint_t>(c)));
  // The library's answer wins; the table below is reached only when it leaves the character as it
  // is.
  if (mapped != c) return mapped;
  const uint32_t u = static_cast<uint32_t>(c);
  struct Range {
    // The distance from a capital to its small letter: 0x410 + 0x20 = 0x430, but 0x400 + 0x50 =
    // 0x450.
    uint32_t upperFirst, upperLast, offset;
  };
  static const Range ranges[] = {{0xC0, 0xDE, 0x20},
                                 {0x391, 0x3A9, 0x20},
                                 {0x410, 0x42F, 0x20},
                                 {0x400, 0x40F, 0x50},
                                 {'A', 'Z', 0x20}};
  for (const Range& r : ranges) {
    // These four lie inside the ranges without being half of a pair there: the multiplication and
    // division signs, the unassigned 0x3A2, and the final sigma 0x3C2, which would otherwise map
    // to 0x3A2.
    if (u == 0xD7 || u == 0xF7 || u == 0x3A2 || u == 0x3C2) return c;
    if (!upper && u >= r.upperFirst && u <= r.upperLast) return static_cast<wchar_t>(u + r.offset);
    if (upper && u >= r.upperFirst + r.offset && u <= r.upperLast + r.offset)
      return static_cast<wchar_t>(u - r.offset);
  }
  return c;
}

// Both strings must have the same length, since one index runs through the two. "a" against "A"
// gives one position that takes 0x61 or 0x41; equal strings give positions with a single byte.
void AddPositions(BytePattern& pattern, const std::string& lower, const std::string& upper) {
  for (size_t i = 0; i < lower.size(); ++i) {
    std::bitset<256> set;
    set.set(static_cast<unsigned char>(lower[i]));
    set.set(static_cast<unsigned char>(upper[i]));
    // One position with a choice is enough to rule out the plain memmem search for the whole
    // pattern.
    if (set.count() > 1) pattern.isExact = false;
    pattern.allowed.push_back(set);
    pattern.exact.push_back(lower[i]);
  }
}

// The byte pattern of the text in the encoding. Without match case each
// character may stand in either case, as long as both cases have bytes of the
// same length (always so for the letters of every encoding here but a few of
// UTF-8, which then match as written).
bool BuildPattern(int encoding, const std::wstring& text, bool matchCase, BytePattern& pattern) {
  for (wchar_t c : text) {
    std::string lower, upper;
    const wchar_t lc = matchCase ? c : FoldCase(c, false);
    const wchar_t uc = matchCase ? c : FoldCase(c, true);
    // A case that has no bytes in the encoding drops the character back to the form typed. If that
    // cannot be encoded either, no text in this encoding can hold it and the whole pattern fails.
    if (!EncodeTextBytes(encoding, std::wstring(1, lc), lower)) {
      if (!EncodeTextBytes(encoding, std::wstring(1, c), lower)) return false;
      upper = lower;
    } else if (!EncodeTextBytes(encoding, std::wstring(1, uc), upper) ||
               upper.size() != lower.size()) {
      if (!EncodeTextBytes(encoding, std::wstring(1, c), lower)) return false;
      upper = lower;
    }
    // Bytes that differ in more than one place cannot be told apart per
    // position without matching mixtures; such a character matches as typed.
    size_t differ = 0;
    // In UTF-8 the small Cyrillic U+0440 is D1 80 and its capital U+0420 is D0 A0. Allowing both
    // bytes at both positions would also match D0 80, which is U+0400, another letter.
    for (size_t i = 0; i < lower.size(); ++i) differ += lower[i] != upper[i];
    if (differ > 1) {
      if (!EncodeTextBytes(encoding, std::wstring(1, c), lower)) return false;
      upper = lower;
    }
    AddPositions(pattern, lower, upper);
  }
  // Empty text is refused here, so the scans can rely on a length of at least 1.
  return !pattern.allowed.empty();
}

// The caller must make sure that the pattern's full length can be read at p.
bool MatchesAt(const BytePattern& pattern, const unsigned char* p) {
  for (size_t i = 0; i < pattern.allowed.size(); ++i)
    if (!pattern.allowed[i].test(p[i])) return false;
  return true;
}

// The first position in [begin, end) where the pattern starts (it must fit
// before `limit`), or null.
const unsigned char* FindForward(const BytePattern& pattern, const unsigned char* begin,
                                 const unsigned char* end) {
  const size_t n = pattern.allowed.size();
  if (static_cast<size_t>(end - begin) < n) return nullptr;
  if (pattern.isExact) {
    // With one byte per position the pattern is an ordinary byte string, which memmem finds faster
    // than the loop below.
    return static_cast<const unsigned char*>(
        memmem(begin, static_cast<size_t>(end - begin), pattern.exact.data(), n));
  }
  // Testing the first byte alone skips most places without a call; position 0 exists because
  // Prepare refuses empty patterns.
  const std::bitset<256>& first = pattern.allowed[0];
  for (const unsigned char* p = begin; p + n <= end; ++p) {
    if (first.test(*p) && MatchesAt(pattern, p)) return p;
  }
  return nullptr;
}

class Searcher {
 public:
  Searcher(CTextSource& source, int flags) : m_source(source), m_flags(flags) {}

  bool Prepare(const wxString& text) {
    m_hex = (m_flags & TEXT_FIND_HEX) != 0;
    if (m_hex) {
      std::vector<unsigned char> bytes;
      if (!ParseHexPattern(text, bytes)) return false;
      // The same bytes serve as both cases, so a hex pattern stays exact whatever the match case
      // flag says.
      AddPositions(m_pattern, std::string(bytes.begin(), bytes.end()),
                   std::string(bytes.begin(), bytes.end()));
      return true;
    }
    return BuildPattern(m_source.GetEncoding(), text.ToStdWstring(),
                        (m_flags & TEXT_FIND_MATCH_CASE) != 0, m_pattern);
  }

  int64_t Length() const { return static_cast<int64_t>(m_pattern.allowed.size()); }

  // Whether a byte match at the offset counts: on a character boundary and,
  // for whole words, between separators.
  bool Accept(int64_t offset) {
    // Hex bytes are not characters, so they may start at any offset and have no word borders.
    if (m_hex) return true;
    const int unit = m_source.GetUnit();
    // Two-byte characters are counted from the text's start, not from the file's. With a text
    // start of 2, a hit at offset 5 is 3 bytes in and straddles two units, so it is dropped.
    if ((offset - m_source.GetTextStart()) % unit) return false;
    if (m_source.GetEncoding() == TEXT_ENC_UTF8) {
      unsigned char b;
      if (m_source.Read(offset, &b, 1) == 1 && (b & 0xC0) == 0x80) return false;
    }
    if (!(m_flags & TEXT_FIND_WHOLE_WORD)) return true;
    const int64_t end = offset + Length();
    // At the start or the end of the text there is no neighbour, and that side counts as a border.
    if (offset > m_source.GetTextStart()) {
      // Stepping back one byte and aligning gives the start of the character that ends where the
      // match begins.
      const int64_t before = m_source.AlignToChar(offset - 1);
      std::wstring text;
      m_source.Decode(before, offset, text, nullptr);
      if (!text.empty() && IsWordChar(text.back())) return false;
    }
    if (end < m_source.GetSize()) {
      std::wstring text;
      // Four bytes hold the longest character of the encodings; only the first one decoded is
      // looked at, so a later one cut short does no harm.
      m_source.Decode(end, std::min(end + 4, m_source.GetSize()), text, nullptr);
      if (!text.empty() && IsWordChar(text.front())) return false;
    }
    return true;
  }

  TextMatch Down(int64_t from, int64_t to, const TextSearchProgress& progress, int64_t& done,
                 int64_t total) {
    TextMatch result;
    const int64_t n = Length();
    std::vector<unsigned char> buffer;
    int64_t at = from;
    while (at + n <= to) {
      // Each piece reads n - 1 bytes more than it advances. With n = 5 it holds 4194308 bytes and
      // the next begins at 4194304: a match at 4194303 still fits into the first, and one at
      // 4194304 is left to the second, so none is lost or seen twice.
      const int64_t pieceEnd = std::min(to, at + kPieceBytes + n - 1);
      buffer.resize(static_cast<size_t>(pieceEnd - at));
      const size_t got = m_source.ReadDirect(at, buffer.data(), buffer.size());
      const unsigned char* base = buffer.data();
      const unsigned char* p = base;
      while ((p = FindForward(m_pattern, p, base + got)) != nullptr) {
        const int64_t offset = at + (p - base);
        if (Accept(offset)) {
          result.offset = offset, result.length = n;
          return result;
        }
        // Goes on one byte after a refused hit, not a pattern length, because an acceptable match
        // may overlap it.
        ++p;
      }
      if (got < buffer.size()) break;
      const int64_t step = std::max<int64_t>(1, pieceEnd - at - (n - 1));
      // Counts the start positions covered, without the overlap, into the caller's counter, so a
      // second leg carries on from the first.
      done += step;
      at += step;
      if (progress && !progress(done, total)) {
        result.cancelled = true;
        return result;
      }
    }
    return result;
  }

  TextMatch Up(int64_t from, int64_t to, const TextSearchProgress& progress, int64_t& done,
               int64_t total) {
    TextMatch result;
    const int64_t n = Length();
    std::vector<unsigned char> buffer;
    int64_t end = from;
    while (end - n >= to) {
      // Here `from` is the upper end and `to` the lower, and the piece grows downwards from `end`.
      const int64_t start = std::max(to, end - kPieceBytes - (n - 1));
      buffer.resize(static_cast<size_t>(end - start));
      const size_t got = m_source.ReadDirect(start, buffer.data(), buffer.size());
      const unsigned char* base = buffer.data();
      // The matches of the piece, last first.
      std::vector<int64_t> found;
      // The piece is searched forwards and its hits collected, since only the last acceptable one
      // is wanted.
      const unsigned char* p = base;
      while ((p = FindForward(m_pattern, p, base + got)) != nullptr) {
        found.push_back(start + (p - base));
        ++p;
      }
      for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (Accept(*it)) {
          result.offset = *it, result.length = n;
          return result;
        }
      }
      if (start <= to) break;
      // The new end is start + n - 1, so a match that begins just before this piece and runs into
      // it is found in the next round.
      const int64_t step = std::max<int64_t>(1, end - start - (n - 1));
      done += step;
      end -= step;
      if (progress && !progress(done, total)) {
        result.cancelled = true;
        return result;
      }
    }
    return result;
  }

 private:
  CTextSource& m_source;
  int m_flags;
  bool m_hex = false;
  BytePattern m_pattern;
};

}  // namespace

bool ParseHexPattern(const wxString& text, std::vector<unsigned char>& bytes) {
  bytes.clear();
  // The first digit of a pair while its second is awaited, or -1 between pairs.
  int high = -1;
  for (wxUniChar c : text) {
    if (c == ' ' || c == '\t' || c == ',') {
      // Separators may stand between pairs only: "41,42" passes, "4 1" does not.
      if (high >= 0) return false;
      continue;
    }
    int value;
    if (c >= '0' && c <= '9')
      value = c - '0';
    else if (c >= 'a' && c <= 'f')
      value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      value = c - 'A' + 10;
    else
      return false;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<unsigned char>(high << 4 | value));
      high = -1;
    }
  }
  // A digit left over fails the whole text, as does text without any pair. The vector may then
  // still hold the pairs read before, so only a true result makes it usable.
  return high < 0 && !bytes.empty();
}

TextMatch FindInTextRange(CTextSource& source, const wxString& pattern, int flags, int64_t from,
                          int64_t to, const TextSearchProgress& progress) {
  Searcher searcher(source, flags);
  // A pattern that cannot be built gives the same result as no match: offset -1, not cancelled.
  if (!searcher.Prepare(pattern)) return TextMatch();
  int64_t done = 0;
  const int64_t size = source.GetSize();
  from = std::clamp<int64_t>(from, 0, size);
  to = std::clamp<int64_t>(to, 0, size);
  if (flags & TEXT_FIND_DOWN) return searcher.Down(from, to, progress, done, to - from);
  return searcher.Up(from, to, progress, done, from - to);
}

TextMatch FindInText(CTextSource& source, const wxString& pattern, int flags, int64_t anchor,
                     const TextSearchProgress& progress) {
  Searcher searcher(source, flags);
  if (!searcher.Prepare(pattern)) return TextMatch();
  const int64_t size = source.GetSize();
  // A hex search may also match the encoding mark at the front of the file; a text search starts
  // behind it.
  const int64_t start = (flags & TEXT_FIND_HEX) ? 0 : source.GetTextStart();
  anchor = std::clamp<int64_t>(anchor, start, size);
  const int64_t n = searcher.Length();
  // Both legs together make one progress run over the whole file.
  const int64_t total = size - start;
  int64_t done = 0;
  TextMatch match;
  if (flags & TEXT_FIND_DOWN) {
    match = searcher.Down(anchor, size, progress, done, total);
    // The second leg ends n - 1 bytes past the anchor to catch matches that lie across it. With
    // the anchor at 100 and n = 5 it ends at 104, so the last start tried is 99.
    if (match.offset < 0 && !match.cancelled)
      match = searcher.Down(start, std::min(size, anchor + n - 1), progress, done, total);
  } else {
    match = searcher.Up(anchor, start, progress, done, total);
    // The first leg took matches that end by the anchor, so with 100 and n = 5 starts up to 95;
    // this one goes down to start 96.
    if (match.offset < 0 && !match.cancelled)
      match = searcher.Up(size, std::max(start, anchor - n + 1), progress, done, total);
  }
  return match;
}

namespace {

// Walks the line feeds of [start, end) in pieces; `each` gets the offset of
// every feed and returns false to stop. -1 when cancelled, 1 when stopped,
// 0 at the end.
int WalkLineFeeds(CTextSource& source, int64_t start, int64_t end,
                  const TextSearchProgress& progress, const std::function<bool(int64_t)>& each) {
  const int unit = source.GetUnit();
  const int encoding = source.GetEncoding();
  std::vector<unsigned char> buffer(static_cast<size_t>(kPieceBytes));
  int64_t at = start;
  while (at < end) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(kPieceBytes, end - at));
    // Drops an odd last byte for two-byte units (7 becomes 6), so that every piece begins on a
    // unit and the parity tests below hold.
    const size_t got = source.ReadDirect(at, buffer.data(), want) & ~size_t(unit - 1);
    if (got == 0) break;
    const unsigned char* p = buffer.data();
    const unsigned char* stop = p + got;
    while (p < stop) {
      // The byte 0x0A may also be half of another UTF-16 character, so for two-byte units a hit is
      // only a candidate.
      p = static_cast<const unsigned char*>(memchr(p, '\n', static_cast<size_t>(stop - p)));
      if (!p) break;
      const int64_t offset = at + (p - buffer.data());
      int64_t feed = -1;
      if (unit == 1) {
        feed = offset;
      } else if (encoding == TEXT_ENC_UTF16LE) {
        if ((offset - start) % 2 == 0 && p + 1 < stop && p[1] == 0) feed = offset;
      } else if ((offset - start) % 2 == 1 && p[-1] == 0) {
        // In big-endian text the 0x0A is the second byte, so the feed starts one byte earlier. An
        // odd offset also means that p[-1] lies inside the buffer.
        feed = offset - 1;
      }
      if (feed >= 0 && !each(feed)) return 1;
      ++p;
    }
    at += static_cast<int64_t>(got);
    if (progress && !progress(at - start, end - start)) return -1;
  }
  return 0;
}

}  // namespace

int64_t FindLineStartByNumber(CTextSource& source, int64_t line,
                              const TextSearchProgress& progress) {
  const int64_t start = source.GetTextStart();
  if (line <= 0) return start;
  int64_t count = 0;
  int64_t found = start;
  const int result = WalkLineFeeds(source, start, source.GetSize(), progress, [&](int64_t feed) {
    found = feed + source.GetUnit();
    return ++count < line;
  });
  if (result < 0) return -1;
  // Fewer lines: the last line; a final line feed ends the last line.
  if (found >= source.GetSize() && found > start) return source.LineStartOf(source.GetSize() - 1);
  return found;
}

int64_t CountLinesBefore(CTextSource& source, int64_t offset, const TextSearchProgress& progress) {
  int64_t count = 0;
  // A feed at the offset itself does not count: in "a\nb" offset 1 gives 0 and offset 2 gives 1.
  const int result = WalkLineFeeds(source, source.GetTextStart(),
                                   std::min(offset, source.GetSize()), progress, [&](int64_t) {
                                     ++count;
                                     return true;
                                   });
  return result < 0 ? -1 : count;
}
