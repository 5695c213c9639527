// Paths and small text routines of the file-system library.
//
// Separator rules: a routine given the separator '/' follows the host's rules
// ('/' alone separates; '\\', ':', '|', '*', '?' are ordinary name characters;
// no drive letters or network roots). A routine given '\\' or 0 follows the
// rules of archive formats written on other systems: both '\\' and '/'
// separate, and drive letters and "\\server\share" roots are recognised.
#pragma once

#include <string>

#include "filesystem/vfs_namecheck.h"
#include "filesystem/vfs_types.h"

// Whether c separates path components under the rules of separator sep.
inline bool vfs_is_separator(wchar_t c, wchar_t sep) {
  return c == L'/' || (sep != L'/' && c == L'\\');
}

// Building and splitting. Results that do not fit are refused: the builders
// return -1 and leave an empty string; nothing is ever cut silently.
int vfs_path_make_ex(wchar_t* out, size_t capacity, const wchar_t* drive, const wchar_t* dir,
                     const wchar_t* name, const wchar_t* ext, wchar_t sep);
int vfs_path_make(wchar_t out[VFS_MAX_PATH], const wchar_t* drive, const wchar_t* dir,
                  const wchar_t* name, const wchar_t* ext, wchar_t sep);
int vfs_path_make_a(char* out, size_t capacity, const char* drive, const char* dir,
                    const char* name, const char* ext, char sep);
// dir joined with name as vfs_path_make joins them (separators under the
// rules of sep made sep, one separator between), into a heap string that
// holds just the path. False, with out empty and errno ENAMETOOLONG, when
// the path would not fit VFS_MAX_PATH.
bool vfs_path_join(std::wstring* out, const wchar_t* dir, const wchar_t* name, wchar_t sep);
// Each out buffer may be null; each must hold VFS_MAX_PATH characters.
// Under the host's rules there is no drive: the folder runs from the start.
// 0, or -1 when a piece does not fit (every piece is then "").
int vfs_path_split_ex(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* name,
                      wchar_t* ext, wchar_t sep = 0);
int vfs_path_split(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* name, wchar_t* ext,
                   wchar_t sep = 0);
int vfs_path_split_a(const char* path, char* drive, char* dir, char* name, char* ext, char sep = 0);
// With '/' only '/' separates, so a host path is left as it is; turn a
// foreign path into a host path with vfs_replace_char.
void vfs_path_set_separators(wchar_t* path, wchar_t sep);
// Under the host's rules only trailing '/' go (a trailing blank is part of a
// name) and the root "/" stays.
void vfs_path_trim_separators(wchar_t* path, wchar_t sep);

// Walking and changing.
typedef int (*vfs_path_walk_fn)(vfs_fs* fs, const wchar_t* component, void* state, size_t length);
int vfs_path_walk(vfs_fs* fs, const wchar_t* path, vfs_path_walk_fn callback, void* state,
                  wchar_t sep = 0);
int vfs_change_dir(vfs_fs* fs, wchar_t current[VFS_MAX_PATH], const wchar_t* path);
// Makes every missing folder of the path. The whole path is checked first
// (vfs_fs_path_fits): a path that is too long makes nothing at all.
int vfs_mkdir_path(vfs_fs* fs, const wchar_t* path, vfs_time time);
// Whether the file system can take the whole path: its full form within
// the library's limit and, on the disk, the kernel's (in bytes).
int vfs_fs_path_fits(vfs_fs* fs, const wchar_t* path);
int vfs_path_parent(wchar_t* path, wchar_t sep = 0);

// Comparing and matching.
int vfs_path_compare(const wchar_t* a, const wchar_t* b, int case_sensitive, wchar_t sep = 0);
int vfs_path_ncompare(const wchar_t* a, const wchar_t* b, long count, wchar_t sep = 0);
int vfs_path_ncompare_a(const char* a, const char* b, long count);
int vfs_path_is_below(const wchar_t* dir, const wchar_t* path, wchar_t sep = 0);
enum : int { VFS_MATCH_IGNORE_CASE = 0x08 };
int vfs_wildcard_match(const wchar_t* pattern, const wchar_t* name, int flags);

