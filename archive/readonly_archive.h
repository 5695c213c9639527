// THE SHARED OPERATIONS OF THE READ-ONLY ARCHIVE DRIVERS.
//
// Containers the program reads but never writes (RAR archives, installer
// packages, cabinets, ARJ archives, compound files, ...) share one shape:
// every change is refused, the members are listed as a folder tree loaded
// on first need, and members open for reading only. A driver of that kind
// derives its file system from ro_archive, supplies its listing and its
// member streams in an ro_archive_ops record, and takes the rest from here:
//
//   int rar_load(ro_archive* a);                   // fills a->tree
//   void rar_member_table(ro_archive* a, vfs_io_callbacks* out);
//   void rar_close_handle(ro_archive* a);
//   const ro_archive_ops kRarOps = {rar_load, rar_member_table, nullptr, rar_close_handle,
//                                   &g_rarMemberOps};
//
//   vfs_fs* rar_open_on_file(vfs_file* file) {
//     ro_archive* a = ro_archive_new(sizeof(rar_fs), file, &g_rarFsType, &kRarOps,
//                                    VFS_LAYOUT_DOS);
//     if (!a) return nullptr;
//     a->handle = ...;                             // the library's archive, or fail:
//     if (!a->handle) { ro_archive_abandon(a); return nullptr; }
//     return a;
//   }
//   vfs_fs* rar_open(vfs_context* c, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
//     return ro_archive_open_path(c, parent, path, mode, rar_open_on_file);
//   }
//   constexpr vfs_fs_type make_rar_type() {
//     vfs_fs_type t = ro_archive_type();          // every shared slot filled
//     t.name = L"rar"; t.extension = L"rar";
//     t.open = rar_open; t.open_on_file = rar_open_on_file;
//     return t;                                    // detach, open_file: the shared ones
//   }
//
// Members of such a driver use ro_member_file_ops() with their own stat,
// get_size, get_name and eof filled in by slot name.
//
// All calls come from the main thread; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_driver.h"

struct ro_archive;

// What a read-only driver supplies.
struct ro_archive_ops {
  // Builds the listing into archive->tree (already made, in the file
  // system's entry layout) with vfs_tree_add_path or vfs_tree_load, adding
  // each file's size to archive->total_size; member locators go in with
  // ro_archive_set_locator. 0, or -1 when the listing broke off (what was
  // read stays). Called once, on the first stat, find-first, disk-space or
  // open_file call.
  int (*load_listing)(ro_archive* archive);
  // Fills the member byte-I/O table: open (opaque, path, mode) gives the
  // stream record of a member, read/seek/tell/close/error work on it.
  void (*member_table)(ro_archive* archive, vfs_io_callbacks* out);
  // Opens a member by its node instead of its path (a driver whose members
  // are found by a locator); null: the table's open with the path.
  void* (*open_member)(ro_archive* archive, const vfs_io_callbacks* table, int32_t node,
                       uint32_t mode);
  // Releases the driver handle (and what hangs on it); may be null.
  void (*close_handle)(ro_archive* archive);
  // The per-file operations of members (from ro_member_file_ops()).
  const vfs_file_ops* member_ops;
};

// The driver part of a read-only archive's file system. Drivers that keep
// more derive from it and pass their record's size to ro_archive_new.
struct ro_archive : vfs_fs {
  vfs_file* container;   // what the file system was opened on; detach hands it back
  vfs_file* local_copy;  // a disk copy for libraries that need a path, or null
  void* handle;          // the library's archive object; null delivers nothing
  vfs_tree* tree;        // the listing; null until first needed
  uint64_t* locators;    // one value per node (an ordinal, a position), or null
  size_t locator_count;
  const ro_archive_ops* ops;
  uint32_t listing_loaded;
};

// A new file system over an opened container: a zeroed record of `size`
// bytes (at least sizeof(ro_archive)) with count 1, the container's context
// and file system as context and parent, its name as root path. Null when
// memory ran out (the container stays the caller's).
ro_archive* ro_archive_new(size_t size, vfs_file* container, const vfs_fs_type* type,
                           const ro_archive_ops* ops, uint32_t layout);
// Frees a file system that open_on_file could not finish, leaving the
// container to the caller (who closes it, or offers it to the next driver).
void ro_archive_abandon(ro_archive* archive);

// A disk path of the container for libraries that open files themselves:
// the container's own path when it is a disk file, else a copy in the
// scratch folder's `subfolder`, kept as the local copy until detach. 0, or
// -1 when no copy could be made.
int ro_archive_local_path(ro_archive* archive, const wchar_t* subfolder, wchar_t* path_out,
                          size_t capacity);

// The locator of a node (0 when none was set) and its setting: the array
// grows in steps of 1024 as nodes are added. 0, or -1 when memory ran out.
uint64_t ro_archive_locator(const ro_archive* archive, int32_t node);
int ro_archive_set_locator(ro_archive* archive, int32_t node, uint64_t value);

// Loads the listing when it is not loaded yet: 0, or -1 when there is no
// driver handle, no memory, or the listing broke off (what was read stays
// and is not read again).
int ro_archive_load(ro_archive* archive);

// ---- the shared slots --------------------------------------------------------

// open: with mode bit 4 (existing) only; the parent defaults to the
// context's root; the container is opened there read-only and handed to
// open_on_file, and closed again when that gives null.
vfs_fs* ro_archive_open_path(vfs_context* context, vfs_fs* parent, const wchar_t* path,
                             uint32_t mode, vfs_fs* (*open_on_file)(vfs_file* file));
// detach: frees the listing and locators, releases the handle, closes the
// local copy (deleting it) and the record; gives back the container.
vfs_file* ro_archive_detach(vfs_fs** fs);
// stat: an empty path is the container itself as a folder; else the node.
int ro_archive_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out);
// find_first over the listing tree.
vfs_finder* ro_archive_find_first(vfs_fs* fs, const wchar_t* path);
// get_disk_space: the member total, nothing free, folder and file counts.
int ro_archive_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                          uint64_t* files);
// open_file: reading only; the member's stream through the driver's table.
vfs_file* ro_archive_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                               const vfs_entry* create_entry);

// The descriptor with every slot the read-only drivers share (read-only,
// sound, changes refused, stat, listing, disk space, detach, open_file);
// a driver sets its name, extension, open and open_on_file over it.
constexpr vfs_fs_type ro_archive_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x15;
  t.detach = ro_archive_detach;
  t.stat = ro_archive_stat;
  t.find_first = ro_archive_find_first;
  t.get_disk_space = ro_archive_disk_space;
  t.open_file = ro_archive_open_file;
  return t;
}

// The per-file operations of a read-only member: close, read, seek, gets,
// tell and vprintf (which fails: nothing is written) over the member's
// byte-I/O table; the table's error state, so a failed read is never taken
// for the end of a member; no write, set_size or copy_from; set_time fails.
// The driver fills stat, get_size, get_name and eof.
constexpr vfs_file_ops ro_member_file_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.write = nullptr;
  o.get_name = vfs_member_get_name;
  return o;
}
