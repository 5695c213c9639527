// The tar driver: a tar archive as a folder (read), or a new one written
// member by member. The container format is tar_read.cpp's and
// tar_write.cpp's.
#include "archive/tar_fs.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_pack.h"
#include "archive/archive_update.h"
#include "archive/archive_util.h"
#include "archive/tar_archive.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_io.h"
#include "platform/fsname.h"

namespace {

// Where a member's bytes are: its data, or for a hard link the data of the
// member it names.
struct tar_locator {
  uint64_t data_offset;
  uint64_t size;  // the file's size (a sparse file's with its holes)
  bool readable;  // false for links to nothing
  bool sparse;    // its map is read again from its header when it is opened
  uint64_t header_offset;
};

struct tar_state {
  vfs_file* container = nullptr;
  vfs_io_callbacks io{};
  tar_reader* reader = nullptr;
  tar_writer* writer = nullptr;
  vfs_tree* tree = nullptr;
  std::vector<tar_locator> locators;   // by node index
  std::vector<std::string> link_data;  // symbolic links read as their target
  vfs_file* writing = nullptr;
  std::set<std::string> folders;  // made in a writer, without a trailing '/'
  bool failed = false;            // a writer's member or folder could not be written
  bool abandoned = false;         // the pack was given up
  size_t left_out = 0;            // members the listing could not take
  bool listing_failed = false;    // the listing broke off on damage: members are missing
  bool special = false;           // links or sparse members: no plain copy keeps them
};

tar_state* state_of(vfs_fs* fs) { return static_cast<tar_state*>(fs->driver_data); }

// A member path as the tree takes it: a leading "/" or "./" goes (as GNU
// tar's "Removing leading /"); what remains must be a safe name.
bool member_path(const std::string& stored, std::wstring* out) {
  std::string name = stored;
  for (;;) {
    if (!name.empty() && name[0] == '/')
      name.erase(0, 1);
    else if (name.compare(0, 2, "./") == 0)
      name.erase(0, 2);
    else
      break;
  }
  if (name.empty() || name == ".") return false;
  *out = pvx_name_from_native(name.c_str());
  return out->size() < VFS_MAX_NAME && vfs_name_is_safe(out->c_str(), L'/');
}

int load_tree(vfs_fs* fs) {
  tar_state* s = state_of(fs);
  if (s->tree) return 0;
  if (!s->reader) return -1;
  s->tree = vfs_tree_new(VFS_LAYOUT_STAT);
  if (!s->tree) return -1;
  fs->total_size = 0;
  vfs_entry entry;
  tar_member m;
  int more;
  for (more = tar_reader_first(s->reader, &m); more == 0; more = tar_reader_next(s->reader, &m)) {
    std::wstring name;
    if (m.type == TAR_CHAR_DEVICE || m.type == TAR_BLOCK_DEVICE || m.type == TAR_FIFO) {
      s->left_out++;
      continue;
    }
    if (!m.name_ok || !member_path(m.name, &name)) {
      if (!m.name.empty() && m.name != "./" && m.name != ".") {
        vfs_fs_set_error(fs, L"member name refused: %ls",
                         pvx_name_from_native(m.name.c_str()).c_str());
        s->left_out++;
      }
      continue;
    }
    if (m.type == TAR_SYMLINK || m.type == TAR_HARD_LINK || m.sparse) s->special = true;
    std::memset(&entry, 0, sizeof(vfs_entry_fields));
    tar_locator where{m.data_offset, m.size, true, m.sparse, m.header_offset};
    uint32_t kind = 0x8000;
    if (m.type == TAR_DIRECTORY) {
      kind = 0x4000;
      where = {0, 0, false, false, 0};
    } else if (m.type == TAR_SYMLINK) {
      kind = 0xA000;
      where = {s->link_data.size(), m.link.size(), true, false, 0};
      s->link_data.push_back(m.link);
    } else if (m.type == TAR_HARD_LINK) {
      // The data of the member it names, listed earlier.
      std::wstring target;
      int32_t node = member_path(m.link, &target) ? vfs_tree_find(s->tree, target.c_str()) : -1;
      if (node >= 0 && static_cast<size_t>(node) < s->locators.size() &&
          !(s->tree->nodes[node].st.mode & 0x4000))
        where = s->locators[node];
      else
        where = {0, 0, false, false, 0};
    }
    entry.st.mode = kind | (m.mode & 07777);
    entry.st.uid = m.uid;
    entry.st.gid = m.gid;
    entry.st.size = kind == 0x4000 ? 0 : where.size;
    entry.st.atime = entry.st.mtime = entry.st.ctime = m.mtime;
    std::wcscpy(entry.name, name.c_str());
    int32_t index = vfs_tree_add_path(s->tree, &entry);
    if (index < 0) {
      if (errno == ENOMEM) return -1;
      vfs_fs_set_error(fs, L"member name refused: %ls", name.c_str());
      s->left_out++;
      continue;
    }
    if (s->locators.size() < s->tree->count)
      s->locators.resize(s->tree->count, tar_locator{0, 0, false, false, 0});
    s->locators[index] = where;
    if (kind == 0x8000) fs->total_size += where.size;
  }
  if (more < 0) {
    // Every listing of the archive says that it is incomplete, so that no
    // copy of it passes for whole; the words name the archive.
    vfs_fs_set_error(fs, L"%ls: %ls", fs->root_path, tar_reader_error(s->reader).c_str());
    s->left_out++;
    s->listing_failed = true;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Members being read.

struct tar_member_file : vfs_file {
  vfs_fs* owner;
  tar_locator where;
  bool link;           // the data is a symbolic link's target
  tar_member* member;  // where its bytes are in the archive (owned; null for a link)
  uint64_t position;
  vfs_entry_fields fields;
  int failed;
};

tar_member_file* member_of(vfs_file* f) { return static_cast<tar_member_file*>(f); }

size_t member_read(vfs_file* f, void* buffer, size_t count) {
  tar_member_file* m = member_of(f);
  tar_state* s = state_of(m->owner);
  if (m->failed) return 0;
  if (m->link) {
    const std::string& text = s->link_data[static_cast<size_t>(m->where.data_offset)];
    if (m->position >= text.size()) return 0;
    size_t n = std::min<size_t>(count, text.size() - static_cast<size_t>(m->position));
    std::memcpy(buffer, text.data() + m->position, n);
    m->position += n;
    return n;
  }
  int64_t got = tar_reader_read(s->reader, *m->member, m->position, buffer, count);
  if (got < 0) {
    m->failed = 1;
    vfs_fs_set_error(m->owner, L"%ls in member %ls", tar_reader_error(s->reader).c_str(), f->name);
    return 0;
  }
  m->position += static_cast<uint64_t>(got);
  return static_cast<size_t>(got);
}

int member_seek(vfs_file* f, int64_t offset, int origin) {
  tar_member_file* m = member_of(f);
  return vfs_seek_compute(offset, origin, &m->position, m->where.size);
}

int member_tell(vfs_file* f, uint64_t* position) {
  *position = member_of(f)->position;
  return 0;
}

int64_t member_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  if (f->linked) f->linked->ops->close(&f->linked);
  delete member_of(f)->member;
  vfs_fs* owner = member_of(f)->owner;
  vfs_file_free(f);
  owner->type->release(&owner);  // the member's hold on its archive
  return 0;
}

int member_stat(vfs_file* f, vfs_entry* out) {
  static_cast<vfs_entry_fields&>(*out) = member_of(f)->fields;
  vfs_copy_name(out->name, VFS_MAX_NAME, f->name);
  return 0;
}

uint64_t member_size(vfs_file* f) { return member_of(f)->where.size; }
int member_eof(vfs_file* f) { return member_of(f)->position >= member_of(f)->where.size; }
int member_error(vfs_file* f) { return member_of(f)->failed; }

constexpr vfs_file_ops make_read_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.close = member_close;
  o.read = member_read;
  o.write = stub_return_zero<size_t, vfs_file*, const void*, size_t>;
  o.seek = member_seek;
  o.tell = member_tell;
  o.stat = member_stat;
  o.get_size = member_size;
  o.eof = member_eof;
  o.error = member_error;
  return o;
}
const vfs_file_ops g_tarReadOps = make_read_ops();

// ---------------------------------------------------------------------------
// Members being written: the header goes out at open with the size of the
// describing entry, the data follows, closing pads the member.

// A symbolic link's text, gathered from its writes: its member is written
// (with the text in its header) when it is closed.
constexpr size_t kLinkTextMax = 4096;

struct tar_new_file : vfs_file {
  vfs_fs* owner;
  uint64_t size;
  int failed;
  int is_link;
  int64_t link_mtime;
  char link[kLinkTextMax + 1];
};

size_t new_write(vfs_file* f, const void* buffer, size_t count) {
  auto* n = static_cast<tar_new_file*>(f);
  if (n->is_link) {
    if (n->failed || count > kLinkTextMax - n->size) {
      if (!n->failed) vfs_fs_set_error(n->owner, L"the link %ls is too long", f->name);
      n->failed = 1;
      return 0;
    }
    memcpy(n->link + n->size, buffer, count);
    n->size += count;
    return count;
  }
  tar_writer* w = state_of(n->owner)->writer;
  if (n->failed || tar_writer_write(w, buffer, count) != 0) {
    if (!n->failed) vfs_fs_set_error(n->owner, L"%ls", tar_writer_error(w).c_str());
    n->failed = 1;
    return 0;
  }
  n->size += count;
  return count;
}

int new_tell(vfs_file* f, uint64_t* position) {
  *position = static_cast<tar_new_file*>(f)->size;
  return 0;
}

int new_seek(vfs_file* f, int64_t offset, int origin) {
  return archive_seek_forward(f, static_cast<tar_new_file*>(f)->size, offset, origin);
}

int64_t new_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  auto* n = static_cast<tar_new_file*>(f);
  tar_state* s = state_of(n->owner);
  int result = n->failed ? -1 : 0;
  if (n->is_link && result == 0) {
    n->link[n->size] = 0;
    std::string name = pvx_name_to_native(f->name);
    for (char& c : name)
      if (c == '\\') c = '/';
    tar_new_member m{name.c_str(), TAR_SYMLINK, 0777, n->link_mtime, 0, n->link};
    if (n->size == 0 || strlen(n->link) != n->size) {
      vfs_fs_set_error(n->owner, L"the link %ls has no text a tar archive can hold", f->name);
      result = -1;
    } else if (tar_writer_begin(s->writer, m) != 0) {
      vfs_fs_set_error(n->owner, L"%ls", tar_writer_error(s->writer).c_str());
      result = -1;
    }
  }
  if ((!n->is_link || result == 0) && tar_writer_end(s->writer) != 0) {
    vfs_fs_set_error(n->owner, L"%ls", tar_writer_error(s->writer).c_str());
    result = -1;
  }
  if (result != 0) s->failed = true;
  s->writing = nullptr;
  vfs_fs* owner = n->owner;
  vfs_file_free(f);
  owner->type->release(&owner);
  return result;
}

