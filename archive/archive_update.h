// Changing an archive that already exists: members copied in, folders made
// and members removed from a pane. The changes are held beside the archive
// (new members as files in the scratch folder) and show in its listing at
// once; a commit then writes a whole new archive beside the old one, reads
// it back whole, and only then puts it in the old one's place. Whatever
// fails, the old archive stays as it was and the commit says so.
//
// A reader driver keeps its own operations for reading and lends them here;
// its changing slots (stat, find_first, open_file, mkdir, remove,
// is_read_only) pass through the functions below while it is a reader.
#pragma once

#include "filesystem/vfs_types.h"

struct archive_update_ops {
  // The reader's own operations.
  int (*stat)(vfs_fs* fs, const wchar_t* path, vfs_entry* out);
  vfs_finder* (*find_first)(vfs_fs* fs, const wchar_t* path);
  vfs_file* (*open_file)(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry);
  // 1 when every member can be written again as it is: nothing left out of
  // the listing, nothing enciphered, nothing a writer of the format cannot
  // make. Otherwise 0, with the reason in the error text.
  int (*rewritable)(vfs_fs* fs);
  // The container being read (for the check that nobody replaced it).
  vfs_file* (*container)(vfs_fs* fs);
  // Reads the archive anew from its path, once a commit has replaced it:
  // 0, or -1.
  int (*reopen)(vfs_fs* fs);
  // 1 when member names are kept exactly though the layout is DOS's
  // (members made where case counts); null or 0: DOS names fold.
  int (*exact_names)(vfs_fs* fs);
  // Carries the reader's member at path (a file, or a folder's own entry)
  // into the new archive `out` under new_path whole, with its header fields
  // as they are: 1; 0 when it cannot be carried so (the member is then read
  // and written anew); -1 on a failure, with the words in fs's error text.
  // Null: every member is read and written anew.
  int (*keep)(vfs_fs* fs, const wchar_t* path, vfs_fs* out, const wchar_t* new_path);
};

// The slots of a reader that can be changed.
int archive_update_is_read_only(vfs_fs* fs, const archive_update_ops* ops);
int archive_update_stat(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path,
                        vfs_entry* out);
vfs_finder* archive_update_find_first(vfs_fs* fs, const archive_update_ops* ops,
                                      const wchar_t* path);
vfs_file* archive_update_open_file(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path,
                                   uint32_t mode, const vfs_entry* entry);
int archive_update_mkdir(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path,
                         vfs_time time);
int archive_update_remove(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* path);
// A file renamed (a member, or a new file or folder); folders of the
// archive are not renamed.
int archive_update_rename(vfs_fs* fs, const archive_update_ops* ops, const wchar_t* old_path,
                          const wchar_t* new_path);

// Whether fs holds changes that are not written yet.
int archive_update_pending(vfs_fs* fs);
// Writes the held changes into a new archive that replaces the old one.
// 0 (also when nothing was held), or -1 with the words in fs's error text;
// either way nothing stays held.
int archive_update_commit(vfs_fs* fs);
// Drops the held changes unwritten: the archive stays as it was.
void archive_update_discard(vfs_fs* fs);
// A reader going away: held changes are committed; the result as the
// commit's.
int archive_update_end(vfs_fs* fs);
