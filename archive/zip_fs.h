// The zip driver: a zip archive as a file system (read, or created anew).
#pragma once

#include <cstddef>

#include "filesystem/vfs_types.h"

extern const vfs_fs_type g_zipFsType;

// Bytes the listing of an open zip holds (its tree and member locators),
// loading it when needed: what a large archive costs once entered.
size_t zip_listing_memory(vfs_fs* fs);
