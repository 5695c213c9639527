// Helpers of the archive tests: running the real peer tools in a folder,
// byte-I/O tables over files and memory, and test data.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "filesystem/vfs_io.h"

namespace pvx_test {

struct RunResult {
  int status;  // the command's exit status, or -1 when it did not run
  std::string out;
  std::string err;
};
// Runs a shell command line in the folder with standard input empty.
RunResult run_in(const std::string& dir, const std::string& command);
// Whether a program is on PATH; tests of a peer assert it, so a missing peer
// fails loudly instead of passing unseen.
bool have_tool(const std::string& name);
// Single-quotes a word for the shell.
std::string shell_quote(const std::string& word);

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

// Every file below a folder, as relative path -> content (folders as "name/").
std::vector<std::pair<std::string, std::string>> read_tree(const std::string& dir);

}  // namespace pvx_test
