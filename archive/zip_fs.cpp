// The zip driver: a zip archive as a folder. A reader lists the central
// directory as a tree and opens one member at a time; a writer creates a new
// archive member by member. Reading and writing the container are
// zip_read.cpp's and zip_write.cpp's.
#include "archive/zip_fs.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_rw.h"
#include "archive/archive_util.h"
#include "archive/zip_archive.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_io.h"
#include "platform/fsname.h"

namespace {

struct zip_state : rw_state {
  int level = 9;
  std::string password;  // the reader's cached password
  bool has_password = false;
  bool preset_tried = false;
  std::vector<uint64_t> locators;  // by node index: the member's central header
  int32_t last_opened = -1;        // node of the member opened last (a copy opens them in order)
  std::set<std::wstring> folders;  // made in a writer, by folder_key
  std::wstring broken_why;         // the reader's words for a central directory that broke off
  bool enciphered = false;         // a member needs a password
  bool exact_names = false;        // names are kept as made (a case-sensitive host)
};

// A folder path as a writer remembers it: '/' separators, no trailing one,
// letter case kept (an archive changed in place may hold "Dir" and "dir").
std::wstring folder_key(const wchar_t* path) {
  std::wstring key = path;
  for (wchar_t& c : key)
    if (c == L'\\') c = L'/';
  while (!key.empty() && (key.back() == L'/' || key.back() == L'.' || key.back() == L' '))
    key.pop_back();
  return key;
}

zip_state* state_of(vfs_fs* fs) { return static_cast<zip_state*>(fs->driver_data); }
zip_reader* reader_of(const zip_state* s) { return static_cast<zip_reader*>(s->reader); }
zip_writer* writer_of(const zip_state* s) { return static_cast<zip_writer*>(s->writer); }

// ---------------------------------------------------------------------------
// The listing.

// Builds the tree from the central directory. Members whose names cannot
// be used or would leave the archive are left out and named in the error
// text; a damaged directory keeps what came before it.
int load_listing(vfs_fs* fs) {
  zip_state* s = state_of(fs);
  vfs_entry entry;
  zip_member_info info;
  int more = zip_reader_first(reader_of(s), &info);
  // An archive made where names are case-sensitive keeps them as they are
  // ("Dir/" and "dir/", "notes." and "notes" stay apart), as the disk does;
  // the host of its first member speaks for the archive.
  s->exact_names = more == 0 && zip_host_names_exact(info.host);
  s->tree->exact_names = s->exact_names;
  for (; more == 0; more = zip_reader_next(reader_of(s), &info)) {
    std::wstring name = info.name;
    if (!info.name_ok || name.size() >= VFS_MAX_NAME || !vfs_name_is_safe(name.c_str(), L'\\')) {
      vfs_fs_set_error(fs, L"member name refused: %ls", name.c_str());
      s->left_out++;
      continue;
    }
    if (info.attributes & 0x100) s->enciphered = true;
    std::memset(&entry, 0, sizeof(vfs_entry_fields));
    entry.dos.attrib = info.attributes;
    entry.dos.time_create = entry.dos.time_access = entry.dos.time_write = info.time;
    entry.dos.size = info.is_dir ? 0 : info.size;
    std::wcscpy(entry.name, name.c_str());
    int32_t index = vfs_tree_add_path(s->tree, &entry);
    if (index < 0) {
      if (errno == ENOMEM) return -1;
      vfs_fs_set_error(fs, L"member name refused: %ls", name.c_str());
      s->left_out++;
      continue;
    }
    if (s->locators.size() < s->tree->count) s->locators.resize(s->tree->count, UINT64_MAX);
    s->locators[index] = info.locator;
    if (!info.is_dir) fs->total_size += info.size;
  }
  if (more < 0) {
    vfs_fs_set_error(fs, L"%ls", zip_reader_error(reader_of(s)).c_str());
    s->left_out++;
    s->listing_failed = true;
    s->broken_why = zip_reader_error(reader_of(s));
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Members being read.

struct zip_member_file : vfs_file {
  zip_member_info info;
  int failed;
};

zip_member_file* member_of(vfs_file* f) { return static_cast<zip_member_file*>(f); }

size_t member_read(vfs_file* f, void* buffer, size_t count) {
  zip_member_file* m = member_of(f);
  zip_state* s = state_of(f->fs);
  int64_t got = zip_member_read(reader_of(s), buffer, count);
  if (got < 0) {
    if (!m->failed) vfs_fs_set_error(f->fs, L"%ls", zip_reader_error(reader_of(s)).c_str());
    m->failed = 1;
    // A wrong password is forgotten, so the next member asks again.
    if (zip_member_bad_password(reader_of(s))) s->has_password = false;
    return 0;
  }
  return static_cast<size_t>(got);
}

int member_seek(vfs_file* f, int64_t offset, int origin) {
  zip_member_file* m = member_of(f);
  zip_reader* reader = reader_of(state_of(f->fs));
  uint64_t position = zip_member_tell(reader);
  if (vfs_seek_compute(offset, origin, &position, m->info.size) != 0) return -1;
  if (zip_member_seek(reader, position) != 0) {
    m->failed = 1;
    return -1;
  }
  return 0;
}

int member_tell(vfs_file* f, uint64_t* position) {
  *position = zip_member_tell(reader_of(state_of(f->fs)));
  return 0;
}

// The reader has one current member: the next may open once it is closed.
void release_member(vfs_file* f) {
  zip_state* s = state_of(f->fs);
  zip_member_close(reader_of(s));
  s->open_member = nullptr;
  member_of(f)->info.~zip_member_info();
}

int member_stat(vfs_file* f, vfs_entry* out) {
  zip_member_file* m = member_of(f);
  std::memset(out, 0, sizeof(vfs_entry_fields));
  out->dos.attrib = m->info.attributes & ~0x100u;
  out->dos.time_create = out->dos.time_access = out->dos.time_write = m->info.time;
  out->dos.size = m->info.size;
  vfs_copy_name(out->name, VFS_MAX_NAME, f->name);
  return 0;
}

uint64_t member_size(vfs_file* f) { return member_of(f)->info.size; }

int member_eof(vfs_file* f) {
  return zip_member_tell(reader_of(state_of(f->fs))) >= member_of(f)->info.size;
}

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
const vfs_file_ops g_zipReadOps = make_read_ops();

// Opens the member at a node: asks for a password when the member needs
// one and none is cached; asks again after a wrong one, until the user
// gives the right one or declines.
vfs_file* open_for_reading(vfs_fs* fs, const wchar_t* path) {
  zip_state* s = state_of(fs);
  if (s->open_member || rw_load(fs) != 0) return nullptr;
  int32_t node = vfs_tree_find_near(s->tree, path, s->last_opened);
  if (node < 0 || static_cast<size_t>(node) >= s->locators.size() ||
      s->locators[node] == UINT64_MAX) {
    errno = ENOENT;
    return nullptr;
  }
  s->last_opened = node;
  zip_member_info info;
  zip_reader* reader = reader_of(s);
  if (zip_reader_goto(reader, s->locators[node], &info) != 0 || info.is_dir) return nullptr;
  for (;;) {
    int opened = zip_member_open(reader, s->has_password ? s->password.c_str() : nullptr);
    if (opened == ZIP_OPEN_OK) break;
    if (opened == ZIP_OPEN_FAILED) {
      vfs_fs_set_error(fs, L"%ls", zip_reader_error(reader).c_str());
      return nullptr;
    }
    if (opened == ZIP_OPEN_BAD_PASSWORD) s->has_password = false;
    std::string answer;
    if (!vfs_ask_password(info.name.c_str(), s->preset_tried, &answer)) {
      vfs_fs_set_error(fs, L"%ls", zip_reader_error(reader).c_str());
      errno = EACCES;
      return nullptr;
    }
    s->preset_tried = true;
    s->password = answer;
    s->has_password = true;
  }
  vfs_file* f = rw_member_alloc(fs, sizeof(zip_member_file), &g_zipReadOps, path);
  if (!f) {
    zip_member_close(reader);
    return nullptr;
  }
  zip_member_file* m = member_of(f);
  new (&m->info) zip_member_info(info);
  m->failed = 0;
  s->open_member = f;
  return f;
}

// ---------------------------------------------------------------------------
// Members being written.

struct zip_new_file : rw_new_file {
  vfs_entry entry;
  int has_entry;
  int started;
};

zip_new_file* new_of(vfs_file* f) { return static_cast<zip_new_file*>(f); }

// Begins the zip entry: the name with '/' separators, the level, the
// entry's time and attributes; with a password only when the data's CRC is
// known (copy_from computes it first).
int begin_entry(vfs_file* f, const char* password, uint32_t crc, int64_t size) {
  zip_new_file* n = new_of(f);
  zip_state* s = state_of(f->fs);
  if (n->started) return n->failed ? -1 : 0;
  n->started = 1;
  std::wstring name = f->name;
  for (wchar_t& c : name)
    if (c == L'\\') c = L'/';
  const vfs_time now = static_cast<vfs_time>(std::time(nullptr));
  zip_new_member m{
      name.c_str(),
      n->has_entry ? n->entry.dos.time_write : now,
      n->has_entry ? (n->entry.dos.attrib & 0xFFu & ~VFS_ATTR_DIRECTORY) : 0u,
      s->level,
      password,
      crc,
      size >= 0 ? size : (n->has_entry ? static_cast<int64_t>(n->entry.dos.size) : -1)};
  if (zip_writer_begin(writer_of(s), m) != 0) {
    n->failed = 1;
    s->failed = true;
    vfs_fs_set_error(f->fs, L"%ls", zip_writer_error(writer_of(s)).c_str());
    return -1;
  }
  return 0;
}

int write_member(rw_new_file* f, const void* buffer, size_t count) {
  if (begin_entry(f, nullptr, 0, -1) != 0) return -1;
  zip_writer* w = writer_of(state_of(f->fs));
  if (count && zip_writer_write(w, buffer, count) != 0) {
    vfs_fs_set_error(f->fs, L"%ls", zip_writer_error(w).c_str());
    return -1;
  }
  return 0;
}

// A member that was never written makes no entry.
int end_member(rw_new_file* f) {
  zip_writer* w = writer_of(state_of(f->fs));
  if (new_of(f)->started && zip_writer_end(w) != 0) {
    vfs_fs_set_error(f->fs, L"%ls", zip_writer_error(w).c_str());
    return -1;
  }
  return 0;
}

int new_copy_from(vfs_file* f, vfs_file* source, vfs_copy_options* options,
                  const vfs_entry* source_entry) {
  zip_new_file* n = new_of(f);
  std::string password;
  uint32_t crc = 0;
  if (g_vfsPackPassword && *g_vfsPackPassword) {
    password = pvx_name_to_native(g_vfsPackPassword);
    crc = vfs_file_crc32_whole(source, nullptr, 0);
    if (source->ops->error && source->ops->error(source)) return 0;
  }
  int64_t size = source->ops->get_size ? static_cast<int64_t>(source->ops->get_size(source)) : -1;
  if (begin_entry(f, password.empty() ? nullptr : password.c_str(), crc, size) != 0) return 0;
  // A member copied short must not stay in the archive as if it were whole.
  if (!vfs_file_copy_data(f, source, options, source_entry)) {
    n->failed = 1;
    state_of(f->fs)->failed = true;
    return 0;
  }
  return 1;
}

constexpr vfs_file_ops make_write_ops() {
  vfs_file_ops o = rw_new_file_ops();
  o.copy_from = new_copy_from;
  return o;
}
const vfs_file_ops g_zipWriteOps = make_write_ops();

vfs_file* open_for_writing(vfs_fs* fs, const wchar_t* path, const vfs_entry* entry) {
  if (state_of(fs)->open_member) return nullptr;
  auto* n =
      static_cast<zip_new_file*>(rw_new_member(fs, sizeof(zip_new_file), &g_zipWriteOps, path));
  if (!n) return nullptr;
  if (entry) {
    n->entry = *entry;
    n->has_entry = 1;
  }
  return n;
}

// ---------------------------------------------------------------------------
// The driver's part of the shared operations.

void forget_listing(rw_state* base) {
  auto* s = static_cast<zip_state*>(base);
  s->last_opened = -1;
  s->locators.clear();
  s->broken_why.clear();
  s->enciphered = false;
}

void* open_writer(rw_state* base, vfs_file* container, const void* options) {
  auto* s = static_cast<zip_state*>(base);
  const auto* pack = static_cast<const vfs_pack_options*>(options);
  if (pack) s->level = pack->compression_level;
  zip_writer* writer = zip_writer_open(&s->io, container);
  if (pack && writer) zip_writer_set_comment(writer, pack->comment);
  return writer;
}

extern const rw_driver kZipDriver;

// ---------------------------------------------------------------------------
// The descriptor's operations.

vfs_fs* zip_open_on_file(vfs_file* file) { return rw_open_on_file(&kZipDriver, file); }

vfs_fs* zip_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                 void* options) {
  return rw_open(&kZipDriver, context, parent, path, !(mode & VFS_MODE_EXISTING), options);
}

// ---------------------------------------------------------------------------
// A reader changed in a pane: the changes are held and written as a whole
// new archive (archive/archive_update.h); these are the reader's own
// operations the update reads through.

// A new archive holds every member as it is only when all were listed and
// none needs a password (the writer could not encipher it again).
int reader_rewritable(vfs_fs* fs) {
  zip_state* s = state_of(fs);
  if (rw_load(fs) != 0) return 0;
  if (s->left_out) {
    vfs_fs_set_error(fs, L"the archive has members that cannot be listed; it is not changed");
    return 0;
  }
  if (s->enciphered) {
    vfs_fs_set_error(fs, L"the archive has enciphered members; it is not changed");
    return 0;
  }
  return 1;
}

int reader_keep(vfs_fs* fs, const wchar_t* path, vfs_fs* out, const wchar_t* new_path) {
  zip_state* s = state_of(fs);
  if (out->type != &g_zipFsType || s->open_member || rw_load(fs) != 0) return 0;
  zip_state* o = state_of(out);
  if (!writer_of(o) || o->open_member) return 0;
  const int32_t node = vfs_tree_find(s->tree, path);
  if (node < 0 || static_cast<size_t>(node) >= s->locators.size() ||
      s->locators[node] == UINT64_MAX)
    return 0;  // a folder made for the members below it: no entry of its own
  zip_member_info info;
  zip_raw_member raw;
  if (zip_reader_goto(reader_of(s), s->locators[node], &info) != 0 ||
      zip_reader_raw(reader_of(s), &raw) != 0) {
    vfs_fs_set_error(fs, L"%ls", zip_reader_error(reader_of(s)).c_str());
    return -1;
  }
  std::wstring name = new_path;
  for (wchar_t& c : name)
    if (c == L'\\') c = L'/';
  if (info.is_dir && (name.empty() || name.back() != L'/')) name += L'/';
  if (std::wstring(path) != new_path) {
    // Renamed: the new name, and no Unicode path field standing for the old.
    uint16_t utf8 = 0;
    zip_encode_name(name.c_str(), &raw.name, &utf8);
    raw.flags = static_cast<uint16_t>((raw.flags & ~ZIP_FLAG_UTF8) | utf8);
    for (std::string* extra : {&raw.local_extra, &raw.central_extra}) {
      std::string kept;
      size_t at = 0;
      uint16_t id = 0, data_size = 0;
      while (vfs_get_u16le(extra->data(), extra->size(), at, &id) == 0 &&
             vfs_get_u16le(extra->data(), extra->size(), at + 2, &data_size) == 0) {
        const size_t length = 4u + data_size;
        if (at + length > extra->size()) break;
        if (id != 0x7075) kept.append(*extra, at, length);
        at += length;
      }
      *extra = kept;
    }
  }
  if (zip_writer_copy_raw(writer_of(o), raw, reader_of(s)) != 0) {
    o->failed = true;
    vfs_fs_set_error(fs, L"%ls could not be written into the new archive: %ls", path,
                     zip_writer_error(writer_of(o)).c_str());
    return -1;
  }
  if (info.is_dir) o->folders.insert(folder_key(name.c_str()));
  return 1;
}

int reader_exact_names(vfs_fs* fs) { return rw_load(fs) == 0 && state_of(fs)->exact_names ? 1 : 0; }

const archive_update_ops kReaderUpdate = {
    rw_reader_stat,      rw_reader_find_first, rw_reader_open_file, reader_rewritable,
    rw_reader_container, rw_reader_reopen,     reader_exact_names,  reader_keep};

// Every member is read whole and its CRC compared.
int zip_check_integrity(vfs_fs* fs) {
  zip_state* s = state_of(fs);
  if (s->writer) return 1;
  if (rw_load(fs) != 0) return 0;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[64 * 1024]);
  if (!buffer) return 0;
  for (int32_t i = 0; static_cast<size_t>(i) < s->tree->count; ++i) {
    if (static_cast<size_t>(i) >= s->locators.size() || s->locators[i] == UINT64_MAX) continue;
    if (s->tree->nodes[i].dos.attrib & VFS_ATTR_DIRECTORY) continue;
    std::wstring path = vfs_tree_path(s->tree, i, L'\\');
    vfs_file* f = open_for_reading(fs, path.c_str());
    if (!f) return 0;
    size_t got;
    while ((got = f->ops->read(f, buffer.get(), 64 * 1024)) > 0) {
    }
    bool good = !f->ops->error(f);
    f->ops->close(&f);
    if (!good) return 0;
  }
  return 1;
}

int zip_mkdir(vfs_fs* fs, const wchar_t* path, vfs_time time) {
  zip_state* s = state_of(fs);
  if (!s->writer) return archive_update_mkdir(fs, &kReaderUpdate, path, time);
  if (!path || !*path || s->open_member) return -1;
  std::wstring name = path;
  for (wchar_t& c : name)
    if (c == L'\\') c = L'/';
  while (!name.empty() && (name.back() == L'/' || name.back() == L'.' || name.back() == L' '))
    name.pop_back();
  if (name.empty()) return -1;
  name += L'/';
  zip_new_member m{name.c_str(), time, VFS_ATTR_DIRECTORY, 0, nullptr, 0, 0};
  if (s->folders.count(folder_key(name.c_str()))) return 0;
  if (zip_writer_begin(writer_of(s), m) != 0 || zip_writer_end(writer_of(s)) != 0) {
    vfs_fs_set_error(fs, L"%ls", zip_writer_error(writer_of(s)).c_str());
    s->failed = true;
    return -1;
  }
  s->folders.insert(folder_key(name.c_str()));
  return 0;
}

int zip_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  if (!path || !*path) return vfs_fs_stat_root(fs, out);
  zip_state* s = state_of(fs);
  if (s->writer) {
    // A writer knows the folders it made and the member open now.
    const bool folder = s->folders.count(folder_key(path)) != 0;
    if (!folder && (!s->open_member || vfs_path_compare(path, s->open_member->name, 0) != 0))
      return -1;
    if (out) {
      std::memset(out, 0, sizeof(vfs_entry_fields));
      if (folder) out->dos.attrib = VFS_ATTR_DIRECTORY;
      vfs_copy_name(out->name, VFS_MAX_NAME, path);
    }
    return 0;
  }
  return archive_update_stat(fs, &kReaderUpdate, path, out);
}

