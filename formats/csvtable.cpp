#include "formats/csvtable.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "filesystem/vfs_map.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#include <immintrin.h>
#endif

namespace {

const size_t kMaxNameLength = 255;
const uint64_t kMaxRowLength = 64 * 1024 * 1024;
// Read in pieces that stay in the processor's second-level cache while they
// are scanned, and large enough that the calls to read cost little beside
// the copy out of the page cache: a quarter of the calls of 64 KiB pieces
// take a few milliseconds off indexing a 100 MB file.
const size_t kBlock = 256 * 1024;
// The most row offsets reserved from an estimate: 256 MiB of them.
const size_t kMaxReservedRows = 32u << 20;

char g_separator = 0;

}  // namespace

struct CsvTable {
  void* stream = nullptr;
  vfs_io_callbacks io{};
  std::vector<std::string> names;
  // Where each data row starts, then the file's length.
  std::vector<uint64_t> rows;
  std::string line;
  uint64_t lineIndex = UINT64_MAX;
  char separator = ',';
};

char csv_list_separator() {
  if (g_separator) return g_separator;
  const struct lconv* conv = localeconv();
  return conv && conv->decimal_point && conv->decimal_point[0] == ',' ? ';' : ',';
}

void csv_set_list_separator(char separator) { g_separator = separator; }

namespace {

// The scan of csv_open: one pass over the bytes, keeping only the names
// and the row offsets.
class CsvScanner {
 public:
  CsvScanner(CsvTable& table, char separator) : m_table(table), m_separator(separator) {}

  // False once the file is refused.
  bool Feed(const unsigned char* bytes, size_t count, uint64_t position);
  bool Finish(uint64_t length);

 private:
  bool Byte(unsigned char c, uint64_t position);
  bool EndName();

