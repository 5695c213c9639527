// Directory handles and nesting: a handle is a file system plus a path in it,
// and holds one reference on every file system of its chain (disk -> archive
// -> inner archive). The context's root, the disk file system that spans the
// whole machine, lives as long as the context: handles neither add nor drop
// references on it, so the context's own release is the one that frees it.
//
// Disk paths are host paths: one that starts with '/' is absolute. A path
// through archives is opened from the context's root: the walk gathers the
// absolute folder path on the root until a file component is accepted by a
// driver, then goes on inside the new file system with its own separator.
#include "filesystem/vfs_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"

namespace {

// An explicit empty list: a change that must enter folders only.
const vfs_fs_type* const kNoDrivers[] = {nullptr};

bool is_root(const vfs_fs* fs) { return fs->context && fs == fs->context->root; }

bool is_disk(const vfs_fs* fs) { return fs->type == &g_hostFsType; }

// The disk file system that spans the machine: its paths are absolute.
bool is_machine(const vfs_fs* fs) { return is_disk(fs) && fs->root_path[0] == 0; }

wchar_t separator_of(const vfs_fs* fs) { return vfs_fs_separator(fs); }

bool copy_text(wchar_t* out, size_t capacity, const std::wstring& text) {
  return vfs_copy_text(out, capacity, text) >= 0;
}

size_t without_trailing_separators(const wchar_t* text, size_t n, wchar_t sep) {
  while (n && vfs_is_separator(text[n - 1], sep)) --n;
  return n;
}

// Removes trailing separators; on the machine's disk the root "/" stays.
void trim_trailing(std::wstring& path, wchar_t sep, bool keep_slash) {
  size_t n = without_trailing_separators(path.c_str(), path.size(), sep);
  if (n == 0 && keep_slash && !path.empty()) n = 1;
  path.resize(n);
}

bool is_dot_dot(const wchar_t* text, size_t n) {
  return n == 2 && text[0] == L'.' && text[1] == L'.';
}

long last_separator(const std::wstring& path, wchar_t sep) {
  for (size_t i = path.size(); i-- > 0;)
    if (vfs_is_separator(path[i], sep)) return static_cast<long>(i);
  return -1;
}

// Length of `root` (trailing separators aside) when it starts `path` and
// ends there on a component boundary; -1 otherwise. Names compare exactly.
long prefix_length(const wchar_t* root, const wchar_t* path, wchar_t sep) {
  size_t n = without_trailing_separators(root, wcslen(root), sep);
  for (size_t i = 0; i < n; ++i) {
    if (root[i] == path[i]) continue;
    if (path[i] && vfs_is_separator(root[i], sep) && vfs_is_separator(path[i], sep)) continue;
    return -1;
  }
  if (path[n] != 0 && !vfs_is_separator(path[n], sep) && n > 0) return -1;
  return static_cast<long>(n);
}

const wchar_t* skip_separators(const wchar_t* text, wchar_t sep) {
  while (*text && vfs_is_separator(*text, sep)) ++text;
  return text;
}

// The name a stat reported, when it is the typed name in another case (the
// file system's own spelling); the typed name otherwise.
std::wstring spelled_name(const vfs_entry& entry, const wchar_t* typed, size_t n) {
  if (wcslen(entry.name) == n && wcsncasecmp(entry.name, typed, n) == 0)
    return std::wstring(entry.name, n);
  return std::wstring(typed, n);
}

// Walks the components of a path. Each component is split again with the
// separator rules of the file system reached so far, so that a part of a
// host path that lies inside an archive follows the archive's rules.
struct ComponentWalk {
  bool (*handle)(void* user, const wchar_t* component, size_t length);
  wchar_t (*separator)(void* user);
  void* user;
  wchar_t sep;
  bool ok;
};

bool walk_components(ComponentWalk* walk, const wchar_t* text);

int walk_step(vfs_fs*, const wchar_t* component, void* state, size_t length) {
  auto* walk = static_cast<ComponentWalk*>(state);
  wchar_t current = walk->separator(walk->user);
  if (current != walk->sep) {
    size_t body = without_trailing_separators(component, length, walk->sep);
    bool inner = false;
    for (size_t i = 0; i < body && !inner; ++i) inner = vfs_is_separator(component[i], current);
    if (inner) {
      ComponentWalk nested = *walk;
      nested.sep = current;
      if (!walk_components(&nested, component)) walk->ok = false;
      return walk->ok ? 1 : 0;
    }
  }
  if (!walk->handle(walk->user, component, length)) walk->ok = false;
  return walk->ok ? 1 : 0;
}

bool walk_components(ComponentWalk* walk, const wchar_t* text) {
  walk->ok = true;
  if (!*text) return true;
  vfs_path_walk(nullptr, text, walk_step, walk, walk->sep);
  return walk->ok;
}

// ---- opening a path through archives --------------------------------------

struct OpenState {
  vfs_context* context;
  const vfs_fs_type* const* drivers;
  vfs_fs* current;  // the context's root at depth 0
  int depth;
  std::wstring relative;
  std::wstring name;  // a trailing file that no driver took
};

wchar_t open_separator(void* user) {
  auto* s = static_cast<OpenState*>(user);
  return separator_of(s->current);
}

// Offers a file of the current file system to the drivers; the first that
// accepts it becomes the current file system.
bool offer_file(OpenState* s, const std::wstring& candidate) {
  vfs_fs* current = s->current;
  vfs_file* file = nullptr;
  if (current->type->open_file)
    file = current->type->open_file(current, candidate.c_str(), VFS_MODE_READ_EXISTING, nullptr);
  vfs_fs* opened = nullptr;
  for (const vfs_fs_type* const* d = s->drivers; *d && !opened; ++d) {
    const vfs_fs_type* driver = *d;
    // The disk is reached through the root already; it is never a container.
    if (driver == &g_hostFsType) continue;
    if (file) {
      if (file->ops->seek) file->ops->seek(file, 0, SEEK_SET);
      if (driver->open_on_file) opened = driver->open_on_file(file);
    } else if (driver->open) {
      opened =
          driver->open(s->context, current, candidate.c_str(), VFS_MODE_READ_EXISTING, nullptr);
    }
  }
  if (!opened) {
    if (file) file->ops->close(&file);
    return false;
  }
  s->current = opened;
  s->depth++;
  s->relative.clear();
  s->name.clear();
  return true;
}

bool open_component(void* user, const wchar_t* component, size_t length) {
  auto* s = static_cast<OpenState*>(user);
  // Only the last component may name a file that no driver opened.
  if (!s->name.empty()) return false;
  wchar_t sep = separator_of(s->current);
  bool machine = s->depth == 0;
  size_t n = without_trailing_separators(component, length, sep);
  if (n == 0) {
    if (machine && s->relative.empty()) s->relative = L"/";
    return true;  // doubled separators add nothing
  }
  if (is_dot_dot(component, n)) {
    if (s->depth > 0 && s->relative.empty()) {
      vfs_fs* parent = s->current->parent;
      if (!parent) return false;
      s->relative = s->current->root_path;
      s->current->type->release(&s->current);
      s->current = parent;
      s->depth--;
      sep = separator_of(parent);
      machine = s->depth == 0;
    }
    trim_trailing(s->relative, sep, machine);
    long cut = last_separator(s->relative, sep);
    s->relative.resize(cut < 0 ? 0 : static_cast<size_t>(cut) + 1);
    return true;
  }
  std::wstring candidate = s->relative;
  candidate.append(component, n);
  if (candidate.size() >= VFS_MAX_PATH) return false;
  vfs_entry entry;
  memset(&entry, 0, sizeof entry);
  if (s->current->type->stat(s->current, candidate.c_str(), &entry) != 0) return false;
  std::wstring name = spelled_name(entry, component, n);
  if (vfs_entry_is_dir(s->current->stat_layout, &entry)) {
    s->relative += name;
    if (n < length) s->relative += sep;
    return s->relative.size() < VFS_MAX_PATH;
  }
  s->name = name;
  offer_file(s, candidate);
  return true;
}

// ---- changing a handle's directory ------------------------------------------

struct ChangeState {
  vfs_dir* dir;
  const vfs_fs_type* const* drivers;
  std::wstring name;  // the entry to put the cursor on
  bool first;
};

wchar_t change_separator(void* user) {
  return separator_of(static_cast<ChangeState*>(user)->dir->fs);
}

// Host paths on the machine's disk are absolute: its root is "/", not "".
bool normalize_machine_path(vfs_dir* dir) {
  if (!is_machine(dir->fs)) return true;
  size_t extra = 0;
  while (dir->path[extra] == L'/' && dir->path[extra + 1] == L'/') ++extra;
  if (dir->path[extra] == 0) return vfs_dir_set_path(dir, L"/") == 0;
  if (!extra) return true;
  std::wstring rest = dir->path + extra;
  return vfs_dir_set_path(dir, rest.c_str()) == 0;
}

// vfs_change_dir on the handle's path (through a buffer of the path limit).
bool change_dir(vfs_dir* dir, const wchar_t* step) {
  std::vector<wchar_t> path(VFS_MAX_PATH);
  wcscpy(path.data(), dir->path);
  if (!vfs_change_dir(dir->fs, path.data(), step)) return false;
  return vfs_dir_set_path(dir, path.data()) == 0;
}

// ".." at the root of a nested file system: back into the file system that
// holds the container, on the container's folder, naming the container.
bool leave_container(ChangeState* s) {
  vfs_dir* dir = s->dir;
  vfs_fs* parent = dir->fs->parent;
  if (!parent) return false;
  std::wstring root = dir->fs->root_path;
  wchar_t sep = separator_of(parent);
  long cut = last_separator(root, sep);
  std::wstring folder = cut < 0 ? std::wstring() : root.substr(0, static_cast<size_t>(cut) + 1);
  std::wstring container = root.substr(static_cast<size_t>(cut + 1));
  trim_trailing(folder, sep, is_machine(parent));
  vfs_dir_leave_nested(dir);
  if (vfs_dir_set_path(dir, folder.c_str()) != 0 || !normalize_machine_path(dir)) return false;
  s->name = container;
  return true;
}

// A component that is no folder: offered to the container drivers.
bool enter_container(ChangeState* s, const wchar_t* component, size_t n) {
  vfs_dir* dir = s->dir;
  wchar_t sep = separator_of(dir->fs);
  std::wstring candidate = dir->path;
  if (!candidate.empty() && !vfs_is_separator(candidate.back(), sep)) candidate += sep;
  candidate.append(component, n);
  if (candidate.size() >= VFS_MAX_PATH) return false;
  for (const vfs_fs_type* const* d = s->drivers; *d; ++d) {
    const vfs_fs_type* driver = *d;
    if (driver == &g_hostFsType || !driver->open) continue;
    vfs_fs* opened =
        driver->open(dir->fs->context, dir->fs, candidate.c_str(), VFS_MODE_READ_EXISTING, nullptr);
    if (opened) {
      dir->fs = opened;  // the handle owns the new file system's reference
      vfs_dir_set_path(dir, L"");
      return true;
    }
  }
  return false;
}

bool change_component(void* user, const wchar_t* component, size_t length) {
  auto* s = static_cast<ChangeState*>(user);
  vfs_dir* dir = s->dir;
  bool first = s->first;
  s->first = false;
  wchar_t sep = separator_of(dir->fs);
  size_t n = without_trailing_separators(component, length, sep);
  if (n == 0) {
    // A leading separator inside an archive names the archive's root.
    if (first) vfs_dir_set_path(dir, L"");
    return normalize_machine_path(dir);
  }
  if (!normalize_machine_path(dir)) return false;
  if (is_dot_dot(component, n)) {
    std::wstring path = dir->path;
    trim_trailing(path, sep, false);
    long cut = last_separator(path, sep);
    std::wstring left = path.substr(static_cast<size_t>(cut + 1));
    bool at_top = is_machine(dir->fs) && wcscmp(dir->path, L"/") == 0;
    if (!at_top && change_dir(dir, L"..")) {
      if (!normalize_machine_path(dir)) return false;
      s->name = left;
      return true;
    }
    return leave_container(s);
  }
  // The cursor name belongs to the folder that ".." reached, not to later ones.
  s->name.clear();
  std::wstring step(component, n);
  if (change_dir(dir, step.c_str())) return normalize_machine_path(dir);
  return enter_container(s, component, n);
}

// Moves the fields of `from` into `to` and frees `from` without releasing.
void adopt(vfs_dir* to, vfs_dir* from) {
  vfs_fs* old = to->fs;
  to->fs = from->fs;
  std::swap(to->path, from->path);
  vfs_dir_forget(&from);
  vfs_release_chain(&old);
}

void replace_target(vfs_dir** target, vfs_dir* with) {
  vfs_dir_close(target);
  *target = with;
}

void set_error(int* error_index, int value) {
  if (error_index) *error_index = value;
}

}  // namespace

