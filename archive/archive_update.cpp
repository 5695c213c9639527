#include "archive/archive_update.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_pack.h"
#include "filesystem/vfs_delete.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"

namespace {

// A member added (a new file held in the scratch folder, or a new folder).
struct added_member {
  std::wstring path;    // as the copy engine named it, the archive's separators
  vfs_entry entry;      // what the writer is given
  std::wstring staged;  // the held bytes on the disk; empty for a folder
  std::wstring from;    // or the reader's member it takes the bytes of (a rename)
  bool folder = false;
};

struct held_changes {
  const archive_update_ops* ops;
  std::map<std::wstring, added_member> added;  // by key
  std::set<std::wstring> removed;              // keys of the reader's members
};

std::mutex g_lock;
std::map<vfs_fs*, std::unique_ptr<held_changes>> g_held;

held_changes* held_of(vfs_fs* fs) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_held.find(fs);
  return it == g_held.end() ? nullptr : it->second.get();
}

std::unique_ptr<held_changes> take_held(vfs_fs* fs) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_held.find(fs);
  if (it == g_held.end()) return nullptr;
  std::unique_ptr<held_changes> held = std::move(it->second);
  g_held.erase(it);
  return held;
}

// A member path as the changes compare it: '/' between components, none at
// either end; in the DOS layout both separators count and letter case does
// not, unless the reader keeps its names exactly (as its own tree matches
// names).
std::wstring key_of(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path) {
  const bool dos = fs->stat_layout == VFS_LAYOUT_DOS;
  // Names made where case counts keep it (the reader's tree does too).
  const bool fold = dos && !(ops->exact_names && ops->exact_names(fs));
  std::wstring key;
  for (const wchar_t* p = path ? path : L""; *p; ++p) {
    wchar_t c = *p;
    if (dos && c == L'\\') c = L'/';
    if (c == L'/' && (key.empty() || key.back() == L'/')) continue;
    key += fold ? static_cast<wchar_t>(std::towlower(c)) : c;
  }
  while (!key.empty() && key.back() == L'/') key.pop_back();
  return key;
}

std::wstring parent_key(const std::wstring& key) {
  size_t slash = key.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : key.substr(0, slash);
}

const wchar_t* last_component(const vfs_fs* fs, const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'/' || (fs->stat_layout == VFS_LAYOUT_DOS && *p == L'\\')) name = p + 1;
  return name;
}

// A member of the reader that a removal hides (itself or a folder above it).
bool hidden(const held_changes* held, std::wstring key) {
  if (!held) return false;
  for (;;) {
    if (held->removed.count(key)) return true;
    if (key.empty()) return false;
    key = parent_key(key);
  }
}

void drop_staged(vfs_fs* fs, const added_member& member) {
  if (member.staged.empty()) return;
  vfs_fs* disk = fs->context->root;
  disk->type->remove(disk, member.staged.c_str());
}

void drop_all_staged(vfs_fs* fs, held_changes* held) {
  for (auto& [key, member] : held->added) drop_staged(fs, member);
  held->added.clear();
  held->removed.clear();
}

// The record of changes of fs, made on the first change.
held_changes* begin_changes(vfs_fs* fs, const archive_update_ops* ops) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::unique_ptr<held_changes>& held = g_held[fs];
  if (!held) {
    held = std::make_unique<held_changes>();
    held->ops = ops;
  }
  return held.get();
}

void fill_entry(vfs_fs* fs, vfs_entry* entry, const wchar_t* path, bool folder, vfs_time time) {
  std::memset(entry, 0, sizeof(vfs_entry));
  if (fs->stat_layout == VFS_LAYOUT_DOS) {
    entry->dos.attrib = folder ? VFS_ATTR_DIRECTORY : VFS_ATTR_ARCHIVE;
    entry->dos.time_create = entry->dos.time_access = entry->dos.time_write = time;
  } else {
    entry->st.mode = folder ? (VFS_MODE_DIR | 0755) : (VFS_MODE_REG | 0644);
    entry->st.atime = entry->st.mtime = entry->st.ctime = time;
  }
  vfs_copy_name(entry->name, VFS_MAX_NAME, last_component(fs, path));
}

// An added member's entry as listed: a held file's size is what it holds now.
vfs_entry listed_entry(vfs_fs* fs, const added_member& member) {
  vfs_entry entry = member.entry;
  if (!member.folder && member.from.empty()) {
    vfs_fs* disk = fs->context->root;
    vfs_entry held{};
    if (disk->type->stat(disk, member.staged.c_str(), &held) == 0)
      vfs_entry_set_size(fs->stat_layout, &entry, held.st.size);
  }
  return entry;
}