  CsvTable& m_table;
  const char m_separator;
  bool m_header = true;
  bool m_afterLineEnd = false;
  bool m_fieldStart = true;
  bool m_inQuotes = false;
  bool m_quotePending = false;
  uint64_t m_separators = 0;
  std::string m_name;
};

bool CsvScanner::EndName() {
  if (m_name.empty()) return false;
  m_table.names.push_back(m_name);
  m_name.clear();
  return true;
}

bool CsvScanner::Byte(unsigned char c, uint64_t position) {
  if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
  if (m_inQuotes) {
    if (m_quotePending) {
      m_quotePending = false;
      if (c == '"') {
        if (m_header && m_name.size() < kMaxNameLength) m_name += '"';
        return true;
      }
      m_inQuotes = false;
      // The byte after the closing quote is read as outside.
    } else {
      if (c == '"')
        m_quotePending = true;
      else if (m_header && m_name.size() < kMaxNameLength)
        m_name += static_cast<char>(c);
      return true;
    }
  }
  if (c == '\r' || c == '\n') {
    if (m_afterLineEnd) return true;
    m_afterLineEnd = true;
    if (m_header) {
      if (!EndName()) return false;
      m_header = false;
    }
    return true;
  }
  if (m_afterLineEnd) {
    // The line just ended had to give every column a field; the last line
    // of the file is spared (it is often cut short).
    if (!m_table.rows.empty() && m_separators + 1 < m_table.names.size()) return false;
    m_table.rows.push_back(position);
    m_afterLineEnd = false;
    m_separators = 0;
    m_fieldStart = true;
  }
  if (c == static_cast<unsigned char>(m_separator)) {
    ++m_separators;
    if (m_header && !EndName()) return false;
    m_fieldStart = true;
    return true;
  }
  if (c == '"' && m_fieldStart) {
    m_inQuotes = true;
    m_fieldStart = false;
    return true;
  }
  m_fieldStart = false;
  if (m_header && m_name.size() < kMaxNameLength) m_name += static_cast<char>(c);
  return true;
}

// Up to the first line feed of the bytes (its offset, or `n` without one):
// the separators before it, and whether any byte before it is a quote or a
// control byte other than tab (a carriage return just before the line feed
// excepted). One pass, sixteen bytes at a time where the processor has the
// vector instructions every x86-64 has: the index pass runs at the speed of
// reading the file.
size_t ScanRow(const unsigned char* p, size_t n, unsigned char sep, size_t& separators,
               bool& special) {
  size_t j = 0, returns = 0;
  unsigned flags = 0;
#if defined(__SSE2__)
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i seps = _mm_set1_epi8(static_cast<char>(sep));
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i tabs = _mm_set1_epi8('\t');
  const __m128i crs = _mm_set1_epi8('\r');
  // Bytes below 0x20, compared as signed: 0x80-0xFF are negative and set
  // apart.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_setzero_si128();
  // The separators of whole chunks are added up in the vector (each match
  // is -1 in its byte lane), a lane at most 255 chunks long; x86-64 has no
  // population count of its own to do it bit by bit.
  __m128i counts = zero;
  unsigned chunks = 0;
  auto flush = [&] {
    const __m128i sums = _mm_sad_epu8(counts, zero);
    separators += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                  static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    counts = zero;
    chunks = 0;
  };
  for (; j + 16 <= n; j += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
    const unsigned feed = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feeds)));
    const __m128i isSep = _mm_cmpeq_epi8(v, seps);
    const __m128i control =
        _mm_andnot_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tabs), _mm_cmpeq_epi8(v, crs)),
                                      _mm_cmplt_epi8(v, zero)),
                         _mm_cmplt_epi8(v, space));
    const unsigned odd =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, quotes))));
    const unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)));
    if (!feed) {
      counts = _mm_sub_epi8(counts, isSep);
      if (++chunks == 255) flush();
      flags |= odd;
      // A return is a line end of its own unless a line feed follows it.
      if (cr && (cr != 0x8000u || j + 16 >= n || p[j + 16] != '\n')) flags |= 1;
      continue;
    }
    // Only the bytes before the line feed count.
    const int at = __builtin_ctz(feed);
    const unsigned before = (1u << at) - 1;
    flush();
    unsigned last = static_cast<unsigned>(_mm_movemask_epi8(isSep)) & before;
    while (last) {
      last &= last - 1;
      ++separators;
    }
    flags |= odd & before;
    const unsigned ownReturn = at > 0 ? 1u << (at - 1) : 0;
    if ((cr & before) & ~ownReturn) flags |= 1;
    special = flags != 0;
    return j + static_cast<size_t>(at);
  }
  flush();
#endif
  for (; j < n && p[j] != '\n'; ++j) {
    const unsigned c = p[j];
    separators += c == sep;
    returns += c == '\r';
    flags |= (static_cast<unsigned>(c < 0x20u) & static_cast<unsigned>(c != '\t') &
              static_cast<unsigned>(c != '\r')) |
             static_cast<unsigned>(c == '"');
  }
  const bool lastReturn = j < n && j > 0 && p[j - 1] == '\r';
  special = flags != 0 || returns > (lastReturn ? 1u : 0u);
  return j;
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// ScanRow thirty-two bytes at a time, for processors with the 256-bit
// vector instructions (chosen when the program runs): the index pass then
// costs about half of what it does sixteen bytes at a time. The same rules
// byte for byte; the bytes short of a whole chunk go to ScanRow.
__attribute__((target("avx2,popcnt"))) size_t ScanRowWide(const unsigned char* p, size_t n,
                                                          unsigned char sep, size_t& separators,
                                                          bool& special) {
  size_t j = 0;
  uint32_t flags = 0;
  const __m256i feeds = _mm256_set1_epi8('\n');
  const __m256i seps = _mm256_set1_epi8(static_cast<char>(sep));
  const __m256i quotes = _mm256_set1_epi8('"');
  const __m256i tabs = _mm256_set1_epi8('\t');
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i space = _mm256_set1_epi8(0x20);
  const __m256i zero = _mm256_setzero_si256();
  for (; j + 32 <= n; j += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
    const uint32_t feed = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, feeds)));
    const uint32_t sepBits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, seps)));
    // Bytes 0x00-0x1F but tab and CR (0x80-0xFF compare as negative).
    const __m256i control = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, tabs), _mm256_cmpeq_epi8(v, crs)),
                        _mm256_cmpgt_epi8(zero, v)),
        _mm256_cmpgt_epi8(space, v));
    const uint32_t odd = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(control, _mm256_cmpeq_epi8(v, quotes))));
    const uint32_t cr = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, crs)));
    if (!feed) {
      separators += static_cast<size_t>(__builtin_popcount(sepBits));
      flags |= odd;
      // A return is a line end of its own unless a line feed follows it.
      if (cr && (cr != 0x80000000u || j + 32 >= n || p[j + 32] != '\n')) flags |= 1;
      continue;
    }
    const int at = __builtin_ctz(feed);
    const uint32_t before = (1u << at) - 1;
    separators += static_cast<size_t>(__builtin_popcount(sepBits & before));
    flags |= odd & before;
    const uint32_t ownReturn = at > 0 ? 1u << (at - 1) : 0;
    if ((cr & before) & ~ownReturn) flags |= 1;
    special = flags != 0;
    return j + static_cast<size_t>(at);
  }
  size_t tailSeparators = 0;
  bool tailSpecial = false;
  const size_t end = j + ScanRow(p + j, n - j, sep, tailSeparators, tailSpecial);
  separators += tailSeparators;
  special = flags != 0 || tailSpecial;
  return end;
}

