// A small INI-file object over any byte-I/O table (the file may lie on the
// disk or inside an archive), and the reader of a medium's autorun.inf.
#pragma once

#include <cstddef>

#include "filesystem/vfs_types.h"

// Section names and keys hold at most this many characters.
#define INI_MAX_NAME 80

struct ini_file {
  bool (*set_section)(ini_file* file, const wchar_t* name);
  void (*close)(ini_file** file);
  // The value of the key in the current section; an empty value counts as
  // none. When none is found the default (if any) is returned, and written
  // to the file first when the object was opened with create. Returns the
  // length of what was stored in out.
  size_t (*read_string)(ini_file* file, const wchar_t* key, wchar_t* out, size_t capacity,
                        const wchar_t* default_value);
  // Replaces or adds the entry. The file is rewritten into a new file that
  // takes the old one's place only when it is complete: a failed write leaves
  // the old file. Keys and values that would break the line structure (line
  // breaks, a key with '=' or starting with '[') are refused. Writing needs
  // the disk: an object over another table only reads.
  bool (*write_string)(ini_file* file, const wchar_t* key, const wchar_t* value);
  long (*read_int)(ini_file* file, const wchar_t* key, long default_value);
  bool (*write_int)(ini_file* file, const wchar_t* key, long value);

  vfs_io_callbacks io;
  wchar_t path[VFS_MAX_PATH];
  wchar_t section[INI_MAX_NAME + 1];
  int create;
  int on_disk;  // opened over the disk's own table: writes allowed
};

// Without a table the disk is used (the path is a host path). Without create
// the file must open for reading. Null on failure.
ini_file* ini_open(const wchar_t* path, const wchar_t* section, const vfs_io_callbacks* table,
                   int create);

// What an autorun.inf names: the "open" entry of its "autorun" section, else
// "shellexecute", split at the first blank into program and arguments. False
// when the file is not named autorun.inf (any case) or names nothing. Nothing
// is run here.
bool sh_read_autorun(const wchar_t* path, wchar_t* program, size_t program_capacity,
                     wchar_t* arguments, size_t arguments_capacity);

// Runs what an autorun.inf names, after the caller's confirmation: confirm
// sees the program (resolved against the file's folder) and the arguments,
// and nothing starts unless it returns true. The arguments are split as a
// shell would split them but never given to a shell; the program starts in
// the file's folder.
typedef bool (*sh_autorun_confirm)(const wchar_t* program, const wchar_t* arguments, void* user);
bool sh_run_autorun(const wchar_t* path, sh_autorun_confirm confirm, void* user);
