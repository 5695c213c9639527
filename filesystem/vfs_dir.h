// Directory handles: a file system plus a path in it, at the end of a chain
// of nested file systems (disk -> archive -> inner archive).
#pragma once

#include "filesystem/vfs_types.h"

struct vfs_dir {
  vfs_fs* fs;     // the innermost file system
  wchar_t* path;  // owned, never null; set with vfs_dir_set_path
};

// Error index of target resolution (parts of message 116).
enum {
  VFS_TARGET_BAD_PATH = 0,
  VFS_TARGET_READ_ONLY = 1,
  VFS_TARGET_NOT_READY = 2,
  VFS_TARGET_FILE_NAME = 3,
};

vfs_dir* vfs_dir_new(vfs_fs* fs, const wchar_t* path);
// Replaces the handle's path with a copy of the text: 0, or -1 when memory
// ran out or the text is longer than VFS_MAX_PATH (the old path then stays).
int vfs_dir_set_path(vfs_dir* dir, const wchar_t* path);
vfs_dir* vfs_dir_dup(vfs_fs* fs, const wchar_t* path);
vfs_dir* vfs_dir_clone(const vfs_dir* dir);
void vfs_dir_close(vfs_dir** dir);
// Frees a handle record (its path included) without dropping the references
// it holds: they have passed to another holder.
void vfs_dir_forget(vfs_dir** dir);
void vfs_release_chain(vfs_fs** fs);
wchar_t* vfs_dir_full_path(const vfs_dir* dir, wchar_t* out, size_t capacity, wchar_t sep);
wchar_t* vfs_dir_path(const vfs_dir* dir, wchar_t* out, size_t capacity, wchar_t sep,
                      const wchar_t* name);
vfs_fs* vfs_dir_top_fs(const vfs_dir* dir);
int vfs_dir_is_read_only(const vfs_dir* dir);
int vfs_dir_leave_nested(vfs_dir* dir);
vfs_tree* vfs_dir_read_tree(vfs_dir* dir, const vfs_tree* selection);

vfs_fs* vfs_open_path(vfs_context* context, const wchar_t* path, const vfs_fs_type* const* drivers,
                      wchar_t* relative_out, wchar_t* name_out);
vfs_dir* vfs_dir_open_path(vfs_context* context, const wchar_t* path,
                           const vfs_fs_type* const* drivers, wchar_t* name_out, size_t capacity);
int vfs_dir_change(vfs_dir* dir, const wchar_t* path, wchar_t* name_out, size_t capacity,
                   const vfs_fs_type* const* drivers);
vfs_dir* vfs_dir_open_relative(const vfs_dir* dir, const wchar_t* path, wchar_t* name_out,
                               size_t capacity, const vfs_fs_type* const* drivers);
int vfs_dir_open_target(vfs_dir** target, const vfs_dir* source, wchar_t* name_out, size_t capacity,
                        int folder_required, int relative, const wchar_t* path, int* error_index,
                        const vfs_fs_type* const* drivers);
int vfs_dir_resolve_user_path(const wchar_t* typed, vfs_dir** target, const vfs_dir* source,
                              wchar_t* name_out, size_t capacity, int folder_required,
                              int* error_index, const vfs_fs_type* const* drivers);
