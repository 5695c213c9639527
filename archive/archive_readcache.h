// A read cache over a byte-I/O table: archive readers parse many small
// records (zip central-directory entries, tar headers) and jump between
// them; served from one window of the container, those reads cost a memory
// copy instead of a call down the whole file-system chain. Large reads go
// straight to the container. Writes pass through and drop what they cover.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "filesystem/vfs_types.h"

class archive_readcache {
 public:
  // The table and stream stay the caller's; nothing is closed here.
  archive_readcache(const vfs_io_callbacks* table, void* stream, size_t window = 64 * 1024);
  archive_readcache(const archive_readcache&) = delete;
  archive_readcache& operator=(const archive_readcache&) = delete;

  // Bytes read at the position, which moves past them; fewer at the end of
  // the container; 0 with error() set when the container failed.
  size_t read(void* buffer, size_t count);
  // Reads exactly count bytes at offset (the position moves past them);
  // false at the end of the container or on an error.
  bool read_at(uint64_t offset, void* buffer, size_t count);
  size_t write(const void* buffer, size_t count);
  // Origins 0, 1 and 2 as fseek's; 0, or -1 for a target before the start
  // or when the container's size cannot be learnt.
  int seek(int64_t offset, int origin);
  uint64_t tell() const { return position_; }
  // Nonzero once the container reported an error.
  int error() const { return error_; }
  // The container's size (asked once; -1 when it cannot seek).
  int64_t size();

  const vfs_io_callbacks* table() const { return table_; }
  void* stream() const { return stream_; }

 private:
  bool place(uint64_t offset);  // moves the container to offset
  size_t fill(uint64_t offset);  // loads the window at offset

  const vfs_io_callbacks* table_;
  void* stream_;
  std::unique_ptr<unsigned char[]> window_;
  size_t capacity_;
  uint64_t window_start_ = 0;
  size_t window_length_ = 0;
  uint64_t position_ = 0;        // where the next read or write happens
  uint64_t container_at_ = 0;    // where the container stands
  bool container_known_ = false;
  int64_t size_ = -2;            // -2 = not asked yet
  int error_ = 0;
};