// A finder over entries gathered beforehand.
struct gathered {
  std::vector<vfs_entry> entries;
  size_t next = 0;
};

int gathered_next(vfs_finder* finder, vfs_entry* out) {
  auto* g = static_cast<gathered*>(finder->data);
  if (g->next >= g->entries.size()) return -1;
  *out = g->entries[g->next++];
  return 0;
}

void gathered_close(vfs_finder** finder) {
  if (!*finder) return;
  delete static_cast<gathered*>((*finder)->data);
  std::free((*finder)->path);
  std::free(*finder);
  *finder = nullptr;
}

// Whether the container the reader holds is still the file at its path: a
// commit never writes over an archive that someone replaced meanwhile (its
// changes would be lost).
bool container_unchanged(vfs_fs* fs, const archive_update_ops* ops) {
  vfs_file* container = ops->container(fs);
  if (!container || !container->ops->stat) return false;
  vfs_entry open{}, named{};
  if (container->ops->stat(container, &open) != 0) return false;
  if (fs->parent->type->stat(fs->parent, fs->root_path, &named) != 0) return false;
  return open.st.dev == named.st.dev && open.st.ino == named.st.ino &&
         open.st.size == named.st.size && open.st.mtime == named.st.mtime;
}

// Copies what one file holds into another; the bytes copied. False on a
// read or write failure.
bool copy_bytes(vfs_file* from, vfs_file* to, uint64_t* copied) {
  std::vector<char> buffer(256 * 1024);
  *copied = 0;
  for (;;) {
    size_t n = from->ops->read(from, buffer.data(), buffer.size());
    if (n == 0) break;
    if (to->ops->write(to, buffer.data(), n) != n) return false;
    *copied += n;
  }
  return !(from->ops->error && from->ops->error(from));
}

// One member from an open source into the new archive, whole.
bool write_member(vfs_fs* fs, vfs_fs* out, const std::wstring& path, vfs_file* source,
                  const vfs_entry& entry) {
  if (!source) {
    vfs_fs_set_error(fs, L"%ls cannot be read: %ls", path.c_str(), vfs_fs_error(fs));
    return false;
  }
  vfs_file* target = out->type->open_file(out, path.c_str(), VFS_MODE_NEW, &entry);
  uint64_t copied = 0;
  bool ok = target && copy_bytes(source, target, &copied) &&
            copied == vfs_entry_size(fs->stat_layout, &entry);
  source->ops->close(&source);
  if (target && target->ops->close(&target) != 0) ok = false;
  if (!ok) vfs_fs_set_error(fs, L"%ls could not be written into the new archive", path.c_str());
  return ok;
}

struct new_archive {
  vfs_fs* fs;  // the reader being changed
  held_changes* held;
  vfs_fs* out;                       // the writer
  std::set<std::wstring> written{};  // keys of added folders already made
  uint64_t files = 0;
  uint64_t bytes = 0;
};

// The reader's members that stay, folder by folder.
bool keep_members(new_archive& a, const vfs_tree* tree, int32_t first, const std::wstring& dir) {
  vfs_fs* fs = a.fs;
  const wchar_t sep = vfs_fs_separator(fs);
  for (int32_t i = first; i >= 0; i = tree->nodes[i].next_sibling) {
    const vfs_node& node = tree->nodes[i];
    std::wstring path = dir.empty() ? vfs_tree_name(tree, i) : dir + sep + vfs_tree_name(tree, i);
    if (node.flags & VFS_NODE_UNLISTED) {
      vfs_fs_set_error(fs, L"%ls could not be listed whole", path.c_str());
      return false;
    }
    const std::wstring key = key_of(fs, a.held->ops, path.c_str());
    if (a.held->removed.count(key)) continue;
    auto added = a.held->added.find(key);
    vfs_entry entry;
    vfs_tree_get_entry(tree, i, &entry);
    // A member the reader can carry over whole keeps every field it has.
    const auto keep = [&]() {
      return a.held->ops->keep ? a.held->ops->keep(fs, path.c_str(), a.out, path.c_str()) : 0;
    };
    if (vfs_entry_is_dir(tree->layout, &node)) {
      if (added != a.held->added.end() && !added->second.folder) continue;
      const int kept = keep();
      if (kept < 0) return false;
      if (kept == 0 &&
          a.out->type->mkdir(a.out, path.c_str(), vfs_entry_mtime(tree->layout, &node)) != 0) {
        vfs_fs_set_error(fs, L"the folder %ls could not be made in the new archive", path.c_str());
        return false;
      }
      a.written.insert(key);
      if (!keep_members(a, tree, node.first_child, path)) return false;
      continue;
    }
    if (added != a.held->added.end()) continue;  // replaced by a new one
    const int kept = keep();
    if (kept < 0) return false;
    if (kept > 0) {
      a.files++;
      a.bytes += vfs_entry_size(tree->layout, &entry);
      continue;
    }
    vfs_file* source = a.held->ops->open_file(fs, path.c_str(), VFS_MODE_READ_EXISTING, nullptr);
    if (!write_member(fs, a.out, path, source, entry)) return false;
    a.files++;
    a.bytes += vfs_entry_size(tree->layout, &entry);
  }
  return true;
}

