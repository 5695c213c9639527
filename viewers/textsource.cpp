/*
 * Presents a stream of bytes as text that can be decoded, walked by lines, edited and saved. The
 * constructor guesses the encoding from a sample and the name's extension; offsets are byte
 * offsets in the edited document. That document is a list of pieces, which point either into the
 * unchanged stream or into a buffer of added bytes. Read goes through the pieces and a small block
 * cache, ReadDirect through the pieces straight to the stream. ReplaceText, Undo and Redo change
 * the document through Splice alone, so the piece list, its start offsets and the size stay in
 * step. Saving reads the document back through the pieces, so the stream must still be attached
 * then.
 */
#include "viewers/textsource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/stream.h>

#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_codepage.h"
#include "filesystem/vfs_replace.h"

namespace {

// Repeats until the whole buffer is out, as write may take only part of it. An interrupted call is
// tried again; a count of 0 is a failure, since going on could loop for ever.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Eight blocks of 64 KiB keep the cache at about 512 KiB, whatever the size of the file.
const size_t kBlockSize = 64 * 1024;
const size_t kBlockCount = 8;
const size_t kSampleLimit = 64 * 1024;
const wchar_t kReplacement = 0xFFFD;

// One code page's bytes as wide characters (U+FFFD for bytes it lacks).
struct SingleByteTable {
  wchar_t chars[256];
};

void FillTable(SingleByteTable& table, bool oem) {
  table.chars[0] = 0;
  // All bytes in one conversion; a code page that is not one byte per
  // character (the count differs) is converted byte by byte.
  char all[256];
  // Byte 0 ends the string for the conversion, so it cannot be part of it and is set on its own
  // above. Byte b therefore lands at index b - 1.
  for (int b = 1; b < 256; ++b) all[b - 1] = static_cast<char>(b);
  all[255] = 0;
  wchar_t wide[257] = {};
  const size_t n = oem ? oem_to_wide(wide, all, 257) : ansi_to_wide(wide, all, 257);
  // 255 results for 255 bytes mean one character per byte, so the positions can be taken over as
  // they are.
  if (n == 255) {
    for (int b = 1; b < 256; ++b) table.chars[b] = wide[b - 1] ? wide[b - 1] : kReplacement;
    return;
  }
  for (int b = 1; b < 256; ++b) {
    char source[2] = {static_cast<char>(b), 0};
    wchar_t dest[4] = {0, 0, 0, 0};
    const size_t one = oem ? oem_to_wide(dest, source, 4) : ansi_to_wide(dest, source, 4);
    // A byte that does not make exactly one character by itself, such as the first half of a
    // two-byte character, is shown as U+FFFD.
    table.chars[b] = (one == 1 && dest[0] != 0) ? dest[0] : kReplacement;
  }
}

// The code pages are settings; the tables follow them whenever text is
// decoded (a table costs one conversion of 255 bytes).
const SingleByteTable& GetTable(bool oem) {
  // The tables are static and filled again at each call, so a reference from an earlier call sees
  // the new contents. Fetch the table once per conversion, not once per character.
  static SingleByteTable tables[2];
  FillTable(tables[oem ? 1 : 0], oem);
  return tables[oem ? 1 : 0];
}

// Length of the valid UTF-8 sequence at p (1..4), 0 when the bytes there do
// not start one, -1 when the bytes end inside an otherwise valid sequence.
int Utf8SequenceLength(const unsigned char* p, size_t left, wchar_t* out) {
  // Needs at least one byte at p. `out` is written only when the result is positive.
  const unsigned char c = p[0];
  if (c < 0x80) {
    *out = c;
    return 1;
  }
  int need;
  uint32_t value;
  uint32_t minimum;
  // C0 and C1 could only begin overlong forms, and bytes from F5 up would go past U+10FFFF, so
  // neither is accepted as a lead.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, value = c & 0x1F, minimum = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, value = c & 0x0F, minimum = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, value = c & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  for (int i = 1; i <= need; ++i) {
    if (static_cast<size_t>(i) >= left) return -1;
    if ((p[i] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
    // sign.
    value = (value << 6) | (p[i] & 0x3F);
  }
  // Refuses what the lead byte alone cannot rule out: E0 80 80 gives 0, below the minimum 0x800,
  // and ED A0 80 gives the surrogate 0xD800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *out = static_cast<wchar_t>(value);
  return need + 1;
}

// Plain ASCII and an empty sample pass as well, so such files are taken as UTF-8.
bool IsValidUtf8Sample(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    wchar_t c;
    const int len = Utf8SequenceLength(p + i, n - i, &c);
    if (len == -1) return true;  // the sample ends inside a character
    if (len == 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

// The value of key on the first line (up to a terminator), when it names an
// encoding of the table.
bool FindDeclaredEncoding(const unsigned char* line, size_t n, const char* key,
                          const char* terminators, int* encoding) {
  // The key is matched with its case, the value without: encoding="iso-8859-1" is found as
  // ISO-8859-1. A value the table lacks, such as windows-1251, returns false and leaves the guess
  // to the file's contents.
  const std::string text(reinterpret_cast<const char*>(line), n);
  size_t at = text.find(key);
  if (at == std::string::npos) return false;
  at += strlen(key);
  const size_t end = text.find_first_of(terminators, at);
  if (end == std::string::npos) return false;
  const wxString value = wxString::FromUTF8(text.substr(at, end - at));
  for (int e = TEXT_ENC_UTF8; e <= TEXT_ENC_OEM; ++e) {
    if (value.CmpNoCase(GetTextEncodingName(e)) == 0) {
      *encoding = e;
      return true;
    }
  }
  return false;
}

// UTF-16 without a mark: most code units of Latin text have one zero byte,
// always on the same side.
int GuessUtf16(const unsigned char* p, size_t n) {
  // The first 4096 bytes are enough, cut to whole units.
  n = std::min(n, size_t(4096)) & ~size_t(1);
  if (n < 4) return -1;
  size_t zeroEven = 0, zeroOdd = 0;
  for (size_t i = 0; i < n; i += 2) {
    if (p[i] == 0) ++zeroEven;
    if (p[i + 1] == 0) ++zeroOdd;
  }
  const size_t units = n / 2;
  // At least 40 % of the units need a zero on one side and fewer than 5 % on the other. The bytes
  // 48 00 69 00 have 2 zeros on the odd side in 2 units and none on the even side, hence
  // little-endian.
  if (zeroOdd * 10 >= units * 4 && zeroEven * 20 < units) return TEXT_ENC_UTF16LE;
  if (zeroEven * 10 >= units * 4 && zeroOdd * 20 < units) return TEXT_ENC_UTF16BE;
  return -1;
}

}  // namespace

wxString GetTextEncodingName(int encoding) {
  switch (encoding) {
    case TEXT_ENC_UTF8: return "UTF-8";
    case TEXT_ENC_UTF16LE: return "Unicode";
    case TEXT_ENC_LATIN1: return "ISO-8859-1";
    case TEXT_ENC_OEM: return "OEM";
    case TEXT_ENC_ANSI: return "ANSI";
    case TEXT_ENC_UTF16BE: return "UTF-16BE";
    default: return wxString();
  }
}

int GetTextEncodingUnit(int encoding) {
  return encoding == TEXT_ENC_UTF16LE || encoding == TEXT_ENC_UTF16BE ? 2 : 1;
}

TextEncodingGuess DetectTextEncoding(const unsigned char* bytes, size_t length,
                                     const wxString& extension) {
  TextEncodingGuess guess;
  const size_t n = std::min(length, kSampleLimit);
  // The tests run from the surest sign to the weakest: a mark, a declared name, the pattern of
  // zero bytes, and last whether the bytes are valid UTF-8.
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    guess.encoding = TEXT_ENC_UTF8, guess.markLength = 3;
    return guess;
  }
  if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    guess.encoding = TEXT_ENC_UTF16LE, guess.markLength = 2;
    return guess;
  }
  if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    guess.encoding = TEXT_ENC_UTF16BE, guess.markLength = 2;
    return guess;
  }
  // A declaration counts on the first line only, so the search for it stops at the first line end.
  size_t lineLength = 0;
  while (lineLength < n && bytes[lineLength] != '\n' && bytes[lineLength] != '\r') ++lineLength;
  const bool html = extension.CmpNoCase("html") == 0;
  // A file without the xml extension qualifies by its opening words; the length test keeps memcmp
  // inside the line.
  const bool xml = extension.CmpNoCase("xml") == 0 ||
                   (!html && lineLength >= 16 && memcmp(bytes, "<?xml version=\"", 15) == 0);
  int declared = -1;
  if ((html && FindDeclaredEncoding(bytes, lineLength, "charset=", "; \"", &declared)) ||
      (xml && FindDeclaredEncoding(bytes, lineLength, "encoding=\"", "\"", &declared))) {
    guess.encoding = declared, guess.declared = true;
    return guess;
  }
  // Must come before the UTF-8 test: a zero byte is valid UTF-8, so Latin text in UTF-16 without a
  // mark would pass as UTF-8.
  const int utf16 = GuessUtf16(bytes, n);
  if (utf16 >= 0) {
    guess.encoding = utf16;
    return guess;
  }
  guess.encoding = IsValidUtf8Sample(bytes, n) ? TEXT_ENC_UTF8 : TEXT_ENC_ANSI;
  return guess;
}

