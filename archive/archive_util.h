// Small routines shared by the archive drivers: name conversions between the
// OEM and ANSI code pages and wide text, heap copies, the stock type-name
// operation, member locator arrays and two memory routines.
#pragma once

#include "filesystem/vfs_types.h"

// Conversions through the configured OEM (default CP437) and ANSI (default
// CP1252) code pages; at most n characters including the terminator; a
// source that does not fit is cut to n - 1 characters. Return the characters
// converted, terminator excluded.
size_t oem_to_ansi(char* dest, const char* source, size_t n);
size_t oem_to_wide(wchar_t* dest, const char* source, size_t n);
size_t wide_to_oem(char* dest, const wchar_t* source, size_t n);
size_t ansi_to_wide(wchar_t* dest, const char* source, size_t n);
// Sets the code pages used above (iconv names, e.g. "CP437").
void archive_set_code_pages(const char* oem, const char* ansi);

// Heap copies in the current locale's encoding; the caller frees them.
char* wide_to_narrow_dup(const wchar_t* text);
wchar_t* narrow_to_wide_dup(const char* text);

uint64_t* locator_array_append(uint64_t** array, size_t* count);
void free_and_clear(void** pointer);
template <class T> void free_and_clear(T** pointer) {
  void* p = *pointer;
  free_and_clear(&p);
  *pointer = nullptr;
}
typedef size_t (*archive_read_fn)(void* opaque, void* stream, void* buffer, size_t count);
bool read_into_buffer(void* opaque, void* stream, size_t count, archive_read_fn read,
                      void** kept);
// The whole of a stream from its start, in a malloc'ed buffer the caller
// frees: false for an empty stream, one larger than `limit`, or a short read.
bool read_whole_stream(void* stream, const vfs_io_callbacks* io, size_t limit,
                       unsigned char** data, size_t* size);
