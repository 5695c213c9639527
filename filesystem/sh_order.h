// Ordering, comparing and filtering the entries of a file list: the pane's
// sort comparison (".." and folders on top), the exchange sort, the
// side-by-side comparison of two listings, the attribute filter of the
// selection commands and the growable record array of the file list.
//
// The routines work on arrays of records of any size whose first member is
// the directory entry (the panes' file records are laid out that way); an
// entry is read by the layout flag of its file system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

// Sort word: one key bit and the direction bit.
enum : int32_t {
  SH_SORT_NONE = 1,
  SH_SORT_NAME = 2,
  SH_SORT_EXTENSION = 4,
  SH_SORT_SIZE = 16,
  SH_SORT_CREATED = 32,
  SH_SORT_MODIFIED = 64,
  SH_SORT_TYPE = 128,
  SH_SORT_ASCENDING = 0x100,
};

// A name comparison: negative, 0 or positive. flags: SH_NAMES_CASE_SENSITIVE.
typedef int (*sh_name_compare_fn)(const wchar_t* a, const wchar_t* b, int flags);
enum : int { SH_NAMES_CASE_SENSITIVE = 1 };

// The two name orders the file list chooses from: plain character order and
// natural order (runs of digits compare by value). Both ignore case unless
// the flag asks otherwise; two names that differ only in case still get a
// fixed order (by their characters), so a sort never depends on chance.
int sh_compare_names_plain(const wchar_t* a, const wchar_t* b, int flags);
int sh_compare_names_natural(const wchar_t* a, const wchar_t* b, int flags);

struct sh_sort_context {
  int32_t sort_word;
  sh_name_compare_fn compare_names;
  int name_flags;            // handed to compare_names
  const void* records;       // first record of the array
  uint64_t record_size;      // size of one record
  uint32_t folder_creation;  // folders are dated by their creation time
  uint32_t stat_layout;
};

// The entry at the start of record `index`.
inline const vfs_entry* sh_record_entry(const void* records, uint64_t record_size, size_t index) {
  return reinterpret_cast<const vfs_entry*>(static_cast<const char*>(records) +
                                            index * record_size);
}

// a and b point to 32-bit record indexes; context is an sh_sort_context.
int sh_compare_entries(const void* a, const void* b, void* context);

typedef int (*sh_compare_fn)(const void* a, const void* b, void* user);
void sh_sort(void* data, size_t count, size_t element_size, sh_compare_fn compare, int ascending,
             void* user);
void sh_quicksort(long low, long high, void* data, size_t element_size, sh_compare_fn compare,
                  int direction, void* user);
void sh_swap_elements(void* data, size_t element_size, long i, long j);

// side 0: record `index` of list a is newer than its namesake in b, or b has
// none; side 1: record `index` of list b is newer. time is the record of
// list a's shown time.
typedef void (*sh_listing_report_fn)(void* user, int side, size_t index, vfs_time time);
void sh_compare_listings(uint32_t layout_a, uint32_t layout_b, const void* records_a,
                         size_t count_a, const void* records_b, size_t count_b,
                         uint64_t record_size, sh_listing_report_fn report, void* user,
                         uint32_t folder_creation);

// Include bits: 1 files, 2 folders. Exclude bits: 1 files, 2 folders, 4 the
// ".." entry, 8 read-only files.
enum : uint32_t {
  SH_FILTER_FILES = 1,
  SH_FILTER_FOLDERS = 2,
  SH_FILTER_PARENT = 4,
  SH_FILTER_READ_ONLY = 8,
};
bool sh_entry_matches_attribute_filter(uint32_t stat_layout, const void* record, uint32_t include,
                                       uint32_t exclude);

// Exactly one '*', exactly one '.' and no '/' or '\\' (a rename mask such as
// "*.txt").
bool sh_is_extension_pattern(const wchar_t* text);

// Appends a copy of element (uninitialised when null) to the array, growing
// it by step elements whenever count is a multiple of step. Returns the
// (possibly moved) array; when memory runs out the array and count stay as
// they were.
void* sh_array_append(void* array, size_t* count, size_t element_size, const void* element,
                      size_t step);