int zip_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                   uint64_t* files) {
  zip_state* s = state_of(fs);
  if (s->writer || rw_load(fs) != 0) return -1;
  if (total) *total = fs->total_size;
  if (free_bytes) *free_bytes = 0;
  if (dirs || files) {
    vfs_tree_totals totals{};
    uint64_t folders = vfs_tree_compute_totals(s->tree, &totals);
    if (dirs) *dirs = folders;
    if (files) *files = totals.files;
  }
  return 0;
}

// Unpacking is the copy engine's walk over the whole listing: the same name
// checks, overwrite questions and removal of a failed target as any copy.
// An overwrite answer of 0 ends the whole run (the walk alone would only
// skip the file).
struct unpack_job {
  vfs_copy_job inner;  // first: the engine's callbacks get its address
  vfs_copy_job* outer;
  bool stopped;
  static unpack_job* of(vfs_copy_job* job) { return reinterpret_cast<unpack_job*>(job); }
  static int overwrite(vfs_fs* source, vfs_fs* target, const wchar_t* source_path,
                       const wchar_t* target_path, const vfs_entry* source_entry,
                       const vfs_entry* target_entry, vfs_copy_job* job) {
    unpack_job* u = of(job);
    int answer = u->outer->overwrite_prompt(source, target, source_path, target_path, source_entry,
                                            target_entry, u->outer);
    if (answer == 0) {
      u->stopped = true;
      return 2;
    }
    return answer;
  }
  static int keep_going(vfs_fs* target, vfs_copy_job* job) {
    unpack_job* u = of(job);
    if (u->stopped) return 0;
    return u->outer->keep_going ? u->outer->keep_going(target, u->outer) : 1;
  }
};

