// Node trees: the listing of a container as one growable array of vfs_node
// records linked by index, built from flat listings or read from a file
// system; and the size walks over a file system.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>

#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_path.h"

void* vfs_array_append(void** array, size_t* count, size_t element_size, size_t step) {
  if (step == 0) step = 1;
  size_t n = *count;
  if (n % step == 0 && (n != 0 || !*array)) {
    if (n > SIZE_MAX - step || n + step > SIZE_MAX / element_size) return nullptr;
    void* grown = std::realloc(*array, (n + step) * element_size);
    if (!grown) return nullptr;
    *array = grown;
  }
  *count = n + 1;
  return static_cast<char*>(*array) + n * element_size;
}

uint32_t* vfs_index_array_append(uint32_t** array, size_t* count) {
  void* p = *array;
  auto* slot = static_cast<uint32_t*>(vfs_array_append(&p, count, sizeof(uint32_t), 1024));
  *array = static_cast<uint32_t*>(p);
  return slot;
}

// ---------------------------------------------------------------------------
// Building

vfs_node* vfs_tree_add_node(uint32_t /*layout*/, vfs_node** array, size_t* count,
                            const vfs_entry* entry, int32_t parent, size_t step) {
  // Links are 32-bit indexes.
  if (*count >= static_cast<size_t>(INT32_MAX)) return nullptr;
  void* p = *array;
  auto* node = static_cast<vfs_node*>(vfs_array_append(&p, count, sizeof(vfs_node), step));
  *array = static_cast<vfs_node*>(p);
  if (!node) return nullptr;
  if (entry) {
    static_cast<vfs_entry&>(*node) = *entry;
    node->name[VFS_MAX_NAME - 1] = L'\0';
    node->hash = vfs_hash_name(node->name, 1);
  } else {
    std::memset(static_cast<vfs_entry*>(node), 0, sizeof(vfs_entry));
    node->hash = 0;
  }
  node->parent = parent;
  node->first_child = -1;
  node->next_sibling = -1;
  return node;
}

void vfs_tree_append_child(vfs_node* array, int32_t parent, int32_t index) {
  int32_t last;
  if (parent < 0) {
    if (index == 0) return;  // node 0 starts the top-level chain
    last = 0;
  } else {
    last = array[parent].first_child;
    if (last < 0) {
      array[parent].first_child = index;
      return;
    }
  }
  while (array[last].next_sibling >= 0) last = array[last].next_sibling;
  if (last != index) array[last].next_sibling = index;
}

int32_t vfs_tree_find_child(uint32_t /*layout*/, const vfs_node* array, int32_t first,
                            const wchar_t* name) {
  if (!array) return -1;
  for (int32_t i = first; i >= 0; i = array[i].next_sibling)
    if (wcscasecmp(array[i].name, name) == 0) return i;
  return -1;
}

int32_t vfs_tree_add_dir(uint32_t layout, vfs_node** array, size_t* count, const wchar_t* name,
                         int32_t parent, size_t step) {
  size_t length = std::wcslen(name);
  if (length >= VFS_MAX_NAME) return -1;
  vfs_entry entry;
  std::memset(&entry, 0, sizeof entry);
  std::wmemcpy(entry.name, name, length + 1);
  entry.dos.attrib = VFS_ATTR_DIRECTORY;
  vfs_entry_convert(&entry, VFS_LAYOUT_DOS, layout);
  vfs_node* node = vfs_tree_add_node(layout, array, count, &entry, parent, step);
  if (!node) return -1;
  int32_t index = static_cast<int32_t>(node - *array);
  vfs_tree_append_child(*array, parent, index);
  return index;
}

