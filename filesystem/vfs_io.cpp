/*
 * Puts different byte sources behind one table of stream functions, so that copying, sizing and
 * summing code need not know what it reads. Tables are filled for files of a file system, for the
 * C library's buffered files and for growable memory buffers. The caller passes the table's opaque
 * pointer and the stream to each function; the stream carries the position, while the opaque
 * pointer matters to opening alone. Stream copy is the shared engine, and the CRC functions run it
 * with a target that sums instead of storing. The block device at the end stands apart: it turns
 * byte ranges into whole-block callbacks through a one-block buffer.
 */
#include "filesystem/vfs_io.h"

#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "filesystem/vfs_crc.h"
#include "filesystem/vfs_fs.h"
#include "platform/fsname.h"

// ---------------------------------------------------------------------------
// Tables over the files of a file system.

namespace {

vfs_file* as_file(void* stream) { return static_cast<vfs_file*>(stream); }

// The opaque pointer is the file system itself, and its type's open_file does the work. A type
// without open_file gives null, the same answer as a failed open.
void* fs_open(void* opaque, const wchar_t* name, uint32_t mode) {
  vfs_fs* fs = static_cast<vfs_fs*>(opaque);
  if (!fs || !fs->type || !fs->type->open_file) return nullptr;
  return fs->type->open_file(fs, name, mode, nullptr);
}

// A file whose ops have no read gives 0, which a caller sees as the end of the data.
size_t file_read(void*, void* stream, void* buffer, size_t count) {
  vfs_file* f = as_file(stream);
  if (!f || !f->ops->read) return 0;
  return f->ops->read(f, buffer, count);
}

size_t file_write(void*, void* stream, const void* buffer, size_t count) {
  vfs_file* f = as_file(stream);
  if (!f || !f->ops->write) return 0;
  return f->ops->write(f, buffer, count);
}

// Position 0 is also the answer when the file cannot tell its position, so a caller cannot tell
// the two cases apart.
int64_t file_tell(void*, void* stream) {
  vfs_file* f = as_file(stream);
  uint64_t position = 0;
  if (!f || !f->ops->tell || f->ops->tell(f, &position) != 0) return 0;
  return static_cast<int64_t>(position);
}

int file_seek(void*, void* stream, int64_t offset, int origin) {
  vfs_file* f = as_file(stream);
  if (!f || !f->ops->seek) return -1;
  return f->ops->seek(f, offset, origin);
}

// The ops' close gets the address of a local copy of the pointer, so the caller's own stream
// pointer is not cleared and must not be used again.
int file_close(void*, void* stream) {
  vfs_file* f = as_file(stream);
  if (f && f->ops->close) f->ops->close(&f);
  return 0;
}

int file_error(void*, void* stream) {
  vfs_file* f = as_file(stream);
  if (!f || !f->ops->error) return 0;
  return f->ops->error(f);
}

// Opens a container in the parent of the file system being opened.
void* container_open(void* opaque, const wchar_t* name, uint32_t mode) {
  vfs_fs* fs = static_cast<vfs_fs*>(opaque);
  if (!fs || !name || !fs->parent) return nullptr;
  size_t length = wcslen(name);
  if (length >= VFS_MAX_PATH) return nullptr;
  // The parent is the opaque pointer here, so the name is looked up in the parent file system and
  // not in the one being opened.
  vfs_file* f = static_cast<vfs_file*>(fs_open(fs->parent, name, mode));
  if (!f) return nullptr;
  // The container's name becomes the new file system's root path. If it cannot be recorded the
  // file is closed again, since the caller gets null and would have no handle to close.
  if (vfs_fs_set_root_path(fs, name) != 0) {
    f->ops->close(&f);
    return nullptr;
  }
  // A container being created has no useful size yet, so total_size is filled in only when an
  // existing one is opened.
  if (!(mode & VFS_MODE_CREATE) && f->ops->get_size) fs->total_size = f->ops->get_size(f);
  return f;
}

}  // namespace

// Only open uses the opaque file system; the other functions find what they need through the file
// passed as the stream. The file system must therefore outlive any later open through the table.
void vfs_fill_io_callbacks(vfs_io_callbacks* table, vfs_fs* fs) {
  table->open = fs_open;
  table->read = file_read;
  table->write = file_write;
  table->tell = file_tell;
  table->seek = file_seek;
  table->close = file_close;
  table->error = file_error;
  table->opaque = fs;
}

