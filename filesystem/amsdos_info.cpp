/*
 * Turns CP/M sizes and names into short display text and checks raw file bytes for Amsdos headers
 * and CPC ROM images. The text functions write into the caller's buffer, cut the result to fit and
 * terminate it. The two checks on file data test the pointer and length first, because the vfs
 * functions they call receive no length.
 */
#include "filesystem/amsdos_info.h"

#include <cstdio>
#include <string>

#include "filesystem/vfs_kind.h"

size_t FormatBlocksK(uint64_t size, uint64_t unit, char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = '\0';
  if (unit == 0) unit = 1;
  // Rounding only grows a size, so anything past 999K (or a block larger than
  // that) gives nothing, and below it the products cannot overflow.
  const uint64_t limit = 999 * 1024;
  if (size > limit || (size > 0 && unit > limit)) return 0;
  // Size 1500 with unit 1024 rounds up to 2048 and gives "2K"; size 1 with unit 4096 gives "4K".
  // Size 0 gives "0K" whatever the unit.
  uint64_t rounded = (size + unit - 1) / unit * unit;
  uint64_t kib = (rounded + 1023) / 1024;
  if (kib >= 1000) return 0;
  int n = std::snprintf(buffer, capacity, "%dK", static_cast<int>(kib));
  if (n < 0) return 0;
  // snprintf reports the full length even when it cuts: "128K" in a buffer of 3 gives n = 4, but 2
  // characters were written.
  return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}

size_t cpm_display_name(const unsigned char name[11], char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  auto part = [name](int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) {
      char c = static_cast<char>(name[i] & 0x7F);
      if (c < 32 || c == 127 || c == '\\' || c == '/' || c == '?' || c == '*' || c == '"' ||
          c == '.')
        c = '_';
      text.push_back(c);
    }
    // Padding: blanks, and the zeros some writers use instead.
    while (!text.empty()) {
      // Looks at the original byte, not at `text`, where a padding zero has already become '_'. A
      // real underscore at the end of a name is therefore kept.
      unsigned char last = name[from + text.size() - 1] & 0x7F;
      if (last != ' ' && last != 0) break;
      text.pop_back();
    }
    return text;
  };
  std::string text = part(0, 8), ext = part(8, 3);
  if (text.empty()) text = "_";
  if (!ext.empty()) text += "." + ext;
  size_t n = text.size() < capacity ? text.size() : capacity - 1;
  text.copy(buffer, n);
  buffer[n] = '\0';
  return n;
}

size_t GetAmsdosName(const unsigned char header[128], char* buffer, size_t capacity) {
  return cpm_display_name(header + 1, buffer, capacity);
}

const char* GetAmsdosTypeName(int type) {
  switch (type) {
    case 0: return "Basic";
    case 1: return "Basic (protected)";
    case 2: return "Binary";
    default: return nullptr;
  }
}

uint32_t byte_sum(const unsigned char* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

uint32_t amsdos_checksum(const unsigned char* header) { return byte_sum(header, 67); }

int amsdos_file_type(const unsigned char* data, size_t length) {
  if (!data || length < 128) return -1;
  return vfs_amsdos_header_type(data);
}

int cpc_rom_check(const unsigned char* data, size_t length) {
  if (!data || length < 16384) return 0;
  return vfs_cpc_rom_check(data);
}
