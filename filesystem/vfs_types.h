// The records of the virtual file system: context, file systems with their
// driver descriptors, open files, byte-I/O tables, directory entries, node
// trees and enumerations. Procedural by design: records with operation tables,
// results 0 for success and -1 for failure unless stated otherwise.
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>

// The longest path the library builds or accepts, in characters; a path that
// does not fit is refused, never cut. Records keep their paths on the heap
// at their own length: this is a limit, not a buffer size of every record.
#define VFS_MAX_PATH 4096
// An entry's name: a file name, or a member path in flat archive listings.
// Only the one-entry scratch record (vfs_entry) holds a buffer this large.
#define VFS_MAX_NAME 1024

typedef int64_t vfs_time;  // seconds since 1970

// The size of an entry whose listing gave none (FTP's EPLF without the size
// fact, VMS lines): not 0, which is a real, empty file. Totals count it as
// nothing; a copy reads such a file to the end of its data.
#define VFS_SIZE_UNKNOWN UINT64_MAX

struct vfs_context;
struct vfs_fs;
struct vfs_fs_type;
struct vfs_file;
struct vfs_file_ops;
struct vfs_io_callbacks;
struct vfs_entry;
struct vfs_node;
struct vfs_tree;
struct vfs_finder;
struct vfs_find_callbacks;
struct vfs_copy_job;
struct vfs_copy_options;
struct vfs_delete_job;

// Open mode bits of open, open_file and the byte-I/O open.
enum : uint32_t {
  VFS_MODE_READ = 1,
  VFS_MODE_WRITE = 2,
  VFS_MODE_EXISTING = 4,
  VFS_MODE_CREATE = 8,
  VFS_MODE_READ_EXISTING = 5,
  VFS_MODE_UPDATE = 6,
  VFS_MODE_NEW = 10,
};

// Entry layouts (vfs_fs::stat_layout).
enum : uint32_t { VFS_LAYOUT_DOS = 0, VFS_LAYOUT_STAT = 1 };

// DOS attribute bits used by the library.
enum : uint32_t {
  VFS_ATTR_READONLY = 0x01,
  VFS_ATTR_HIDDEN = 0x02,
  VFS_ATTR_SYSTEM = 0x04,
  VFS_ATTR_DIRECTORY = 0x10,
  VFS_ATTR_ARCHIVE = 0x20,
};

// Stat-layout mode bits (the host's st_mode values).
enum : uint32_t {
  VFS_MODE_TYPE_MASK = 0xF000,
  VFS_MODE_DIR = 0x4000,
  VFS_MODE_REG = 0x8000,
  VFS_MODE_LINK = 0xA000,
  VFS_MODE_WRITABLE = 0x80,
};

// A bit of a driver's capability word (vfs_fs_type::caps): the file system
// stores symbolic links. Its open_file given a stat-layout entry of the
// link type makes a link whose text is the data written to it; the copy
// engine copies a disk link into it as a link, never as what it leads to.
enum : uint32_t { VFS_CAP_SYMLINKS = 0x10000 };

struct vfs_entry_dos {
  uint32_t attrib;
  vfs_time time_create;
  vfs_time time_access;
  vfs_time time_write;
  uint64_t size;  // 0 for folders from the disk
};

// Field widths follow the host's stat, not the narrow ones of older systems.
struct vfs_entry_stat {
  uint64_t dev;
  uint64_t ino;
  uint32_t mode;
  uint32_t nlink;
  uint32_t uid;
  uint32_t gid;
  uint64_t rdev;
  uint64_t size;
  vfs_time atime;
  vfs_time mtime;
  vfs_time ctime;  // birth time where the file system has one, else change time
};

// The fixed part of a directory entry, in the layout of its file system.
struct vfs_entry_fields {
  union {
    vfs_entry_dos dos;
    vfs_entry_stat st;
  };
};

// One directory entry with its name: the scratch record that listings,
// stat and the engines pass around one at a time.
struct vfs_entry : vfs_entry_fields {
  wchar_t name[VFS_MAX_NAME];
};

// Narrow twin for drivers that read narrow names.
struct vfs_entry_a {
  union {
    vfs_entry_dos dos;
    vfs_entry_stat st;
  };
  char name[VFS_MAX_NAME];
};

