// The copy and move engine.
#include "filesystem/vfs_copy.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "filesystem/vfs.h"
#include "filesystem/vfs_delete.h"
#include "filesystem/vfs_replace.h"
#include "platform/fsname.h"

namespace {

const uint64_t kDefaultChunk = 1 << 20;
const uint64_t kHostChunk = 8 << 20;
// The reads and writes that move a file's data where the kernel does not
// copy it itself: a buffer that stays in the processor's cache.
const uint64_t kCacheBuffer = 1 << 20;

// A name that becomes one component of a target path: not empty, not "." or
// "..", no separator of the target, nothing absolute.
bool component_is_safe(const wchar_t* name, wchar_t sep) {
  if (!vfs_name_is_safe(name, sep)) return false;
  for (const wchar_t* p = name; *p; ++p)
    if (vfs_is_separator(*p, sep)) return false;
  return true;
}

bool write_all(int fd, const char* data, size_t count) {
  while (count) {
    ssize_t n = write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

typedef int (*progress_fn)(uint64_t, uint64_t, uint64_t, void*);

// Why one file was not copied: the side that failed and its errno, or a
// reason of the engine's own. The user is told the failing side's path and
// this reason, never the other file.
struct failure {
  bool known = false;
  bool target = false;            // the target failed (else the source)
  int error = 0;                  // errno, when no text says it
  const wchar_t* text = nullptr;  // the engine's own words
};

// Notes the first failure of a file (the later ones follow from it).
void note(failure* f, bool target, int error, const wchar_t* text = nullptr) {
  if (!f || f->known) return;
  f->known = true;
  f->target = target;
  f->error = error;
  f->text = text;
}

// Whether a file larger than the cache buffer is better copied into `out`
// by the kernel's range copy than by reading and writing. On ext4 that copy
// passes the data through a pipe a page at a time; a read into a buffer that
// stays in the processor's cache, written out whole, lets the file system
// take larger pieces of memory for the copy and is a sixth faster for a
// gigabyte in the cache (kernel 6.18). Elsewhere the kernel's copy may share
// the blocks or copy on the server, which no read and write can match.
bool kernel_copy_pays(int out, uint64_t size) {
  if (size <= kCacheBuffer) return true;  // one call, no buffer
  struct statfs fs;
  return fstatfs(out, &fs) != 0 || fs.f_type != EXT4_SUPER_MAGIC;
}

// Copies everything of `in` into `out` with progress after each chunk: by
// the kernel's range copy when `kernel_first` (and where the kernel can),
// else through a buffer of at most kCacheBuffer bytes.
bool copy_fds(int in, int out, uint64_t total, uint64_t chunk, bool kernel_first,
              progress_fn progress, void* user, uint64_t* copied, failure* why) {
  // The announced size only feeds the progress: a file of /proc or /sys
  // says 0 and has data, so every copy reads to the end.
  uint64_t& done = *copied;
  bool kernel_copy = kernel_first;
  bool blocking = false;
  const size_t io_size = static_cast<size_t>(std::min(chunk, kCacheBuffer));
  char* buffer = nullptr;
  uint64_t unreported = 0;  // copied since the last progress
  bool ok = true;
  for (;;) {
    ssize_t n = -1;
    if (kernel_copy) {
      n = copy_file_range(in, nullptr, out, nullptr, chunk, 0);
      // The kernel copies no further than the size a file announces: a
      // first answer of 0 is checked by reading. A failure moved nothing:
      // reading and writing the chunk again tells which side failed.
      if ((done == 0 && n == 0) || (n < 0 && errno != EINTR)) {
        kernel_copy = false;
        continue;
      }
    } else {
      if (!buffer) {
        buffer = static_cast<char*>(malloc(io_size));
        if (!buffer) {
          note(why, false, ENOMEM);
          ok = false;
          break;
        }
      }
      n = read(in, buffer, io_size);
      if (n < 0 && errno == EAGAIN && !blocking) {
        // A source opened without waiting (so that a FIFO put in its place
        // could not block the open) on a file system that honours that for
        // files: read as usual from now on.
        blocking = true;
        if (fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK) == 0) continue;
      }
      if (n < 0 && errno != EINTR) note(why, false, errno);
      if (n > 0 && !write_all(out, buffer, static_cast<size_t>(n))) {
        note(why, true, errno);
        n = -1;
      }
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) {
      // The end tells what the last chunk left untold (an empty file its 0
      // once); a stop asked for there needs nothing said either.
      if ((unreported || done == 0) && progress && !progress(unreported, done, total, user))
        ok = false;
      break;
    }
    done += static_cast<uint64_t>(n);
    unreported += static_cast<uint64_t>(n);
    if (unreported < chunk) continue;
    if (progress && !progress(unreported, done, total, user)) {
      ok = false;  // the user stopped it: nothing to say
      break;
    }
    unreported = 0;
  }
  free(buffer);
  return ok;
}

// How one file ended: `result` is what the caller returns (nonzero to go
// on), `failed` whether it counts as not copied.
struct outcome {
  int result;
  bool failed;
};

// Makes an existing, read-only target of another file system writable
// before it is written or renamed over (attributes 0 in the DOS layout, the
// owner's write bit added in the stat layout). The disk replaces a file
// whatever its mode.
void make_writable(vfs_fs* fs, const wchar_t* path, const vfs_entry* e) {
  if (!fs->type->set_attributes || vfs_entry_is_writable(fs->stat_layout, e)) return;
  uint32_t value =
      fs->stat_layout == VFS_LAYOUT_STAT ? ((e->st.mode & 07777) | VFS_MODE_WRITABLE) : 0;
  fs->type->set_attributes(fs, path, value);
}

// A name beside `path` that does not exist yet in the file system.
bool unused_name_beside(vfs_fs* fs, const wchar_t* path, std::wstring* out) {
  for (int i = 0; i < 100; ++i) {
    *out = std::wstring(path) + L".pvx-old" + std::to_wstring(i);
    if (out->size() >= VFS_MAX_PATH) return false;
    if (fs->type->stat(fs, out->c_str(), nullptr) != 0) return true;
  }
  return false;
}

// Renames `from` to `to`; when `to` exists and may be replaced, the old
// entry is moved aside first and comes back when the rename fails.
bool rename_over(vfs_fs* fs, const wchar_t* from, const wchar_t* to, bool replace) {
  std::wstring aside;
  bool moved_aside = false;
  if (replace && fs->type->stat(fs, to, nullptr) == 0) {
    if (!unused_name_beside(fs, to, &aside) || fs->type->rename(fs, to, aside.c_str()) != 0)
      return false;
    moved_aside = true;
  }
  if (fs->type->rename(fs, from, to) != 0) {
    if (moved_aside) fs->type->rename(fs, aside.c_str(), to);
    return false;
  }
  if (moved_aside) fs->type->remove(fs, aside.c_str());
  return true;
}

// Where one entry of a copy is: its file system and path and, on the disk,
// the descriptor of the folder holding it with its native name there (the
// engine reaches disk entries only through their folder's descriptor).
struct place {
  vfs_fs* fs;
  const wchar_t* path;
  int dirfd;           // -1 off the disk
  const char* name;    // native name in dirfd
  bool swept = false;  // dirfd is swept of dead writers' files already (or new)
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the target names the very file that is the source (two views of
// one folder, a path through a link, a bind mount, another hard link):
// copying it onto itself would replace the only copy, and a move would
// then remove it. *free_name tells that nothing is under the name.
bool target_is_source(const place& t, const struct stat& source, bool* free_name) {
  struct stat st;
  // The name itself first: nothing there (the usual case of a copy) cannot
  // be the source, and a name that is no link is what it names.
  *free_name = false;
  if (fstatat(t.dirfd, t.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    *free_name = errno == ENOENT;
    return false;
  }
  if (same_file(st, source)) return true;
  return S_ISLNK(st.st_mode) && fstatat(t.dirfd, t.name, &st, 0) == 0 && same_file(st, source);
}

// Whether anything is at the disk place: a name that is not there needs no
// whole look at the target (the usual case of a copy into a new folder).
bool host_name_taken(int dirfd, const char* name) {
  struct stat st;
  return fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Results of a disk-to-disk copy of one file.
enum host_copy_result { kHostFailed = 0, kHostCopied = 1, kHostSameFile = 2 };

// Copies the open regular file `in` (whose status is `st`) to the target
// place, replacing an existing target only by a complete copy (the rule of
// vfs_replace.h: a link is followed, a FIFO or device is written in place,
// a file with other hard links too, after a backup). The copy gets the
// source's permission bits and times; a target written in place keeps its
// own. Nothing is written when the target is the source itself.
host_copy_result host_copy_at(const place& t, int in, const struct stat& st, uint64_t chunk,
                              progress_fn progress, void* user, failure* why = nullptr) {
  bool free_name = false;
  if (target_is_source(t, st, &free_name)) return kHostSameFile;
  // A name just seen free is not looked at again: the new file is linked in
  // under it without replacing whatever may appear there meanwhile.
  vfs_replace r;
  if ((free_name ? vfs_replace_begin_new_at(&r, t.dirfd, t.name, 0600, false, t.swept)
                 : vfs_replace_begin_at(&r, t.dirfd, t.name, 0600)) != 0) {
    note(why, true, errno);
    return kHostFailed;
  }
  // A file longer than one chunk is read from start to end: the kernel may
  // read further ahead (as cp asks too), which counts when it is not cached.
  if (static_cast<uint64_t>(st.st_size) > chunk) posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  uint64_t done = 0;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  bool ok =
      copy_fds(in, r.fd, size, chunk, kernel_copy_pays(r.fd, size), progress, user, &done, why);
  // A file that changed size while it was copied is not a faithful copy
  // (a file that announces no size is read to its end).
  if (ok && st.st_size != 0 && done != static_cast<uint64_t>(st.st_size)) {
    note(why, false, 0, L"the file changed size while it was copied");
    ok = false;
  }
  if (ok && !r.in_place && fchmod(r.fd, st.st_mode & 0777) != 0) {
    note(why, true, errno);
    ok = false;
  }
  if (ok && !r.in_place) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(r.fd, times) != 0) {
      note(why, true, errno);
      ok = false;
    }
  }
  if (vfs_replace_finish(&r, ok) == 0) return kHostCopied;
  if (ok) note(why, true, errno);  // flushing or putting it in place failed
  return kHostFailed;
}

// Makes a symbolic link holding `text` at a disk place, replacing a file or
// link there.
bool make_host_link(const place& t, const char* text) {
  std::string temp;
  int fd = vfs_create_beside(t.dirfd, t.name, O_WRONLY, 0600, &temp);
  if (fd < 0) return false;
  close(fd);
  // The unique name is taken; the link replaces the placeholder atomically.
  std::string link_name = temp + "l";
  bool ok = symlinkat(text, t.dirfd, link_name.c_str()) == 0;
  unlinkat(t.dirfd, temp.c_str(), 0);
  if (!ok) return false;
  if (renameat(t.dirfd, link_name.c_str(), t.dirfd, t.name) != 0) {
    unlinkat(t.dirfd, link_name.c_str(), 0);
    return false;
  }
  vfs_fs_notify(t.fs, t.path);
  return true;
}

// Copies a symbolic link between disk folders as a link; the link's target
// is never read.
bool copy_host_link(const place& t, const place& s) {
  char text[PVX_NATIVE_MAX];
  ssize_t n = readlinkat(s.dirfd, s.name, text, sizeof text - 1);
  if (n < 0) return false;
  text[n] = 0;
  return make_host_link(t, text);
}

// Writes the source's data into an open target: the target is sized first
// when it can be, filled by its own copy operation where it has one, and the
// result must be as long as the source (a source listed without a size is
// read to its end and then knows its length). `size_entry` is in the
// source's layout.
// The progress of one file, passed on; notes whether it asked to stop.
struct watched_progress {
  progress_fn progress;
  void* user;
  bool stopped;
  static int call(uint64_t chunk, uint64_t done, uint64_t total, void* user) {
    watched_progress* w = static_cast<watched_progress*>(user);
    if (!w->progress || w->progress(chunk, done, total, w->user)) return 1;
    w->stopped = true;
    return 0;
  }
};

bool write_data(vfs_file* out, vfs_file* src, const vfs_entry* size_entry,
                vfs_copy_options* options, failure* why, bool presize = true) {
  const uint32_t layout = src->fs->stat_layout;
  if (presize && vfs_entry_size_known(layout, size_entry) && out->ops->set_size &&
      out->ops->set_size(out, vfs_entry_size(layout, size_entry)) != 0) {
    note(why, true, errno);
    return false;
  }
  // The copy operations give only success or failure: the user's stop is
  // seen on the way, a read error on the source, and whatever else failed
  // was the writing (its errno, or the target driver's own words).
  vfs_copy_options watched = *options;
  watched_progress w{options->progress, options->user, false};
  watched.progress = watched_progress::call;
  watched.user = &w;
  errno = 0;
  bool ok = out->ops->copy_from ? out->ops->copy_from(out, src, &watched, size_entry) != 0
                                : vfs_file_copy_data(out, src, &watched, size_entry) != 0;
  if (!ok) {
    const int error = errno;
    if (w.stopped) {
      // The user stopped it: nothing to say.
    } else if (src->ops->error && src->ops->error(src)) {
      note(why, false, error ? error : EIO);
    } else if (error || (out->fs && vfs_fs_error(out->fs)[0])) {
      note(why, true, error);
    } else {
      note(why, false, 0, L"the file ended before its announced size");
    }
    return false;
  }
  // A source that announces no size (a file of /proc) was read to its end.
  const uint64_t announced = src->ops->get_size(src);
  if (announced == 0 || out->ops->get_size(out) == announced) return true;
  note(why, false, 0, L"the file changed size while it was copied");
  return false;
}

// The data of a file of another file system into the disk: the new
// contents replace the target only when they are complete, flushed and of
// the source's size (the rule of vfs_replace.h). The entry stamps times and
// mode when the file is closed, except on a target written in place.
bool copy_into_host(const place& t, vfs_file* src, const vfs_entry* sentry, const vfs_entry* tentry,
                    vfs_copy_options* options, failure* why) {
  vfs_replace r;
  if (vfs_replace_begin_at(&r, t.dirfd, t.name, 0666, true) != 0) {
    note(why, true, errno);
    return false;
  }
  // The disk file writes through a duplicate of the rule's descriptor; the
  // rule then only puts the new contents in place (a new file has no name
  // until then and is linked in through its own descriptor). A file is
  // written once, so it is not sized first (an extra call per file costs
  // more than it saves on the disk).
  const int fd = dup(r.fd);
  vfs_file* out = fd < 0 ? nullptr
                         : vfs_host_file_from_fd(t.fs, fd, t.path, VFS_MODE_READ | VFS_MODE_WRITE,
                                                 r.in_place ? nullptr : tentry);
  vfs_host_file_unbuffered(out);
  // A new file takes zeros as holes: the holes of a sparse source (an
  // archive's sparse file reads them as whole chunks) stay holes.
  if (r.regular && !r.in_place) vfs_host_file_sparse(out);
  // A FIFO or device has no size to set or compare: what the source gave,
  // read to its end and checked there, is the copy.
  if (!out) note(why, true, errno);
  bool ok = out && (r.regular ? write_data(out, src, sentry, options, why, false)
                              : vfs_file_copy_data(out, src, options, sentry) != 0);
  if (out && !ok && !r.regular) note(why, true, errno);
  if (ok && vfs_replace_needs_sync(&r) && vfs_host_file_sync(out) != 0) {
    note(why, true, errno);
    ok = false;
  }
  if (out && out->ops->close(&out) != 0) {
    if (ok) note(why, true, errno);
    ok = false;
  }
  if (vfs_replace_finish(&r, ok) != 0) {
    if (ok) note(why, true, errno);
    return false;
  }
  vfs_fs_notify(t.fs, t.path);
  return true;
}

// The data of one file into a file of any other file system. An existing
// target is moved aside while the new one is written, and comes back when
// the copy fails; file systems that cannot rename are written in place.
// *not_created tells the caller that the target could not even be created.
bool copy_into_other(vfs_fs* tfs, const wchar_t* tpath, vfs_file* src, const vfs_entry* sentry,
                     const vfs_entry* tentry, vfs_copy_options* options, bool* not_created,
                     failure* why) {
  std::wstring aside;
  bool moved_aside = false;
  auto old = std::make_unique<vfs_entry>();
  if (tfs->type->stat(tfs, tpath, old.get()) == 0) {
    if (vfs_entry_is_dir(tfs->stat_layout, old.get())) return false;
    moved_aside =
        unused_name_beside(tfs, tpath, &aside) && tfs->type->rename(tfs, tpath, aside.c_str()) == 0;
  }
  vfs_file* out = tfs->type->open_file(tfs, tpath, VFS_MODE_NEW, tentry);
  bool ok = out != nullptr;
  if (!out) {
    *not_created = true;
    note(why, true, errno);
  } else {
    ok = write_data(out, src, sentry, options, why);
    if (out->ops->close(&out) != 0) {
      if (ok) note(why, true, errno);
      ok = false;
    }
    if (!ok) tfs->type->remove(tfs, tpath);
  }
  if (moved_aside) {
    if (ok)
      tfs->type->remove(tfs, aside.c_str());
    else
      tfs->type->rename(tfs, aside.c_str(), tpath);
  }
  return ok;
}

// What is known of a source entry before it is copied: a symbolic link, not
// one, or not known (then the file system is asked).
enum link_hint { kLinkUnknown, kNotLink, kLink };

// Whether an entry of a listing is a symbolic link. Listings describe links
// as links (the disk, and FTP sites with link lines); a folder entry of
// another file system is checked all the same, since a recursive run must
// never enter a linked folder. On the disk, folders are entered without
// following links anyway.
link_hint node_link(vfs_fs* fs, const wchar_t* path, const vfs_entry_fields* e) {
  if (fs->stat_layout == VFS_LAYOUT_STAT && (e->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK)
    return kLink;
  if (vfs_entry_is_dir(fs->stat_layout, e) && !vfs_fs_is_host(fs))
    return vfs_path_is_symlink(fs, path) ? kLink : kNotLink;
  // A file entry that is a link after all has its target's data copied:
  // reading follows nothing that could be harmed.
  return kNotLink;
}

// Opens a disk source file through its folder's descriptor: a link is
// followed only when the entry is one (a link to a file is taken as that
// file); anything but a regular file is refused (a FIFO would block, a
// device has no end). The descriptor, with its status, or -1.
int open_host_source(const place& s, bool follow, struct stat* st, failure* why = nullptr) {
  int fd = openat(s.dirfd, s.name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    note(why, false, errno);
    return -1;
  }
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    errno = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    note(why, false, errno,
         S_ISDIR(st->st_mode)
             ? (follow ? L"a link to a folder is copied only as a link" : L"it is a folder")
         : S_ISFIFO(st->st_mode) ? L"it is a FIFO, whose data has no end"
         : S_ISSOCK(st->st_mode) ? L"it is a socket, which has no data to copy"
         : S_ISCHR(st->st_mode) || S_ISBLK(st->st_mode) ? L"it is a device, whose data has no end"
                                                        : nullptr);
    return -1;
  }
  // O_NONBLOCK stays on: Linux reads and copies a regular file alike with
  // or without it, and copy_fds drops it where a file system says EAGAIN.
  // A source handed on as a file of the library loses it first.
  return fd;
}

// Copies a disk link into a file system that stores links (VFS_CAP_SYMLINKS)
// as a link: its text is the data of a member made with the link's entry.
// What the link leads to is never read.
bool copy_link_into(vfs_fs* tfs, const wchar_t* tpath, const place& s, failure* why) {
  char text[PVX_NATIVE_MAX];
  struct stat st;
  ssize_t n = readlinkat(s.dirfd, s.name, text, sizeof text - 1);
  if (n < 0 || fstatat(s.dirfd, s.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    note(why, false, errno);
    return false;
  }
  auto entry = std::make_unique<vfs_entry>();
  entry->st.mode = static_cast<uint32_t>(st.st_mode);
  entry->st.size = static_cast<uint64_t>(n);
  entry->st.atime = st.st_atime;
  entry->st.mtime = st.st_mtime;
  entry->st.ctime = st.st_ctime;
  vfs_file* out = tfs->type->open_file(tfs, tpath, VFS_MODE_NEW, entry.get());
  if (!out) {
    note(why, true, errno);
    return false;
  }
  bool ok = out->ops->write(out, text, static_cast<size_t>(n)) == static_cast<size_t>(n);
  if (out->ops->close(&out) != 0) ok = false;
  if (!ok) note(why, true, errno);
  return ok;
}

// Puts the reason of a failure into the failing side's error text, unless
// its driver said it in words of its own already.
void tell_why(vfs_fs* fs, const failure& why, const wchar_t* verb) {
  if (vfs_fs_error(fs)[0]) return;
  if (why.text)
    vfs_fs_set_error(fs, L"%ls", why.text);
  else if (why.error)
    vfs_fs_set_error(fs, L"%ls: %ls", verb, pvx_name_from_native(strerror(why.error)).c_str());
}

// Copies one file between two places. Open files given are used and left
// open. The engine's per-file rules: nothing partial is left, an existing
// target is replaced only by a complete copy, a file is never copied onto
// itself, and the callbacks decide what follows.
outcome copy_file_at(const place& t, const place& s, vfs_file* tfile, vfs_file* sfile,
                     const vfs_entry* sentry, vfs_copy_options* options, link_hint hint) {
  vfs_fs* tfs = t.fs;
  vfs_fs* sfs = s.fs;
  bool failed = false, skipped = false;
  failure why;
  const bool by_fds = t.dirfd >= 0 && s.dirfd >= 0 && !tfile && !sfile;
  const uint64_t announced = sentry ? vfs_entry_counted_size(sfs->stat_layout, sentry) : 0;
  bool link = false;
  if (!sfile) {
    if (s.dirfd >= 0 && hint == kLinkUnknown) {
      struct stat st;
      link = fstatat(s.dirfd, s.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    } else {
      link = hint == kLink || (hint == kLinkUnknown && vfs_path_is_symlink(sfs, s.path));
    }
  }

  // A disk link goes as a link where the target stores links; elsewhere
  // what it leads to is copied, by the size of what was opened.
  const bool store_link = link && s.dirfd >= 0 && !sfile && !tfile && t.dirfd < 0 &&
                          tfs->stat_layout == VFS_LAYOUT_STAT &&
                          (tfs->type->caps & VFS_CAP_SYMLINKS) != 0;

  // The source, opened before anything else is done.
  vfs_file* src = sfile;
  vfs_unique_fd in;
  struct stat in_stat {};
  if (!sfile && !(link && by_fds) && !store_link) {
    if (s.dirfd >= 0) {
      in.fd = open_host_source(s, link, &in_stat, &why);
      if (in.fd < 0) {
        failed = true;
      } else if (!by_fds) {
        // Its reads wait for data as usual (the status flags that can change
        // were all off but this one).
        fcntl(in.fd, F_SETFL, 0);
        src = vfs_host_file_from_fd(sfs, in.fd, s.path, VFS_MODE_READ, nullptr);
        in.fd = -1;  // the file owns it now
        if (!src) {
          note(&why, false, errno);
          failed = true;
        }
      }
    } else {
      src = sfs->type->open_file(sfs, s.path, VFS_MODE_READ, nullptr);
      if (!src) {
        note(&why, false, errno);
        failed = true;
      }
    }
  }
  if (!failed && options && options->before_copy &&
      !options->before_copy(sfs, tfs, s.path, t.path, announced, options->user))
    skipped = true;
  // Taken after before_copy, which may choose the buffer size. The buffer
  // size decides the chunk; without one a whole file would be read at once.
  vfs_copy_options local{};
  if (options) local = *options;
  if (!local.buffer && local.buffer_size == 0) local.buffer_size = kDefaultChunk;
  // A link of another file system that knows its target (an image's)
  // becomes a link again in a disk folder.
  char member_link[PVX_NATIVE_MAX];
  const bool as_link = !failed && !skipped && link && s.dirfd < 0 && t.dirfd >= 0 && src &&
                       src->ops->link_target &&
                       src->ops->link_target(src, member_link, sizeof member_link) >= 0;
  if (!failed && !skipped) {
    if (as_link) {
      failed = !make_host_link(t, member_link);
    } else if (link && by_fds) {
      failed = !copy_host_link(t, s);
      if (failed) note(&why, true, errno);
    } else if (store_link) {
      failed = !copy_link_into(tfs, t.path, s, &why);
    } else if (link && s.dirfd < 0 && vfs_fs_is_dir(sfs, s.path)) {
      failed = true;  // a link to a folder has no form outside the disk
      note(&why, false, 0, L"a link to a folder is copied only as a link");
    } else if (by_fds) {
      host_copy_result r =
          host_copy_at(t, in.fd, in_stat, local.buffer_size ? local.buffer_size : kHostChunk,
                       local.progress, local.user, &why);
      if (r == kHostSameFile)
        vfs_fs_set_error(sfs, L"\"%ls\" and \"%ls\" are the same file", s.path, t.path);
      failed = r != kHostCopied;
      if (!failed) vfs_fs_notify(tfs, t.path);
    } else {
      auto entry = std::make_unique<vfs_entry>();
      const vfs_entry* size_entry = sentry;
      if (s.dirfd >= 0 && sfs->stat_layout == VFS_LAYOUT_STAT) {
        // A disk file is announced by what was opened: a link by the file
        // it leads to (not its text's length), a file changed since it was
        // listed by its size now. The writer then holds it to that size.
        if (sentry) *entry = *sentry;
        entry->st.mode = static_cast<uint32_t>(in_stat.st_mode);
        entry->st.size = static_cast<uint64_t>(in_stat.st_size);
        entry->st.mtime = in_stat.st_mtime;
        entry->st.atime = in_stat.st_atime;
        size_entry = entry.get();
      } else if (!size_entry && src->ops->stat(src, entry.get()) == 0) {
        size_entry = entry.get();
      }
      if (!size_entry) {
        note(&why, false, errno);
        failed = true;
      } else {
        auto tentry = std::make_unique<vfs_entry>(*size_entry);
        if (sfs->stat_layout == VFS_LAYOUT_DOS) tentry->dos.attrib &= ~0x300u;
        vfs_entry_convert(tentry.get(), sfs->stat_layout, tfs->stat_layout);
        // A link of another file system copied to the disk as data (an
        // archive's link gives its text, a site's the bytes it leads to)
        // becomes a plain file: a link's permission bits (all of them on)
        // never become a file's.
        if (link && t.dirfd >= 0 && s.dirfd < 0 && tfs->stat_layout == VFS_LAYOUT_STAT)
          tentry->st.mode =
              (tentry->st.mode & ~(VFS_MODE_TYPE_MASK | 07777u)) | VFS_MODE_REG | 0644;
        if (tfile) {
          failed = !write_data(tfile, src, size_entry, &local, &why);
        } else if (t.dirfd >= 0) {
          failed = !copy_into_host(t, src, size_entry, tentry.get(), &local, &why);
        } else {
          bool not_created = false;
          failed = !copy_into_other(tfs, t.path, src, size_entry, tentry.get(), &local,
                                    &not_created, &why);
        }
      }
    }
  }
  if (src && !sfile) src->ops->close(&src);

  if (failed && why.known && why.target) {
    // The target could not be made or written: its path and why, never
    // the source's. Only the run's going on is asked.
    tell_why(tfs, why, L"cannot write");
    int go_on = options && options->error ? options->error(tfs, t.path, options) : 0;
    return {go_on, true};
  }
  if (failed && why.known) tell_why(sfs, why, L"cannot read");
  if (!failed && !skipped) {
    bool ok = !(options && options->after_copy && !options->after_copy(tfs, t.path, options->user));
    if (ok && options && options->after_source &&
        !options->after_source(sfs, s.path, options->user))
      ok = false;
    if (ok) return {1, false};
    failed = true;
  }
  int go_on = options && options->error ? options->error(sfs, s.path, options) : 0;
  return {go_on, failed};
}

// A place for a path given by a caller: on the disk, the folder holding it
// is opened by path (the caller's own path, links on the way followed).
struct owned_place {
  place p{};
  vfs_unique_fd dir;
  std::string name;
  // A disk entry by the descriptor of its folder, which the caller keeps
  // open, and its native name there.
  void use(vfs_fs* fs, const wchar_t* path, int dirfd, const std::string& native) {
    name = native;
    p = place{fs, path, dirfd, name.c_str()};
  }
  // A null fs: an absolute disk path.
  bool open(vfs_fs* fs, const wchar_t* path, bool by_descriptor) {
    p = place{fs, path, -1, nullptr};
    if (!by_descriptor || (fs && !vfs_fs_is_host(fs))) return true;
    dir.fd = vfs_host_open_parent(fs, path, &name);
    p.dirfd = dir.fd;
    p.name = name.c_str();
    return dir.fd >= 0;
  }
};

bool keep_going(vfs_fs* tfs, vfs_copy_job* job) {
  return !job->keep_going || job->keep_going(tfs, job);
}

// Counts a failure and asks whether to go on (a job without an error
// callback goes on).
int report(vfs_copy_job* job, vfs_fs* fs, const wchar_t* path) {
  job->failures++;
  return job->options.error ? job->options.error(fs, path, &job->options) : 1;
}

// The same for a system call that failed on fs's side: its errno is the
// reason given (unless the driver gave one).
int report_errno(vfs_copy_job* job, vfs_fs* fs, const wchar_t* path, const wchar_t* verb) {
  failure why;
  note(&why, false, errno);
  tell_why(fs, why, verb);
  return report(job, fs, path);
}

// Asks about an existing target: 1 overwrite, 0 stop, anything else skip.
int ask_overwrite(vfs_fs* tfs, vfs_fs* sfs, const wchar_t* tpath, const wchar_t* spath,
                  const vfs_entry* sentry, const vfs_entry* tentry, vfs_copy_job* job) {
  if (job->overwrite_all || job->same_entry || !job->overwrite_prompt) return 1;
  return job->overwrite_prompt(sfs, tfs, spath, tpath, sentry, tentry, job);
}

// The state of one tree walk; the scratch entries serve every level, so
// that no level of a deep tree holds an entry of its own.
struct copy_walk {
  vfs_copy_run* run;
  const vfs_tree* tree;
  std::unique_ptr<vfs_entry> sentry, tentry;
};

int copy_chain(copy_walk& w, const place& tdir, const place& sdir, int32_t first);

// Copies the folder node `index` from s to t (the places of the folders
// themselves): makes the target folder, copies the contents, and only then
// gives it the source's permission bits (a read-only or private folder
// stays so, and is filled first) and modification time. Nonzero to go on.
int copy_folder(copy_walk& w, const place& t, const place& s, int32_t index) {
  vfs_copy_job* job = w.run->job;
  vfs_copy_options* options = &job->options;
  const vfs_node& node = w.tree->nodes[index];
  vfs_fs* tfs = t.fs;
  vfs_fs* sfs = s.fs;
  const bool modes = sfs->stat_layout == VFS_LAYOUT_STAT;
  const mode_t wanted = node.st.mode & 0777;
  vfs_unique_fd tchild, schild;
  if (s.dirfd >= 0) {
    // Entered without following a link: a folder swapped for a link since
    // the listing is not copied. Nothing is made for a folder that cannot
    // be entered.
    schild.fd = openat(s.dirfd, s.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (schild.fd < 0) return report_errno(job, sfs, s.path, L"cannot open the folder");
  }
  bool created = false;
  if (t.dirfd >= 0) {
    // Private from the start when the source is; writable by its owner
    // while it is filled.
    if (mkdirat(t.dirfd, t.name, modes ? (wanted | 0700) : 0777) == 0)
      created = true;
    else if (errno != EEXIST)
      return report_errno(job, tfs, t.path, L"cannot make the folder");
    tchild.fd = openat(t.dirfd, t.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (tchild.fd < 0) return report_errno(job, tfs, t.path, L"cannot open the folder");
    if (created)
      vfs_fs_notify(tfs, t.path);
    else
      vfs_sweep_folder_once(tchild.fd);  // one made here holds nothing of a dead run's
  } else {
    vfs_time stamp = sfs->stat_layout == VFS_LAYOUT_DOS ? node.dos.time_create : node.st.ctime;
    if (tfs->type->mkdir(tfs, t.path, stamp) != 0 && !vfs_fs_is_dir(tfs, t.path))
      return report(job, tfs, t.path);
  }
  const uint64_t failures_before = job->failures;
  job->depth++;
  int r = copy_chain(w, place{tfs, t.path, tchild.fd, nullptr, tchild.fd >= 0},
                     place{sfs, s.path, schild.fd, nullptr}, node.first_child);
  job->depth--;
  // A folder that could not be listed whole was not copied whole.
  if (r && (node.flags & VFS_NODE_UNLISTED)) {
    if (!vfs_fs_error(sfs)[0]) vfs_fs_set_error(sfs, L"the folder could not be read whole");
    r = report(job, sfs, s.path);
  }
  if (tchild.fd >= 0) {
    if (created && modes) fchmod(tchild.fd, wanted);
    struct timespec times[2] = {{0, UTIME_OMIT},
                                {static_cast<time_t>(vfs_entry_mtime(sfs->stat_layout, &node)), 0}};
    futimens(tchild.fd, times);
    // Told again: a listing read when the folder was made shows the time and
    // mode it had while it was filled.
    if (created) vfs_fs_notify(tfs, t.path);
  }
  if (!r) return 0;
  if (options->after_copy && !options->after_copy(tfs, t.path, options->user) &&
      !report(job, tfs, t.path))
    return 0;
  // A folder whose contents were not all copied keeps its source; a
  // source folder that cannot be removed after all is a failure too.
  if (options->after_source && job->failures == failures_before &&
      !options->after_source(sfs, s.path, options->user) && !report(job, sfs, s.path))
    return 0;
  return 1;
}

// One sibling chain of the tree, from the folder places tdir and sdir
// (whose dirfd is the folder's own descriptor on the disk). 1, or 0 when
// the run stopped.
int copy_chain(copy_walk& w, const place& tdir, const place& sdir, int32_t first) {
  vfs_copy_job* job = w.run->job;
  vfs_fs* tfs = tdir.fs;
  vfs_fs* sfs = sdir.fs;
  const wchar_t tsep = vfs_fs_separator(tfs), ssep = vfs_fs_separator(sfs);
  vfs_copy_options* options = &job->options;
  for (int32_t i = first; i >= 0; i = w.tree->nodes[i].next_sibling) {
    const vfs_node& node = w.tree->nodes[i];
    const wchar_t* name = vfs_tree_name(w.tree, i);
    vfs_fs_clear_error(sfs);
    vfs_fs_clear_error(tfs);
    std::wstring source_path, target_path;
    std::string native;
    if (!component_is_safe(name, tsep) || !vfs_path_join(&source_path, sdir.path, name, ssep) ||
        !vfs_path_join(&target_path, tdir.path, name, tsep) ||
        ((tdir.dirfd >= 0 || sdir.dirfd >= 0) && (native = pvx_name_to_native(name)).empty())) {
      // A name that would leave the target folder, or a path that does not fit.
      if (!report(job, sfs, name) || !keep_going(tfs, job)) return 0;
      continue;
    }
    const place t{tfs, target_path.c_str(), tdir.dirfd, native.c_str(), tdir.swept};
    const place s{sfs, source_path.c_str(), sdir.dirfd, native.c_str()};
    const link_hint hint = node_link(sfs, s.path, &node);
    if (hint != kLink && vfs_entry_is_dir(sfs->stat_layout, &node)) {
      if (job->recurse && !copy_folder(w, t, s, i)) return 0;
    } else {
      w.run->file_count++;
      if (job->log)
        job->log(job->log_user, L"%d: %ls...", static_cast<int>(w.run->file_count), s.path);
      vfs_entry* sentry = w.sentry.get();
      vfs_entry* tentry = w.tentry.get();
      vfs_tree_get_entry(w.tree, i, sentry);
      bool skip = false;
      // The target is looked at only when there is a question to ask or a
      // read-only state to clear (the disk replaces a file whatever its mode).
      const bool ask = !job->overwrite_all && job->overwrite_prompt;
      const bool exists = (ask || t.dirfd < 0) &&
                          (t.dirfd < 0 || host_name_taken(t.dirfd, t.name)) &&
                          tfs->type->stat(tfs, t.path, tentry) == 0;
      if (exists && ask)
        skip = job->overwrite_prompt(sfs, tfs, s.path, t.path, sentry, tentry, job) != 1;
      if (!skip) {
        if (!keep_going(tfs, job)) return 0;
        if (exists && t.dirfd < 0) make_writable(tfs, t.path, tentry);
        outcome o = copy_file_at(t, s, nullptr, nullptr, sentry, options, hint);
        if (job->log) job->log(job->log_user, L"%ls\n", o.failed ? L"failed" : L"");
        if (o.failed) job->failures++;
        if (!o.result) return 0;
      }
    }
    if (!keep_going(tfs, job)) return 0;
  }
  return 1;
}

// Starts a walk below two folders given by path.
int copy_tree_at(vfs_fs* tfs, const wchar_t* tdir, vfs_fs* sfs, const wchar_t* sdir,
                 const vfs_tree* tree, vfs_copy_run* run, int32_t first) {
  copy_walk w{run, tree, std::unique_ptr<vfs_entry>(new (std::nothrow) vfs_entry),
              std::unique_ptr<vfs_entry>(new (std::nothrow) vfs_entry)};
  if (!w.sentry || !w.tentry) return 0;
  vfs_unique_fd tfd(vfs_fs_is_host(tfs) ? vfs_host_open_dir(tfs, tdir) : -1);
  vfs_unique_fd sfd(vfs_fs_is_host(sfs) ? vfs_host_open_dir(sfs, sdir) : -1);
  if (vfs_fs_is_host(tfs) && tfd.fd < 0)
    return report_errno(run->job, tfs, tdir, L"cannot open the folder") ? 1 : 0;
  if (vfs_fs_is_host(sfs) && sfd.fd < 0)
    return report_errno(run->job, sfs, sdir, L"cannot open the folder") ? 1 : 0;
  if (tfd.fd >= 0) vfs_sweep_folder_once(tfd.fd);
  return copy_chain(w, place{tfs, tdir, tfd.fd, nullptr, tfd.fd >= 0},
                    place{sfs, sdir, sfd.fd, nullptr}, first);
}

}  // namespace

int vfs_host_copy_file(const wchar_t* target, const wchar_t* source, uint64_t chunk,
                       progress_fn progress, void* user) {
  owned_place t, s;
  if (!t.open(nullptr, target, true) || !s.open(nullptr, source, true)) return 0;
  struct stat st;
  vfs_unique_fd in(open_host_source(s.p, true, &st));
  if (in.fd < 0) return 0;
  return host_copy_at(t.p, in.fd, st, chunk ? chunk : kHostChunk, progress, user) == kHostCopied;
}

int vfs_copy_file(vfs_fs* target, vfs_fs* source, vfs_file* target_file, vfs_file* source_file,
                  const wchar_t* target_path, const wchar_t* source_path,
                  const vfs_entry* source_entry, vfs_copy_options* options) {
  if (!target && !source) return 0;
  if (!target) target = source->context->root;
  if (!source) source = target->context->root;
  owned_place t, s;
  if (!t.open(target, target_path, !target_file) || !s.open(source, source_path, !source_file)) {
    return options && options->error ? options->error(source, source_path, options) : 0;
  }
  return copy_file_at(t.p, s.p, target_file, source_file, source_entry, options, kLinkUnknown)
      .result;
}

int vfs_copy_file_by_path(vfs_fs* target, vfs_fs* source, const wchar_t* target_path,
                          const wchar_t* source_path, const vfs_entry* source_entry,
                          vfs_copy_options* options) {
  return vfs_copy_file(target, source, nullptr, nullptr, target_path, source_path, source_entry,
                       options);
}

int vfs_copy_tree(vfs_fs* tfs, const wchar_t* target_dir, vfs_fs* sfs, const wchar_t* source_dir,
                  const vfs_tree* tree, vfs_copy_run* run, int32_t first) {
  if (!tree || !tfs || !sfs || !run || !run->job) return 0;
  return copy_tree_at(tfs, target_dir ? target_dir : L"", sfs, source_dir ? source_dir : L"", tree,
                      run, first);
}

int vfs_copy_tree_start(vfs_fs* target, const wchar_t* target_dir, vfs_fs* source,
                        const wchar_t* source_dir, const vfs_tree* tree, int32_t first,
                        vfs_copy_job* job) {
  if (!tree || !target || !source) return 0;
  vfs_copy_job fallback{};
  if (!job) {
    fallback.recurse = 1;
    fallback.overwrite_all = 1;
    job = &fallback;
  }
  vfs_copy_run run{0, job};
  if (job->log) job->log(job->log_user, L"File %ls:%ls\n", source->root_path, L"");
  return vfs_copy_tree(target, target_dir, source, source_dir, tree, &run, first);
}

namespace {

// The disk folders a selection is copied from and into, opened once for all
// its entries (-1: each entry opens its own).
struct selection_folders {
  vfs_unique_fd target, source;
};

int copy_entry(vfs_dir* target, const wchar_t* target_path, vfs_dir* source, const vfs_tree* tree,
               int32_t index, const wchar_t* name, vfs_copy_job* job, int rename, int target_exists,
               int target_is_dir, const selection_folders* folders) {
  vfs_fs* tfs = target->fs;
  vfs_fs* sfs = source->fs;
  const wchar_t tsep = vfs_fs_separator(tfs);
  vfs_copy_options* options = &job->options;
  const vfs_node& node = tree->nodes[index];
  auto sentry = std::make_unique<vfs_entry>();
  vfs_tree_get_entry(tree, index, sentry.get());
  vfs_fs_clear_error(sfs);
  vfs_fs_clear_error(tfs);

  std::wstring source_path, target_full;
  std::string target_native, source_native;
  bool ok = vfs_path_join(&source_path, source->path, name, vfs_fs_separator(sfs));
  if (ok && target_exists && target_is_dir) {
    // Into the folder under the entry's own name (of an absolute name only
    // the name and extension).
    std::vector<wchar_t> base(VFS_MAX_PATH), ext(VFS_MAX_PATH), own(VFS_MAX_PATH);
    vfs_path_split(name, nullptr, nullptr, base.data(), ext.data(), vfs_fs_separator(sfs));
    ok = vfs_path_make(own.data(), nullptr, nullptr, base.data(), ext.data(), tsep) >= 0 &&
         component_is_safe(own.data(), tsep) &&
         vfs_path_join(&target_full, target_path, own.data(), tsep);
    // A plain name in folders opened for the selection is reached through
    // their descriptors.
    if (ok && folders && component_is_safe(name, vfs_fs_separator(sfs))) {
      target_native = pvx_name_to_native(own.data());
      source_native = pvx_name_to_native(name);
      if (target_native.empty() || source_native.empty()) target_native.clear();
    }
  } else if (ok) {
    ok = wcslen(target_path) < VFS_MAX_PATH;
    if (ok) target_full = target_path;
  }
  const wchar_t* spath = source_path.c_str();
  const wchar_t* tpath = target_full.c_str();
  if (!ok) {
    job->failures++;
    return options->error ? options->error(sfs, name, options) : 0;
  }

  const link_hint hint = node_link(sfs, spath, &node);
  if (!rename && hint != kLink && vfs_entry_is_dir(sfs->stat_layout, &node)) {
    // The folders on the way are made first (all or none: the whole path
    // is checked before anything is made); the folder itself is made and
    // filled by the walk.
    std::wstring parent = target_full;
    if (vfs_path_parent(&parent[0], tsep))
      parent.resize(wcslen(parent.c_str()));
    else
      parent.clear();
    owned_place t, s;
    if (!vfs_fs_path_fits(tfs, tpath) ||
        (!parent.empty() && !vfs_fs_is_dir(tfs, parent.c_str()) &&
         !vfs_mkdir_path(tfs, parent.c_str(), -1)) ||
        !t.open(tfs, tpath, true)) {
      job->failures++;
      return options->error ? options->error(tfs, tpath, options) : 0;
    }
    if (!s.open(sfs, spath, true)) {
      job->failures++;
      return options->error ? options->error(sfs, spath, options) : 0;
    }
    if (job->log) job->log(job->log_user, L"File %ls:%ls\n", sfs->root_path, L"");
    vfs_copy_run run{0, job};
    copy_walk w{&run, tree, std::make_unique<vfs_entry>(), std::make_unique<vfs_entry>()};
    return copy_folder(w, t.p, s.p, index);
  }

  const bool by_folders = !target_native.empty();
  auto tentry = std::make_unique<vfs_entry>();
  const bool exists = (!by_folders || host_name_taken(folders->target.fd, target_native.c_str())) &&
                      tfs->type->stat(tfs, tpath, tentry.get()) == 0;
  const bool exists_dir = exists && vfs_entry_is_dir(tfs->stat_layout, tentry.get());
  if (exists && !exists_dir) {
    int answer = ask_overwrite(tfs, sfs, tpath, spath, sentry.get(), tentry.get(), job);
    if (answer == 0) return 0;
    if (answer != 1) return 1;
  }
  if (!keep_going(tfs, job)) return 0;
  if (exists && !exists_dir && !vfs_fs_is_host(tfs)) make_writable(tfs, tpath, tentry.get());

  if (rename) {
    if (rename_over(tfs, spath, tpath, exists && !exists_dir)) return 1;
    job->failures++;
    if (options->error) options->error(sfs, spath, options);
    return 0;
  }
  owned_place t, s;
  if (by_folders) {
    t.use(tfs, tpath, folders->target.fd, target_native);
    t.p.swept = true;  // by vfs_copy_selection
    s.use(sfs, spath, folders->source.fd, source_native);
  } else if (!t.open(tfs, tpath, true) || !s.open(sfs, spath, true)) {
    job->failures++;
    return options->error ? options->error(sfs, spath, options) : 0;
  }
  outcome o = copy_file_at(t.p, s.p, nullptr, nullptr, sentry.get(), options, hint);
  if (o.failed) job->failures++;
  return o.result;
}

}  // namespace

int vfs_copy_entry(vfs_dir* target, const wchar_t* target_path, vfs_dir* source,
                   const vfs_tree* tree, int32_t index, const wchar_t* name, vfs_copy_job* job,
                   int rename, int target_exists, int target_is_dir) {
  return copy_entry(target, target_path, source, tree, index, name, job, rename, target_exists,
                    target_is_dir, nullptr);
}

int vfs_copy_selection(vfs_dir* target, const wchar_t* new_name, vfs_dir* source,
                       const vfs_tree* tree, vfs_copy_job* job, int rename) {
  if (!target || !source || !tree || !job) return 0;
  vfs_fs* tfs = target->fs;
  if (target->path[0] && tfs->type->stat(tfs, target->path, nullptr) != 0) return 0;

  std::wstring tpath;
  bool exists = true, is_dir = true;
  if (new_name && *new_name) {
    if (!vfs_path_join(&tpath, target->path, new_name, vfs_fs_separator(tfs))) return 0;
    auto e = std::make_unique<vfs_entry>();
    exists = tfs->type->stat(tfs, tpath.c_str(), e.get()) == 0;
    is_dir = exists && vfs_entry_is_dir(tfs->stat_layout, e.get());
  } else {
    tpath = target->path;
  }

  // Copies between two disk folders reach every entry through the two
  // folders' descriptors, opened once here.
  selection_folders folders;
  const bool by_folders =
      !rename && exists && is_dir && vfs_fs_is_host(tfs) && vfs_fs_is_host(source->fs);
  if (by_folders) {
    folders.target.fd = vfs_host_open_dir(tfs, tpath.c_str());
    folders.source.fd = vfs_host_open_dir(source->fs, source->path);
  }
  const bool opened = by_folders && folders.target.fd >= 0 && folders.source.fd >= 0;
  if (opened) vfs_sweep_folder_once(folders.target.fd);

  const uint64_t failures_before = job->failures;
  int result = 1;
  for (int32_t i = vfs_tree_first(tree); i >= 0; i = tree->nodes[i].next_sibling) {
    if (!keep_going(tfs, job)) return 0;
    result = copy_entry(target, tpath.c_str(), source, tree, i, vfs_tree_name(tree, i), job, rename,
                        exists, is_dir, opened ? &folders : nullptr);
    if (!result) break;
  }
  return result && job->failures == failures_before ? 1 : 0;
}
