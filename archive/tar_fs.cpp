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

#include "archive/archive_rw.h"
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

struct tar_state : rw_state {
  std::vector<tar_locator> locators;   // by node index
  std::vector<std::string> link_data;  // symbolic links read as their target
  std::set<std::string> folders;       // made in a writer, without a trailing '/'
  bool special;                        // links or sparse members: no plain copy keeps them
};

tar_state* state_of(vfs_fs* fs) { return static_cast<tar_state*>(fs->driver_data); }
tar_reader* reader_of(tar_state* s) { return static_cast<tar_reader*>(s->reader); }
tar_writer* writer_of(tar_state* s) { return static_cast<tar_writer*>(s->writer); }

// A member path as the tree takes it, into out (VFS_MAX_NAME characters):
// a leading "/" or "./" goes (as GNU tar's "Removing leading /"); what
// remains must be a safe name. Converted where it lies, with no copy of its
// own: a listing does this for every member.
bool member_path(const std::string& stored, wchar_t* out) {
  const char* name = stored.c_str();
  for (;;) {
    if (name[0] == '/')
      name += 1;
    else if (name[0] == '.' && name[1] == '/')
      name += 2;
    else
      break;
  }
  if (!name[0] || (name[0] == '.' && !name[1])) return false;
  return pvx_name_from_native(name, std::strlen(name), out, VFS_MAX_NAME) >= 0 &&
         vfs_name_is_safe(out, L'/');
}

