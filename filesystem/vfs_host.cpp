// The disk driver ("host"): the machine's own file systems through POSIX.
//
// Paths are native POSIX paths with '/' as the only separator; names cross
// the system boundary through the lossless UTF-8 conversion, so a name that
// is not valid UTF-8 survives listing, opening and renaming. Entries use
// the stat layout.
//
// Links: a listing (find_first, vfs_host_stat) shows a symbolic link as the
// link itself, so that recursive copies and deletes that walk listings never
// follow a link into a folder. The stat slot follows links, as a shell user
// expects (a link to a folder is entered like the folder); a link whose
// target is missing is reported as the link itself.
#include "filesystem/vfs_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>

#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_replace.h"
#include "platform/fsname.h"
#include "platform/mountinfo.h"

namespace {

// ---- paths -------------------------------------------------------------

int to_native(const wchar_t* path, char out[PVX_NATIVE_MAX]) {
  if (pvx_name_to_native(path, out, PVX_NATIVE_MAX) < 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return 0;
}

// The full disk path of a path of the file system, as host bytes.
int native_path(vfs_fs* fs, const wchar_t* path, char out[PVX_NATIVE_MAX]) {
  wchar_t full[VFS_MAX_PATH];
  if (vfs_host_full_path(fs, full, path) < 0) return -1;
  return to_native(full, out);
}

const char* last_component(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash && slash[1] ? slash + 1 : path;
}

// An absolute form of a folder path without ".", ".." or doubled
// separators, made from the text alone (links are kept as they are, so the
// path the user typed is the path shown).
int absolute_path(const char* path, std::string* out) {
  std::string text;
  if (path[0] != '/') {
    char cwd[PVX_NATIVE_MAX];
    if (!getcwd(cwd, sizeof cwd)) return -1;
    text = cwd;
    text += '/';
  }
  text += path;
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == '/') ++i;
    size_t end = text.find('/', i);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(i, end - i);
    i = end;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      size_t slash = result.rfind('/');
      result.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    result += '/';
    result += part;
  }
  if (result.empty()) result = "/";
  if (result.size() >= PVX_NATIVE_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  *out = result;
  return 0;
}

// ---- entries -----------------------------------------------------------

void fill_from_statx(vfs_entry* e, const struct statx& sx) {
  vfs_entry_stat& st = e->st;
  st.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  st.ino = sx.stx_ino;
  st.mode = sx.stx_mode;
  st.nlink = sx.stx_nlink;
  st.uid = sx.stx_uid;
  st.gid = sx.stx_gid;
  st.rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
  // Folders count no bytes of their own, as everywhere else in the program.
  st.size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  st.atime = sx.stx_atime.tv_sec;
  st.mtime = sx.stx_mtime.tv_sec;
  st.ctime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
}

void fill_from_stat(vfs_entry* e, const struct stat& s) {
  vfs_entry_stat& st = e->st;
  st.dev = s.st_dev;
  st.ino = s.st_ino;
  st.mode = s.st_mode;
  st.nlink = static_cast<uint32_t>(s.st_nlink);
  st.uid = s.st_uid;
  st.gid = s.st_gid;
  st.rdev = s.st_rdev;
  st.size = S_ISDIR(s.st_mode) ? 0 : static_cast<uint64_t>(s.st_size);
  st.atime = s.st_atime;
  st.mtime = s.st_mtime;
  st.ctime = s.st_ctime;
}

// Set once when the kernel or a system-call filter refuses statx.
std::atomic<bool> g_noStatx{false};

// statx where the system has it (for the birth time), else fstatat.
int stat_at(int dirfd, const char* name, int flags, vfs_entry* e) {
  if (!g_noStatx.load(std::memory_order_relaxed)) {
    struct statx sx;
    if (statx(dirfd, name, flags | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
      if (e) fill_from_statx(e, sx);
      return 0;
    }
    if (errno != ENOSYS && errno != EPERM) return -1;
    g_noStatx.store(true, std::memory_order_relaxed);
  }
  struct stat s;
  if (fstatat(dirfd, name, &s, flags) != 0) return -1;
  if (e) fill_from_stat(e, s);
  return 0;
}

int set_entry_name(vfs_entry* e, const char* name) {
  if (pvx_name_from_native(name, strlen(name), e->name, VFS_MAX_NAME) < 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return 0;
}

// ---- enumeration -------------------------------------------------------

struct host_dir {
  DIR* dir;
  int fd;
};

void* find_first_cb(vfs_find_callbacks* cb, const wchar_t* path) {
  char native[PVX_NATIVE_MAX];
  // With a file system in the callbacks the path is one of its paths; the
  // plain callbacks take a disk path.
  vfs_fs* fs = static_cast<vfs_fs*>(cb->user);
  if (fs ? native_path(fs, path, native) < 0 : to_native(path ? path : L"", native) < 0)
    return nullptr;
  DIR* dir = opendir(native[0] ? native : ".");
  if (!dir) return nullptr;
  host_dir* h = static_cast<host_dir*>(malloc(sizeof(host_dir)));
  if (!h) {
    closedir(dir);
    return nullptr;
  }
  h->dir = dir;
  h->fd = dirfd(dir);
  return h;
}

// The listing's next entry other than "." and "..": 0 with it, -1 at the
// end, VFS_FIND_FAILED when the listing broke off.
int read_listed(host_dir* h, struct dirent** out) {
  for (;;) {
    errno = 0;
    struct dirent* d = readdir(h->dir);
    // readdir answers null at the end and on an error alike; only errno
    // tells a listing that broke off from a complete one.
    if (!d) return errno ? VFS_FIND_FAILED : -1;
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    *out = d;
    return 0;
  }
}

int find_next_cb(void* handle, vfs_entry* out) {
  host_dir* h = static_cast<host_dir*>(handle);
  for (;;) {
    struct dirent* d;
    if (const int end = read_listed(h, &d)) return end;
    const char* n = d->d_name;
    if (stat_at(h->fd, n, AT_SYMLINK_NOFOLLOW, out) != 0) {
      if (errno == ENOENT) continue;  // gone since the folder was read
      // Listed but not examinable (a folder without search permission): the
      // name and kind are still known.
      memset(&out->st, 0, sizeof out->st);
      if (d->d_type == DT_DIR)
        out->st.mode = S_IFDIR;
      else if (d->d_type == DT_LNK)
        out->st.mode = S_IFLNK;
      else
        out->st.mode = S_IFREG;
    }
    if (set_entry_name(out, n) != 0) continue;
    return 0;
  }
}

// The listing of names and kinds alone: the kind comes from the folder's
// listing itself (d_type), with no examination of each entry, which is all
// a delete needs and what rm reads. A file system that does not tell the
// kind there (DT_UNKNOWN) has the entry examined, without following a link.
// Sizes, times and modes stay zero.
int find_next_kind_cb(void* handle, vfs_entry* out) {
  host_dir* h = static_cast<host_dir*>(handle);
  for (;;) {
    struct dirent* d;
    if (const int end = read_listed(h, &d)) return end;
    const char* n = d->d_name;
    memset(&out->st, 0, sizeof out->st);
    switch (d->d_type) {
      case DT_DIR: out->st.mode = S_IFDIR; break;
      case DT_LNK: out->st.mode = S_IFLNK; break;
      case DT_REG: out->st.mode = S_IFREG; break;
      case DT_FIFO: out->st.mode = S_IFIFO; break;
      case DT_SOCK: out->st.mode = S_IFSOCK; break;
      case DT_CHR: out->st.mode = S_IFCHR; break;
      case DT_BLK: out->st.mode = S_IFBLK; break;
      default: {
        struct stat s;
        if (fstatat(h->fd, n, &s, AT_SYMLINK_NOFOLLOW) == 0) {
          out->st.mode = s.st_mode & S_IFMT;
        } else if (errno == ENOENT) {
          continue;  // gone since the folder was read
        } else {
          // Not examinable: taken for a file, whose removal fails on a
          // folder instead of entering anything.
          out->st.mode = S_IFREG;
        }
      }
    }
    if (set_entry_name(out, n) != 0) continue;
    return 0;
  }
}

void find_close_cb(void** handle) {
  host_dir* h = static_cast<host_dir*>(*handle);
  *handle = nullptr;
  if (!h) return;
  closedir(h->dir);
  free(h);
}

// ---- mounts ------------------------------------------------------------

std::string read_whole(const char* path) {
  std::string text;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[8192];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// An out buffer the caller did not want (null) takes anything.
bool copy_out(const std::string& text, char* out, size_t capacity) {
  return !out || vfs_copy_text(out, capacity, text) >= 0;
}

// The mount holding a path (absolute, links resolved), as mount point,
// file-system type and source.
bool find_mount(const std::string& path, std::string* mount_point, std::string* type,
                std::string* source) {
  std::string text = read_whole("/proc/self/mountinfo");
  char mp[PVX_NATIVE_MAX], ty[256], src[PVX_NATIVE_MAX];
  if (!vfs_host_find_mount(text.c_str(), path.c_str(), mp, sizeof mp, ty, sizeof ty, src,
                           sizeof src))
    return false;
  if (mount_point) *mount_point = mp;
  if (type) *type = ty;
  if (source) *source = src;
  return true;
}

bool resolved_root(const wchar_t* root, std::string* out) {
  char native[PVX_NATIVE_MAX];
  if (to_native(root && *root ? root : L"/", native) < 0) return false;
  char real[PATH_MAX];
  if (!realpath(native, real)) return false;
  *out = real;
  return true;
}

// udev writes unsafe bytes of a label as \xNN.
std::string unescape_udev(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += static_cast<char>(strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// ---- entries applied to disk files --------------------------------------

// The access and modification times an entry carries; false when it has no
// modification time (then the file keeps its own).
bool entry_times(const vfs_entry* entry, struct timespec times[2]) {
  if (entry->st.mtime == 0) return false;
  times[0].tv_sec = static_cast<time_t>(entry->st.atime);
  times[0].tv_nsec = entry->st.atime != 0 ? 0 : UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(entry->st.mtime);
  times[1].tv_nsec = 0;
  return true;
}

// Only the permission bits travel; an entry without any (a listing that
// knows no modes) leaves the file as it was made. Set-id bits never come
// from another file system. 0: nothing to set.
mode_t entry_permissions(const vfs_entry* entry, mode_t current) {
  mode_t permissions = entry->st.mode & 0777;
  return permissions != 0 && permissions != (current & 07777) ? permissions : 0;
}

// Times first: on Linux the owner may set them whatever the mode says. A
// birth time cannot be set here; it stays the time of the copy.
int apply_entry_fd(int fd, const vfs_entry* entry) {
  struct stat s;
  if (fstat(fd, &s) != 0) return -1;
  int result = 0;
  struct timespec times[2];
  if (entry_times(entry, times) && futimens(fd, times) != 0) result = -1;
  if (mode_t permissions = entry_permissions(entry, s.st_mode))
    if (fchmod(fd, permissions) != 0) result = -1;
  return result;
}

// ---- disk files --------------------------------------------------------

struct host_file : vfs_file {
  FILE* fp;
  vfs_entry* entry;  // the entry it was created with, or null
  uint32_t opened_for_write;
  uint32_t write_failed;  // a short or failed write: the file is not complete
  char* target;           // full disk path, kept so that close needs no fs
  vfs_replace* replace;   // a created file: the replacement it writes, or null
  uint32_t sparse;        // chunks of zeros at its end become holes
};

bool is_console(FILE* fp) { return fp == stdin || fp == stdout || fp == stderr; }

int64_t hf_close(vfs_file** file) {
  int64_t left;
  host_file* f = static_cast<host_file*>(vfs_file_release_ref(file, &left));
  if (!f) return left;
  int result = 0;
  if (is_console(f->fp)) {
    fflush(f->fp);
  } else if (f->fp) {
    bool failed = f->write_failed || ferror(f->fp);
    // The entry's times and permissions go to the open file itself, after
    // its last bytes and before it takes the target's name. A FIFO, a
    // device or a multiply linked file written in place keeps its own.
    const bool in_place = f->replace && f->replace->in_place;
    if (f->opened_for_write && f->entry && !in_place) {
      if (fflush(f->fp) != 0) failed = true;
      if (!failed) apply_entry_fd(fileno(f->fp), f->entry);
    }
    if (fclose(f->fp) != 0) failed = true;
    // The new contents replace the old ones only when they are complete.
    if (f->replace && vfs_replace_finish(f->replace, !failed) != 0) failed = true;
    if (failed) result = -1;
  }
  free(f->entry);
  free(f->target);
  delete f->replace;
  vfs_file_free(f);
  // A file that could not be completed reports it here, the only place
  // where a delayed write error can show.
  return result;
}

size_t hf_read(vfs_file* file, void* buffer, size_t count) {
  host_file* f = static_cast<host_file*>(file);
  return fread(buffer, 1, count, f->fp);
}

bool all_zero(const void* buffer, size_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
  return count > 0 && bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0;
}

// Makes the file count bytes longer without writing them, when it is
// written at its end: 1 done, 0 not here (the bytes are written), -1 failed.
int extend_by_hole(host_file* f, size_t count) {
  if (fflush(f->fp) != 0) return -1;
  const int fd = fileno(f->fp);
  struct stat s;
  const off_t at = ftello(f->fp);
  if (at < 0 || fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || at != s.st_size ||
      count > static_cast<uint64_t>(INT64_MAX - at))
    return 0;
  const off_t end = at + static_cast<off_t>(count);
  if (ftruncate(fd, end) != 0) return 0;
  return fseeko(f->fp, end, SEEK_SET) == 0 ? 1 : -1;
}

size_t hf_write(vfs_file* file, const void* buffer, size_t count) {
  host_file* f = static_cast<host_file*>(file);
  if (f->sparse && all_zero(buffer, count)) {
    const int hole = extend_by_hole(f, count);
    if (hole != 0) {
      if (hole < 0) f->write_failed = 1;
      f->opened_for_write = 1;
      vfs_fs_notify(f->fs, f->name);
      return hole > 0 ? count : 0;
    }
  }
  size_t n = fwrite(buffer, 1, count, f->fp);
  if (n < count) f->write_failed = 1;
  if (n > 0) {
    f->opened_for_write = 1;
    vfs_fs_notify(f->fs, f->name);
  }
  return n;
}

int hf_seek(vfs_file* file, int64_t offset, int origin) {
  host_file* f = static_cast<host_file*>(file);
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  return fseeko(f->fp, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

wchar_t* hf_gets(vfs_file* file, wchar_t* buffer, size_t capacity) {
  host_file* f = static_cast<host_file*>(file);
  size_t n = vfs_gets(f->fp, f->io, buffer, capacity, &f->wide_text);
  return n ? buffer : nullptr;
}

int hf_tell(vfs_file* file, uint64_t* position) {
  host_file* f = static_cast<host_file*>(file);
  off_t p = ftello(f->fp);
  if (p < 0) return -1;
  *position = static_cast<uint64_t>(p);
  return 0;
}

// Formatted text goes out as UTF-8 through the file's own write, so that a
// formatted write is a write like any other.
int hf_vprintf(vfs_file* file, const wchar_t* format, va_list args) {
  std::wstring text(256, L'\0');
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    int n = vswprintf(&text[0], text.size(), format, copy);
    va_end(copy);
    if (n >= 0) {
      text.resize(static_cast<size_t>(n));
      break;
    }
    if (text.size() >= (1u << 24)) return -1;  // a format error, not a long text
    text.resize(text.size() * 4);
  }
  std::string bytes = pvx_name_to_native(text.c_str());
  if (bytes.empty()) return 0;
  size_t written = hf_write(file, bytes.data(), bytes.size());
  return written == bytes.size() ? static_cast<int>(text.size()) : -1;
}

int hf_stat(vfs_file* file, vfs_entry* out) {
  host_file* f = static_cast<host_file*>(file);
  if (!out) return -1;
  // The open file itself: while a new file is being written, its name on
  // the disk still shows the old one.
  if (stat_at(fileno(f->fp), "", AT_EMPTY_PATH, out) != 0) return -1;
  if (f->opened_for_write && !is_console(f->fp)) {
    // Bytes still in the buffer count too.
    fflush(f->fp);
    struct stat s;
    if (fstat(fileno(f->fp), &s) == 0 && S_ISREG(s.st_mode))
      out->st.size = static_cast<uint64_t>(s.st_size);
  }
  const wchar_t* slash = wcsrchr(f->name, L'/');
  const wchar_t* base = slash && slash[1] ? slash + 1 : f->name;
  wcscpy(out->name, wcslen(base) < VFS_MAX_NAME ? base : L"");
  return 0;
}

uint64_t hf_get_size(vfs_file* file) {
  host_file* f = static_cast<host_file*>(file);
  if (f->opened_for_write) fflush(f->fp);
  struct stat s;
  if (fstat(fileno(f->fp), &s) == 0 && S_ISREG(s.st_mode)) return static_cast<uint64_t>(s.st_size);
  return vfs_io_size(f->fp, f->io);
}

int hf_set_size(vfs_file* file, uint64_t size) {
  host_file* f = static_cast<host_file*>(file);
  return vfs_io_set_size(f->fp, size);
}

size_t hf_get_name(vfs_file* file, wchar_t* buffer, size_t capacity) {
  return vfs_copy_name(buffer, capacity, file->name);
}

int hf_eof(vfs_file* file) { return feof(static_cast<host_file*>(file)->fp); }

int hf_error(vfs_file* file) {
  host_file* f = static_cast<host_file*>(file);
  return ferror(f->fp) || f->write_failed;
}

int hf_set_time(vfs_file* file, vfs_time time) {
  host_file* f = static_cast<host_file*>(file);
  // Buffered bytes written later would move the time again.
  fflush(f->fp);
  struct timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
  if (futimens(fileno(f->fp), times) != 0) return -1;
  f->opened_for_write = 1;
  return 0;
}

// Not while writing: bytes still in the stream's buffer are not in the
// file yet. Nor for the console, whose reads need not start at its start.
int hf_host_descriptor(vfs_file* file) {
  host_file* f = static_cast<host_file*>(file);
  if (!f->fp || f->opened_for_write || is_console(f->fp)) return -1;
  return fileno(f->fp);
}

constexpr vfs_file_ops make_host_file_ops() {
  vfs_file_ops o{};
  o.close = hf_close;
  o.read = hf_read;
  o.write = hf_write;
  o.seek = hf_seek;
  o.gets = hf_gets;
  o.tell = hf_tell;
  o.vprintf = hf_vprintf;
  o.stat = hf_stat;
  o.get_size = hf_get_size;
  o.set_size = hf_set_size;
  o.get_name = hf_get_name;
  o.eof = hf_eof;
  o.copy_from = nullptr;
  o.error = hf_error;
  o.set_time = hf_set_time;
  o.next_entry = nullptr;
  o.host_descriptor = hf_host_descriptor;
  return o;
}

const vfs_file_ops g_hostFileOps = make_host_file_ops();

// Starts replacing `target` (vfs_replace.h), as a stream.
FILE* begin_replace(const char* target, bool readable, vfs_replace* r) {
  if (vfs_replace_begin(r, target, 0666, readable) != 0) return nullptr;
  int fd = dup(r->fd);
  FILE* fp = fd >= 0 ? fdopen(fd, readable ? "w+b" : "wb") : nullptr;
  if (!fp) {
    int saved = errno;
    if (fd >= 0) close(fd);
    vfs_replace_finish(r, false);
    errno = saved;
  }
  return fp;
}

// The record of an open disk file over the stream fp: `target` is its full
// disk path ("" when it is reached only through its descriptor), `replace`
// the replacement it writes (or null; the record owns it). On failure the
// stream is closed and the replacement abandoned.
host_file* new_host_file(vfs_fs* fs, const wchar_t* path, FILE* fp, const vfs_entry* entry,
                         const char* target, vfs_replace* replace, bool write) {
  host_file* f =
      static_cast<host_file*>(vfs_file_alloc(sizeof(host_file), fs, &g_hostFileOps, path));
  char* target_copy = strdup(target);
  vfs_entry* entry_copy = nullptr;
  if (entry) {
    entry_copy = static_cast<vfs_entry*>(malloc(sizeof(vfs_entry)));
    if (entry_copy) memcpy(entry_copy, entry, sizeof(vfs_entry));
  }
  if (!f || !target_copy || (entry && !entry_copy)) {
    if (!is_console(fp)) fclose(fp);
    if (replace) vfs_replace_finish(replace, false);
    delete replace;
    free(target_copy);
    free(entry_copy);
    if (f) vfs_file_free(f);
    errno = ENOMEM;
    return nullptr;
  }
  vfs_host_fill_io_callbacks(f->io);
  f->io->open = nullptr;
  f->stream = f;
  f->fp = fp;
  f->entry = entry_copy;
  f->target = target_copy;
  f->replace = replace;
  f->opened_for_write = write ? 1 : 0;
  return f;
}

// "$CONIN" and "$CONOUT" name the process's standard streams, on the
// whole-machine file system only; "/$CONIN" is an ordinary file there.
bool console_name(const vfs_fs* fs, const wchar_t* path, const wchar_t* name) {
  return !fs->root_path[0] && wcscasecmp(path, name) == 0;
}

// ---- descriptor slots --------------------------------------------------

vfs_fs* host_open(vfs_context* context, vfs_fs*, const wchar_t* path, uint32_t, void*) {
  std::string root;
  if (path && *path) {
    char native[PVX_NATIVE_MAX];
    if (to_native(path, native) < 0 || absolute_path(native, &root) < 0) return nullptr;
    struct stat s;
    if (stat(root.c_str(), &s) != 0) return nullptr;
    if (!S_ISDIR(s.st_mode)) {
      errno = ENOTDIR;
      return nullptr;
    }
  }
  vfs_host_fs* fs = static_cast<vfs_host_fs*>(calloc(1, sizeof(vfs_host_fs)));
  if (!fs) return nullptr;
  vfs_fs_init(fs, fs);
  fs->context = context;
  fs->type = &g_hostFsType;
  fs->stat_layout = VFS_LAYOUT_STAT;
  if (!root.empty()) {
    std::wstring wide = pvx_name_from_native(root.c_str());
    if (vfs_fs_set_root_path(fs, wide.c_str()) != 0) {
      vfs_fs_free(fs);
      return nullptr;
    }
  }
  // The whole machine spans every mount; only a folder has one volume.
  int index = 0;
  if (!root.empty() && vfs_host_fs_type(fs->root_path, &index))
    fs->read_only = index == VFS_HOST_FS_CDFS || index == VFS_HOST_FS_UDF;
  return fs;
}

int64_t host_release(vfs_fs** fs) {
  int64_t left;
  vfs_fs* f = vfs_fs_release_ref(fs, &left);
  if (!f) return left;
  vfs_fs_free(f);
  return 0;
}

int host_is_read_only(vfs_fs* fs) { return static_cast<vfs_host_fs*>(fs)->read_only ? 1 : 0; }

int host_mkdir(vfs_fs* fs, const wchar_t* path, vfs_time time) {
  char native[PVX_NATIVE_MAX];
  if (native_path(fs, path, native) < 0) return -1;
  if (mkdir(native, 0777) != 0) return -1;
  if (time != -1) {
    // The birth time cannot be set on Linux; access and modification can.
    struct timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
    utimensat(AT_FDCWD, native, times, 0);
  }
  vfs_fs_notify(fs, path);
  return 0;
}

// Renames without ever replacing an existing target.
int rename_no_replace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  // File systems without the flag: a link cannot replace anything, and the
  // old name goes once the new one exists.
  if (link(from, to) == 0) {
    if (unlink(from) == 0) return 0;
    int saved = errno;
    unlink(to);
    errno = saved;
    return -1;
  }
  if (errno == EEXIST) return -1;
  // Folders cannot be linked: check, then rename.
  struct stat s;
  if (lstat(to, &s) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from, to);
}

int host_rename(vfs_fs* fs, const wchar_t* old_path, const wchar_t* new_path) {
  char from[PVX_NATIVE_MAX], to[PVX_NATIVE_MAX];
  if (native_path(fs, old_path, from) < 0 || native_path(fs, new_path, to) < 0) return -1;
  if (rename_no_replace(from, to) != 0) return -1;
  vfs_fs_notify(fs, old_path);
  vfs_fs_notify(fs, new_path);
  return 0;
}

int host_remove(vfs_fs* fs, const wchar_t* path) {
  char native[PVX_NATIVE_MAX];
  if (native_path(fs, path, native) < 0) return -1;
  // Files are the common case: try unlink first and fall back to rmdir only
  // when the path names a folder, saving a stat per entry in large deletes.
  if (unlink(native) != 0) {
    if (errno != EISDIR && errno != EPERM) return -1;
    int unlink_error = errno;
    if (rmdir(native) != 0) {
      if (errno == ENOTDIR) errno = unlink_error;
      return -1;
    }
  }
  vfs_fs_notify(fs, path);
  return 0;
}

int host_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  char native[PVX_NATIVE_MAX];
  if (native_path(fs, path, native) < 0) return -1;
  if (stat_at(AT_FDCWD, native, 0, out) != 0) {
    if (errno != ENOENT || stat_at(AT_FDCWD, native, AT_SYMLINK_NOFOLLOW, out) != 0) return -1;
  }
  if (out && set_entry_name(out, strcmp(native, "/") == 0 ? "/" : last_component(native)) != 0)
    return -1;
  return 0;
}

int host_set_attributes(vfs_fs* fs, const wchar_t* path, uint32_t value) {
  char native[PVX_NATIVE_MAX];
  if (native_path(fs, path, native) < 0) return -1;
  if (chmod(native, value & 07777) != 0) return -1;
  vfs_fs_notify(fs, path);
  return 0;
}

int host_set_mtime(vfs_fs* fs, const wchar_t* path, vfs_time time) {
  char native[PVX_NATIVE_MAX];
  if (native_path(fs, path, native) < 0) return -1;
  struct timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
  if (utimensat(AT_FDCWD, native, times, 0) != 0) return -1;
  fs->modified = 1;
  return 0;
}

vfs_finder* host_find_first(vfs_fs* fs, const wchar_t* path) {
  vfs_find_callbacks callbacks;
  vfs_host_find_callbacks_init(&callbacks);
  callbacks.user = fs;
  return vfs_finder_from_callbacks(fs, path, &callbacks);
}

}  // namespace

vfs_finder* vfs_host_find_kinds(vfs_fs* fs, const wchar_t* path) {
  vfs_find_callbacks callbacks;
  vfs_host_find_callbacks_init(&callbacks);
  callbacks.next = find_next_kind_cb;
  callbacks.user = fs;
  return vfs_finder_from_callbacks(fs, path, &callbacks);
}

namespace {

const wchar_t* root_or_slash(vfs_fs* fs) { return fs->root_path[0] ? fs->root_path : L"/"; }

int host_get_volume_label(vfs_fs* fs, wchar_t* buffer, size_t capacity) {
  return vfs_host_volume_label(root_or_slash(fs), buffer, capacity);
}

int host_get_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                        uint64_t* files) {
  if (dirs) *dirs = 0;
  if (files) *files = 0;
  return vfs_host_disk_space(root_or_slash(fs), total, free_bytes);
}

vfs_file* host_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry) {
  wchar_t full[VFS_MAX_PATH];
  char native[PVX_NATIVE_MAX];
  if (vfs_host_full_path(fs, full, path) < 0 || to_native(full, native) < 0) return nullptr;

  FILE* fp = nullptr;
  vfs_replace* replace = nullptr;
  if (console_name(fs, path, L"$CONIN")) {
    fp = stdin;
  } else if (console_name(fs, path, L"$CONOUT")) {
    fp = stdout;
  } else if ((mode & 3) == 1 || (mode & VFS_MODE_EXISTING)) {
    vfs_io_callbacks table;
    vfs_host_fill_io_callbacks(&table);
    fp = static_cast<FILE*>(table.open(table.opaque, full, mode));
    if (!fp) return nullptr;
    struct stat s;
    if (fstat(fileno(fp), &s) == 0 && S_ISDIR(s.st_mode)) {
      fclose(fp);
      errno = EISDIR;
      return nullptr;
    }
  } else if (mode & VFS_MODE_CREATE) {
    // The old file stays until the new one is complete (the rule of
    // vfs_replace.h). Like opening for writing: a file that may not be
    // written is not replaced either.
    if (faccessat(AT_FDCWD, native, W_OK, AT_EACCESS) != 0 && errno != ENOENT) return nullptr;
    replace = new (std::nothrow) vfs_replace();
    if (!replace) {
      errno = ENOMEM;
      return nullptr;
    }
    fp = begin_replace(native, (mode & VFS_MODE_READ) != 0, replace);
    if (!fp) {
      delete replace;
      return nullptr;
    }
    // The stored path is the file replaced (a link followed).
    if (replace->target.size() < PVX_NATIVE_MAX) strcpy(native, replace->target.c_str());
  } else {
    errno = EINVAL;
    return nullptr;
  }

  host_file* f = new_host_file(fs, path, fp, entry, native, replace,
                               (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0);
  if (f && f->opened_for_write) vfs_fs_notify(fs, path);
  return f;
}

// The disk: every slot but the container ones is its own.
constexpr vfs_fs_type make_host_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x70;
  t.name = L"host";
  t.extension = nullptr;
  t.separator = L'/';
  t.separator_flag = 0;
  t.open = host_open;
  t.release = host_release;
  t.is_read_only = host_is_read_only;
  t.mkdir = host_mkdir;
  t.rename = host_rename;
  t.remove = host_remove;
  t.stat = host_stat;
  t.set_attributes = host_set_attributes;
  t.set_mtime = host_set_mtime;
  t.find_first = host_find_first;
  t.get_volume_label = host_get_volume_label;
  t.get_disk_space = host_get_disk_space;
  t.open_file = host_open_file;
  return t;
}

}  // namespace

namespace {
vfs_abandon_hook g_abandonHook = nullptr;
}  // namespace

void vfs_set_abandon_hook(vfs_abandon_hook fn) { g_abandonHook = fn; }

int vfs_file_abandon(vfs_file* file) {
  if (!file) return -1;
  if (file->ops == &g_hostFileOps) {
    host_file* f = static_cast<host_file*>(file);
    // Only a file written under a new name, beside its target, or in place
    // after a backup can leave no trace; a FIFO or device has had its data.
    if (!f->replace || (f->replace->in_place && f->replace->backup.empty())) return -1;
    f->write_failed = 1;
    return 0;
  }
  return g_abandonHook ? g_abandonHook(file) : -1;
}

const vfs_fs_type g_hostFsType = make_host_type();

int vfs_host_full_path(vfs_fs* fs, wchar_t out[VFS_MAX_PATH], const wchar_t* path) {
  out[0] = 0;
  if (!path) path = L"";
  // The whole-machine file system has no root path: its paths are absolute
  // whether or not they start with '/', never relative to the working folder.
  const wchar_t* root = fs && fs->root_path[0] ? fs->root_path : L"/";
  size_t path_length = wcslen(path);
  size_t length;
  if (path[0] == L'/') {
    length = path_length;
    if (length >= VFS_MAX_PATH) {
      errno = ENAMETOOLONG;
      return -1;
    }
    wmemcpy(out, path, length + 1);
  } else {
    size_t root_length = wcslen(root);
    bool join = path_length > 0 && root[root_length - 1] != L'/';
    length = root_length + (join ? 1 : 0) + path_length;
    if (length >= VFS_MAX_PATH) {
      errno = ENAMETOOLONG;
      return -1;
    }
    wmemcpy(out, root, root_length);
    if (join) out[root_length] = L'/';
    wmemcpy(out + root_length + (join ? 1 : 0), path, path_length + 1);
  }
  vfs_path_trim_separators(out, L'/');
  return 0;
}

int vfs_host_stat(const wchar_t* path, vfs_entry* out) {
  char native[PVX_NATIVE_MAX];
  if (to_native(path, native) < 0) return -1;
  if (stat_at(AT_FDCWD, native, AT_SYMLINK_NOFOLLOW, out) != 0) return -1;
  if (out && set_entry_name(out, strcmp(native, "/") == 0 ? "/" : last_component(native)) != 0)
    return -1;
  return 0;
}

void vfs_host_find_callbacks_init(vfs_find_callbacks* callbacks) {
  callbacks->stat_layout = VFS_LAYOUT_STAT;
  callbacks->first = find_first_cb;
  callbacks->next = find_next_cb;
  callbacks->close = find_close_cb;
  callbacks->user = nullptr;
}

int vfs_host_delete(const wchar_t* path, int recycle) {
  char native[PVX_NATIVE_MAX];
  if (to_native(path, native) < 0) return -1;
  struct stat s;
  if (lstat(native, &s) != 0) return -1;
  // A folder deleted for good is empty by then; the recycle bin takes one
  // whole, with everything in it.
  if (!recycle) return (S_ISDIR(s.st_mode) ? rmdir(native) : unlink(native)) == 0 ? 0 : -1;
  GFile* file = g_file_new_for_path(native);
  GError* error = nullptr;
  gboolean done = g_file_trash(file, nullptr, &error);
  if (error) {
    errno = error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_FOUND           ? ENOENT
            : error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED ? EACCES
                                                                                         : EIO;
    g_error_free(error);
  }
  g_object_unref(file);
  return done ? 0 : -1;
}

int vfs_host_apply_entry(const wchar_t* path, const vfs_entry* entry) {
  char native[PVX_NATIVE_MAX];
  if (to_native(path, native) < 0) return -1;
  struct stat s;
  if (stat(native, &s) != 0) return -1;
  int result = 0;
  struct timespec times[2];
  if (entry_times(entry, times) && utimensat(AT_FDCWD, native, times, 0) != 0) result = -1;
  if (mode_t permissions = entry_permissions(entry, s.st_mode))
    if (chmod(native, permissions) != 0) result = -1;
  return result;
}

int vfs_host_find_mount(const char* mountinfo, const char* path, char* mount_point,
                        size_t mount_point_capacity, char* fs_type, size_t fs_type_capacity,
                        char* source, size_t source_capacity) {
  std::string best_mount, best_type, best_source;
  bool found = false;
  size_t path_length = strlen(path);
  for (const pvx_mount& m : pvx_parse_mountinfo(mountinfo)) {
    const std::string& mount = m.mount_point;
    // The mount point must be the path or one of its parent folders.
    bool holds = mount == "/" ||
                 (path_length >= mount.size() && strncmp(path, mount.c_str(), mount.size()) == 0 &&
                  (path[mount.size()] == 0 || path[mount.size()] == '/'));
    if (holds && (!found || mount.size() >= best_mount.size())) {
      best_mount = mount;
      best_type = m.fs_type;
      best_source = m.source;
      found = true;
    }
  }
  if (!found) return 0;
  if (!copy_out(best_mount, mount_point, mount_point_capacity) ||
      !copy_out(best_type, fs_type, fs_type_capacity) ||
      !copy_out(best_source, source, source_capacity))
    return 0;
  return 1;
}

int vfs_host_fs_type_index(const char* mount_type) {
  static const struct {
    const char* name;
    int index;
  } table[] = {
      {"vfat", VFS_HOST_FS_FAT32}, {"msdos", VFS_HOST_FS_FAT},  {"iso9660", VFS_HOST_FS_CDFS},
      {"ntfs", VFS_HOST_FS_NTFS},  {"ntfs3", VFS_HOST_FS_NTFS}, {"udf", VFS_HOST_FS_UDF},
  };
  for (const auto& row : table)
    if (strcmp(mount_type, row.name) == 0) return row.index;
  return VFS_HOST_FS_OTHER;
}

int vfs_host_fs_type(const wchar_t* root, int* index) {
  std::string path, type;
  if (!resolved_root(root, &path) || !find_mount(path, nullptr, &type, nullptr)) return 0;
  if (index) *index = vfs_host_fs_type_index(type.c_str());
  return 1;
}

int vfs_host_disk_space(const wchar_t* path, uint64_t* total, uint64_t* free_bytes) {
  char native[PVX_NATIVE_MAX];
  if (to_native(path && *path ? path : L"/", native) < 0) return -1;
  struct statvfs v;
  if (statvfs(native, &v) != 0) return -1;
  if (total) *total = static_cast<uint64_t>(v.f_blocks) * v.f_frsize;
  if (free_bytes) *free_bytes = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
  return 0;
}

int vfs_host_volume_label(const wchar_t* root, wchar_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = 0;
  std::string path, mount, source;
  if (!resolved_root(root, &path) || !find_mount(path, &mount, nullptr, &source)) return 0;
  std::string label;
  // A labelled device is listed under its label by udev.
  char device[PATH_MAX];
  if (!source.empty() && source[0] == '/' && realpath(source.c_str(), device)) {
    if (DIR* dir = opendir("/dev/disk/by-label")) {
      while (struct dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        std::string link = std::string("/dev/disk/by-label/") + d->d_name;
        char target[PATH_MAX];
        if (realpath(link.c_str(), target) && strcmp(target, device) == 0) {
          label = unescape_udev(d->d_name);
          break;
        }
      }
      closedir(dir);
    }
  }
  // Without one, the volume is known by the name of the folder it is
  // mounted on.
  if (label.empty()) label = mount == "/" ? "/" : last_component(mount.c_str());
  if (pvx_name_from_native(label.c_str(), label.size(), buffer, capacity) < 0) {
    buffer[0] = 0;
    return 0;
  }
  return 1;
}

vfs_file* vfs_host_file_from_fd(vfs_fs* fs, int fd, const wchar_t* path, uint32_t mode,
                                const vfs_entry* entry) {
  const bool write = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  FILE* fp = fdopen(fd, write ? ((mode & VFS_MODE_READ) ? "r+b" : "wb") : "rb");
  if (!fp) {
    int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  // The record keeps no path of its own: everything goes through the
  // descriptor, so nothing can be redirected by a renamed folder.
  return new_host_file(fs, path, fp, entry, "", nullptr, write);
}

void vfs_host_file_unbuffered(vfs_file* file) {
  if (!file || file->ops != &g_hostFileOps) return;
  host_file* f = static_cast<host_file*>(file);
  if (!is_console(f->fp)) setvbuf(f->fp, nullptr, _IONBF, 0);
}

void vfs_host_file_sparse(vfs_file* file) {
  if (file && file->ops == &g_hostFileOps) static_cast<host_file*>(file)->sparse = 1;
}

int vfs_host_file_sync(vfs_file* file) {
  if (!file || file->ops != &g_hostFileOps) return -1;
  host_file* f = static_cast<host_file*>(file);
  if (fflush(f->fp) != 0) return -1;
  return fsync(fileno(f->fp)) == 0 ? 0 : -1;
}

int vfs_host_open_dir(vfs_fs* fs, const wchar_t* path) {
  char native[PVX_NATIVE_MAX];
  if (native_path(fs, path, native) < 0) return -1;
  return open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int vfs_host_open_parent(vfs_fs* fs, const wchar_t* path, std::string* name) {
  char native[PVX_NATIVE_MAX];
  if (native_path(fs, path, native) < 0) return -1;
  char* slash = strrchr(native, '/');
  if (!slash || !slash[1]) {
    errno = EINVAL;
    return -1;
  }
  *name = slash + 1;
  if (slash == native) return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *slash = 0;
  return open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