// One row of an archive's flat member listing (the list_entries slot), as
// the archive viewer's table shows it. `name` points into the allocation
// that holds the rows, so one free() of the rows releases the names too.
struct vfs_list_row {
  const wchar_t* name;  // as stored (decoded); a folder keeps its separator
  uint64_t size;        // uncompressed
  uint64_t packed;      // compressed
  vfs_time time;
  uint64_t crc;        // CRC-32, zero-extended
  wchar_t method[10];  // "Stored", "Defl:N", ... or ""
};

// What zip, arj and gzip readers produce for one member.
struct vfs_archive_header {
  uint32_t attributes;
  vfs_time time;
  uint64_t size;
  char name[VFS_MAX_NAME];
};

// Flags of a tree node.
enum : uint32_t {
  // A folder whose contents could not be read (not listable, a listing that
  // broke off, or a path past the limit): its children are missing, so an
  // engine must neither take it for empty nor remove its source.
  VFS_NODE_UNLISTED = 1,
};

// One node of a tree (filesystem/vfs_tree.h): the entry's fixed part, its
// name kept in the tree's name pool, and links that are indexes into the
// tree's node array (-1 = none). Node 0 starts the top-level sibling chain.
struct vfs_node : vfs_entry_fields {
  uint32_t name;  // offset of the name in the tree's pool
  uint32_t hash;  // of the name under the tree's name rules
  int32_t parent;
  int32_t first_child;
  int32_t last_child;  // makes appending a child O(1)
  int32_t next_sibling;
  uint32_t flags;  // VFS_NODE_...
};

// A whole listing: nodes plus one pool holding every name once. The layout
// decides the name rules: stat-layout trees match names exactly, DOS-layout
// trees follow the Windows rules (case ignored, trailing dots and blanks
// dropped).
struct vfs_tree {
  uint32_t layout;
  vfs_node* nodes;
  size_t count;
  size_t capacity;
  wchar_t* names;     // names, each followed by its terminator
  size_t names_used;  // characters in use
  size_t names_capacity;
  int32_t last_top;       // the end of the top-level chain, -1 when empty
  int32_t path_hints[8];  // folders of the last member path, by depth
  // Names are kept exactly (no case folding, no dropped trailing dots) in
  // a DOS-layout tree too: members made where names are case-sensitive.
  // Set before the first node is added.
  uint32_t exact_names;
};

struct vfs_tree_totals {
  uint64_t total_bytes;
  uint64_t largest_file;
  uint64_t files;
  uint64_t directories;
};

struct vfs_size_totals {
  uint64_t bytes;
  uint64_t directories;
  uint64_t files;
};

// Enumeration of one directory; every entry, the first included, comes from
// next. next answers 0 for an entry and -1 when there is none more; when the
// listing broke off on an error rather than ending, it also sets `failed`.
struct vfs_finder {
  wchar_t* path;  // owned copy, null when none was given
  vfs_fs* fs;
  int (*next)(vfs_finder* finder, vfs_entry* out);  // 0, or -1 at the end
  void (*close)(vfs_finder** finder);
  void* data;
  uint32_t failed;  // the listing ended on an error: entries are missing
};

// The enumeration behind the stock finder and the tree loader. next answers
// 0 for an entry, -1 at the end, and VFS_FIND_FAILED when the listing broke
// off on an error (the stock finder then sets its `failed`).
enum { VFS_FIND_FAILED = -2 };
struct vfs_find_callbacks {
  uint32_t stat_layout;
  void* (*first)(vfs_find_callbacks* cb, const wchar_t* path);  // handle or null
  int (*next)(void* handle, vfs_entry* out);                    // 0, -1 or VFS_FIND_FAILED
  void (*close)(void** handle);
  void* user;
};

// Byte-I/O table: how archive readers and writers reach their container.
struct vfs_io_callbacks {
  void* (*open)(void* opaque, const wchar_t* name, uint32_t mode);
  size_t (*read)(void* opaque, void* stream, void* buffer, size_t count);
  size_t (*write)(void* opaque, void* stream, const void* buffer, size_t count);
  int64_t (*tell)(void* opaque, void* stream);
  int (*seek)(void* opaque, void* stream, int64_t offset, int origin);
  int (*close)(void* opaque, void* stream);
  int (*error)(void* opaque, void* stream);
  void* opaque;
};

