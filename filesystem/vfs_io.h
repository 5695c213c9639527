// Byte-I/O tables and streams: how readers reach data on any file system.
#pragma once

#include <cstdio>

#include "filesystem/vfs_types.h"

// Growable memory buffer and a stream over it.
struct vfs_membuf {
  uint32_t modified;
  vfs_time last_write;
  uint64_t size;
  unsigned char* data;
};
struct vfs_membuf_stream {
  vfs_membuf* buffer;
  uint64_t position;
};

// One-block-buffered device that turns block callbacks into a byte stream.
typedef size_t (*vfs_block_fn)(void* handle, int64_t block, void* buffer, size_t count);
struct vfs_blockdev {
  uint64_t position;
  uint64_t size;
  uint64_t block_size;
  unsigned char* block;
  int32_t first_block;
  int32_t buffered;  // index of the block in the buffer, -1 = none
  vfs_block_fn read_block;
  vfs_block_fn write_block;
  int owns_block;
};

void vfs_fill_io_callbacks(vfs_io_callbacks* table, vfs_fs* fs);
void vfs_fs_fill_io_callbacks(vfs_io_callbacks* table, vfs_fs* new_fs);
// Its open takes the name as host bytes: a const char* passed as the name.
void vfs_stdio_fill_callbacks(vfs_io_callbacks* table);
void vfs_host_fill_io_callbacks(vfs_io_callbacks* table);
void vfs_io_callbacks_with_open(vfs_io_callbacks* target, const vfs_io_callbacks* source,
                                void* (*open)(void* opaque, const wchar_t* name, uint32_t mode));
void vfs_membuf_fill_callbacks(vfs_io_callbacks* table);
vfs_membuf_stream* vfs_membuf_open(vfs_membuf* buffer);
uint64_t vfs_membuf_size(const vfs_membuf_stream* stream);

uint64_t vfs_io_size(void* stream, const vfs_io_callbacks* table);
int vfs_io_set_size(FILE* stream, uint64_t size);
int vfs_io_printf(const vfs_io_callbacks* table, void* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vfs_seek_compute(int64_t offset, int origin, uint64_t* position, uint64_t size);

// Copies until the source ends; 0 on failure (a read error included), else
// the bytes copied.
uint64_t vfs_copy_stream(void* target, const vfs_io_callbacks* target_table, void* source,
                         const vfs_io_callbacks* source_table, void* buffer, size_t chunk,
                         const wchar_t* source_name, const wchar_t* target_name, uint64_t total,
                         vfs_stream_progress progress, void* user);
int vfs_stream_crc32(void* stream, const vfs_io_callbacks* table, void* buffer, size_t buffer_size,
                     const wchar_t* name, uint64_t total, vfs_stream_progress progress, void* user,
                     uint32_t* crc);
int vfs_file_crc32(vfs_file* file, void* buffer, size_t buffer_size, void* ignored,
                   vfs_stream_progress progress, void* user, uint32_t* crc);
uint32_t vfs_file_crc32_whole(vfs_file* file, void* buffer, size_t buffer_size);
size_t vfs_crc32_text(wchar_t* buffer, size_t capacity, uint32_t crc);

// Returns 0, or -1 when no block buffer could be had.
int vfs_blockdev_init(vfs_blockdev* device, uint64_t size, uint64_t block_size, void* buffer,
                      vfs_block_fn read_block, vfs_block_fn write_block);
void vfs_blockdev_free(vfs_blockdev* device);
size_t vfs_blockdev_read(void* handle, vfs_blockdev* device, void* buffer, size_t length);
size_t vfs_blockdev_write(void* handle, vfs_blockdev* device, const void* buffer, size_t length);
