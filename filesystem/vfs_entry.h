// Directory entries, DOS times, enumerations and node trees.
#pragma once

#include "filesystem/vfs_types.h"

// Layout-independent views of an entry.
bool vfs_entry_is_dir(uint32_t layout, const vfs_entry* e);
bool vfs_entry_is_writable(uint32_t layout, const vfs_entry* e);
uint64_t vfs_entry_size(uint32_t layout, const vfs_entry* e);
void vfs_entry_set_size(uint32_t layout, vfs_entry* e, uint64_t size);
vfs_time vfs_entry_mtime(uint32_t layout, const vfs_entry* e);

void vfs_entry_convert(vfs_entry* e, uint32_t from_layout, uint32_t to_layout);
void vfs_entry_from_ansi(vfs_entry* e, const vfs_entry_a* narrow);
void vfs_entry_stat_from_ansi(vfs_entry* e, const vfs_entry_a* narrow);
void vfs_entry_from_header(vfs_entry* e, const vfs_archive_header* header);
void vfs_entry_from_header_ansi(vfs_entry_a* e, const vfs_archive_header* header);
// -1 when the name does not fit the header's narrow name (it is then "").
int vfs_entry_to_header(vfs_archive_header* header, const vfs_entry* e);
int vfs_entry_compare(uint32_t layout, const vfs_entry* a, const vfs_entry* b);

// Narrow text in the current locale's encoding <-> wide text. In a UTF-8
// locale and in the "C" locale the narrow side is UTF-8, lossless as file
// names are (a stray byte b becomes U+DC00 + b and back). Like snprintf:
// writes at most capacity - 1 characters (never half a character) and the
// terminator, and returns the full length; out may be null to measure.
size_t vfs_narrow_to_wide(const char* text, wchar_t* out, size_t capacity);
size_t vfs_wide_to_narrow(const wchar_t* text, char* out, size_t capacity);

// Appends one element to a heap array kept as pointer and count: whenever the
// count is a multiple of step (and the array exists, or there is none yet) it
// grows to count + step elements. Returns the new, uninitialised element, or
// null when memory ran out (the array and count are then unchanged).
void* vfs_array_append(void** array, size_t* count, size_t element_size, size_t step);

// DOS date and time (bits 0-4 seconds/2, 5-10 minutes, 11-15 hours, 16-20 day,
// 21-24 month, 25-31 years since 1980).
uint32_t vfs_time_to_dos(vfs_time time, int utc);
vfs_time vfs_dos_to_time(uint32_t dos);
vfs_time vfs_dos_date_time_to_time(uint16_t date, uint16_t time);

// The stock finder over find callbacks (the callbacks are copied).
vfs_finder* vfs_finder_from_callbacks(vfs_fs* fs, const wchar_t* path,
                                      const vfs_find_callbacks* callbacks);

// Node arrays. Growing is checked: a null result means no memory, and the
// array and count are left as they were.
vfs_node* vfs_tree_add_node(uint32_t layout, vfs_node** array, size_t* count,
                            const vfs_entry* entry, int32_t parent, size_t step);
void vfs_tree_append_child(vfs_node* array, int32_t parent, int32_t index);
int32_t vfs_tree_find_child(uint32_t layout, const vfs_node* array, int32_t first,
                            const wchar_t* name);
int32_t vfs_tree_add_dir(uint32_t layout, vfs_node** array, size_t* count, const wchar_t* name,
                         int32_t parent, size_t step);
// Member paths split at '\\' and '/'; empty and "." components are dropped.
// Null when memory ran out, or when the path is refused: it has a ".."
// component or no name at all (nothing is then added for it).
vfs_node* vfs_tree_add_path(uint32_t layout, vfs_node** array, size_t* count,
                            const vfs_entry* entry, size_t step);
// Case-sensitive, component by component; a file ends a path (a file name
// followed by more components is not found).
int32_t vfs_tree_find(uint32_t layout, const vfs_node* array, const wchar_t* path);
uint64_t vfs_tree_compute_totals(uint32_t layout, const vfs_node* array,
                                 vfs_tree_totals* totals);
typedef void (*vfs_tree_progress)(void* user, size_t index);
// Calls first with a null path. Refused member paths are skipped. Returns 0,
// or -1 when memory ran out (what was read stays in the array).
int vfs_tree_load(vfs_node** array, size_t* count, vfs_find_callbacks* callbacks, size_t step,
                  vfs_tree_progress progress, void* user, uint64_t* total_bytes);
void vfs_tree_find_callbacks_init(uint32_t layout, const vfs_node* array,
                                  vfs_find_callbacks* out);
void* vfs_tree_enum_listing(const wchar_t* path, vfs_find_callbacks* callbacks,
                            vfs_find_callbacks* driver_callbacks, size_t step);
// Returns the new array (free with free()); *count receives its length.
vfs_node* vfs_fs_read_tree(vfs_fs* fs, const wchar_t* dir, const vfs_node* selection,
                           size_t* count = nullptr);
uint32_t* vfs_index_array_append(uint32_t** array, size_t* count);

typedef int (*vfs_walk_fn)(vfs_finder* finder, vfs_entry* entry, void* user);
int vfs_fs_walk(vfs_fs* fs, const wchar_t* dir, vfs_entry* buffer, vfs_walk_fn callback,
                void* user);
int vfs_fs_count_sizes(vfs_fs* fs, const wchar_t* path, int recurse, vfs_size_totals* totals);
int vfs_fs_get_total_size(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes);
