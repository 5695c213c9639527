// The shared operations of the read-only archive drivers.
#include "archive/archive_ro.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <vector>

#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_temp_copy.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"

namespace {

// Presents an archive as a read-only file system whose folders and members come from a listing
// tree. The first stat, enumeration, disk-space query or opening runs the driver's load through
// ro_load; later calls share that tree, its locators and the running total size. Opening a path
// finds its tree node and hands it to the driver, which can answer with a file over a byte-I/O
// table, a library stream or an extracted copy. Member files from ro_member_file hold a reference
// on the file system, so the handle their streams may need outlives them. Detaching releases
// everything except the container, which goes back to the caller.
ro_fs* as_ro(vfs_fs* fs) { return reinterpret_cast<ro_fs*>(fs); }

// A member file: the stock member operations over the file's byte-I/O
// table, with the member's entry for stat and size.
struct ro_member {
  // Must stay the first field: the callbacks receive a vfs_file pointer and cast it to ro_member.
  vfs_file base;
  vfs_entry entry;
};

int member_stat(vfs_file* f, vfs_entry* out) {
  if (out) *out = reinterpret_cast<ro_member*>(f)->entry;
  return 0;
}

uint64_t member_get_size(vfs_file* f) {
  return vfs_entry_size(f->fs->stat_layout, &reinterpret_cast<ro_member*>(f)->entry);
}

// A read that fails leaves its words in the file system's error text, for
// the copy engine's error report.
size_t member_read(vfs_file* f, void* buffer, size_t count) {
  const size_t got = vfs_member_read(f, buffer, count);
  // A short read alone is normal at the end of a member; only one with the error state set
  // produces an error text.
  if (got < count && vfs_member_error(f)) {
    ro_fs* fs = reinterpret_cast<ro_fs*>(f->fs);
    const char* words =
        fs->driver->member_words ? fs->driver->member_words(fs, f->stream) : nullptr;
    if (words && *words)
      vfs_fs_set_error(f->fs, L"%s", words);
    else
      vfs_fs_set_error(f->fs, L"read error in %ls", f->name);
  }
  return got;
}

// The last close lets go of the member's hold on its file system: the
// stream may belong to the driver's handle, which lives as long as that.
int64_t member_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  // Taken out before vfs_member_end, since f must not be used after it.
  vfs_fs* fs = f->fs;
  const int64_t result = vfs_member_end(f);
  fs->type->release(&fs);
  return result;
}

// Starts from the stock operations and replaces those that need the entry, the error words or the
// reference on the file system. The close here has to stay paired with the reference taken in
// ro_member_file.
constexpr vfs_file_ops make_member_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.close = member_close;
  o.read = member_read;
  o.write = nullptr;
  o.stat = member_stat;
  o.get_size = member_get_size;
  return o;
}

const vfs_file_ops g_roMemberOps = make_member_ops();

}  // namespace

ro_fs* ro_fs_new(size_t size, const vfs_fs_type* type, const ro_driver* driver, vfs_file* container,
                 uint32_t layout) {
  if (size < sizeof(ro_fs) || !container) return nullptr;
  // Zeroed memory matters: a null tree means not loaded, a null handle means not opened, and an
  // empty copy_folder means not made. The driver's derived fields start at zero too.
  auto* fs = static_cast<ro_fs*>(calloc(1, size));
  if (!fs) return nullptr;
  vfs_fs_init(&fs->base, fs);
  fs->base.type = type;
  fs->base.stat_layout = layout;
  fs->base.parent = container->fs;
  fs->base.context = container->fs ? container->fs->context : nullptr;
  if (vfs_fs_set_root_path(&fs->base, container->name) != 0) {
    vfs_fs_free(&fs->base);
    return nullptr;
  }
  fs->driver = driver;
  fs->container = container;
  return fs;
}

void ro_fs_discard(ro_fs* fs) {
  if (fs) vfs_fs_free(&fs->base);
}

vfs_fs* ro_open_by_path(const vfs_fs_type* type, vfs_context* context, vfs_fs* parent,
                        const wchar_t* path, uint32_t mode) {
  if (!(mode & VFS_MODE_EXISTING) || !path) return nullptr;
  if (!parent) parent = context ? context->root : nullptr;
  if (!parent) return nullptr;
  vfs_file* container = parent->type->open_file(parent, path, VFS_MODE_READ_EXISTING, nullptr);
  if (!container) return nullptr;
  vfs_fs* fs = type->open_on_file(container);
  if (!fs) container->ops->close(&container);
  return fs;
}

