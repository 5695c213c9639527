// The ISO writer's input made from a file system's listing tree.
#include <cstdlib>

#include "archive/iso_image.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_tree.h"

// Copies a listing tree into a zeroed array of equal length and order, so the parent, first_child
// and next_sibling indexes carry over unchanged. Names are stored as the pointers vfs_tree_name
// returns, not copied here. A missing or empty tree, or a failed allocation, gives null.
iso_source_node* iso_source_from_tree(const vfs_tree* tree) {
  if (!tree || tree->count == 0) return nullptr;
  const size_t count = tree->count;
  const uint32_t layout = tree->layout;
  iso_source_node* out = static_cast<iso_source_node*>(calloc(count, sizeof(iso_source_node)));
  if (!out) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    const vfs_node& n = tree->nodes[i];
    iso_source_node& s = out[i];
    s.name = vfs_tree_name(tree, static_cast<int32_t>(i));
    const bool dir = vfs_entry_is_dir(layout, &n);
    // The DOS layout has its own hidden bit; other layouts go by a leading dot, as in .profile.
    const bool hidden =
        layout == VFS_LAYOUT_DOS ? (n.dos.attrib & VFS_ATTR_HIDDEN) != 0 : s.name[0] == L'.';
    s.attrib =
        (dir ? uint32_t(VFS_ATTR_DIRECTORY) : 0u) | (hidden ? uint32_t(VFS_ATTR_HIDDEN) : 0u);
    s.time_write = vfs_entry_mtime(layout, &n);
    s.time_create = layout == VFS_LAYOUT_DOS ? n.dos.time_create : n.st.ctime;
    s.size = dir ? 0 : vfs_entry_size(layout, &n);
    s.parent = n.parent;
    s.first_child = n.first_child;
    s.next_sibling = n.next_sibling;
  }
  return out;
}
