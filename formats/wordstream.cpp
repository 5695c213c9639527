/*
 * Presents the text range of a Word document's stream as a stream of its own, through a table of
 * read, tell and seek callbacks. OpenWordTextStream finds the range in the document's header and
 * makes a reader whose logical positions start at 0 and may count two mark bytes put before the
 * text. Seeking only changes that logical position; a read that reaches the text first moves the
 * underlying stream to match. OpenWordDocumentText stacks the reader on a stream of a compound
 * file and hands out a wxInputStream that owns all three.
 */
#include "formats/wordstream.h"

#include <algorithm>
#include <cstring>

#include <wx/stream.h>

#include "archive/ole_read.h"
#include "filesystem/vfs_bytes.h"

// `start` and `length` are in bytes of the underlying stream and leave the mark out; `position` is
// logical and counts it. With prefix 2, start 1536 and length 100, logical 0 and 1 are the mark, 2
// is the byte at 1536 and the end is 102. `file` is borrowed, never closed here.
struct word_text_stream {
  void* file;
  vfs_io_callbacks io;
  int64_t start;
  int64_t length;
  int64_t position;
  int prefix;  // 2 when the text is presented after FF FE, else 0
};

namespace {

const unsigned char kMark[2] = {0xFF, 0xFE};

int64_t Presented(const word_text_stream* s) { return s->prefix + s->length; }

// Puts the underlying stream where the logical position's text byte lies.
int SyncUnderlying(word_text_stream* s) {
  // A position inside the mark maps to the first text byte, and one past the end is held at the
  // end of the text.
  const int64_t textOffset = std::max<int64_t>(0, s->position - s->prefix);
  return s->io.seek(s->io.opaque, s->file, s->start + std::min(textOffset, s->length), 0);
}

size_t WordRead(void*, void* stream, void* buffer, size_t count) {
  auto* s = static_cast<word_text_stream*>(stream);
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  // A read may begin in the mark and run on into the text: at position 1 with prefix 2, a count of
  // 10 gives FE and then up to nine text bytes.
  while (done < count && s->position < s->prefix) {
    out[done++] = kMark[s->position];
    ++s->position;
  }
  if (done == count || s->position >= Presented(s)) return done;
  if (SyncUnderlying(s) != 0) return done;
  const int64_t left = Presented(s) - s->position;
  const size_t want = static_cast<size_t>(std::min<int64_t>(left, count - done));
  const size_t got = s->io.read(s->io.opaque, s->file, out + done, want);
  // A failure is reported as a short count, so the mark bytes already copied are not lost; the
  // position moves only by what arrived.
  if (got == static_cast<size_t>(-1)) return done;
  s->position += static_cast<int64_t>(got);
  return done + got;
}

int64_t WordTell(void*, void* stream) { return static_cast<word_text_stream*>(stream)->position; }

// Every origin is mapped to a logical position first, so that the
// underlying stream always follows it (the prefix included).
int WordSeek(void*, void* stream, int64_t offset, int origin) {
  auto* s = static_cast<word_text_stream*>(stream);
  int64_t target;
  if (origin == 0)
    target = offset;
  else if (origin == 1)
    target = s->position + offset;
  else if (origin == 2)
    target = Presented(s) + offset;
  else
    return -1;
  if (target < 0) return -1;
  // A target past the end is accepted, and reads there return 0.
  s->position = target;
  return 0;
}

// A wxInputStream over the reader, owning the compound file, its stream and
// the reader.
class WordTextInputStream : public wxInputStream {
 public:
  WordTextInputStream(ole_file* file, ole_stream* stream, word_text_stream* reader,
                      const vfs_io_callbacks& table)
      : m_file(file), m_stream(stream), m_reader(reader), m_table(table) {}
  ~WordTextInputStream() override {
    // The reader uses the stream and the stream lies in the file, so they are released in that
    // order.
    CloseWordTextStream(&m_reader);
    ole_stream_close(&m_stream);
    ole_close(&m_file);
  }
  wxFileOffset GetLength() const override { return WordTextStreamLength(m_reader); }
  bool IsSeekable() const override { return true; }

 protected:
  size_t OnSysRead(void* buffer, size_t size) override {
    const size_t got = m_table.read(nullptr, m_reader, buffer, size);
    // A failed read of the text also arrives here as 0 and so ends the stream like a true end.
    if (got == 0 && size > 0) m_lasterror = wxSTREAM_EOF;
    return got;
  }
  wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override {
    const int origin = mode == wxFromStart ? 0 : mode == wxFromCurrent ? 1 : 2;
    if (m_table.seek(nullptr, m_reader, pos, origin) != 0) return wxInvalidOffset;
    return m_table.tell(nullptr, m_reader);
  }
  wxFileOffset OnSysTell() const override { return m_table.tell(nullptr, m_reader); }