// ---- handles ----------------------------------------------------------------

vfs_dir* vfs_dir_new(vfs_fs* fs, const wchar_t* path) {
  if (!fs) return nullptr;
  auto* dir = static_cast<vfs_dir*>(calloc(1, sizeof(vfs_dir)));
  if (!dir) return nullptr;
  if (vfs_dir_set_path(dir, path ? path : L"") != 0) {
    free(dir);
    return nullptr;
  }
  dir->fs = fs;
  return dir;
}

int vfs_dir_set_path(vfs_dir* dir, const wchar_t* path) {
  if (!dir || !path) return -1;
  wchar_t* copy = vfs_path_dup(path);
  if (!copy) return -1;
  free(dir->path);
  dir->path = copy;
  return 0;
}

vfs_dir* vfs_dir_dup(vfs_fs* fs, const wchar_t* path) {
  vfs_dir* dir = vfs_dir_new(fs, path);
  if (!dir) return nullptr;
  for (vfs_fs* f = fs; f && !is_root(f); f = f->parent) vfs_fs_add_ref(f);
  return dir;
}

vfs_dir* vfs_dir_clone(const vfs_dir* dir) {
  return dir ? vfs_dir_dup(dir->fs, dir->path) : nullptr;
}

void vfs_release_chain(vfs_fs** fs) {
  if (!fs) return;
  vfs_fs* f = *fs;
  *fs = nullptr;
  // Innermost first: a container file is closed before its file system goes.
  while (f && !is_root(f)) {
    vfs_fs* parent = f->parent;
    f->type->release(&f);
    f = parent;
  }
}

