/*
 * Keeps named files as a singly linked list of buffers hung on the file system's driver_data.
 * Opening a name finds its node, or appends a new one, and points the stream's buffer at the
 * node's first member, so the per-file operations get from an open file back to its node by a
 * cast. Contents belong to the node, not the stream: a later open of the same name sees them,
 * until a remove or the release of the last reference frees the node. Reads and writes run through
 * the generic memory-buffer callbacks, with mem_write placed in front of the writing one.
 */
#include "filesystem/vfs_memory.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"

namespace {

// One named file, a node of the list. Allocated with calloc, so a new one starts with no data and
// size 0.
struct memory_file {
  vfs_membuf buf;  // first: a stream's buffer pointer leads back to the file
  wchar_t* name;
  memory_file* next;
  int owned;  // the buffer is freed with the file
};

// The driver data of one file system: it owns the nodes and is freed, after them, by
// vfs_memory_release.
struct memory_list {
  memory_file* head;
};

// State of one open memory file; freed by the memory-buffer close.
struct memory_stream : vfs_membuf_stream {
  memory_file* cursor;  // next_entry's place in the list
  int started;
};

memory_list* list_of(vfs_fs* fs) { return static_cast<memory_list*>(fs->driver_data); }
memory_stream* stream_of(vfs_file* f) { return static_cast<memory_stream*>(f->stream); }
// The cast holds only while buf is the first member of memory_file and the stream's buffer points
// at a node's buf, as vfs_memory_open_file sets it.
memory_file* file_of(vfs_file* f) { return reinterpret_cast<memory_file*>(stream_of(f)->buffer); }

// Case is ignored and a single closing dot does not count, so "README" and "readme." name the same
// file.
bool same_name(const wchar_t* a, const wchar_t* b) { return vfs_path_compare(a, b, 0) == 0; }

void free_memory_file(memory_file* mf) {
  if (mf->owned) free(mf->buf.data);
  free(mf->name);
  free(mf);
}

// A file that shows a caller's buffer takes a copy of its own before the
// first write: the caller's bytes are never changed or reallocated.
size_t mem_write(void* opaque, void* stream, const void* buffer, size_t count) {
  memory_file* mf = reinterpret_cast<memory_file*>(static_cast<memory_stream*>(stream)->buffer);
  // Taken at most once for each borrowed buffer: after the copy the file owns its bytes and later
  // writes go straight on.
  if (!mf->owned) {
    unsigned char* own = nullptr;
    if (mf->buf.size > 0) {
      own = static_cast<unsigned char*>(malloc(static_cast<size_t>(mf->buf.size)));
      // Nothing has been changed yet, so the file still shows the caller's buffer and the write
      // reports 0 bytes.
      if (!own) return 0;
      memcpy(own, mf->buf.data, static_cast<size_t>(mf->buf.size));
    }
    mf->buf.data = own;
    mf->owned = 1;
  }
  // The generic write is fetched from a freshly filled table, since the file's own table holds
  // this function and calling through it would never end.
  vfs_io_callbacks base;
  vfs_membuf_fill_callbacks(&base);
  return base.write(opaque, stream, buffer, count);
}

// One time fills all three stamps. The name is cut to VFS_MAX_NAME - 1 characters and always
// terminated, which wcsncpy alone does not do for a long name.
void describe(const memory_file* mf, vfs_entry* out, uint32_t attributes, vfs_time time) {
  memset(out, 0, sizeof(*out));
  out->dos.attrib = attributes;
  out->dos.time_create = out->dos.time_access = out->dos.time_write = time;
  out->dos.size = mf->buf.size;
  wcsncpy(out->name, mf->name, VFS_MAX_NAME - 1);
  out->name[VFS_MAX_NAME - 1] = 0;
}

// ---- per-file operations -------------------------------------------------

int mf_stat(vfs_file* f, vfs_entry* out) {
  if (out) describe(file_of(f), out, VFS_ATTR_ARCHIVE, 0);
  return 0;
}

uint64_t mf_get_size(vfs_file* f) { return file_of(f)->buf.size; }

size_t mf_get_name(vfs_file* f, wchar_t* buffer, size_t capacity) {
  return vfs_copy_name(buffer, capacity, file_of(f)->name);
}

// True as soon as the position reaches the size, without a failed read first, so an empty file is
// at its end when opened.
int mf_eof(vfs_file* f) { return stream_of(f)->position >= file_of(f)->buf.size; }

int mf_set_time(vfs_file* f, vfs_time time) {
  file_of(f)->buf.last_write = time;
  return 0;
}

// Each call gives the next memory file of the file system, from the first.
int mf_next_entry(vfs_file* f, vfs_entry* out) {
  memory_stream* s = stream_of(f);
  // The walk starts at the first call, not at the open. Once the cursor runs out it stays null,
  // and further calls keep giving -1.
  if (!s->started) {
    s->cursor = list_of(f->fs)->head;
    s->started = 1;
  }
  memory_file* mf = s->cursor;
  if (!mf) return -1;
  s->cursor = mf->next;
  if (out) describe(mf, out, 0, mf->buf.last_write);
  return 0;
}

constexpr vfs_file_ops make_memory_file_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.stat = mf_stat;
  o.get_size = mf_get_size;
  o.get_name = mf_get_name;
  o.eof = mf_eof;
  o.error = nullptr;
  o.set_time = mf_set_time;
  o.next_entry = mf_next_entry;
  return o;
}

