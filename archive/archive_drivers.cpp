// One line per driver of this folder (see filesystem/vfs_driver.h): the only
// place that names the descriptors, so that the linker keeps them.
#include "archive/archive_drivers.h"

#include "archive/ro_drivers.h"
#include "filesystem/vfs_fs.h"

void archive_register_drivers() {
  vfs_register_driver(VFS_ROW_ARJ, &g_arjFsType);
  vfs_register_driver(VFS_ROW_CAB, &g_cabFsType);
  vfs_register_driver(VFS_ROW_MSI, &g_msiFsType);
  vfs_register_driver(VFS_ROW_WINSS, &g_oleFsType);
  vfs_register_driver(VFS_ROW_RAR, &g_rarFsType);
}