int zip_extract_all(vfs_fs* fs, vfs_fs* target, const wchar_t* target_dir, vfs_copy_job* job) {
  zip_state* s = state_of(fs);
  if (s->writer || rw_load(fs) != 0) return -1;
  vfs_tree* all = vfs_fs_read_tree(fs, L"", nullptr);
  if (!all) {
    vfs_fs_set_error(fs, L"the archive cannot be read whole: %ls",
                     s->listing_failed ? s->broken_why.c_str() : vfs_fs_error(fs));
    return -1;
  }
  vfs_copy_job plain{};
  plain.recurse = 1;
  unpack_job u{job ? *job : plain, job ? job : &plain, false};
  u.inner.recurse = 1;
  u.inner.keep_going = unpack_job::keep_going;
  if (u.outer->overwrite_prompt) u.inner.overwrite_prompt = unpack_job::overwrite;
  int result = vfs_copy_tree_start(target, target_dir, fs, L"", all, vfs_tree_first(all), &u.inner);
  vfs_tree_free(&all);
  if (job) job->failures = u.inner.failures;
  return result && !u.stopped && u.inner.failures == 0 ? 0 : -1;
}

vfs_file* zip_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry) {
  if (!path || !*path) return nullptr;
  zip_state* s = state_of(fs);
  if (s->writer) {
    if ((mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != (VFS_MODE_WRITE | VFS_MODE_CREATE))
      return nullptr;
    return open_for_writing(fs, path, entry);
  }
  return archive_update_open_file(fs, &kReaderUpdate, path, mode, entry);
}

// Every central-directory entry as a row, in the directory's order; entries
// whose name cannot be read are left out. Rows and names are one block for
// the caller to free. Null for a writer, while a member is open (the reader
// has one current entry) and when memory runs out.
vfs_list_row* zip_list_entries(vfs_fs* fs, vfs_list_row** rows_out, size_t* count_out) {
  if (rows_out) *rows_out = nullptr;
  if (count_out) *count_out = 0;
  zip_state* s = state_of(fs);
  if (!reader_of(s) || s->open_member) return nullptr;
  std::vector<vfs_list_row> rows;
  std::vector<size_t> name_at;  // offsets into names until the block exists
  std::wstring names;
  zip_member_info info;
  int more;
  for (more = zip_reader_first(reader_of(s), &info); more == 0;
       more = zip_reader_next(reader_of(s), &info)) {
    if (!info.name_ok) continue;
    vfs_list_row row{};
    row.size = info.size;
    row.packed = info.packed;
    row.time = info.time;
    row.crc = info.crc;
    std::wcsncpy(row.method, zip_method_text(info.method, info.flags), 9);
    name_at.push_back(names.size());
    names.append(info.name).push_back(L'\0');
    rows.push_back(row);
  }
  // A damaged directory keeps the rows that came before the damage.
  if (more < 0) vfs_fs_set_error(fs, L"%ls", zip_reader_error(reader_of(s)).c_str());
  const size_t row_bytes = rows.size() * sizeof(vfs_list_row);
  auto* block =
      static_cast<vfs_list_row*>(std::malloc(row_bytes + names.size() * sizeof(wchar_t) + 1));
  if (!block) return nullptr;
  wchar_t* pool = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(block) + row_bytes);
  std::wmemcpy(pool, names.data(), names.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    block[i] = rows[i];
    block[i].name = pool + name_at[i];
  }
  if (rows_out) *rows_out = block;
  if (count_out) *count_out = rows.size();
  return block;
}

