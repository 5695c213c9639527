/*
 * Keeps a whole file system in one sorted map from path to entry and serves it through the driver
 * slots. A path slot brings its argument into the map's key form with norm, looks it up, and
 * reports failure through errno or a null pointer. The path_fs_ functions edit or read the same
 * map directly, without the slots' checks, so a test can set up a state and inspect the result. An
 * open file shares its bytes with the map entry, while a listing walks entries copied when it
 * began. path_fs_open must come first; the last release deletes the map.
 */
#include "engine_util.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "filesystem/vfs_driver.h"

namespace pvx_test {
namespace {

// Only files have data; folders and links leave it null, which fill reports as size 0. Nothing
// here changes mtime, so entries keep the default time.
struct entry_data {
  uint32_t mode;                      // type and permission bits
  std::shared_ptr<std::string> data;  // files
  std::wstring link;                  // links
  vfs_time mtime = 1000000000;
};

struct state {
  std::map<std::wstring, entry_data> entries;  // by path, "" is the root
  std::wstring refused;                        // remove fails below this prefix
};

// The object comes from calloc, so no constructor runs; the state hangs off a pointer because its
// map and string need real construction with new.
struct path_fs : vfs_fs {
  state* s;
};

// The cast holds only for a file system made by path_fs_open.
state& of(vfs_fs* fs) { return *static_cast<path_fs*>(fs)->s; }

// Gives one key for the spellings of a path: "/a/b/" and "a/b" both become "a/b", while "/", ""
// and null become "", the root. Inner double slashes and ".." stay as they are.
std::wstring norm(const wchar_t* path) {
  std::wstring p = path ? path : L"";
  while (!p.empty() && p[0] == L'/') p.erase(0, 1);
  while (!p.empty() && p.back() == L'/') p.pop_back();
  return p;
}

// "a/b" gives "a"; "a" and the root itself both give "".
std::wstring parent_of(const std::wstring& p) {
  size_t slash = p.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash);
}

bool is_dir(const entry_data& e) { return (e.mode & S_IFMT) == S_IFDIR; }

void fill(vfs_entry* out, const std::wstring& path, const entry_data& e) {
  std::memset(out, 0, sizeof(vfs_entry_fields));
  out->st.mode = e.mode;
  out->st.size = e.data ? e.data->size() : 0;
  out->st.mtime = out->st.atime = out->st.ctime = e.mtime;
  std::wstring name =
      path.substr(path.rfind(L'/') == std::wstring::npos ? 0 : path.rfind(L'/') + 1);
  // wcsncpy writes no terminator when the name fills the count, so the last character is set
  // separately.
  std::wcsncpy(out->name, name.c_str(), VFS_MAX_NAME - 1);
  out->name[VFS_MAX_NAME - 1] = 0;
}

int fail(int error) {
  errno = error;
  return -1;
}

// ---- files ---------------------------------------------------------------

struct open_file : vfs_file {
  std::shared_ptr<std::string> data;  // the file's own bytes (written in place)
  size_t position;
};

// Drops one reference, clears the caller's pointer and returns the references left. The block came
// from vfs_file_alloc, not new, so the last close must destroy the shared_ptr by hand before
// freeing it.
int64_t f_close(vfs_file** file) {
  open_file* f = static_cast<open_file*>(*file);
  *file = nullptr;
  if (--f->ref_count > 0) return f->ref_count;
  f->data.~shared_ptr();
  vfs_file_free(f);
  return 0;
}
size_t f_read(vfs_file* file, void* buffer, size_t count) {
  open_file* f = static_cast<open_file*>(file);
  // A seek may leave the position past the end; comparing first keeps the unsigned subtraction
  // from wrapping.
  size_t n = f->position < f->data->size() ? std::min(count, f->data->size() - f->position) : 0;
  std::memcpy(buffer, f->data->data() + f->position, n);
  f->position += n;
  return n;
}
size_t f_write(vfs_file* file, const void* buffer, size_t count) {
  open_file* f = static_cast<open_file*>(file);
  // The file only grows here: with size 3 and position 5, writing 2 bytes makes the size 7 and
  // leaves bytes 3 and 4 zero.
  if (f->data->size() < f->position + count) f->data->resize(f->position + count);
  std::memcpy(&(*f->data)[f->position], buffer, count);
  f->position += count;
  return count;
}
int f_seek(vfs_file* file, int64_t offset, int origin) {
  open_file* f = static_cast<open_file*>(file);
  int64_t base = origin == 0   ? 0
                 : origin == 1 ? static_cast<int64_t>(f->position)
                               : static_cast<int64_t>(f->data->size());
  // A target before the start fails and leaves the position unchanged; one past the end is
  // accepted.
  if (base + offset < 0) return -1;
  f->position = static_cast<size_t>(base + offset);
  return 0;
}
int f_tell(vfs_file* file, uint64_t* position) {
  *position = static_cast<open_file*>(file)->position;
  return 0;
}
uint64_t f_size(vfs_file* file) { return static_cast<open_file*>(file)->data->size(); }
int f_set_size(vfs_file* file, uint64_t size) {
  static_cast<open_file*>(file)->data->resize(static_cast<size_t>(size));
  return 0;
}
int f_stat(vfs_file* file, vfs_entry* out) {
  entry_data e{S_IFREG | 0644, static_cast<open_file*>(file)->data, L""};
  fill(out, file->name, e);
  return 0;
}
// True as soon as the position reaches the end, unlike feof, which needs a read that ran short; an
// empty file is at its end at once.
int f_eof(vfs_file* file) {
  open_file* f = static_cast<open_file*>(file);
  return f->position >= f->data->size();
}
int f_error(vfs_file*) { return 0; }

constexpr vfs_file_ops make_file_ops() {
  vfs_file_ops o{};
  o.close = f_close;
  o.read = f_read;
  o.write = f_write;
  o.seek = f_seek;
  o.tell = f_tell;
  o.stat = f_stat;
  o.get_size = f_size;
  o.set_size = f_set_size;
  o.eof = f_eof;
  o.error = f_error;
  return o;
}
const vfs_file_ops g_fileOps = make_file_ops();

// ---- slots ---------------------------------------------------------------

int64_t p_release(vfs_fs** fs) {
  vfs_fs* f = *fs;
  *fs = nullptr;
  if (!f) return 0;
  if (--f->ref_count > 0) return f->ref_count;
  delete static_cast<path_fs*>(f)->s;
  vfs_fs_free(f);
  return 0;
}

int p_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  auto& entries = of(fs).entries;
  auto it = entries.find(norm(path));
  if (it == entries.end()) return fail(ENOENT);
  if (out) fill(out, it->first, it->second);
  return 0;
}

