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

  // Up to n bytes of the document at the offset (the file's bytes through
  // the block cache, with the edits laid over them); fewer at the end or
  // when the stream fails.
  size_t Read(int64_t offset, void* buffer, size_t n);
  // The same without the cache, for long runs through the file (search).
  size_t ReadDirect(int64_t offset, void* buffer, size_t n);

  // Editing. The file itself is never changed nor read whole: the document
  // is a list of pieces, each a run of the file's bytes or of the bytes
  // added by edits, so an edit costs what it changes whatever the file's
  // size. Offsets are byte offsets of the document; edits start and end on
  // characters at or after the text start (the mark is never edited).
  // Replaces [from, to) by the text in the document's encoding. false (and
  // nothing changes) when a character of the text has no bytes in it.
  // `typing` joins the edit with the typing just before it into one undo
  // step. *end, when given, receives the offset after the inserted bytes.
  bool ReplaceText(int64_t from, int64_t to, const std::wstring& text, bool typing = false,
                   int64_t* end = nullptr);
  // Edits between these calls form one undo step.
  void BeginUndoGroup();
  void EndUndoGroup();
  bool CanUndo() const { return m_done > 0; }
  bool CanRedo() const { return m_done < m_steps.size(); }
  // Take back or make again the last step; [*from, *to) receives the text it
  // put back (to select it). false when there is nothing to do.
  bool Undo(int64_t* from, int64_t* to);
  bool Redo(int64_t* from, int64_t* to);
  // The document differs from what the file held when it was opened or last
  // saved.
  bool IsModified() const { return m_done != m_savedAt; }
  // The document was saved: it is what the file holds now.
  void MarkSaved() { m_savedAt = m_done; }
  // Any edit was made since the file was opened (the pieces differ from the
  // file).
  bool IsEdited() const {
    return m_pieces.size() != 1 || m_pieces[0].added || m_pieces[0].length != m_originalSize;
  }
  // Bytes added by edits (their text and the undo history stay bounded by
  // what was typed or pasted, not by the file).
  size_t GetAddedBytes() const { return m_added.size(); }
  // Changes with every edit, undo and redo (what was measured of the text
  // before may be kept while it stays).
  uint64_t GetVersion() const { return m_version; }
  // Writes the whole document, the mark included, to the descriptor; false
  // when a read or a write failed.
  bool WriteTo(int fd);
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
  struct Piece {
    int64_t from = 0;  // in the file, or in m_added
    int64_t length = 0;
    bool added = false;
  };
  // One undo step: at `at`, the pieces `removed` were replaced by `inserted`.
  struct Step {
    int64_t at = 0;
    std::vector<Piece> removed, inserted;
    int64_t removedLength = 0, insertedLength = 0;
    bool typing = false;
    uint64_t group = 0;
  };
  // Replaces the `length` bytes at `at` by the pieces; returns the pieces
  // that were there.
  std::vector<Piece> Splice(int64_t at, int64_t length, const std::vector<Piece>& with);
  size_t PieceAt(int64_t offset) const;
  size_t ReadPieces(int64_t offset, void* buffer, size_t n, bool cached);
  size_t ReadOriginalCached(int64_t offset, void* buffer, size_t n);
  size_t ReadOriginal(int64_t offset, void* buffer, size_t n);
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
  int64_t m_size = 0;          // of the document
  int64_t m_originalSize = 0;  // of the file
  std::vector<Piece> m_pieces;
  std::vector<int64_t> m_pieceStarts;  // document offset of each piece, then the size
  std::string m_added;
  std::vector<Step> m_steps;
  size_t m_done = 0;     // steps in effect (the rest can be redone)
  size_t m_savedAt = 0;  // m_done when the file held the document; SIZE_MAX: never again
  int m_groupDepth = 0;
  uint64_t m_version = 0;
  uint64_t m_group = 0, m_nextGroup = 1;
  int m_encoding = TEXT_ENC_UTF8;
  int m_detectedEncoding = TEXT_ENC_UTF8;
  int m_markLength = 0;
  int m_detectedMarkLength = 0;
  bool m_declared = false;
  bool m_readError = false;
  std::vector<Block> m_blocks;
  uint64_t m_clock = 0;
};

// Saves the document to the disk path: the new contents go to a file beside
// it, which takes the old file's place only once it is complete, so a failed
// save leaves the file as it was. *inPlace tells that the file was written
// where it lies (it has other names, or is no regular file): the document's
// unchanged parts then no longer come from the bytes it was opened with.
// false with the system's error number in *error.
bool SaveTextSource(CTextSource& source, const wxString& path, int* error, bool* inPlace);
