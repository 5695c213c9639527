// The delete engine and rename by pattern.
//
// Deleting never follows a symbolic link: a link is removed itself, its target
// is neither entered, wiped nor touched by a mode change. Wiping overwrites a
// file in place and syncs each pass to the disk, so the passes cannot be
// merged in the page cache; on journaling or copy-on-write file systems and
// on SSDs the old blocks may still survive, which no in-place overwrite can
// prevent.
#include "filesystem/vfs_delete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <gio/gio.h>

#include "filesystem/vfs.h"
#include "platform/fsname.h"

namespace {

// The native (byte) path of a path of a disk file system; false when it does
// not fit.
bool host_native_path(vfs_fs* fs, const wchar_t* path, char* out, size_t capacity) {
  wchar_t full[VFS_MAX_PATH];
  if (vfs_host_full_path(fs, full, path) < 0) return false;
  return pvx_name_to_native(full, out, capacity) >= 0;
}

// Flushes a wipe pass of a disk file to the device.
bool sync_host_file(vfs_fs* fs, const wchar_t* path) {
  char native[PVX_NATIVE_MAX];
  if (!host_native_path(fs, path, native, sizeof native)) return false;
  int fd = open(native, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// One overwrite pass over the whole current size of the file.
bool wipe_pass(vfs_fs* fs, const wchar_t* path, unsigned char value, int random) {
  vfs_file* file = fs->type->open_file(fs, path, VFS_MODE_UPDATE, nullptr);
  if (!file) return false;
  uint64_t size = file->ops->get_size(file);
  unsigned char buffer[10240];
  uint64_t written = vfs_file_fill(file, value, random, buffer, sizeof buffer);
  bool ok = written == size;
  if (file->ops->error && file->ops->error(file)) ok = false;
  file->ops->close(&file);
  if (ok && vfs_fs_is_host(fs)) ok = sync_host_file(fs, path);
  return ok;
}

bool entry_is_dir(vfs_fs* fs, const vfs_entry_fields* e) { return vfs_entry_is_dir(fs->stat_layout, e); }

// Clears the read-only state of an entry before it is deleted: attributes 0
// in the DOS layout, the owner's write bit added in the stat layout.
void make_writable(vfs_fs* fs, const wchar_t* path, const vfs_entry_fields* e) {
  if (!fs->type->set_attributes || vfs_entry_is_writable(fs->stat_layout, e)) return;
  uint32_t value = 0;
  if (fs->stat_layout == VFS_LAYOUT_STAT) value = (e->st.mode & 07777) | VFS_MODE_WRITABLE;
  fs->type->set_attributes(fs, path, value);
}

// Whether the volume of a disk path has a recycle bin that may take it
// (GIO's answer; a path it cannot examine is left to the trash call).
bool host_can_trash(const wchar_t* full) {
  char native[PVX_NATIVE_MAX];
  if (pvx_name_to_native(full, native, sizeof native) < 0) return true;
  GFile* file = g_file_new_for_path(native);
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                      G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
  bool can = true;
  if (info) {
    if (g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH))
      can = g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH);
    g_object_unref(info);
  }
  g_object_unref(file);
  return can;
}

}  // namespace

int vfs_fs_is_host(const vfs_fs* fs) { return fs && fs->type == &g_hostFsType; }