void DecodeTextBytes(int encoding, const unsigned char* p, size_t n, std::wstring& text,
                     std::vector<uint32_t>* offsets) {
  text.clear();
  text.reserve(n);
  // The offsets get one entry per character and a last one for the end, so character k spans
  // offsets[k] to offsets[k + 1]. The UTF-8 bytes 61 C3 A9 give two characters and the offsets 0,
  // 1, 3. They count from p, not from the start of the document.
  if (offsets) {
    offsets->clear();
    offsets->reserve(n + 1);
  }
  auto put = [&](wchar_t c, size_t at) {
    text.push_back(c);
    if (offsets) offsets->push_back(static_cast<uint32_t>(at));
  };
  switch (encoding) {
    case TEXT_ENC_UTF16LE:
    case TEXT_ENC_UTF16BE: {
      const bool big = encoding == TEXT_ENC_UTF16BE;
      auto unit = [&](size_t i) -> uint32_t {
        uint16_t u = 0;
        if (big)
          vfs_get_u16be(p, n, i, &u);
        else
          vfs_get_u16le(p, n, i, &u);
        return u;
      };
      size_t i = 0;
      while (i + 1 < n) {
        const uint32_t u = unit(i);
        // A high surrogate followed by a low one becomes one wide character, which needs a wchar_t
        // of 32 bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
          const uint32_t low = unit(i + 2);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            put(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)), i);
            i += 4;
            continue;
          }
        }
        // Half a pair is shown as U+FFFD and only its own two bytes are used up, so the unit after
        // it is decoded normally.
        put(u >= 0xD800 && u <= 0xDFFF ? kReplacement : static_cast<wchar_t>(u), i);
        i += 2;
      }
      if (i < n) put(kReplacement, i);  // a lone last byte
      break;
    }
    case TEXT_ENC_LATIN1:
      for (size_t i = 0; i < n; ++i) put(p[i], i);
      break;
    case TEXT_ENC_OEM:
    case TEXT_ENC_ANSI: {
      const SingleByteTable& table = GetTable(encoding == TEXT_ENC_OEM);
      for (size_t i = 0; i < n; ++i) put(table.chars[p[i]], i);
      break;
    }
    default: {
      size_t i = 0;
      while (i < n) {
        wchar_t c;
        const int len = Utf8SequenceLength(p + i, n - i, &c);
        // Steps one byte at a time over anything malformed, so each bad byte gets its own U+FFFD.
        // A character cut off at the end, such as E2 82, becomes two of them.
        if (len <= 0) {
          put(kReplacement, i);
          ++i;
        } else {
          put(c, i);
          i += static_cast<size_t>(len);
        }
      }
      break;
    }
  }
  if (offsets) offsets->push_back(static_cast<uint32_t>(n));
}

