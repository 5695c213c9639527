// Scratch-folder copies of members whose data a library pushes into a
// sink (vfs_extract_to_temp in filesystem/vfs_file.h copies from a stream).
#pragma once

#include "filesystem/vfs_types.h"

// What a writer of a new copy gets.
struct vfs_temp_target {
  vfs_file* file;                 // the new copy, open for writing
  const vfs_io_callbacks* table;  // writes to it (file as the stream)
  const wchar_t* member_path;     // for progress reports
  const wchar_t* target_path;
  uint64_t size;  // the entry's size: what must arrive
  size_t chunk;   // a good write size for progress reports
};
// Writes the member's bytes into target->file: the bytes written, or -1.
typedef int64_t (*vfs_temp_writer)(void* user, const vfs_temp_target* target);

// Makes a new file in the scratch folder `folder`, named after the member's
// full path flattened into one name that no file has yet (so two openings
// of one member never share a copy), lets the writer fill it and opens it
// for reading: a file of member_fs that reads the copy and deletes it when
// closed. Null, with no copy left, when the writer failed or delivered
// other than the entry's size (an entry of size 0 takes what arrived).
vfs_file* vfs_write_to_temp(vfs_fs* member_fs, vfs_entry* entry, const wchar_t* folder,
                            vfs_temp_writer write, void* user, wchar_t* path_out, size_t capacity);