bool add_members(new_archive& a) {
  vfs_fs* fs = a.fs;
  vfs_fs* disk = fs->context->root;
  for (auto& [key, member] : a.held->added) {
    if (member.folder) {
      if (a.written.count(key)) continue;
      if (a.out->type->mkdir(a.out, member.path.c_str(),
                             vfs_entry_mtime(fs->stat_layout, &member.entry)) != 0) {
        vfs_fs_set_error(fs, L"the folder %ls could not be made in the new archive",
                         member.path.c_str());
        return false;
      }
      continue;
    }
    vfs_entry entry = listed_entry(fs, member);
    // A member renamed keeps its fields under the new name.
    if (!member.from.empty() && a.held->ops->keep) {
      const int kept = a.held->ops->keep(fs, member.from.c_str(), a.out, member.path.c_str());
      if (kept < 0) return false;
      if (kept > 0) {
        a.files++;
        a.bytes += vfs_entry_size(fs->stat_layout, &entry);
        continue;
      }
    }
    vfs_file* source =
        member.from.empty()
            ? disk->type->open_file(disk, member.staged.c_str(), VFS_MODE_READ_EXISTING, nullptr)
            : a.held->ops->open_file(fs, member.from.c_str(), VFS_MODE_READ_EXISTING, nullptr);
    if (!write_member(fs, a.out, member.path, source, entry)) return false;
    a.files++;
    a.bytes += vfs_entry_size(fs->stat_layout, &entry);
  }
  return true;
}

// Reads the new archive back whole: as many files and bytes as were
// written, every member readable (and its check sum right, where the
// format has one).
bool read_back(vfs_fs* fs, const std::wstring& path, const new_archive& a) {
  vfs_fs* check =
      fs->type->open(fs->context, fs->parent, path.c_str(), VFS_MODE_READ_EXISTING, nullptr);
  if (!check) return false;
  bool ok = true;
  vfs_tree* tree = vfs_fs_read_tree(check, L"", nullptr);
  if (!tree) {
    ok = a.files == 0;
  } else {
    vfs_tree_totals totals{};
    vfs_tree_compute_totals(tree, &totals);
    ok = totals.files == a.files && totals.total_bytes == a.bytes;
    const wchar_t sep = vfs_fs_separator(check);
    std::vector<char> buffer(256 * 1024);
    for (size_t i = 0; ok && i < tree->count; ++i) {
      if (vfs_entry_is_dir(tree->layout, &tree->nodes[i])) continue;
      std::wstring member = vfs_tree_path(tree, static_cast<int32_t>(i), sep);
      vfs_file* f = check->type->open_file(check, member.c_str(), VFS_MODE_READ_EXISTING, nullptr);
      if (!f) {
        ok = false;
        break;
      }
      uint64_t got = 0;
      size_t n;
      while ((n = f->ops->read(f, buffer.data(), buffer.size())) > 0) got += n;
      ok = !(f->ops->error && f->ops->error(f)) &&
           got == vfs_entry_size(tree->layout, &tree->nodes[i]);
      f->ops->close(&f);
    }
  }
  vfs_tree_free(&tree);
  check->type->release(&check);
  return ok;
}