int ro_local_path(vfs_file* container, const wchar_t* subfolder, std::string* native_out,
                  vfs_file** copy) {
  std::vector<wchar_t> path(VFS_MAX_PATH);
  *copy = nullptr;
  if (!vfs_file_get_local_path(container, path.data(), path.size(), subfolder, copy)) return -1;
  *native_out = pvx_name_to_native(path.data());
  // An empty conversion counts as failure. The copy is closed here because the caller sees only -1
  // and does not close it.
  if (native_out->empty()) {
    if (*copy) (*copy)->ops->close(copy);
    return -1;
  }
  return 0;
}

ro_fs* ro_open_local(vfs_file* container, const wchar_t* subfolder, size_t size,
                     const vfs_fs_type* type, const ro_driver* driver, uint32_t layout,
                     void* (*open_handle)(const char* native_path)) {
  if (!container || !container->fs) return nullptr;
  std::string native;
  vfs_file* copy = nullptr;
  if (ro_local_path(container, subfolder, &native, &copy) != 0) return nullptr;
  ro_fs* fs = ro_fs_new(size, type, driver, container, layout);
  // The handle is opened after the record exists, so a failed allocation leaves no library object
  // to release. On a refusal the handle is null, and only the record and the copy need undoing.
  if (fs) fs->handle = open_handle(native.c_str());
  if (!fs || !fs->handle) {
    ro_fs_discard(fs);
    if (copy) copy->ops->close(&copy);
    return nullptr;
  }
  fs->local_copy = copy;
  return fs;
}

int ro_load(ro_fs* fs) {
  // The tree's presence is the loaded mark. A listing that broke off keeps its tree and is
  // therefore not read again; listing_failed carries the fact on to ro_find_first.
  if (fs->tree) return 0;
  fs->tree = vfs_tree_new(fs->base.stat_layout);
  if (!fs->tree) return -1;
  fs->base.total_size = 0;
  if (fs->driver->load(fs) != 0) fs->listing_failed = 1;
  return 0;
}

int32_t ro_add_member(ro_fs* fs, const vfs_entry* entry, bool has_locator, uint64_t locator) {
  // DOS-layout trees split member paths at both slashes, stat-layout trees
  // at '/' only; the name check splits the same way.
  const wchar_t sep = fs->base.stat_layout == VFS_LAYOUT_DOS ? L'\\' : L'/';
  // An absolute member name is read as one below the container's root.
  const wchar_t* name = entry->name;
  while (*name == L'/' || *name == sep) ++name;
  if (!vfs_name_is_safe(name, sep)) {
    errno = EINVAL;
    return -1;
  }
  int32_t node;
  if (name != entry->name) {
    auto copy = std::make_unique<vfs_entry>(*entry);
    std::wmemmove(copy->name, name, std::wcslen(name) + 1);
    node = vfs_tree_add_path(fs->tree, copy.get());
  } else {
    node = vfs_tree_add_path(fs->tree, entry);
  }
  if (node < 0) return -1;
  // Only files count towards the total, which ro_get_disk_space reports as the archive's size.
  if (!vfs_entry_is_dir(fs->base.stat_layout, entry))
    fs->base.total_size += vfs_entry_size(fs->base.stat_layout, entry);
  if (has_locator) {
    // Slots of folders made on the way hold no locator (UINT64_MAX).
    while (fs->locator_count <= static_cast<size_t>(node)) {
      // Each append lengthens the array by one slot until the node's index fits. With 3 slots and
      // node 5, slots 3, 4 and 5 are added as UINT64_MAX, then slot 5 takes the locator.
      auto* slot = static_cast<uint64_t*>(vfs_array_append(
          reinterpret_cast<void**>(&fs->locators), &fs->locator_count, sizeof(uint64_t), 1024));
      if (!slot) {
        errno = ENOMEM;
        return -1;
      }
      *slot = UINT64_MAX;
    }
    fs->locators[node] = locator;
  }
  return node;
}

