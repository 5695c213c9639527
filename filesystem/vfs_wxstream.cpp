/*
 * Adapts open files of the virtual file system to the toolkit's stream classes. The open functions
 * at the end get a file from the driver, may swap it for a local copy, fill a byte-I/O table for
 * it and hand both to a stream, which then owns the file. Reads, writes, seeks and positions go
 * through that table, while closing goes through the file's own operation. A null `file` marks a
 * closed stream, so the methods test it before they use the table.
 */
#include "filesystem/vfs_wxstream.h"

#include <vector>

#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_io.h"

namespace {

// Entries keep 0 where a file system has no time.
int64_t milliseconds(vfs_time seconds) {
  // 90 seconds become 90000; a stamp of exactly 0 cannot be told from a missing one and gives -1.
  return seconds ? static_cast<int64_t>(seconds) * 1000 : -1;
}

}  // namespace

void vfs_stream_file_info_of(vfs_file* file, vfs_stream_file_info* info) {
  *info = vfs_stream_file_info();
  if (!file) return;
  std::vector<wchar_t> name(VFS_MAX_PATH);
  if (file->ops->get_name && file->ops->get_name(file, name.data(), name.size()) > 0)
    info->name = wxString(name.data());
  vfs_entry entry{};
  // When stat fails, a name found above stays, while size and times keep their -1.
  if (!file->ops->stat || file->ops->stat(file, &entry) != 0) return;
  // The layout picks the union member to read; the wrong one would take other fields for times.
  const uint32_t layout = file->fs ? file->fs->stat_layout : VFS_LAYOUT_DOS;
  if (info->name.empty()) info->name = wxString(entry.name);
  info->size = vfs_entry_size_known(layout, &entry)
                   ? static_cast<int64_t>(vfs_entry_size(layout, &entry))
                   : -1;
  if (layout == VFS_LAYOUT_STAT) {
    info->created = milliseconds(entry.st.ctime);
    info->accessed = milliseconds(entry.st.atime);
    info->modified = milliseconds(entry.st.mtime);
  } else {
    info->created = milliseconds(entry.dos.time_create);
    info->accessed = milliseconds(entry.dos.time_access);
    info->modified = milliseconds(entry.dos.time_write);
  }
}

// ---------------------------------------------------------------------------

wxStreamBaseZ::wxStreamBaseZ(vfs_file* file, const vfs_io_callbacks& io) : file(file), io(io) {}

wxStreamBaseZ::~wxStreamBaseZ() { CloseFile(); }

// The table's close drops the close result, and with it the only sign of a
// write that failed when the file was flushed; the file's own close keeps it.
bool wxStreamBaseZ::CloseFile() {
  if (!file) return true;
  vfs_file* f = file;
  // Cleared before the close, so that a destructor running after Close finds nothing to close a
  // second time. A failed close is not retried either.
  file = nullptr;
  if (!f->ops->close) return true;
  return f->ops->close(&f) >= 0;
}

// Without an error slot, or once the file is closed, this answers false, so it has to be asked
// before CloseFile.
bool wxStreamBaseZ::HasError() const { return file && io.error && io.error(io.opaque, file) != 0; }

// ---------------------------------------------------------------------------

wxInputStreamZ::wxInputStreamZ(vfs_file* file, const vfs_io_callbacks& io,
                               const vfs_stream_file_info* info)
    : wxStreamBaseZ(file, io) {
  if (!info) return;
  name = info->name;
  size = info->size;
  created = info->created;
  accessed = info->accessed;
  modified = info->modified;
}

wxFileOffset wxInputStreamZ::GetLength() const {
  // Measured at the first request only and then kept; a result of -1 is not kept as an answer, and
  // the next call measures again.
  if (size == -1 && file && io.seek && io.tell) size = static_cast<int64_t>(vfs_io_size(file, &io));
  return size < 0 ? wxInvalidOffset : static_cast<wxFileOffset>(size);
}

bool wxInputStreamZ::IsSeekable() const { return file && file->ops->seek && io.seek; }

// The mode passes as a plain number: wxFromStart, wxFromCurrent and wxFromEnd are 0, 1 and 2, like
// SEEK_SET, SEEK_CUR and SEEK_END.
wxFileOffset wxInputStreamZ::OnSysSeek(wxFileOffset offset, wxSeekMode mode) {
  if (!file || !io.seek) return wxInvalidOffset;
  // A refused seek must not pass for a move to wherever the file stands.
  if (io.seek(io.opaque, file, offset, static_cast<int>(mode)) != 0) return wxInvalidOffset;
  return OnSysTell();
}

