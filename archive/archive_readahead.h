// Decoding a compressed stream on a second thread while its reader writes
// what came before: unpacking a gzip or bzip2 member to disk then costs the
// longer of the two instead of their sum.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "filesystem/vfs_types.h"

class archive_filter;

class archive_readahead {
 public:
  // Starts decoding the stream from where it stands. Until the object is
  // gone nothing else may touch the stream or its container.
  explicit archive_readahead(archive_filter* stream);
  // Stops the decoder (at the end of the chunk it is decoding) and waits for it.
  ~archive_readahead();
  archive_readahead(const archive_readahead&) = delete;
  archive_readahead& operator=(const archive_readahead&) = delete;

  // The bytes in the stream's order; 0 at the end or after an error.
  size_t read(void* buffer, size_t count);
  // The next decoded bytes where the decoder left them, for a reader that
  // writes them on without copying them first: their length (0 at the end
  // or after an error) and *data, valid until release. release(count)
  // gives the first count of them back (count at most what was lent).
  size_t borrow(const unsigned char** data);
  void release(size_t count);
  // Nonzero once the stream failed (its error text tells why) or the decoder
  // could not start; only after read returned 0.
  int error() const { return failed_; }
  const std::wstring& error_text() const { return error_text_; }
  // A byte-I/O table whose stream is this object: read and error only.
  static void fill_io_callbacks(vfs_io_callbacks* table);

 private:
  static constexpr size_t kChunk = 1 << 20;
  static constexpr int kChunks = 4;
  struct chunk {
    std::unique_ptr<unsigned char[]> bytes;
    size_t length = 0;
  };

  void decode();

  archive_filter* stream_;
  chunk chunks_[kChunks];
  std::mutex lock_;
  std::condition_variable changed_;
  int filled_ = 0;       // chunks decoded and not yet read out
  int produce_at_ = 0;   // the chunk the decoder fills next
  int consume_at_ = 0;   // the chunk the reader takes from
  size_t consumed_ = 0;  // bytes of the reader's chunk already read
  bool ended_ = false;   // the decoder reached the end or an error
  bool stop_ = false;    // the reader is going away
  int failed_ = 0;
  std::wstring error_text_;
  std::thread decoder_;
};