uint64_t new_size(vfs_file* f) { return static_cast<tar_new_file*>(f)->size; }
int new_error(vfs_file* f) { return static_cast<tar_new_file*>(f)->failed; }

constexpr vfs_file_ops make_write_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.close = new_close;
  o.read = stub_return_zero<size_t, vfs_file*, void*, size_t>;
  o.write = new_write;
  o.seek = new_seek;
  o.tell = new_tell;
  o.get_size = new_size;
  o.error = new_error;
  return o;
}
const vfs_file_ops g_tarWriteOps = make_write_ops();

vfs_file* open_for_writing(vfs_fs* fs, const wchar_t* path, const vfs_entry* entry) {
  tar_state* s = state_of(fs);
  // The header carries the size, so the describing entry must come.
  if (!entry || s->writing) return nullptr;
  std::string name = pvx_name_to_native(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (fs->stat_layout == VFS_LAYOUT_STAT &&
      (entry->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK) {
    // A link: its text comes as the data, its header when it is complete.
    vfs_file* f = vfs_file_alloc(sizeof(tar_new_file), fs, &g_tarWriteOps, path);
    if (!f) return nullptr;
    auto* n = static_cast<tar_new_file*>(f);
    n->owner = fs;
    n->is_link = 1;
    n->link_mtime = entry->st.mtime;
    fs->modified = 1;
    s->writing = f;
    vfs_fs_add_ref(fs);  // an open member holds its archive
    return f;
  }
  tar_new_member m{name.c_str(),    TAR_FILE,       entry->st.mode & 07777,
                   entry->st.mtime, entry->st.size, nullptr};
  if (tar_writer_begin(s->writer, m) != 0) {
    vfs_fs_set_error(fs, L"%ls", tar_writer_error(s->writer).c_str());
    s->failed = true;
    return nullptr;
  }
  vfs_file* f = vfs_file_alloc(sizeof(tar_new_file), fs, &g_tarWriteOps, path);
  if (!f) return nullptr;
  static_cast<tar_new_file*>(f)->owner = fs;
  fs->modified = 1;
  s->writing = f;
  vfs_fs_add_ref(fs);  // an open member holds its archive
  return f;
}

// ---------------------------------------------------------------------------
// The descriptor's operations.

vfs_file* tar_detach(vfs_fs** fs_pointer) {
  vfs_fs* fs = *fs_pointer;
  *fs_pointer = nullptr;
  if (!fs) return nullptr;
  if (!state_of(fs)->writer) archive_update_end(fs);
  std::unique_ptr<tar_state> s(state_of(fs));
  vfs_file* container = s->container;
  if (s->writer) {
    bool complete = !s->failed && !s->abandoned;
    std::wstring error;
    if (!complete)
      tar_writer_abandon(&s->writer);
    else if (tar_writer_finish(&s->writer, &error) != 0)
      complete = false;
    if (!error.empty()) vfs_fs_set_error(fs, L"%ls", error.c_str());
    container = archive_writer_container(fs, container, complete);
  }
  tar_reader_close(&s->reader);
  vfs_tree_free(&s->tree);
  vfs_fs_free(fs);
  return container;
}

vfs_fs* tar_open_on_file(vfs_file* file) {
  auto s = std::make_unique<tar_state>();
  vfs_fill_io_callbacks(&s->io, file->fs);
  s->reader = tar_reader_open(&s->io, file);
  if (!s->reader) return nullptr;
  vfs_fs* fs = archive_fs_alloc(sizeof(vfs_fs), &g_tarFsType, file->fs->context, file->fs,
                                file->name, VFS_LAYOUT_STAT, s.get());
  if (!fs) {
    tar_reader_close(&s->reader);
    return nullptr;
  }
  s->container = file;
  s.release();
  return fs;
}

vfs_fs* tar_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                    void*) {
  if (!parent) parent = context->root;
  if (!path || !*path) return nullptr;
  std::wstring trimmed = path;
  while (trimmed.size() > 1 &&
         (trimmed.back() == L'/' || trimmed.back() == L'\\' || trimmed.back() == L' '))
    trimmed.pop_back();
  const bool write = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  vfs_file* container = parent->type->open_file(
      parent, trimmed.c_str(), write ? VFS_MODE_NEW : VFS_MODE_READ_EXISTING, nullptr);
  if (!container) return nullptr;
  if (!write) {
    vfs_fs* fs = tar_open_on_file(container);
    if (!fs) container->ops->close(&container);
    return fs;
  }
  auto s = std::make_unique<tar_state>();
  vfs_fill_io_callbacks(&s->io, parent);
  s->writer = tar_writer_open(&s->io, container);
  vfs_fs* fs = s->writer ? archive_fs_alloc(sizeof(vfs_fs), &g_tarFsType, context, parent,
                                            trimmed.c_str(), VFS_LAYOUT_STAT, s.get())
                         : nullptr;
  if (!fs) {
    tar_writer_abandon(&s->writer);
    container->ops->close(&container);
    return nullptr;
  }
  s->container = container;
  s.release();
  return fs;
}

// ---------------------------------------------------------------------------
// A reader changed in a pane: the changes are held and written as a whole
// new archive (archive/archive_update.h); these are the reader's own
// operations the update reads through.

int reader_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  if (!path || !*path) return vfs_fs_stat_root(fs, out);
  if (load_tree(fs) != 0) return -1;
  return vfs_tree_stat(state_of(fs)->tree, path, out);
}

