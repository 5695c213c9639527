// The program's ISO 9660 library `vemrol`: reads CD and DVD images (primary
// and Joliet hierarchies, several sessions, foreign headers, raw 2352-byte
// sectors, lead-ins, El Torito boot images) through a byte-I/O table, and
// writes new images with an 8.3 hierarchy, a Joliet hierarchy or both in one
// front-to-back pass. Procedural: 0/-1 or null results, callers own what
// they allocate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

// Whether readers list the Joliet hierarchy when an image has one (1 at
// start; changed only by the options dialog's test item, never stored).
extern int g_isoPreferJoliet;

struct iso_image;
struct iso_file_state;

// One listed entry of an image (fixed part; the name lives in the image's
// name pool). Indexes refer to the same array; -1 = none. The top level is
// the chain that starts at entry 0.
struct iso_entry {
  int32_t parent;
  int32_t first_child;
  int32_t next_sibling;
  uint32_t name;        // offset of the terminated name in the pool
  uint32_t attrib;      // VFS_ATTR_DIRECTORY, VFS_ATTR_HIDDEN
  uint32_t sector;      // first logical sector of the data
  uint32_t block_size;  // logical block size; 0 for the boot folder
  vfs_time time;        // recording date (Rock Ridge: modification time), UTC
  uint64_t size;        // 0 for folders; a symbolic link's: its target's length
  uint64_t stored;      // bytes of data in the image (compressed ones for zisofs)
  // Data in several extents (files of 4 GiB and more): pieces [piece_first,
  // piece_first + piece_count) of the image's piece list; 0 pieces = one
  // extent at `sector` of `stored` bytes.
  uint32_t piece_first;
  uint32_t piece_count;
  // Rock Ridge; mode 0 when the entry has none.
  uint32_t mode;  // st_mode bits
  uint32_t nlink;
  uint32_t uid;
  uint32_t gid;
  vfs_time atime;
  vfs_time ctime;  // attribute change (or creation) time
  uint32_t link;   // 1 + offset of a symbolic link's target in the link pool, 0 = none
  // zisofs: log2 of the block size (0 = stored plainly) and the header's bytes.
  uint8_t zisofs_log2;
  uint16_t zisofs_header;
  uint8_t zisofs_refused;  // compressed in a form this reader does not expand
};

// Reading.
// Opens an image whose bytes are reached through (container, io). Null when
// it is no ISO 9660 image or cannot be read; *error (may be null) then gets
// a static description. The table is copied; the container stays the
// caller's until iso_image_close hands it back.
iso_image* iso_image_open(void* container, const vfs_io_callbacks* io, int prefer_joliet,
                          const char** error = nullptr);
// Frees everything and returns the container (the caller closes it).
void* iso_image_close(iso_image** image);
// Builds the listing on the first call (the boot folder "boot.images" at the
// end of the root when asked for and the session has boot images). 1 when a
// listing exists, 0 when no session gave one.
int iso_load_listing(iso_image* image, int with_boot_folder);
const iso_entry* iso_entries(const iso_image* image, size_t* count);
const wchar_t* iso_entry_name(const iso_image* image, const iso_entry* entry);
// Characters of all the listing's names, terminators included.
size_t iso_name_chars(const iso_image* image);
// Finds a member by path ('/' and '\\' separate, case-sensitive); -1 when
// missing. Loads the listing (with the boot folder) first.
int32_t iso_find(iso_image* image, const wchar_t* path);
// What went wrong while listing (a loop, a bad record, a refused name), or
// null when nothing did. Such parts are skipped; the rest is listed.
const char* iso_listing_problem(const iso_image* image);

// Whether the listed hierarchy carries Rock Ridge (names, modes, times and
// links of POSIX systems), decided by the newest session; its names are
// then exact and case-sensitive.
int iso_image_rock_ridge(const iso_image* image);
// A symbolic link's target as stored (host bytes), or null for other entries.
const char* iso_entry_link(const iso_image* image, const iso_entry* entry);

