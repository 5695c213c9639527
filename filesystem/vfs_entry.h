// Directory entries, DOS times and enumerations (node trees: vfs_tree.h).
#pragma once

#include "filesystem/vfs_types.h"

// Layout-independent views of an entry.
bool vfs_entry_is_dir(uint32_t layout, const vfs_entry_fields* e);
bool vfs_entry_is_writable(uint32_t layout, const vfs_entry_fields* e);
// The size as listed: VFS_SIZE_UNKNOWN when the listing gave none.
uint64_t vfs_entry_size(uint32_t layout, const vfs_entry_fields* e);
bool vfs_entry_size_known(uint32_t layout, const vfs_entry_fields* e);
// The size for totals and progress: 0 when unknown.
uint64_t vfs_entry_counted_size(uint32_t layout, const vfs_entry_fields* e);
void vfs_entry_set_size(uint32_t layout, vfs_entry_fields* e, uint64_t size);
vfs_time vfs_entry_mtime(uint32_t layout, const vfs_entry_fields* e);

void vfs_entry_convert(vfs_entry_fields* e, uint32_t from_layout, uint32_t to_layout);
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
