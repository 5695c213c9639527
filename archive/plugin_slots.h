// A plug-in list: a fixed number of slots filled from the first free one; an
// empty slot is null. Iteration skips empty slots.
#pragma once

#include <cstddef>

template <class P, size_t N>
struct plugin_slots {
  P* slot[N] = {};

  // False when every slot is taken (the plug-in is then not entered).
  bool add(P* p) {
    for (P*& s : slot)
      if (!s) {
        s = p;
        return true;
      }
    return false;
  }
  P* first() const { return from(0); }
  P* next(const P* after) const {
    for (size_t i = 0; i < N; ++i)
      if (slot[i] == after) return from(i + 1);
    return nullptr;
  }
  size_t count() const {
    size_t n = 0;
    for (P* s : slot) n += s != nullptr;
    return n;
  }
  // Empties every slot through `release`.
  template <class F>
  void clear(F release) {
    for (P*& s : slot)
      if (s) {
        release(s);
        s = nullptr;
      }
  }

 private:
  P* from(size_t i) const {
    for (; i < N; ++i)
      if (slot[i]) return slot[i];
    return nullptr;
  }
};
