// The copy and move engine: copies (or, inside one file system, renames) a
// selection of nodes from one directory handle into another, folders
// recursively, between any two file systems, with the job's callbacks.
//
// A file that cannot be copied, or whose copy is cancelled, leaves its source
// and any existing target as they were and no partial target behind; an
// existing target is replaced only once the new file is complete. Symbolic
// links are copied as links (never entered) between disk folders.
#pragma once

#include "filesystem/vfs_types.h"

struct vfs_dir;

// The state of one tree walk.
struct vfs_copy_run {
  uint64_t file_count;  // files attempted
  vfs_copy_job* job;
};

// 1 when every entry was copied or skipped by the user's choice; 0 when the
// run stopped (keep_going, an overwrite answer of 0, a refused error) or any
// entry failed (job->failures says how many).
int vfs_copy_selection(vfs_dir* target, const wchar_t* new_name, vfs_dir* source,
                       const vfs_tree* tree, vfs_copy_job* job, int rename);
// Nonzero to go on. target_path is relative to the target's file system.
int vfs_copy_entry(vfs_dir* target, const wchar_t* target_path, vfs_dir* source,
                   const vfs_tree* tree, int32_t index, const wchar_t* name, vfs_copy_job* job,
                   int rename, int target_exists, int target_is_dir);
// Nonzero when the run was not stopped. Without a job: recurse, overwrite
// all, no callbacks. A null tree fails.
int vfs_copy_tree_start(vfs_fs* target, const wchar_t* target_dir, vfs_fs* source,
                        const wchar_t* source_dir, const vfs_tree* tree, int32_t first,
                        vfs_copy_job* job);
// 1, or 0 when stopped.
int vfs_copy_tree(vfs_fs* target, const wchar_t* target_dir, vfs_fs* source,
                  const wchar_t* source_dir, const vfs_tree* tree, vfs_copy_run* run,
                  int32_t first);
// Nonzero on success, otherwise the answer of options->error (0 without
// one), which only says whether a run goes on. A null file system means the
// context's root (of the other one). Open files given are used and left open.
int vfs_copy_file(vfs_fs* target, vfs_fs* source, vfs_file* target_file, vfs_file* source_file,
                  const wchar_t* target_path, const wchar_t* source_path,
                  const vfs_entry* source_entry, vfs_copy_options* options);
int vfs_copy_file_by_path(vfs_fs* target, vfs_fs* source, const wchar_t* target_path,
                          const wchar_t* source_path, const vfs_entry* source_entry,
                          vfs_copy_options* options);

// Copies one disk file to another by full disk paths (the system copy that
// the engine uses between two disk file systems): copy_file_range in chunks
// (read and write through a cache-sized buffer where the kernel cannot, or
// where that is faster: a large file going to ext4), progress after each chunk, a
// cancel when progress returns 0. The data goes to a new file in the target's
// folder, which gets the source's permission bits and times and then replaces
// the target. 1 on success.
int vfs_host_copy_file(const wchar_t* target, const wchar_t* source, uint64_t chunk,
                       int (*progress)(uint64_t chunk, uint64_t done, uint64_t total, void* user),
                       void* user);