namespace {

const wchar_t kArchiveSeparator = L'\\';  // both '\\' and '/' separate

// Splits a member path into its components in place, dropping empty and "."
// components. Returns the count, or -1 when a component is "..": such a
// member would lead out of the folder it is extracted to.
int split_components(wchar_t* path, wchar_t** parts, int capacity) {
  int n = 0;
  wchar_t* p = path;
  while (*p) {
    wchar_t* start = p;
    while (*p && !vfs_is_separator(*p, kArchiveSeparator)) ++p;
    if (*p) *p++ = L'\0';
    if (*start == L'\0' || std::wcscmp(start, L".") == 0) continue;
    if (std::wcscmp(start, L"..") == 0) return -1;
    if (n == capacity) return -1;
    parts[n++] = start;
  }
  return n;
}

const int kMaxComponents = VFS_MAX_NAME / 2 + 1;

int32_t first_of_chain(const vfs_node* array, size_t count, int32_t parent) {
  if (parent < 0) return count > 0 ? 0 : -1;
  return array[parent].first_child;
}

enum add_result { kAdded, kRefused, kNoMemory };

add_result add_path(uint32_t layout, vfs_node** array, size_t* count, const vfs_entry* entry,
                    size_t step, vfs_node** added) {
  *added = nullptr;
  auto path = std::make_unique<wchar_t[]>(VFS_MAX_NAME);
  std::wcsncpy(path.get(), entry->name, VFS_MAX_NAME - 1);
  path[VFS_MAX_NAME - 1] = L'\0';
  wchar_t* parts[kMaxComponents];
  int n = split_components(path.get(), parts, kMaxComponents);
  if (n <= 0) return kRefused;

  const bool is_dir = vfs_entry_is_dir(layout, entry);
  int32_t parent = -1;
  for (int i = 0; i < n; ++i) {
    const bool last = i == n - 1;
    if (last && !is_dir) {
      auto copy = std::make_unique<vfs_entry>(*entry);
      std::wcscpy(copy->name, parts[i]);
      vfs_node* node = vfs_tree_add_node(layout, array, count, copy.get(), parent, step);
      if (!node) return kNoMemory;
      int32_t index = static_cast<int32_t>(node - *array);
      vfs_tree_append_child(*array, parent, index);
      *added = node;
      return kAdded;
    }
    // A folder component goes into the folder of that name; a file of the
    // same name beside it stays a separate node.
    int32_t dir = vfs_tree_find_child(layout, *array, first_of_chain(*array, *count, parent),
                                      parts[i]);
    while (dir >= 0 && !vfs_entry_is_dir(layout, &(*array)[dir]))
      dir = vfs_tree_find_child(layout, *array, (*array)[dir].next_sibling, parts[i]);
    if (dir < 0) {
      dir = vfs_tree_add_dir(layout, array, count, parts[i], parent, step);
      if (dir < 0) return kNoMemory;
    }
    parent = dir;
  }
  // A folder's own entry arrives: it fills the node, perhaps made earlier
  // for a path that ran through it.
  vfs_node* node = &(*array)[parent];
  static_cast<vfs_entry&>(*node) = *entry;
  std::wcscpy(node->name, parts[n - 1]);
  node->hash = vfs_hash_name(node->name, 1);
  *added = node;
  return kAdded;
}

}  // namespace

vfs_node* vfs_tree_add_path(uint32_t layout, vfs_node** array, size_t* count,
                            const vfs_entry* entry, size_t step) {
  vfs_node* node;
  add_path(layout, array, count, entry, step, &node);
  return node;
}

// ---------------------------------------------------------------------------
// Looking up

int32_t vfs_tree_find(uint32_t layout, const vfs_node* array, const wchar_t* path) {
  if (!array || !path) return -1;
  auto copy = std::make_unique<wchar_t[]>(VFS_MAX_PATH);
  if (std::wcslen(path) >= VFS_MAX_PATH) return -1;
  std::wcscpy(copy.get(), path);
  wchar_t* parts[VFS_MAX_PATH / 2 + 1];
  int n = split_components(copy.get(), parts, VFS_MAX_PATH / 2 + 1);
  if (n <= 0) return -1;

  int32_t start = 0;
  for (int i = 0; i < n; ++i) {
    const bool last = i == n - 1;
    const uint32_t hash = vfs_hash_name(parts[i], 1);
    int32_t candidate = -1;
    int32_t dir = -1;
    for (int32_t j = start; j >= 0; j = array[j].next_sibling) {
      if ((array[j].hash != 0 && array[j].hash != hash) || std::wcscmp(array[j].name, parts[i]))
        continue;
      if (vfs_entry_is_dir(layout, &array[j])) {
        dir = j;
        break;
      }
      candidate = j;  // a later folder of the same name takes precedence
    }
    if (dir >= 0) {
      if (last) return dir;
      start = array[dir].first_child;
      if (start < 0) return -1;
      continue;
    }
    // A file ends the path: it cannot hold the components that follow.
    return last ? candidate : -1;
  }
  return -1;
}