// Progress of a stream copy: nonzero to go on.
typedef int (*vfs_stream_progress)(uint64_t chunk, uint64_t done, uint64_t total,
                                   const wchar_t* source_name, const wchar_t* target_name,
                                   void* user);

struct vfs_context {
  vfs_fs* root;           // the disk with no root path: the whole machine
  vfs_file* console_in;   // standard input
  vfs_file* console_out;  // standard output
  vfs_file* debug_out;    // trace output; only vprintf
  wchar_t separator;      // separator of disk paths built by the library
  wchar_t* temp_dir;      // scratch folder, owned, or null
  vfs_stream_progress extract_progress;
  void* extract_progress_user;
  uint64_t chunk_limit;  // largest chunk when extracting to a temporary copy
};

typedef void (*vfs_notify_hook)(vfs_fs* fs, const wchar_t* path, void* user);

// Common part of every file system; drivers derive from it.
struct vfs_fs {
  vfs_context* context;
  vfs_fs* parent;
  const vfs_fs_type* type;
  // Owned, never null ("" when none); set with vfs_fs_set_root_path.
  const wchar_t* root_path;
  uint32_t modified;
  int64_t ref_count;
  void* notify_user;
  vfs_notify_hook notify;
  uint32_t accessible;
  uint64_t total_size;
  uint64_t unit;
  uint32_t stat_layout;
  void* driver_data;
  // The words of the last failure, owned, or null: filled by drivers with
  // vfs_fs_set_error, read with vfs_fs_error (filesystem/vfs_fs.h).
  wchar_t* error_text;
};

// A driver: one constant record with 21 operations. Drivers fill it by slot
// name over vfs_default_type() (filesystem/vfs_driver.h), never by position.
struct vfs_fs_type {
  uint32_t caps;
  const wchar_t* name;
  const wchar_t* extension;
  uint32_t separator;
  uint32_t separator_flag;

  vfs_fs* (*open)(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                  void* options);                                               // 0
  int64_t (*release)(vfs_fs** fs);                                              // 1
  vfs_fs* (*open_on_file)(vfs_file* file);                                      // 2
  vfs_file* (*detach)(vfs_fs** fs);                                             // 3
  int (*get_type_name)(vfs_fs* fs, wchar_t* buffer, size_t capacity);           // 4
  int (*is_read_only)(vfs_fs* fs);                                              // 5
  int (*check_integrity)(vfs_fs* fs);                                           // 6
  int (*mkdir)(vfs_fs* fs, const wchar_t* path, vfs_time time);                 // 7
  int (*rename)(vfs_fs* fs, const wchar_t* old_path, const wchar_t* new_path);  // 8
  int (*remove)(vfs_fs* fs, const wchar_t* path);                               // 9
  int (*stat)(vfs_fs* fs, const wchar_t* path, vfs_entry* out);                 // 10
  int (*set_attributes)(vfs_fs* fs, const wchar_t* path, uint32_t value);       // 11
  wchar_t** (*get_info_text)(vfs_fs* fs);                                       // 12
  int (*set_mtime)(vfs_fs* fs, const wchar_t* path, vfs_time time);             // 13
  vfs_finder* (*find_first)(vfs_fs* fs, const wchar_t* path);                   // 14
  int (*get_volume_label)(vfs_fs* fs, wchar_t* buffer, size_t capacity);        // 15
  int (*get_disk_space)(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                        uint64_t* files);  // 16
  int (*extract_all)(vfs_fs* fs, vfs_fs* target, const wchar_t* target_dir,
                     vfs_copy_job* job);  // 17
  int (*pack)(vfs_fs* fs, vfs_fs* source, const wchar_t* source_dir, const vfs_tree* tree,
              vfs_copy_job* job);                                                 // 18
  vfs_list_row* (*list_entries)(vfs_fs* fs, vfs_list_row** rows, size_t* count);  // 19
  vfs_file* (*open_file)(vfs_fs* fs, const wchar_t* path, uint32_t mode,
                         const vfs_entry* create_entry);  // 20
};

