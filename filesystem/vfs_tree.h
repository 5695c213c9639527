// Node trees: a whole listing (an archive's members, a folder read from a
// file system, a selection handed to the copy and delete engines) as one
// array of fixed-size nodes linked by index plus one pool holding every name
// once. A node costs sizeof(vfs_node) plus its name; appending a child is
// O(1); indexes stay valid as the tree grows (pointers into it do not).
//
// Name rules follow the tree's layout. Stat-layout trees (archives made on
// Linux, the disk, FTP) keep names exactly: member paths split at '/' only,
// only trailing separators are trimmed, lookups are case-sensitive, so
// "Dir" and "dir", "notes." and "notes", "..." are all distinct names.
// DOS-layout trees follow the Windows rules: member paths split at '\\' and
// '/', trailing dots and blanks of a component are dropped, and names match
// without regard to case. In both, an empty or "." component is dropped and
// a member with a ".." component is refused, so no node leads out of the
// folder a tree is extracted to.
#pragma once

#include <string>

#include "filesystem/vfs_types.h"

// An empty tree, or null when memory ran out. Free with vfs_tree_free.
vfs_tree* vfs_tree_new(uint32_t layout);
void vfs_tree_free(vfs_tree** tree);
// Bytes the tree holds (node array and name pool as allocated).
size_t vfs_tree_memory(const vfs_tree* tree);
// Makes room for `nodes` more nodes and `name_chars` more name characters
// (terminators included), so that a listing of known size is built without
// moving its arrays. 0, or -1 (errno ENOMEM) with the tree unchanged.
int vfs_tree_reserve(vfs_tree* tree, size_t nodes, size_t name_chars);

// The start of the top-level chain: 0, or -1 for an empty or null tree.
inline int32_t vfs_tree_first(const vfs_tree* tree) { return tree && tree->count ? 0 : -1; }
// A node's name; valid as long as the tree.
inline const wchar_t* vfs_tree_name(const vfs_tree* tree, int32_t index) {
  return tree->names + tree->nodes[index].name;
}
// Whether two names are one under the rules of the layout.
bool vfs_tree_same_name(uint32_t layout, const wchar_t* a, const wchar_t* b);

// Adds a node with the entry's fixed part and the given name as the last
// child of parent (-1: the top level). Its index, or -1 (errno ENOMEM when
// memory ran out, ENAMETOOLONG for a name of VFS_MAX_NAME characters or
// more, EINVAL for a parent that is no node); the tree is then unchanged.
int32_t vfs_tree_add(vfs_tree* tree, const vfs_entry_fields* fields, const wchar_t* name,
                     int32_t parent);
inline int32_t vfs_tree_add_entry(vfs_tree* tree, const vfs_entry* entry, int32_t parent) {
  return vfs_tree_add(tree, entry, entry->name, parent);
}
// A folder node with only a name (the folder attribute of the layout).
int32_t vfs_tree_add_dir(vfs_tree* tree, const wchar_t* name, int32_t parent);
// Inserts an entry whose name is a member path, making the folders on the
// way (a folder's own entry, arriving later, fills its node in). A folder
// component goes into a folder of that name; a file of the same name beside
// it stays a node of its own. The node's index, or -1: errno EINVAL when the
// path is refused (a ".." component or no name at all), ENOMEM when memory
// ran out.
int32_t vfs_tree_add_path(vfs_tree* tree, const vfs_entry* entry);

