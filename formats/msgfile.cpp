/*
 * Reads a message file through the caller's callbacks and shows it as a table of one row. msg_open
 * checks the fixed head and copies the callbacks; after that each msg_get_cell seeks to the record
 * and reads forward from there, so cells can be asked for in any order and no text is cached. The
 * stream stays the caller's, and msg_close hands it back.
 */
#include "formats/msgfile.h"

#include <cstring>
#include <new>

namespace {

const int64_t kRecordOffset = 23;

// A callback may return less than was asked, so this goes on until n bytes are there or a read
// gives 0. A result below n means the data ended.
size_t ReadSome(const vfs_io_callbacks& io, void* stream, void* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const size_t got = io.read(io.opaque, stream, static_cast<char*>(buffer) + done, n - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

struct MsgFile {
  void* stream = nullptr;
  vfs_io_callbacks io{};
};

namespace {

// One string at the current position: into text when given, else skipped.
void ReadString(MsgFile* file, std::u16string* text) {
  if (text) text->clear();
  unsigned char header[8];
  if (ReadSome(file->io, file->stream, header, sizeof header) != sizeof header) return;
  const size_t units = header[7];
  unsigned char bytes[2 * 255];
  if (ReadSome(file->io, file->stream, bytes, 2 * units) != 2 * units) return;
  // A skipped string is read all the same, which leaves the stream at the header of the next one.
  if (!text) return;
  for (size_t i = 0; i < units; ++i)
    *text += static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

}  // namespace

MsgFile* msg_open(void* stream, const vfs_io_callbacks* io) {
  if (!io || !io->read || !io->seek || io->seek(io->opaque, stream, 0, 0) != 0) return nullptr;
  unsigned char head[kRecordOffset];
  if (ReadSome(*io, stream, head, sizeof head) != sizeof head) return nullptr;
  if (memcmp(head + 13, "CMessage", 8) != 0) return nullptr;
  auto* file = new (std::nothrow) MsgFile;
  if (!file) return nullptr;
  file->stream = stream;
  file->io = *io;
  return file;
}

void* msg_close(MsgFile* file) {
  if (!file) return nullptr;
  void* stream = file->stream;
  delete file;
  return stream;
}

unsigned msg_column_count() { return 3; }

const char* msg_column_name(unsigned column) {
  static const char* const names[] = {"Sender", "Time", "Text"};
  return column < 3 ? names[column] : nullptr;
}

unsigned msg_row_count(const MsgFile*) { return 1; }

bool msg_get_cell(MsgFile* file, unsigned row, unsigned column, std::u16string* text) {
  text->clear();
  if (row >= 1 || column > 2) return false;
  // False is kept for a cell out of range; a failed seek gives an empty cell.
  if (file->io.seek(file->io.opaque, file->stream, kRecordOffset, 0) != 0) return true;
  // The text comes first, then the sender.
  ReadString(file, column == 2 ? text : nullptr);
  // The time column passes null here, so its text stays empty.
  if (column != 2) ReadString(file, column == 0 ? text : nullptr);
  return true;
}