// Returns false as soon as one character has no form in the encoding; the bytes may then hold the
// part before it and must not be used.
bool EncodeTextBytes(int encoding, const std::wstring& text, std::string& bytes) {
  bytes.clear();
  switch (encoding) {
    case TEXT_ENC_UTF16LE:
    case TEXT_ENC_UTF16BE: {
      const bool big = encoding == TEXT_ENC_UTF16BE;
      auto unit = [&](uint32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes.push_back(big ? hi : lo);
        bytes.push_back(big ? lo : hi);
      };
      for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
          // The reverse of the decoder's sum: 0x1F600 less 0x10000 is 0xF600, whose upper bits
          // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
          unit(0xD800 + ((c - 0x10000) >> 10));
          unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
          unit(c);
        }
      }
      return true;
    }
    case TEXT_ENC_LATIN1:
      for (wchar_t c : text) {
        // Latin-1 bytes equal the first 256 code points, so the check of the range is the whole
        // conversion.
        if (static_cast<uint32_t>(c) > 0xFF) return false;
        bytes.push_back(static_cast<char>(c));
      }
      return true;
    case TEXT_ENC_OEM:
    case TEXT_ENC_ANSI: {
      const SingleByteTable& table = GetTable(encoding == TEXT_ENC_OEM);
      for (wchar_t c : text) {
        int found = -1;
        // Looks the character up backwards; if two bytes stand for the same one, the lower byte is
        // used. U+FFFD marks bytes the page lacks, so it must not count as a match or it would be
        // encoded as one of them.
        for (int b = 0; b < 256 && found < 0; ++b)
          if (table.chars[b] == c && c != kReplacement) found = b;
        if (found < 0) return false;
        bytes.push_back(static_cast<char>(found));
      }
      return true;
    }
    default: {
      const wxString wide(text);
      const wxScopedCharBuffer utf8 = wide.utf8_str();
      // An empty result for text that is not empty means that the conversion failed.
      if (!text.empty() && utf8.length() == 0) return false;
      bytes.assign(utf8.data(), utf8.length());
      return true;
    }
  }
}

CTextSource::CTextSource(std::unique_ptr<wxInputStream> stream, const wxString& name)
    : m_stream(std::move(stream)), m_blocks(kBlockCount) {
  if (m_stream) {
    // A stream that cannot tell its length reports a negative one and is shown as an empty
    // document.
    const wxFileOffset length = m_stream->GetLength();
    m_size = length > 0 ? length : 0;
  }
  m_originalSize = m_size;
  // The whole file starts as one piece; an empty file has none.
  if (m_size > 0) m_pieces.push_back(Piece{0, m_size, false});
  // PieceAt leaves the last entry out of its search, so with this single one it answers piece 0.
  m_pieceStarts.push_back(0);
  // Read works through the size and the pieces, so the sample can only be taken once these are
  // set.
  std::vector<unsigned char> sample(std::min<int64_t>(m_size, kSampleLimit));
  const size_t got = Read(0, sample.data(), sample.size());
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  wxString extension;
  // The dot must come after the last slash: "a.d/x.html" gives html, "a.d/readme" gives no
  // extension.
  if (dot != wxString::npos && (slash == wxString::npos || dot > slash))
    extension = name.substr(dot + 1);
  const TextEncodingGuess guess = DetectTextEncoding(sample.data(), got, extension);
  m_encoding = m_detectedEncoding = guess.encoding;
  m_markLength = m_detectedMarkLength = guess.markLength;
  m_declared = guess.declared;
}

