// Replacing a disk file by writing beside it (the rule: vfs_replace.h).
#include "filesystem/vfs_replace.h"

#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "platform/fsname.h"  // PVX_NATIVE_MAX only: nothing of the library is linked

namespace {

// Temporary files of writers are named ".pvx-<pid>-<ten characters>" (a
// copied link's stand-in adds "l", an archive a plug-in writes beside its
// placeholder an extension): the prefix says they are ours, the pid whose
// they are. Backups of files written in place hold the user's old
// data and are named otherwise, so that no sweep ever takes them.
const char kTempPrefix[] = ".pvx-";
const char kBackupPrefix[] = ".pvx-keep-";

// The process's id, asked of the kernel once (and again in a child after a
// fork): every new file of a copy names its writer.
std::atomic<pid_t> g_ownPid{0};

void forget_own_pid() { g_ownPid.store(0, std::memory_order_relaxed); }

pid_t own_pid() {
  pid_t pid = g_ownPid.load(std::memory_order_relaxed);
  if (pid == 0) {
    static const int registered = pthread_atfork(nullptr, nullptr, forget_own_pid);
    (void)registered;
    pid = getpid();
    g_ownPid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

// Random bytes for temporary names, drawn from the kernel a few hundred at
// a time instead of one call a file. A child after a fork may draw the same
// bytes as its parent: its names carry its own pid.
bool random_bytes(unsigned char* out, size_t count) {
  thread_local unsigned char pool[240];
  thread_local size_t left = 0;
  if (left < count) {
    if (getrandom(pool, sizeof pool, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof pool))
      return false;
    left = sizeof pool;
  }
  memcpy(out, pool + sizeof pool - left, count);
  left -= count;
  return true;
}

int create_named_beside(int dirfd, const char* target, int flags, mode_t mode, std::string* temp,
                        const std::string& prefix) {
  const char* slash = strrchr(target, '/');
  const std::string folder =
      slash ? std::string(target, static_cast<size_t>(slash - target) + 1) : std::string();
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[10];
    if (!random_bytes(random, sizeof random)) {
      // Early in boot the pool may not be ready: the clock and the process
      // still make a name that O_EXCL checks.
      uint64_t seed = static_cast<uint64_t>(own_pid()) * 0x9E3779B97F4A7C15ULL ^
                      reinterpret_cast<uintptr_t>(temp) ^ static_cast<uint64_t>(attempt);
      for (unsigned char& b : random) b = static_cast<unsigned char>(seed >>= 5);
    }
    std::string name = folder + prefix;
    for (unsigned char b : random) name += digits[b % 36];
    if (name.size() >= PVX_NATIVE_MAX) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = openat(dirfd, name.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *temp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The pid a temporary file's name carries, or 0 when the name is not one
// of a writer's temporary files.
pid_t temp_owner(const char* name) {
  if (strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0) return 0;
  const char* p = name + sizeof kTempPrefix - 1;
  char* end = nullptr;
  if (*p < '1' || *p > '9') return 0;
  errno = 0;
  long pid = strtol(p, &end, 10);
  if (errno || *end != '-' || pid <= 0 || pid > INT_MAX) return 0;
  // Ten characters, then nothing, "l" (a copied link's stand-in) or an
  // extension (an archive a plug-in writes beside its placeholder).
  size_t rest = strlen(end + 1);
  if (rest < 10 || (rest > 10 && end[11] != '.' && !(rest == 11 && end[11] == 'l'))) return 0;
  return static_cast<pid_t>(pid);
}

// Whether the writer of a temporary file is gone: its process is not
// running, and nobody holds the lock every writer keeps on its file (a pid
// of another machine or namespace, or one given to a new process, is
// never taken for a dead writer while the file is still being written).
bool temp_is_dead(int dirfd, const char* name, pid_t pid) {
  if (pid == own_pid() || kill(pid, 0) == 0 || errno != ESRCH) return false;
  int fd = openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A copied link's stand-in is a link: nothing to lock, the pid decides.
    struct stat st;
    return errno == ELOOP && fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(st.st_mode);
  }
  struct stat st;
  bool dead = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return dead;
}

// The folders this process has swept: one look at a folder per process is
// enough, since a writer of this process leaves nothing behind while it
// lives. A folder is known by its device, inode and birth time (an inode
// number is reused when a folder is removed and another one made).
struct folder_id {
  dev_t dev;
  ino_t ino;
  int64_t born_sec;
  uint32_t born_nsec;
  bool operator<(const folder_id& o) const {
    return std::tie(dev, ino, born_sec, born_nsec) <
           std::tie(o.dev, o.ino, o.born_sec, o.born_nsec);
  }
};

std::mutex g_sweptLock;
std::set<folder_id> g_swept;

bool identify_folder(int fd, folder_id* id) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) return false;
  id->dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  id->ino = sx.stx_ino;
  const bool born = (sx.stx_mask & STATX_BTIME) != 0;
  id->born_sec = born ? sx.stx_btime.tv_sec : 0;
  id->born_nsec = born ? sx.stx_btime.tv_nsec : 0;
  return true;
}

// The folder descriptor fd swept, unless this process swept it before.
void sweep_folder(int fd) {
  folder_id id{};
  bool first = false;
  if (identify_folder(fd, &id)) {
    std::lock_guard<std::mutex> hold(g_sweptLock);
    first = g_swept.insert(id).second;
  }
  if (first) vfs_sweep_dead_temps(fd);
}

// Sweeps the folder holding `target` (relative to dirfd) once per process:
// a name right in the folder the caller holds is answered by one statx of
// that folder.
void sweep_once(int dirfd, const char* target) {
  const char* slash = strrchr(target, '/');
  if (!slash && dirfd != AT_FDCWD) {
    sweep_folder(dirfd);
    return;
  }
  const std::string folder =
      slash ? std::string(target, static_cast<size_t>(slash - target) + 1) : std::string(".");
  int fd = openat(dirfd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  sweep_folder(fd);
  close(fd);
}

// A new file beside `target`, named for this process and locked while it is
// open; the folder is swept first unless the caller has seen to it.
int create_locked_beside(int dirfd, const char* target, int flags, mode_t mode, std::string* temp,
                         bool sweep) {
  if (sweep) sweep_once(dirfd, target);
  const std::string prefix = kTempPrefix + std::to_string(own_pid()) + "-";
  int fd = create_named_beside(dirfd, target, flags, mode, temp, prefix);
  // Held until the file is closed for good (a stream's duplicate shares
  // it): a sweep never takes a file whose writer lives.
  if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

}  // namespace

void vfs_sweep_folder_once(int dirfd) { sweep_folder(dirfd); }

int vfs_sweep_dead_temps(int dirfd) {
  // A descriptor of its own: a duplicate would share (and move) the
  // caller's reading position.
  int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return -1;
  }
  std::vector<std::string> dead;
  while (struct dirent* e = readdir(dir)) {
    pid_t pid = temp_owner(e->d_name);
    if (pid && temp_is_dead(dirfd, e->d_name, pid)) dead.emplace_back(e->d_name);
  }
  closedir(dir);
  int removed = 0;
  for (const std::string& name : dead)
    if (unlinkat(dirfd, name.c_str(), 0) == 0) ++removed;
  return removed;
}

int vfs_create_beside(int dirfd, const char* target, int flags, mode_t mode, std::string* temp) {
  return create_locked_beside(dirfd, target, flags, mode, temp, true);
}

namespace {

bool write_all(int fd, const char* data, size_t size) {
  while (size) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Every byte of `in` from its start into `out` at its position.
bool copy_all(int in, int out) {
  if (lseek(in, 0, SEEK_SET) != 0) return false;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(out, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

// The extended attributes of the file `old` (an O_PATH descriptor; access
// lists included) onto fd, as far as the file system has them and the user
// may set them.
void copy_xattrs(int old, int fd) {
  char from[32];
  snprintf(from, sizeof from, "/proc/self/fd/%d", old);
  ssize_t size = listxattr(from, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  size = listxattr(from, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + size; name += strlen(name) + 1) {
    ssize_t n = getxattr(from, name, nullptr, 0);
    if (n < 0) continue;
    value.resize(static_cast<size_t>(n) + 1);
    n = getxattr(from, name, value.data(), value.size());
    if (n >= 0) fsetxattr(fd, name, value.data(), static_cast<size_t>(n), 0);
  }
}

// The old data of a multiply linked file into a backup beside it.
bool make_backup(vfs_replace* r) {
  int old = openat(r->dirfd, r->target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (old < 0) return false;
  int fd =
      create_named_beside(r->dirfd, r->target.c_str(), O_WRONLY, 0600, &r->backup, kBackupPrefix);
  bool ok = fd >= 0 && copy_all(old, fd) && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  close(old);
  if (!ok && !r->backup.empty()) {
    unlinkat(r->dirfd, r->backup.c_str(), 0);
    r->backup.clear();
  }
  return ok;
}

// Puts a backup's data back into the target in place; the backup goes
// only when that worked.
bool restore_backup(vfs_replace* r) {
  int in = openat(r->dirfd, r->backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  int out =
      openat(r->dirfd, r->target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  bool ok = out >= 0 && copy_all(in, out) && fsync(out) == 0;
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  if (ok) unlinkat(r->dirfd, r->backup.c_str(), 0);
  return ok;
}

// Opens the target itself for writing: a FIFO or device as it is, a
// regular file emptied. A FIFO nobody reads is refused (ENXIO) instead of
// waiting for a reader forever.
bool open_in_place(vfs_replace* r, bool readable) {
  int flags = (readable ? O_RDWR : O_WRONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (r->regular) flags |= O_TRUNC;
  r->fd = openat(r->dirfd, r->target.c_str(), flags);
  // Writes wait for the reader or the device as usual.
  if (r->fd >= 0) fcntl(r->fd, F_SETFL, fcntl(r->fd, F_GETFL) & ~O_NONBLOCK);
  r->in_place = r->fd >= 0;
  return r->in_place;
}

// A regular file written in place, its old data kept in a backup first.
bool backup_and_open_in_place(vfs_replace* r, bool readable) {
  if (!make_backup(r)) return false;
  if (open_in_place(r, readable)) return true;
  int saved = errno;
  unlinkat(r->dirfd, r->backup.c_str(), 0);
  r->backup.clear();
  errno = saved;
  return false;
}

// The file a symbolic link leads to, as a path (the link stays; what it
// leads to is replaced). A link that leads nowhere (missing target, loop)
// is refused, as `cp` refuses to write through it.
bool follow_link(vfs_replace* r) {
  int p = openat(r->dirfd, r->target.c_str(), O_PATH | O_CLOEXEC);
  if (p < 0) return false;
  char proc[32], resolved[PATH_MAX];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", p);
  ssize_t n = readlink(proc, resolved, sizeof resolved - 1);
  int saved = errno;
  close(p);
  if (n <= 0 || resolved[0] != '/') {
    errno = n <= 0 ? saved : ENOENT;
    return false;
  }
  r->dirfd = AT_FDCWD;
  r->target.assign(resolved, static_cast<size_t>(n));
  return true;
}

// Gives the complete new file `temp` the name `target`, which must still be
// free: an atomic rename that refuses to replace, or a hard link where the
// file system has no such rename. A file system with neither (FAT) is
// checked just before a plain rename.
int link_into_place(int dirfd, const char* temp, const char* target) {
  if (renameat2(dirfd, temp, dirfd, target, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  if (linkat(dirfd, temp, dirfd, target, 0) == 0) {
    unlinkat(dirfd, temp, 0);
    return 0;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return -1;
  struct stat st;
  if (fstatat(dirfd, target, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (errno != ENOENT) return -1;
  return renameat(dirfd, temp, dirfd, target);
}

}  // namespace

namespace {

// Whether a file made without a name can be given one later by this
// process: through its descriptor where the process may (AT_EMPTY_PATH), or
// through its entry under /proc/self/fd. Asked once.
bool unnamed_files_linkable() {
  static const bool linkable = [] {
    struct stat st;
    return stat("/proc/self/fd", &st) == 0 && S_ISDIR(st.st_mode);
  }();
  return linkable;
}

// A new file without a name in the folder of `target`: nothing of it is
// seen under any name until vfs_replace_finish links it in, and a run that
// dies half way leaves nothing at all behind (the file system frees it).
// Linking it costs a third of a create and rename of a hidden name, most in
// a large folder. -1 with errno; EOPNOTSUPP (or the errors of kernels and
// file systems without such files) tells the caller to name it instead.
int create_unnamed_beside(int dirfd, const char* target, int access_mode, mode_t mode) {
  if (!unnamed_files_linkable()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const char* slash = strrchr(target, '/');
  const std::string folder =
      slash ? std::string(target, static_cast<size_t>(slash - target) + 1) : std::string(".");
  return openat(dirfd, folder.c_str(), access_mode | O_TMPFILE | O_CLOEXEC, mode);
}

bool no_unnamed_files_here(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL ||
         error == ENOSYS;
}

// Gives the unnamed file fd the name `target`, which must still be free: a
// link never replaces what may have appeared under the name meanwhile.
int link_unnamed_into_place(int fd, int dirfd, const char* target) {
  if (linkat(fd, "", dirfd, target, AT_EMPTY_PATH) == 0) return 0;
  // Without the capability the kernel answers ENOENT: the same link made
  // through the descriptor's entry needs none.
  if (errno != ENOENT && errno != EPERM) return -1;
  char proc[40];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, proc, dirfd, target, AT_SYMLINK_FOLLOW);
}

// The start of a new name (r's folder and target set): the file is made
// without a name, or beside it under a hidden one where the file system
// cannot, and vfs_replace_finish links it in without replacing anything.
int begin_new(vfs_replace* r, int access_mode, mode_t new_mode, bool sweep) {
  r->fd = create_unnamed_beside(r->dirfd, r->target.c_str(), access_mode, new_mode);
  if (r->fd >= 0) {
    r->created = r->unnamed = true;
    return 0;
  }
  if (!no_unnamed_files_here(errno)) return -1;
  r->fd = create_locked_beside(r->dirfd, r->target.c_str(), access_mode, new_mode, &r->temp, sweep);
  if (r->fd < 0) return -1;
  r->created = true;
  return 0;
}

}  // namespace

int vfs_replace_begin_new_at(vfs_replace* r, int dirfd, const char* name, mode_t new_mode,
                             bool readable, bool swept) {
  *r = vfs_replace();
  if (!name || !*name) {
    errno = ENOENT;
    return -1;
  }
  r->dirfd = dirfd;
  r->target = name;
  return begin_new(r, readable ? O_RDWR : O_WRONLY, new_mode, !swept);
}

int vfs_replace_begin_at(vfs_replace* r, int dirfd, const char* name, mode_t new_mode,
                         bool readable) {
  *r = vfs_replace();
  if (!name || !*name) {
    errno = ENOENT;
    return -1;
  }
  r->dirfd = dirfd;
  r->target = name;
  const int access_mode = readable ? O_RDWR : O_WRONLY;
  // A new name first (the common case of a copy): the file is written
  // beside it too and linked in under the name only when complete, so that
  // a run that dies half way (killed, a power cut of the program) leaves no
  // half file that looks like a whole one, only a temporary file a later
  // writer sweeps away. A link, even one to nothing, is not a new name.
  struct stat st;
  if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return -1;
    return begin_new(r, access_mode, new_mode, true);
  }
  if (S_ISLNK(st.st_mode)) {
    if (!follow_link(r)) return -1;
    if (fstatat(r->dirfd, r->target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  r->existed = true;
  r->regular = S_ISREG(st.st_mode);
  if (!r->regular) return open_in_place(r, readable) ? 0 : -1;
  // Other names of the file must keep seeing it: written in place.
  if (st.st_nlink > 1) return backup_and_open_in_place(r, readable) ? 0 : -1;
  // Private while it is being written; the old file's mode is set below.
  r->fd = vfs_create_beside(r->dirfd, r->target.c_str(), access_mode, 0600, &r->temp);
  if (r->fd < 0) return -1;
  // Owner first: changing it clears set-id bits. A file of another owner
  // that this user cannot give away is written in place when it may be, so
  // that it stays theirs; when it may not, the new file is the user's.
  if (fchown(r->fd, st.st_uid, st.st_gid) != 0 && st.st_uid != geteuid() &&
      faccessat(r->dirfd, r->target.c_str(), W_OK, 0) == 0) {
    close(r->fd);
    r->fd = -1;
    unlinkat(r->dirfd, r->temp.c_str(), 0);
    r->temp.clear();
    return backup_and_open_in_place(r, readable) ? 0 : -1;
  }
  fchmod(r->fd, st.st_mode & 0777);  // set-id bits never travel to new data
  int old = openat(r->dirfd, r->target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (old >= 0) {
    copy_xattrs(old, r->fd);
    close(old);
  }
  return 0;
}

int vfs_replace_begin(vfs_replace* r, const char* path, mode_t new_mode, bool readable) {
  return vfs_replace_begin_at(r, AT_FDCWD, path, new_mode, readable);
}

bool vfs_replace_needs_sync(const vfs_replace* r) {
  // A new name has nothing to protect; a FIFO or device has had its data.
  return r->regular && !r->created;
}

int vfs_replace_finish(vfs_replace* r, bool ok) {
  if (r->target.empty()) {
    errno = EBADF;
    return -1;
  }
  int saved = errno;
  if (r->unnamed) {
    if (r->fd < 0) {
      r->target.clear();
      errno = EBADF;
      return -1;
    }
    // Linked while its descriptor is open: closed first, it would be gone.
    // A file that appeared under the name meanwhile is someone else's: it
    // is not replaced, and the copy fails.
    if (ok && link_unnamed_into_place(r->fd, r->dirfd, r->target.c_str()) != 0) {
      ok = false;
      saved = errno;
    }
    if (close(r->fd) != 0 && ok) {
      // The name was linked to this file a moment ago: what the close
      // reports unwritten makes it no whole copy.
      saved = errno;
      ok = false;
      unlinkat(r->dirfd, r->target.c_str(), 0);
    }
    r->fd = -1;
    r->target.clear();
    errno = saved;
    return ok ? 0 : -1;
  }
  // The new data reaches the disk before it takes the old data's place.
  if (r->fd >= 0) {
    if (ok && vfs_replace_needs_sync(r) && fsync(r->fd) != 0) ok = false;
    saved = errno;
    if (close(r->fd) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    r->fd = -1;
  }
  if (r->created) {
    // A file that appeared under the name meanwhile is someone else's: it
    // is not replaced, and the copy fails.
    if (ok && link_into_place(r->dirfd, r->temp.c_str(), r->target.c_str()) != 0) {
      ok = false;
      saved = errno;
    }
    if (!ok) unlinkat(r->dirfd, r->temp.c_str(), 0);
  } else if (!r->in_place) {
    if (ok && renameat(r->dirfd, r->temp.c_str(), r->dirfd, r->target.c_str()) != 0) {
      ok = false;
      saved = errno;
    }
    if (!ok) unlinkat(r->dirfd, r->temp.c_str(), 0);
  } else if (!r->backup.empty()) {
    if (ok)
      unlinkat(r->dirfd, r->backup.c_str(), 0);
    else
      restore_backup(r);  // a backup that could not go back stays beside
  }
  r->target.clear();  // ended: a second call finds nothing to do
  errno = saved;
  return ok ? 0 : -1;
}

bool vfs_replace_file(const char* path, const void* data, size_t size, mode_t mode) {
  if (!data && size) return false;
  vfs_replace r;
  if (vfs_replace_begin(&r, path, mode ? mode : 0644) != 0) return false;
  bool ok = true;
  // A mode asked for is the result's, whatever the umask or the old file's.
  if (mode && r.regular && !r.in_place) ok = fchmod(r.fd, mode) == 0;
  if (ok) ok = write_all(r.fd, static_cast<const char*>(data), size);
  return vfs_replace_finish(&r, ok) == 0;
}
