// minizip's 64-bit file functions over the program's read cache: minizip
// "opens" the container it is given and never closes it, so the container
// stream stays the caller's.
#pragma once

#include <minizip/ioapi.h>

#include "archive/archive_readcache.h"

void zip_io_fill(zlib_filefunc64_def* functions, archive_readcache* cache);
// What minizip is given as the file name: the functions ignore it.
extern const char g_zipIoName[];
