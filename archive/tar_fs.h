// The tar driver: a tar archive as a file system (read, or created anew).
#pragma once

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_tarFsType;

// Gives up a tar being written: nothing of it stays at its release. 0, or -1
// for a reader.
int tar_abandon(vfs_fs* fs);