CTextSource::~CTextSource() = default;

void CTextSource::SetEncoding(int encoding) {
  // An unknown number leaves everything as it was. A valid one changes only how the bytes are
  // read; none of them is converted.
  if (encoding < 0 || encoding >= TEXT_ENC_COUNT) return;
  m_encoding = encoding;
  // The detected mark is skipped only while the encoding it stands for is
  // shown.
  m_markLength = encoding == m_detectedEncoding ? m_detectedMarkLength : 0;
}

std::unique_ptr<wxInputStream> CTextSource::DetachStream() {
  // Marks the cached blocks as empty, so that bytes of a stream that is gone are no longer served.
  for (Block& block : m_blocks) block.index = -1;
  return std::move(m_stream);
}

size_t CTextSource::GetCacheBytes() const {
  size_t total = 0;
  // Counts what is allocated, not what is in use, because a block keeps its buffer when it is
  // emptied.
  for (const Block& block : m_blocks) total += block.bytes.capacity();
  return total;
}

// Offsets here are those of the stream, not of the edited document; ReadPieces translates between
// them.
size_t CTextSource::ReadOriginal(int64_t offset, void* buffer, size_t n) {
  if (!m_stream || offset < 0 || offset >= m_originalSize) return 0;
  n = static_cast<size_t>(std::min<int64_t>(n, m_originalSize - offset));
  // The error is remembered in the object, as the count alone looks like an end of data. WriteTo
  // checks it before it reports success.
  if (m_stream->SeekI(offset) == wxInvalidOffset) {
    m_readError = true;
    return 0;
  }
  size_t done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  // A stream may deliver less than asked for, so it is read until the request is met or nothing
  // more comes.
  while (done < n) {
    m_stream->Read(out + done, n - done);
    const size_t got = m_stream->LastRead();
    if (got == 0) {
      if (m_stream->GetLastError() == wxSTREAM_READ_ERROR) m_readError = true;
      break;
    }
    done += got;
  }
  // Reaching the end is normal here; the state is cleared so that it does not hinder the next
  // read.
  if (m_stream->GetLastError() == wxSTREAM_EOF) m_stream->Reset();
  return done;
}

CTextSource::Block* CTextSource::GetBlock(int64_t index) {
  // Returns the cached block or loads it into the slot that was used longest ago. The pointer
  // holds only until a later call takes that slot for another block.
  Block* oldest = &m_blocks[0];
  for (Block& block : m_blocks) {
    if (block.index == index) {
      block.used = ++m_clock;
      return &block;
    }
    if (block.used < oldest->used) oldest = &block;
  }
  oldest->bytes.resize(kBlockSize);
  // The length is shorter than a block at the end of the file or after a failed read, so callers
  // must go by it and not by the size of the buffer.
  oldest->length = ReadOriginal(index * int64_t(kBlockSize), oldest->bytes.data(), kBlockSize);
  oldest->index = index;
  oldest->used = ++m_clock;
  return oldest;
}

size_t CTextSource::ReadOriginalCached(int64_t offset, void* buffer, size_t n) {
  if (offset < 0 || offset >= m_originalSize) return 0;
  n = static_cast<size_t>(std::min<int64_t>(n, m_originalSize - offset));
  size_t done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < n) {
    const int64_t at = offset + static_cast<int64_t>(done);
    Block* block = GetBlock(at / int64_t(kBlockSize));
    // Offset 70000 lies in block 1 at 70000 - 65536 = 4464.
    const size_t inBlock = static_cast<size_t>(at % int64_t(kBlockSize));
    // The block has no bytes at this place, so the read ends with what was copied so far.
    if (inBlock >= block->length) break;
    const size_t take = std::min(n - done, block->length - inBlock);
    memcpy(out + done, block->bytes.data() + inBlock, take);
    done += take;
  }
  return done;
}

// A whole unit must be readable at p, and p must lie on the unit grid, or the halves of two
// characters could pass for a feed.
bool CTextSource::IsLineFeedAt(const unsigned char* p) const {
  switch (m_encoding) {
    case TEXT_ENC_UTF16LE: return p[0] == '\n' && p[1] == 0;
    case TEXT_ENC_UTF16BE: return p[0] == 0 && p[1] == '\n';
    default: return p[0] == '\n';
  }
}