uint64_t vfs_tree_compute_totals(uint32_t layout, const vfs_node* array,
                                 vfs_tree_totals* totals) {
  std::memset(totals, 0, sizeof *totals);
  if (!array) return 0;
  // Depth first along the links, climbing back through the parents.
  int32_t i = 0;
  while (i >= 0) {
    const vfs_node& node = array[i];
    if (vfs_entry_is_dir(layout, &node)) {
      ++totals->directories;
    } else {
      uint64_t size = vfs_entry_size(layout, &node);
      ++totals->files;
      totals->total_bytes += size;
      if (size > totals->largest_file) totals->largest_file = size;
    }
    if (node.first_child >= 0) {
      i = node.first_child;
      continue;
    }
    while (i >= 0 && array[i].next_sibling < 0) i = array[i].parent;
    if (i >= 0) i = array[i].next_sibling;
  }
  return totals->directories;
}

// ---------------------------------------------------------------------------
// Flat listings

int vfs_tree_load(vfs_node** array, size_t* count, vfs_find_callbacks* callbacks, size_t step,
                  vfs_tree_progress progress, void* user, uint64_t* total_bytes) {
  void* handle = callbacks->first(callbacks, nullptr);
  if (!handle) return 0;
  const uint32_t layout = callbacks->stat_layout;
  auto entry = std::make_unique<vfs_entry>();
  int result = 0;
  for (size_t number = 0; callbacks->next(handle, entry.get()) == 0; ++number) {
    entry->name[VFS_MAX_NAME - 1] = L'\0';
    vfs_wcs_rtrim_chars(entry->name, L"\\/. ");
    if (entry->name[0] == L'\0') continue;
    vfs_node* node;
    add_result r = add_path(layout, array, count, entry.get(), step, &node);
    if (r == kNoMemory) {
      result = -1;
      break;
    }
    if (r == kRefused) continue;
    if (progress) progress(user, number);
    if (total_bytes && !vfs_entry_is_dir(layout, entry.get()))
      *total_bytes += vfs_entry_size(layout, entry.get());
  }
  callbacks->close(&handle);
  return result;
}

namespace {

// One enumeration of a folder of a tree; owns the tree when it loaded it.
struct tree_enum {
  const vfs_node* array;
  vfs_node* owned;
  int32_t current;
};

void* tree_enum_new(const vfs_node* array, vfs_node* owned, int32_t start) {
  auto* e = static_cast<tree_enum*>(std::malloc(sizeof(tree_enum)));
  if (e) *e = tree_enum{array, owned, start};
  return e;
}

int tree_enum_next(void* handle, vfs_entry* out) {
  auto* e = static_cast<tree_enum*>(handle);
  if (!e || e->current < 0) return -1;
  const vfs_node& node = e->array[e->current];
  *out = static_cast<const vfs_entry&>(node);
  e->current = node.next_sibling;
  return 0;
}

void tree_enum_close(void** handle) {
  if (!handle || !*handle) return;
  auto* e = static_cast<tree_enum*>(*handle);
  *handle = nullptr;
  std::free(e->owned);
  std::free(e);
}

bool path_is_top(const wchar_t* path) {
  if (!path) return true;
  for (; *path; ++path)
    if (!vfs_is_separator(*path, kArchiveSeparator)) return false;
  return true;
}

// The first child of the folder at path (node 0 for the top level of a tree
// that has nodes), or -2 when the path is not in the tree.
int32_t first_child_of(uint32_t layout, const vfs_node* array, const wchar_t* path) {
  if (path_is_top(path)) return array ? 0 : -1;
  int32_t index = vfs_tree_find(layout, array, path);
  return index < 0 ? -2 : array[index].first_child;
}

void* tree_callbacks_first(vfs_find_callbacks* callbacks, const wchar_t* path) {
  // An empty tree (no array) still lists its top level, with no entries.
  const auto* array = static_cast<const vfs_node*>(callbacks->user);
  int32_t start = first_child_of(callbacks->stat_layout, array, path);
  if (start == -2) return nullptr;
  return tree_enum_new(array, nullptr, start);
}

}  // namespace