bool ro_locator(const ro_fs* fs, int32_t node, uint64_t* out) {
  // The array may be shorter than the tree, because it grows only when a member with a locator is
  // added. A node past its end has none.
  if (node < 0 || static_cast<size_t>(node) >= fs->locator_count) return false;
  // UINT64_MAX marks an empty slot, so a driver cannot use that value as a real locator.
  if (fs->locators[node] == UINT64_MAX) return false;
  *out = fs->locators[node];
  return true;
}

int ro_stat(vfs_fs* base, const wchar_t* path, vfs_entry* out) {
  ro_fs* fs = as_ro(base);
  if (!path || !*path) return vfs_fs_stat_root(base, out) ? 0 : -1;
  if (!fs->handle || ro_load(fs) != 0) return -1;
  return vfs_tree_stat(fs->tree, path, out);
}

vfs_finder* ro_find_first(vfs_fs* base, const wchar_t* path) {
  ro_fs* fs = as_ro(base);
  if (!fs->handle || ro_load(fs) != 0) return nullptr;
  vfs_finder* finder = vfs_tree_find_first(base, fs->tree, path);
  // A listing that broke off may miss entries of any folder: no folder of
  // it may pass for complete (a move must not remove what it never saw).
  if (finder && fs->listing_failed) finder->failed = 1;
  return finder;
}

int ro_get_disk_space(vfs_fs* base, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                      uint64_t* files) {
  ro_fs* fs = as_ro(base);
  // Has to come before total_size is read, as loading the listing is what adds it up. If loading
  // fails, the figures are still answered from what is there.
  if (fs->handle) ro_load(fs);
  if (total) *total = base->total_size;
  if (free_bytes) *free_bytes = 0;
  if (dirs || files) {
    vfs_tree_totals totals{};
    uint64_t folders = fs->tree ? vfs_tree_compute_totals(fs->tree, &totals) : 0;
    if (dirs) *dirs = folders;
    if (files) *files = totals.files;
  }
  return 0;
}

vfs_file* ro_detach(vfs_fs** pointer) {
  if (!pointer || !*pointer) return nullptr;
  ro_fs* fs = as_ro(*pointer);
  *pointer = nullptr;
  // The driver goes first, while the tree, locators and local copy still exist; its library may
  // have the copy open, so the copy is closed only afterwards.
  if (fs->driver->close_handle) fs->driver->close_handle(fs);
  fs->handle = nullptr;
  vfs_tree_free(&fs->tree);
  free(fs->locators);
  if (fs->local_copy) fs->local_copy->ops->close(&fs->local_copy);
  // Saved before the record that holds the pointer is freed.
  vfs_file* container = fs->container;
  vfs_fs_free(&fs->base);
  return container;
}

vfs_file* ro_open_file(vfs_fs* base, const wchar_t* path, uint32_t mode, const vfs_entry*) {
  ro_fs* fs = as_ro(base);
  if (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) {
    errno = EROFS;
    return nullptr;
  }
  if (!fs->handle || !path || ro_load(fs) != 0) return nullptr;
  const int32_t node = vfs_tree_find(fs->tree, path);
  if (node < 0 || vfs_entry_is_dir(base->stat_layout, &fs->tree->nodes[node])) {
    // A missing path gives ENOENT and a folder gives EISDIR; the driver's open_member is reached
    // only with a file's node.
    errno = node < 0 ? ENOENT : EISDIR;
    return nullptr;
  }
  return fs->driver->open_member(fs, path, node);
}

vfs_file* ro_member_file(ro_fs* fs, const wchar_t* path, const vfs_entry* entry,
                         const vfs_io_callbacks* table, void* stream) {
  auto* m = reinterpret_cast<ro_member*>(
      vfs_file_alloc(sizeof(ro_member), &fs->base, &g_roMemberOps, path));
  if (!m) {
    // The stream belongs to this function from the call on, so a failed allocation closes it too
    // and callers need no cleanup.
    if (table->close) table->close(table->opaque, stream);
    return nullptr;
  }
  *m->base.io = *table;
  m->base.io->open = nullptr;
  m->base.stream = stream;
  // Copied by value, so the caller's entry may be a local variable, as in ro_stream_member.
  m->entry = *entry;
  vfs_copy_text(m->entry.name, VFS_MAX_NAME, path, std::wcslen(path));
  vfs_fs_add_ref(&fs->base);  // an open member holds its file system
  return &m->base;
}

