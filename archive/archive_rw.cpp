// The shared operations of the archive drivers that read and write.
#include "archive/archive_rw.h"

#include <cerrno>

#include "archive/archive_pack.h"
#include "archive/archive_util.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_tree.h"

namespace {

rw_new_file* new_of(vfs_file* f) { return static_cast<rw_new_file*>(f); }

// The file system's hold on nothing more: frees what the reader and the
// listing hold and the driver's state.
void free_state(rw_state* s) {
  if (s->reader) s->driver->close_reader(s->reader);
  s->reader = nullptr;
  vfs_tree_free(&s->tree);
  s->driver->free_state(s);
}

}  // namespace

vfs_fs* rw_open_on_file(const rw_driver* driver, vfs_file* container) {
  if (!container || !container->fs) return nullptr;
  rw_state* s = driver->new_state();
  if (!s) return nullptr;
  s->driver = driver;
  vfs_fill_io_callbacks(&s->io, container->fs);
  s->reader = driver->open_reader(&s->io, container);
  vfs_fs* fs = s->reader ? archive_fs_alloc(sizeof(vfs_fs), driver->type, container->fs->context,
                                            container->fs, container->name, driver->layout, s)
                         : nullptr;
  if (!fs) {
    free_state(s);
    return nullptr;
  }
  s->container = container;
  return fs;
}

vfs_fs* rw_open(const rw_driver* driver, vfs_context* context, vfs_fs* parent, const wchar_t* path,
                bool write, const void* options) {
  if (!parent) parent = context->root;
  if (!path || !*path) return nullptr;
  vfs_file* container =
      parent->type->open_file(parent, path, write ? VFS_MODE_NEW : VFS_MODE_READ_EXISTING, nullptr);
  if (!container) return nullptr;
  if (!write) {
    vfs_fs* fs = rw_open_on_file(driver, container);
    if (!fs) container->ops->close(&container);
    return fs;
  }
  rw_state* s = driver->new_state();
  vfs_fs* fs = nullptr;
  if (s) {
    s->driver = driver;
    vfs_fill_io_callbacks(&s->io, parent);
    s->writer = driver->open_writer(s, container, options);
    if (s->writer)
      fs = archive_fs_alloc(sizeof(vfs_fs), driver->type, context, parent, path, driver->layout, s);
  }
  if (!fs) {
    if (s && s->writer) driver->abandon_writer(s->writer);
    if (s) driver->free_state(s);
    container->ops->close(&container);
    return nullptr;
  }
  s->container = container;
  return fs;
}

int rw_load(vfs_fs* fs) {
  rw_state* s = rw_state_of(fs);
  if (s->tree) return 0;
  if (!s->reader) return -1;
  s->tree = vfs_tree_new(s->driver->layout);
  if (!s->tree) return -1;
  fs->total_size = 0;
  return s->driver->load(fs);
}

// ---------------------------------------------------------------------------
// Members being read.

vfs_file* rw_member_alloc(vfs_fs* fs, size_t size, const vfs_file_ops* ops, const wchar_t* path) {
  vfs_file* f = vfs_file_alloc(size, fs, ops, path);
  if (f) vfs_fs_add_ref(fs);  // an open member holds its archive, as a folder handle does
  return f;
}

int64_t rw_member_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  vfs_fs* fs = f->fs;
  const rw_driver* driver = rw_state_of(fs)->driver;
  if (driver->release_member) driver->release_member(f);
  if (f->linked) f->linked->ops->close(&f->linked);
  vfs_file_free(f);
  // The member's hold on its archive goes last: it may be the only one.
  fs->type->release(&fs);
  return 0;
}

// ---------------------------------------------------------------------------
// Members being written.

rw_new_file* rw_new_member(vfs_fs* fs, size_t size, const vfs_file_ops* ops, const wchar_t* path) {
  rw_state* s = rw_state_of(fs);
  vfs_file* f = vfs_file_alloc(size, fs, ops, path);
  if (!f) return nullptr;
  fs->modified = 1;
  s->open_member = f;
  vfs_fs_add_ref(fs);  // an open member holds its archive
  return new_of(f);
}

size_t rw_new_write(vfs_file* f, const void* buffer, size_t count) {
  rw_new_file* n = new_of(f);
  if (n->failed) return 0;
  rw_state* s = rw_state_of(f->fs);
  if (s->driver->write_member(n, buffer, count) != 0) {
    n->failed = 1;
    s->failed = true;
    return 0;
  }
  n->size += count;
  return count;
}

int rw_new_seek(vfs_file* f, int64_t offset, int origin) {
  return archive_seek_forward(f, new_of(f)->size, offset, origin);
}

int rw_new_tell(vfs_file* f, uint64_t* position) {
  *position = new_of(f)->size;
  return 0;
}

uint64_t rw_new_size(vfs_file* f) { return new_of(f)->size; }
int rw_new_error(vfs_file* f) { return new_of(f)->failed; }

