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
  uint32_t first_sector;            // where the set was found
  std::vector<unsigned char> boot;  // boot entries, 32 bytes each
  size_t boot_count() const { return boot.size() / ISO_BOOT_ENTRY; }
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

// El Torito: reads the catalogue named by the boot record at sector
// first + 1 into the set; a set without one keeps no entries.
void iso_read_boot_catalog(iso_image* image, iso_descriptor_set* set);
// Appends "boot.images" and its files as the last sibling after `last`
// (the last top-level entry, or -1 when the root is empty).
void iso_add_boot_images(iso_image* image, const iso_descriptor_set* set, int32_t last);
