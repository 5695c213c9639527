// The tar driver: a tar archive as a file system (read, or created anew).
#pragma once

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_tarFsType;