// Bits of the 32 bytes: line feeds, separators, and bytes that need the
// slower path (quotes, and 0x00-0x1F but tab and line feed: the return is
// among them).
__attribute__((target("avx2"))) inline void PlainMasks(const unsigned char* at, unsigned char sep,
                                                       uint32_t& feed, uint32_t& sepBits,
                                                       uint32_t& odd) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i isFeed = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
  feed = static_cast<uint32_t>(_mm256_movemask_epi8(isFeed));
  sepBits = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(sep)))));
  const __m256i control = _mm256_andnot_si256(
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')), isFeed),
                      _mm256_cmpgt_epi8(_mm256_setzero_si256(), v)),
      _mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), v));
  odd = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(control, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')))));
}

// What one step of sixty-four bytes leaves the run of plain rows to do.
enum class PlainEnd { kNext, kStop, kRefused };

// A run of plain rows read sixty-four bytes at a time: rows without a
// quote, a control byte or a return, each ended by a line feed that the
// start of another row follows. Their starts are pushed; the run stops at
// the start of the first row not taken, which the row-at-a-time path then
// reads (as it reads every row when no run is made). The steps differ only
// in how they find the bytes' masks: see PlainRowsWide and PlainRows64.
struct PlainRun {
  const unsigned char* p;
  size_t count;
  uint64_t position;
  size_t columns;
  std::vector<uint64_t>& rows;
  // Where the row in progress starts, and its separators so far.
  size_t start;
  uint64_t rowSeps;

  // The rows that end in the bytes at `base`, from their masks (bit k for
  // the byte base + k): line feeds, separators, and bytes that need the
  // slower path (quotes, and 0x00-0x1F but tab and line feed: the return is
  // among them).
  __attribute__((always_inline)) PlainEnd Step(size_t base, uint64_t feed, uint64_t sepBits,
                                               uint64_t odd) {
    // The bytes before the row's start were taken already.
    const uint64_t live = start > base ? ~0ull << (start - base) : ~0ull;
    feed &= live;
    sepBits &= live;
    odd &= live;
    while (feed) {
      const int at = __builtin_ctzll(feed);
      const uint64_t before = (1ull << at) - 1;
      const size_t end = base + static_cast<size_t>(at);
      // A row with an odd byte, or one after which no row starts at once
      // (an empty line, a return, the end of these bytes): not taken.
      if ((odd & before) || end + 1 >= count || p[end + 1] == '\n' || p[end + 1] == '\r')
        return PlainEnd::kStop;
      const uint64_t fields =
          rowSeps + static_cast<uint64_t>(__builtin_popcountll(sepBits & before));
      if (!rows.empty() && fields + 1 < columns) return PlainEnd::kRefused;
      rows.push_back(position + end + 1);
      start = end + 1;
      rowSeps = 0;
      const uint64_t after = at == 63 ? 0 : ~0ull << (at + 1);
      feed &= after;
      sepBits &= after;
      odd &= after;
    }
    if (odd) return PlainEnd::kStop;
    rowSeps += static_cast<uint64_t>(__builtin_popcountll(sepBits));
    return PlainEnd::kNext;
  }