void vfs_dir_forget(vfs_dir** dir) {
  if (!dir || !*dir) return;
  free((*dir)->path);
  free(*dir);
  *dir = nullptr;
}

void vfs_dir_close(vfs_dir** dir) {
  if (!dir || !*dir) return;
  vfs_dir* d = *dir;
  *dir = nullptr;
  vfs_release_chain(&d->fs);
  vfs_dir_forget(&d);
}

wchar_t* vfs_dir_full_path(const vfs_dir* dir, wchar_t* out, size_t capacity, wchar_t sep) {
  return vfs_fs_full_path(dir->fs, out, capacity, sep, dir->path);
}

wchar_t* vfs_dir_path(const vfs_dir* dir, wchar_t* out, size_t capacity, wchar_t sep,
                      const wchar_t* name) {
  if (!name || !*name) return vfs_dir_full_path(dir, out, capacity, sep);
  std::vector<wchar_t> full(VFS_MAX_PATH);
  if (!vfs_dir_full_path(dir, full.data(), full.size(), sep)) return nullptr;
  if (vfs_path_make_ex(out, capacity, nullptr, full.data(), name, nullptr, sep ? sep : L'!') < 0)
    return nullptr;
  return out;
}

vfs_fs* vfs_dir_top_fs(const vfs_dir* dir) {
  vfs_fs* fs = dir->fs;
  while (fs->parent) fs = fs->parent;
  return fs;
}