// Puts the new archive's bytes in place of the old one by the disk's rule
// for replacing a file (kept owner, mode and links; the old one stays until
// the new one is complete).
bool replace_old(vfs_fs* fs, const std::wstring& temp) {
  vfs_fs* parent = fs->parent;
  vfs_file* from = parent->type->open_file(parent, temp.c_str(), VFS_MODE_READ_EXISTING, nullptr);
  if (!from) return false;
  vfs_file* to = parent->type->open_file(parent, fs->root_path, VFS_MODE_NEW, nullptr);
  uint64_t copied = 0;
  bool ok = to && copy_bytes(from, to, &copied);
  from->ops->close(&from);
  if (to && to->ops->close(&to) != 0) ok = false;
  return ok;
}

int write_new_archive(vfs_fs* fs, held_changes* held) {
  vfs_fs* parent = fs->parent;
  if (!container_unchanged(fs, held->ops)) {
    vfs_fs_set_error(
        fs, L"the archive was changed on the disk since it was opened; nothing was written");
    return -1;
  }
  // The new archive is made beside the old one, under a name of its own.
  std::wstring temp;
  vfs_entry probe;
  for (int n = 0;; ++n) {
    temp = std::wstring(fs->root_path) + L".pvx-new" + std::to_wstring(getpid()) + L"-" +
           std::to_wstring(n);
    if (parent->type->stat(parent, temp.c_str(), &probe) != 0) break;
  }
  vfs_fs* out = fs->type->open(fs->context, parent, temp.c_str(), VFS_MODE_NEW, nullptr);
  if (!out) {
    vfs_fs_set_error(fs, L"a new archive could not be made beside it");
    return -1;
  }
  new_archive a{fs, held, out};
  vfs_tree* tree = vfs_fs_read_tree(fs, L"", nullptr);
  bool ok = tree != nullptr;
  if (!ok) vfs_fs_set_error(fs, L"the archive could not be listed whole");
  if (ok) ok = keep_members(a, tree, vfs_tree_first(tree), std::wstring());
  vfs_tree_free(&tree);
  if (ok) ok = add_members(a);
  if (!ok) archive_pack_abandon(out);
  out->type->release(&out);
  if (ok && !read_back(fs, temp, a)) {
    ok = false;
    vfs_fs_set_error(fs, L"the new archive did not read back whole; the old one was kept");
  }
  if (ok && !replace_old(fs, temp)) {
    ok = false;
    vfs_fs_set_error(fs, L"the archive could not be replaced; the old one was kept");
  }
  parent->type->remove(parent, temp.c_str());
  if (!ok) return -1;
  if (held->ops->reopen(fs) != 0) {
    vfs_fs_set_error(fs, L"the archive was written but could not be read again");
    return -1;
  }
  return 0;
}

}  // namespace

int archive_update_is_read_only(vfs_fs* fs, const archive_update_ops* ops) {
  vfs_fs* parent = fs->parent;
  // Only an archive that is a disk file is changed: its new form is
  // written beside it and replaces it by the disk's rule.
  if (!parent || !vfs_fs_is_host(parent) || !fs->context || !fs->context->root) return 1;
  if (parent->type->is_read_only && parent->type->is_read_only(parent)) return 1;
  if (!ops->container(fs)) return 1;
  // The folder must take the new archive beside the old one.
  std::wstring folder = fs->root_path;
  size_t slash = folder.rfind(L'/');
  folder = slash == std::wstring::npos || slash == 0 ? L"/" : folder.substr(0, slash);
  if (access(pvx_name_to_native(folder.c_str()).c_str(), W_OK) != 0) return 1;
  return ops->rewritable(fs) ? 0 : 1;
}

int archive_update_stat(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path,
                        vfs_entry* out) {
  held_changes* held = held_of(fs);
  if (!held || !path || !*path) return ops->stat(fs, path, out);
  const std::wstring key = key_of(fs, ops, path);
  auto added = held->added.find(key);
  if (added != held->added.end()) {
    if (out) *out = listed_entry(fs, added->second);
    return 0;
  }
  if (hidden(held, key)) {
    errno = ENOENT;
    return -1;
  }
  return ops->stat(fs, path, out);
}

