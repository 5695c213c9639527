// The descriptors of the read-only archive drivers: ARJ archives, cabinets,
// installer packages, OLE compound files and RAR archives. Each is
// registered in its row by archive_register_drivers().
#pragma once

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_arjFsType;
extern const vfs_fs_type g_cabFsType;
extern const vfs_fs_type g_msiFsType;
extern const vfs_fs_type g_oleFsType;
extern const vfs_fs_type g_rarFsType;