int64_t CTextSource::AlignToChar(int64_t offset) {
  const int64_t start = GetTextStart();
  if (offset <= start) return start;
  if (offset >= m_size) return m_size;
  const int unit = GetUnit();
  // The grid begins behind the mark: with a start of 2, offset 7 is 5 bytes in and moves back to
  // 6.
  offset -= (offset - start) % unit;
  if (m_encoding == TEXT_ENC_UTF8) {
    // The offset lies inside a character only when a lead byte up to three
    // bytes before it starts a valid sequence that reaches past it. A stray
    // continuation byte is a character of its own (the decoder shows it as
    // one U+FFFD), so stepping back over every continuation byte would cross
    // a line feed into the line before.
    const int64_t from = std::max(start, offset - 3);
    // Up to three bytes before the offset and four from it on, enough for a four-byte character
    // from any of the possible leads.
    unsigned char bytes[7];
    const size_t got = Read(from, bytes, static_cast<size_t>(offset - from) + 4);
    for (int64_t lead = from; lead < offset; ++lead) {
      const size_t i = static_cast<size_t>(lead - from);
      if (i >= got) break;
      wchar_t c;
      const int len = Utf8SequenceLength(bytes + i, got - i, &c);
      // For E2 82 AC at offsets 10 to 12 and an offset of 12, the lead at 10 has length 3 and
      // reaches 13, so 10 is returned. An offset of 13 is not reached and stays.
      if (len > 1 && lead + len > offset) return lead;
    }
  }
  return offset;
}

// Returns the start of the next line, or of the next piece of a line longer than kMaxLineBytes.
// `contentEnd` gets the end without the line end: "ab\r\n" at 0 gives 2 and returns 4. The start
// must lie on the unit grid.
int64_t CTextSource::NextLine(int64_t start, int64_t* contentEnd) {
  const int unit = GetUnit();
  start = std::max(start, GetTextStart());
  const int64_t limit = std::min(m_size, start + kMaxLineBytes);
  unsigned char buffer[4096];
  int64_t at = start;
  while (at < limit) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(sizeof buffer, limit - at));
    const size_t got = Read(at, buffer, want);
    if (got < static_cast<size_t>(unit)) break;
    for (size_t i = 0; i + unit <= got; i += unit) {
      if (!IsLineFeedAt(buffer + i)) continue;
      const int64_t feed = at + static_cast<int64_t>(i);
      if (contentEnd) {
        *contentEnd = feed;
        // A carriage return before the line feed is part of the line end.
        unsigned char before[2];
        // Read again instead of taken from the buffer, because the carriage return may have been
        // the last unit of the piece before. The test against start keeps it within this line.
        if (feed - unit >= start && Read(feed - unit, before, unit) == size_t(unit)) {
          const bool cr =
              unit == 1 ? before[0] == '\r'
                        : (m_encoding == TEXT_ENC_UTF16LE ? (before[0] == '\r' && before[1] == 0)
                                                          : (before[0] == 0 && before[1] == '\r'));
          if (cr) *contentEnd = feed - unit;
        }
      }
      return feed + unit;
    }
    // Advances by whole units only, so an odd byte at the end of a read is read again with its
    // other half.
    at += static_cast<int64_t>(got - got % unit);
  }
  // No feed up to the end of the document: the last line ends there.
  if (limit >= m_size) {
    if (contentEnd) *contentEnd = m_size;
    return m_size;
  }
  // A long line goes on in the next piece, cut at a character's start.
  int64_t cut = AlignToChar(limit);
  // Alignment must not bring the cut back to the start, or a caller walking from line to line
  // would stay in place.
  if (cut <= start) cut = limit;
  if (contentEnd) *contentEnd = cut;
  return cut;
}

// Returns the last line feed in [limit, before), or -1 when there is none.
int64_t CTextSource::FindLineFeedBackwards(int64_t before, int64_t limit) {
  const int unit = GetUnit();
  const int64_t start = GetTextStart();
  limit = std::max(limit, start);
  int64_t end = std::min(before, m_size);  // the feed must start before `end`
  // Cache blocks hold the stream's bytes, and their offsets equal the document's only while
  // nothing is edited.
  if (unit == 1 && !IsEdited()) {
    // Whole cache blocks at a time, searched from their end.
    while (end > limit) {
      // `end` is exclusive, so the block is that of the byte before it: an end of 65536 belongs to
      // block 0.
      const int64_t index = (end - 1) / int64_t(kBlockSize);
      const Block* block = GetBlock(index);
      const int64_t blockStart = index * int64_t(kBlockSize);
      const int64_t from = std::max(limit, blockStart);
      const int64_t to = std::min(end, blockStart + int64_t(block->length));
      if (to <= from) break;
      const unsigned char* first = block->bytes.data() + (from - blockStart);
      const void* found = memrchr(first, '\n', static_cast<size_t>(to - from));
      if (found) return from + (static_cast<const unsigned char*>(found) - first);
      end = from;
    }
    return -1;
  }
  // Two-byte units: pieces on the unit grid, read through the cache.
  std::vector<unsigned char> buffer(kBlockSize);
  // Edited text in a one-byte encoding comes here too, since only Read takes the pieces into
  // account.
  while (end > limit) {
    int64_t from = std::max(limit, end - static_cast<int64_t>(kBlockSize));
    const int64_t misaligned = (from - start) % unit;
    // Rounds up to the next unit: with a start of 2, offset 5 becomes 6.
    if (misaligned) from += unit - misaligned;
    if (from >= end) break;
    const size_t got = Read(from, buffer.data(), static_cast<size_t>(end - from));
    for (int64_t i = static_cast<int64_t>(got) - unit; i >= 0; i -= unit) {
      if ((from + i - start) % unit) continue;
      if (IsLineFeedAt(buffer.data() + i)) return from + i;
    }
    if (got == 0) break;
    end = from;
  }
  return -1;
}

