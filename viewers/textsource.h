// The text viewer's window onto a file: the file is never read whole. Bytes
// come through a small cache of blocks, lines are found by scanning from a
// known line start, and only what is shown or searched is decoded. A file of
// any size opens at once and memory stays bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class wxInputStream;

// The encodings the viewer shows. The first four are the program's encoding
// table (UTF-8, "Unicode" = UTF-16LE, ISO-8859-1, the OEM code page); ANSI is
// the ANSI code page setting, UTF-16BE the other byte order.
enum TextEncoding {
  TEXT_ENC_UTF8 = 0,
  TEXT_ENC_UTF16LE = 1,
  TEXT_ENC_LATIN1 = 2,
  TEXT_ENC_OEM = 3,
  TEXT_ENC_ANSI = 4,
  TEXT_ENC_UTF16BE = 5,
  TEXT_ENC_COUNT = 6
};

// "UTF-8", "Unicode", "ISO-8859-1", "OEM", "ANSI", "UTF-16BE".
wxString GetTextEncodingName(int encoding);
// Bytes per code unit: 2 for the UTF-16 encodings, else 1.
int GetTextEncodingUnit(int encoding);

// What the first bytes of a file tell of its encoding.
struct TextEncodingGuess {
  int encoding = TEXT_ENC_UTF8;
  // Bytes of the byte-order mark at the start (0 without one).
  int markLength = 0;
  // The encoding came from a declaration ("charset=" of an html file, the
  // "encoding=" of an XML declaration).
  bool declared = false;
};

// Decides the encoding from the file's first bytes (a sample of any length;
// more than 64 KiB is not looked at) and its extension: a byte-order mark, a
// declaration of one of the table's encodings on the first line (html files,
// xml files and files that begin with an XML declaration), the pattern of
// zero bytes of UTF-16 without a mark, valid UTF-8, else the ANSI code page.
TextEncodingGuess DetectTextEncoding(const unsigned char* bytes, size_t length,
                                     const wxString& extension);

// Decodes bytes; every byte that is not part of a valid character becomes one
// U+FFFD, so nothing is dropped. offsets, when given, receives the byte offset
// of each character and, last, the length (one more entry than characters).
void DecodeTextBytes(int encoding, const unsigned char* bytes, size_t length, std::wstring& text,
                     std::vector<uint32_t>* offsets);
// The bytes of a text in the encoding; false when a character has none.
bool EncodeTextBytes(int encoding, const std::wstring& text, std::string& bytes);

class CTextSource {
 public:
  // Lines longer than this are shown as several lines of at most this many
  // bytes, so that one line never has to be held whole.
  static constexpr int64_t kMaxLineBytes = 64 * 1024;

  // Takes the stream (seekable); the encoding is detected from its start
  // and the extension of the name.
  CTextSource(std::unique_ptr<wxInputStream> stream, const wxString& name);
  ~CTextSource();
  CTextSource(const CTextSource&) = delete;
  CTextSource& operator=(const CTextSource&) = delete;

  int64_t GetSize() const { return m_size; }
  int GetEncoding() const { return m_encoding; }
  int GetMarkLength() const { return m_markLength; }
  bool IsDeclared() const { return m_declared; }
  // Shows the file in another encoding; a mark that does not belong to it
  // is shown as text.
  void SetEncoding(int encoding);
  int GetUnit() const { return GetTextEncodingUnit(m_encoding); }
  // The first offset of the text (after the mark).
  int64_t GetTextStart() const { return m_markLength; }

  // Up to n bytes at the offset through the block cache; fewer at the end or
  // when the stream fails.
  size_t Read(int64_t offset, void* buffer, size_t n);
  // The same without the cache, for long runs through the file (search).
  size_t ReadDirect(int64_t offset, void* buffer, size_t n);
  // True once a read of the stream failed.
  bool HasReadError() const { return m_readError; }

  // Lines: a line starts at the text start or after a line feed (of the
  // encoding's unit width) and holds at most kMaxLineBytes bytes.
  // The start of the next line after the line at `start`; the size at the end.
  // contentEnd, when given, receives where the line's text ends (before its
  // CR LF or LF).
  int64_t NextLine(int64_t start, int64_t* contentEnd = nullptr);
  // The start of the line before the line at `start` (the text start stays).
  int64_t PrevLine(int64_t start);
  // The start of the line that holds the offset.
  int64_t LineStartOf(int64_t offset);
  // Moves an offset down to the start of the character it lies in.
  int64_t AlignToChar(int64_t offset);

  // Decodes the bytes [from, to); offsets are relative to `from`.
  void Decode(int64_t from, int64_t to, std::wstring& text, std::vector<uint32_t>* offsets);

  wxInputStream* GetStream() const { return m_stream.get(); }
  // Hands the stream over; the source reads nothing afterwards.
  std::unique_ptr<wxInputStream> DetachStream();
  // Bytes held by the cache (at most a few blocks, whatever the file size).
  size_t GetCacheBytes() const;

 private:
  struct Block {
    int64_t index = -1;
    uint64_t used = 0;
    size_t length = 0;
    std::vector<unsigned char> bytes;
  };
  Block* GetBlock(int64_t index);
  bool IsLineFeedAt(const unsigned char* p) const;
  // The last line feed that starts before `before` and at or after `limit`;
  // -1 when none.
  int64_t FindLineFeedBackwards(int64_t before, int64_t limit);

  std::unique_ptr<wxInputStream> m_stream;
  int64_t m_size = 0;
  int m_encoding = TEXT_ENC_UTF8;
  int m_detectedEncoding = TEXT_ENC_UTF8;
  int m_markLength = 0;
  int m_detectedMarkLength = 0;
  bool m_declared = false;
  bool m_readError = false;
  std::vector<Block> m_blocks;
  uint64_t m_clock = 0;
};
