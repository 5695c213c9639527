// One line per driver of this folder (see filesystem/vfs_driver.h): the only
// place that names the descriptors, so that the linker keeps them.
#include "archive/archive_drivers.h"

#include "archive/archive_pack.h"
#include "archive/bz_fs.h"
#include "archive/dsk_fs.h"
#include "archive/gz_fs.h"
#include "archive/iso_fs.h"
#include "archive/ro_drivers.h"
#include "archive/sfx_build.h"
#include "archive/tar_fs.h"
#include "archive/wcx_fs.h"
#include "archive/zip_fs.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/sh_sfxargs.h"

namespace {

// A member of an archive being packed is given up with its whole archive.
int abandon_member(vfs_file* file) {
  return file && file->fs ? archive_pack_abandon(file->fs) : -1;
}

}  // namespace

void archive_register_drivers() {
  vfs_register_driver(VFS_ROW_ARJ, &g_arjFsType);
  vfs_register_driver(VFS_ROW_CAB, &g_cabFsType);
  vfs_register_driver(VFS_ROW_MSI, &g_msiFsType);
  vfs_register_driver(VFS_ROW_WINSS, &g_oleFsType);
  vfs_register_driver(VFS_ROW_RAR, &g_rarFsType);
  vfs_register_driver(VFS_ROW_TAR, &g_tarFsType);
  vfs_register_driver(VFS_ROW_ZIP, &g_zipFsType);
  vfs_register_driver(VFS_ROW_GZIP, &g_gzipFsType);
  vfs_register_driver(VFS_ROW_BZIP, &g_bzipFsType);
  vfs_register_driver(VFS_ROW_ISO, &g_isoFsType);
  vfs_register_driver(VFS_ROW_DSK, &g_dskFsType);
  vfs_register_driver(VFS_ROW_WCX, &g_wcxFsType);
  vfs_set_abandon_hook(abandon_member);
  sh_set_sfx_builder(BuildSelfExtractor);
}