vfs_finder* reader_find_first(vfs_fs* fs, const wchar_t* path) {
  if (load_tree(fs) != 0) return nullptr;
  vfs_finder* finder = vfs_tree_find_first(fs, state_of(fs)->tree, path);
  // A listing that broke off may miss members of any folder: no folder of
  // it passes for complete (a copy of it fails, a move keeps its source).
  if (finder && state_of(fs)->listing_failed) finder->failed = 1;
  return finder;
}

vfs_file* open_for_reading(vfs_fs* fs, const wchar_t* path);

vfs_file* reader_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry*) {
  if (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) {
    errno = EROFS;
    return nullptr;
  }
  return open_for_reading(fs, path);
}

// A new archive holds every member as it is only when all were listed and
// all are plain files and folders (a link or a sparse member would come
// out as a copy of its data).
int reader_rewritable(vfs_fs* fs) {
  tar_state* s = state_of(fs);
  if (load_tree(fs) != 0) return 0;
  if (s->left_out) {
    vfs_fs_set_error(fs, L"the archive has members that cannot be listed; it is not changed");
    return 0;
  }
  if (s->special) {
    vfs_fs_set_error(fs, L"the archive has links or sparse members; it is not changed");
    return 0;
  }
  return 1;
}

vfs_file* reader_container(vfs_fs* fs) { return state_of(fs)->container; }

