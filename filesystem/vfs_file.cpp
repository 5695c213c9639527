#include "filesystem/vfs_file.h"
#include "filesystem/vfs_temp_copy.h"

#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_memory.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

// ---------------------------------------------------------------------------
// File records.

vfs_file* vfs_file_alloc(size_t size, vfs_fs* fs, const vfs_file_ops* ops, const wchar_t* name) {
  if (size < sizeof(vfs_file)) return nullptr;
  wchar_t* copy = vfs_path_dup(name ? name : L"");
  if (!copy) return nullptr;
  vfs_file* f = static_cast<vfs_file*>(calloc(1, size));
  vfs_io_callbacks* io = static_cast<vfs_io_callbacks*>(calloc(1, sizeof(vfs_io_callbacks)));
  if (!f || !io) {
    free(f);
    free(copy);
    free(io);
    errno = ENOMEM;
    return nullptr;
  }
  f->io = io;
  f->fs = fs;
  f->ops = ops;
  f->ref_count = 1;
  f->name = copy;
  return f;
}

void vfs_file_free(vfs_file* file) {
  if (!file) return;
  free(file->io);
  free(const_cast<wchar_t*>(file->name));
  free(file);
}

vfs_file* vfs_file_release_ref(vfs_file** file, int64_t* left) {
  vfs_file* f = file ? *file : nullptr;
  if (file) *file = nullptr;
  *left = 0;
  if (!f) return nullptr;
  if (--f->ref_count > 0) {
    *left = f->ref_count;
    return nullptr;
  }
  return f;
}

size_t vfs_copy_name(wchar_t* buffer, size_t capacity, const wchar_t* name) {
  if (!name) name = L"";
  long n = vfs_copy_text(buffer, capacity, name, wcslen(name));
  return n < 0 ? 0 : static_cast<size_t>(n);
}

void vfs_file_close_value(vfs_file* file) {
  if (file && file->ops->close) file->ops->close(&file);
}

// ---------------------------------------------------------------------------
// UTF-16 text of files: wchar_t is 32 bits here, files hold 16-bit units.

namespace {

void append_utf16le(std::vector<unsigned char>& out, const wchar_t* text, size_t length) {
  auto unit = [&out](uint32_t u) {
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>(u >> 8));
  };
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
}

// Converts 16-bit units, joining surrogate pairs; returns the characters stored.
size_t utf16_to_wide(const std::u16string& units, wchar_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    out[n++] = static_cast<wchar_t>(c);
  }
  out[n] = 0;
  return n;
}

// Bytes in the locale's multibyte encoding, by the library's one narrow-text
// converter (stray bytes are kept, nothing is dropped). No more characters
// come out than bytes went in, so the line always fits.
size_t bytes_to_wide(const std::string& bytes, wchar_t* out, size_t capacity) {
  size_t n = vfs_narrow_to_wide(bytes.c_str(), out, capacity);
  return n < capacity ? n : capacity - 1;
}

struct line_result {
  size_t stored;
  bool read_any;
};

bool read_byte(void* stream, const vfs_io_callbacks* t, unsigned char* b) {
  return t->read(t->opaque, stream, b, 1) == 1;
}

bool read_unit(void* stream, const vfs_io_callbacks* t, char16_t* u) {
  unsigned char b[2];
  uint16_t unit = 0;
  if (t->read(t->opaque, stream, b, 2) != 2 || vfs_get_u16le(b, 2, 0, &unit) != 0) return false;
  *u = static_cast<char16_t>(unit);
  return true;
}

bool position_is(void* stream, const vfs_io_callbacks* t, int64_t where) {
  return t->tell && t->tell(t->opaque, stream) == where;
}

line_result read_wide_line(void* stream, const vfs_io_callbacks* t, wchar_t* buffer, size_t max,
                           bool read_any) {
  std::u16string units;
  char16_t u;
  while (units.size() < max && read_unit(stream, t, &u)) {
    read_any = true;
    // A byte-order mark read again after a rewind is no text.
    if (u == 0xFEFF && units.empty() && position_is(stream, t, 2)) continue;
    if (u == 0) break;
    units.push_back(u);
    if (u == u'\n') break;
    if (u == u'\r') {
      char16_t next;
      if (read_unit(stream, t, &next) && next != u'\n') t->seek(t->opaque, stream, -2, 1);
      break;
    }
  }
  return {utf16_to_wide(units, buffer), read_any};
}