const vfs_file_ops g_memoryFileOps = make_memory_file_ops();

// ---- file-system operations ----------------------------------------------

int memory_remove(vfs_fs* fs, const wchar_t* path) {
  // link addresses the pointer that leads to the current node, the head or a node's next, so the
  // first node is unlinked the same way as a later one.
  memory_file** link = &list_of(fs)->head;
  for (memory_file* mf = *link; mf; link = &mf->next, mf = mf->next) {
    if (!same_name(mf->name, path)) continue;
    *link = mf->next;
    free_memory_file(mf);
    return 0;
  }
  return -1;
}

// The memory file systems in use hold one file each: stat and set_mtime
// speak of the first file whatever the path.
int memory_stat(vfs_fs* fs, const wchar_t*, vfs_entry* out) {
  memory_file* mf = list_of(fs)->head;
  if (!mf) return -1;
  if (out) describe(mf, out, 0, mf->buf.last_write);
  return 0;
}

int memory_set_mtime(vfs_fs* fs, const wchar_t*, vfs_time time) {
  memory_file* mf = list_of(fs)->head;
  if (!mf) return -1;
  mf->buf.last_write = time;
  return 0;
}

void* find_first_cb(vfs_find_callbacks* cb, const wchar_t*) {
  vfs_fs* fs = static_cast<vfs_fs*>(cb->user);
  // The handle is a heap cell holding the next node. With no files the cell holds null but the
  // handle itself does not, which tells an empty listing from a failed allocation.
  memory_file** cursor = static_cast<memory_file**>(malloc(sizeof(memory_file*)));
  if (cursor) *cursor = list_of(fs)->head;
  return cursor;
}

int find_next_cb(void* handle, vfs_entry* out) {
  memory_file** cursor = static_cast<memory_file**>(handle);
  memory_file* mf = *cursor;
  if (!mf) return -1;
  *cursor = mf->next;
  describe(mf, out, 0, mf->buf.last_write);
  return 0;
}

void find_close_cb(void** handle) {
  free(*handle);
  *handle = nullptr;
}

// An empty file system lists nothing rather than failing: it is readable.
vfs_finder* memory_find_first(vfs_fs* fs, const wchar_t* path) {
  // The path plays no part in the listing. fs travels as the callbacks' user value, where
  // find_first_cb picks it up.
  vfs_find_callbacks callbacks{VFS_LAYOUT_DOS, find_first_cb, find_next_cb, find_close_cb, fs};
  return vfs_finder_from_callbacks(fs, path, &callbacks);
}

int memory_volume_label(vfs_fs*, wchar_t* buffer, size_t capacity) {
  // Three letters and the terminator need 4 characters.
  if (!buffer || capacity < 4) return 0;
  wcscpy(buffer, L"mem");
  return 1;
}

constexpr vfs_fs_type make_memory_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x70;
  t.name = L"memory";
  t.extension = nullptr;
  t.separator = L'\\';
  t.separator_flag = 0;
  t.open = vfs_memory_open;
  t.release = vfs_memory_release;
  t.is_read_only = stub_return_zero<int, vfs_fs*>;
  t.remove = memory_remove;
  t.stat = memory_stat;
  t.set_mtime = memory_set_mtime;
  t.find_first = memory_find_first;
  t.get_volume_label = memory_volume_label;
  t.open_file = vfs_memory_open_file;
  return t;
}

}  // namespace