  // `i` moves to the row in progress, which the row-at-a-time path reads
  // again from its first byte, with the separators carried only when no
  // row was taken.
  __attribute__((always_inline)) bool Stop(size_t& i, uint64_t& carry) const {
    if (start != i) carry = 0;
    i = start;
    return true;
  }
};

// Whole plain rows from `i` on (a PlainRun), with masks of 32 bytes at a
// time. `carry` holds the separators of the row `i` is in from earlier
// blocks; it is 0 once a row was taken. False when a row has fewer fields
// than the header names.
__attribute__((target("avx2,popcnt,bmi"))) bool PlainRowsWide(const unsigned char* p, size_t count,
                                                              uint64_t position, unsigned char sep,
                                                              size_t columns,
                                                              std::vector<uint64_t>& rows,
                                                              uint64_t& carry, size_t& i) {
  PlainRun run{p, count, position, columns, rows, i, carry};
  for (size_t base = i; base + 64 <= count; base += 64) {
    uint32_t feedLow, sepLow, oddLow, feedHigh, sepHigh, oddHigh;
    PlainMasks(p + base, sep, feedLow, sepLow, oddLow);
    PlainMasks(p + base + 32, sep, feedHigh, sepHigh, oddHigh);
    const PlainEnd end =
        run.Step(base, (uint64_t(feedHigh) << 32) | feedLow, (uint64_t(sepHigh) << 32) | sepLow,
                 (uint64_t(oddHigh) << 32) | oddLow);
    if (end == PlainEnd::kRefused) return false;
    if (end == PlainEnd::kStop) break;
  }
  return run.Stop(i, carry);
}

// PlainRowsWide with the masks of all sixty-four bytes at once, for
// processors with the 512-bit byte instructions: the pass over a file the
// page cache holds is bound by how fast the bytes come from memory, and
// fewer instructions a step keep more of them in flight.
__attribute__((target("avx2,popcnt,bmi,avx512f,avx512bw"))) bool PlainRows64(
    const unsigned char* p, size_t count, uint64_t position, unsigned char sep, size_t columns,
    std::vector<uint64_t>& rows, uint64_t& carry, size_t& i) {
  const __m512i feeds = _mm512_set1_epi8('\n');
  const __m512i seps = _mm512_set1_epi8(static_cast<char>(sep));
  const __m512i tabs = _mm512_set1_epi8('\t');
  const __m512i quotes = _mm512_set1_epi8('"');
  const __m512i space = _mm512_set1_epi8(0x20);
  PlainRun run{p, count, position, columns, rows, i, carry};
  for (size_t base = i; base + 64 <= count; base += 64) {
    const __m512i v = _mm512_loadu_si512(p + base);
    const uint64_t feed = _mm512_cmpeq_epi8_mask(v, feeds);
    // Bytes 0x00-0x1F (compared unsigned) but tab and line feed, and quotes.
    const uint64_t odd =
        (_mm512_cmplt_epu8_mask(v, space) & ~_mm512_cmpeq_epi8_mask(v, tabs) & ~feed) |
        _mm512_cmpeq_epi8_mask(v, quotes);
    const PlainEnd end = run.Step(base, feed, _mm512_cmpeq_epi8_mask(v, seps), odd);
    if (end == PlainEnd::kRefused) return false;
    if (end == PlainEnd::kStop) break;
  }
  return run.Stop(i, carry);
}

unsigned WidestScanStep() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt")) return 16;
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? 64 : 32;
}