// The parent must already be a folder in the map; a missing parent, a file or a link there gives
// ENOENT.
int p_mkdir(vfs_fs* fs, const wchar_t* path, vfs_time) {
  auto& entries = of(fs).entries;
  std::wstring p = norm(path);
  auto parent = entries.find(parent_of(p));
  if (parent == entries.end() || !is_dir(parent->second)) return fail(ENOENT);
  if (entries.count(p)) return fail(EEXIST);
  entries[p] = entry_data{S_IFDIR | 0755, nullptr, L""};
  return 0;
}

int p_remove(vfs_fs* fs, const wchar_t* path) {
  state& s = of(fs);
  std::wstring p = norm(path);
  auto it = s.entries.find(p);
  if (it == s.entries.end()) return fail(ENOENT);
  // The prefix is compared as plain text with the normalised path, and is tested before the
  // permission bits, so a refused read-only entry gives EIO, not EACCES.
  if (!s.refused.empty() && p.compare(0, s.refused.size(), s.refused) == 0) return fail(EIO);
  // Like an FTP site: a read-only entry is not removed.
  if (!(it->second.mode & 0200)) return fail(EACCES);
  if (is_dir(it->second)) {
    auto next = std::next(it);
    if (next != s.entries.end() && next->first.compare(0, p.size() + 1, p + L"/") == 0)
      return fail(ENOTEMPTY);
  }
  s.entries.erase(it);
  return 0;
}