line_result read_line(void* stream, const vfs_io_callbacks* t, wchar_t* buffer, size_t capacity,
                      uint32_t* wide_text) {
  if (!buffer || capacity == 0) return {0, false};
  buffer[0] = 0;
  if (capacity == 1) return {0, false};
  const size_t max = capacity - 1;
  if (*wide_text) return read_wide_line(stream, t, buffer, max, false);

  std::string bytes;
  bool read_any = false;
  unsigned char b;
  while (bytes.size() < max && read_byte(stream, t, &b)) {
    read_any = true;
    if (b == 0xFF && bytes.empty() && position_is(stream, t, 1)) {
      unsigned char second;
      if (read_byte(stream, t, &second)) {
        if (second == 0xFE) {
          *wide_text = 1;
          return read_wide_line(stream, t, buffer, max, true);
        }
        t->seek(t->opaque, stream, -1, 1);  // not a byte-order mark: keep both bytes
      }
    }
    if (b == 0) break;
    if (b == 0x1A) {
      t->seek(t->opaque, stream, 0, 2);
      break;
    }
    bytes.push_back(static_cast<char>(b));
    if (b == '\n') break;
    if (b == '\r') {
      unsigned char next;
      if (read_byte(stream, t, &next) && next != '\n') t->seek(t->opaque, stream, -1, 1);
      break;
    }
  }
  return {bytes_to_wide(bytes, buffer, capacity), read_any};
}

}  // namespace

size_t vfs_gets(void* stream, const vfs_io_callbacks* table, wchar_t* buffer, size_t capacity,
                uint32_t* wide_text) {
  uint32_t byte_mode = 0;
  return read_line(stream, table, buffer, capacity, wide_text ? wide_text : &byte_mode).stored;
}

// ---------------------------------------------------------------------------
// Stock member operations.

int64_t vfs_member_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  return vfs_member_end(f);
}

int64_t vfs_member_end(vfs_file* f) {
  // The byte-I/O close is where a writer's last bytes go out: its failure
  // is the member's.
  int64_t result = 0;
  if (f->io && f->io->close && f->io->close(f->io->opaque, f->stream) != 0) result = -1;
  if (f->linked && f->linked->ops->close && f->linked->ops->close(&f->linked) < 0) result = -1;
  vfs_file_free(f);
  return result;
}

size_t vfs_member_read(vfs_file* f, void* buffer, size_t count) {
  if (!f->io->read) return 0;
  return f->io->read(f->io->opaque, f->stream, buffer, count);
}

size_t vfs_member_write(vfs_file* f, const void* buffer, size_t count) {
  if (!f->io->write) return 0;
  size_t written = f->io->write(f->io->opaque, f->stream, buffer, count);
  if (written > 0 && f->fs) {
    vfs_fs_notify(f->fs, f->name);
    f->fs->modified = 1;
  }
  return written;
}

int vfs_member_seek(vfs_file* f, int64_t offset, int origin) {
  if (!f->io->seek) return -1;
  return f->io->seek(f->io->opaque, f->stream, offset, origin);
}

int vfs_member_tell(vfs_file* f, uint64_t* position) {
  int64_t where = f->io->tell ? f->io->tell(f->io->opaque, f->stream) : 0;
  if (position) *position = where < 0 ? 0 : static_cast<uint64_t>(where);
  return 0;
}

wchar_t* vfs_member_gets(vfs_file* f, wchar_t* buffer, size_t capacity) {
  if (!f->io->read) return nullptr;
  line_result r = read_line(f->stream, f->io, buffer, capacity, &f->wide_text);
  return r.read_any ? buffer : nullptr;
}

