// The enabled drivers, in the order in which a file is offered to them; the
// disk driver is always first. Also the archive-kind lookups.
#pragma once

#include "filesystem/vfs_types.h"

#define VFS_MAX_ENABLED_DRIVERS 15
extern const vfs_fs_type* g_enabledDrivers[VFS_MAX_ENABLED_DRIVERS + 1];

int EnableDriver(const vfs_fs_type* type);
void ResetEnabledDrivers();
int IndexOfEnabledDriver(const vfs_fs_type* type);
const vfs_fs_type* GetEnabledDriver(int registry_row);
int IndexOfDriver(const vfs_fs_type* type);
const vfs_fs_type* GetDriverForArchiveType(int archive_type);
int GetArchiveKindExtension(int pack_kind, wchar_t* buffer, size_t capacity);
