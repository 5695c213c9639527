// Finishing or giving up a new archive.
#include "archive/archive_pack.h"

#include "archive/archive_rw.h"
#include "archive/bz_fs.h"
#include "archive/dsk_fs.h"
#include "archive/gz_fs.h"
#include "archive/iso_fs.h"
#include "archive/single_fs.h"
#include "archive/tar_fs.h"
#include "archive/zip_fs.h"
#include "filesystem/vfs_file.h"

vfs_file* archive_writer_container(vfs_fs* fs, vfs_file* container, bool complete) {
  if (complete || !container || vfs_file_abandon(container) == 0) return container;
  // A container its driver cannot give up (a site, say) goes the long way.
  if (container->ops->close) container->ops->close(&container);
  if (fs->parent) fs->parent->type->remove(fs->parent, fs->root_path);
  return nullptr;
}

int archive_pack_abandon(vfs_fs* fs) {
  if (!fs) return -1;
  if (fs->type == &g_zipFsType || fs->type == &g_tarFsType) return rw_abandon(fs);
  if (fs->type == &g_gzipFsType || fs->type == &g_bzipFsType) return single_abandon(fs);
  if (fs->type == &g_isoFsType) return iso_fs_abandon(fs);
  if (fs->type == &g_dskFsType) return dsk_abandon(fs);
  return -1;
}
