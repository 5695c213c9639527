// Toolkit streams over the library's open files: any file of any file
// system (a disk file, a member of a zip inside an image, a file on an FTP
// site) handed to toolkit code as a wxInputStream or wxOutputStream.
//
// Errors are never hidden: a read that fails sets wxSTREAM_READ_ERROR (only a
// clean end is wxSTREAM_EOF), a short write sets wxSTREAM_WRITE_ERROR, and an
// output stream's Close fails when the file could not be completed (the disk
// driver replaces the target only at a successful close), so a writer never
// counts a truncated file as saved.
#pragma once

#include <cstdint>

#include <wx/stream.h>
#include <wx/string.h>

#include "filesystem/vfs_types.h"

// What a stream knows of its file before reading it; times in milliseconds
// since 1970, -1 = unknown.
struct vfs_stream_file_info {
  wxString name;
  int64_t size = -1;
  int64_t created = -1;
  int64_t accessed = -1;
  int64_t modified = -1;
};

// Fills `info` from the open file's stat (either entry layout) and name.
void vfs_stream_file_info_of(vfs_file* file, vfs_stream_file_info* info);

class wxStreamBaseZ {
 public:
  wxStreamBaseZ(vfs_file* file, const vfs_io_callbacks& io);
  wxStreamBaseZ(const wxStreamBaseZ&) = delete;
  wxStreamBaseZ& operator=(const wxStreamBaseZ&) = delete;
  // Closes the file when it is still held.
  virtual ~wxStreamBaseZ();

  vfs_file* file;  // owned
  vfs_io_callbacks io;
  wxString name;
  mutable int64_t size = -1;  // -1 = not known yet
  int64_t created = -1;
  int64_t accessed = -1;
  int64_t modified = -1;

 protected:
  // Closes the file through its own close operation, whose result tells
  // whether the file was completed: true when it was (or none was held).
  bool CloseFile();
  bool HasError() const;
};

class wxInputStreamZ : public wxInputStream, public wxStreamBaseZ {
 public:
  // Takes ownership of the file; info may be null.
  wxInputStreamZ(vfs_file* file, const vfs_io_callbacks& io, const vfs_stream_file_info* info);

  wxFileOffset GetLength() const override;
  bool IsSeekable() const override;

 protected:
  wxFileOffset OnSysSeek(wxFileOffset offset, wxSeekMode mode) override;
  wxFileOffset OnSysTell() const override;
  size_t OnSysRead(void* buffer, size_t n) override;
};

class wxOutputStreamZ : public wxOutputStream, public wxStreamBaseZ {
 public:
  // Takes ownership of the file.
  wxOutputStreamZ(vfs_file* file, const vfs_io_callbacks& io);
  // A stream dropped without Close still closes its file, but only Close
  // can tell whether the file was completed.
  ~wxOutputStreamZ() override;

  // While a file is held and no write failed.
  bool IsOk() const override;
  // Closes the file; false, with wxSTREAM_WRITE_ERROR, when a write failed
  // or the file could not be completed.
  bool Close() override;

 protected:
  size_t OnSysWrite(const void* buffer, size_t n) override;
  wxFileOffset OnSysTell() const override;
};

// Opens `path` of `fs` with the open_file mode bits (1 read, 2 write, 4
// existing, 8 create) and fills the byte-I/O table for it; null when the file
// cannot be opened. With local_copy, a file opened for reading only that
// lives inside an archive is swapped for its extracted copy in the scratch
// sub-folder "fslibov" (closing the copy deletes it); a disk file, or a copy
// that could not be made, keeps the file itself. A file opened for writing
// is never swapped: the writes would go to the copy and be lost with it.
vfs_file* vfs_fs_open_stream_file(vfs_fs* fs, const wchar_t* path, vfs_io_callbacks* io,
                                  vfs_stream_file_info* info, uint32_t mode, bool local_copy);
wxInputStreamZ* vfs_fs_open_input_stream(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                                         bool local_copy);
wxOutputStreamZ* vfs_fs_open_output_stream(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                                           bool local_copy);