vfs_finder* archive_update_find_first(vfs_fs* fs, const archive_update_ops* ops,
                                      const wchar_t* path) {
  held_changes* held = held_of(fs);
  if (!held) return ops->find_first(fs, path);
  const std::wstring key = key_of(fs, ops, path);
  auto g = std::make_unique<gathered>();
  bool exists = false;
  if (!hidden(held, key)) {
    if (vfs_finder* reader = ops->find_first(fs, path)) {
      exists = true;
      vfs_entry entry;
      while (reader->next(reader, &entry) == 0) {
        std::wstring child =
            key.empty() ? key_of(fs, ops, entry.name) : key + L"/" + key_of(fs, ops, entry.name);
        if (hidden(held, child) || held->added.count(child)) continue;
        g->entries.push_back(entry);
      }
      reader->close(&reader);
    }
  }
  auto self = held->added.find(key);
  if (self != held->added.end() && self->second.folder) exists = true;
  for (auto& [child, member] : held->added)
    if (parent_key(child) == key && child != key) g->entries.push_back(listed_entry(fs, member));
  if (!exists && !key.empty()) return nullptr;
  auto* finder = static_cast<vfs_finder*>(std::calloc(1, sizeof(vfs_finder)));
  if (!finder) return nullptr;
  if (path) {
    size_t n = std::wcslen(path) + 1;
    finder->path = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (finder->path) std::wmemcpy(finder->path, path, n);
  }
  finder->fs = fs;
  finder->next = gathered_next;
  finder->close = gathered_close;
  finder->data = g.release();
  return finder;
}

vfs_file* archive_update_open_file(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path,
                                   uint32_t mode, const vfs_entry* entry) {
  const bool write = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  held_changes* held = held_of(fs);
  const std::wstring key = key_of(fs, ops, path);
  vfs_fs* disk = fs->context ? fs->context->root : nullptr;
  if (!write) {
    if (held) {
      auto added = held->added.find(key);
      if (added != held->added.end()) {
        if (added->second.folder) {
          errno = EISDIR;
          return nullptr;
        }
        if (!added->second.from.empty())
          return ops->open_file(fs, added->second.from.c_str(), mode, entry);
        return disk->type->open_file(disk, added->second.staged.c_str(), VFS_MODE_READ_EXISTING,
                                     nullptr);
      }
      if (hidden(held, key)) {
        errno = ENOENT;
        return nullptr;
      }
    }
    return ops->open_file(fs, path, mode, entry);
  }
  if (key.empty() || archive_update_is_read_only(fs, ops) || !fs->context->temp_dir) {
    errno = EROFS;
    return nullptr;
  }
  // The new member's bytes wait in the scratch folder until the commit.
  static std::atomic<unsigned> serial{0};
  std::wstring staged = std::wstring(fs->context->temp_dir) + L"/pvx-held-" +
                        std::to_wstring(getpid()) + L"-" + std::to_wstring(++serial);
  vfs_file* file = disk->type->open_file(disk, staged.c_str(), VFS_MODE_NEW, nullptr);
  if (!file) {
    vfs_fs_set_error(fs, L"the scratch folder takes no file: %s", std::strerror(errno));
    return nullptr;
  }
  held = begin_changes(fs, ops);
  added_member member;
  member.path = path;
  if (entry) {
    member.entry = *entry;
    vfs_copy_name(member.entry.name, VFS_MAX_NAME, last_component(fs, path));
    if (fs->stat_layout == VFS_LAYOUT_DOS) member.entry.dos.attrib &= ~VFS_ATTR_DIRECTORY;
  } else {
    fill_entry(fs, &member.entry, path, false, time(nullptr));
  }
  member.staged = staged;
  auto previous = held->added.find(key);
  if (previous != held->added.end()) drop_staged(fs, previous->second);
  held->added[key] = member;
  fs->modified = 1;
  vfs_fs_notify(fs, path);
  return file;
}

int archive_update_mkdir(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path,
                         vfs_time time) {
  const std::wstring key = key_of(fs, ops, path);
  if (key.empty() || archive_update_is_read_only(fs, ops)) {
    errno = EROFS;
    return -1;
  }
  vfs_entry existing;
  if (archive_update_stat(fs, ops, path, &existing) == 0) {
    if (vfs_entry_is_dir(fs->stat_layout, &existing)) return 0;
    errno = EEXIST;
    return -1;
  }
  held_changes* held = begin_changes(fs, ops);
  added_member member;
  member.path = path;
  member.folder = true;
  fill_entry(fs, &member.entry, path, true, time);
  held->added[key] = member;
  fs->modified = 1;
  vfs_fs_notify(fs, path);
  return 0;
}

