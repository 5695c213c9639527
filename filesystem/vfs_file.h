// Open files: the stock member and temporary-copy operations and the
// operations that work on any open file.
#pragma once

#include "filesystem/vfs_types.h"

// Stock per-file operations of archive members (stream = the member's stream
// in the file's byte-I/O table).
int64_t vfs_member_close(vfs_file** file);
// What vfs_member_close does once the last reference is gone (a driver's
// own close, which holds more than the member, calls it after its counted
// part): closes the stream and the linked file and frees the record; -1
// when the stream's close failed.
int64_t vfs_member_end(vfs_file* f);
size_t vfs_member_read(vfs_file* f, void* buffer, size_t count);
size_t vfs_member_write(vfs_file* f, const void* buffer, size_t count);
int vfs_member_seek(vfs_file* f, int64_t offset, int origin);
int vfs_member_tell(vfs_file* f, uint64_t* position);
wchar_t* vfs_member_gets(vfs_file* f, wchar_t* buffer, size_t capacity);
// Formats at most 512 characters and writes them as UTF-16LE: what the
// write gives, or -1 when the file has no write operation.
int vfs_member_vprintf(vfs_file* f, const wchar_t* format, va_list args);
// The file's name, as vfs_copy_name gives it.
size_t vfs_member_get_name(vfs_file* f, wchar_t* buffer, size_t capacity);
// At the end once the table's position reached the file's size.
int vfs_member_eof(vfs_file* f);
// The table's error state (0 when it has no error operation).
int vfs_member_error(vfs_file* f);

// Allocates a zeroed file record of `size` bytes (a driver's derived record)
// with count 1, the given table and a byte-I/O table of its own; null when no
// memory or when the name is longer than VFS_MAX_PATH. `name` is copied to
// the heap at its own length; vfs_file_free frees it with the record.
vfs_file* vfs_file_alloc(size_t size, vfs_fs* fs, const vfs_file_ops* ops, const wchar_t* name);
void vfs_file_free(vfs_file* file);
// The counted part of every close: takes the caller's reference off the file
// and empties the caller's pointer (either may be null). The file when that
// was its last reference, which the close then ends for good; null otherwise,
// with *left set to the references still held (0 when there was no file).
vfs_file* vfs_file_release_ref(vfs_file** file, int64_t* left);

// The get_name of every driver: copies the name when it fits (terminator
// included) and returns its length; otherwise leaves "" and returns 0.
size_t vfs_copy_name(wchar_t* buffer, size_t capacity, const wchar_t* name);

void vfs_file_close_value(vfs_file* file);
// 1 on success. Fails on a short write, a read error, a source that ends
// before the size it announced, or when progress asks to stop.
int vfs_file_copy_data(vfs_file* target, vfs_file* source, vfs_copy_options* options,
                       const vfs_entry* source_entry);
int vfs_file_copy_to_dir(vfs_file* file, vfs_fs* target, const wchar_t* target_dir,
                         wchar_t* path_out, size_t capacity);
uint64_t vfs_file_fill(vfs_file* file, unsigned char value, int random, void* buffer,
                       size_t length);
int vfs_file_reopen(vfs_file** file, uint32_t mode);
// Gives up a new file being written: its close then puts nothing in place.
// A disk file's data, written beside its target, is removed and the target
// stays as it was; a member of an archive being packed gives up that whole
// archive (through the abandon hook). 0, or -1 when the file's driver cannot
// (the file is then unchanged).
int vfs_file_abandon(vfs_file* file);
// How the archive library gives up the files of its writers: set at
// start-up by archive_register_drivers(); null while it is absent.
typedef int (*vfs_abandon_hook)(vfs_file* file);
void vfs_set_abandon_hook(vfs_abandon_hook fn);
int vfs_file_get_local_path(vfs_file* file, wchar_t* path_out, size_t capacity,
                            const wchar_t* subfolder, vfs_file** copy_out);
vfs_file* vfs_extract_to_temp(vfs_fs* member_fs, vfs_entry* entry, const wchar_t* folder,
                              void* source, const vfs_io_callbacks* source_table, wchar_t* path_out,
                              size_t capacity);
vfs_file* vfs_file_wrap_temp(vfs_fs* member_fs, vfs_file* disk_file, const vfs_entry* entry);
vfs_file* vfs_open_local_copy(vfs_fs* fs, const wchar_t* path, uint32_t mode);
size_t vfs_gets(void* stream, const vfs_io_callbacks* table, wchar_t* buffer, size_t capacity,
                uint32_t* wide_text);
vfs_file* vfs_memory_file_from_buffer(vfs_context* context, vfs_fs* memory_fs, const wchar_t* name,
                                      const void* data, size_t size);
// Program resources are linked into the executable and registered by name.
struct vfs_resource {
  const wchar_t* name;
  const wchar_t* type;
  const void* data;
  size_t size;
};
void vfs_register_resources(const vfs_resource* table, size_t count);
vfs_file* vfs_open_resource_file(vfs_context* context, vfs_fs* memory_fs, const wchar_t* name,
                                 const wchar_t* resource_name, const wchar_t* resource_type,
                                 void* module);