int vfs_member_vprintf(vfs_file* f, const wchar_t* format, va_list args) {
  // A read-only member takes no text: a failure, not "nothing written".
  if (!f->ops->write) return -1;
  // Format in full, then keep at most 511 characters: vswprintf alone gives
  // no text at all when the result does not fit.
  std::vector<wchar_t> text(512);
  int n;
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    n = vswprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    if (n >= 0 || text.size() >= (1u << 20)) break;
    text.resize(text.size() * 4);
  }
  if (n < 0) return 0;
  size_t length = static_cast<size_t>(n) < 511 ? static_cast<size_t>(n) : 511;
  std::vector<unsigned char> bytes;
  append_utf16le(bytes, text.data(), length);
  if (bytes.empty()) return 0;
  return static_cast<int>(f->ops->write(f, bytes.data(), bytes.size()));
}

size_t vfs_member_get_name(vfs_file* f, wchar_t* buffer, size_t capacity) {
  return vfs_copy_name(buffer, capacity, f->name);
}

int vfs_member_eof(vfs_file* f) {
  if (!f->io->tell || !f->ops->get_size) return 0;
  int64_t where = f->io->tell(f->io->opaque, f->stream);
  return where >= 0 && static_cast<uint64_t>(where) >= f->ops->get_size(f) ? 1 : 0;
}

int vfs_member_error(vfs_file* f) {
  return f->io->error ? f->io->error(f->io->opaque, f->stream) : 0;
}

// ---------------------------------------------------------------------------
// Whole-file operations.

int vfs_file_copy_data(vfs_file* target, vfs_file* source, vfs_copy_options* options,
                       const vfs_entry* source_entry) {
  uint64_t total = 0;
  if (source_entry)
    total = vfs_entry_size(source->fs ? source->fs->stat_layout : VFS_LAYOUT_DOS, source_entry);
  else if (source->ops->get_size)
    total = source->ops->get_size(source);
  // A size the listing did not give: the data is read to its end like any
  // other, and the source itself tells whether that end was the file's.
  if (total == VFS_SIZE_UNKNOWN) total = 0;

  void* buffer = options ? options->buffer : nullptr;
  uint64_t size = options ? options->buffer_size : 0;
  auto progress = options ? options->progress : nullptr;
  void* user = options ? options->user : nullptr;

  // An announced size of 0 is not taken for an empty file: files of /proc
  // and /sys say 0 and give their data on reading. The data is read to its
  // end whatever was announced.
  void* allocated = nullptr;
  if (!buffer || size == 0) {
    if (size == 0) size = total ? total : 65536;
    if (size > SIZE_MAX) size = SIZE_MAX;
    allocated = malloc(static_cast<size_t>(size));
    if (!allocated) return 0;
    buffer = allocated;
  }
  const size_t chunk = size > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(size);

  if (source->ops->seek) source->ops->seek(source, 0, 0);
  int result = 1;
  uint64_t count = 0;
  size_t got;
  do {
    got = source->ops->read ? source->ops->read(source, buffer, chunk) : 0;
    if (got > 0) {
      size_t written = target->ops->write ? target->ops->write(target, buffer, got) : 0;
      if (written != got) {
        result = 0;
        break;
      }
      count += got;
    }
    // The read that finds the end reports only for a file that gave
    // nothing at all (progress once, with zeros).
    if (progress && (got > 0 || count == 0) && !progress(got, count, total, user)) {
      result = 0;
      break;
    }
    // Only a read that gives nothing is the end; a short one is not.
  } while (got > 0);

  // A read error, or a source that gave less than it announced, leaves a
  // truncated target: that is no copy.
  if (result && source->ops->error && source->ops->error(source)) result = 0;
  if (result && count < total) result = 0;
  free(allocated);
  return result;
}

int vfs_file_copy_to_dir(vfs_file* file, vfs_fs* target, const wchar_t* target_dir,
                         wchar_t* path_out, size_t capacity) {
  if (!path_out || capacity < 260) return 0;
  path_out[0] = 0;
  if (!file->ops->stat) return 0;
  vfs_entry entry{};
  if (file->ops->stat(file, &entry) != 0) return 0;

  // Only the entry's own name: its folders stay behind.
  std::vector<wchar_t> name(VFS_MAX_PATH), ext(VFS_MAX_PATH);
  vfs_path_split_ex(entry.name, nullptr, nullptr, name.data(), ext.data(),
                    vfs_fs_separator(file->fs));
  std::wstring base = std::wstring(name.data()) + ext.data();
  if (base.empty() || !vfs_name_is_safe(base.c_str(), vfs_fs_separator(target))) return 0;
  if (vfs_path_make_ex(path_out, capacity, nullptr, target_dir, base.c_str(), nullptr,
                       vfs_fs_separator(target)) < 0)
    return 0;

  vfs_entry_convert(&entry, file->fs->stat_layout, target->stat_layout);
  vfs_file* out = target->type->open_file(target, path_out, VFS_MODE_NEW, &entry);
  if (!out) return 0;
  int result = vfs_file_copy_data(out, file, nullptr, nullptr);
  // The close is where a disk file's last bytes are written: its failure
  // means no copy.
  if (out->ops->close(&out) != 0) result = 0;
  return result;
}

