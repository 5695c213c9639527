// RAR archives (RAR 1.5 to 4 and RAR 5, solid and multi-volume) read with
// libarchive. Members are numbered in archive order (their ordinal) and
// extracted into a sink of the caller's. Enciphered members are listed and
// marked; libarchive cannot decipher them, so extracting one fails with a
// message that says so. Read errors and CRC mismatches are errors, never a
// short member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

struct rar_archive;

struct rar_member_info {
  const char* name;  // UTF-8, '/' between folders; valid until the next call
  uint64_t size;
  uint32_t mode;  // host mode bits with the file type
  vfs_time mtime;
  vfs_time ctime;  // -1 when not stored
  vfs_time atime;  // -1 when not stored
  int encrypted;
  const char* link_target;  // of a symbolic link, else null
};

// Opens an archive on disk (host bytes). For a volume named "x.partN.rar"
// (or "x.rar" followed by "x.r00", "x.r01" ...) the volumes that follow it
// beside it are read as well. Null when it is no RAR archive; an archive
// whose headers are enciphered opens with no members and says so in
// rar_last_error.
rar_archive* rar_open_path(const char* native_path);
void rar_close(rar_archive** archive);

// Calls `each` for every member in order: 0, or -1 when the listing ended
// on damaged data (what came before was given).
typedef void (*rar_member_fn)(void* user, size_t ordinal, const rar_member_info* info);
int rar_for_each(rar_archive* archive, rar_member_fn each, void* user);

// Receives extracted bytes; 1 to go on, 0 to fail the extraction.
typedef int (*rar_sink_fn)(void* user, const void* data, size_t count);
// Writes the member with the given ordinal to the sink: 0, or -1 with the
// words in rar_last_error. Members taken in rising order continue where the
// last one ended, so a solid archive is not decompressed again from its start.
int rar_extract(rar_archive* archive, size_t ordinal, rar_sink_fn sink, void* user);
const char* rar_last_error(const rar_archive* archive);