int p_rename(vfs_fs* fs, const wchar_t* from, const wchar_t* to) {
  auto& entries = of(fs).entries;
  std::wstring a = norm(from), b = norm(to);
  if (!entries.count(a)) return fail(ENOENT);
  if (entries.count(b)) return fail(EEXIST);
  // Renamed entries wait here until the scan ends; inserted at once, one could land ahead of the
  // iterator and be visited again. Renaming "d" to "e" turns "d/x" into "e/x".
  std::map<std::wstring, entry_data> moved;
  for (auto it = entries.begin(); it != entries.end();) {
    if (it->first == a || it->first.compare(0, a.size() + 1, a + L"/") == 0) {
      moved[b + it->first.substr(a.size())] = it->second;
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
  entries.insert(moved.begin(), moved.end());
  return 0;
}

// Replaces the permission bits and keeps the type: a 0644 file given 0444 stays a file, and
// p_remove then refuses it.
int p_set_attributes(vfs_fs* fs, const wchar_t* path, uint32_t value) {
  auto& entries = of(fs).entries;
  auto it = entries.find(norm(path));
  if (it == entries.end()) return fail(ENOENT);
  it->second.mode = (it->second.mode & S_IFMT) | (value & 07777);
  return 0;
}

struct listing {
  std::vector<std::pair<std::wstring, entry_data>> items;
  size_t next;
};

void* list_first(vfs_find_callbacks* cb, const wchar_t* path) {
  auto& entries = of(static_cast<vfs_fs*>(cb->user)).entries;
  std::wstring p = norm(path);
  auto it = entries.find(p);
  if (it == entries.end() || !is_dir(it->second)) return nullptr;
  // Copying the children lets the caller remove entries between two steps without invalidating the
  // listing.
  auto* l = new listing{{}, 0};
  // The root is its own parent by parent_of, so its empty key is skipped or it would list itself.
  for (auto& [key, e] : entries)
    if (!key.empty() && key != p && parent_of(key) == p) l->items.emplace_back(key, e);
  return l;
}
int list_next(void* handle, vfs_entry* out) {
  auto* l = static_cast<listing*>(handle);
  if (l->next >= l->items.size()) return -1;
  fill(out, l->items[l->next].first, l->items[l->next].second);
  l->next++;
  return 0;
}
void list_close(void** handle) {
  delete static_cast<listing*>(*handle);
  *handle = nullptr;
}

vfs_finder* p_find_first(vfs_fs* fs, const wchar_t* path) {
  vfs_find_callbacks cb{VFS_LAYOUT_STAT, list_first, list_next, list_close, fs};
  return vfs_finder_from_callbacks(fs, path, &cb);
}

vfs_file* p_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry) {
  auto& entries = of(fs).entries;
  std::wstring p = norm(path);
  std::shared_ptr<std::string> data;
  if (mode & VFS_MODE_CREATE) {
    auto parent = entries.find(parent_of(p));
    if (parent == entries.end() || !is_dir(parent->second)) return nullptr;
    auto it = entries.find(p);
    if (it != entries.end() && !((it->second.mode & S_IFMT) == S_IFREG)) return nullptr;
    // A fresh string, not a cleared one: handles opened earlier keep the old bytes, and the new,
    // empty file is visible before the first write.
    data = std::make_shared<std::string>();
    // The caller's permissions count only when one of the nine bits is set; otherwise the file
    // gets 0644.
    uint32_t permissions = entry && (entry->st.mode & 0777) ? entry->st.mode & 0777 : 0644;
    entries[p] = entry_data{S_IFREG | permissions, data, L""};
  } else {
    // A link is read as the file it points to.
    auto it = entries.find(p);
    // The hop limit ends link cycles: after 8 hops an entry that is still a link fails the regular
    // file test below.
    for (int hops = 0; it != entries.end() && (it->second.mode & S_IFMT) == S_IFLNK && hops < 8;
         ++hops)
      it = entries.find(norm(it->second.link.c_str()));
    if (it == entries.end() || (it->second.mode & S_IFMT) != S_IFREG) return nullptr;
    data = it->second.data;
  }
  auto* f = static_cast<open_file*>(vfs_file_alloc(sizeof(open_file), fs, &g_fileOps, path));
  if (!f) return nullptr;
  // The allocated block holds no constructed shared_ptr yet, so it is built in place; f_close
  // destroys it.
  new (&f->data) std::shared_ptr<std::string>(data);
  f->position = 0;
  return f;
}

// Starts from the default type, so slots not set here keep its behaviour.
constexpr vfs_fs_type make_type() {
  vfs_fs_type t = vfs_default_type();
  t.name = L"paths";
  t.separator = L'/';
  t.release = p_release;
  t.is_read_only = stub_return_zero<int, vfs_fs*>;
  t.mkdir = p_mkdir;
  t.rename = p_rename;
  t.remove = p_remove;
  t.stat = p_stat;
  t.set_attributes = p_set_attributes;
  t.find_first = p_find_first;
  t.open_file = p_open_file;
  return t;
}
const vfs_fs_type g_pathFsType = make_type();

}  // namespace