int reader_reopen(vfs_fs* fs) {
  tar_state* s = state_of(fs);
  if (!fs->parent) return -1;
  vfs_file* fresh =
      fs->parent->type->open_file(fs->parent, fs->root_path, VFS_MODE_READ_EXISTING, nullptr);
  if (!fresh) return -1;
  tar_reader* reader = tar_reader_open(&s->io, fresh);
  if (!reader) {
    fresh->ops->close(&fresh);
    return -1;
  }
  tar_reader_close(&s->reader);
  if (s->container) s->container->ops->close(&s->container);
  s->container = fresh;
  s->reader = reader;
  vfs_tree_free(&s->tree);
  s->locators.clear();
  s->link_data.clear();
  s->left_out = 0;
  s->listing_failed = false;
  s->special = false;
  return 0;
}

const archive_update_ops kReaderUpdate = {
    reader_stat,      reader_find_first, reader_open_file, reader_rewritable,
    reader_container, reader_reopen,     nullptr,          nullptr};

int tar_is_read_only(vfs_fs* fs) {
  return state_of(fs)->writer ? 0 : archive_update_is_read_only(fs, &kReaderUpdate);
}

int tar_mkdir(vfs_fs* fs, const wchar_t* path, vfs_time time) {
  tar_state* s = state_of(fs);
  if (!s->writer) return archive_update_mkdir(fs, &kReaderUpdate, path, time);
  if (!path || !*path || s->writing) return -1;
  std::string name = pvx_name_to_native(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  while (!name.empty() && (name.back() == '/' || name.back() == ' ')) name.pop_back();
  if (name.empty()) return -1;
  if (s->folders.count(name)) return 0;
  tar_new_member m{name.c_str(), TAR_DIRECTORY, 0755, time, 0, nullptr};
  if (tar_writer_begin(s->writer, m) != 0 || tar_writer_end(s->writer) != 0) {
    vfs_fs_set_error(fs, L"%ls", tar_writer_error(s->writer).c_str());
    s->failed = true;
    return -1;
  }
  s->folders.insert(name);
  return 0;
}

// A member written into a new archive cannot be taken out of the stream
// again: asked to remove one (the copy engine does so with a target it could
// not fill), the writer gives the whole archive up instead, so that no
// archive with a short member is ever kept. A reader holds the removal
// until its changes are written.
int tar_remove(vfs_fs* fs, const wchar_t* path) {
  tar_state* s = state_of(fs);
  if (!s->writer) return archive_update_remove(fs, &kReaderUpdate, path);
  s->failed = true;
  errno = ENOTSUP;
  return -1;
}

// Only a reader renames: a writer's members are already in the stream.
int tar_rename(vfs_fs* fs, const wchar_t* old_path, const wchar_t* new_path) {
  if (state_of(fs)->writer) {
    errno = ENOTSUP;
    return -1;
  }
  return archive_update_rename(fs, &kReaderUpdate, old_path, new_path);
}

int tar_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  if (!path || !*path) return vfs_fs_stat_root(fs, out);
  tar_state* s = state_of(fs);
  if (s->writer) {
    // A writer knows the folders it made.
    std::string name = pvx_name_to_native(path);
    while (!name.empty() && name.back() == '/') name.pop_back();
    if (!s->folders.count(name)) return -1;
    if (out) {
      std::memset(out, 0, sizeof(vfs_entry_fields));
      out->st.mode = 0x4000 | 0755;
      vfs_copy_name(out->name, VFS_MAX_NAME, path);
    }
    return 0;
  }
  return archive_update_stat(fs, &kReaderUpdate, path, out);
}

