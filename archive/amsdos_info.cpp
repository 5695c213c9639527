/*
 * Turns fields of an Amsdos header and file sizes into short display text, cut to fit the caller's
 * buffer and terminated there, or given as a constant string.
 */
#include "archive/amsdos_info.h"

#include <cstdio>
#include <string>

size_t FormatBlocksK(uint64_t size, uint64_t unit, char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = '\0';
  if (unit == 0) unit = 1;
  // Rounding only grows a size, so anything past 999K (or a block larger than
  // that) gives nothing, and below it the products cannot overflow.
  const uint64_t limit = 999 * 1024;
  if (size > limit || (size > 0 && unit > limit)) return 0;
  // Size 1025 in units of 1024 gives 2048 here and so "2K"; a size of 0 stays "0K".
  uint64_t rounded = (size + unit - 1) / unit * unit;
  uint64_t kib = (rounded + 1023) / 1024;
  // A size of 999K in 2K blocks passes the limit above but rounds up to 1000K, so the result needs
  // its own test.
  if (kib >= 1000) return 0;
  int n = std::snprintf(buffer, capacity, "%dK", static_cast<int>(kib));
  if (n < 0) return 0;
  // snprintf returns the length it wanted to write, so a text that was cut counts as capacity - 1.
  return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}

size_t GetAmsdosName(const unsigned char header[128], char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  auto part = [header](int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) text.push_back(static_cast<char>(header[i] & 0x7F));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
  };
  std::string name = part(1, 8), ext = part(9, 3);
  if (!ext.empty()) name += "." + ext;
  size_t n = name.size() < capacity ? name.size() : capacity - 1;
  name.copy(buffer, n);
  buffer[n] = '\0';
  return n;
}

const char* GetAmsdosTypeName(int type) {
  switch (type) {
    case 0: return "Basic";
    case 1: return "Basic (protected)";
    case 2: return "Binary";
    default: return nullptr;
  }
}
