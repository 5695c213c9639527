// libmspack's cabinet reader over our own system table: its "files" are the
// container stream (each open one keeping its own position) and the sink.
#include "archive/cab_read.h"

#include <mspack.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <new>
#include <vector>

#include "archive/archive_util.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_entry.h"
#include "platform/fsname.h"

namespace {

// The library opens files by name alone, and sys_open accepts only these two names.
constexpr const char* kCabinetName = "cabinet";
constexpr const char* kSinkName = "sink";

struct cab_system;

// One handle opened by the library. All cabinet handles share a single stream, so each keeps its
// own offset and the stream moves only when bytes are needed.
struct cab_file {
  cab_system* system;
  bool sink;
  int64_t position;
};

// `base` must stay the first field: the library passes back a pointer to it, and sys_open casts
// that pointer to the whole cab_system to reach the archive.
struct cab_system {
  mspack_system base;
  cab_archive* archive;
};

}  // namespace

// Must not move or be copied once opened, since system.archive points back at it and the
// decompressor uses the table inside it.
struct cab_archive {
  cab_system system;
  void* stream;
  vfs_io_callbacks table;
  int64_t stream_pos;  // -1 when unknown
  int64_t size;
  // The library reads headers a few bytes at a time and seeks between them:
  // small reads are served from one buffered block of the cabinet.
  std::vector<unsigned char> block;
  // Cabinet position of block[0]; with block_length it bounds what sys_read may serve from memory.
  // A length of 0 means nothing is buffered.
  int64_t block_start;
  size_t block_length;
  mscab_decompressor* decompressor;
  mscabd_cabinet* cabinet;
  // Borrowed pointers into the list that `cabinet` owns, in its order. The index here is the
  // member index of the public calls.
  std::vector<mscabd_file*> files;
  cab_sink_fn sink;
  void* sink_user;
  int sink_failed;
  char error[512];
};

