// Records shared by the reading, boot-catalogue and writing halves of the
// ISO 9660 library; not for other users.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "archive/iso_image.h"
#include "filesystem/vfs_bytes.h"

constexpr uint32_t ISO_SECTOR = 2048;
constexpr uint32_t ISO_BOOT_ENTRY = 32;

struct iso_descriptor_set {
  unsigned char descriptor[ISO_SECTOR];
  int joliet;
  int rock = 0;                     // the hierarchy carries Rock Ridge
  uint8_t susp_skip = 0;            // bytes skipped at the start of every system use area
  uint32_t first_sector;            // where the set was found
  std::vector<unsigned char> boot;  // boot entries, 32 bytes each
  size_t boot_count() const { return boot.size() / ISO_BOOT_ENTRY; }
};

// One extent of a file whose data lies in several.
struct iso_piece {
  uint32_t sector;
  uint32_t length;
};

struct iso_image {
  void* container;
  vfs_io_callbacks io;
  std::vector<iso_descriptor_set> sessions;
  uint64_t start;   // S: bytes in front of logical sector 0 as found by the scan
  uint64_t header;  // H
  uint32_t stride;  // B
  std::wstring label;
  // Listing: fixed entries and their names.
  int listed = 0;
  size_t listed_session = 0;
  std::vector<iso_entry> entries;
  std::vector<wchar_t> names;
  std::vector<iso_piece> pieces;  // extents of files in several
  std::string links;              // symbolic links' targets, each terminated
  const char* problem = nullptr;
  // Reused sector buffer of the readers.
  std::vector<unsigned char> scratch;
};

// Byte position of logical sector n.
uint64_t iso_sector_position(const iso_image* image, uint64_t sector);
// Reads count bytes at a byte position; 1 when all of them came.
int iso_read_at(iso_image* image, uint64_t position, void* buffer, size_t count);
// Appends an entry with its name; its index, or -1 when no memory.
int32_t iso_append_entry(iso_image* image, const wchar_t* name, size_t length, int32_t parent);

// What the Rock Ridge entries (system use sharing protocol) of one
// directory record say.
struct iso_rock_record {
  std::string name;  // NM, host bytes
  bool has_name = false;
  bool has_px = false;
  uint32_t mode = 0, nlink = 0, uid = 0, gid = 0;
  bool has_mtime = false, has_atime = false, has_ctime = false;
  vfs_time mtime = 0, atime = 0, ctime = 0;
  bool has_link = false;
  std::string link;        // SL, host bytes
  bool relocated = false;  // RE: listed where its CL record is
  bool has_child = false;  // CL: a folder moved away, at child_sector
  uint32_t child_sector = 0;
  bool has_zf = false;
  char zf_method[3] = {};
  uint8_t zf_header = 0;  // in 4-byte words
  uint8_t zf_log2 = 0;
  uint32_t zf_size = 0;
};

// Whether a root folder's "." record starts the protocol (an SP entry);
// *skip gets the bytes to skip at the start of each area.
bool iso_rock_detect(const unsigned char* record, size_t length, uint8_t* skip);
// Reads the entries of a record's system use area and of its continuation
// areas (`block`: the logical block size). False when an area was damaged
// (what was read before stays).
bool iso_rock_parse(iso_image* image, uint32_t block, const unsigned char* record, size_t length,
                    uint8_t skip, iso_rock_record* out);
// Recording date (7 bytes) to UTC seconds; 0 for an unset or impossible date.
vfs_time iso_date7_to_time(const unsigned char* r);

// El Torito: reads the catalogue named by the boot record at sector
// first + 1 into the set; a set without one keeps no entries.
void iso_read_boot_catalog(iso_image* image, iso_descriptor_set* set);
// Appends "boot.images" and its files as the last sibling after `last`
// (the last top-level entry, or -1 when the root is empty).
void iso_add_boot_images(iso_image* image, const iso_descriptor_set* set, int32_t last);