 private:
  ole_file* m_file;
  ole_stream* m_stream;
  word_text_stream* m_reader;
  // A copy, since the table filled in by OpenWordDocumentText is local to it.
  vfs_io_callbacks m_table;
};

size_t OleRead(void*, void* stream, void* buffer, size_t count) {
  // A negative result becomes the size_t of -1 that the reader tests for.
  const long got = ole_stream_read(static_cast<ole_stream*>(stream), buffer, count);
  return got < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(got);
}
int64_t OleTell(void*, void* stream) {
  return static_cast<int64_t>(ole_stream_tell(static_cast<ole_stream*>(stream)));
}
int OleSeek(void*, void* stream, int64_t offset, int origin) {
  return ole_stream_seek(static_cast<ole_stream*>(stream), offset, origin);
}

}  // namespace

word_text_stream* OpenWordTextStream(void* file, const vfs_io_callbacks* io,
                                     vfs_io_callbacks* table) {
  if (!io || !io->read || !io->seek || !table) return nullptr;
  unsigned char header[400];
  if (io->seek(io->opaque, file, 0, 0) != 0) return nullptr;
  size_t have = 0;
  // A read may return less than asked, so it is repeated until the header is whole; an end or an
  // error leaves it short and the stream is refused.
  while (have < sizeof header) {
    const size_t got = io->read(io->opaque, file, header + have, sizeof header - have);
    if (got == 0 || got == static_cast<size_t>(-1)) break;
    have += got;
  }
  if (have < sizeof header) return nullptr;
  // The header's fields: its kind, its version and the text's range, whose
  // offsets are signed.
  uint16_t ident = 0, version = 0;
  uint32_t first = 0, limit = 0;
  vfs_get_u16le(header, sizeof header, 0, &ident);
  vfs_get_u16le(header, sizeof header, 2, &version);
  vfs_get_u32le(header, sizeof header, 24, &first);
  vfs_get_u32le(header, sizeof header, 28, &limit);
  // Through int32_t, FFFFFFFF becomes -1 rather than 4294967295, and the range test below refuses
  // it.
  const int64_t textStart = static_cast<int32_t>(first);
  const int64_t textEnd = static_cast<int32_t>(limit);
  int64_t start;
  int prefix = 0;
  if (ident == 0xA5DB || ident == 0xA5DC) {
    start = textStart;
  } else if (ident == 0xA5EC) {
    if (version == 193) {
      start = textStart + 512;
    } else {
      start = textStart;
      prefix = 2;
    }
  } else {
    return nullptr;
  }
  // A range that is empty, reversed or starts at 0 names no text.
  if (start <= 0 || textEnd <= start) return nullptr;
  int64_t length = textEnd - start;
  // Never past the end of the stream the range lies in.
  if (io->seek(io->opaque, file, 0, 2) == 0 && io->tell) {
    const int64_t size = io->tell(io->opaque, file);
    if (size >= 0) {
      // With a size of 2000, a range from 1536 to 4000 is cut from 2464 bytes to 464.
      if (start >= size) return nullptr;
      length = std::min(length, size - start);
    }
  }
  // The callbacks are copied, so the caller's `io` may go away, but `file` must outlive the
  // reader.
  auto* reader = new word_text_stream{file, *io, start, length, 0, prefix};
  memset(table, 0, sizeof *table);
  table->read = WordRead;
  table->tell = WordTell;
  table->seek = WordSeek;
  return reader;
}

// Gives the underlying stream back for the caller to close. The caller's pointer is nulled, so a
// second call does nothing and returns null.
void* CloseWordTextStream(word_text_stream** reader) {
  if (!reader || !*reader) return nullptr;
  void* file = (*reader)->file;
  delete *reader;
  *reader = nullptr;
  return file;
}

int64_t WordTextStreamLength(const word_text_stream* reader) {
  return reader ? Presented(reader) : 0;
}

std::unique_ptr<wxInputStream> OpenWordDocumentText(const wxString& nativePath) {
  ole_file* file = ole_open_path(nativePath.fn_str());
  if (!file) return nullptr;
  ole_stream* stream = ole_stream_open(file, "WordDocument");
  if (!stream) {
    ole_close(&file);
    return nullptr;
  }
  vfs_io_callbacks io{};
  io.read = OleRead;
  io.tell = OleTell;
  io.seek = OleSeek;
  vfs_io_callbacks table{};
  word_text_stream* reader = OpenWordTextStream(stream, &io, &table);
  // A refused stream was not taken over, so both it and the file are closed here.
  if (!reader) {
    ole_stream_close(&stream);
    ole_close(&file);
    return nullptr;
  }
  return std::unique_ptr<wxInputStream>(new WordTextInputStream(file, stream, reader, table));
}
