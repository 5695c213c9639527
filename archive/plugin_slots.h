// A plug-in list: a fixed number of slots filled from the first free one; an
// empty slot is null. Iteration skips empty slots. And the one way each kind
// loads a library into its list.
#pragma once

#include <cstddef>
#include <new>
#include <string>

#include "archive/plugin_load.h"

// Unloads a plug-in's library and frees its record.
template <class P>
void plugin_free_record(P* p) {
  plugin_close(p->module);
  delete p;
}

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
  // Unloads every plug-in and empties its slot.
  void clear() {
    for (P*& s : slot)
      if (s) {
        plugin_free_record(s);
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

// Loads the library at `path` into a new record of its kind (list, module
// and path set), lets `bind` take its entry points, and enters it into the
// first free slot. Null, with the library unloaded and a message, when it
// does not load, when bind names the entry points it lacks ("a `kind`
// plug-in must export ..."), or when the list is full.
template <class P, class L, size_t N, class Bind>
P* plugin_load_record(L* list, plugin_slots<P, N>& slots, const std::string& path,
                      const wchar_t* kind, Bind bind) {
  void* module = plugin_open(path);
  if (!module) return nullptr;
  auto* p = new (std::nothrow) P{};
  if (!p) {
    plugin_close(module);
    return nullptr;
  }
  p->list = list;
  p->module = module;
  p->path = path;
  const std::wstring name = plugin_file_name(path);
  if (const wchar_t* missing = bind(p)) {
    plugin_message(L"%ls: not loaded: a %ls plug-in must export %ls.", name.c_str(), kind, missing);
    plugin_free_record(p);
    return nullptr;
  }
  if (!slots.add(p)) {
    plugin_message(L"%ls: not loaded: no room for more than %d %ls plug-ins.", name.c_str(),
                   static_cast<int>(N), kind);
    plugin_free_record(p);
    return nullptr;
  }
  return p;
}

// Loads every library of the folder matching `pattern` with `load`; the
// number loaded.
template <class Load>
int plugin_load_folder(const wchar_t* folder, const wchar_t* pattern, Load load) {
  int loaded = 0;
  for (const std::string& path : plugin_find(folder, pattern))
    if (load(path)) ++loaded;
  return loaded;
}