namespace {

bool random_bytes(unsigned char* buffer, size_t length) {
  while (length > 0) {
    ssize_t got = getrandom(buffer, length, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buffer += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

uint64_t vfs_file_fill(vfs_file* file, unsigned char value, int random, void* buffer,
                       size_t length) {
  if (!file->ops->get_size || !file->ops->write) return 0;
  uint64_t size = file->ops->get_size(file);
  if (size == 0 || !file->ops->seek || file->ops->seek(file, 0, 0) != 0) return 0;

  std::vector<unsigned char> own;
  if (!buffer || length == 0) {
    own.resize(10240);
    buffer = own.data();
    length = own.size();
  }
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  if (!random) memset(bytes, value, length);

  uint64_t done = 0;
  size_t written;
  do {
    uint64_t left = size - done;
    size_t n = left < length ? static_cast<size_t>(left) : length;
    if (random && !random_bytes(bytes, n)) break;
    written = file->ops->write(file, bytes, n);
    done += written;
    if (written != n) break;
  } while (written == length && done < size);
  return done;
}

int vfs_file_reopen(vfs_file** file, uint32_t mode) {
  vfs_file* f = *file;
  if (!f) return 0;
  vfs_fs* fs = f->fs;
  std::wstring name = f->name;
  f->ops->close(file);
  *file = fs->type->open_file(fs, name.c_str(), mode, nullptr);
  return *file ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Temporary copies.

namespace {

struct temp_copy : vfs_file {
  vfs_entry entry;  // describes the member the copy stands for
};

temp_copy* as_temp(vfs_file* f) { return static_cast<temp_copy*>(f); }

// The disk file is removed with the copy; a read-only one needs its
// attributes cleared first on some file systems.
void remove_disk_file(vfs_fs* fs, const wchar_t* name) {
  if (fs->type->remove(fs, name) == 0) return;
  if (fs->type->set_attributes) {
    fs->type->set_attributes(fs, name, 0x180);
    fs->type->remove(fs, name);
  }
}

int64_t temp_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  vfs_file* disk = f->linked;
  if (disk) {
    vfs_fs* fs = disk->fs;
    std::wstring name = disk->name;
    disk->ops->close(&disk);
    remove_disk_file(fs, name.c_str());
  }
  vfs_file_free(f);
  return 0;
}

// Lets go of the wrapper but keeps its disk file (the scratch folder is
// cleared at exit).
void temp_keep(vfs_file* f) {
  vfs_file* disk = f->linked;
  if (disk) disk->ops->close(&disk);
  vfs_file_free(f);
}

size_t temp_read(vfs_file* f, void* buffer, size_t count) {
  return f->linked->ops->read(f->linked, buffer, count);
}
int temp_seek(vfs_file* f, int64_t offset, int origin) {
  return f->linked->ops->seek(f->linked, offset, origin);
}
wchar_t* temp_gets(vfs_file* f, wchar_t* buffer, size_t capacity) {
  return f->linked->ops->gets(f->linked, buffer, capacity);
}
int temp_tell(vfs_file* f, uint64_t* position) { return f->linked->ops->tell(f->linked, position); }
int temp_stat(vfs_file* f, vfs_entry* out) {
  if (out) *out = as_temp(f)->entry;
  return 0;
}
uint64_t temp_get_size(vfs_file* f) {
  return vfs_entry_size(f->fs->stat_layout, &as_temp(f)->entry);
}
size_t temp_get_name(vfs_file* f, wchar_t* buffer, size_t capacity) {
  return vfs_copy_name(buffer, capacity, as_temp(f)->entry.name);
}
int temp_eof(vfs_file* f) { return f->linked->ops->eof ? f->linked->ops->eof(f->linked) : 0; }
int temp_error(vfs_file* f) { return f->linked->ops->error ? f->linked->ops->error(f->linked) : 0; }
// The copy is a disk file of the member's bytes.
int temp_host_descriptor(vfs_file* f) {
  return f->linked->ops->host_descriptor ? f->linked->ops->host_descriptor(f->linked) : -1;
}

// A temporary copy reads from its disk file and speaks of the member.
constexpr vfs_file_ops make_temp_copy_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.close = temp_close;
  o.read = temp_read;
  o.write = stub_return_zero<size_t, vfs_file*, const void*, size_t>;
  o.seek = temp_seek;
  o.gets = temp_gets;
  o.tell = temp_tell;
  o.stat = temp_stat;
  o.get_size = temp_get_size;
  o.get_name = temp_get_name;
  o.eof = temp_eof;
  o.error = temp_error;
  o.host_descriptor = temp_host_descriptor;
  return o;
}

const vfs_file_ops g_tempCopyOps = make_temp_copy_ops();

// Host file names hold at most 255 bytes; a longer flattened name keeps its
// end, which carries the member's own name.
constexpr size_t kTempNameBytes = 240;

std::wstring fit_name(const std::wstring& name) {
  size_t start = 0;
  while (start < name.size() && pvx_name_to_native(name.c_str() + start).size() > kTempNameBytes)
    ++start;
  return name.substr(start);
}

bool exists_on(vfs_fs* fs, const wchar_t* path) {
  return fs->type->stat && fs->type->stat(fs, path, nullptr) == 0;
}

// The flattened member path as a name in `folder` that no file has yet: the
// first free of "name.ext", "name~2.ext", "name~3.ext", ...
bool unique_temp_path(vfs_fs* root, const wchar_t* folder, const std::wstring& flat,
                      size_t base_start, wchar_t* out) {
  size_t dot = flat.rfind(L'.');
  if (dot == std::wstring::npos || dot <= base_start) dot = flat.size();
  const std::wstring stem = flat.substr(0, dot), ext = flat.substr(dot);
  const wchar_t sep = vfs_fs_separator(root);
  for (unsigned n = 1; n < 10000; ++n) {
    std::wstring name = n == 1 ? flat : stem + L"~" + std::to_wstring(n) + ext;
    name = fit_name(name);
    if (vfs_path_make_ex(out, VFS_MAX_PATH, nullptr, folder, name.c_str(), nullptr, sep) < 0)
      return false;
    if (!exists_on(root, out)) return true;
  }
  return false;
}

}  // namespace

vfs_file* vfs_file_wrap_temp(vfs_fs* member_fs, vfs_file* disk_file, const vfs_entry* entry) {
  temp_copy* t = static_cast<temp_copy*>(
      vfs_file_alloc(sizeof(temp_copy), member_fs, &g_tempCopyOps, entry->name));
  if (!t) return nullptr;
  vfs_fill_io_callbacks(t->io, member_fs);
  t->io->open = nullptr;
  t->linked = disk_file;
  t->stream = disk_file;
  t->entry = *entry;
  return t;
}

vfs_file* vfs_write_to_temp(vfs_fs* member_fs, vfs_entry* entry, const wchar_t* folder,
                            vfs_temp_writer write, void* user, wchar_t* path_out, size_t capacity) {
  vfs_context* context = member_fs->context;
  vfs_fs* root = context->root;
  if (path_out && capacity) path_out[0] = 0;

  // Name: the member's full path with ':', separators and control
  // characters as '$'. Different members can flatten to the same name, so a
  // name in use gets a counter: an earlier copy is never taken for this one.
  std::vector<wchar_t> member(VFS_MAX_PATH);
  vfs_fs_full_path(member_fs, member.data(), VFS_MAX_PATH, context->separator, entry->name);
  if (!member[0]) return nullptr;
  std::wstring flat = member.data();
  size_t base_start = 0;
  for (size_t i = 0; i < flat.size(); ++i) {
    wchar_t& c = flat[i];
    if (c == L'/' || c == L'\\') base_start = i + 1;
    if (c == L':' || c == L'/' || c == L'\\' || c < 32) c = L'$';
  }
  std::vector<wchar_t> target(VFS_MAX_PATH);
  if (!unique_temp_path(root, folder, flat, base_start, target.data())) return nullptr;

  vfs_file* out = root->type->open_file(root, target.data(), VFS_MODE_NEW, nullptr);
  if (!out) return nullptr;
  const uint32_t layout = member_fs->stat_layout;
  // An unknown size is read like an empty one: to the end of the data.
  const uint64_t size = vfs_entry_counted_size(layout, entry);
  uint64_t chunk = 0x100000;
  if (size != 0) {
    chunk = size / 10;
    if (context->chunk_limit && chunk > context->chunk_limit) chunk = context->chunk_limit;
    if (chunk < 1) chunk = 1;
  }
  vfs_io_callbacks target_table;
  vfs_fill_io_callbacks(&target_table, root);
  vfs_temp_target t{out,           &target_table, member.data(),
                    target.data(), size,          static_cast<size_t>(chunk)};
  const int64_t written = write(user, &t);
  const uint64_t copied = written < 0 ? 0 : static_cast<uint64_t>(written);
  // The disk driver reports a write that failed when the file was flushed.
  bool closed = out->ops->close(&out) >= 0;
  bool good = closed && written >= 0 && (copied == size || (size == 0 && copied > 0));
  if (good && size == 0) vfs_entry_set_size(layout, entry, copied);

  vfs_file* disk = nullptr;
  if (good) disk = root->type->open_file(root, target.data(), VFS_MODE_READ_EXISTING, nullptr);
  // A write that failed only when the file was flushed shows in its size.
  if (disk && disk->ops->get_size && disk->ops->get_size(disk) != copied) disk->ops->close(&disk);
  if (!disk) {
    remove_disk_file(root, target.data());
    return nullptr;
  }
  vfs_file* copy = vfs_file_wrap_temp(member_fs, disk, entry);
  if (!copy) {
    disk->ops->close(&disk);
    remove_disk_file(root, target.data());
    return nullptr;
  }
  if (path_out && capacity) {
    size_t length = wcslen(target.data());
    if (length >= capacity) {
      copy->ops->close(&copy);
      return nullptr;
    }
    wmemcpy(path_out, target.data(), length + 1);
  }
  return copy;
}

namespace {

struct stream_source {
  void* stream;
  const vfs_io_callbacks* table;
  vfs_context* context;
};

int64_t copy_from_stream(void* user, const vfs_temp_target* t) {
  auto* s = static_cast<stream_source*>(user);
  uint64_t copied = vfs_copy_stream(
      t->file, t->table, s->stream, s->table, nullptr, t->chunk, t->member_path, t->target_path,
      t->size, s->context->extract_progress, s->context->extract_progress_user);
  if (s->table->error && s->table->error(s->table->opaque, s->stream)) return -1;
  return static_cast<int64_t>(copied);
}

}  // namespace

vfs_file* vfs_extract_to_temp(vfs_fs* member_fs, vfs_entry* entry, const wchar_t* folder,
                              void* source, const vfs_io_callbacks* source_table, wchar_t* path_out,
                              size_t capacity) {
  stream_source s{source, source_table, member_fs->context};
  return vfs_write_to_temp(member_fs, entry, folder, copy_from_stream, &s, path_out, capacity);
}

int vfs_file_get_local_path(vfs_file* file, wchar_t* path_out, size_t capacity,
                            const wchar_t* subfolder, vfs_file** copy_out) {
  if (copy_out) *copy_out = nullptr;
  if (path_out && capacity) path_out[0] = 0;
  if (!file->ops->get_name) return 0;
  std::vector<wchar_t> name(VFS_MAX_PATH);
  file->ops->get_name(file, name.data(), VFS_MAX_PATH);

  vfs_context* context = file->fs->context;
  vfs_fs* root = context->root;
  const wchar_t sep = vfs_fs_separator(root);
  auto write_path = [&](vfs_fs* fs, const wchar_t* path) {
    std::vector<wchar_t> full(VFS_MAX_PATH);
    vfs_fs_full_path(fs, full.data(), VFS_MAX_PATH, sep, path);
    size_t length = wcslen(full.data());
    if (length == 0) return 0;
    if (path_out) {
      if (length >= capacity) return 0;
      wmemcpy(path_out, full.data(), length + 1);
    }
    return 1;
  };

  if (file->fs->type == root->type) return write_path(file->fs, name.data());
  if (file->linked) return write_path(file->linked->fs, file->linked->name);

  if (!context->temp_dir) return 0;
  std::vector<wchar_t> folder(VFS_MAX_PATH);
  if (vfs_path_make_ex(folder.data(), VFS_MAX_PATH, nullptr, context->temp_dir, subfolder, nullptr,
                       sep) < 0)
    return 0;
  root->type->mkdir(root, folder.data(), time(nullptr));  // an existing folder is fine

  vfs_entry entry{};
  if (file->ops->stat) file->ops->stat(file, &entry);
  wcsncpy(entry.name, name.data(), VFS_MAX_NAME - 1);
  entry.name[VFS_MAX_NAME - 1] = 0;

  // The copy holds the whole file, whatever was read of it before.
  if (file->ops->seek) file->ops->seek(file, 0, 0);
  vfs_io_callbacks table;
  vfs_fill_io_callbacks(&table, file->fs);
  vfs_file* copy =
      vfs_extract_to_temp(file->fs, &entry, folder.data(), file, &table, path_out, capacity);
  if (!copy) return 0;
  if (copy_out)
    *copy_out = copy;
  else
    temp_keep(copy);
  return 1;
}

vfs_file* vfs_open_local_copy(vfs_fs* fs, const wchar_t* path, uint32_t mode) {
  vfs_file* f = fs->type->open_file(fs, path, mode, nullptr);
  if (!f) return nullptr;
  // A disk file, or a member that is already a disk copy, serves as it is.
  if (fs->type == fs->context->root->type || f->linked) return f;
  vfs_file* copy = nullptr;
  int ok = vfs_file_get_local_path(f, nullptr, 0, L"fslibov", &copy);
  f->ops->close(&f);
  return ok ? copy : nullptr;
}

// ---------------------------------------------------------------------------
// Memory files and program resources.

namespace {

// Memory file systems opened here for callers that had none; they live as
// long as the program, as the files over them may.
struct owned_memory_fs {
  std::vector<vfs_fs*> list;
  ~owned_memory_fs() {
    for (vfs_fs* fs : list) vfs_memory_release(&fs);
  }
};

// Made on first use, so that registering at start-up needs no order.
owned_memory_fs& owned_memory_file_systems() {
  static owned_memory_fs owned;
  return owned;
}

std::vector<vfs_resource>& registered_resources() {
  static std::vector<vfs_resource> resources;
  return resources;
}

bool same_resource_name(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return a == b;
  return wcscasecmp(a, b) == 0;
}

}  // namespace

vfs_file* vfs_memory_file_from_buffer(vfs_context* context, vfs_fs* memory_fs, const wchar_t* name,
                                      const void* data, size_t size) {
  if (!memory_fs) {
    memory_fs = vfs_memory_open(context, nullptr, L"ROOT", 0, nullptr);
    if (!memory_fs) return nullptr;
    owned_memory_file_systems().list.push_back(memory_fs);
  }
  return vfs_memory_add_buffer(memory_fs, name, data, size);
}

void vfs_register_resources(const vfs_resource* table, size_t count) {
  registered_resources().insert(registered_resources().end(), table, table + count);
}

vfs_file* vfs_open_resource_file(vfs_context* context, vfs_fs* memory_fs, const wchar_t* name,
                                 const wchar_t* resource_name, const wchar_t* resource_type,
                                 void*) {
  if (!name || !*name || !resource_name || !*resource_name) return nullptr;
  for (const vfs_resource& r : registered_resources()) {
    if (!same_resource_name(r.name, resource_name)) continue;
    if (resource_type && !same_resource_name(r.type, resource_type)) continue;
    return vfs_memory_file_from_buffer(context, memory_fs, name, r.data, r.size);
  }
  return nullptr;
}