vfs_finder* tar_find_first(vfs_fs* fs, const wchar_t* path) {
  if (state_of(fs)->writer) return nullptr;
  return archive_update_find_first(fs, &kReaderUpdate, path);
}

int tar_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                   uint64_t* files) {
  tar_state* s = state_of(fs);
  if (s->writer || load_tree(fs) != 0) return -1;
  vfs_tree_totals totals{};
  uint64_t folders = vfs_tree_compute_totals(s->tree, &totals);
  if (total) *total = totals.total_bytes;
  if (free_bytes) *free_bytes = 0;
  if (dirs) *dirs = folders;
  if (files) *files = totals.files;
  return 0;
}

vfs_file* open_for_reading(vfs_fs* fs, const wchar_t* path) {
  tar_state* s = state_of(fs);
  if (!path || !*path || load_tree(fs) != 0) return nullptr;
  int32_t node = vfs_tree_find(s->tree, path);
  if (node < 0 || (s->tree->nodes[node].st.mode & 0xF000) == 0x4000) {
    errno = node < 0 ? ENOENT : EISDIR;
    return nullptr;
  }
  const tar_locator where = static_cast<size_t>(node) < s->locators.size()
                                ? s->locators[node]
                                : tar_locator{0, 0, false, false, 0};
  if (!where.readable) {
    vfs_fs_set_error(fs, L"member %ls cannot be read (a link to nothing)", path);
    return nullptr;
  }
  const bool link = (s->tree->nodes[node].st.mode & 0xF000) == 0xA000;
  std::unique_ptr<tar_member> member;
  if (!link) {
    member.reset(new (std::nothrow) tar_member());
    if (!member) return nullptr;
    if (where.sparse) {
      // A sparse file's map is held only while it is read.
      if (tar_reader_member_at(s->reader, where.header_offset, member.get()) != 0 ||
          !member->sparse || member->size != where.size) {
        vfs_fs_set_error(fs, L"%ls in member %ls", tar_reader_error(s->reader).c_str(), path);
        return nullptr;
      }
    } else {
      member->data_offset = where.data_offset;
      member->size = where.size;
      member->sparse = false;
    }
  }
  vfs_file* f = vfs_file_alloc(sizeof(tar_member_file), fs, &g_tarReadOps, path);
  if (!f) return nullptr;
  tar_member_file* m = member_of(f);
  m->owner = fs;
  m->where = where;
  m->link = link;
  m->member = member.release();
  m->fields = s->tree->nodes[node];
  vfs_fs_add_ref(fs);  // an open member holds its archive
  return f;
}