int vfs_dir_is_read_only(const vfs_dir* dir) {
  return dir->fs->type->is_read_only ? dir->fs->type->is_read_only(dir->fs) : 0;
}

int vfs_dir_leave_nested(vfs_dir* dir) {
  vfs_fs* parent = dir->fs->parent;
  if (!parent) return 0;
  vfs_fs* nested = dir->fs;
  dir->fs = parent;
  if (!is_root(nested)) nested->type->release(&nested);
  return 1;
}

vfs_tree* vfs_dir_read_tree(vfs_dir* dir, const vfs_tree* selection) {
  return vfs_fs_read_tree(dir->fs, dir->path, selection);
}

// ---- opening and changing -----------------------------------------------------

vfs_fs* vfs_open_path(vfs_context* context, const wchar_t* path, const vfs_fs_type* const* drivers,
                      wchar_t* relative_out, wchar_t* name_out) {
  if (relative_out) relative_out[0] = 0;
  if (name_out) name_out[0] = 0;
  if (!context || !context->root || !path || !*path) return nullptr;
  if (!drivers) drivers = g_enabledDrivers;
  // Paths are opened from the machine's root: they must be absolute, and a
  // path that does not fit is refused rather than cut.
  if (path[0] != L'/' || wcslen(path) >= VFS_MAX_PATH) return nullptr;

  OpenState s;
  s.context = context;
  s.drivers = drivers;
  s.current = context->root;
  s.depth = 0;
  ComponentWalk walk{open_component, open_separator, &s, separator_of(context->root), true};
  if (!walk_components(&walk, path)) {
    vfs_release_chain(&s.current);
    return nullptr;
  }
  trim_trailing(s.relative, separator_of(s.current), s.depth == 0);
  if (relative_out) copy_text(relative_out, VFS_MAX_PATH, s.relative);
  if (name_out) copy_text(name_out, VFS_MAX_PATH, s.name);
  return s.current;
}

