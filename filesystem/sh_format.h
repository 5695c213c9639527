// Size, date and entry column texts: every size, date and attribute that the
// program shows is formatted here, so the whole program speaks one format.
// Sizes are scaled by 1024 to a number of significant digits with the
// locale's separators; dates use the locale's formats and, where asked, the
// relative day names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "filesystem/vfs_types.h"

// Unit names by how often a value was divided by 1024: "bytes" .. "TB".
extern const char* const g_shSizeUnits[5];

// Sizes. `digits` -1 means all (19); `thousands` puts the locale's group
// separator between groups of three integer digits. Results stop at the
// capacity; the count of characters written is returned.
size_t sh_format_size_ex(uint64_t value, char* out, size_t capacity, int digits, int thousands,
                         int* unit);
size_t sh_format_size_unit(uint64_t value, char* out, size_t capacity, int digits, int thousands);
size_t sh_format_size(uint64_t value, wchar_t* out, size_t capacity, int digits, int thousands);
// The exact count, the 3-digit scaled size, or "scaled (exact)" when both are
// asked and the value is at least 999.
size_t sh_format_size_both(uint64_t value, wchar_t* out, size_t capacity, int exact, int scaled);

// Relative day names. The program installs its translated names; until then
// the English ones are used. The callback writes the name of day 0
// (yesterday), 1 (today) or 2 (tomorrow) and returns its length, 0 for others.
typedef size_t (*sh_relative_day_text_fn)(int day, wchar_t* out, size_t capacity);
void sh_set_relative_day_text(sh_relative_day_text_fn fn);

// Dates and times. `offset` is UTC minus local time in seconds (0 for UTC).
int64_t sh_relative_day(vfs_time time, int64_t offset);
size_t sh_format_time(wchar_t* out, size_t capacity, const struct tm* time, int with_seconds);
size_t sh_format_time_of(wchar_t* out, size_t capacity, vfs_time time, int utc, int with_seconds);
size_t sh_format_day(wchar_t* out, size_t capacity, const struct tm* broken, vfs_time time,
                     int64_t offset, int long_form);
size_t sh_format_date_of(wchar_t* out, size_t capacity, vfs_time time, int utc, int long_form);
// 0 when the time cannot be broken down.
size_t sh_format_date_time(wchar_t* out, size_t capacity, vfs_time time, int relative, int utc,
                           int with_seconds, int long_form);

// Entries; the first argument is the layout flag of the entry's file system.
enum {
  SH_COLUMN_NAME = 0,
  SH_COLUMN_SIZE = 1,
  SH_COLUMN_CREATED = 2,
  SH_COLUMN_MODIFIED = 3,
  SH_COLUMN_ATTRIBUTES = 4,
  SH_COLUMN_TIME = 5,
  SH_COLUMN_DATE_ONLY = -2,
  SH_COLUMN_TIME_ONLY = -3,
};
// The time the date column shows: the modification time, or for a folder its
// creation time when folders are dated by creation and the file system keeps
// one.
vfs_time sh_entry_shown_time(uint32_t stat_layout, const vfs_entry* entry, int folder_creation);
// Characters written including the terminator; 0 when the capacity is 0.
size_t sh_format_attributes(uint32_t stat_layout, wchar_t* out, size_t capacity,
                            const vfs_entry* entry);
size_t sh_format_entry_name(uint32_t stat_layout, wchar_t* out, size_t capacity,
                            const vfs_entry* entry, int upper_folders);
size_t sh_format_entry_size(uint32_t stat_layout, wchar_t* out, size_t capacity,
                            const vfs_entry* entry, int scaled);
size_t sh_format_entry_column(uint32_t stat_layout, wchar_t* out, size_t capacity, int column,
                              const vfs_entry* entry, vfs_time time, int upper_folders, int utc,
                              int relative, int folder_creation, int scaled, int with_seconds);

// The five tokens of the selection summary: the format ("%s in %d %s%cand %d
// %s"), then the singular and plural words for files and for folders.
struct sh_summary_texts {
  const wchar_t* format;
  const wchar_t* file;
  const wchar_t* files;
  const wchar_t* folder;
  const wchar_t* folders;
};
size_t sh_format_selection_summary(uint32_t stat_layout, wchar_t* out, size_t capacity,
                                   const vfs_entry* const* entries, size_t count,
                                   const vfs_entry* current, int upper_folders, int utc,
                                   int relative, int folder_creation, const sh_summary_texts* texts,
                                   int digits);
const wchar_t* sh_plural_suffix(long count, const wchar_t* singular, const wchar_t* plural);

// The overwrite question's tokens: the question ("...%s%s. Overwrite ?"), the
// joint (" and is marked as ") and the words "readonly", "system", "hidden".
struct sh_warning_texts {
  const wchar_t* question;
  const wchar_t* marked;
  const wchar_t* read_only;
  const wchar_t* system;
  const wchar_t* hidden;
};
size_t sh_format_attribute_warning(uint32_t stat_layout, const vfs_entry* entry, wchar_t* out,
                                   size_t capacity, const sh_warning_texts* texts);