vfs_file* tar_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry) {
  if (!path || !*path) return nullptr;
  tar_state* s = state_of(fs);
  if (s->writer) {
    if (!(mode & (VFS_MODE_WRITE | VFS_MODE_CREATE))) {
      errno = EBADF;
      return nullptr;
    }
    return open_for_writing(fs, path, entry);
  }
  return archive_update_open_file(fs, &kReaderUpdate, path, mode, entry);
}

constexpr vfs_fs_type make_tar_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x15 | VFS_CAP_SYMLINKS;
  t.name = L"tar";
  t.extension = L"tar";
  t.separator = L'/';
  t.separator_flag = 1;
  t.open = tar_fs_open;
  t.open_on_file = tar_open_on_file;
  t.detach = tar_detach;
  t.is_read_only = tar_is_read_only;
  t.mkdir = tar_mkdir;
  t.remove = tar_remove;
  t.rename = tar_rename;
  t.stat = tar_stat;
  t.find_first = tar_find_first;
  t.get_disk_space = tar_disk_space;
  t.open_file = tar_open_file;
  return t;
}

}  // namespace

const vfs_fs_type g_tarFsType = make_tar_type();

int tar_abandon(vfs_fs* fs) {
  if (fs->type != &g_tarFsType || !state_of(fs)->writer) return -1;
  state_of(fs)->abandoned = true;
  return 0;
}