vfs_dir* vfs_dir_open_path(vfs_context* context, const wchar_t* path,
                           const vfs_fs_type* const* drivers, wchar_t* name_out, size_t capacity) {
  if (name_out && capacity) name_out[0] = 0;
  std::vector<wchar_t> relative(VFS_MAX_PATH), name(VFS_MAX_PATH);
  vfs_fs* fs = vfs_open_path(context, path, drivers, relative.data(), name.data());
  if (!fs) return nullptr;
  if (name[0] && (!name_out || !copy_text(name_out, capacity, name.data()))) {
    vfs_release_chain(&fs);
    return nullptr;
  }
  vfs_dir* dir = vfs_dir_new(fs, relative.data());
  if (!dir) vfs_release_chain(&fs);
  return dir;
}

int vfs_dir_change(vfs_dir* dir, const wchar_t* path, wchar_t* name_out, size_t capacity,
                   const vfs_fs_type* const* drivers) {
  if (name_out && capacity) name_out[0] = 0;
  if (!dir || !dir->fs || !path || wcslen(path) >= VFS_MAX_PATH) return 0;
  if (!drivers) drivers = g_enabledDrivers;
  // The change runs on a copy, so a failure leaves the handle where it was.
  vfs_dir* work = vfs_dir_clone(dir);
  if (!work) return 0;
  const wchar_t* rest = path;
  bool ok = true;
  if (path[0] == L'/') {
    // A host path: back to the disk, then down from its root.
    while (vfs_dir_leave_nested(work)) {
    }
    if (is_machine(work->fs)) {
      ok = vfs_dir_set_path(work, L"/") == 0;
    } else if (is_disk(work->fs)) {
      // A disk file system rooted at a folder reaches only what lies below it.
      long n = prefix_length(work->fs->root_path, path, L'/');
      ok = n >= 0 && vfs_dir_set_path(work, L"") == 0;
      if (ok) rest = path + n;
    } else {
      ok = vfs_dir_set_path(work, L"") == 0;
    }
    rest = skip_separators(rest, separator_of(work->fs));
  }
  ChangeState s{work, drivers, std::wstring(), true};
  if (ok) {
    ComponentWalk walk{change_component, change_separator, &s, separator_of(work->fs), true};
    ok = walk_components(&walk, rest);
  }
  if (!ok) {
    vfs_dir_close(&work);
    return 0;
  }
  adopt(dir, work);
  if (name_out && capacity) copy_text(name_out, capacity, s.name);
  return 1;
}

