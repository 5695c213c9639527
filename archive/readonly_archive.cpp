// The shared operations of the read-only archive drivers.
#include "archive/readonly_archive.h"

#include <cstdlib>
#include <cstring>

#include "archive/archive_util.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_tree.h"

namespace {

// An unchecked cast: valid only for a file system made by ro_archive_new, which makes sure that
// the record is at least a ro_archive.
ro_archive* as_archive(vfs_fs* fs) { return static_cast<ro_archive*>(fs); }

// Everything the record owns but the container.
void release_parts(ro_archive* a) {
  vfs_tree_free(&a->tree);
  free_and_clear(&a->locators);
  a->locator_count = 0;
  // The handle is closed before the local copy because it may be reading that copy. The driver
  // gets the whole record, so a->handle must still be set during the call.
  if (a->handle && a->ops && a->ops->close_handle) a->ops->close_handle(a);
  a->handle = nullptr;
  if (a->local_copy && a->local_copy->ops->close) a->local_copy->ops->close(&a->local_copy);
  a->local_copy = nullptr;
}

}  // namespace

// `size` lets a driver append its own fields to ro_archive; anything smaller is refused. When the
// result is null the container is untouched and still the caller's.
ro_archive* ro_archive_new(size_t size, vfs_file* container, const vfs_fs_type* type,
                           const ro_archive_ops* ops, uint32_t layout) {
  if (!container || size < sizeof(ro_archive)) return nullptr;
  auto* a = static_cast<ro_archive*>(
      archive_fs_alloc(size, type, container->fs ? container->fs->context : nullptr,
                       container->fs, container->name, layout, nullptr));
  if (!a) return nullptr;
  a->container = container;
  a->ops = ops;
  return a;
}

// Does not close the container, so an open that fails half-way can drop its record while
// ro_archive_open_path closes the container exactly once.
void ro_archive_abandon(ro_archive* archive) {
  if (!archive) return;
  release_parts(archive);
  vfs_fs_free(archive);
}

int ro_archive_local_path(ro_archive* archive, const wchar_t* subfolder, wchar_t* path_out,
                          size_t capacity) {
  if (archive->local_copy) {
    // Already copied: the copy's own path.
    return vfs_file_get_local_path(archive->local_copy, path_out, capacity, subfolder, nullptr)
               ? 0
               : -1;
  }
  vfs_file* copy = nullptr;
  if (!vfs_file_get_local_path(archive->container, path_out, capacity, subfolder, &copy))
    return -1;
  // Stays null when the container could give a path without a copy; the next call then asks the
  // container again.
  archive->local_copy = copy;
  return 0;
}

// A node without an entry gives 0, which cannot be told from a stored 0.
uint64_t ro_archive_locator(const ro_archive* archive, int32_t node) {
  if (node < 0 || static_cast<size_t>(node) >= archive->locator_count) return 0;
  return archive->locators[node];
}

int ro_archive_set_locator(ro_archive* archive, int32_t node, uint64_t value) {
  if (node < 0) return -1;
  // Fills the gap up to the node with zeros: with 2 entries and node 5, four slots are appended,
  // the count becomes 6 and entry 5 is then set. If an append fails, the slots added so far
  // remain.
  while (archive->locator_count <= static_cast<size_t>(node)) {
    uint64_t* slot = locator_array_append(&archive->locators, &archive->locator_count);
    if (!slot) return -1;
    *slot = 0;
  }
  archive->locators[node] = value;
  return 0;
}

int ro_archive_load(ro_archive* archive) {
  if (!archive->handle) return -1;
  // A repeated call gives 0 as soon as there is a tree, even if the first one returned -1 for a
  // broken listing. The operations below therefore test `tree` and not this result, and serve what
  // was read.
  if (archive->listing_loaded) return archive->tree ? 0 : -1;
  // Once, whatever the outcome: a listing that broke off keeps what was
  // read, and reading the container again would give the same.
  archive->listing_loaded = 1;
  archive->tree = vfs_tree_new(archive->stat_layout);
  if (!archive->tree) return -1;
  return archive->ops->load_listing(archive);
}