void vfs_tree_find_callbacks_init(uint32_t layout, const vfs_node* array,
                                  vfs_find_callbacks* out) {
  out->stat_layout = layout;
  out->first = tree_callbacks_first;
  out->next = tree_enum_next;
  out->close = tree_enum_close;
  out->user = const_cast<vfs_node*>(array);
}

void* vfs_tree_enum_listing(const wchar_t* path, vfs_find_callbacks* callbacks,
                            vfs_find_callbacks* driver_callbacks, size_t step) {
  vfs_node* array = nullptr;
  size_t count = 0;
  const uint32_t layout = driver_callbacks->stat_layout;
  if (vfs_tree_load(&array, &count, driver_callbacks, step, nullptr, nullptr, nullptr) != 0 ||
      count == 0) {
    std::free(array);
    return nullptr;
  }
  int32_t start = first_child_of(layout, array, path);
  void* handle = start >= 0 ? tree_enum_new(array, array, start) : nullptr;
  if (!handle) {
    std::free(array);
    return nullptr;
  }
  callbacks->stat_layout = layout;
  callbacks->first = nullptr;
  callbacks->next = tree_enum_next;
  callbacks->close = tree_enum_close;
  callbacks->user = driver_callbacks->user;
  return handle;
}

// ---------------------------------------------------------------------------
// Reading and walking a file system

namespace {

wchar_t separator_of(const vfs_fs* fs) {
  wchar_t sep = static_cast<wchar_t>(fs->type->separator);
  return sep ? sep : L'\\';
}

bool is_dot_or_dotdot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// dir joined with name by the file system's separator, on the heap (the
// walks recurse, and a path on each level's stack would be too much).
std::unique_ptr<wchar_t[]> join(const vfs_fs* fs, const wchar_t* dir, const wchar_t* name) {
  std::unique_ptr<wchar_t[]> out(new (std::nothrow) wchar_t[VFS_MAX_PATH]);
  if (out && vfs_path_make_ex(out.get(), VFS_MAX_PATH, nullptr, dir, name, nullptr,
                              separator_of(fs)) < 0)
    out.reset();
  return out;
}

struct tree_reader {
  vfs_fs* fs;
  uint32_t layout;
  vfs_node* array = nullptr;
  size_t count = 0;
  vfs_entry entry;  // one buffer shared by every level
  bool no_memory = false;
};

const size_t kReadStep = 1024;

// Reads the entries of dir below parent (-1: top level). A folder that cannot
// be listed, or whose path would not fit, keeps no children; running out of
// memory stops the whole read.
void read_dir(tree_reader& r, const wchar_t* dir, int32_t parent) {
  vfs_finder* finder = r.fs->type->find_first(r.fs, dir);
  if (!finder) return;
  int32_t previous = -1;
  while (!r.no_memory && finder->next(finder, &r.entry) == 0) {
    r.entry.name[VFS_MAX_NAME - 1] = L'\0';
    if (is_dot_or_dotdot(r.entry.name)) continue;
    vfs_node* node = vfs_tree_add_node(r.layout, &r.array, &r.count, &r.entry, parent, kReadStep);
    if (!node) {
      r.no_memory = true;
      break;
    }
    int32_t index = static_cast<int32_t>(r.count - 1);
    if (previous >= 0) r.array[previous].next_sibling = index;
    previous = index;
    if (vfs_entry_is_dir(r.layout, &r.entry)) {
      auto sub = join(r.fs, dir, r.entry.name);
      size_t before = r.count;
      if (sub) read_dir(r, sub.get(), index);
      if (r.count > before) r.array[index].first_child = index + 1;
    }
  }
  finder->close(&finder);
}

}  // namespace