vfs_dir* vfs_dir_open_relative(const vfs_dir* dir, const wchar_t* path, wchar_t* name_out,
                               size_t capacity, const vfs_fs_type* const* drivers) {
  if (name_out && capacity) name_out[0] = 0;
  if (!dir || !dir->fs || !path || wcslen(path) >= VFS_MAX_PATH) return nullptr;
  std::vector<vfs_fs*> chain;
  for (vfs_fs* f = dir->fs; f; f = f->parent) chain.insert(chain.begin(), f);

  // How far the path runs along the handle's chain, outermost first. The
  // machine's disk has an empty root: it holds every absolute path as it is.
  const wchar_t* rest = path;
  size_t matched = 0;
  for (; matched < chain.size(); ++matched) {
    vfs_fs* f = chain[matched];
    wchar_t sep = separator_of(matched ? chain[matched - 1] : f);
    if (matched == 0 && f->root_path[0] == 0) continue;
    long n = prefix_length(f->root_path, rest, sep);
    if (n < 0) break;
    rest = skip_separators(rest + n, sep);
  }
  if (matched == 0) return nullptr;
  vfs_dir* result = vfs_dir_dup(chain[matched - 1], nullptr);
  if (!result) return nullptr;
  if (!vfs_dir_change(result, rest, name_out, capacity, drivers)) vfs_dir_close(&result);
  return result;
}

int vfs_dir_open_target(vfs_dir** target, const vfs_dir* source, wchar_t* name_out, size_t capacity,
                        int folder_required, int relative, const wchar_t* path, int* error_index,
                        const vfs_fs_type* const* drivers) {
  if (name_out && capacity) name_out[0] = 0;
  if (!target || !path) {
    set_error(error_index, VFS_TARGET_BAD_PATH);
    return 0;
  }
  if (!drivers) drivers = g_enabledDrivers;
  // The name that a change reports is where a pane's cursor goes (the folder
  // just left); it is no target file name, so it is not passed on.
  wchar_t cursor[VFS_MAX_NAME];

  if (relative) {
    vfs_dir* changed = vfs_dir_clone(source);
    if (!changed || !vfs_dir_change(changed, path, cursor, VFS_MAX_NAME, drivers)) {
      vfs_dir_close(&changed);
      set_error(error_index, VFS_TARGET_BAD_PATH);
      return 0;
    }
    replace_target(target, changed);
    return 1;
  }

  if (*target) {
    vfs_dir* along = vfs_dir_open_relative(*target, path, cursor, VFS_MAX_NAME, drivers);
    if (along) {
      if (vfs_dir_is_read_only(along)) {
        vfs_dir_close(&along);
        set_error(error_index, VFS_TARGET_READ_ONLY);
        return 0;
      }
      replace_target(target, along);
      return 1;
    }
  }

  vfs_context* context =
      source ? source->fs->context : (*target ? (*target)->fs->context : nullptr);
  std::vector<wchar_t> name(VFS_MAX_PATH);
  vfs_dir* opened = vfs_dir_open_path(context, path, drivers, name.data(), name.size());
  if (!opened) {
    set_error(error_index, VFS_TARGET_BAD_PATH);
    return 0;
  }
  if (folder_required && name[0]) {
    vfs_dir_close(&opened);
    set_error(error_index, VFS_TARGET_FILE_NAME);
    return 0;
  }
  if (vfs_dir_is_read_only(opened)) {
    vfs_dir_close(&opened);
    set_error(error_index, VFS_TARGET_READ_ONLY);
    return 0;
  }
  if (name[0] && (!name_out || !copy_text(name_out, capacity, name.data()))) {
    vfs_dir_close(&opened);
    set_error(error_index, VFS_TARGET_BAD_PATH);
    return 0;
  }
  replace_target(target, opened);
  return 1;
}