int load_listing(vfs_fs* fs) {
  tar_state* s = state_of(fs);
  vfs_entry entry;
  tar_member m;
  int more;
  for (more = tar_reader_first(reader_of(s), &m); more == 0;
       more = tar_reader_next(reader_of(s), &m)) {
    if (m.type == TAR_CHAR_DEVICE || m.type == TAR_BLOCK_DEVICE || m.type == TAR_FIFO) {
      s->left_out++;
      continue;
    }
    if (!m.name_ok || !member_path(m.name, entry.name)) {
      if (!m.name.empty() && m.name != "./" && m.name != ".") {
        vfs_fs_set_error(fs, L"member name refused: %ls",
                         pvx_name_from_native(m.name.c_str()).c_str());
        s->left_out++;
      }
      continue;
    }
    if (m.type == TAR_SYMLINK || m.type == TAR_HARD_LINK || m.sparse) s->special = true;
    std::memset(&entry, 0, sizeof(vfs_entry_fields));  // the name stays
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
      wchar_t target[VFS_MAX_NAME];
      int32_t node = member_path(m.link, target) ? vfs_tree_find(s->tree, target) : -1;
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
    int32_t index = vfs_tree_add_path(s->tree, &entry);
    if (index < 0) {
      if (errno == ENOMEM) return -1;
      vfs_fs_set_error(fs, L"member name refused: %ls", entry.name);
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
    vfs_fs_set_error(fs, L"%ls: %ls", fs->root_path, tar_reader_error(reader_of(s)).c_str());
    s->left_out++;
    s->listing_failed = true;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Members being read.

struct tar_member_file : vfs_file {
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
  tar_state* s = state_of(f->fs);
  if (m->failed) return 0;
  if (m->link) {
    const std::string& text = s->link_data[static_cast<size_t>(m->where.data_offset)];
    if (m->position >= text.size()) return 0;
    size_t n = std::min<size_t>(count, text.size() - static_cast<size_t>(m->position));
    std::memcpy(buffer, text.data() + m->position, n);
    m->position += n;
    return n;
  }
  int64_t got = tar_reader_read(reader_of(s), *m->member, m->position, buffer, count);
  if (got < 0) {
    m->failed = 1;
    vfs_fs_set_error(f->fs, L"%ls in member %ls", tar_reader_error(reader_of(s)).c_str(), f->name);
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

void release_member(vfs_file* f) { delete member_of(f)->member; }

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
  o.close = rw_member_close;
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

vfs_file* open_for_reading(vfs_fs* fs, const wchar_t* path) {
  tar_state* s = state_of(fs);
  if (!path || !*path || rw_load(fs) != 0) return nullptr;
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
      if (tar_reader_member_at(reader_of(s), where.header_offset, member.get()) != 0 ||
          !member->sparse || member->size != where.size) {
        vfs_fs_set_error(fs, L"%ls in member %ls", tar_reader_error(reader_of(s)).c_str(), path);
        return nullptr;
      }
    } else {
      member->data_offset = where.data_offset;
      member->size = where.size;
      member->sparse = false;
    }
  }
  vfs_file* f = rw_member_alloc(fs, sizeof(tar_member_file), &g_tarReadOps, path);
  if (!f) return nullptr;
  tar_member_file* m = member_of(f);
  m->where = where;
  m->link = link;
  m->member = member.release();
  m->fields = s->tree->nodes[node];
  return f;
}

// ---------------------------------------------------------------------------
// Members being written: the header goes out at open with the size of the
// describing entry, the data follows, closing pads the member.

// A symbolic link's text, gathered from its writes: its member is written
// (with the text in its header) when it is closed.
constexpr size_t kLinkTextMax = 4096;

struct tar_new_file : rw_new_file {
  int is_link;
  int64_t link_mtime;
  char link[kLinkTextMax + 1];
};

int write_member(rw_new_file* f, const void* buffer, size_t count) {
  auto* n = static_cast<tar_new_file*>(f);
  if (n->is_link) {
    if (count > kLinkTextMax - n->size) {
      vfs_fs_set_error(f->fs, L"the link %ls is too long", f->name);
      return -1;
    }
    memcpy(n->link + n->size, buffer, count);
    return 0;
  }
  tar_writer* w = writer_of(state_of(f->fs));
  if (tar_writer_write(w, buffer, count) != 0) {
    vfs_fs_set_error(f->fs, L"%ls", tar_writer_error(w).c_str());
    return -1;
  }
  return 0;
}

// Pads the member; a link's member is written whole here, now that its
// text is known.
int end_member(rw_new_file* f) {
  auto* n = static_cast<tar_new_file*>(f);
  tar_writer* w = writer_of(state_of(f->fs));
  if (n->is_link) {
    if (n->failed) return -1;
    n->link[n->size] = 0;
    std::string name = pvx_name_to_native(f->name);
    for (char& c : name)
      if (c == '\\') c = '/';
    tar_new_member m{name.c_str(), TAR_SYMLINK, 0777, n->link_mtime, 0, n->link};
    if (n->size == 0 || strlen(n->link) != n->size) {
      vfs_fs_set_error(f->fs, L"the link %ls has no text a tar archive can hold", f->name);
      return -1;
    }
    if (tar_writer_begin(w, m) != 0) {
      vfs_fs_set_error(f->fs, L"%ls", tar_writer_error(w).c_str());
      return -1;
    }
  }
  if (tar_writer_end(w) != 0) {
    vfs_fs_set_error(f->fs, L"%ls", tar_writer_error(w).c_str());
    return -1;
  }
  return 0;
}

const vfs_file_ops g_tarWriteOps = rw_new_file_ops();

vfs_file* open_for_writing(vfs_fs* fs, const wchar_t* path, const vfs_entry* entry) {
  tar_state* s = state_of(fs);
  // The header carries the size, so the describing entry must come.
  if (!entry || s->open_member) return nullptr;
  if (fs->stat_layout == VFS_LAYOUT_STAT &&
      (entry->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK) {
    // A link: its text comes as the data, its header when it is complete.
    auto* n =
        static_cast<tar_new_file*>(rw_new_member(fs, sizeof(tar_new_file), &g_tarWriteOps, path));
    if (!n) return nullptr;
    n->is_link = 1;
    n->link_mtime = entry->st.mtime;
    return n;
  }
  std::string name = pvx_name_to_native(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  tar_new_member m{name.c_str(),    TAR_FILE,       entry->st.mode & 07777,
                   entry->st.mtime, entry->st.size, nullptr};
  if (tar_writer_begin(writer_of(s), m) != 0) {
    vfs_fs_set_error(fs, L"%ls", tar_writer_error(writer_of(s)).c_str());
    s->failed = true;
    return nullptr;
  }
  vfs_file* f = rw_new_member(fs, sizeof(tar_new_file), &g_tarWriteOps, path);
  // The header is out already: without its member the archive is not whole.
  if (!f) s->failed = true;
  return f;
}

// ---------------------------------------------------------------------------
// The driver's part of the shared operations.

void forget_listing(rw_state* base) {
  auto* s = static_cast<tar_state*>(base);
  s->locators.clear();
  s->link_data.clear();
  s->special = false;
}

void* open_writer(rw_state* s, vfs_file* container, const void*) {
  return tar_writer_open(&s->io, container);
}

// A new archive holds every member as it is only when all were listed and
// all are plain files and folders (a link or a sparse member would come
// out as a copy of its data).
int reader_rewritable(vfs_fs* fs) {
  tar_state* s = state_of(fs);
  if (rw_load(fs) != 0) return 0;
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

const archive_update_ops kReaderUpdate = {rw_reader_stat,
                                          rw_reader_find_first,
                                          rw_reader_open_file,
                                          reader_rewritable,
                                          rw_reader_container,
                                          rw_reader_reopen,
                                          nullptr,
                                          nullptr};

extern const rw_driver kTarDriver;

// ---------------------------------------------------------------------------
// The descriptor's operations.

vfs_fs* tar_open_on_file(vfs_file* file) { return rw_open_on_file(&kTarDriver, file); }

vfs_fs* tar_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                    void* options) {
  if (!path || !*path) return nullptr;
  std::wstring trimmed = path;
  while (trimmed.size() > 1 &&
         (trimmed.back() == L'/' || trimmed.back() == L'\\' || trimmed.back() == L' '))
    trimmed.pop_back();
  const bool write = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  return rw_open(&kTarDriver, context, parent, trimmed.c_str(), write, options);
}

int tar_mkdir(vfs_fs* fs, const wchar_t* path, vfs_time time) {
  tar_state* s = state_of(fs);
  if (!s->writer) return archive_update_mkdir(fs, &kReaderUpdate, path, time);
  if (!path || !*path || s->open_member) return -1;
  std::string name = pvx_name_to_native(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  while (!name.empty() && (name.back() == '/' || name.back() == ' ')) name.pop_back();
  if (name.empty()) return -1;
  if (s->folders.count(name)) return 0;
  tar_new_member m{name.c_str(), TAR_DIRECTORY, 0755, time, 0, nullptr};
  if (tar_writer_begin(writer_of(s), m) != 0 || tar_writer_end(writer_of(s)) != 0) {
    vfs_fs_set_error(fs, L"%ls", tar_writer_error(writer_of(s)).c_str());
    s->failed = true;
    return -1;
  }
  s->folders.insert(name);
  return 0;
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

int tar_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                   uint64_t* files) {
  tar_state* s = state_of(fs);
  if (s->writer || rw_load(fs) != 0) return -1;
  vfs_tree_totals totals{};
  uint64_t folders = vfs_tree_compute_totals(s->tree, &totals);
  if (total) *total = totals.total_bytes;
  if (free_bytes) *free_bytes = 0;
  if (dirs) *dirs = folders;
  if (files) *files = totals.files;
  return 0;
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
  vfs_fs_type t = rw_default_type();
  t.caps = 0x15 | VFS_CAP_SYMLINKS;
  t.name = L"tar";
  t.extension = L"tar";
  t.separator = L'/';
  t.separator_flag = 1;
  t.open = tar_fs_open;
  t.open_on_file = tar_open_on_file;
  t.mkdir = tar_mkdir;
  t.stat = tar_stat;
  t.get_disk_space = tar_disk_space;
  t.open_file = tar_open_file;
  return t;
}

}  // namespace

const vfs_fs_type g_tarFsType = make_tar_type();

namespace {

const rw_driver kTarDriver = {&g_tarFsType,
                              VFS_LAYOUT_STAT,
                              rw_new_state<tar_state>,
                              rw_free_state<tar_state>,
                              rw_bind_open<tar_reader, tar_reader_open>,
                              rw_bind_end<tar_reader, tar_reader_close>,
                              load_listing,
                              forget_listing,
                              open_for_reading,
                              open_writer,
                              rw_bind_finish<tar_writer, tar_writer_finish>,
                              rw_bind_end<tar_writer, tar_writer_abandon>,
                              write_member,
                              end_member,
                              release_member,
                              &kReaderUpdate};

}  // namespace