namespace {

mspack_file* sys_open(mspack_system* self, const char* name, int mode) {
  auto* system = reinterpret_cast<cab_system*>(self);
  const bool sink = std::strcmp(name, kSinkName) == 0;
  if (!sink && std::strcmp(name, kCabinetName) != 0) return nullptr;
  // The sink opens only for writing, and the cabinet never does.
  if (sink != (mode == MSPACK_SYS_OPEN_WRITE)) return nullptr;
  auto* f = new (std::nothrow) cab_file{system, sink, 0};
  return reinterpret_cast<mspack_file*>(f);
}

void sys_close(mspack_file* file) { delete reinterpret_cast<cab_file*>(file); }

constexpr size_t kBlock = 64 * 1024;

// Reads at a position of the cabinet straight from the stream; the bytes
// read, or -1 on a read error.
long read_stream(cab_archive* a, int64_t position, void* buffer, size_t bytes) {
  // The seek is skipped when the stream already stands at the wanted position, as it does in a
  // sequential read.
  if (a->stream_pos != position) {
    if (a->table.seek(a->table.opaque, a->stream, position, SEEK_SET) != 0) {
      a->stream_pos = -1;
      return -1;
    }
    a->stream_pos = position;
  }
  size_t got = a->table.read(a->table.opaque, a->stream, buffer, bytes);
  // A short read without a reported error counts as the end of the data, so the caller gets the
  // smaller count.
  if (got < bytes && a->table.error && a->table.error(a->table.opaque, a->stream)) return -1;
  a->stream_pos += static_cast<int64_t>(got);
  return static_cast<long>(got);
}

// Reads under 16 KiB go through the buffered block, larger ones straight into the caller's buffer.
// Both advance only this handle's position, and at the end of the cabinet the result is short or
// 0.
int sys_read(mspack_file* file, void* buffer, int bytes) {
  auto* f = reinterpret_cast<cab_file*>(file);
  // The library asks with no file for a damaged cabinet whose data continue
  // in a cabinet it could not open.
  if (!f || f->sink || bytes < 0) return -1;
  cab_archive* a = f->system->archive;
  const size_t want = static_cast<size_t>(bytes);
  if (want < kBlock / 4) {
    const int64_t block_end = a->block_start + static_cast<int64_t>(a->block_length);
    // The whole request must lie in the block, otherwise the block is reloaded from the handle's
    // position. With bytes 0 to 65535 held, 8 bytes at 65530 would end at 65538, so a new block
    // starts at 65530.
    const bool inside = f->position >= a->block_start && f->position + bytes <= block_end;
    if (!inside) {
      a->block.resize(kBlock);
      const long got = read_stream(a, f->position, a->block.data(), kBlock);
      if (got < 0) return -1;
      a->block_start = f->position;
      a->block_length = static_cast<size_t>(got);
    }
    const int64_t offset = f->position - a->block_start;
    size_t n = a->block_length - static_cast<size_t>(offset);
    if (n > want) n = want;
    memcpy(buffer, a->block.data() + offset, n);
    f->position += static_cast<int64_t>(n);
    return static_cast<int>(n);
  }
  const long got = read_stream(a, f->position, buffer, want);
  if (got < 0) return -1;
  f->position += got;
  return static_cast<int>(got);
}

// Passes decompressed bytes on to the sink set by cab_extract; without one the write fails. An
// empty write succeeds without calling the sink.
int sys_write(mspack_file* file, void* buffer, int bytes) {
  auto* f = reinterpret_cast<cab_file*>(file);
  if (!f || !f->sink || bytes < 0) return -1;
  cab_archive* a = f->system->archive;
  if (!a->sink) return -1;
  if (bytes > 0 && !a->sink(a->sink_user, buffer, static_cast<size_t>(bytes))) {
    // Lets cab_extract tell a refusal by the sink from the library's own error codes.
    a->sink_failed = 1;
    return -1;
  }
  f->position += bytes;
  return bytes;
}

// Moves only the handle's position; the stream itself follows at the next read. Targets before 0
// or past the size are refused, the size itself is allowed.
int sys_seek(mspack_file* file, off_t offset, int mode) {
  auto* f = reinterpret_cast<cab_file*>(file);
  if (!f || f->sink) return -1;
  int64_t base = 0;
  switch (mode) {
    case MSPACK_SYS_SEEK_START: base = 0; break;
    case MSPACK_SYS_SEEK_CUR: base = f->position; break;
    case MSPACK_SYS_SEEK_END: base = f->system->archive->size; break;
    default: return -1;
  }
  const int64_t target = base + static_cast<int64_t>(offset);
  if (target < 0 || target > f->system->archive->size) return -1;
  f->position = target;
  return 0;
}

off_t sys_tell(mspack_file* file) {
  auto* f = reinterpret_cast<cab_file*>(file);
  return f ? static_cast<off_t>(f->position) : -1;
}

// Library messages are dropped; failures are reported through the error codes instead.
void sys_message(mspack_file*, const char*, ...) {}

void* sys_alloc(mspack_system*, size_t bytes) { return malloc(bytes); }
void sys_free(void* p) { free(p); }
// The library passes the source first, memmove takes the destination first.
void sys_copy(void* source, void* dest, size_t bytes) { memmove(dest, source, bytes); }

const char* error_text(int code) {
  switch (code) {
    case MSPACK_ERR_READ: return "read error";
    case MSPACK_ERR_WRITE: return "write error";
    case MSPACK_ERR_SEEK: return "seek error";
    case MSPACK_ERR_NOMEMORY: return "out of memory";
    case MSPACK_ERR_SIGNATURE: return "not a cabinet";
    case MSPACK_ERR_DATAFORMAT: return "damaged cabinet data";
    case MSPACK_ERR_CHECKSUM: return "checksum mismatch";
    case MSPACK_ERR_DECRUNCH: return "damaged compressed data";
    default: return "cabinet error";
  }
}

void member_name(const mscabd_file* f, wchar_t* out, size_t capacity) {
  // Names flagged as UTF-8 are UTF-8; the others were written in the
  // writer's ANSI code page.
  if (f->attribs & MSCAB_ATTRIB_UTF_NAME) {
    if (pvx_name_from_native(f->filename, strlen(f->filename), out, capacity) < 0) out[0] = 0;
  } else {
    ansi_to_wide(out, f->filename, capacity);
  }
}

// Compares character by character up to the common terminator, so a path that is only a prefix of
// the other does not match.
bool same_path(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    wchar_t x = *a == L'/' ? L'\\' : static_cast<wchar_t>(towlower(*a));
    wchar_t y = *b == L'/' ? L'\\' : static_cast<wchar_t>(towlower(*b));
    if (x != y) return false;
    if (!x) return true;
  }
}

}  // namespace

