// A read cache over a byte-I/O table: archive readers parse many small
// records (zip central-directory entries, tar headers) and jump between
// them; served from a few windows of the container, those reads cost a
// memory copy instead of a call down the whole file-system chain. A reader
// that goes back and forth between two places (a zip's central directory at
// the end and its members' headers and data at the start) keeps a window on
// each, so neither is read again for every member. Large reads go straight
// to the container. Writes pass through and drop what they cover.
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

  struct slot {
    std::unique_ptr<unsigned char[]> data;  // made on first use
    uint64_t start = 0;
    size_t length = 0;
    uint64_t used = 0;  // when it last served a read: the oldest is refilled
  };
  static constexpr size_t kWindows = 4;

  // Loads the least recently used window at offset; the window, or null
  // when nothing could be read there.
  slot* fill(uint64_t offset);

  const vfs_io_callbacks* table_;
  void* stream_;
  slot windows_[kWindows];
  size_t capacity_;
  uint64_t clock_ = 0;
  uint64_t position_ = 0;      // where the next read or write happens
  uint64_t container_at_ = 0;  // where the container stands
  bool container_known_ = false;
  int64_t size_ = -2;  // -2 = not asked yet
  int error_ = 0;
};