const vfs_fs_type g_memoryFsType = make_memory_type();

vfs_fs* vfs_memory_open(vfs_context* context, vfs_fs*, const wchar_t* name, uint32_t, void*) {
  size_t length = name ? wcslen(name) : 0;
  if (length >= VFS_MAX_PATH) return nullptr;
  vfs_fs* fs = vfs_fs_new_bare();
  memory_list* list = static_cast<memory_list*>(calloc(1, sizeof(memory_list)));
  // Either allocation can fail alone, so both are given back.
  if (!fs || !list) {
    vfs_fs_free(fs);
    free(list);
    return nullptr;
  }
  fs->driver_data = list;
  fs->context = context;
  fs->type = &g_memoryFsType;
  fs->stat_layout = VFS_LAYOUT_DOS;
  fs->parent = nullptr;
  if (vfs_fs_set_root_path(fs, name) != 0) {
    free(list);
    vfs_fs_free(fs);
    return nullptr;
  }
  return fs;
}

vfs_file* vfs_memory_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry*) {
  if (!path) return nullptr;
  memory_list* list = list_of(fs);
  memory_file* mf = list->head;
  while (mf && !same_name(mf->name, path)) mf = mf->next;

  // A name not found gets a new, empty file, whatever the mode.
  memory_file* created = nullptr;
  if (!mf) {
    created = static_cast<memory_file*>(calloc(1, sizeof(memory_file)));
    if (!created) return nullptr;
    created->name = wcsdup(path);
    // Owned from the start, so the first write skips the copy of a borrowed buffer.
    created->owned = 1;
    created->buf.last_write = time(nullptr);
    if (!created->name) {
      free(created);
      return nullptr;
    }
    mf = created;
  }
  vfs_file* f = vfs_file_alloc(sizeof(vfs_file), fs, &g_memoryFileOps, path);
  memory_stream* s = static_cast<memory_stream*>(calloc(1, sizeof(memory_stream)));
  if (!f || !s) {
    if (f) vfs_file_free(f);
    free(s);
    if (created) free_memory_file(created);
    return nullptr;
  }
  s->buffer = &mf->buf;
  vfs_membuf_fill_callbacks(f->io);
  // Must follow the fill, which sets the whole table and would put the generic write back.
  f->io->write = mem_write;
  f->io->opaque = fs;
  f->stream = s;

  // The node joins the list only when nothing can fail any more, so a failed open leaves the list
  // as it was. It goes to the end, which keeps the first file, the one memory_stat speaks of, in
  // place.
  if (created) {
    memory_file** link = &list->head;
    while (*link) link = &(*link)->next;
    *link = created;
  } else if (mode & VFS_MODE_CREATE) {
    mf->buf.size = 0;  // the buffer stays
  }
  return f;
}

namespace {

vfs_file* open_over(vfs_fs* fs, const wchar_t* name, const void* buffer, size_t size, int owned) {
  vfs_file* f = vfs_memory_open_file(fs, name, VFS_MODE_NEW, nullptr);
  if (!f) return nullptr;
  memory_file* mf = file_of(f);
  // A node just created has null data, which free ignores; an existing one loses its earlier
  // contents here.
  if (mf->owned) free(mf->buf.data);
  // Dropping const is sound for a borrowed buffer because mem_write replaces it before any byte is
  // stored.
  mf->buf.data = static_cast<unsigned char*>(const_cast<void*>(buffer));
  mf->buf.size = size;
  mf->owned = owned;
  return f;
}

}  // namespace

vfs_file* vfs_memory_add_buffer(vfs_fs* fs, const wchar_t* name, const void* buffer, size_t size) {
  return open_over(fs, name, buffer, size, 0);
}

// On failure the caller keeps the buffer.
vfs_file* vfs_memory_file_open(vfs_fs* fs, const wchar_t* name, void* data, size_t size) {
  return open_over(fs, name, data, size, 1);
}

int64_t vfs_memory_release(vfs_fs** fs) {
  int64_t left;
  // Null while other references remain; the count left is then the result and nothing is freed.
  vfs_fs* f = vfs_fs_release_ref(fs, &left);
  if (!f) return left;
  memory_list* list = list_of(f);
  for (memory_file* mf = list->head; mf;) {
    // Read before the node is freed, since the link lives inside it.
    memory_file* next = mf->next;
    free_memory_file(mf);
    mf = next;
  }
  free(list);
  vfs_fs_free(f);
  return 0;
}