cab_archive* cab_open_stream(void* stream, const vfs_io_callbacks* table) {
  if (!stream || !table || !table->read || !table->seek || !table->tell) return nullptr;
  std::unique_ptr<cab_archive> a(new (std::nothrow) cab_archive{});
  if (!a) return nullptr;
  a->stream = stream;
  a->table = *table;
  a->stream_pos = -1;
  a->size = static_cast<int64_t>(vfs_io_size(stream, table));
  mspack_system& s = a->system.base;
  s.open = sys_open;
  s.close = sys_close;
  s.read = sys_read;
  s.write = sys_write;
  s.seek = sys_seek;
  s.tell = sys_tell;
  s.message = sys_message;
  s.alloc = sys_alloc;
  s.free = sys_free;
  s.copy = sys_copy;
  // Must be set before the decompressor opens the cabinet, because the reads made while opening
  // already go through this pointer.
  a->system.archive = a.get();
  a->decompressor = mspack_create_cab_decompressor(&s);
  if (!a->decompressor) return nullptr;
  a->cabinet = a->decompressor->open(a->decompressor, kCabinetName);
  if (!a->cabinet) {
    mspack_destroy_cab_decompressor(a->decompressor);
    return nullptr;
  }
  // Flattens the library's linked list so that members can be reached by index.
  for (mscabd_file* f = a->cabinet->files; f; f = f->next) a->files.push_back(f);
  return a.release();
}

void cab_close(cab_archive** archive) {
  if (!archive || !*archive) return;
  cab_archive* a = *archive;
  // The order matters: the cabinet is closed by its decompressor, and both use the system table
  // inside the archive, which therefore goes last.
  if (a->cabinet) a->decompressor->close(a->decompressor, a->cabinet);
  if (a->decompressor) mspack_destroy_cab_decompressor(a->decompressor);
  delete a;
  *archive = nullptr;
}

size_t cab_count(const cab_archive* archive) { return archive ? archive->files.size() : 0; }

int cab_member_entry(const cab_archive* archive, size_t index, vfs_entry* out) {
  if (!archive || index >= archive->files.size()) return -1;
  const mscabd_file* f = archive->files[index];
  std::memset(out, 0, sizeof *out);
  // Keeps only the four DOS attributes; the library's other flags, such as the UTF-8 name mark,
  // are dropped. 0xA1 becomes 0x21.
  out->dos.attrib = static_cast<uint32_t>(f->attribs) & (MSCAB_ATTRIB_RDONLY | MSCAB_ATTRIB_HIDDEN |
                                                         MSCAB_ATTRIB_SYSTEM | MSCAB_ATTRIB_ARCH);
  out->dos.size = f->length;
  // DOS dates start at 1980; an earlier year would make the shifted field negative.
  const int year = f->date_y < 1980 ? 1980 : f->date_y;
  // Packs year, month and day as 7, 4 and 5 bits: 12 March 1997 gives 17 << 9 | 3 << 5 | 12 =
  // 0x226C. The time below stores seconds halved, so 53 comes back as 52.
  const uint16_t date =
      static_cast<uint16_t>((year - 1980) << 9 | (f->date_m & 0x0F) << 5 | (f->date_d & 0x1F));
  const uint16_t time = static_cast<uint16_t>((f->time_h & 0x1F) << 11 | (f->time_m & 0x3F) << 5 |
                                              (f->time_s & 0x3F) / 2);
  const vfs_time t = vfs_dos_date_time_to_time(date, time);
  out->dos.time_create = out->dos.time_access = out->dos.time_write = t;
  member_name(f, out->name, VFS_MAX_NAME);
  return 0;
}

// Converts and compares each name in turn; when two members share a path, the first one wins.
long cab_find(const cab_archive* archive, const wchar_t* path) {
  if (!archive || !path) return -1;
  static thread_local wchar_t name[VFS_MAX_NAME];
  for (size_t i = 0; i < archive->files.size(); ++i) {
    member_name(archive->files[i], name, VFS_MAX_NAME);
    if (same_path(name, path)) return static_cast<long>(i);
  }
  return -1;
}

int cab_extract(cab_archive* archive, size_t index, cab_sink_fn sink, void* user) {
  if (!archive || index >= archive->files.size()) return -1;
  archive->sink = sink;
  archive->sink_user = user;
  archive->sink_failed = 0;
  archive->error[0] = 0;
  mscabd_file* f = archive->files[index];
  const int code = archive->decompressor->extract(archive->decompressor, f, kSinkName);
  // The sink is valid only during this call; clearing it makes any later write fail in sys_write.
  archive->sink = nullptr;
  if (code == MSPACK_ERR_OK) return 0;
  // The sink's refusal takes precedence over the library's code. The member name appears in its
  // stored bytes, and a long one is cut to fit the buffer.
  snprintf(archive->error, sizeof archive->error, "%s in member %s",
           archive->sink_failed ? "write error" : error_text(code), f->filename);
  return -1;
}

const char* cab_last_error(const cab_archive* archive) { return archive ? archive->error : ""; }
