// The disk driver ("host"): the machine's own file systems.
#pragma once

#include <unistd.h>

#include <string>

#include "filesystem/vfs_types.h"

struct vfs_host_fs : vfs_fs {
  uint32_t read_only;
};

// Volume file-system kinds; a disk file system is read-only on iso9660 and udf.
enum {
  VFS_HOST_FS_UNKNOWN = 0,
  VFS_HOST_FS_UDDFS,
  VFS_HOST_FS_FAT32,
  VFS_HOST_FS_FAT,
  VFS_HOST_FS_CDFS,
  VFS_HOST_FS_NTFS,
  VFS_HOST_FS_HPFS,
  VFS_HOST_FS_OS2,
  VFS_HOST_FS_UDF,
  VFS_HOST_FS_OTHER
};

// Absolute paths are taken as they are; others are joined to the root. -1
// when the result does not fit.
int vfs_host_full_path(vfs_fs* fs, wchar_t out[VFS_MAX_PATH], const wchar_t* path);
int vfs_host_stat(const wchar_t* path, vfs_entry* out);
void vfs_host_find_callbacks_init(vfs_find_callbacks* callbacks);
// A listing of the folder's names with their kinds alone, as the folder's
// own listing tells them (each entry examined only where it does not):
// sizes, times and modes are zero.
vfs_finder* vfs_host_find_kinds(vfs_fs* fs, const wchar_t* path);
int vfs_host_delete(const wchar_t* path, int recycle);
int vfs_host_apply_entry(const wchar_t* path, const vfs_entry* entry);
// An open disk file over a descriptor the caller opened (walks reach files
// through their folder's descriptor, never by a path that a renamed folder
// could redirect). The file owns the descriptor; `path` (relative to fs)
// names it for the change hook and get_name. mode: VFS_MODE_READ, or
// VFS_MODE_WRITE for a new file (with VFS_MODE_READ for an update); a
// written file gets the entry's times and permission bits when it is
// closed. The descriptor is the file's from the call on: a failure (null)
// closes it too.
vfs_file* vfs_host_file_from_fd(vfs_fs* fs, int fd, const wchar_t* path, uint32_t mode,
                                const vfs_entry* entry);
// Makes a disk file write straight to its descriptor. For writers that hand
// over whole chunks (the copy engine): a stream buffer would only copy the
// data once more, and setting one up asks the file's status each time.
void vfs_host_file_unbuffered(vfs_file* file);
// Makes a new disk file that is written from its start keep chunks of zeros
// as holes (written whole to the file's end, they take no room on the disk):
// a sparse file copied out of an archive stays sparse.
void vfs_host_file_sparse(vfs_file* file);
// Writes a disk file's buffered bytes and syncs its data to the device.
int vfs_host_file_sync(vfs_file* file);
int vfs_host_fs_type(const wchar_t* root, int* index);
// The mount holding an absolute path (links resolved), looked up in the text
// of /proc/self/mountinfo: 1 when found. Each out buffer may be null.
int vfs_host_find_mount(const char* mountinfo, const char* path, char* mount_point,
                        size_t mount_point_capacity, char* fs_type, size_t fs_type_capacity,
                        char* source, size_t source_capacity);
// The volume kind of a mount's file-system type ("vfat", "iso9660", ...).
int vfs_host_fs_type_index(const char* mount_type);
int vfs_host_disk_space(const wchar_t* path, uint64_t* total, uint64_t* free_bytes);
int vfs_host_volume_label(const wchar_t* root, wchar_t* buffer, size_t capacity);
// The directory watcher; built with the change monitor.
struct vfs_disk_watch;
vfs_disk_watch* vfs_host_watch(vfs_fs* fs, const wchar_t* path,
                               void (*callback)(vfs_disk_watch* watch, void* user), void* user);
void vfs_host_unwatch(vfs_disk_watch** watch);

// Walks by folder descriptor: the engines reach every entry below a folder
// through the descriptor of the folder that holds it (openat without
// following links, unlinkat, mkdirat), as rm and cp do, so that a folder
// renamed or swapped for a link during a run cannot redirect it.

// A descriptor owned by one scope.
struct vfs_unique_fd {
  int fd = -1;
  explicit vfs_unique_fd(int value = -1) : fd(value) {}
  vfs_unique_fd(const vfs_unique_fd&) = delete;
  vfs_unique_fd& operator=(const vfs_unique_fd&) = delete;
  ~vfs_unique_fd() {
    if (fd >= 0) close(fd);
  }
};
// Opens a folder of a disk file system by its path (links on the way
// followed: the path is the caller's own). A descriptor, or -1.
int vfs_host_open_dir(vfs_fs* fs, const wchar_t* path);
// Opens the folder holding a path of a disk file system and gives the
// entry's native name in it. A descriptor, or -1 (EINVAL for a root).
int vfs_host_open_parent(vfs_fs* fs, const wchar_t* path, std::string* name);
