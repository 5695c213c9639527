// Replacing a disk file: new data is written beside the file, under a
// hidden name of its own in the same folder, and only then put in place.
//
// The one rule for every writer that replaces a file whole (the disk
// driver's new files, the copy engine, settings and scripts):
// - a symbolic link is followed: the file it leads to is replaced and the
//   link stays; a link that leads nowhere (missing target, loop) is refused;
// - a new name is written as a file without any name in its folder and
//   linked in under the name only when complete, without replacing a file
//   that appeared there meanwhile (that fails with EEXIST): a run that dies
//   half way leaves nothing behind; where the file system has no unnamed
//   files, it is written under a temporary name beside it, which the next
//   writer in that folder sweeps away after a dead run;
// - a regular file with one name is replaced by a new file beside it, which
//   gets the old file's owner, group, permission bits (not set-id) and extended
//   attributes, is written, flushed to the disk (fsync) and only then
//   renamed over the old one; the old file stays whole until that rename;
// - a regular file with other hard links is written in place, so that every
//   name keeps seeing one file: its old data is first copied to a backup
//   beside it (flushed), which is put back if the writing fails and removed
//   once it succeeded;
// - anything else that is not a folder (a FIFO, a device) is opened and
//   written in place: it is never turned into a regular file;
// - a folder is refused (EISDIR).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>

// Creates a new file beside `target` (a path, or a name in the folder dirfd;
// AT_FDCWD for paths): ".pvx-", the writer's pid, "-" and ten random
// characters in the target's folder, whatever the length of the target's
// own name; the descriptor holds a lock on it while it is open. open flags
// O_CREAT | O_EXCL | O_CLOEXEC are added to `flags` (O_WRONLY or O_RDWR);
// `mode` is the new file's mode (the umask applies). Its descriptor, with
// its name (a path relative to dirfd) in *temp; -1 with errno on failure.
// The first such file a process makes in a folder sweeps the folder first
// (vfs_sweep_dead_temps): leftovers of dead runs go where new ones are
// written, and only there, since nothing records where a dead run wrote.
int vfs_create_beside(int dirfd, const char* target, int flags, mode_t mode, std::string* temp);

// Sweeps the folder dirfd (vfs_sweep_dead_temps) unless this process has
// swept it before: a writer that makes many files in one folder sweeps it
// once, then makes them without looking again (vfs_replace_begin_new_at).
void vfs_sweep_folder_once(int dirfd);

// Removes from the folder dirfd the temporary files of writers that died:
// names made by vfs_create_beside whose process no longer runs and whose
// lock nobody holds. The number removed, or -1 when the folder cannot be
// read.
int vfs_sweep_dead_temps(int dirfd);

// One replacement in progress. Write the new contents to `fd` (a stream
// may write through fdopen(dup(fd))), then end it with vfs_replace_finish.
struct vfs_replace {
  int dirfd = AT_FDCWD;  // the folder `target` is relative to (AT_FDCWD: a path); not owned
  std::string target;    // the file replaced: the name given, links followed
  std::string temp;      // the new file beside it; empty when written in place
  std::string backup;    // the old data of a multiply linked file; empty when none
  int fd = -1;
  bool existed = false;   // the target existed (its metadata was taken over)
  bool created = false;   // a new name: fd is a new file beside it (temp), linked in at the end
  bool unnamed = false;   // created without any name (temp empty): fd must stay open to the end
  bool in_place = false;  // fd is the old target itself (FIFO, device, hard links)
  bool regular = true;    // the target is (or becomes) a regular file
};

// Starts replacing `name` in the folder `dirfd` (AT_FDCWD: `name` is a
// path), which must stay open until vfs_replace_finish. `new_mode` is the
// mode of a file that does not exist yet (the umask applies); an existing
// file keeps its own. `readable` opens fd for reading too. 0, or -1 with
// errno (nothing was changed).
int vfs_replace_begin_at(vfs_replace* r, int dirfd, const char* name, mode_t new_mode,
                         bool readable = false);
// The same for a name the caller has just found free in dirfd (a look that
// gave ENOENT), without looking again: it is begun as a new name. A file, a
// link or a folder that appears under the name meanwhile is never replaced
// or written through: vfs_replace_finish then fails with EEXIST and the new
// data goes. `swept` says the caller has swept the folder already
// (vfs_sweep_folder_once) or made it itself.
int vfs_replace_begin_new_at(vfs_replace* r, int dirfd, const char* name, mode_t new_mode,
                             bool readable, bool swept);
// The same for a disk path.
int vfs_replace_begin(vfs_replace* r, const char* path, mode_t new_mode, bool readable = false);

// Ends a replacement and closes fd. With `ok` the new contents are flushed
// to the disk and put in place; without it (or when that fails) the old
// file stays as it was (an in-place write gets its old data back) and -1 is
// returned. 0 when the new contents are in place. A stream writes through a
// duplicate of fd: a new file may have no name until then, and is linked in
// through fd itself.
int vfs_replace_finish(vfs_replace* r, bool ok);
// Whether the new contents must reach the disk before they take the old
// ones' place (an existing regular file is replaced).
bool vfs_replace_needs_sync(const vfs_replace* r);

// Writes `size` bytes as the whole new contents of `path` under the rule
// above. `mode` 0 keeps an existing file's permission bits (0644 for a new
// file); any other mode is set on the result (not on a FIFO or device).
bool vfs_replace_file(const char* path, const void* data, size_t size, mode_t mode);
