// The driver registry: one row per driver, the row index being the
// file-system type id used throughout the program, and the content
// signatures that decide a file's kind.
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_ftp.h"

// Drivers that live in other folders are not known here; each fills its
// row with vfs_register_driver at start-up.
vfs_driver_row g_vfsDrivers[VFS_DRIVER_COUNT] = {
    {nullptr, L"iso", L"iso", 1},  {nullptr, L"tar", L"tar", 1},
    {nullptr, L"dsk", L"dsk", 1},  {&g_hostFsType, nullptr, L"host", 1},
    {nullptr, L"zip", L"zip", 1},  {nullptr, nullptr, L"ftp", 1},
    {nullptr, L"arj", L"arj", 1},  {nullptr, L"gz", L"gz", 1},
    {nullptr, L"bz2", L"bz2", 1},  {nullptr, L"cab", L"cab", 1},
    {nullptr, L"msi", L"msi", 1},  {nullptr, nullptr, L"winss", 0},
    {nullptr, nullptr, L"wcx", 1}, {nullptr, L"rar", L"rar", 1},
};

void vfs_register_driver(int row, const vfs_fs_type* type) {
  if (row < 0 || row >= VFS_DRIVER_COUNT) return;
  g_vfsDrivers[row].type = type;
}

// Every driver of this library. The disk's row is filled from the start as
// well: the context opens it directly and the enabled list always begins
// with it.
void vfs_register_drivers() {
  vfs_register_driver(VFS_ROW_HOST, &g_hostFsType);
  vfs_register_driver(VFS_ROW_FTP, &g_ftpFsType);
}

// Magic bytes count up to their first zero byte.
const vfs_signature g_vfsSignatures[10] = {
    {VFS_ROW_DSK, 8, 0, "MV - CPC"},
    {VFS_ROW_DSK, 8, 0, "EXTENDED"},
    {VFS_ROW_ZIP, 0, 0, "PK"},
    {VFS_ROW_ARJ, 2, 0, {0x60, 0xEA}},
    {VFS_ROW_GZIP, 4, 0, {0x1F, 0x8B}},
    {VFS_ROW_BZIP, 5, 0, "BZh"},
    {VFS_ROW_ISO, 6, 32769, "CD001"},
    {VFS_ROW_CAB, 9, 0, "MSCF"},
    {VFS_ROW_RAR, 14, 0, "Rar!"},
    {VFS_ROW_WINSS, 11, 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}},
};
