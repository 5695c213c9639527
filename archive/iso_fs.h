// The ISO 9660 driver: a CD or DVD image entered as a folder (its boot
// images in "boot.images"), and new images packed from a selection. An image
// is never changed in place.
#pragma once

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_isoFsType;

// Opens the container through the parent (the context's root when null).
// With VFS_MODE_EXISTING the image is read (null when it is none); without,
// the file system waits for one pack, which writes a new image into the
// container. options: a vfs_pack_options block or null.
vfs_fs* iso_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                    void* options);
// Reads the image from an open file, which stays the caller's.
vfs_fs* iso_fs_open_on_file(vfs_file* file);
// Writes the image from a source tree; 1 on success, 0 on failure (the
// partial image is then removed). Only on a file system opened without
// VFS_MODE_EXISTING, and only once.
int iso_fs_pack(vfs_fs* fs, vfs_fs* source, const wchar_t* source_dir, const vfs_tree* tree,
                vfs_copy_job* job);
// Gives up the image being packed: at detach nothing of it is kept. 0, or -1
// when fs was opened on an existing image.
int iso_fs_abandon(vfs_fs* fs);