// The container's own error flag is kept: a read error must not look like
// the end of the container.
void vfs_fs_fill_io_callbacks(vfs_io_callbacks* table, vfs_fs* new_fs) {
  vfs_fill_io_callbacks(table, new_fs);
  table->open = container_open;
}

// The source's opaque pointer is copied along with its functions, so the replacement open receives
// that pointer and must expect its type. The source table itself is not changed.
void vfs_io_callbacks_with_open(vfs_io_callbacks* target, const vfs_io_callbacks* source,
                                void* (*open)(void* opaque, const wchar_t* name, uint32_t mode)) {
  *target = *source;
  target->open = open;
}

// ---------------------------------------------------------------------------
// The C library's buffered files.

namespace {

// The low two bits decide reading alone. VFS_MODE_EXISTING is tested before VFS_MODE_CREATE
// because "wb" empties the file: a mode with both flags opens the existing file with its contents
// kept. Writing with neither flag has no mode string, and the open fails.
const char* stdio_mode(uint32_t mode) {
  if ((mode & 3) == VFS_MODE_READ) return "rb";
  if (mode & VFS_MODE_EXISTING) return "r+b";
  if (mode & VFS_MODE_CREATE) return "wb";
  return nullptr;
}

// The narrow table takes the name as host bytes (a const char* passed
// through the table's name argument).
void* stdio_open_narrow(void*, const wchar_t* name, uint32_t mode) {
  const char* how = stdio_mode(mode);
  if (!how || !name) return nullptr;
  return fopen(reinterpret_cast<const char*>(name), how);
}

void* stdio_open_wide(void*, const wchar_t* name, uint32_t mode) {
  const char* how = stdio_mode(mode);
  if (!how || !name) return nullptr;
  std::string native = pvx_name_to_native(name);
  // An empty native name is treated as a failed open and never reaches fopen.
  if (native.empty()) return nullptr;
  return fopen(native.c_str(), how);
}

// The element size is 1, so the result is a count of bytes and a partial read still reports what
// arrived.
size_t stdio_read(void*, void* stream, void* buffer, size_t count) {
  return fread(buffer, 1, count, static_cast<FILE*>(stream));
}

size_t stdio_write(void*, void* stream, const void* buffer, size_t count) {
  return fwrite(buffer, 1, count, static_cast<FILE*>(stream));
}

int64_t stdio_tell(void*, void* stream) {
  return static_cast<int64_t>(ftello(static_cast<FILE*>(stream)));
}

int stdio_seek(void*, void* stream, int64_t offset, int origin) {
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return -1;
  }
  return fseeko(static_cast<FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

// fclose's own result: a failed final flush is a lost write.
int stdio_close(void*, void* stream) { return fclose(static_cast<FILE*>(stream)) == 0 ? 0 : -1; }

// The stream's error flag is what lets a copy tell a failed fread from the end of the file, as
// both return a short count.
int stdio_error(void*, void* stream) { return ferror(static_cast<FILE*>(stream)); }

void stdio_fill(vfs_io_callbacks* table) {
  table->read = stdio_read;
  table->write = stdio_write;
  table->tell = stdio_tell;
  table->seek = stdio_seek;
  table->close = stdio_close;
  table->error = stdio_error;
  table->opaque = nullptr;
}

}  // namespace

void vfs_stdio_fill_callbacks(vfs_io_callbacks* table) {
  stdio_fill(table);
  table->open = stdio_open_narrow;
}

void vfs_host_fill_io_callbacks(vfs_io_callbacks* table) {
  stdio_fill(table);
  table->open = stdio_open_wide;
}

// Sizes above INT64_MAX are refused because off_t is signed. The stream's position is not moved,
// so after a cut it can lie beyond the new end.
int vfs_io_set_size(FILE* stream, uint64_t size) {
  if (!stream || size > static_cast<uint64_t>(INT64_MAX)) return -1;
  // Buffered bytes go out before the size changes; flushed afterwards, they could extend the file
  // past the size just set.
  if (fflush(stream) != 0) return -1;
  return ftruncate(fileno(stream), static_cast<off_t>(size)) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Growable memory buffers.

namespace {

vfs_membuf_stream* as_membuf(void* stream) { return static_cast<vfs_membuf_stream*>(stream); }

size_t membuf_read(void*, void* stream, void* buffer, size_t count) {
  vfs_membuf_stream* s = as_membuf(stream);
  vfs_membuf* b = s->buffer;
  // A position at or past the end reads nothing. The test also keeps the subtraction below from
  // wrapping around.
  if (s->position >= b->size || count == 0) return 0;
  uint64_t left = b->size - s->position;
  size_t n = left < count ? static_cast<size_t>(left) : count;
  memcpy(buffer, b->data + s->position, n);
  s->position += n;
  return n;
}

// Writes at the stream's position and grows the buffer to exactly the end of the write when
// needed. It is all or nothing: on overflow or lack of memory it returns 0, with data, size and
// position as they were.
size_t membuf_write(void*, void* stream, const void* buffer, size_t count) {
  vfs_membuf_stream* s = as_membuf(stream);
  vfs_membuf* b = s->buffer;
  if (count == 0) return 0;
  uint64_t end = s->position + count;
  // The first test catches a sum that wrapped around 64 bits, the second an end that realloc could
  // not be asked for.
  if (end < s->position || end > SIZE_MAX) return 0;
  if (end > b->size) {
    // The result goes to a separate pointer because a failed realloc leaves the old block valid
    // and still owned by the buffer.
    unsigned char* grown = static_cast<unsigned char*>(realloc(b->data, static_cast<size_t>(end)));
    if (!grown) return 0;
    b->data = grown;
    // A write beyond the end leaves a gap that realloc does not clear. With size 4, position 10
    // and 3 bytes to write, bytes 4 to 9 become zeros and the size becomes 13.
    if (s->position > b->size) memset(b->data + b->size, 0, s->position - b->size);
    b->size = end;
  }
  memcpy(b->data + s->position, buffer, count);
  s->position = end;
  b->modified = 1;
  b->last_write = time(nullptr);
  return count;
}

int64_t membuf_tell(void*, void* stream) {
  return static_cast<int64_t>(as_membuf(stream)->position);
}

int membuf_seek(void*, void* stream, int64_t offset, int origin) {
  vfs_membuf_stream* s = as_membuf(stream);
  return vfs_seek_compute(offset, origin, &s->position, s->buffer->size);
}

// Frees the stream alone. The buffer and its data belong to whoever passed it to vfs_membuf_open
// and stay usable.
int membuf_close(void*, void* stream) {
  free(stream);
  return 0;
}

int membuf_error(void*, void*) { return 0; }

}  // namespace

// There is no open by name: a stream comes from vfs_membuf_open, so code given this table must not
// call open.
void vfs_membuf_fill_callbacks(vfs_io_callbacks* table) {
  table->open = nullptr;
  table->read = membuf_read;
  table->write = membuf_write;
  table->tell = membuf_tell;
  table->seek = membuf_seek;
  table->close = membuf_close;
  table->error = membuf_error;
  table->opaque = nullptr;
}

// The new stream starts at position 0 and borrows the buffer, which must outlive it. Null when
// memory runs out.
vfs_membuf_stream* vfs_membuf_open(vfs_membuf* buffer) {
  vfs_membuf_stream* s = static_cast<vfs_membuf_stream*>(calloc(1, sizeof(vfs_membuf_stream)));
  if (s) s->buffer = buffer;
  return s;
}

uint64_t vfs_membuf_size(const vfs_membuf_stream* stream) { return stream->buffer->size; }

// ---------------------------------------------------------------------------
// Small stream operations.

uint64_t vfs_io_size(void* stream, const vfs_io_callbacks* table) {
  // The size is found by seeking to the end and reading the position there, so the stream must be
  // seekable; the old position is put back afterwards.
  int64_t here = table->tell(table->opaque, stream);
  if (table->seek(table->opaque, stream, 0, 2) != 0) return 0;
  int64_t end = table->tell(table->opaque, stream);
  table->seek(table->opaque, stream, here, 0);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

// Returns the length written, or -1 when the text could not be written whole.
int vfs_io_printf(const vfs_io_callbacks* table, void* stream, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return -1;
  // The length comes from the text and not from n, which counts what the whole text would have
  // needed: for 600 characters n is 600, but 511 are written and returned.
  size_t length = strlen(text);  // at most 511: a longer text is cut there
  if (length == 0) return 0;
  if (table->write(table->opaque, stream, text, length) != length) return -1;
  return static_cast<int>(length);
}

// Turns an offset and origin (0 start, 1 current, 2 end) into a new position. With size 100,
// offset -10 from the end gives 90, while -101 fails. A position past the size is allowed; on
// failure the old position stays.
int vfs_seek_compute(int64_t offset, int origin, uint64_t* position, uint64_t size) {
  // 128 bits hold the sum of any 64-bit position and offset, so the range check below sees the
  // true result and not a wrapped one.
  __int128 base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = *position; break;
    case 2: base = size; break;
    default: return -1;
  }
  __int128 result = base + offset;
  if (result < 0 || result > INT64_MAX) return -1;
  *position = static_cast<uint64_t>(result);
  return 0;
}

// ---------------------------------------------------------------------------
// Stream copy and CRC-32.

namespace {

// The copy behind vfs_copy_stream; tells failure apart from an empty source.
bool copy_stream(void* target, const vfs_io_callbacks* target_table, void* source,
                 const vfs_io_callbacks* source_table, void* buffer, size_t chunk,
                 const wchar_t* source_name, const wchar_t* target_name, uint64_t total,
                 vfs_stream_progress progress, void* user, uint64_t* copied) {
  *copied = 0;
  void* allocated = nullptr;
  if (!buffer) {
    // Without a buffer or a chunk size the whole total is taken as one piece. If the total is 0
    // too, the chunk stays 0 and the copy fails without reading.
    if (chunk == 0) chunk = total > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(total);
    if (chunk != 0) {
      allocated = malloc(chunk);
      if (!allocated) chunk = 0;
    }
    buffer = allocated;
  }
  bool ok = false;
  // The first progress call comes before any reading, so the caller can cancel with nothing
  // copied.
  if (chunk != 0 && (!progress || progress(0, 0, total, source_name, target_name, user))) {
    ok = true;
    uint64_t count = 0;
    size_t got;
    while ((got = source_table->read(source_table->opaque, source, buffer, chunk)) != 0) {
      if (target_table->write(target_table->opaque, target, buffer, got) != got) {
        ok = false;
        break;
      }
      // Counted only after a full write, so the bytes of a short write are left out; a piece after
      // which progress cancels is included.
      count += got;
      if (progress && !progress(got, count, total, source_name, target_name, user)) {
        ok = false;
        break;
      }
    }
    // A read that ended in an error is no end of the data.
    if (ok && source_table->error && source_table->error(source_table->opaque, source)) ok = false;
    *copied = count;
  }
  // The closing call reports the full total even after a failure or a cancel, and its result is
  // ignored. Progress alone does not show that the copy succeeded.
  if (progress) progress(0, total, total, source_name, target_name, user);
  free(allocated);
  return ok;
}

// The target of a summing copy: crc_write folds each piece into the running sum and reports it as
// fully written.
struct crc_sink {
  uint32_t crc;
};

constexpr size_t kSumPiece = 128 * 1024;

size_t crc_write(void*, void* stream, const void* buffer, size_t count) {
  crc_sink* sink = static_cast<crc_sink*>(stream);
  sink->crc = vfs_crc32(sink->crc, buffer, count);
  return count;
}

}  // namespace

// Returns 0 for an empty source and for a failed or cancelled copy alike, even when part of the
// data has already reached the target.
uint64_t vfs_copy_stream(void* target, const vfs_io_callbacks* target_table, void* source,
                         const vfs_io_callbacks* source_table, void* buffer, size_t chunk,
                         const wchar_t* source_name, const wchar_t* target_name, uint64_t total,
                         vfs_stream_progress progress, void* user) {
  uint64_t copied;
  if (!copy_stream(target, target_table, source, source_table, buffer, chunk, source_name,
                   target_name, total, progress, user, &copied))
    return 0;
  return copied;
}

int vfs_stream_crc32(void* stream, const vfs_io_callbacks* table, void* buffer, size_t buffer_size,
                     const wchar_t* name, uint64_t total, vfs_stream_progress progress, void* user,
                     uint32_t* crc) {
  crc_sink sink{0u};
  vfs_io_callbacks sink_table{};
  // The copy calls nothing but write on its target, so the other entries can stay null.
  sink_table.write = crc_write;
  uint64_t copied;
  // Pieces that stay in the processor's cache between the read that fills
  // them and the sum that reads them again: with a whole megabyte the sum
  // went back to memory, and took longer than the reading.
  bool ok = copy_stream(&sink, &sink_table, stream, table, buffer,
                        buffer_size < kSumPiece ? buffer_size : kSumPiece, name, name, total,
                        progress, user, &copied);
  // The sum is handed over on failure as well, and then covers only the pieces read so far; check
  // the return value before using it.
  if (crc) *crc = sink.crc;
  return ok ? 1 : 0;
}

// Sums from the file's current position, without rewinding. Progress sees a null name and a total
// of 0. With no total to fall back on, a buffer_size of 0 makes it return 0.
int vfs_file_crc32(vfs_file* file, void* buffer, size_t buffer_size, void*,
                   vfs_stream_progress progress, void* user, uint32_t* crc) {
  vfs_io_callbacks table;
  vfs_fill_io_callbacks(&table, file->fs);
  return vfs_stream_crc32(file, &table, buffer, buffer_size, nullptr, 0, progress, user, crc);
}

// Sums from the start whatever the current position, then seeks back to where the file was. A
// result of 0 also stands for a work buffer that could not be allocated.
uint32_t vfs_file_crc32_whole(vfs_file* file, void* buffer, size_t buffer_size) {
  uint64_t position = 0;
  if (file->ops->tell) file->ops->tell(file, &position);
  if (file->ops->seek) file->ops->seek(file, 0, 0);
  void* allocated = nullptr;
  // A buffer given with size 0 is replaced by an allocated one. Only that one is freed below; the
  // caller's buffer is left alone.
  if (!buffer || buffer_size == 0) {
    if (buffer_size == 0) buffer_size = 10240;
    allocated = malloc(buffer_size);
    buffer = allocated;
  }
  uint32_t crc = 0;
  if (buffer) vfs_file_crc32(file, buffer, buffer_size, nullptr, nullptr, nullptr, &crc);
  free(allocated);
  if (file->ops->seek) file->ops->seek(file, static_cast<int64_t>(position), 0);
  return crc;
}

size_t vfs_crc32_text(wchar_t* buffer, size_t capacity, uint32_t crc) {
  if (!buffer || capacity == 0) return 0;
  // Eight digits and the terminator need 9 characters; a smaller buffer gets an empty text. The
  // sum 0x1a2b becomes "00001a2b", and 8 is returned.
  if (capacity < 9) {
    buffer[0] = 0;
    return 0;
  }
  int n = swprintf(buffer, capacity, L"%08x", crc);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// ---------------------------------------------------------------------------
// Block device.

int vfs_blockdev_init(vfs_blockdev* device, uint64_t size, uint64_t block_size, void* buffer,
                      vfs_block_fn read_block, vfs_block_fn write_block) {
  device->position = 0;
  device->size = size;
  device->block_size = block_size;
  device->first_block = 0;
  // -1 means that the buffer holds no block, so the first access has to load one.
  device->buffered = -1;
  device->read_block = read_block;
  device->write_block = write_block;
  device->owns_block = 0;
  device->block = static_cast<unsigned char*>(buffer);
  // A buffer passed in stays the caller's and must hold block_size bytes. Without one a block is
  // allocated, and owns_block makes vfs_blockdev_free release it.
  if (!buffer) {
    if (block_size == 0 || block_size > SIZE_MAX) return -1;
    device->block = static_cast<unsigned char*>(malloc(static_cast<size_t>(block_size)));
    if (!device->block) return -1;
    device->owns_block = 1;
  }
  return 0;
}

void vfs_blockdev_free(vfs_blockdev* device) {
  if (device->owns_block) free(device->block);
  device->block = nullptr;
  // Clearing the ownership flag along with the pointer makes a second call harmless.
  device->owns_block = 0;
  device->buffered = -1;
}

// Reads from the device's position, a block at a time. With 512-byte blocks, position 700 and 1000
// bytes wanted from a 2048-byte device, it takes 324 bytes from block 1, 512 from block 2 and 164
// from block 3. The result is short at the device's end or when a block cannot be read whole.
size_t vfs_blockdev_read(void* handle, vfs_blockdev* device, void* buffer, size_t length) {
  const uint64_t bs = device->block_size;
  if (bs == 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  uint64_t index = device->position / bs;
  uint64_t offset = device->position % bs;
  size_t done = 0;
  while (length > 0 && device->position < device->size) {
    if (device->buffered < 0 || static_cast<uint64_t>(device->buffered) != index) {
      // The mark is dropped before the read because a failed one may have overwritten part of the
      // buffer. It is set again once the block's bytes have been used.
      device->buffered = -1;
      if (device->read_block(handle, device->first_block + static_cast<int64_t>(index),
                             device->block, static_cast<size_t>(bs)) < bs)
        break;
    }
    uint64_t n = bs - offset;
    if (n > length) n = length;
    // The last block may reach past the device's size; those bytes are not handed out.
    if (n > device->size - device->position) n = device->size - device->position;
    if (n == 0) break;
    memcpy(out + done, device->block + offset, static_cast<size_t>(n));
    device->position += n;
    done += static_cast<size_t>(n);
    length -= static_cast<size_t>(n);
    device->buffered = static_cast<int32_t>(index);
    ++index;
    offset = 0;
  }
  return done;
}

// Before part of a block is written the block must hold the device's data:
// a block that could not be read is not written (the old buffer would leak
// into it), and what lies beyond the device's size is zeros.
static bool blockdev_load(void* handle, vfs_blockdev* device, uint64_t index) {
  const uint64_t bs = device->block_size;
  uint64_t start = index * bs;
  device->buffered = -1;
  if (start >= device->size) {
    memset(device->block, 0, static_cast<size_t>(bs));
    return true;
  }
  // The last block may be partial: with size 1000 and 512-byte blocks, block 1 needs only 488
  // bytes from the device, and whatever is missing of the other 24 is zeroed.
  uint64_t wanted = device->size - start < bs ? device->size - start : bs;
  size_t got = device->read_block(handle, device->first_block + static_cast<int64_t>(index),
                                  device->block, static_cast<size_t>(bs));
  if (got < wanted) return false;
  if (got < bs) memset(device->block + got, 0, static_cast<size_t>(bs - got));
  return true;
}

// Writes through to the device block by block and returns the bytes that got there. Unlike
// reading, it is not bounded by the device's size, which grows with the position.
size_t vfs_blockdev_write(void* handle, vfs_blockdev* device, const void* buffer, size_t length) {
  const uint64_t bs = device->block_size;
  if (bs == 0) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  uint64_t index = device->position / bs;
  uint64_t offset = device->position % bs;
  size_t done = 0;
  while (length > 0) {
    if (device->buffered < 0 || static_cast<uint64_t>(device->buffered) != index) {
      if (!blockdev_load(handle, device, index)) break;
    }
    uint64_t n = bs - offset;
    if (n > length) n = length;
    if (n == 0) break;
    memcpy(device->block + offset, in + done, static_cast<size_t>(n));
    // The block is written from its start through the last changed byte: 50 bytes at offset 100
    // hand over 150. That is why the bytes before the offset must have been loaded first.
    size_t prefix = static_cast<size_t>(offset + n);
    size_t written = device->write_block(handle, device->first_block + static_cast<int64_t>(index),
                                         device->block, prefix);
    if (written < prefix) {
      // The buffer now differs from the device.
      device->buffered = -1;
      break;
    }
    device->position += n;
    device->buffered = static_cast<int32_t>(index);
    if (device->position > device->size) device->size = device->position;
    done += static_cast<size_t>(n);
    length -= static_cast<size_t>(n);
    ++index;
    offset = 0;
    // A write that met its prefix but not the whole block ended inside that block, so it was the
    // last piece.
    if (written < bs) break;
  }
  return done;
}