wxFileOffset wxInputStreamZ::OnSysTell() const {
  if (!file || !io.tell) return wxInvalidOffset;
  // A tell that fails with -1 comes out as wxInvalidOffset, which has the same value.
  return static_cast<wxFileOffset>(io.tell(io.opaque, file));
}

size_t wxInputStreamZ::OnSysRead(void* buffer, size_t n) {
  if (!file || !io.read) {
    m_lasterror = wxSTREAM_READ_ERROR;
    return 0;
  }
  // With 100 of 4096 bytes read and no error, the state stays good, and the next read, getting 0,
  // reports the end. On an error the bytes that did arrive are still returned.
  const size_t got = io.read(io.opaque, file, buffer, n);
  // Only a clean end is an end of file: a failed read must not look like a
  // complete one to the reader.
  if (got < n && HasError())
    m_lasterror = wxSTREAM_READ_ERROR;
  else if (got == 0)
    m_lasterror = wxSTREAM_EOF;
  else
    m_lasterror = wxSTREAM_NO_ERROR;
  return got;
}

// ---------------------------------------------------------------------------

wxOutputStreamZ::wxOutputStreamZ(vfs_file* file, const vfs_io_callbacks& io)
    : wxStreamBaseZ(file, io) {}

wxOutputStreamZ::~wxOutputStreamZ() { CloseFile(); }

bool wxOutputStreamZ::IsOk() const { return file != nullptr && wxOutputStream::IsOk(); }

bool wxOutputStreamZ::Close() {
  // A repeated Close gives the outcome of the first, which m_lasterror still holds.
  if (!file) return m_lasterror == wxSTREAM_NO_ERROR;
  const bool written = !HasError();
  // Runs even after a failed write, so the file is released either way.
  const bool closed = CloseFile();
  if (!written || !closed) m_lasterror = wxSTREAM_WRITE_ERROR;
  return m_lasterror == wxSTREAM_NO_ERROR;
}

size_t wxOutputStreamZ::OnSysWrite(const void* buffer, size_t n) {
  if (!file || !io.write) {
    m_lasterror = wxSTREAM_WRITE_ERROR;
    return 0;
  }
  const size_t written = io.write(io.opaque, file, buffer, n);
  // A short count is a failed write, whatever the file system says.
  if (written < n) m_lasterror = wxSTREAM_WRITE_ERROR;
  return written;
}

wxFileOffset wxOutputStreamZ::OnSysTell() const {
  if (!file || !io.tell) return wxInvalidOffset;
  return static_cast<wxFileOffset>(io.tell(io.opaque, file));
}

// ---------------------------------------------------------------------------

vfs_file* vfs_fs_open_stream_file(vfs_fs* fs, const wchar_t* path, vfs_io_callbacks* io,
                                  vfs_stream_file_info* info, uint32_t mode, bool local_copy) {
  if (!fs || !fs->type || !fs->type->open_file || !path || !io) return nullptr;
  vfs_file* file = fs->type->open_file(fs, path, mode, nullptr);
  if (!file) return nullptr;
  // Mode 5 (read, existing) may be swapped; mode 6 has the write bit and may not.
  if (local_copy && !(mode & VFS_MODE_WRITE) && fs->context && fs->context->root) {
    vfs_file* copy = nullptr;
    if (vfs_file_get_local_path(file, nullptr, 0, L"fslibov", &copy) && copy) {
      // The copy stands for the member from now on; the member itself goes.
      file->linked = nullptr;
      file->ops->close(&file);
      file = copy;
    }
  }
  // Filled only after the swap and from the file's own `fs`, since a copy need not belong to the
  // `fs` passed in. `info` likewise describes the file finally held.
  vfs_fill_io_callbacks(io, file->fs);
  if (info) vfs_stream_file_info_of(file, info);
  return file;
}

wxInputStreamZ* vfs_fs_open_input_stream(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                                         bool local_copy) {
  vfs_io_callbacks io;
  vfs_stream_file_info info;
  vfs_file* file = vfs_fs_open_stream_file(fs, path, &io, &info, mode, local_copy);
  // `io` and `info` are meaningful only when a file came back; deleting the stream closes that
  // file.
  return file ? new wxInputStreamZ(file, io, &info) : nullptr;
}

wxOutputStreamZ* vfs_fs_open_output_stream(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                                           bool local_copy) {
  vfs_io_callbacks io;
  vfs_file* file = vfs_fs_open_stream_file(fs, path, &io, nullptr, mode, local_copy);
  return file ? new wxOutputStreamZ(file, io) : nullptr;
}
