// The shape shared by the gzip and bzip2 drivers: a compressed file shown as
// a folder that holds one file. Reading decompresses the member once into a
// temporary copy that serves every read; writing compresses one member
// straight into a new file. Each driver supplies its codec.
#pragma once

#include <string>

#include "archive/archive_filter.h"
#include "filesystem/vfs_driver.h"

struct single_codec {
  const wchar_t* temp_name;  // the driver's folder in the scratch folder
  archive_filter* (*open_stream)(void* container, const vfs_io_callbacks* table, uint32_t mode);
  // The member's name from the open reader and the container's path.
  std::wstring (*member_name)(const archive_filter* stream, const std::wstring& container);
  // The member's time from the reader; 0 when it has none.
  vfs_time (*member_time)(const archive_filter* stream);
  // Writes what precedes a writer's data (gzip: the header with the name
  // and time); may be null. 0 or -1.
  int (*begin_member)(archive_filter* stream, const wchar_t* name, vfs_time time);
  // About how long the member is, from the container alone (gzip keeps the
  // length in its trailer); 0 when the format does not say. Only the
  // progress of an extraction uses it: the member's size is what came out.
  // May be null.
  uint64_t (*size_hint)(vfs_file* container);
};

vfs_fs* single_open(const vfs_fs_type* type, const single_codec* codec, vfs_context* context,
                    vfs_fs* parent, const wchar_t* path, uint32_t mode);
vfs_fs* single_open_on_file(const vfs_fs_type* type, const single_codec* codec, vfs_file* file);
vfs_file* single_detach(vfs_fs** fs);
int single_is_read_only(vfs_fs* fs);
int single_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out);
vfs_finder* single_find_first(vfs_fs* fs, const wchar_t* path);
int single_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                      uint64_t* files);
// Gives up a compressed file being written: nothing of it stays at its
// release. 0, or -1 for a reader.
int single_abandon(vfs_fs* fs);
int single_remove(vfs_fs* fs, const wchar_t* path);
vfs_file* single_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry);

// The descriptor the gzip and bzip2 drivers share; each sets its name,
// extension, open and open_on_file over it.
constexpr vfs_fs_type single_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x0D;
  t.separator = L'/';
  t.detach = single_detach;
  t.remove = single_remove;
  t.is_read_only = single_is_read_only;
  t.stat = single_stat;
  t.find_first = single_find_first;
  t.get_disk_space = single_disk_space;
  t.open_file = single_open_file;
  return t;
}
