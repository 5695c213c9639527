// The context, file-system objects and the driver registry.
#pragma once

#include "filesystem/vfs_types.h"

// Context.
vfs_context* vfs_context_create(const wchar_t* scratch_folder);
void vfs_context_destroy(vfs_context** context);
void vfs_console_open(vfs_context* context);
int vfs_make_temp_dir(vfs_fs* fs, wchar_t path_out[VFS_MAX_PATH], const wchar_t* name);

// File systems.
void vfs_fs_init(vfs_fs* fs, void* driver_data);
vfs_fs* vfs_fs_new_bare();
// Frees what the common part owns (root path, error text) and the record
// itself, which must come from malloc or calloc; the last step of every
// driver's release or detach.
void vfs_fs_free(vfs_fs* fs);
// Replaces the root path with a copy of the text: 0, or -1 when memory ran
// out or the text is longer than VFS_MAX_PATH (the old path then stays).
int vfs_fs_set_root_path(vfs_fs* fs, const wchar_t* path);
int64_t vfs_fs_add_ref(vfs_fs* fs);
// The counted part of every release, as vfs_file_release_ref: the file system
// when the caller's reference was its last, else null with *left set.
vfs_fs* vfs_fs_release_ref(vfs_fs** fs, int64_t* left);
int64_t vfs_fs_release(vfs_fs** fs);  // the release of container drivers
// Length written, or -1 when the path does not fit (the buffer is then "").
long vfs_fs_path(vfs_fs* fs, wchar_t* out, size_t capacity, wchar_t sep);
wchar_t* vfs_fs_full_path(vfs_fs* fs, wchar_t* out, size_t capacity, wchar_t sep,
                          const wchar_t* name);
int vfs_fs_stat_root(vfs_fs* fs, vfs_entry* out);
int vfs_fs_is_dir(vfs_fs* fs, const wchar_t* path);
// The error-text slot: the words of a driver's last failure ("CRC mismatch
// in member x", "unsupported method 14"), which an error callback or a
// dialog shows next to the path. The format is wide printf ("%ls" for a wide
// text, "%s" for a narrow one). The text stays until it is replaced or
// cleared: the copy and delete engines clear it on both file systems before
// each entry, so what their error callbacks read belongs to the entry that
// failed. vfs_fs_error gives "" when there is none (or fs is null). It gives
// the calling thread's own copy of the text, taken while no other thread
// replaces it: valid until the same thread asks again.
void vfs_fs_set_error(vfs_fs* fs, const wchar_t* format, ...);
void vfs_fs_clear_error(vfs_fs* fs);
const wchar_t* vfs_fs_error(const vfs_fs* fs);

// Reports a change to the file system's hook, if any.
void vfs_fs_notify(vfs_fs* fs, const wchar_t* path);
wchar_t vfs_fs_separator(const vfs_fs* fs);
int vfs_fs_get_type_name(vfs_fs* fs, wchar_t* buffer, size_t capacity);

// Time services.
extern int64_t g_vfsUtcOffset;
int64_t vfs_init_utc_offset();
// Goes through vfs_set_system_clock, which tests replace.
int vfs_set_system_time(vfs_time time, unsigned milliseconds);
typedef int (*vfs_clock_setter)(const struct timespec* when);
void vfs_set_system_clock(vfs_clock_setter setter);

// Registry of drivers; the row index is the file-system type id.
struct vfs_driver_row {
  const vfs_fs_type* type;
  const wchar_t* extension;
  const wchar_t* registry_name;  // also the key of its on/off switch in "Drivers"
  uint32_t enabled_by_default;
};
enum {
  VFS_ROW_ISO = 0,
  VFS_ROW_TAR,
  VFS_ROW_DSK,
  VFS_ROW_HOST,
  VFS_ROW_ZIP,
  VFS_ROW_FTP,
  VFS_ROW_ARJ,
  VFS_ROW_GZIP,
  VFS_ROW_BZIP,
  VFS_ROW_CAB,
  VFS_ROW_MSI,
  VFS_ROW_WINSS,
  VFS_ROW_WCX,
  VFS_ROW_RAR,
  VFS_DRIVER_COUNT
};
extern vfs_driver_row g_vfsDrivers[VFS_DRIVER_COUNT];
// A driver written later fills its row's descriptor at start-up.
void vfs_register_driver(int row, const vfs_fs_type* type);
// Registers this library's own drivers (the disk and FTP); start-up calls it
// once, with archive_register_drivers() for the archive folder's drivers,
// before the enabled-driver list is built.
void vfs_register_drivers();

struct vfs_signature {
  uint32_t registry_row;
  uint32_t file_kind;
  uint64_t offset;
  unsigned char magic[9];
};
extern const vfs_signature g_vfsSignatures[10];

// Descriptors of the drivers of this library.
extern const vfs_fs_type g_hostFsType;