vfs_fs* path_fs_open(vfs_context* context) {
  auto* fs = static_cast<path_fs*>(calloc(1, sizeof(path_fs)));
  vfs_fs_init(fs, fs);
  fs->context = context;
  fs->type = &g_pathFsType;
  fs->stat_layout = VFS_LAYOUT_STAT;
  fs->s = new state;
  // The root must exist from the start, since p_mkdir and file creation look up the parent in the
  // map.
  fs->s->entries[L""] = entry_data{S_IFDIR | 0755, nullptr, L""};
  return fs;
}

// Replaces an entry of the same path and adds no missing parents; a test adds those itself if it
// wants to list them.
void path_fs_add_dir(vfs_fs* fs, const std::wstring& path, uint32_t mode) {
  of(fs).entries[norm(path.c_str())] = entry_data{S_IFDIR | mode, nullptr, L""};
}
void path_fs_add_file(vfs_fs* fs, const std::wstring& path, const std::string& data,
                      uint32_t mode) {
  of(fs).entries[norm(path.c_str())] =
      entry_data{S_IFREG | mode, std::make_shared<std::string>(data), L""};
}
void path_fs_add_link(vfs_fs* fs, const std::wstring& path, const std::wstring& target) {
  of(fs).entries[norm(path.c_str())] = entry_data{S_IFLNK | 0777, nullptr, target};
}
bool path_fs_exists(vfs_fs* fs, const std::wstring& path) {
  return of(fs).entries.count(norm(path.c_str())) != 0;
}
std::string path_fs_data(vfs_fs* fs, const std::wstring& path) {
  auto& entries = of(fs).entries;
  auto it = entries.find(norm(path.c_str()));
  return it == entries.end() || !it->second.data ? "<none>" : *it->second.data;
}
// Includes the type bits, so a plain file reads S_IFREG | 0644; 0 means no entry.
uint32_t path_fs_mode(vfs_fs* fs, const std::wstring& path) {
  auto& entries = of(fs).entries;
  auto it = entries.find(norm(path.c_str()));
  return it == entries.end() ? 0 : it->second.mode;
}
// Stored without norm, so the prefix must have no leading slash to match; an empty one ends the
// refusals.
void path_fs_refuse_removal(vfs_fs* fs, const std::wstring& prefix) { of(fs).refused = prefix; }

bool run_unprivileged(const std::function<bool()>& check, const std::vector<std::string>& give) {
  const bool root = geteuid() == 0;
  const uid_t uid = 65534;  // nobody
  const gid_t gid = 65534;
  if (root)
    for (const std::string& path : give)
      if (lchown(path.c_str(), uid, gid) != 0) return false;
  // Pending output would otherwise be copied into the child's buffers and could appear twice.
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Groups go first and the user last: once setuid has given up root, the other two calls would
    // fail.
    if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(2);
    // _exit skips the destructors and exit handlers inherited from the parent, so the child cannot
    // remove the test's fixtures. Only the exit status comes back.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pvx_test