int64_t CTextSource::LineStartOf(int64_t offset) {
  const int64_t start = GetTextStart();
  offset = std::min(offset, m_size);
  if (offset <= start) return start;
  offset = AlignToChar(offset);
  // The real start of the line: a line feed within a few pieces, else the
  // offset's own piece of the long line (approximately).
  const int64_t window = 16 * kMaxLineBytes;
  const int64_t feed = FindLineFeedBackwards(offset, offset - window);
  int64_t lineStart;
  // A feed gives the true start of the line. Without one, a window that reaches back to the text's
  // start means that the line begins there; otherwise the answer is only a place less than one
  // piece's length back.
  if (feed >= 0)
    lineStart = feed + GetUnit();
  else if (offset - window <= start)
    lineStart = start;
  else
    return AlignToChar(offset - kMaxLineBytes + 1);
  // Walk the pieces of a long line to the one that holds the offset.
  while (true) {
    const int64_t next = NextLine(lineStart);
    // The piece that ends past the offset holds it. The other two tests end the walk at the last
    // line and when NextLine makes no headway. For "ab\n" and offset 3 the result is 3, the empty
    // line after the feed.
    if (next > offset || next >= m_size || next <= lineStart) return lineStart;
    lineStart = next;
  }
}

int64_t CTextSource::PrevLine(int64_t start) {
  const int64_t textStart = GetTextStart();
  if (start <= textStart) return textStart;
  // One unit before a line's start is the feed that ended the line above, and the search for feeds
  // looks only before it. In "a\nb" the start 2 leads to offset 1 and from there to 0.
  return LineStartOf(start - GetUnit());
}

void CTextSource::Decode(int64_t from, int64_t to, std::wstring& text,
                         std::vector<uint32_t>* offsets) {
  text.clear();
  // An empty range still gets the one closing entry that the offsets end with.
  if (offsets) offsets->assign(1, 0);
  if (to <= from) return;
  std::vector<unsigned char> bytes(static_cast<size_t>(to - from));
  const size_t got = Read(from, bytes.data(), bytes.size());
  DecodeTextBytes(m_encoding, bytes.data(), got, text, offsets);
}

// ---- edits --------------------------------------------------------------------

size_t CTextSource::PieceAt(int64_t offset) const {
  // The last piece that starts at or before the offset.
  auto it = std::upper_bound(m_pieceStarts.begin(), m_pieceStarts.end() - 1, offset);
  // The search finds the first piece that starts after the offset; the one before it holds the
  // offset. With starts 0, 10, 15 and offset 12 that is index 2 - 1 = 1. The maximum covers a list
  // without pieces.
  return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - m_pieceStarts.begin()) - 1));
}

size_t CTextSource::ReadPieces(int64_t offset, void* buffer, size_t n, bool cached) {
  if (offset < 0 || offset >= m_size) return 0;
  n = static_cast<size_t>(std::min<int64_t>(n, m_size - offset));
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  // A request may run across several pieces; `done` moves the position on from one to the next.
  for (size_t i = PieceAt(offset); i < m_pieces.size() && done < n; ++i) {
    const Piece& piece = m_pieces[i];
    const int64_t at = offset + static_cast<int64_t>(done);
    const int64_t within = at - m_pieceStarts[i];
    if (within < 0 || within >= piece.length) continue;
    const size_t take = static_cast<size_t>(std::min<int64_t>(piece.length - within, n - done));
    size_t got;
    if (piece.added) {
      // Added bytes are in memory already, so both kinds of read copy them directly.
      memcpy(out + done, m_added.data() + piece.from + within, take);
      got = take;
    } else {
      got = cached ? ReadOriginalCached(piece.from + within, out + done, take)
                   : ReadOriginal(piece.from + within, out + done, take);
    }
    done += got;
    // Going on after a short read would put the next piece's bytes in the wrong place; the result
    // is an unbroken run from the offset.
    if (got < take) break;
  }
  return done;
}

size_t CTextSource::Read(int64_t offset, void* buffer, size_t n) {
  return ReadPieces(offset, buffer, n, true);
}

// For long runs such as a search or a save, which would otherwise push the blocks in use out of
// the cache.
size_t CTextSource::ReadDirect(int64_t offset, void* buffer, size_t n) {
  return ReadPieces(offset, buffer, n, false);
}

