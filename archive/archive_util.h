// Small routines shared by the archive drivers: heap copies, member locator
// arrays and the memory routines. The code-page conversions come with it.
#pragma once

#include "filesystem/vfs_codepage.h"
#include "filesystem/vfs_types.h"

// A zeroed file-system record of `size` bytes (a driver's derived record, at
// least sizeof(vfs_fs)) with count 1, its type, context, parent, entry layout,
// driver data and root path; null when memory ran out or the path does not
// fit. Freed with vfs_fs_free.
vfs_fs* archive_fs_alloc(size_t size, const vfs_fs_type* type, vfs_context* context, vfs_fs* parent,
                         const wchar_t* root, uint32_t layout, void* driver_data);

// The seek of a member being written into a stream: forward only, the gap
// written as zero bytes through the file's write; *written is the member's
// size so far. 0, or -1 for a backward or bad seek or a failed write.
int archive_seek_forward(vfs_file* file, uint64_t written, int64_t offset, int origin);

// Heap copies in the current locale's encoding; the caller frees them.
char* wide_to_narrow_dup(const wchar_t* text);
wchar_t* narrow_to_wide_dup(const char* text);

uint64_t* locator_array_append(uint64_t** array, size_t* count);
void free_and_clear(void** pointer);
template <class T>
void free_and_clear(T** pointer) {
  void* p = *pointer;
  free_and_clear(&p);
  *pointer = nullptr;
}
typedef size_t (*archive_read_fn)(void* opaque, void* stream, void* buffer, size_t count);
bool read_into_buffer(void* opaque, void* stream, size_t count, archive_read_fn read, void** kept);
// The whole of a stream from its start, in a malloc'ed buffer the caller
// frees: false for an empty stream, one larger than `limit`, or a short read.
bool read_whole_stream(void* stream, const vfs_io_callbacks* io, size_t limit, unsigned char** data,
                       size_t* size);