int archive_update_remove(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path) {
  const std::wstring key = key_of(fs, ops, path);
  if (key.empty() || archive_update_is_read_only(fs, ops)) {
    errno = EROFS;
    return -1;
  }
  held_changes* held = held_of(fs);
  if (held) {
    auto added = held->added.find(key);
    if (added != held->added.end()) {
      // A new member taken back (the copy engine does so with a target it
      // could not fill): what stood there before shows again.
      const std::wstring below = key + L"/";
      for (auto it = held->added.begin(); it != held->added.end();) {
        if (it->first.compare(0, below.size(), below) == 0) {
          drop_staged(fs, it->second);
          it = held->added.erase(it);
        } else {
          ++it;
        }
      }
      added = held->added.find(key);
      drop_staged(fs, added->second);
      held->added.erase(added);
      return 0;
    }
    if (hidden(held, key)) {
      errno = ENOENT;
      return -1;
    }
  }
  if (ops->stat(fs, path, nullptr) != 0) {
    errno = ENOENT;
    return -1;
  }
  held = begin_changes(fs, ops);
  held->removed.insert(key);
  fs->modified = 1;
  vfs_fs_notify(fs, path);
  return 0;
}

int archive_update_rename(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* old_path,
                          const wchar_t* new_path) {
  const std::wstring from = key_of(fs, ops, old_path), to = key_of(fs, ops, new_path);
  if (from.empty() || to.empty() || archive_update_is_read_only(fs, ops)) {
    errno = EROFS;
    return -1;
  }
  vfs_entry entry;
  if (archive_update_stat(fs, ops, old_path, &entry) != 0) {
    errno = ENOENT;
    return -1;
  }
  // Onto another entry never; a new case of the same name is a rename.
  if (from != to && archive_update_stat(fs, ops, new_path, nullptr) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (to.compare(0, from.size() + 1, from + L"/") == 0) {
    errno = EINVAL;
    return -1;
  }
  held_changes* held = begin_changes(fs, ops);
  auto added = held->added.find(from);
  if (added != held->added.end()) {
    // A new member, or a new folder with what was put in it, moves.
    std::map<std::wstring, added_member> moved;
    const std::wstring below = from + L"/";
    for (auto it = held->added.begin(); it != held->added.end();) {
      if (it->first == from || it->first.compare(0, below.size(), below) == 0) {
        added_member member = it->second;
        const std::wstring rest = it->first.substr(from.size());
        member.path = new_path + member.path.substr(std::wstring(old_path).size());
        if (it->first == from)
          vfs_copy_name(member.entry.name, VFS_MAX_NAME, last_component(fs, new_path));
        moved[to + rest] = member;
        it = held->added.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [key, member] : moved) held->added[key] = member;
    fs->modified = 1;
    vfs_fs_notify(fs, new_path);
    return 0;
  }
  // A member of the archive: a folder of the archive keeps its name (its
  // members would all have to move).
  if (vfs_entry_is_dir(fs->stat_layout, &entry)) {
    errno = ENOTSUP;
    return -1;
  }
  added_member member;
  member.path = new_path;
  member.entry = entry;
  vfs_copy_name(member.entry.name, VFS_MAX_NAME, last_component(fs, new_path));
  member.from = old_path;
  if (from != to) held->removed.insert(from);
  held->added[to] = member;
  fs->modified = 1;
  vfs_fs_notify(fs, new_path);
  return 0;
}

int archive_update_pending(vfs_fs* fs) {
  held_changes* held = fs ? held_of(fs) : nullptr;
  return held && (!held->added.empty() || !held->removed.empty()) ? 1 : 0;
}

int archive_update_commit(vfs_fs* fs) {
  std::unique_ptr<held_changes> held = take_held(fs);
  if (!held) return 0;
  int result = 0;
  if (!held->added.empty() || !held->removed.empty()) result = write_new_archive(fs, held.get());
  drop_all_staged(fs, held.get());
  // Whatever the outcome, a pane showing the archive lists it anew: the
  // members as written, or as they were.
  vfs_fs_notify(fs, L"");
  return result;
}

void archive_update_discard(vfs_fs* fs) {
  std::unique_ptr<held_changes> held = take_held(fs);
  if (!held) return;
  drop_all_staged(fs, held.get());
  vfs_fs_notify(fs, L"");
}

int archive_update_end(vfs_fs* fs) {
  // A file system going away writes its changes with members of its own
  // opened and closed: their holds must not take it away a second time.
  vfs_fs_add_ref(fs);
  int result = archive_update_commit(fs);
  fs->ref_count--;
  return result;
}