struct vfs_file_ops {
  int64_t (*close)(vfs_file** file);                                  // 0
  size_t (*read)(vfs_file* f, void* buffer, size_t count);            // 1
  size_t (*write)(vfs_file* f, const void* buffer, size_t count);     // 2
  int (*seek)(vfs_file* f, int64_t offset, int origin);               // 3
  wchar_t* (*gets)(vfs_file* f, wchar_t* buffer, size_t capacity);    // 4
  int (*tell)(vfs_file* f, uint64_t* position);                       // 5
  int (*vprintf)(vfs_file* f, const wchar_t* format, va_list args);   // 6
  int (*stat)(vfs_file* f, vfs_entry* out);                           // 7
  uint64_t (*get_size)(vfs_file* f);                                  // 8
  int (*set_size)(vfs_file* f, uint64_t size);                        // 9
  size_t (*get_name)(vfs_file* f, wchar_t* buffer, size_t capacity);  // 10
  int (*eof)(vfs_file* f);                                            // 11
  int (*copy_from)(vfs_file* f, vfs_file* source, vfs_copy_options* options,
                   const vfs_entry* source_entry);  // 12
  int (*error)(vfs_file* f);                        // 13
  int (*set_time)(vfs_file* f, vfs_time time);      // 14
  int (*next_entry)(vfs_file* f, vfs_entry* out);   // 15
  // A member that is a symbolic link: its target as host bytes, terminated;
  // the length, or -1 when it is no link or does not fit. Null where a
  // file system's links read as what they name.
  long (*link_target)(vfs_file* f, char* out, size_t capacity);  // 16
  // A file whose bytes are a disk file's from its start to its end, opened
  // for reading only: the host descriptor that file is open on (not to be
  // closed, and its offset not to be relied on), else -1. Null where no
  // file of a file system is one, as for every driver but the disk's.
  int (*host_descriptor)(vfs_file* f);  // 17
};

// An open file of any file system; drivers derive from it.
struct vfs_file {
  vfs_fs* fs;
  const vfs_file_ops* ops;
  vfs_io_callbacks* io;  // its open is always cleared
  uint32_t wide_text;    // set by gets after a UTF-16 byte-order mark
  const wchar_t* name;   // owned, never null; copied by vfs_file_alloc
  int64_t ref_count;
  vfs_file* linked;  // a temporary copy's disk file
  void* stream;      // the driver's handle for the open data
};

// Per-file callbacks of the copy engine; user goes to those that take it.
struct vfs_copy_options {
  void* buffer;
  uint64_t buffer_size;
  int (*progress)(uint64_t chunk, uint64_t done, uint64_t total, void* user);
  int (*before_copy)(vfs_fs* source, vfs_fs* target, const wchar_t* source_path,
                     const wchar_t* target_path, uint64_t size, void* user);
  int (*after_copy)(vfs_fs* target, const wchar_t* target_path, void* user);
  int (*after_source)(vfs_fs* source, const wchar_t* source_path, void* user);
  void* user;
  int (*error)(vfs_fs* fs, const wchar_t* path, vfs_copy_options* options);
};

struct vfs_copy_job {
  uint32_t recurse;
  int (*keep_going)(vfs_fs* target, vfs_copy_job* job);
  void (*log)(void* log_user, const wchar_t* format, ...);
  void* log_user;
  vfs_copy_options options;
  int (*overwrite_prompt)(vfs_fs* source, vfs_fs* target, const wchar_t* source_path,
                          const wchar_t* target_path, const vfs_entry* source_entry,
                          const vfs_entry* target_entry, vfs_copy_job* job);
  uint32_t overwrite_all;
  int32_t depth;
  // Set by the runner when a move renames an entry onto itself (the paths
  // differ only in form): the engine renames without asking to overwrite.
  uint32_t same_entry;
  // Files and folders that could not be copied, counted by the engine; a
  // run with failures does not report success.
  uint64_t failures;
};

// Stock operations for slots a driver does not support. Templates, so that
// each slot gets a stub of exactly its own type. The failing one says why in
// errno (ENOTSUP), so that a caller's message names the cause.
template <class R, class... A>
R stub_return_zero(A...) {
  return R{};
}
template <class R, class... A>
R stub_return_one(A...) {
  return R(1);
}
template <class R, class... A>
R stub_return_minus_one(A...) {
  errno = ENOTSUP;
  return R(-1);
}
