// Helpers of the archive tests (running the peers and reading trees are in
// filesystem/fs_test_util.h): byte-I/O tables over files and memory, and test data.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_io.h"

namespace pvx_test {

// A byte-I/O table over a C stdio file, opened in fopen's mode.
class StdioStream {
 public:
  StdioStream(const std::string& path, const char* mode);
  ~StdioStream();
  StdioStream(const StdioStream&) = delete;
  StdioStream& operator=(const StdioStream&) = delete;
  bool ok() const { return file_ != nullptr; }
  const vfs_io_callbacks* table() const { return &table_; }
  void* stream() const { return file_; }
  // Closes now; false when the last flush failed.
  bool close();

 private:
  FILE* file_;
  vfs_io_callbacks table_;
};

// A byte-I/O table over bytes in memory (reading, or writing into bytes()).
class MemoryStream {
 public:
  explicit MemoryStream(const std::string& bytes = std::string());
  ~MemoryStream();
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  const vfs_io_callbacks* table() const { return &table_; }
  void* stream() const { return stream_; }
  std::string bytes() const;

 private:
  vfs_membuf buffer_;
  vfs_membuf_stream* stream_;
  vfs_io_callbacks table_;
};

// Reproducible bytes: text-like (compressible) or noise (incompressible).
std::string text_bytes(size_t size, unsigned seed);
std::string noise_bytes(size_t size, unsigned seed);

}  // namespace pvx_test
