/*
 * Backs the byte-I/O tables with a stdio file or a malloc'd memory buffer, each object owning its
 * stream until destruction, and makes test data that depends only on size and seed.
 */
#include "archive_test_util.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "filesystem/fs_test_util.h"

namespace pvx_test {

StdioStream::StdioStream(const std::string& path, const char* mode)
    : file_(std::fopen(path.c_str(), mode)) {
  vfs_stdio_fill_callbacks(&table_);
}

StdioStream::~StdioStream() { close(); }

// Clearing the handle lets the destructor call this again after an explicit close without a second
// fclose. fclose flushes buffered bytes, so a failed write may show only here.
bool StdioStream::close() {
  if (!file_) return true;
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

MemoryStream::MemoryStream(const std::string& bytes) : buffer_{} {
  if (!bytes.empty()) {
    // Allocated with malloc because the destructor releases the buffer with free.
    buffer_.data = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(buffer_.data, bytes.data(), bytes.size());
    buffer_.size = bytes.size();
  }
  stream_ = vfs_membuf_open(&buffer_);
  vfs_membuf_fill_callbacks(&table_);
}

MemoryStream::~MemoryStream() {
  std::free(stream_);
  std::free(buffer_.data);
}

std::string MemoryStream::bytes() const {
  return std::string(reinterpret_cast<const char*>(buffer_.data), buffer_.size);
}

std::string text_bytes(size_t size, unsigned seed) {
  static const char* const words[] = {"archive ", "member ", "folder ", "zip ",  "tar ",
                                      "stream ",  "pane ",   "copy\n",  "data ", "name "};
  std::mt19937 random(seed);
  std::string out;
  // The longest word has 8 characters, so the loop overshoots by at most 7 and never outgrows this
  // reserve.
  out.reserve(size + 16);
  while (out.size() < size) out += words[random() % 10];
  out.resize(size);
  return out;
}

std::string noise_bytes(size_t size, unsigned seed) {
  // Raw mt19937 output is fixed by the C++ standard, so a seed gives the same bytes with every
  // standard library.
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

}  // namespace pvx_test
