// The bzip2 format over a byte-I/O container through the bzip2 library's
// stream functions: streams one after another read as one text (the library
// checks every block's CRC and the stream's); a writer at block size 9,
// work factor 30.
#pragma once

#include <string>

#include "archive/archive_filter.h"

// Null when the container does not start with "BZh" (reading: mode without
// the write bit), or when memory or the library fail. The container stays
// the caller's.
archive_filter* bz_open_stream(void* container, const vfs_io_callbacks* table, uint32_t mode);

// The name of a bzip2 file's member: the container's file name less its last
// extension, ".tbz" and ".tbz2" becoming ".tar". Pure, for tests.
std::wstring bz_member_name(const std::wstring& container_name);
