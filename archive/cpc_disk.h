// Amstrad CPC floppy images ("MV - CPC" standard and "EXTENDED" disk files)
// held whole in memory: which CPC disk format the floppy carries, block
// numbers turned into sectors, new formatted disks, and the image written
// back in the extended format. The CP/M file system sits on top (cpm_fs.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

enum : int { CPC_MAX_SLOTS = 29 };

// Format ids; the names are those of cpc_format_name.
enum : int {
  CPC_FORMAT_UNKNOWN = -1,
  CPC_FORMAT_DATA = 0,
  CPC_FORMAT_VENDOR = 1,
  CPC_FORMAT_SYSTEM = 2,
  CPC_FORMAT_SYSTEM2 = 3,
  CPC_FORMAT_ROMDOS_D1 = 4,
  CPC_FORMAT_ROMDOS_D2 = 5,
  CPC_FORMAT_ROMDOS_D10 = 6,
  CPC_FORMAT_ROMDOS_D20 = 7,
  CPC_FORMAT_ROMDOS_D40 = 8,
  CPC_FORMAT_VORTEX = 9,
  CPC_FORMAT_PCW = 10,
};

enum : int { CPC_HEADER_STANDARD = 0, CPC_HEADER_EXTENDED = 1 };

// Kinds of new disk (cpc_disk_create).
enum : int { CPC_KIND_DATA = 0, CPC_KIND_SYSTEM = 2, CPC_KIND_ROMDOS_D1 = 4 };

// The largest image file taken: the header and 160 track blocks of 5,376 bytes.
enum : size_t { CPC_MAX_IMAGE_SIZE = 0xD2100 };

// One track entry (a side of a cylinder).
struct cpc_track {
  unsigned char* info;  // its Track-Info block inside the image, null when absent
  uint32_t size;        // its block size in bytes, Track-Info included
  uint8_t lowest_id;    // the lowest sector id of its sector list
  // Sector data by id - lowest id (null for ids not present) and the bytes
  // each of them really holds inside the image.
  unsigned char* slots[CPC_MAX_SLOTS];
  uint32_t slot_size[CPC_MAX_SLOTS];
};

struct cpc_disk {
  unsigned char* image;  // the whole file (owned); the block of a new disk
  size_t image_size;     // bytes of image (at least the file's size)
  size_t file_size;      // bytes that came from the file; sectors lie below it
  int tracks;            // cylinders of the format (the D40 format counts 40)
  int stored_tracks;     // cylinders kept in the image and written back
  int sides;
  int system_tracks;  // reserved track entries in front of the directory
  uint32_t system_blocks;
  uint32_t block_size;
  int dir_blocks;
  int pcw_shift;
  int format;       // CPC_FORMAT_*
  int header_kind;  // CPC_HEADER_*
  int from_file;
  char creator[15];
  int entries;  // track entries in the table (header tracks x sides)
  cpc_track* track_table;
  // Geometry of the first track entry, by which blocks are addressed.
  uint32_t sector_size;
  uint32_t sectors_per_track;
  void* container;
  vfs_io_callbacks io;
};

// Reads the whole container (the stream of the table) and parses it; null
// for a file that is not a CPC image. On success the disk keeps the
// container and a copy of the table.
cpc_disk* cpc_disk_read(void* container, const vfs_io_callbacks* io);
// Parses an image held in memory; takes the malloc'ed bytes in every case.
cpc_disk* cpc_disk_parse(unsigned char* bytes, size_t size);
// A new formatted disk of a kind (CPC_KIND_*); tracks 0 takes the kind's own
// count (only the Data kind takes another). Null for another kind.
cpc_disk* cpc_disk_create(void* container, const vfs_io_callbacks* io, int kind, int tracks);
// Writes the disk in the extended format; true when every byte was written.
bool cpc_disk_write(const cpc_disk* disk, void* out, const vfs_io_callbacks* io);
// Frees the disk and gives back its container, for the caller to close.
void* cpc_disk_close(cpc_disk** disk);
// Frees the disk and closes its container through the kept table.
void cpc_disk_discard(cpc_disk** disk);

// Block numbers count from the start of the surface, system tracks included.
// Both give the bytes moved; a missing sector ends the transfer early.
size_t cpc_block_read(const cpc_disk* disk, uint32_t block, void* buffer, size_t length);
size_t cpc_block_write(cpc_disk* disk, uint32_t block, const void* data, size_t length);
// Bytes of the surface at a byte offset (track entries in order, sectors in
// id order): the address and how many bytes follow it in the same sector,
// or null when that sector is missing or the offset lies past the disk.
unsigned char* cpc_surface_at(const cpc_disk* disk, uint64_t offset, size_t* available);
// Blocks on the whole surface, system tracks included.
uint32_t cpc_whole_disk_blocks(const cpc_disk* disk);
// The sector size of a size code: 128 << N for codes up to 6 (8 KiB), 0 above.
uint32_t cpc_sector_size(unsigned code);

const char* cpc_format_name(int format);  // "?" for an unknown id
// "Data/40/SS": format name, track count, "DS" for two sides else "SS".
void cpc_format_text(const cpc_disk* disk, char* buffer, size_t capacity);
// "dsk - std" or "dsk - ext".
void cpc_subtype_text(const cpc_disk* disk, char* buffer, size_t capacity);