int64_t rw_new_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  rw_new_file* n = new_of(f);
  vfs_fs* fs = f->fs;
  rw_state* s = rw_state_of(fs);
  int result = n->failed ? -1 : 0;
  if (s->driver->end_member(n) != 0) result = -1;
  // A member that is not whole must not stay in an archive that passes
  // for complete.
  if (result != 0) s->failed = true;
  s->open_member = nullptr;
  vfs_file_free(f);
  fs->type->release(&fs);
  return result;
}

// ---------------------------------------------------------------------------
// The reader's own operations, which the update reads through.

int rw_reader_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  if (!path || !*path) return vfs_fs_stat_root(fs, out);
  if (rw_load(fs) != 0) return -1;
  return vfs_tree_stat(rw_state_of(fs)->tree, path, out);
}

vfs_finder* rw_reader_find_first(vfs_fs* fs, const wchar_t* path) {
  if (rw_load(fs) != 0) return nullptr;
  vfs_finder* finder = vfs_tree_find_first(fs, rw_state_of(fs)->tree, path);
  // A listing that broke off may miss members of any folder: no folder of
  // it passes for complete (a copy of it fails, a move keeps its source).
  if (finder && rw_state_of(fs)->listing_failed) finder->failed = 1;
  return finder;
}

vfs_file* rw_reader_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry*) {
  if (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) {
    errno = EROFS;
    return nullptr;
  }
  return rw_state_of(fs)->driver->open_member(fs, path);
}

vfs_file* rw_reader_container(vfs_fs* fs) { return rw_state_of(fs)->container; }

int rw_reader_reopen(vfs_fs* fs) {
  rw_state* s = rw_state_of(fs);
  if (s->open_member || !fs->parent) return -1;
  vfs_file* fresh =
      fs->parent->type->open_file(fs->parent, fs->root_path, VFS_MODE_READ_EXISTING, nullptr);
  if (!fresh) return -1;
  void* reader = s->driver->open_reader(&s->io, fresh);
  if (!reader) {
    fresh->ops->close(&fresh);
    return -1;
  }
  if (s->reader) s->driver->close_reader(s->reader);
  if (s->container) s->container->ops->close(&s->container);
  s->container = fresh;
  s->reader = reader;
  vfs_tree_free(&s->tree);
  s->left_out = 0;
  s->listing_failed = false;
  s->driver->forget_listing(s);
  return 0;
}

// ---------------------------------------------------------------------------
// The descriptor's shared operations.

vfs_file* rw_detach(vfs_fs** fs_pointer) {
  vfs_fs* fs = fs_pointer ? *fs_pointer : nullptr;
  if (fs_pointer) *fs_pointer = nullptr;
  if (!fs) return nullptr;
  rw_state* s = rw_state_of(fs);
  // A reader going away writes the changes it holds.
  if (!s->writer) archive_update_end(fs);
  vfs_file* container = s->container;
  if (s->writer) {
    bool complete = !s->failed && !s->abandoned;
    std::wstring error;
    if (!complete)
      s->driver->abandon_writer(s->writer);
    else if (s->driver->finish_writer(s->writer, &error) != 0)
      complete = false;
    s->writer = nullptr;
    if (!error.empty()) vfs_fs_set_error(fs, L"%ls", error.c_str());
    container = archive_writer_container(fs, container, complete);
  }
  free_state(s);
  vfs_fs_free(fs);
  return container;
}

int rw_is_read_only(vfs_fs* fs) {
  rw_state* s = rw_state_of(fs);
  return s->writer ? 0 : archive_update_is_read_only(fs, s->driver->update);
}

// A member written into a new archive cannot be taken out of the stream
// again: asked to remove one (the copy engine does so with a target it could
// not fill), the writer gives the whole archive up instead, so that no
// archive with a short member is ever kept. A reader holds the removal
// until its changes are written.
int rw_remove(vfs_fs* fs, const wchar_t* path) {
  rw_state* s = rw_state_of(fs);
  if (!s->writer) return archive_update_remove(fs, s->driver->update, path);
  s->failed = true;
  errno = ENOTSUP;
  return -1;
}

// Only a reader renames: a writer's members are already in the stream.
int rw_rename(vfs_fs* fs, const wchar_t* old_path, const wchar_t* new_path) {
  rw_state* s = rw_state_of(fs);
  if (s->writer) {
    errno = ENOTSUP;
    return -1;
  }
  return archive_update_rename(fs, s->driver->update, old_path, new_path);
}

vfs_finder* rw_find_first(vfs_fs* fs, const wchar_t* path) {
  rw_state* s = rw_state_of(fs);
  if (s->writer) return nullptr;
  return archive_update_find_first(fs, s->driver->update, path);
}

int rw_abandon(vfs_fs* fs) {
  if (!fs || fs->type->detach != rw_detach || !rw_state_of(fs)->writer) return -1;
  rw_state_of(fs)->abandoned = true;
  return 0;
}
