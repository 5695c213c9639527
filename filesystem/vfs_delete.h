// The delete engine (files and folders, recursively, on any file system, with
// the recycle bin and wiping on the disk) and renaming a selection by an
// extension pattern such as *.txt.
#pragma once

#include "filesystem/vfs_types.h"

struct vfs_dir;

// Wipe modes of a delete run.
enum : uint32_t {
  VFS_WIPE_RECYCLE = 0,    // the recycle bin on the disk, a plain remove elsewhere
  VFS_WIPE_PERMANENT = 1,  // removed for good
  VFS_WIPE_ZEROS = 2,      // overwritten with zero bytes, then removed
  VFS_WIPE_THREE = 3,      // zeros, then 0xFF, then random bytes, then removed
};

// vfs_delete_one's answer when the disk volume has no trash: nothing was
// deleted, and the caller decides whether the entry goes for good.
enum { VFS_DELETE_NO_TRASH = 2 };

struct vfs_delete_job {
  uint32_t recurse;      // delete the contents of folders
  uint32_t delete_dirs;  // delete folders themselves (after their contents)
  int (*keep_going)(vfs_fs* fs, vfs_delete_job* job);  // 0 to stop
  uint32_t wipe_mode;
  wchar_t separator;  // for building entry paths (the file system's)
  vfs_fs* fs;         // set by the start routine
  int (*before_delete)(const wchar_t* path, const vfs_entry* entry,
                       vfs_delete_job* job);                  // 0 skips the entry
  int (*on_error)(const wchar_t* path, vfs_delete_job* job);  // nonzero to go on
  void* user;
  int32_t depth;  // folder depth, maintained by the engine
  // Asked when the recycle bin was wanted but the volume has none: nonzero
  // deletes the entry for good. Without it such an entry is not deleted and
  // counts as a failure (on_error is asked).
  int (*confirm_permanent)(const wchar_t* path, vfs_delete_job* job);
  // Entries that could not be deleted, counted by the engine (a folder
  // whose contents could not all be listed or deleted counts too); a run
  // with failures does not report success.
  uint64_t failures;
};

// 1 when everything asked was done or skipped, 0 when the run stopped or an
// entry could not be deleted (job->failures says how many). A null job
// means: no recursion, folders deleted, recycle bin, no callbacks.
//
// On the disk the walk goes by folder descriptor (openat without following
// links, unlinkat), as rm does: a folder renamed or swapped for a link while
// the run goes on cannot lead it outside the tree. Modes are never changed:
// Linux needs no write bit on an entry to remove it. A file with other hard
// links is never wiped, only unlinked; a wipe writes the file's allocated
// extents only (never its holes) and fails without growing it. The recycle
// bin takes a folder whole (the desktop's trash: files/ and info/), its
// contents not walked.
int vfs_delete_tree_start(vfs_fs* fs, const wchar_t* folder, const vfs_tree* tree,
                          vfs_delete_job* job);
// The walk over the sibling chain from `first`, children before their folder
// (a folder bound for the recycle bin goes whole).
int vfs_delete_tree(vfs_fs* fs, const wchar_t* folder, const vfs_tree* tree, vfs_delete_job* job,
                    int32_t first);
// Deletes everything below `path`; the path itself stays. 0 when it cannot be
// read.
int vfs_delete_path(vfs_fs* fs, const wchar_t* path, int recurse, uint32_t wipe_mode,
                    int delete_dirs);
// 0 when deleted, VFS_DELETE_NO_TRASH (nothing done) when the recycle bin was
// asked for on a volume without one, -1 on any other failure. A symbolic link
// is removed itself: never wiped, never followed.
int vfs_delete_one(vfs_fs* fs, const wchar_t* path, uint32_t wipe_mode);
// vfs_delete_tree_start at the handle's folder.
int vfs_dir_delete_tree(vfs_dir* dir, const vfs_tree* tree, vfs_delete_job* job);

// Renames every top-level node in `folder` by a pattern with one '*' and one
// '.': "*.txt" gives each entry the extension .txt, "report.*" gives each the
// name report with its own extension. Never replaces an existing entry. 1 when
// every entry was renamed; stops at the first failure. For a single entry the
// new name goes to name_out.
int vfs_rename_by_pattern(vfs_fs* fs, const wchar_t* folder, const vfs_tree* tree,
                          const wchar_t* pattern, wchar_t* name_out, size_t capacity);

// Whether the path names a symbolic link (never followed by recursive runs).
// On the disk this asks the system with lstat; elsewhere it reads the entry.
int vfs_path_is_symlink(vfs_fs* fs, const wchar_t* path);
// Whether the file system is the disk driver's.
int vfs_fs_is_host(const vfs_fs* fs);