unsigned g_scanStep = WidestScanStep();
#else
unsigned WidestScanStep() { return 16; }
unsigned g_scanStep = 16;
#endif

size_t ScanRowFast(const unsigned char* p, size_t n, unsigned char sep, size_t& separators,
                   bool& special) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  if (g_scanStep >= 32) return ScanRowWide(p, n, sep, separators, special);
#endif
  return ScanRow(p, n, sep, separators, special);
}

bool CsvScanner::Feed(const unsigned char* bytes, size_t count, uint64_t position) {
  const unsigned char sep = static_cast<unsigned char>(m_separator);
  size_t i = 0;
  while (i < count) {
    if (!m_header && !m_inQuotes && !m_quotePending && !m_afterLineEnd) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
      if (g_scanStep >= 32) {
        // Runs of plain rows many at a time; the row it stops at is read
        // below.
        const size_t from = i;
        if (!(g_scanStep == 64 ? PlainRows64 : PlainRowsWide)(
                bytes, count, position, sep, m_table.names.size(), m_table.rows, m_separators, i))
          return false;
        if (i != from) m_fieldStart = true;
        if (i >= count) break;
      }
#endif
      // Most rows hold neither control bytes nor quotes: up to the line
      // feed in one pass that counts the separators.
      size_t separators = 0;
      bool special = false;
      const size_t end = i + ScanRowFast(bytes + i, count - i, sep, separators, special);
      size_t stop = end;
      if (stop > i && bytes[stop - 1] == '\r') {
        // Its return ends the row: the byte path takes it (and the row is
        // cut there when no line feed follows in these bytes).
        --stop;
        if (end == count) special = true;
      }
      if (special) {
        // This row byte by byte, its line feed included.
        for (; i < count && i <= end; ++i)
          if (!Byte(bytes[i], position + i)) return false;
        continue;
      }
      if (stop > i) {
        m_separators += separators;
        m_fieldStart = bytes[stop - 1] == sep;
      }
      i = stop;
      if (i >= count) break;
      if (bytes[i] == '\n' && i + 1 < count && bytes[i + 1] != '\n' && bytes[i + 1] != '\r') {
        // The next row starts right after: as the byte path starts it, the
        // row just ended having given every column a field.
        if (!m_table.rows.empty() && m_separators + 1 < m_table.names.size()) return false;
        m_table.rows.push_back(position + i + 1);
        m_separators = 0;
        m_fieldStart = true;
        ++i;
        continue;
      }
    }
    if (!Byte(bytes[i], position + i)) return false;
    ++i;
  }
  return true;
}

bool CsvScanner::Finish(uint64_t length) {
  if (m_header && !m_name.empty()) m_table.names.push_back(m_name);
  if (m_table.names.empty()) return false;
  m_table.rows.push_back(length);
  return true;
}

}  // namespace

unsigned csv_set_scan_step(unsigned bytes) {
  const unsigned widest = WidestScanStep();
  g_scanStep = bytes >= 64 ? widest : bytes >= 32 ? std::min(32u, widest) : 16;
  return g_scanStep;
}

namespace {

// Room left over from the estimate is given back only when it is much.
void FitIndex(CsvTable& table) {
  if (table.rows.capacity() - table.rows.size() > table.rows.size() / 8) table.rows.shrink_to_fit();
}

// One index pass over the file's bytes, block after block from offset 0.
class IndexPass {
 public:
  IndexPass(CsvTable& table, int64_t length)
      : m_table(table), m_scanner(table, table.separator), m_length(length) {}