// Replaces [at, at + length) by the given pieces and returns those taken out, which an undo step
// keeps to put them back. Only descriptions of bytes move, so the cost depends on the number of
// pieces and not on the length. The range must lie inside the document.
std::vector<CTextSource::Piece> CTextSource::Splice(int64_t at, int64_t length,
                                                    const std::vector<Piece>& with) {
  std::vector<Piece> before, removed, after;
  int64_t start = 0;
  const int64_t end = at + length;
  for (const Piece& piece : m_pieces) {
    const int64_t pieceEnd = start + piece.length;
    // The part before `at`, the part inside [at, end) and the part after.
    if (start < at) {
      // One piece can fall into all three lists: taking [10, 15) out of a single piece of 100
      // bytes leaves 0 to 10 before, 10 to 15 removed and 15 to 100 after.
      Piece head = piece;
      head.length = std::min(pieceEnd, at) - start;
      before.push_back(head);
    }
    const int64_t inFrom = std::max(start, at), inTo = std::min(pieceEnd, end);
    if (inFrom < inTo)
      removed.push_back(Piece{piece.from + (inFrom - start), inTo - inFrom, piece.added});
    if (pieceEnd > end) {
      const int64_t from = std::max(start, end);
      after.push_back(Piece{piece.from + (from - start), pieceEnd - from, piece.added});
    }
    start = pieceEnd;
  }
  std::vector<Piece> pieces;
  pieces.reserve(before.size() + with.size() + after.size());
  // Neighbouring runs of the same bytes become one piece again, so typing
  // and taking an edit back keep the list short.
  const auto append = [&pieces](const Piece& piece) {
    if (piece.length <= 0) return;
    if (!pieces.empty()) {
      Piece& last = pieces.back();
      // Pieces join only if they come from the same store and follow each other there. Putting 10
      // to 15 back between 0 to 10 and 15 to 100 gives the one piece of 100 bytes again.
      if (last.added == piece.added && last.from + last.length == piece.from) {
        last.length += piece.length;
        return;
      }
    }
    pieces.push_back(piece);
  };
  for (const Piece& piece : before) append(piece);
  for (const Piece& piece : with) append(piece);
  for (const Piece& piece : after) append(piece);
  m_pieces.swap(pieces);
  // The starts follow from the lengths and are built anew; the entry after the last piece is the
  // document's size.
  m_pieceStarts.clear();
  m_pieceStarts.reserve(m_pieces.size() + 1);
  int64_t offset = 0;
  for (const Piece& piece : m_pieces) {
    m_pieceStarts.push_back(offset);
    offset += piece.length;
  }
  m_pieceStarts.push_back(offset);
  m_size = offset;
  ++m_version;
  return removed;
}

void CTextSource::BeginUndoGroup() {
  // Only the outermost of nested groups takes a number, so the inner ones join it. Group 0 means
  // that a step stands alone.
  if (m_groupDepth++ == 0) m_group = m_nextGroup++;
}

void CTextSource::EndUndoGroup() {
  if (m_groupDepth > 0 && --m_groupDepth == 0) m_group = 0;
}

bool CTextSource::ReplaceText(int64_t from, int64_t to, const std::wstring& text, bool typing,
                              int64_t* end) {
  const int64_t start = GetTextStart();
  // Clamping to the text's start keeps the encoding mark out of reach of edits.
  from = std::clamp(from, start, m_size);
  to = std::clamp(to, from, m_size);
  std::string bytes;
  // Encoding comes before any change, so text that the encoding cannot hold leaves the document
  // and the undo steps untouched.
  if (!EncodeTextBytes(m_encoding, text, bytes)) return false;
  // Nothing removed and nothing inserted makes no step, so Undo has no empty one to take back.
  if (from == to && bytes.empty()) {
    if (end) *end = from;
    return true;
  }
  std::vector<Piece> inserted;
  if (!bytes.empty()) {
    // The piece must be made before the bytes are appended, because the old size of the buffer is
    // where they will begin. The buffer only grows, since pieces kept in undo steps point into it.
    inserted.push_back(
        Piece{static_cast<int64_t>(m_added.size()), static_cast<int64_t>(bytes.size()), true});
    m_added += bytes;
  }
  std::vector<Piece> removed = Splice(from, to - from, inserted);
  if (end) *end = from + static_cast<int64_t>(bytes.size());
  // Steps that were taken back cannot be made again after a new edit; a
  // saved state among them can no longer be reached.
  if (m_done < m_steps.size()) {
    // With 5 steps, saved at 5 and 2 taken back, a new edit makes a different fourth step.
    // SIZE_MAX stands for a saved state that no count of steps will equal.
    if (m_savedAt > m_done) m_savedAt = SIZE_MAX;
    m_steps.resize(m_done);
  }
  Step* last = m_steps.empty() ? nullptr : &m_steps.back();
  // Typing right behind the last typed text extends that step, so one Undo takes back the whole
  // run. It starts a new step if the last one is the saved state: extending it would change the
  // text while m_done still equals m_savedAt.
  if (typing && last && last->typing && m_savedAt != m_done && last->group == m_group &&
      from == to && last->at + last->insertedLength == from) {
    for (const Piece& piece : inserted) {
      // Bytes that follow each other in the added buffer just lengthen the last piece, so a typed
      // word remains one piece.
      if (!last->inserted.empty() && last->inserted.back().added &&
          last->inserted.back().from + last->inserted.back().length == piece.from)
        last->inserted.back().length += piece.length;
      else
        last->inserted.push_back(piece);
    }
    last->insertedLength += static_cast<int64_t>(bytes.size());
    return true;
  }
  Step step;
  step.at = from;
  step.removed = std::move(removed);
  // Both lengths are kept because Undo and Redo need to know how much of the document to replace.
  step.removedLength = to - from;
  step.inserted = std::move(inserted);
  step.insertedLength = static_cast<int64_t>(bytes.size());
  step.typing = typing;
  step.group = m_group;
  m_steps.push_back(std::move(step));
  m_done = m_steps.size();
  return true;
}

