// The memory file system: flat named files in memory buffers ("ROOT" for
// program resources, "CPM" for disk-image write-back).
#pragma once

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_memoryFsType;

vfs_fs* vfs_memory_open(vfs_context* context, vfs_fs* parent, const wchar_t* name, uint32_t mode,
                        void* options);
vfs_file* vfs_memory_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                               const vfs_entry* entry);
// Makes the named file show the caller's buffer (not owned; read only).
vfs_file* vfs_memory_add_buffer(vfs_fs* fs, const wchar_t* name, const void* buffer, size_t size);
// Makes the named file own the given malloc'ed buffer.
vfs_file* vfs_memory_file_open(vfs_fs* fs, const wchar_t* name, void* data, size_t size);
int64_t vfs_memory_release(vfs_fs** fs);
