// Readers that open only a disk path get each input through one private
// file, made at the first input of a run and rewritten for every input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Writes the input to the run's private file; its path, or null when the
// input could not be written whole.
inline const char* fuzz_input_file(const char* stem, const uint8_t* data, size_t size) {
  static const std::string path = [stem] {
    std::string name = std::string("/tmp/") + stem + ".XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd >= 0) close(fd);
    return name;
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return nullptr;
  return path.c_str();
}