int vfs_path_is_symlink(vfs_fs* fs, const wchar_t* path) {
  if (!fs) return 0;
  if (vfs_fs_is_host(fs)) {
    char native[PVX_NATIVE_MAX];
    struct stat st;
    if (!host_native_path(fs, path, native, sizeof native)) return 0;
    return lstat(native, &st) == 0 && S_ISLNK(st.st_mode);
  }
  if (fs->stat_layout != VFS_LAYOUT_STAT) return 0;
  vfs_entry e;
  if (fs->type->stat(fs, path, &e) != 0) return 0;
  return (e.st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK;
}

namespace {

// vfs_delete_one with what the caller already knows: whether the path is a
// symbolic link (-1: not known).
int delete_one(vfs_fs* fs, const wchar_t* path, uint32_t wipe_mode, int known_link) {
  if (!fs || !path) return -1;
  auto is_link = [&] {
    if (known_link < 0) known_link = vfs_path_is_symlink(fs, path);
    return known_link != 0;
  };
  if ((wipe_mode == VFS_WIPE_ZEROS || wipe_mode == VFS_WIPE_THREE) && !is_link() &&
      !vfs_fs_is_dir(fs, path)) {
    if (!wipe_pass(fs, path, 0, 0)) return -1;
    if (wipe_mode == VFS_WIPE_THREE &&
        (!wipe_pass(fs, path, 0xFF, 0) || !wipe_pass(fs, path, 0, 1)))
      return -1;
  }
  if (!vfs_fs_is_host(fs) || wipe_mode != VFS_WIPE_RECYCLE)
    return fs->type->remove(fs, path) == 0 ? 0 : -1;

  wchar_t full[VFS_MAX_PATH];
  if (vfs_host_full_path(fs, full, path) < 0) return -1;
  // Folders are removed directly (they are empty by now); a file goes to the
  // recycle bin only where the volume has one, and is never deleted for good
  // unasked.
  if ((is_link() || !vfs_fs_is_dir(fs, path)) && !host_can_trash(full)) return VFS_DELETE_NO_TRASH;
  if (vfs_host_delete(full, 1) != 0) return -1;
  vfs_fs_notify(fs, path);
  return 0;
}

}  // namespace

int vfs_delete_one(vfs_fs* fs, const wchar_t* path, uint32_t wipe_mode) {
  return delete_one(fs, path, wipe_mode, -1);
}

int vfs_delete_tree(vfs_fs* fs, const wchar_t* folder, const vfs_tree* tree,
                    vfs_delete_job* job, int32_t first) {
  int result = 1;
  for (int32_t i = first; i >= 0 && result; i = tree->nodes[i].next_sibling) {
    const vfs_node& node = tree->nodes[i];
    const wchar_t* name = vfs_tree_name(tree, i);
    vfs_fs_clear_error(fs);
    std::wstring joined;
    if (!vfs_path_join(&joined, folder, name, job->separator)) {
      result = job->on_error ? job->on_error(name, job) : result;
      continue;
    }
    const wchar_t* path = joined.c_str();
    // A link is an entry of its own, whatever it points to. Disk listings
    // show links as links; the disk is asked again wherever following one
    // could do harm: entering a folder, changing a mode, wiping.
    const bool listed_link = fs->stat_layout == VFS_LAYOUT_STAT &&
                             (node.st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK;
    const bool wiping = job->wipe_mode == VFS_WIPE_ZEROS || job->wipe_mode == VFS_WIPE_THREE;
    const bool must_ask = !listed_link && (entry_is_dir(fs, &node) || wiping ||
                                           !vfs_entry_is_writable(fs->stat_layout, &node));
    const bool link = listed_link || (must_ask && vfs_path_is_symlink(fs, path));
    const int known_link = listed_link || must_ask ? (link ? 1 : 0) : -1;
    bool dir = !link && entry_is_dir(fs, &node);
    if (dir && job->recurse && node.first_child >= 0) {
      job->depth++;
      result = vfs_delete_tree(fs, path, tree, job, node.first_child);
      job->depth--;
    }
    if (!result) break;
    if (job->keep_going && !job->keep_going(fs, job)) continue;
    if (job->before_delete) {
      vfs_entry entry;
      vfs_tree_get_entry(tree, i, &entry);
      if (!job->before_delete(path, &entry, job)) continue;
    }
    if (dir && !job->delete_dirs) continue;
    if (!link) make_writable(fs, path, &node);
    int rc = delete_one(fs, path, job->wipe_mode, known_link);
    if (rc == VFS_DELETE_NO_TRASH) {
      rc = -1;
      if (job->confirm_permanent && job->confirm_permanent(path, job))
        rc = delete_one(fs, path, VFS_WIPE_PERMANENT, known_link);
      else if (job->confirm_permanent)
        continue;  // the user keeps it: a choice, not a failure
    }
    if (rc != 0 && job->on_error) result = job->on_error(path, job);
  }
  if (result && job->keep_going && !job->keep_going(fs, job)) result = 0;
  return result ? 1 : 0;
}

int vfs_delete_tree_start(vfs_fs* fs, const wchar_t* folder, const vfs_tree* tree,
                          vfs_delete_job* job) {
  if (!fs || !tree) return 0;
  vfs_delete_job fallback{};
  if (!job) {
    fallback.delete_dirs = 1;
    fallback.wipe_mode = VFS_WIPE_RECYCLE;
    fallback.separator = vfs_fs_separator(fs);
    job = &fallback;
  }
  if (!job->separator) job->separator = vfs_fs_separator(fs);
  job->depth = 0;
  job->fs = fs;
  return vfs_delete_tree(fs, folder ? folder : L"", tree, job, vfs_tree_first(tree));
}

int vfs_delete_path(vfs_fs* fs, const wchar_t* path, int recurse, uint32_t wipe_mode,
                    int delete_dirs) {
  if (!fs || !path || fs->type->stat(fs, path, nullptr) != 0) return 0;
  vfs_tree* tree = vfs_fs_read_tree(fs, path, nullptr);
  if (!tree) return 0;
  vfs_delete_job job{};
  job.recurse = recurse ? 1 : 0;
  job.delete_dirs = delete_dirs ? 1 : 0;
  job.wipe_mode = wipe_mode;
  job.separator = vfs_fs_separator(fs);
  int result = vfs_delete_tree_start(fs, path, tree, &job);
  vfs_tree_free(&tree);
  return result;
}

int vfs_dir_delete_tree(vfs_dir* dir, const vfs_tree* tree, vfs_delete_job* job) {
  if (!dir) return 0;
  return vfs_delete_tree_start(dir->fs, dir->path, tree, job);
}

int vfs_rename_by_pattern(vfs_fs* fs, const wchar_t* folder, const vfs_tree* tree,
                          const wchar_t* pattern, wchar_t* name_out, size_t capacity) {
  if (!fs || !tree || !pattern) return 0;
  const wchar_t sep = vfs_fs_separator(fs);
  wchar_t pattern_name[VFS_MAX_PATH], pattern_ext[VFS_MAX_PATH];
  vfs_path_split(pattern, nullptr, nullptr, pattern_name, pattern_ext, sep);
  const wchar_t* star = wcschr(pattern, L'*');
  const wchar_t* dot = wcschr(pattern, L'.');
  // "report.*" keeps each entry's extension; "*.txt" keeps each entry's name.
  const bool keep_extension = dot && star && dot < star;
  if (!folder) folder = L"";

  wchar_t new_name[VFS_MAX_PATH] = L"";
  for (int32_t i = vfs_tree_first(tree); i >= 0; i = tree->nodes[i].next_sibling) {
    const wchar_t* entry_name = vfs_tree_name(tree, i);
    wchar_t node_name[VFS_MAX_PATH], node_ext[VFS_MAX_PATH];
    vfs_path_split(entry_name, nullptr, nullptr, node_name, node_ext, sep);
    const wchar_t* name = keep_extension ? pattern_name : node_name;
    const wchar_t* ext = keep_extension ? node_ext : pattern_ext;
    std::wstring source, target;
    if (vfs_path_make(new_name, nullptr, nullptr, name, ext, sep) < 0 ||
        !vfs_path_join(&source, folder, entry_name, sep) ||
        !vfs_path_join(&target, folder, new_name, sep))
      return 0;
    if (source != target) {
      // Never replace an entry: some drivers' rename would do so silently.
      if (fs->type->stat(fs, target.c_str(), nullptr) == 0) return 0;
      if (fs->type->rename(fs, source.c_str(), target.c_str()) != 0) return 0;
    }
  }
  if (name_out && capacity && tree->count && tree->nodes[0].next_sibling < 0 &&
      tree->nodes[0].first_child < 0) {
    if (wcslen(new_name) >= capacity) return 0;
    wcscpy(name_out, new_name);
  }
  return 1;
}