const wchar_t* iso_volume_label(const iso_image* image);
// Logical block size times volume space size of the first session.
uint64_t iso_image_size(const iso_image* image);
uint32_t iso_sector_stride(const iso_image* image);
uint64_t iso_header_offset(const iso_image* image);  // bytes in front of sector 0's data
size_t iso_session_count(const iso_image* image);
// The chosen 2048-byte volume descriptor of a session and its Joliet flag.
const unsigned char* iso_session_descriptor(const iso_image* image, size_t session, int* joliet);
// Info lines "Created", "Creator", "Application", "Block size" ("%s:\t%s");
// a null-terminated allocated array (vfs_free_string_array) or null.
wchar_t** iso_image_info_text(iso_image* image);

// Member streams: a block stream over the member's extent. The table's open
// is iso_file_open with the image as opaque; read stops at the first block
// that cannot be read in full; error reports such a stop.
iso_file_state* iso_file_open(iso_image* image, const wchar_t* path);
// A folder, device, FIFO or socket has no data; a symbolic link reads as its
// target's text; zisofs data is expanded. *why (may be null) gets a static
// reason when the member cannot be opened.
iso_file_state* iso_file_open_entry(iso_image* image, int32_t index, const char** why = nullptr);
void iso_file_callbacks_init(iso_image* image, vfs_io_callbacks* table);

// Writing.
// The tree to write: siblings chained, indexes into one array, the top level
// starting at entry 0 (a caller's own tree is turned into this).
struct iso_source_node {
  const wchar_t* name;
  uint32_t attrib;  // VFS_ATTR_DIRECTORY, VFS_ATTR_HIDDEN
  vfs_time time_create;
  vfs_time time_write;
  uint64_t size;
  int32_t parent;
  int32_t first_child;
  int32_t next_sibling;
};

enum { ISO_FAIL_OPEN = 0, ISO_FAIL_INCOMPLETE = 1 };

struct iso_write_params {
  const wchar_t* volume_id;
  const wchar_t* application_id;
  const wchar_t* preparer_id;
  vfs_time created;
  vfs_time modified;
  const wchar_t* source_root;  // joined before each node's path, or null
  wchar_t source_separator;    // of the source's paths; 0 means '/'
  iso_source_node* tree;
  size_t node_count;
  const char* comment;  // text sector, or null
  uint32_t block_size;  // 0 means 2048
  int iso;              // primary descriptor and 8.3 hierarchy
  int joliet;           // supplementary descriptor and UCS-2 hierarchy
  // 0 stops the image.
  int (*before_file)(const wchar_t* source_path, const wchar_t* target_path, uint64_t size,
                     void* user);
  vfs_stream_progress progress;  // 0 stops the image
  void (*failure)(int kind, const wchar_t* source_path, void* user);
  void* user;
  // Out: why the image was refused or stopped ("" when it was written).
  wchar_t error[512];
};

// Sorts every sibling chain by name, case-insensitive, names beginning with
// '_' after all others, and sets each node's parent.
void iso_sort_tree(iso_source_node* tree, size_t count);
// The 8.3 name of a long name (at most 14 characters plus terminator).
void iso_short_name(const wchar_t* long_name, int directory, char out[16]);
// Writes the image front to back. Refuses, before anything is written, what
// the format cannot hold (a file of 4 GiB or more, more than 65,535 folders,
// names that stay alike after the counter); Joliet names over 103 characters
// are shortened keeping their extension. Null on failure (params->error
// says why); what was written then stays for the caller to remove. The
// result holds the output handle; free it with iso_image_close.
iso_image* iso_write_image(void* output, const vfs_io_callbacks* output_table,
                           const vfs_io_callbacks* source_table, iso_write_params* params);

// The writer's tree from a listing tree of any file system, node for node
// (names stay in the tree's pool, so the tree must outlive the result).
// Allocated (free()), or null when no memory or the tree is empty.
iso_source_node* iso_source_from_tree(const vfs_tree* tree);
