// What the read-only archive drivers (RAR, installer packages, cabinets,
// ARJ, compound files) share: a file system over a container the program
// never writes, whose members form a listing tree loaded on first need,
// stat, folder enumeration and disk space over that tree, opening by path,
// and member files made from a byte-I/O table or a scratch-folder copy.
//
// A driver derives its file system from ro_fs (allocated by ro_fs_new with
// the size of the derived record), fills its descriptor with
// ro_default_type() and gives three operations in an ro_driver: load the
// listing, open a member, release its handle.
#pragma once

#include <string>

#include "filesystem/vfs_driver.h"

struct ro_fs;

struct ro_driver {
  // Fills fs->tree (empty, in the file system's layout), usually through
  // ro_add_member; adds each file's size to base.total_size. 0, or -1 when
  // the listing broke off (what was read stays).
  int (*load)(ro_fs* fs);
  // Opens the member at `path`, the tree's node `node`, for reading; null
  // with the words in the file system's error text when it cannot.
  vfs_file* (*open_member)(ro_fs* fs, const wchar_t* path, int32_t node);
  // Releases the driver's handle and whatever it holds; the shared part
  // (tree, locators, local copy, container) is released after it.
  void (*close_handle)(ro_fs* fs);
  // The words of a member's read failure (stream: what the member table
  // opened), or null; they go to the file system's error text when a read
  // of a member file fails.
  const char* (*member_words)(ro_fs* fs, void* stream);
};

struct ro_fs {
  vfs_fs base;
  const ro_driver* driver;
  vfs_file* container;   // handed back by detach; vfs_fs_release closes it
  vfs_file* local_copy;  // a disk copy of a container that is no disk file, or null
  void* handle;          // the library's object; null delivers nothing
  vfs_tree* tree;        // null until loaded
  int listing_failed;    // the listing broke off: entries are missing
  // One 64-bit value per node (a header ordinal, an archive position), for
  // drivers that find members again by it.
  uint64_t* locators;
  size_t locator_count;
  wchar_t copy_folder[VFS_MAX_PATH];  // scratch folder of member copies; "" until made
};

// Allocates a zeroed file system record of `size` bytes (sizeof the derived
// record) over a container: layout, descriptor, parent and context from the
// container's file system, root path = the container's name. Null when
// memory ran out. The container is not owned until the record is returned.
ro_fs* ro_fs_new(size_t size, const vfs_fs_type* type, const ro_driver* driver, vfs_file* container,
                 uint32_t layout);
// Frees a record from ro_fs_new that never became a file system (its
// container stays the caller's).
void ro_fs_discard(ro_fs* fs);

// The shared open by path: only existing containers (mode bit 4), opened
// read-only through the parent (default: the context's root) and handed to
// the descriptor's open_on_file; the container is closed again when that
// gives null.
vfs_fs* ro_open_by_path(const vfs_fs_type* type, vfs_context* context, vfs_fs* parent,
                        const wchar_t* path, uint32_t mode);

// A disk path of the container for libraries that read only disk files:
// its own path, or that of a copy in the scratch folder's `subfolder`
// (returned in *copy, closed by the caller, deleting it). Host bytes in
// native_out. 0, or -1.
int ro_local_path(vfs_file* container, const wchar_t* subfolder, std::string* native_out,
                  vfs_file** copy);

// Opens a file system over a container that a library reads from a disk
// path: ro_fs_new, then the library's object from open_handle(host path of
// the container or of its copy in the scratch folder's `subfolder`). Null,
// with no copy left, when the library refuses the file.
ro_fs* ro_open_local(vfs_file* container, const wchar_t* subfolder, size_t size,
                     const vfs_fs_type* type, const ro_driver* driver, uint32_t layout,
                     void* (*open_handle)(const char* native_path));

// Loads the listing once; 0 when a tree is there (even one that broke off).
int ro_load(ro_fs* fs);
// Adds one member to the tree after the shared name check: names that
// could lead out of a folder (a ".." or drive component) are left out, a
// leading separator is dropped. The node's index, or -1 (errno EINVAL for a
// name left out, ENOMEM). With has_locator, the value is kept for the node.
int32_t ro_add_member(ro_fs* fs, const vfs_entry* entry, bool has_locator = false,
                      uint64_t locator = 0);
// The locator kept for a node; false when it has none.
bool ro_locator(const ro_fs* fs, int32_t node, uint64_t* out);

// Shared slots.
int ro_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out);
vfs_finder* ro_find_first(vfs_fs* fs, const wchar_t* path);
int ro_get_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                      uint64_t* files);
vfs_file* ro_detach(vfs_fs** fs);
vfs_file* ro_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry);

// A member file over a member byte-I/O table (its open is cleared in the
// file's copy) and the stream that table opened; stat and get_size answer
// from `entry`, whose name becomes the asked path. Closing the file closes
// the stream through the table. Null when memory ran out (the stream is
// then closed).
vfs_file* ro_member_file(ro_fs* fs, const wchar_t* path, const vfs_entry* entry,
                         const vfs_io_callbacks* table, void* stream);

// For libraries that read a member as a stream of their own: its read
// (bytes read, 0 at the end, -1 on an error), tell, seek (origins 0, 1, 2
// as fseek; 0 or -1) and close.
struct ro_stream_ops {
  long (*read)(void* stream, void* buffer, size_t count);
  uint64_t (*tell)(void* stream);
  int (*seek)(void* stream, int64_t offset, int origin);
  void (*close)(void* stream);
};
// A member file over such a stream (owned from here on, closed with the
// file) with the entry of the tree's node; a failed read or seek stays on
// the file as its error state. Null when memory ran out.
vfs_file* ro_stream_member(ro_fs* fs, const wchar_t* path, int32_t node, void* stream,
                           const ro_stream_ops* ops);

// For libraries that extract into a sink: writes the member's bytes with
// the sink (which answers 1 to go on, 0 to stop); 0, or -1 with the words
// already in the file system's error text.
typedef int (*ro_sink_fn)(void* sink_user, const void* data, size_t count);
typedef int (*ro_extract_fn)(void* user, ro_sink_fn sink, void* sink_user);
// Extracts a member into a copy of its own in the scratch folder's
// `subfolder` and opens it: a member file that reads the copy and deletes
// it when closed (two openings of one member never share a copy), or null.
// The entry's size is what must arrive.
vfs_file* ro_open_copy(ro_fs* fs, const wchar_t* subfolder, vfs_entry* entry, ro_extract_fn extract,
                       void* user);

// A descriptor with the shared slots of the read-only drivers: read-only and
// sound, every change refused, stat, find-first, disk space, detach and
// open_file over the listing tree. The driver sets caps, name, extension,
// separator, open and open_on_file.
constexpr vfs_fs_type ro_default_type() {
  vfs_fs_type t = vfs_default_type();
  t.stat = ro_stat;
  t.find_first = ro_find_first;
  t.get_disk_space = ro_get_disk_space;
  t.detach = ro_detach;
  t.open_file = ro_open_file;
  return t;
}
