// Heap copies, locator arrays and memory routines shared by the archive
// drivers.
#include "archive/archive_util.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"

vfs_fs* archive_fs_alloc(size_t size, const vfs_fs_type* type, vfs_context* context, vfs_fs* parent,
                         const wchar_t* root, uint32_t layout, void* driver_data) {
  // A smaller block would let vfs_fs_init write past its end, so it is refused before anything is
  // allocated.
  if (size < sizeof(vfs_fs)) return nullptr;
  auto* fs = static_cast<vfs_fs*>(std::calloc(1, size));
  if (!fs) {
    errno = ENOMEM;
    return nullptr;
  }
  vfs_fs_init(fs, driver_data);
  fs->context = context;
  fs->parent = parent;
  fs->type = type;
  fs->stat_layout = layout;
  // The record is already initialised here, so a root path that is refused is undone with
  // vfs_fs_free and not with a bare free.
  if (vfs_fs_set_root_path(fs, root) != 0) {
    vfs_fs_free(fs);
    return nullptr;
  }
  return fs;
}

int archive_seek_forward(vfs_file* file, uint64_t written, int64_t offset, int origin) {
  uint64_t target = written;
  if (vfs_seek_compute(offset, origin, &target, written) != 0 || target < written) return -1;
  static const unsigned char zeros[4096] = {};
  // The gap goes out in pieces of at most 4096 bytes: from 10000 to 20000 that is 4096, 4096 and
  // 1808. A write that fails midway leaves the earlier zeros in the member.
  while (written < target) {
    uint64_t left = target - written;
    size_t piece = left < sizeof zeros ? static_cast<size_t>(left) : sizeof zeros;
    if (file->ops->write(file, zeros, piece) != piece) return -1;
    written += piece;
  }
  return 0;
}

char* wide_to_narrow_dup(const wchar_t* text) {
  if (!text) return nullptr;
  // The first call only measures, in bytes of the narrow encoding; the extra one is for the
  // terminator.
  size_t length = vfs_wide_to_narrow(text, nullptr, 0);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) vfs_wide_to_narrow(text, copy, length + 1);
  return copy;
}

wchar_t* narrow_to_wide_dup(const char* text) {
  if (!text) return nullptr;
  size_t length = vfs_narrow_to_wide(text, nullptr, 0);
  auto* copy = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
  if (copy) vfs_narrow_to_wide(text, copy, length + 1);
  return copy;
}

// Null when memory cannot be had; the array and count are then unchanged and
// the driver treats the listing as failed.
uint64_t* locator_array_append(uint64_t** array, size_t* count) {
  // The append takes a void*, so the array goes through a local copy, which is stored back because
  // growing may move the array.
  void* p = *array;
  auto* slot = static_cast<uint64_t*>(vfs_array_append(&p, count, sizeof(uint64_t), 1024));
  *array = static_cast<uint64_t*>(p);
  return slot;
}

void free_and_clear(void** pointer) {
  void* p = *pointer;
  *pointer = nullptr;
  std::free(p);
}

bool read_into_buffer(void* opaque, void* stream, size_t count, archive_read_fn read, void** kept) {
  // A realloc to zero bytes could free the kept buffer, so an empty request fails before it.
  if (count == 0) return false;
  void* buffer = std::realloc(kept ? *kept : nullptr, count);
  if (!buffer) return false;  // a kept buffer stays as it was
  // After a short read the buffer still goes to *kept, so the caller must free it on failure too.
  size_t got = read(opaque, stream, buffer, count);
  if (kept)
    *kept = buffer;
  else
    std::free(buffer);
  return got == count;
}

bool read_whole_stream(void* stream, const vfs_io_callbacks* io, size_t limit, unsigned char** data,
                       size_t* size) {
  *data = nullptr;
  *size = 0;
  if (!io || !io->seek || !io->tell || !io->read) return false;
  uint64_t total = vfs_io_size(stream, io);
  // The limit is checked on the 64-bit size, before it is narrowed to size_t for the allocation.
  if (total == 0 || total > limit || io->seek(io->opaque, stream, 0, 0) != 0) return false;
  void* buffer = nullptr;
  if (!read_into_buffer(io->opaque, stream, static_cast<size_t>(total), io->read, &buffer)) {
    std::free(buffer);
    return false;
  }
  *data = static_cast<unsigned char*>(buffer);
  *size = static_cast<size_t>(total);
  return true;
}