  // False once the file is refused.
  bool Block(const unsigned char* bytes, size_t count) {
    size_t skip = 0;
    if (m_first && count >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) skip = 3;
    if (!m_scanner.Feed(bytes + skip, count - skip, m_position + skip)) return false;
    m_position += count;
    if (m_first && m_length > int64_t(m_position) && m_table.rows.size() >= 16) {
      // The row offsets are reserved once from the rows of the first block,
      // not grown and copied over and over.
      const double estimate =
          double(m_length) / double(m_position) * double(m_table.rows.size()) * 1.05 + 16;
      // Never more than a short table's worth on a guess (a file of tiny
      // rows grows its index as it goes).
      if (estimate < double(kMaxReservedRows)) {
        try {
          m_table.rows.reserve(static_cast<size_t>(estimate));
        } catch (const std::bad_alloc&) {
        }
      }
    }
    m_first = false;
    return true;
  }
  bool Finish() { return m_scanner.Finish(m_position); }
  void SetLength(int64_t length) { m_length = length; }

 private:
  CsvTable& m_table;
  CsvScanner m_scanner;
  int64_t m_length;
  uint64_t m_position = 0;
  bool m_first = true;
};

// The pass over a mapped file, in the blocks of the read path: what is
// scanned stays in the processor's cache as it is, and it finds what a pass
// over the read blocks finds.
struct MappedIndex {
  IndexPass* pass = nullptr;
  bool refused = false;
  // An exception does not cross the map's C interface: it is thrown again
  // once the file is unmapped.
  std::exception_ptr thrown;
};

void IndexMapped(const unsigned char* bytes, uint64_t size, void* user) {
  auto* index = static_cast<MappedIndex*>(user);
  index->pass->SetLength(static_cast<int64_t>(size));
  try {
    for (uint64_t at = 0; at < size; at += kBlock) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kBlock, size - at));
      if (!index->pass->Block(bytes + at, count)) {
        index->refused = true;
        return;
      }
    }
  } catch (...) {
    index->thrown = std::current_exception();
  }
}

// The table reset for a pass of its own.
void ClearIndex(CsvTable& table) {
  table.names.clear();
  table.rows.clear();
}

}  // namespace

CsvTable* csv_open(void* stream, const vfs_io_callbacks* io, char separator, int host_descriptor) {
  if (!io || !io->read || !io->seek || io->seek(io->opaque, stream, 0, 0) != 0) return nullptr;
  std::unique_ptr<CsvTable> table(new (std::nothrow) CsvTable);
  if (!table) return nullptr;
  table->stream = stream;
  table->io = *io;
  table->separator = separator ? separator : csv_list_separator();
  if (table->separator == '"' || table->separator == '\r' || table->separator == '\n')
    return nullptr;
  if (host_descriptor >= 0) {
    // A file on the disk is scanned where the page cache holds it, without
    // the copy of its bytes that reading them costs. A file cut or grown
    // meanwhile is read again below, as it now is.
    IndexPass pass(*table, -1);
    MappedIndex index;
    index.pass = &pass;
    const int mapped = vfs_map_read(host_descriptor, IndexMapped, &index);
    if (index.thrown) std::rethrow_exception(index.thrown);
    if (mapped == VFS_MAP_DONE) {
      if (index.refused || !pass.Finish()) return nullptr;
      FitIndex(*table);
      return table.release();
    }
    ClearIndex(*table);
  }
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kBlock]);
  if (!buffer) return nullptr;
  // The file's length, where the stream tells it, for the reserve.
  int64_t length = -1;
  if (io->tell && io->seek(io->opaque, stream, 0, SEEK_END) == 0)
    length = io->tell(io->opaque, stream);
  if (io->seek(io->opaque, stream, 0, SEEK_SET) != 0) return nullptr;
  IndexPass pass(*table, length);
  while (true) {
    const size_t got = io->read(io->opaque, stream, buffer.get(), kBlock);
    if (got == 0) break;
    if (!pass.Block(buffer.get(), got)) return nullptr;
  }
  if (io->error && io->error(io->opaque, stream)) return nullptr;
  if (!pass.Finish()) return nullptr;
  FitIndex(*table);
  return table.release();
}

void* csv_close(CsvTable* table) {
  if (!table) return nullptr;
  void* stream = table->stream;
  delete table;
  return stream;
}

unsigned csv_column_count(const CsvTable* table) {
  return static_cast<unsigned>(table->names.size());
}

