/*
 * Bridges toolkit streams to C-style callback tables: small free functions cast the stream
 * argument back to wxInputStream or wxOutputStream and forward to it. The two fill functions reset
 * a table and enter the functions for one direction. The adapter keeps no state, so position and
 * error condition live in the stream itself. A separate query finds the file descriptor behind an
 * input stream.
 */
#include "helpers/streamadaptor.h"

#include <wx/stream.h>
#include <wx/wfstream.h>

#include "filesystem/vfs_wxstream.h"

namespace {

// An origin other than 0, 1 or 2 leaves *mode unset, so callers test the result before seeking.
bool ToSeekMode(int origin, wxSeekMode* mode) {
  switch (origin) {
    case 0: *mode = wxFromStart; return true;
    case 1: *mode = wxFromCurrent; return true;
    case 2: *mode = wxFromEnd; return true;
    default: return false;
  }
}

size_t InputRead(void*, void* stream, void* buffer, size_t count) {
  // The cast from void* adjusts nothing, so the caller must pass a pointer already converted to
  // wxInputStream*. With 100 bytes asked and 40 left the result is 40.
  return static_cast<wxInputStream*>(stream)->Read(buffer, count).LastRead();
}

int64_t InputTell(void*, void* stream) { return static_cast<wxInputStream*>(stream)->TellI(); }

int InputSeek(void*, void* stream, int64_t offset, int origin) {
  wxSeekMode mode;
  if (!ToSeekMode(origin, &mode)) return -1;
  return static_cast<wxInputStream*>(stream)->SeekI(offset, mode) == wxInvalidOffset ? -1 : 0;
}

size_t OutputWrite(void*, void* stream, const void* buffer, size_t count) {
  return static_cast<wxOutputStream*>(stream)->Write(buffer, count).LastWrite();
}

int64_t OutputTell(void*, void* stream) { return static_cast<wxOutputStream*>(stream)->TellO(); }

int OutputSeek(void*, void* stream, int64_t offset, int origin) {
  wxSeekMode mode;
  if (!ToSeekMode(origin, &mode)) return -1;
  return static_cast<wxOutputStream*>(stream)->SeekO(offset, mode) == wxInvalidOffset ? -1 : 0;
}

// A failed read or write, not the clean end of an input: a copy or a
// checksum over the stream must not take a broken file for a whole one.
int InputError(void*, void* stream) {
  return static_cast<wxInputStream*>(stream)->GetLastError() == wxSTREAM_READ_ERROR ? 1 : 0;
}

int OutputError(void*, void* stream) {
  return static_cast<wxOutputStream*>(stream)->GetLastError() == wxSTREAM_WRITE_ERROR ? 1 : 0;
}

int LeaveOpen(void*, void*) { return 0; }

}  // namespace

void FillInputStreamIoCallbacks(vfs_io_callbacks* table) {
  *table = vfs_io_callbacks();
  table->read = InputRead;
  table->tell = InputTell;
  table->seek = InputSeek;
  table->close = LeaveOpen;
  table->error = InputError;
}

void FillOutputStreamIoCallbacks(vfs_io_callbacks* table) {
  *table = vfs_io_callbacks();
  table->write = OutputWrite;
  table->tell = OutputTell;
  table->seek = OutputSeek;
  table->close = LeaveOpen;
  table->error = OutputError;
}

int InputStreamHostDescriptor(wxInputStream& stream) {
  if (auto* file = dynamic_cast<wxInputStreamZ*>(&stream)) {
    vfs_file* f = file->file;
    // A wxInputStreamZ without a file or without this operation gives -1 here; the test below is
    // not tried.
    return f && f->ops->host_descriptor ? f->ops->host_descriptor(f) : -1;
  }
  if (auto* file = dynamic_cast<wxFileInputStream*>(&stream))
    return file->GetFile() && file->GetFile()->IsOpened() ? file->GetFile()->fd() : -1;
  return -1;
}
