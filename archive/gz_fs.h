// The gzip driver: a gzip file as a folder holding its one member.
#pragma once

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_gzipFsType;