bool CTextSource::Undo(int64_t* from, int64_t* to) {
  if (!CanUndo()) return false;
  int64_t first = INT64_MAX, last = 0;
  const uint64_t group = m_steps[m_done - 1].group;
  // Takes the steps back newest first, since a step's offset is valid only in the document as it
  // was right after that step. A group goes back as a whole; group 0 ends after one step.
  do {
    const Step& step = m_steps[--m_done];
    Splice(step.at, step.insertedLength, step.removed);
    first = step.at;
    last = step.at + step.removedLength;
  } while (group != 0 && m_done > 0 && m_steps[m_done - 1].group == group);
  // The range is that of the last step taken back, the earliest of its group, and spans the text
  // put back there.
  if (from) *from = first;
  if (to) *to = last;
  return true;
}

bool CTextSource::Redo(int64_t* from, int64_t* to) {
  if (!CanRedo()) return false;
  int64_t first = 0, last = 0;
  const uint64_t group = m_steps[m_done].group;
  // The mirror of Undo: steps run oldest first, and each replaces the removed length by its
  // inserted pieces. The range reported is that of the last one made.
  do {
    const Step& step = m_steps[m_done++];
    Splice(step.at, step.removedLength, step.inserted);
    first = step.at;
    last = step.at + step.insertedLength;
  } while (group != 0 && m_done < m_steps.size() && m_steps[m_done].group == group);
  if (from) *from = first;
  if (to) *to = last;
  return true;
}

bool CTextSource::WriteTo(int fd) {
  // The document's bytes are already in its encoding: the file's own bytes
  // (a mark the file began with, and any byte that is not valid text, go
  // back unchanged) and the edits, encoded when they were made.
  std::vector<unsigned char> buffer(1024 * 1024);
  int64_t at = 0;
  while (at < m_size) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(buffer.size(), m_size - at));
    const size_t got = ReadDirect(at, buffer.data(), want);
    // A short read fails the save, as writing on would leave a file with a part missing.
    if (got != want) return false;
    if (!WriteAll(fd, reinterpret_cast<const char*>(buffer.data()), got)) return false;
    at += static_cast<int64_t>(got);
  }
  // An error noted by an earlier read counts as well, not only one from this loop.
  return !m_readError;
}

bool SaveTextSource(CTextSource& source, const wxString& path, int* error, bool* inPlace) {
  if (inPlace) *inPlace = false;
  const wxScopedCharBuffer name = path.fn_str();
  // A file with other names, a FIFO or a device is written where it lies,
  // while the document still reads its unchanged parts from it: the
  // document then goes to a scratch file first and is copied from there.
  struct stat info;
  // A path that does not exist yet fails stat and takes the direct way.
  const bool willWriteInPlace =
      stat(name.data(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_nlink > 1);
  std::unique_ptr<FILE, int (*)(FILE*)> scratch(nullptr, &fclose);
  if (willWriteInPlace) {
    scratch.reset(tmpfile());
    // The copy must be complete and wound back to its start before the target is opened below,
    // because writing there changes the bytes the document still reads.
    if (!scratch || !source.WriteTo(fileno(scratch.get())) ||
        lseek(fileno(scratch.get()), 0, SEEK_SET) != 0) {
      if (error) *error = errno ? errno : EIO;
      return false;
    }
  }
  vfs_replace replace;
  if (vfs_replace_begin(&replace, name.data(), 0666) != 0) {
    if (error) *error = errno;
    return false;
  }
  // Cleared so that a failure that sets no errno is reported as EIO and not as some older error.
  errno = 0;
  bool ok = true;
  if (scratch) {
    std::vector<char> buffer(1024 * 1024);
    while (ok) {
      const ssize_t got = ::read(fileno(scratch.get()), buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // A count of 0 is the normal end of the scratch file; a negative one is a failure.
        ok = got == 0;
        break;
      }
      ok = WriteAll(replace.fd, buffer.data(), static_cast<size_t>(got));
    }
  } else {
    ok = source.WriteTo(replace.fd);
  }
  // Taken before the finishing call, which may change errno.
  const int writeError = ok ? 0 : (errno ? errno : EIO);
  if (inPlace) *inPlace = replace.in_place;
  // Called after a failed write too, and told of it through `ok`. If it reports failure, the error
  // of the write goes before its own, as the first cause.
  if (vfs_replace_finish(&replace, ok) != 0) {
    if (error) *error = writeError ? writeError : (errno ? errno : EIO);
    return false;
  }
  return true;
}