int vfs_dir_resolve_user_path(const wchar_t* typed, vfs_dir** target, const vfs_dir* source,
                              wchar_t* name_out, size_t capacity, int folder_required,
                              int* error_index, const vfs_fs_type* const* drivers) {
  if (name_out && capacity) name_out[0] = 0;
  if (!typed || !*typed || !target || !source || wcslen(typed) >= VFS_MAX_PATH) {
    set_error(error_index, VFS_TARGET_BAD_PATH);
    return 0;
  }
  if (!drivers) drivers = g_enabledDrivers;

  // A host path starting with '/' is absolute; anything else is taken from
  // the source folder, with the separator rules of the source's file system.
  bool absolute = typed[0] == L'/';
  wchar_t sep = absolute ? L'/' : separator_of(source->fs);
  bool has_separator = false;
  for (const wchar_t* p = typed; *p && !has_separator; ++p)
    has_separator = vfs_is_separator(*p, sep);

  if (!has_separator && wcscmp(typed, L"..") != 0) {
    // A plain name: a folder of the source is entered (an archive is not);
    // anything else is a new name in the source folder.
    vfs_dir* changed = vfs_dir_clone(source);
    if (!changed) {
      set_error(error_index, VFS_TARGET_BAD_PATH);
      return 0;
    }
    wchar_t cursor[VFS_MAX_NAME];
    if (!vfs_dir_change(changed, typed, cursor, VFS_MAX_NAME, kNoDrivers) &&
        (!name_out || !copy_text(name_out, capacity, typed))) {
      vfs_dir_close(&changed);
      set_error(error_index, VFS_TARGET_BAD_PATH);
      return 0;
    }
    replace_target(target, changed);
    return 1;
  }

  int relative = absolute ? 0 : 1;
  if (vfs_dir_open_target(target, source, name_out, capacity, folder_required, relative, typed,
                          error_index, drivers))
    return 1;
  if (folder_required || (*target && vfs_dir_is_read_only(*target))) return 0;

  // The last component may be a new file name in an existing folder.
  std::wstring text = typed;
  long cut = last_separator(text, sep);
  if (cut < 0 || static_cast<size_t>(cut) + 1 >= text.size()) return 0;
  std::wstring folder = text.substr(0, static_cast<size_t>(cut) + 1);
  std::wstring name = text.substr(static_cast<size_t>(cut) + 1);
  if (is_dot_dot(name.c_str(), name.size())) return 0;
  if (!name_out || !copy_text(name_out, capacity, name)) {
    set_error(error_index, VFS_TARGET_BAD_PATH);
    return 0;
  }
  vfs_dir* candidate = *target ? vfs_dir_clone(*target) : nullptr;
  std::vector<wchar_t> further(VFS_MAX_PATH);
  if (vfs_dir_open_target(&candidate, source, further.data(), further.size(), 0, relative,
                          folder.c_str(), error_index, drivers) &&
      further[0] == 0) {
    replace_target(target, candidate);
    return 1;
  }
  vfs_dir_close(&candidate);
  name_out[0] = 0;
  if (further[0]) set_error(error_index, VFS_TARGET_BAD_PATH);
  return 0;
}
