// The gzip format (RFC 1952) over a byte-I/O container: members one after
// another read as one text, each member's CRC and length checked; a writer
// with a header naming the file and its time, and the trailer at finish.
#pragma once

#include <string>

#include "archive/archive_filter.h"

// Null when the container does not start with a gzip header (reading: mode
// without the write bit), or when memory or zlib fail. The container stays
// the caller's.
archive_filter* gz_open_stream(void* container, const vfs_io_callbacks* table, uint32_t mode);
// A writer's header, once, before the first byte (the first write writes one
// without a name otherwise). 0 or -1.
int gz_write_header(archive_filter* stream, const char* name, int64_t time);
// What the first member's header says: its stored name ("" when none) and
// its time (0 when none).
const std::string& gz_stored_name(const archive_filter* stream);
int64_t gz_header_time(const archive_filter* stream);

// The name of a gzip file's member: the stored name after its last '\\' or
// '/', when it is a usable name; otherwise the container's file name less its
// extension, ".tgz" becoming ".tar". Pure, for tests.
std::wstring gz_member_name(const std::string& stored, const std::wstring& container_name);