vfs_node* vfs_fs_read_tree(vfs_fs* fs, const wchar_t* dir, const vfs_node* selection,
                           size_t* count) {
  auto r = std::make_unique<tree_reader>();
  r->fs = fs;
  r->layout = fs->stat_layout;
  if (!dir) dir = L"";
  if (!selection) {
    read_dir(*r, dir, -1);
  } else {
    int32_t previous = -1;
    for (int32_t s = 0; s >= 0 && !r->no_memory; s = selection[s].next_sibling) {
      vfs_node* node = vfs_tree_add_node(r->layout, &r->array, &r->count, &selection[s], -1,
                                         kReadStep);
      if (!node) {
        r->no_memory = true;
        break;
      }
      int32_t index = static_cast<int32_t>(r->count - 1);
      if (previous >= 0) r->array[previous].next_sibling = index;
      previous = index;
      if (vfs_entry_is_dir(r->layout, &selection[s])) {
        auto sub = join(fs, dir, selection[s].name);
        size_t before = r->count;
        if (sub) read_dir(*r, sub.get(), index);
        if (r->count > before) r->array[index].first_child = index + 1;
      }
    }
  }
  if (r->no_memory) {
    std::free(r->array);
    r->array = nullptr;
    r->count = 0;
  }
  if (count) *count = r->count;
  return r->array;
}

int vfs_fs_walk(vfs_fs* fs, const wchar_t* dir, vfs_entry* buffer, vfs_walk_fn callback,
                void* user) {
  vfs_finder* finder = fs->type->find_first(fs, dir);
  if (!finder) return 0;
  std::unique_ptr<vfs_entry> own;
  if (!buffer) {
    own = std::make_unique<vfs_entry>();
    buffer = own.get();
  }
  while (finder->next(finder, buffer) == 0)
    if (!callback(finder, buffer, user)) break;
  finder->close(&finder);
  return 1;
}

namespace {

struct size_walk {
  vfs_size_totals* totals;
  int recurse;
  const wchar_t* dir;
};

int count_entry(vfs_finder* finder, vfs_entry* entry, void* user) {
  auto* w = static_cast<size_walk*>(user);
  vfs_fs* fs = finder->fs;
  entry->name[VFS_MAX_NAME - 1] = L'\0';
  if (is_dot_or_dotdot(entry->name)) return 1;
  if (!vfs_entry_is_dir(fs->stat_layout, entry)) {
    ++w->totals->files;
    w->totals->bytes += vfs_entry_size(fs->stat_layout, entry);
    return 1;
  }
  ++w->totals->directories;
  if (w->recurse) {
    auto sub = join(fs, w->dir, entry->name);
    if (sub) {
      size_walk below{w->totals, 1, sub.get()};
      vfs_fs_walk(fs, sub.get(), nullptr, count_entry, &below);
    }
  }
  return 1;
}

}  // namespace

int vfs_fs_count_sizes(vfs_fs* fs, const wchar_t* path, int recurse, vfs_size_totals* totals) {
  std::memset(totals, 0, sizeof *totals);
  if (!path) path = L"";
  size_walk w{totals, recurse, path};
  return vfs_fs_walk(fs, path, nullptr, count_entry, &w);
}

int vfs_fs_get_total_size(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes) {
  vfs_size_totals totals;
  if (!vfs_fs_count_sizes(fs, L"", 1, &totals)) return 0;
  if (total) *total = totals.bytes;
  if (free_bytes) *free_bytes = 0;
  return 1;
}
