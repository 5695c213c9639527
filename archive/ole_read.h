// OLE compound files read with libgsf: storages as folders, streams as
// files, each open stream with its own position. A read error is reported
// as one, never as the end of a stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

struct ole_file;
struct ole_stream;

// Opens the compound file at a disk path (host bytes); null when it is none.
ole_file* ole_open_path(const char* native_path);
void ole_close(ole_file** file);
// 1 when every storage and stream of the compound file at the path opens:
// a damaged block chain leaves an element that cannot be opened. Libraries
// that read compound files themselves without that check are handed only
// files that pass it.
int ole_elements_open(const char* native_path);

struct ole_item {
  const char* path;  // UTF-8, components joined by '\\'
  int is_storage;
  uint64_t size;      // 0 for storages
  vfs_time modified;  // -1 when the file holds none (streams never do)
};
typedef void (*ole_item_fn)(void* user, const ole_item* item);
// Every element, depth first, each storage before what it holds. A storage
// that cannot be opened is given, without children. Returns the elements
// given, or -1 when the root cannot be read.
long ole_for_each(ole_file* file, ole_item_fn each, void* user);

// The stream at a path of storage names separated by '\\' or '/' (empty
// components ignored); null when there is none or it is a storage.
ole_stream* ole_stream_open(ole_file* file, const char* path);
uint64_t ole_stream_size(const ole_stream* stream);
uint64_t ole_stream_tell(const ole_stream* stream);
vfs_time ole_stream_modified(const ole_stream* stream);
// Bytes read (0 at the end), or -1 on a read error.
long ole_stream_read(ole_stream* stream, void* buffer, size_t count);
// Origins 0, 1, 2 as fseek; 0, or -1 for a target outside the stream.
int ole_stream_seek(ole_stream* stream, int64_t offset, int origin);
void ole_stream_close(ole_stream** stream);
