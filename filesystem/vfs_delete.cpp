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
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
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

// One overwrite pass over the whole current size of an open file; a disk
// file is synced so that the passes cannot be merged in the page cache.
bool fill_pass(vfs_file* file, unsigned char value, int random) {
  uint64_t size = file->ops->get_size(file);
  unsigned char buffer[10240];
  uint64_t written = vfs_file_fill(file, value, random, buffer, sizeof buffer);
  bool ok = written == size;
  if (file->ops->error && file->ops->error(file)) ok = false;
  if (ok && vfs_fs_is_host(file->fs)) ok = vfs_host_file_sync(file) == 0;
  return ok;
}

// The passes of a wipe mode: zeros; or zeros, 0xFF and random bytes.
struct wipe_step {
  unsigned char value;
  int random;
};
const wipe_step kWipeSteps[] = {{0, 0}, {0xFF, 0}, {0, 1}};
size_t wipe_step_count(uint32_t wipe_mode) {
  return wipe_mode == VFS_WIPE_THREE ? 3 : wipe_mode == VFS_WIPE_ZEROS ? 1 : 0;
}

// A pass on a file of another file system, each one opened anew.
bool wipe_pass(vfs_fs* fs, const wchar_t* path, const wipe_step& step) {
  vfs_file* file = fs->type->open_file(fs, path, VFS_MODE_UPDATE, nullptr);
  if (!file) return false;
  bool ok = fill_pass(file, step.value, step.random);
  file->ops->close(&file);
  return ok;
}

bool entry_is_dir(vfs_fs* fs, const vfs_entry_fields* e) {
  return vfs_entry_is_dir(fs->stat_layout, e);
}