uint64_t csv_row_count(const CsvTable* table) { return table->rows.size() - 1; }

char csv_separator(const CsvTable* table) { return table->separator; }

const std::string* csv_get_column_name(const CsvTable* table, unsigned column) {
  return column < table->names.size() ? &table->names[column] : nullptr;
}

uint64_t csv_row_offset(const CsvTable* table, uint64_t row) {
  return row < table->rows.size() ? table->rows[row] : 0;
}

namespace {

// Field `column` of the record in line[0, n): false when the record has
// fewer fields.
bool ExtractField(const char* line, size_t n, char sep, unsigned column, std::string* cell) {
  unsigned field = 0;
  size_t i = 0;
  // Walk the fields up to the one asked for; the record ends at a line end
  // outside quotes.
  while (true) {
    const bool wanted = field == column;
    std::string value;
    bool quoted = false;
    if (i < n && line[i] == '"') {
      quoted = true;
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            if (wanted) value += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (wanted) value += line[i];
        ++i;
      }
    }
    const size_t from = i;
    while (i < n && line[i] != sep && line[i] != '\r' && line[i] != '\n') ++i;
    if (wanted) {
      value.append(line + from, i - from);
      if (!quoted) {
        size_t end = value.size();
        while (end > 0 && value[end - 1] == ' ') --end;
        value.resize(end);
      }
      *cell = std::move(value);
      return true;
    }
    if (i >= n || line[i] != sep) return false;
    ++i;
    ++field;
  }
}

bool ReadRange(CsvTable* table, uint64_t from, size_t length, std::string* bytes) {
  bytes->resize(length);
  const vfs_io_callbacks& io = table->io;
  if (io.seek(io.opaque, table->stream, static_cast<int64_t>(from), 0) != 0) return false;
  size_t done = 0;
  while (done < length) {
    const size_t got = io.read(io.opaque, table->stream, &(*bytes)[done], length - done);
    if (got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace

bool csv_get_cell(CsvTable* table, uint64_t row, unsigned column, std::string* cell) {
  cell->clear();
  if (row >= csv_row_count(table) || column >= table->names.size()) return false;
  if (table->lineIndex != row) {
    const uint64_t from = table->rows[row], to = table->rows[row + 1];
    if (to < from || to - from > kMaxRowLength) return false;
    table->lineIndex = UINT64_MAX;
    if (!ReadRange(table, from, static_cast<size_t>(to - from), &table->line)) return false;
    table->lineIndex = row;
  }
  // A row short of fields has an empty cell.
  ExtractField(table->line.data(), table->line.size(), table->separator, column, cell);
  return true;
}

bool csv_read_column(CsvTable* table, unsigned column,
                     const std::function<void(uint64_t row, const std::string& cell)>& sink) {
  if (column >= table->names.size()) return false;
  const uint64_t rows = csv_row_count(table);
  const uint64_t kChunk = 8 * 1024 * 1024;
  std::string bytes, cell;
  uint64_t row = 0;
  while (row < rows) {
    // As many whole rows as fit the chunk (at least one).
    const uint64_t from = table->rows[row];
    uint64_t last = row + 1;
    while (last < rows && table->rows[last + 1] - from <= kChunk) ++last;
    const uint64_t to = table->rows[last];
    if (to - from > kMaxRowLength + kChunk) return false;
    if (!ReadRange(table, from, static_cast<size_t>(to - from), &bytes)) return false;
    for (; row < last; ++row) {
      const size_t at = static_cast<size_t>(table->rows[row] - from);
      const size_t length = static_cast<size_t>(table->rows[row + 1] - table->rows[row]);
      cell.clear();
      ExtractField(bytes.data() + at, length, table->separator, column, &cell);
      sink(row, cell);
    }
  }
  table->lineIndex = UINT64_MAX;
  return true;
}

std::string csv_quote_field(const std::string& field, char separator) {
  const bool needs =
      field.find_first_of(std::string(1, separator) + "\"\r\n") != std::string::npos ||
      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!needs) return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}
