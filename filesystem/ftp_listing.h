// Lines of FTP "LIST" replies: EPLF, Unix long listings (with links and a
// few server variants), VMS and MS-DOS styles. Pure text processing on the
// bytes of the line; no toolkit.
#pragma once

#include <cstddef>

#include "filesystem/vfs_types.h"

// Time kinds of a parsed line.
enum : int {
  FTP_TIME_NONE = 0,
  FTP_TIME_EXACT = 1,   // seconds since 1970, as the server gave them
  FTP_TIME_MINUTE = 2,  // local date and time to the minute
  FTP_TIME_DAY = 3,     // local date, midnight
};

struct ftp_parse_result {
  const char* name;  // points into the line
  size_t name_length;
  int is_dir;
  int is_file;
  int size_known;
  uint64_t size;
  int time_kind;
  vfs_time time;
  int id_known;
  const char* id;  // points into the line
  size_t id_length;
  int is_link;              // a Unix 'l' line (is_dir and is_file are both set)
  const char* link_target;  // the text after " -> ", pointing into the line; null when none
  size_t link_target_length;
};

// 1 when the line was understood. Unix dates without a year take the year
// that puts them less than 350 days before `now`.
int ftp_parse_line_at(ftp_parse_result* result, const char* line, size_t length, vfs_time now);
// The same with the current time.
int ftp_parse_line(ftp_parse_result* result, const char* line, size_t length);

// A listing line (host bytes, UTF-8 as FTP servers send names) turned into a
// stat-layout entry: mode 0x4000 and size 0 for a folder; the link mode
// (0xA000) and an unknown size for a symbolic link (the listed size is the
// link's own, not its target's); mode 0 and the listed size for anything
// else (VFS_SIZE_UNKNOWN when the line gives none); all three times the
// listed time. 1 when
// parsed; 0 when not, or when the name does not fit an entry. The name is
// taken as it is: callers check it before it becomes part of a path.
int vfs_ftp_entry_from_bytes(vfs_entry* out, const char* line, size_t length, vfs_time now);
// The same for a wide line (converted to bytes losslessly), at the current time.
int vfs_ftp_entry_from_line(vfs_entry* out, const wchar_t* line);