// Whether the volume of a disk path has a recycle bin that may take it
// (GIO's answer; a path it cannot examine is left to the trash call).
bool host_can_trash(const char* native) {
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

// One pass over the allocated extents of an open file (SEEK_DATA and
// SEEK_HOLE): a hole holds no data to destroy, and writing it would allocate
// the whole apparent size of a sparse file. Nothing is written past the
// size. A file system that cannot tell its holes reports the whole file as
// data.
bool wipe_extents(int fd, off_t size, const wipe_step& step) {
  unsigned char buffer[10240];
  if (!step.random) memset(buffer, step.value, sizeof buffer);
  off_t pos = 0;
  while (pos < size) {
    off_t data = lseek(fd, pos, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      if (errno != EINVAL) return false;
      data = pos;
    }
    if (data >= size) break;
    off_t hole = lseek(fd, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
    for (off_t at = data; at < hole;) {
      const size_t n = static_cast<size_t>(std::min<off_t>(sizeof buffer, hole - at));
      if (step.random) {
        for (size_t got = 0; got < n;) {
          ssize_t r = getrandom(buffer + got, n - got, 0);
          if (r < 0 && errno != EINTR) return false;
          if (r > 0) got += static_cast<size_t>(r);
        }
      }
      ssize_t written = pwrite(fd, buffer, n, at);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return false;
      if (written == 0) {
        errno = ENOSPC;
        return false;
      }
      at += written;
    }
    pos = hole;
  }
  // Synced, so that the passes cannot be merged in the page cache.
  return fdatasync(fd) == 0;
}

// Overwrites the regular file `name` of the folder dirfd in place. The file
// is opened without following a link, and must still be the entry that was
// examined (`st`) and have no other name: the data of a file that is also
// reachable from elsewhere is never destroyed. The user's own read-only file
// is made writable for it, as its owner may, and gets its mode back after
// it; a wipe that fails leaves the file's size as it was.
bool wipe_at(int dirfd, const char* name, const struct stat& st, uint32_t wipe_mode) {
  int fd = openat(dirfd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  bool made_writable = false;
  if (fd < 0 && errno == EACCES && st.st_uid == geteuid() && !(st.st_mode & S_IWUSR)) {
    if (fchmodat(dirfd, name, (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0) {
      errno = EACCES;
      return false;
    }
    made_writable = true;
    fd = openat(dirfd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return false;
  vfs_unique_fd file(fd);
  struct stat now;
  if (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino ||
      !S_ISREG(now.st_mode) || now.st_nlink > 1) {
    errno = ESTALE;
    return false;
  }
  bool ok = true;
  for (size_t i = 0; ok && i < wipe_step_count(wipe_mode); ++i)
    ok = wipe_extents(fd, now.st_size, kWipeSteps[i]);
  const int error = errno;
  if (!ok) {
    struct stat after;
    if (fstat(fd, &after) == 0 && after.st_size > now.st_size) (void)ftruncate(fd, now.st_size);
  }
  // The mode goes back whatever the outcome: the removal that follows needs
  // no write access to the file, and one that fails leaves it as it was.
  if (made_writable) (void)fchmod(fd, st.st_mode & 07777);
  errno = error;
  return ok;
}

// Sends the entry `name` of the disk folder dirfd, examined as `st`, to the
// recycle bin whole (a folder with everything in it), as the desktop's own
// trash does. The recycle bin takes paths: it gets the path only when it
// still leads to this very entry. 0, VFS_DELETE_NO_TRASH or -1.
int host_trash_at(vfs_fs* fs, const wchar_t* path, const struct stat& st) {
  char native[PVX_NATIVE_MAX];
  struct stat by_path;
  if (!host_native_path(fs, path, native, sizeof native)) return -1;
  if (lstat(native, &by_path) != 0 || by_path.st_dev != st.st_dev || by_path.st_ino != st.st_ino) {
    errno = ESTALE;
    return -1;
  }
  if (!host_can_trash(native)) return VFS_DELETE_NO_TRASH;
  wchar_t full[VFS_MAX_PATH];
  if (vfs_host_full_path(fs, full, path) < 0 || vfs_host_delete(full, 1) != 0) return -1;
  return 0;
}

// Deletes the entry `name` of the disk folder dirfd: with the recycle bin
// any entry goes there whole; otherwise a folder is removed (it is empty by
// now), a link is removed itself, a file is wiped first when asked (unless
// it has other names, see wipe_at) and unlinked. The entry is reached
// through the folder's descriptor, so a folder renamed or swapped for a link
// meanwhile cannot redirect the delete. `listed` is the kind the walk knows
// (S_IFMT bits, 0 when it knows none): a plain removal takes it and examines
// nothing, as rm does. An entry swapped since for another kind then fails
// to go (a folder is not unlinked, a link or file not removed as a folder)
// and is reported; the recycle bin and a wipe examine the entry itself.
// 0, VFS_DELETE_NO_TRASH or -1.
int host_delete_at(vfs_fs* fs, int dirfd, const char* name, const wchar_t* path, uint32_t wipe_mode,
                   uint32_t listed) {
  if (listed && wipe_mode == VFS_WIPE_PERMANENT) {
    if (unlinkat(dirfd, name, S_ISDIR(listed) ? AT_REMOVEDIR : 0) != 0) return -1;
    vfs_fs_notify(fs, path);
    return 0;
  }
  struct stat st;
  if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (wipe_mode == VFS_WIPE_RECYCLE) {
    if (int rc = host_trash_at(fs, path, st)) return rc;
  } else if (S_ISDIR(st.st_mode)) {
    if (unlinkat(dirfd, name, AT_REMOVEDIR) != 0) return -1;
  } else {
    // A file with other links is only unlinked: its data lives on elsewhere.
    if (S_ISREG(st.st_mode) && st.st_nlink == 1 && wipe_step_count(wipe_mode) &&
        !wipe_at(dirfd, name, st, wipe_mode))
      return -1;
    if (unlinkat(dirfd, name, 0) != 0) return -1;
  }
  vfs_fs_notify(fs, path);
  return 0;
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

// vfs_delete_one on a file system other than the disk, with what the
// caller already knows: whether the path is a symbolic link (-1: not known).
int delete_one_other(vfs_fs* fs, const wchar_t* path, uint32_t wipe_mode, int known_link) {
  if (known_link < 0) known_link = vfs_path_is_symlink(fs, path);
  if (wipe_step_count(wipe_mode) && !known_link && !vfs_fs_is_dir(fs, path)) {
    for (size_t i = 0; i < wipe_step_count(wipe_mode); ++i)
      if (!wipe_pass(fs, path, kWipeSteps[i])) return -1;
  }
  return fs->type->remove(fs, path) == 0 ? 0 : -1;
}

// Deletes an entry of another file system that refuses read-only entries:
// it is made writable first, and gets its old state back when the delete
// fails after all.
int delete_other_writable(vfs_fs* fs, const wchar_t* path, const vfs_entry_fields* e,
                          uint32_t wipe_mode, int known_link) {
  bool change = fs->type->set_attributes && !vfs_entry_is_writable(fs->stat_layout, e);
  if (change && known_link < 0) known_link = vfs_path_is_symlink(fs, path);
  if (known_link > 0) change = false;
  const uint32_t old_value =
      fs->stat_layout == VFS_LAYOUT_STAT ? (e->st.mode & 07777) : e->dos.attrib;
  if (change) {
    uint32_t value = fs->stat_layout == VFS_LAYOUT_STAT ? (old_value | VFS_MODE_WRITABLE) : 0;
    fs->type->set_attributes(fs, path, value);
  }
  int rc = delete_one_other(fs, path, wipe_mode, known_link);
  if (rc != 0 && change) fs->type->set_attributes(fs, path, old_value);
  return rc;
}

// The state of one delete walk.
struct delete_walk {
  vfs_fs* fs;
  const vfs_tree* tree;
  vfs_delete_job* job;
  bool host;
  vfs_entry* scratch;  // for before_delete, one for the whole walk
};

// Counts a failure and asks whether to go on (a job without on_error goes on).
int failed(delete_walk& w, const wchar_t* path) {
  w.job->failures++;
  return w.job->on_error ? w.job->on_error(path, w.job) : 1;
}

// The walk over one sibling chain of folder (whose descriptor is dirfd on
// the disk, else -1), children before their folder. No level keeps a path
// buffer: paths live on the heap at their own length.
int walk(delete_walk& w, const wchar_t* folder, int dirfd, int32_t first) {
  vfs_fs* fs = w.fs;
  vfs_delete_job* job = w.job;
  int result = 1;
  // One path and one native name buffer a folder, not a pair of heap
  // strings an entry: a tree of small files is mostly this loop.
  std::wstring joined;
  std::string native_buffer(w.host ? PVX_NATIVE_MAX : 0, '\0');
  for (int32_t i = first; i >= 0 && result; i = w.tree->nodes[i].next_sibling) {
    const vfs_node& node = w.tree->nodes[i];
    const wchar_t* name = vfs_tree_name(w.tree, i);
    vfs_fs_clear_error(fs);
    if (!vfs_path_join(&joined, folder, name, job->separator) ||
        (w.host && pvx_name_to_native(name, &native_buffer[0], native_buffer.size()) <= 0)) {
      result = failed(w, name);
      continue;
    }
    const char* native = native_buffer.c_str();
    const wchar_t* path = joined.c_str();
    // A link is an entry of its own, whatever it points to: never entered,
    // never wiped, never given another mode.
    const bool listed_link =
        fs->stat_layout == VFS_LAYOUT_STAT && (node.st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK;
    int known_link = listed_link ? 1 : -1;
    bool dir = !listed_link && entry_is_dir(fs, &node);
    // A folder that could not be entered or listed whole: reported once
    // here, not again by a removal that must fail.
    bool reported = false;
    // The recycle bin takes a folder whole, so that it comes back in one
    // piece: its contents are not walked.
    const bool whole = w.host && job->wipe_mode == VFS_WIPE_RECYCLE && job->delete_dirs;
    if (dir && job->recurse && !whole) {
      vfs_unique_fd child;
      if (w.host) {
        // On the disk the folder is entered by its descriptor, without
        // following a link: a folder swapped for a link since the listing
        // is removed as the link it now is, and nothing outside is touched.
        child.fd = openat(dirfd, native, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child.fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
          dir = false;
          known_link = 1;
        } else if (child.fd < 0) {
          reported = true;
          result = failed(w, path);
        }
      } else if (vfs_path_is_symlink(fs, path)) {
        dir = false;
        known_link = 1;
      } else {
        known_link = 0;
      }
      if (dir && !reported) {
        job->depth++;
        result = walk(w, path, child.fd, node.first_child);
        job->depth--;
        // A folder that could not be listed whole still holds what was not
        // seen: a failure even when the folder itself is to stay.
        if (result && (node.flags & VFS_NODE_UNLISTED)) {
          reported = true;
          result = failed(w, path);
        }
      }
    }
    if (!result) break;
    if (job->keep_going && !job->keep_going(fs, job)) continue;
    if (job->before_delete) {
      vfs_tree_get_entry(w.tree, i, w.scratch);
      if (!job->before_delete(path, w.scratch, job)) continue;
    }
    if (dir && !job->delete_dirs) continue;
    if (dir && reported) continue;
    // On the disk the mode stays as it is: Linux unlinks an entry of a
    // writable folder whatever the entry's own mode says.
    // What the walk knows of the entry by now: a folder it entered by its
    // descriptor, a link (listed, or met where a folder was listed), or the
    // listed kind.
    const uint32_t kind = dir ? S_IFDIR : known_link > 0 ? S_IFLNK : (node.st.mode & S_IFMT);
    int rc = w.host ? host_delete_at(fs, dirfd, native, path, job->wipe_mode, kind)
                    : delete_other_writable(fs, path, &node, job->wipe_mode, known_link);
    if (rc == VFS_DELETE_NO_TRASH) {
      rc = -1;
      if (job->confirm_permanent && job->confirm_permanent(path, job)) {
        if (dir && whole && job->recurse) {
          // The folder's contents go for good first, without a question
          // each: the user has answered for the folder.
          vfs_unique_fd child(
              openat(dirfd, native, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
          if (child.fd >= 0) {
            const uint64_t failures_before = job->failures;
            const uint32_t saved_mode = job->wipe_mode;
            auto saved_confirm = job->before_delete;
            job->wipe_mode = VFS_WIPE_PERMANENT;
            job->before_delete = nullptr;
            job->depth++;
            result = walk(w, path, child.fd, node.first_child);
            job->depth--;
            job->wipe_mode = saved_mode;
            job->before_delete = saved_confirm;
            if (!result) break;
            if (job->failures != failures_before) continue;  // told already; the folder stays
          }
        }
        rc = w.host ? host_delete_at(fs, dirfd, native, path, VFS_WIPE_PERMANENT, 0)
                    : delete_one_other(fs, path, VFS_WIPE_PERMANENT, known_link);
      } else if (job->confirm_permanent) {
        continue;  // the user keeps it: a choice, not a failure
      }
    }
    if (rc != 0) result = failed(w, path);
  }
  if (result && job->keep_going && !job->keep_going(fs, job)) result = 0;
  return result ? 1 : 0;
}

}  // namespace

int vfs_delete_one(vfs_fs* fs, const wchar_t* path, uint32_t wipe_mode) {
  if (!fs || !path) return -1;
  if (!vfs_fs_is_host(fs)) return delete_one_other(fs, path, wipe_mode, -1);
  std::string name;
  vfs_unique_fd parent(vfs_host_open_parent(fs, path, &name));
  if (parent.fd < 0) return -1;
  return host_delete_at(fs, parent.fd, name.c_str(), path, wipe_mode, 0);
}

int vfs_delete_tree(vfs_fs* fs, const wchar_t* folder, const vfs_tree* tree, vfs_delete_job* job,
                    int32_t first) {
  if (!fs || !tree || !job) return 0;
  if (!folder) folder = L"";
  std::unique_ptr<vfs_entry> scratch(new (std::nothrow) vfs_entry);
  if (!scratch) return 0;
  delete_walk w{fs, tree, job, vfs_fs_is_host(fs) != 0, scratch.get()};
  vfs_unique_fd dir;
  if (w.host) {
    dir.fd = vfs_host_open_dir(fs, folder);
    if (dir.fd < 0) {
      job->failures++;
      if (job->on_error) job->on_error(folder, job);
      return 0;
    }
  }
  return walk(w, folder, dir.fd, first);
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
  const uint64_t failures_before = job->failures;
  int result = vfs_delete_tree(fs, folder, tree, job, vfs_tree_first(tree));
  return result && job->failures == failures_before ? 1 : 0;
}

int vfs_delete_path(vfs_fs* fs, const wchar_t* path, int recurse, uint32_t wipe_mode,
                    int delete_dirs) {
  if (!fs || !path || fs->type->stat(fs, path, nullptr) != 0) return 0;
  // Nothing here asks about an entry's size or date: the names and kinds
  // the folders' listings tell are all the walk needs.
  vfs_tree* tree = vfs_fs_read_tree_kinds(fs, path, nullptr);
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
