// The file-system library: everything a pane, viewer or file operation uses.
#pragma once

#include "filesystem/vfs_types.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_tree.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_host.h"
#include "filesystem/vfs_dir.h"