constexpr vfs_fs_type make_zip_type() {
  vfs_fs_type t = rw_default_type();
  t.caps = 0x15;
  t.name = L"zip";
  t.extension = L"zip";
  t.separator = L'\\';
  t.open = zip_open;
  t.open_on_file = zip_open_on_file;
  t.check_integrity = zip_check_integrity;
  t.mkdir = zip_mkdir;
  t.stat = zip_stat;
  t.get_disk_space = zip_disk_space;
  t.extract_all = zip_extract_all;
  t.list_entries = zip_list_entries;
  t.open_file = zip_open_file;
  return t;
}

}  // namespace

const vfs_fs_type g_zipFsType = make_zip_type();

namespace {

const rw_driver kZipDriver = {&g_zipFsType,
                              VFS_LAYOUT_DOS,
                              rw_new_state<zip_state>,
                              rw_free_state<zip_state>,
                              rw_bind_open<zip_reader, zip_reader_open>,
                              rw_bind_end<zip_reader, zip_reader_close>,
                              load_listing,
                              forget_listing,
                              open_for_reading,
                              open_writer,
                              rw_bind_finish<zip_writer, zip_writer_finish>,
                              rw_bind_end<zip_writer, zip_writer_abandon>,
                              write_member,
                              end_member,
                              release_member,
                              &kReaderUpdate};

}  // namespace

size_t zip_listing_memory(vfs_fs* fs) {
  if (fs->type != &g_zipFsType || rw_load(fs) != 0) return 0;
  zip_state* s = state_of(fs);
  return vfs_tree_memory(s->tree) + s->locators.capacity() * sizeof(uint64_t);
}