// Root tests.
int vfs_path_is_drive_root(const wchar_t* path);
int vfs_path_is_drive(const wchar_t* path, int strict);
int vfs_path_is_drive_absolute(const wchar_t* path, int strict);
int vfs_path_is_absolute(const wchar_t* path);
int vfs_path_is_share_root(const wchar_t* path);
size_t vfs_path_root_part(const wchar_t* path, wchar_t* out, size_t capacity, wchar_t sep = 0);
int vfs_host_exists(const wchar_t* path);
int vfs_host_is_dir(const wchar_t* path);
int vfs_host_is_file(const wchar_t* path);

// Copies text (length characters) into out with its terminator when it fits
// in capacity: its length, or -1 with out "" when it does not (nothing is
// ever cut). Out may only be null when capacity is 0.
long vfs_copy_text(wchar_t* out, size_t capacity, const wchar_t* text, size_t length);
long vfs_copy_text(char* out, size_t capacity, const char* text, size_t length);
inline long vfs_copy_text(wchar_t* out, size_t capacity, const std::wstring& text) {
  return vfs_copy_text(out, capacity, text.data(), text.size());
}
inline long vfs_copy_text(char* out, size_t capacity, const std::string& text) {
  return vfs_copy_text(out, capacity, text.data(), text.size());
}

// A heap copy (malloc) of a path: null with errno ENAMETOOLONG when it is
// VFS_MAX_PATH characters or longer, ENOMEM when memory ran out.
wchar_t* vfs_path_dup(const wchar_t* path);

// Text routines used across the program.
unsigned vfs_hex_pair_value(const wchar_t* text);
int vfs_natural_compare(const wchar_t* a, const wchar_t* b, int case_sensitive);
void vfs_replace_char(char* text, char old_char, char new_char);
void vfs_replace_char(wchar_t* text, wchar_t old_char, wchar_t new_char);
int vfs_string_index(const wchar_t* text, const wchar_t* const* array, size_t count,
                     int case_sensitive);
size_t vfs_format_time(const struct tm* time, wchar_t* out, size_t capacity, int with_seconds,
                       int flag, const wchar_t* format);
int vfs_unquote(char* text);
int vfs_unquote(wchar_t* text);
void vfs_dot_controls(unsigned char* bytes, long length);
const char* vfs_digit_alphabet(int base);
int vfs_digit_value(char c, int base, const char* alphabet, unsigned* value);
int vfs_digit_value(wchar_t c, int base, const char* alphabet, unsigned* value);
const char* vfs_find_last_of(const char* text, const char* set);
const wchar_t* wcs_find_any(const wchar_t* text, const wchar_t* set);
size_t vfs_hex_byte(wchar_t* out, size_t capacity, unsigned byte, int upper, int space);
size_t vfs_str_rtrim_chars(char* text, const char* set);
size_t vfs_wcs_rtrim_chars(wchar_t* text, const wchar_t* set);
size_t vfs_token(char* out, size_t capacity, const char* text, int n, const char* delimiters);
size_t vfs_token(wchar_t* out, size_t capacity, const wchar_t* text, int n,
                 const wchar_t* delimiters);
size_t vfs_bar_token(int n, wchar_t* out, size_t capacity, const wchar_t* text);
uint32_t vfs_hash_name(const wchar_t* name, int case_sensitive);
void vfs_free_string_array(wchar_t*** array);
size_t vfs_hex_dump_line(char* out, size_t capacity, uint64_t offset, const unsigned char* bytes,
                         size_t count, size_t per_line, int text, const char* doubled,
                         size_t doubled_length);
size_t vfs_hex_dump_line(wchar_t* out, size_t capacity, uint64_t offset, const unsigned char* bytes,
                         size_t count, size_t per_line, int text, const wchar_t* doubled,
                         size_t doubled_length);
