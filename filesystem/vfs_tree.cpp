// Node trees: nodes of fixed size linked by index, names in one pool per
// tree, built from flat listings or read from a file system; and the size
// walks over a file system.
#include "filesystem/vfs_tree.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_host.h"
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
// Storage

namespace {

// Name rules of a layout: DOS-layout trees follow Windows, stat-layout trees
// keep every name exactly.
bool windows_rules(uint32_t layout) { return layout != VFS_LAYOUT_STAT; }

// The layout whose name rules a tree follows: its own, or the exact ones of
// the stat layout for names made where case and trailing dots count.
uint32_t name_rules(const vfs_tree* tree) {
  return tree->exact_names ? VFS_LAYOUT_STAT : tree->layout;
}

const size_t kPathHints = sizeof(vfs_tree::path_hints) / sizeof(int32_t);

// Most names are ASCII: folding them needs no call into the locale, which
// is most of the cost of hashing and comparing a long listing's names.
inline wchar_t fold(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
  return static_cast<wchar_t>(std::towlower(c));
}

// The name hash (h = h * 33 + c from 5381), over folded characters under
// the Windows rules.
uint32_t name_hash(uint32_t layout, const wchar_t* text, size_t length) {
  const bool folded = windows_rules(layout);
  uint32_t h = 5381;
  for (size_t i = 0; i < length; ++i)
    h = h * 33 + static_cast<uint32_t>(folded ? fold(text[i]) : text[i]);
  return h;
}

// Whether the stored name equals text[0, length) under the layout's rules.
bool same_text(uint32_t layout, const wchar_t* name, const wchar_t* text, size_t length) {
  if (windows_rules(layout)) {
    for (size_t i = 0; i < length; ++i)
      if (!name[i] || fold(name[i]) != fold(text[i])) return false;
  } else {
    for (size_t i = 0; i < length; ++i)
      if (name[i] != text[i]) return false;
  }
  return name[length] == 0;
}

// The node array and the name pool of a big tree (a listing of many
// thousand members) live in a mapping of their own, grown with mremap: the
// kernel moves the pages instead of copying them into new memory, so a
// listing touches its final size once instead of every size it grew
// through (page faults are most of the cost of reading a long listing).
// Smaller arrays are the allocator's. Whether an array is mapped follows
// from its size in bytes alone.
constexpr size_t kMappedArray = 1 << 20;

size_t page_rounded(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Resizes an array of old_bytes to new_bytes (both nonzero or old_bytes 0
// with a null array); the array, or null with the old one still valid.
// The pages a mapped array grew by, made present in one call: the array is
// filled to its end anyway, and one call costs far less than a fault for
// every page (a kernel too old to know the advice faults them as before).
void populate(void* array, size_t old_bytes, size_t new_bytes) {
  const size_t from = page_rounded(old_bytes), to = page_rounded(new_bytes);
  if (to > from) madvise(static_cast<char*>(array) + from, to - from, MADV_POPULATE_WRITE);
}

void* resize_array(void* array, size_t old_bytes, size_t new_bytes) {
  const bool was_mapped = array && old_bytes >= kMappedArray;
  const bool mapped = new_bytes >= kMappedArray;
  if (!was_mapped && !mapped) return std::realloc(array, new_bytes);
  if (was_mapped && mapped) {
    void* moved = mremap(array, page_rounded(old_bytes), page_rounded(new_bytes), MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return nullptr;
    populate(moved, old_bytes, new_bytes);
    return moved;
  }
  void* fresh = mapped ? mmap(nullptr, page_rounded(new_bytes), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                       : std::malloc(new_bytes);
  if (fresh == MAP_FAILED || !fresh) return nullptr;
  if (array) std::memcpy(fresh, array, old_bytes < new_bytes ? old_bytes : new_bytes);
  if (was_mapped)
    munmap(array, page_rounded(old_bytes));
  else
    std::free(array);
  return fresh;
}

void release_array(void* array, size_t bytes) {
  if (array && bytes >= kMappedArray)
    munmap(array, page_rounded(bytes));
  else
    std::free(array);
}

bool grow_nodes(vfs_tree* t) {
  if (t->count < t->capacity) return true;
  // Links are 32-bit indexes.
  const size_t limit = static_cast<size_t>(INT32_MAX);
  if (t->count >= limit) {
    errno = ENOMEM;
    return false;
  }
  // Half again as much each time: O(1) per node over a whole listing, and
  // at most a third of the array unused.
  size_t capacity = t->capacity < 64 ? 64 : t->capacity + t->capacity / 2;
  if (capacity > limit) capacity = limit;
  void* grown = resize_array(t->nodes, t->capacity * sizeof(vfs_node), capacity * sizeof(vfs_node));
  if (!grown) {
    errno = ENOMEM;
    return false;
  }
  t->nodes = static_cast<vfs_node*>(grown);
  t->capacity = capacity;
  return true;
}

// Stores a name with its terminator; its offset, or false.
bool store_name(vfs_tree* t, const wchar_t* text, size_t length, uint32_t* offset) {
  const size_t need = t->names_used + length + 1;
  if (need > UINT32_MAX) {
    errno = ENOMEM;
    return false;
  }
  if (need > t->names_capacity) {
    size_t capacity = t->names_capacity < 1024 ? 1024 : t->names_capacity + t->names_capacity / 2;
    if (capacity < need) capacity = need;
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    void* grown =
        resize_array(t->names, t->names_capacity * sizeof(wchar_t), capacity * sizeof(wchar_t));
    if (!grown) {
      errno = ENOMEM;
      return false;
    }
    t->names = static_cast<wchar_t*>(grown);
    t->names_capacity = capacity;
  }
  *offset = static_cast<uint32_t>(t->names_used);
  std::wmemcpy(t->names + t->names_used, text, length);
  t->names[t->names_used + length] = 0;
  t->names_used = need;
  return true;
}

// Adds a node named text[0, length).
int32_t add_node(vfs_tree* t, const vfs_entry_fields* fields, const wchar_t* text, size_t length,
                 int32_t parent) {
  if (parent < -1 || parent >= static_cast<int64_t>(t->count)) {
    errno = EINVAL;
    return -1;
  }
  if (length >= VFS_MAX_NAME) {
    errno = ENAMETOOLONG;
    return -1;
  }
  uint32_t offset;
  if (!grow_nodes(t) || !store_name(t, text, length, &offset)) return -1;
  const int32_t index = static_cast<int32_t>(t->count++);
  vfs_node& node = t->nodes[index];
  if (fields)
    static_cast<vfs_entry_fields&>(node) = *fields;
  else
    std::memset(static_cast<vfs_entry_fields*>(&node), 0, sizeof(vfs_entry_fields));
  node.name = offset;
  node.hash = name_hash(name_rules(t), text, length);
  node.parent = parent;
  node.first_child = node.last_child = node.next_sibling = -1;
  node.flags = 0;
  // The first node is always a top-level one (a child needs its parent
  // first), so node 0 starts the top-level chain.
  int32_t& last = parent < 0 ? t->last_top : t->nodes[parent].last_child;
  if (last >= 0)
    t->nodes[last].next_sibling = index;
  else if (parent >= 0)
    t->nodes[parent].first_child = index;
  last = index;
  return index;
}

// Gives back the unused ends of the arrays once a tree is complete.
void shrink(vfs_tree* t) {
  if (t->count && t->count < t->capacity) {
    if (void* p =
            resize_array(t->nodes, t->capacity * sizeof(vfs_node), t->count * sizeof(vfs_node))) {
      t->nodes = static_cast<vfs_node*>(p);
      t->capacity = t->count;
    }
  }
  if (t->names_used && t->names_used < t->names_capacity) {
    if (void* p = resize_array(t->names, t->names_capacity * sizeof(wchar_t),
                               t->names_used * sizeof(wchar_t))) {
      t->names = static_cast<wchar_t*>(p);
      t->names_capacity = t->names_used;
    }
  }
}

}  // namespace

vfs_tree* vfs_tree_new(uint32_t layout) {
  auto* t = static_cast<vfs_tree*>(std::calloc(1, sizeof(vfs_tree)));
  if (!t) return nullptr;
  t->layout = layout;
  t->last_top = -1;
  for (int32_t& hint : t->path_hints) hint = -1;
  return t;
}

void vfs_tree_free(vfs_tree** tree) {
  if (!tree || !*tree) return;
  vfs_tree* t = *tree;
  *tree = nullptr;
  release_array(t->nodes, t->capacity * sizeof(vfs_node));
  release_array(t->names, t->names_capacity * sizeof(wchar_t));
  std::free(t);
}

size_t vfs_tree_memory(const vfs_tree* tree) {
  if (!tree) return 0;
  return sizeof(vfs_tree) + tree->capacity * sizeof(vfs_node) +
         tree->names_capacity * sizeof(wchar_t);
}

bool vfs_tree_same_name(uint32_t layout, const wchar_t* a, const wchar_t* b) {
  return same_text(layout, a, b, std::wcslen(b));
}

int vfs_tree_reserve(vfs_tree* tree, size_t nodes, size_t name_chars) {
  if (!tree) {
    errno = EINVAL;
    return -1;
  }
  const size_t node_need = tree->count + nodes;
  const size_t name_need = tree->names_used + name_chars;
  if (node_need < tree->count || node_need > static_cast<size_t>(INT32_MAX) ||
      name_need < tree->names_used || name_need > UINT32_MAX) {
    errno = ENOMEM;
    return -1;
  }
  // Through resize_array like every other growth: a reservation of a
  // mapped size must be a mapping, or the next growth or the free would
  // treat an allocator block as one.
  if (node_need > tree->capacity) {
    void* grown =
        resize_array(tree->nodes, tree->capacity * sizeof(vfs_node), node_need * sizeof(vfs_node));
    if (!grown) {
      errno = ENOMEM;
      return -1;
    }
    tree->nodes = static_cast<vfs_node*>(grown);
    tree->capacity = node_need;
  }
  if (name_need > tree->names_capacity) {
    void* grown = resize_array(tree->names, tree->names_capacity * sizeof(wchar_t),
                               name_need * sizeof(wchar_t));
    if (!grown) {
      errno = ENOMEM;
      return -1;
    }
    tree->names = static_cast<wchar_t*>(grown);
    tree->names_capacity = name_need;
  }
  return 0;
}

int32_t vfs_tree_add(vfs_tree* tree, const vfs_entry_fields* fields, const wchar_t* name,
                     int32_t parent) {
  if (!tree || !name) {
    errno = EINVAL;
    return -1;
  }
  return add_node(tree, fields, name, std::wcslen(name), parent);
}

int32_t vfs_tree_add_dir(vfs_tree* tree, const wchar_t* name, int32_t parent) {
  if (!tree || !name) {
    errno = EINVAL;
    return -1;
  }
  vfs_entry_fields fields;
  std::memset(&fields, 0, sizeof fields);
  fields.dos.attrib = VFS_ATTR_DIRECTORY;
  vfs_entry_convert(&fields, VFS_LAYOUT_DOS, tree->layout);
  return add_node(tree, &fields, name, std::wcslen(name), parent);
}

void vfs_tree_get_entry(const vfs_tree* tree, int32_t index, vfs_entry* out) {
  const vfs_node& node = tree->nodes[index];
  static_cast<vfs_entry_fields&>(*out) = node;
  const wchar_t* name = tree->names + node.name;
  std::wmemcpy(out->name, name, std::wcslen(name) + 1);  // names are shorter than VFS_MAX_NAME
}

std::wstring vfs_tree_path(const vfs_tree* tree, int32_t index, wchar_t sep) {
  std::vector<int32_t> chain;
  for (int32_t i = index; i >= 0; i = tree->nodes[i].parent) chain.push_back(i);
  std::wstring path;
  for (size_t k = chain.size(); k-- > 0;) {
    path += vfs_tree_name(tree, chain[k]);
    if (k) path += sep;
  }
  return path;
}

// ---------------------------------------------------------------------------
// Member paths

namespace {

struct component {
  const wchar_t* text;
  size_t length;
};

// Splits a member path under the layout's rules. False when it is refused:
// a ".." component (or, under the Windows rules, a component of dots and
// blanks that Windows would take for one).
bool split_member_path(const vfs_tree* tree, const wchar_t* path, std::vector<component>* parts) {
  parts->clear();
  // A tree of exact names in the DOS layout still splits at both separators.
  const bool windows = windows_rules(name_rules(tree));
  const wchar_t sep = windows_rules(tree->layout) ? L'\\' : L'/';
  const wchar_t* p = path;
  while (*p) {
    const wchar_t* start = p;
    while (*p && !vfs_is_separator(*p, sep)) ++p;
    size_t n = static_cast<size_t>(p - start);
    if (*p) ++p;
    if (n == 0 || (n == 1 && start[0] == L'.')) continue;
    if (n == 2 && start[0] == L'.' && start[1] == L'.') return false;
    if (windows) {
      // Windows drops trailing dots and blanks; a component made of them
      // alone is "." (dropped) or, with two dots or more, "..".
      size_t dots = 0, kept = n;
      for (size_t i = 0; i < n; ++i) dots += start[i] == L'.';
      while (kept && (start[kept - 1] == L'.' || start[kept - 1] == L' ')) --kept;
      if (kept == 0) {
        if (dots >= 2) return false;
        continue;
      }
      n = kept;
    }
    parts->push_back({start, n});
  }
  return true;
}

// The folder child of parent named text[0, length), or -1.
int32_t find_folder(const vfs_tree* t, int32_t parent, const component& c, uint32_t hash) {
  int32_t i = parent < 0 ? vfs_tree_first(t) : t->nodes[parent].first_child;
  for (; i >= 0; i = t->nodes[i].next_sibling) {
    const vfs_node& node = t->nodes[i];
    if (node.hash == hash && vfs_entry_is_dir(t->layout, &node) &&
        same_text(name_rules(t), t->names + node.name, c.text, c.length))
      return i;
  }
  return -1;
}

}  // namespace

int32_t vfs_tree_find_child(const vfs_tree* tree, int32_t parent, const wchar_t* name) {
  if (!tree || !name || !tree->count) return -1;
  const size_t length = std::wcslen(name);
  const uint32_t hash = name_hash(name_rules(tree), name, length);
  int32_t i = parent < 0 ? 0 : tree->nodes[parent].first_child;
  for (; i >= 0; i = tree->nodes[i].next_sibling) {
    const vfs_node& node = tree->nodes[i];
    if (node.hash == hash && same_text(name_rules(tree), tree->names + node.name, name, length))
      return i;
  }
  return -1;
}

int32_t vfs_tree_add_path(vfs_tree* tree, const vfs_entry* entry) {
  if (!tree || !entry) {
    errno = EINVAL;
    return -1;
  }
  // One list of components a thread, kept with its room: an archive's
  // listing adds every member through here.
  thread_local std::vector<component> parts;
  if (!split_member_path(tree, entry->name, &parts) || parts.empty()) {
    errno = EINVAL;
    return -1;
  }
  const bool is_dir = vfs_entry_is_dir(tree->layout, entry);
  int32_t parent = -1;
  for (size_t i = 0; i < parts.size(); ++i) {
    const component& c = parts[i];
    if (i + 1 == parts.size() && !is_dir) return add_node(tree, entry, c.text, c.length, parent);
    const uint32_t hash = name_hash(name_rules(tree), c.text, c.length);
    // Listings name the members of one folder together: the folder found
    // for the previous member is tried first.
    int32_t dir = -1;
    if (i < kPathHints) {
      int32_t hint = tree->path_hints[i];
      if (hint >= 0 && static_cast<size_t>(hint) < tree->count &&
          tree->nodes[hint].parent == parent && tree->nodes[hint].hash == hash &&
          vfs_entry_is_dir(tree->layout, &tree->nodes[hint]) &&
          same_text(name_rules(tree), tree->names + tree->nodes[hint].name, c.text, c.length))
        dir = hint;
    }
    if (dir < 0) dir = find_folder(tree, parent, c, hash);
    if (dir < 0) {
      vfs_entry_fields fields;
      std::memset(&fields, 0, sizeof fields);
      fields.dos.attrib = VFS_ATTR_DIRECTORY;
      vfs_entry_convert(&fields, VFS_LAYOUT_DOS, tree->layout);
      dir = add_node(tree, &fields, c.text, c.length, parent);
      if (dir < 0) return -1;
    }
    if (i < kPathHints) tree->path_hints[i] = dir;
    parent = dir;
  }
  // A folder's own entry fills its node, perhaps made earlier for a path
  // that ran through it; the node keeps its name and links.
  static_cast<vfs_entry_fields&>(tree->nodes[parent]) = *entry;
  return parent;
}

int32_t vfs_tree_find(const vfs_tree* tree, const wchar_t* path) {
  if (!tree || !path || !tree->count) return -1;
  std::vector<component> parts;
  if (!split_member_path(tree, path, &parts) || parts.empty()) return -1;
  int32_t start = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const component& c = parts[i];
    const uint32_t hash = name_hash(name_rules(tree), c.text, c.length);
    int32_t candidate = -1, dir = -1;
    for (int32_t j = start; j >= 0; j = tree->nodes[j].next_sibling) {
      const vfs_node& node = tree->nodes[j];
      if (node.hash != hash ||
          !same_text(name_rules(tree), tree->names + node.name, c.text, c.length))
        continue;
      if (vfs_entry_is_dir(tree->layout, &node)) {
        dir = j;
        break;
      }
      if (candidate < 0) candidate = j;  // a later folder of the same name takes precedence
    }
    if (dir >= 0) {
      if (last) return dir;
      start = tree->nodes[dir].first_child;
      if (start < 0) return -1;
      continue;
    }
    // A file ends the path: it cannot hold the components that follow.
    return last ? candidate : -1;
  }
  return -1;
}

namespace {

// Whether the node is the entry the components name: matched from the last
// component up through the parents, every one above the last a folder, the
// first one at the top.
bool node_has_path(const vfs_tree* tree, int32_t index, const std::vector<component>& parts) {
  for (size_t i = parts.size(); i-- > 0;) {
    if (index < 0 || static_cast<size_t>(index) >= tree->count) return false;
    const vfs_node& node = tree->nodes[index];
    const component& c = parts[i];
    if (node.hash != name_hash(name_rules(tree), c.text, c.length) ||
        !same_text(name_rules(tree), tree->names + node.name, c.text, c.length))
      return false;
    if (i + 1 < parts.size() && !vfs_entry_is_dir(tree->layout, &node)) return false;
    index = node.parent;
  }
  return index < 0;
}

}  // namespace

int32_t vfs_tree_find_near(const vfs_tree* tree, const wchar_t* path, int32_t hint) {
  if (!tree || !path || !tree->count) return -1;
  if (hint >= 0 && static_cast<size_t>(hint) < tree->count) {
    std::vector<component> parts;
    if (!split_member_path(tree, path, &parts) || parts.empty()) return -1;
    const int32_t next = tree->nodes[hint].next_sibling;
    if (next >= 0 && node_has_path(tree, next, parts)) return next;
    if (node_has_path(tree, hint, parts)) return hint;
  }
  return vfs_tree_find(tree, path);
}

uint64_t vfs_tree_compute_totals(const vfs_tree* tree, vfs_tree_totals* totals) {
  std::memset(totals, 0, sizeof *totals);
  if (!tree || !tree->count) return 0;
  for (size_t i = 0; i < tree->count; ++i) {
    const vfs_node& node = tree->nodes[i];
    if (vfs_entry_is_dir(tree->layout, &node)) {
      ++totals->directories;
    } else {
      uint64_t size = vfs_entry_counted_size(tree->layout, &node);
      ++totals->files;
      totals->total_bytes += size;
      if (size > totals->largest_file) totals->largest_file = size;
    }
  }
  return totals->directories;
}

// ---------------------------------------------------------------------------
// Flat listings

int vfs_tree_load(vfs_tree* tree, vfs_find_callbacks* callbacks, vfs_tree_progress progress,
                  void* user, uint64_t* total_bytes) {
  void* handle = callbacks->first(callbacks, nullptr);
  if (!handle) return 0;
  auto entry = std::make_unique<vfs_entry>();
  int result = 0;
  for (size_t number = 0;; ++number) {
    int r = callbacks->next(handle, entry.get());
    if (r != 0) {
      if (r == VFS_FIND_FAILED) result = -1;
      break;
    }
    entry->name[VFS_MAX_NAME - 1] = L'\0';
    if (vfs_tree_add_path(tree, entry.get()) < 0) {
      if (errno == EINVAL) continue;  // a refused member path is skipped
      result = -1;
      break;
    }
    if (progress) progress(user, number);
    if (total_bytes && !vfs_entry_is_dir(tree->layout, entry.get()))
      *total_bytes += vfs_entry_counted_size(tree->layout, entry.get());
  }
  callbacks->close(&handle);
  shrink(tree);
  return result;
}

namespace {

// One enumeration of a folder of a tree; owns the tree when it loaded it.
struct tree_enum {
  const vfs_tree* tree;
  vfs_tree* owned;
  int32_t current;
};

void* tree_enum_new(const vfs_tree* tree, vfs_tree* owned, int32_t start) {
  auto* e = static_cast<tree_enum*>(std::malloc(sizeof(tree_enum)));
  if (e) *e = tree_enum{tree, owned, start};
  return e;
}

int tree_enum_next(void* handle, vfs_entry* out) {
  auto* e = static_cast<tree_enum*>(handle);
  if (!e || e->current < 0) return -1;
  vfs_tree_get_entry(e->tree, e->current, out);
  e->current = e->tree->nodes[e->current].next_sibling;
  return 0;
}

void tree_enum_close(void** handle) {
  if (!handle || !*handle) return;
  auto* e = static_cast<tree_enum*>(*handle);
  *handle = nullptr;
  vfs_tree_free(&e->owned);
  std::free(e);
}

bool path_is_top(const wchar_t* path) {
  if (!path) return true;
  for (; *path; ++path)
    if (!vfs_is_separator(*path, L'\\')) return false;
  return true;
}

// The first child of the folder at path (the top level's first node for an
// empty path), or -2 when the path is not in the tree.
int32_t first_child_of(const vfs_tree* tree, const wchar_t* path) {
  if (path_is_top(path)) return vfs_tree_first(tree);
  int32_t index = vfs_tree_find(tree, path);
  return index < 0 ? -2 : tree->nodes[index].first_child;
}

void* tree_callbacks_first(vfs_find_callbacks* callbacks, const wchar_t* path) {
  // An empty tree still lists its top level, with no entries.
  const auto* tree = static_cast<const vfs_tree*>(callbacks->user);
  int32_t start = first_child_of(tree, path);
  if (start == -2) return nullptr;
  return tree_enum_new(tree, nullptr, start);
}

}  // namespace

void vfs_tree_find_callbacks_init(const vfs_tree* tree, vfs_find_callbacks* out) {
  out->stat_layout = tree ? tree->layout : VFS_LAYOUT_DOS;
  out->first = tree_callbacks_first;
  out->next = tree_enum_next;
  out->close = tree_enum_close;
  out->user = const_cast<vfs_tree*>(tree);
}

int vfs_tree_stat(const vfs_tree* tree, const wchar_t* path, vfs_entry* out) {
  const int32_t node = tree ? vfs_tree_find(tree, path) : -1;
  if (node < 0) {
    errno = ENOENT;
    return -1;
  }
  if (out) vfs_tree_get_entry(tree, node, out);
  return 0;
}

vfs_finder* vfs_tree_find_first(vfs_fs* fs, const vfs_tree* tree, const wchar_t* path) {
  vfs_find_callbacks callbacks;
  vfs_tree_find_callbacks_init(tree, &callbacks);
  return vfs_finder_from_callbacks(fs, path && *path ? path : nullptr, &callbacks);
}

void* vfs_tree_enum_listing(const wchar_t* path, vfs_find_callbacks* callbacks,
                            vfs_find_callbacks* driver_callbacks) {
  vfs_tree* tree = vfs_tree_new(driver_callbacks->stat_layout);
  if (!tree) return nullptr;
  if (vfs_tree_load(tree, driver_callbacks, nullptr, nullptr, nullptr) != 0 || tree->count == 0) {
    vfs_tree_free(&tree);
    return nullptr;
  }
  int32_t start = first_child_of(tree, path);
  void* handle = start >= 0 ? tree_enum_new(tree, tree, start) : nullptr;
  if (!handle) {
    vfs_tree_free(&tree);
    return nullptr;
  }
  callbacks->stat_layout = tree->layout;
  callbacks->first = nullptr;
  callbacks->next = tree_enum_next;
  callbacks->close = tree_enum_close;
  callbacks->user = driver_callbacks->user;
  return handle;
}

// ---------------------------------------------------------------------------
// Reading a file system

namespace {

bool is_dot_or_dotdot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// A folder still to be read: its node and its path on the heap (no level
// of the walk keeps a path buffer of its own).
struct pending_folder {
  int32_t node;
  std::wstring path;
};

// Lists one folder below parent and queues its subfolders. False when
// memory ran out; a folder that cannot be listed completely is marked.
// The listing of one folder: the driver's own, or one of names and kinds.
typedef vfs_finder* (*folder_lister)(vfs_fs* fs, const wchar_t* path);

vfs_finder* driver_listing(vfs_fs* fs, const wchar_t* path) {
  return fs->type->find_first(fs, path);
}

bool read_folder(vfs_fs* fs, vfs_tree* tree, const pending_folder& folder, vfs_entry* entry,
                 std::vector<pending_folder>* queue, bool* listed, folder_lister list) {
  *listed = false;
  vfs_finder* finder = list(fs, folder.path.c_str());
  if (!finder) return true;
  const wchar_t sep = vfs_fs_separator(fs);
  bool ok = true;
  while (finder->next(finder, entry) == 0) {
    entry->name[VFS_MAX_NAME - 1] = L'\0';
    if (is_dot_or_dotdot(entry->name)) continue;
    int32_t index = vfs_tree_add_entry(tree, entry, folder.node);
    if (index < 0) {
      if (errno == ENOMEM) {
        ok = false;
        break;
      }
      continue;
    }
    if (!vfs_entry_is_dir(tree->layout, entry)) continue;
    pending_folder sub{index, std::wstring()};
    if (vfs_path_join(&sub.path, folder.path.c_str(), entry->name, sep))
      queue->push_back(std::move(sub));
    else
      tree->nodes[index].flags |= VFS_NODE_UNLISTED;  // its path would not fit
  }
  *listed = ok && !finder->failed;
  finder->close(&finder);
  return ok;
}

}  // namespace

namespace {

vfs_tree* read_tree(vfs_fs* fs, const wchar_t* dir, const vfs_tree* selection, folder_lister list) {
  if (!fs) return nullptr;
  if (!dir) dir = L"";
  vfs_tree* tree = vfs_tree_new(fs->stat_layout);
  auto entry = std::unique_ptr<vfs_entry>(new (std::nothrow) vfs_entry);
  if (!tree || !entry) {
    vfs_tree_free(&tree);
    return nullptr;
  }
  const wchar_t sep = vfs_fs_separator(fs);
  std::vector<pending_folder> queue;
  bool ok = true;
  if (!selection) {
    bool listed = false;
    ok = read_folder(fs, tree, pending_folder{-1, dir}, entry.get(), &queue, &listed, list);
    if (ok && !listed) ok = false;  // the folder itself could not be read
  } else {
    for (int32_t s = vfs_tree_first(selection); s >= 0 && ok;
         s = selection->nodes[s].next_sibling) {
      const wchar_t* name = vfs_tree_name(selection, s);
      int32_t index = vfs_tree_add(tree, &selection->nodes[s], name, -1);
      if (index < 0) {
        ok = false;
        break;
      }
      if (!vfs_entry_is_dir(tree->layout, &tree->nodes[index])) continue;
      pending_folder sub{index, std::wstring()};
      if (vfs_path_join(&sub.path, dir, name, sep))
        queue.push_back(std::move(sub));
      else
        tree->nodes[index].flags |= VFS_NODE_UNLISTED;
    }
  }
  // One folder at a time, so that only one listing is open however deep
  // the tree goes.
  while (ok && !queue.empty()) {
    pending_folder folder = std::move(queue.back());
    queue.pop_back();
    bool listed = false;
    ok = read_folder(fs, tree, folder, entry.get(), &queue, &listed, list);
    if (!listed) tree->nodes[folder.node].flags |= VFS_NODE_UNLISTED;
  }
  if (!ok) {
    vfs_tree_free(&tree);
    return nullptr;
  }
  shrink(tree);
  return tree;
}

}  // namespace

vfs_tree* vfs_fs_read_tree(vfs_fs* fs, const wchar_t* dir, const vfs_tree* selection) {
  return read_tree(fs, dir, selection, driver_listing);
}

vfs_tree* vfs_fs_read_tree_kinds(vfs_fs* fs, const wchar_t* dir, const vfs_tree* selection) {
  const bool disk = fs && fs->type == &g_hostFsType;
  return read_tree(fs, dir, selection, disk ? vfs_host_find_kinds : driver_listing);
}

// ---------------------------------------------------------------------------
// Size walks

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
    w->totals->bytes += vfs_entry_counted_size(fs->stat_layout, entry);
    return 1;
  }
  ++w->totals->directories;
  if (w->recurse) {
    std::wstring sub;
    if (vfs_path_join(&sub, w->dir, entry->name, vfs_fs_separator(fs))) {
      size_walk below{w->totals, 1, sub.c_str()};
      vfs_fs_walk(fs, sub.c_str(), nullptr, count_entry, &below);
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