namespace {

struct copy_job {
  ro_extract_fn extract;
  void* user;
  const vfs_temp_target* target;
  uint64_t written;
};

int to_copy(void* user, const void* data, size_t count) {
  auto* job = static_cast<copy_job*>(user);
  const vfs_temp_target* t = job->target;
  // A short write ends the extraction: if 4096 bytes are offered and 1000 are taken, the sink
  // answers 0 and written stays as it was.
  if (t->table->write(t->table->opaque, t->file, data, count) != count) return 0;
  job->written += count;
  return 1;
}

// Called back by vfs_write_to_temp once the target exists, which is why the job starts with a null
// target. Answers the number of bytes written, or -1 when the extraction failed.
int64_t write_copy(void* user, const vfs_temp_target* target) {
  auto* job = static_cast<copy_job*>(user);
  job->target = target;
  if (job->extract(job->user, to_copy, job) != 0) return -1;
  return static_cast<int64_t>(job->written);
}

}  // namespace

vfs_file* ro_open_copy(ro_fs* fs, const wchar_t* subfolder, vfs_entry* entry, ro_extract_fn extract,
                       void* user) {
  // The folder is made once per file system and reused for later copies. A failure to make it is
  // accepted when the folder is there all the same.
  if (!fs->copy_folder[0] && vfs_make_temp_dir(&fs->base, fs->copy_folder, subfolder) != 0 &&
      !vfs_host_is_dir(fs->copy_folder)) {
    // Emptied so that the next opening tries again instead of taking the name for a finished
    // folder.
    fs->copy_folder[0] = 0;
    vfs_fs_set_error(&fs->base, L"no scratch folder for copies of the members");
    return nullptr;
  }
  copy_job job{extract, user, nullptr, 0};
  // Old words must go first: the check below adds the general message only when the extraction
  // left no text of its own.
  vfs_fs_clear_error(&fs->base);
  vfs_file* copy =
      vfs_write_to_temp(&fs->base, entry, fs->copy_folder, write_copy, &job, nullptr, 0);
  if (!copy && !*vfs_fs_error(&fs->base))
    vfs_fs_set_error(&fs->base, L"%ls cannot be extracted", entry->name);
  return copy;
}

namespace {

// A library's stream with the state of its last read or seek.
struct stream_member {
  void* stream;
  const ro_stream_ops* ops;
  int failed;
};

size_t stream_read(void*, void* handle, void* buffer, size_t count) {
  auto* m = static_cast<stream_member*>(handle);
  const long got = m->ops->read(m->stream, buffer, count);
  if (got < 0) {
    // The byte-I/O read can only answer a count, so a negative result becomes 0 plus this flag,
    // which stream_error reports. Nothing resets it, so the error lasts as long as the file.
    m->failed = 1;
    return 0;
  }
  return static_cast<size_t>(got);
}

int64_t stream_tell(void*, void* handle) {
  auto* m = static_cast<stream_member*>(handle);
  return static_cast<int64_t>(m->ops->tell(m->stream));
}

int stream_seek(void*, void* handle, int64_t offset, int origin) {
  auto* m = static_cast<stream_member*>(handle);
  return m->ops->seek(m->stream, offset, origin);
}

int stream_close(void*, void* handle) {
  auto* m = static_cast<stream_member*>(handle);
  m->ops->close(m->stream);
  // The wrapper was allocated in ro_stream_member and ends with the library's stream; the handle
  // is invalid after this.
  delete m;
  return 0;
}

int stream_error(void*, void* handle) { return static_cast<stream_member*>(handle)->failed; }

}  // namespace

vfs_file* ro_stream_member(ro_fs* fs, const wchar_t* path, int32_t node, void* stream,
                           const ro_stream_ops* ops) {
  auto* m = new (std::nothrow) stream_member{stream, ops, 0};
  if (!m) {
    ops->close(stream);
    return nullptr;
  }
  // Operations not set below stay null, writing among them.
  vfs_io_callbacks table{};
  table.read = stream_read;
  table.tell = stream_tell;
  table.seek = stream_seek;
  table.close = stream_close;
  table.error = stream_error;
  vfs_entry entry;
  vfs_tree_get_entry(fs->tree, node, &entry);
  // If this fails it has already called stream_close, which closed the library's stream and
  // deleted m; neither may be touched again here.
  return ro_member_file(fs, path, &entry, &table, m);
}
