// Writing into a fixed caller buffer that refuses, rather than cuts, what
// does not fit: every put is checked, and finish() gives "" when anything
// overflowed. Internal to the file-system library.
#pragma once

#include <cstddef>

template <class C>
struct vfs_bounded_writer {
  C* out;
  size_t capacity;
  size_t length = 0;
  bool overflow = false;

  void put(C c) {
    if (length + 1 < capacity)
      out[length++] = c;
    else
      overflow = true;
  }
  void put(const char* s) {
    for (; *s; ++s) put(static_cast<C>(static_cast<unsigned char>(*s)));
  }
  // The length written, or 0 with an empty buffer when something overflowed.
  size_t finish() {
    if (overflow) {
      out[0] = 0;
      return 0;
    }
    out[length] = 0;
    return length;
  }
};