vfs_fs* ro_archive_open_path(vfs_context* context, vfs_fs* parent, const wchar_t* path,
                             uint32_t mode, vfs_fs* (*open_on_file)(vfs_file* file)) {
  // These drivers never make a container.
  if (!(mode & VFS_MODE_EXISTING)) return nullptr;
  if (!parent) parent = context ? context->root : nullptr;
  if (!parent || !path) return nullptr;
  vfs_file* container = parent->type->open_file(parent, path, VFS_MODE_READ_EXISTING, nullptr);
  if (!container) return nullptr;
  vfs_fs* fs = open_on_file(container);
  // open_on_file leaves the container open when it fails, so it is closed here; on success it
  // stays with the new file system.
  if (!fs && container->ops->close) container->ops->close(&container);
  return fs;
}

vfs_file* ro_archive_detach(vfs_fs** fs) {
  ro_archive* a = as_archive(*fs);
  *fs = nullptr;
  if (!a) return nullptr;
  // The container is taken out before the record that points to it is freed. From here on it is
  // the caller's to close.
  vfs_file* container = a->container;
  ro_archive_abandon(a);
  return container;
}

int ro_archive_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  // The root is answered without reading the listing.
  if (!path || !*path) return vfs_fs_stat_root(fs, out) ? 0 : -1;
  ro_archive* a = as_archive(fs);
  if (!a->handle) return -1;
  ro_archive_load(a);
  int32_t node = a->tree ? vfs_tree_find(a->tree, path) : -1;
  if (node < 0) {
    errno = ENOENT;
    return -1;
  }
  if (out) vfs_tree_get_entry(a->tree, node, out);
  return 0;
}

vfs_finder* ro_archive_find_first(vfs_fs* fs, const wchar_t* path) {
  ro_archive* a = as_archive(fs);
  if (!a->handle) return nullptr;
  ro_archive_load(a);
  if (!a->tree) return nullptr;
  vfs_find_callbacks callbacks;
  vfs_tree_find_callbacks_init(a->tree, &callbacks);
  return vfs_finder_from_callbacks(fs, path && *path ? path : nullptr, &callbacks);
}

int ro_archive_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                          uint64_t* files) {
  ro_archive* a = as_archive(fs);
  ro_archive_load(a);
  // ro_archive_load refuses to work without a handle, so the tree may be null here; the counts
  // then come out as 0 and the call still succeeds.
  if (total) *total = a->total_size;
  if (free_bytes) *free_bytes = 0;
  if (dirs || files) {
    vfs_tree_totals totals{};
    if (a->tree) vfs_tree_compute_totals(a->tree, &totals);
    if (dirs) *dirs = totals.directories;
    if (files) *files = totals.files;
  }
  return 0;
}

vfs_file* ro_archive_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                               const vfs_entry*) {
  // Refused before the listing is loaded, so an attempt to write costs no reading of the archive.
  if (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) {
    errno = EROFS;
    return nullptr;
  }
  ro_archive* a = as_archive(fs);
  if (!a->handle || !path) return nullptr;
  ro_archive_load(a);
  int32_t node = a->tree ? vfs_tree_find(a->tree, path) : -1;
  if (node < 0) {
    errno = ENOENT;
    return nullptr;
  }
  if (vfs_entry_is_dir(a->stat_layout, &a->tree->nodes[node])) {
    errno = EISDIR;
    return nullptr;
  }
  vfs_io_callbacks table{};
  a->ops->member_table(a, &table);
  // A driver with open_member finds the member by its node; the others go through the table's open
  // with the path.
  void* stream = a->ops->open_member ? a->ops->open_member(a, &table, node, mode)
                                     : (table.open ? table.open(table.opaque, path, mode)
                                                   : nullptr);
  if (!stream) return nullptr;
  vfs_file* f = vfs_file_alloc(sizeof(vfs_file), fs, a->ops->member_ops, path);
  if (!f) {
    // No file took over the stream, so it has to be closed here through the table.
    if (table.close) table.close(table.opaque, stream);
    return nullptr;
  }
  *f->io = table;
  // `table` is a local, so the file keeps a copy of it; the stream is already open, and the copy
  // carries no open callback.
  f->io->open = nullptr;
  f->stream = stream;
  return f;
}