// The child of parent (-1: top level) with that name under the tree's rules.
int32_t vfs_tree_find_child(const vfs_tree* tree, int32_t parent, const wchar_t* name);
// A member path component by component (split as the layout says); a
// folder of a name takes precedence over a file of the same name, and a
// file ends a path. -1 when absent.
int32_t vfs_tree_find(const vfs_tree* tree, const wchar_t* path);
// The same, for a caller that walks a tree in order: the node after `hint`
// (its next sibling) and `hint` itself are tried first, which makes each
// lookup of such a walk cost the depth of the path instead of the length of
// a folder's chain. When several nodes carry the path (an archive that holds
// a name twice), a tried node is taken as it is. `hint` -1: none.
int32_t vfs_tree_find_near(const vfs_tree* tree, const wchar_t* path, int32_t hint);
// Copies a node's fixed part and name into a scratch entry.
void vfs_tree_get_entry(const vfs_tree* tree, int32_t index, vfs_entry* out);
// The path of a node from the top level, joined with sep.
std::wstring vfs_tree_path(const vfs_tree* tree, int32_t index, wchar_t sep);

// Walks the whole tree: each folder counts one, each file adds its size.
// Returns the folder count.
uint64_t vfs_tree_compute_totals(const vfs_tree* tree, vfs_tree_totals* totals);

// Builds a tree from a flat listing: `first` with no path, then every entry
// by vfs_tree_add_path (refused member paths are skipped); progress gets the
// running number of each entry added. 0, or -1 when memory ran out or the
// listing broke off on an error (what was read stays in the tree).
typedef void (*vfs_tree_progress)(void* user, size_t index);
int vfs_tree_load(vfs_tree* tree, vfs_find_callbacks* callbacks, vfs_tree_progress progress,
                  void* user, uint64_t* total_bytes);
// Find callbacks over one tree: `first` takes a folder's path ("" or null for
// the top level) and gives null when it is not in the tree.
void vfs_tree_find_callbacks_init(const vfs_tree* tree, vfs_find_callbacks* out);
// What a driver that keeps its listing as a tree answers to stat and
// find_first for a member path: the node's entry (-1 with errno ENOENT when
// the tree has none; a null tree has none), and an enumeration of the
// folder at path ("" or null: the top level; null when it is not there).
int vfs_tree_stat(const vfs_tree* tree, const wchar_t* path, vfs_entry* out);
vfs_finder* vfs_tree_find_first(vfs_fs* fs, const vfs_tree* tree, const wchar_t* path);
// Loads the driver's flat listing into a new tree and enumerates the folder
// at path; the enumeration owns the tree (its close frees it). Null when the
// listing fails or the path is not in it.
void* vfs_tree_enum_listing(const wchar_t* path, vfs_find_callbacks* callbacks,
                            vfs_find_callbacks* driver_callbacks);

// Reads a folder of a file system into a new tree, folders recursively
// (never "." and "..", never into a symbolic link: listings show links as
// links). With a selection (a tree whose top-level chain names chosen
// entries of the folder), the chosen entries are copied to the top level
// and only chosen folders are read. A folder that cannot be listed, whose
// listing broke off, or whose path would not fit is kept with
// VFS_NODE_UNLISTED. Null when memory ran out or dir itself cannot be
// listed (no selection).
vfs_tree* vfs_fs_read_tree(vfs_fs* fs, const wchar_t* dir, const vfs_tree* selection);
// The same tree for a walk that needs only names and kinds (a delete): on
// the disk each folder's listing tells the kinds and no entry is examined,
// so sizes, times and modes are zero; other file systems give their whole
// entries.
vfs_tree* vfs_fs_read_tree_kinds(vfs_fs* fs, const wchar_t* dir, const vfs_tree* selection);

// An integer array that grows in steps of 1024 (see vfs_array_append).
uint32_t* vfs_index_array_append(uint32_t** array, size_t* count);

// Size walks over a file system.
typedef int (*vfs_walk_fn)(vfs_finder* finder, vfs_entry* entry, void* user);
int vfs_fs_walk(vfs_fs* fs, const wchar_t* dir, vfs_entry* buffer, vfs_walk_fn callback,
                void* user);
int vfs_fs_count_sizes(vfs_fs* fs, const wchar_t* path, int recurse, vfs_size_totals* totals);
int vfs_fs_get_total_size(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes);
