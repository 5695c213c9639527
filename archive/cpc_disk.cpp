#include "archive/cpc_disk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/archive_util.h"
#include "filesystem/vfs_bytes.h"

namespace {

const char kStandardSignature[] = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
const char kExtendedSignature[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
const char kTrackSignature[] = "Track-Info\r\n";
const size_t kHeaderSize = 256;
const size_t kTrackInfoSize = 256;
const size_t kSectorListOffset = 0x18;

const char* const kFormatNames[] = {"Data",       "Vendor",    "System",     "System2",
                                    "ROMDOS D1",  "ROMDOS D2", "ROMDOS D10", "ROMDOS D20",
                                    "ROMDOS D40", "Vortex",    "PCW"};

struct format_params {
  uint32_t block_size;
  int dir_blocks;
  int system_tracks;
};

// Block size, directory blocks and system tracks of the recognised formats.
format_params params_of(int format) {
  switch (format) {
    case CPC_FORMAT_DATA: return {1024, 2, 0};
    case CPC_FORMAT_SYSTEM: return {1024, 2, 2};
    case CPC_FORMAT_ROMDOS_D1: return {2048, 2, 0};
    case CPC_FORMAT_ROMDOS_D2: return {2048, 4, 0};
    case CPC_FORMAT_ROMDOS_D10: return {2048, 2, 0};
    case CPC_FORMAT_ROMDOS_D20: return {2048, 4, 0};
    case CPC_FORMAT_ROMDOS_D40: return {2048, 2, 0};
    case CPC_FORMAT_VORTEX: return {2048, 2, 2};
    default: return {1024, 2, 0};
  }
}

// The format a disk carries, from the first two sector ids of its first
// track entry (in list order) and its geometry.
int recognise(int first, int second, int tracks, int sides) {
  const bool big = sides == 2 && tracks >= 80;
  if (first >= 0xC1 && first <= 0xC9) return CPC_FORMAT_DATA;
  switch (first) {
    case 0x41: return CPC_FORMAT_SYSTEM;
    case 0x01:
      if (!big) return CPC_FORMAT_PCW;
      if (second == 0x06) return CPC_FORMAT_ROMDOS_D1;
      if (second == 0x02 || second == 0x03) return CPC_FORMAT_VORTEX;
      return CPC_FORMAT_UNKNOWN;
    case 0x21: return big ? CPC_FORMAT_ROMDOS_D2 : CPC_FORMAT_UNKNOWN;
    case 0x11: return big ? CPC_FORMAT_ROMDOS_D10 : CPC_FORMAT_UNKNOWN;
    case 0x31: return big ? CPC_FORMAT_ROMDOS_D20 : CPC_FORMAT_UNKNOWN;
    case 0x51: return CPC_FORMAT_ROMDOS_D40;
    default: return CPC_FORMAT_UNKNOWN;
  }
}

// Maps the sectors of one track entry whose Track-Info lies at `offset`.
// Every sector must lie inside both the entry's block and the bytes that
// came from the file; the first one that does not ends the mapping, since
// the data of the sectors after it cannot be placed.
void map_sectors(cpc_disk* disk, cpc_track* track, size_t offset, size_t end) {
  unsigned char* info = track->info;
  int count = std::min<int>(info[0x15], CPC_MAX_SLOTS);  // the list holds 29 entries
  if (count == 0) return;
  int lowest = 0xFF;
  for (int i = 0; i < count; ++i)
    lowest = std::min<int>(lowest, info[kSectorListOffset + 8 * i + 2]);
  track->lowest_id = static_cast<uint8_t>(lowest);
  size_t position = offset + kTrackInfoSize;
  for (int i = 0; i < count; ++i) {
    unsigned char* entry = info + kSectorListOffset + 8 * i;
    uint16_t stored = 0;
    vfs_get_u16le(entry, 8, 6, &stored);
    uint32_t length = stored;
    if (length == 0) {
      length = cpc_sector_size(entry[3]);
      // Kept in the list, so that the extended image written later says it.
      vfs_put_u16le(entry + 6, static_cast<uint16_t>(length));
    }
    if (length == 0 || length > end - std::min(end, position)) break;
    int slot = entry[2] - lowest;
    if (slot < CPC_MAX_SLOTS && !track->slots[slot]) {
      track->slots[slot] = disk->image + position;
      track->slot_size[slot] = length;
    }
    position += length;
  }
}

void set_geometry(cpc_disk* disk) {
  disk->format = CPC_FORMAT_UNKNOWN;
  disk->system_tracks = 0;
  disk->dir_blocks = 0;
  disk->block_size = 1024;
  disk->pcw_shift = 0;
  disk->sector_size = 0;
  disk->sectors_per_track = 0;
  disk->system_blocks = 0;
  const cpc_track* first = disk->entries > 0 ? &disk->track_table[0] : nullptr;
  if (!first || !first->info) return;
  const unsigned char* info = first->info;
  int count = std::min<int>(info[0x15], CPC_MAX_SLOTS);
  disk->sector_size = cpc_sector_size(info[0x14]);
  disk->sectors_per_track = disk->sector_size ? static_cast<uint32_t>(count) : 0;
  int first_id = count > 0 ? info[kSectorListOffset + 2] : -1;
  int second_id = count > 1 ? info[kSectorListOffset + 8 + 2] : -1;
  int format = recognise(first_id, second_id, disk->tracks, disk->sides);
  if (disk->sectors_per_track == 0) format = CPC_FORMAT_UNKNOWN;
  disk->format = format;
  if (format == CPC_FORMAT_ROMDOS_D40) disk->tracks = std::min(disk->tracks, 40);
  format_params p = params_of(format);
  disk->block_size = p.block_size;
  disk->dir_blocks = p.dir_blocks;
  disk->system_tracks = p.system_tracks;
  if (format == CPC_FORMAT_PCW) {
    // The reserved tracks and directory blocks of the PCW disk format,
    // bytes 5 and 7 of the first sector; a sector too short to hold them
    // leaves the disk without a directory.
    disk->pcw_shift = 1;
    const unsigned char* boot = first->slots[0];
    if (boot && first->slot_size[0] >= 8) {
      disk->system_tracks = boot[5];
      disk->dir_blocks = std::min<int>(boot[7], 16);
    } else {
      disk->system_tracks = 0;
      disk->dir_blocks = 0;
    }
  } else if (format == CPC_FORMAT_UNKNOWN) {
    disk->dir_blocks = 0;
    disk->system_tracks = disk->tracks * disk->sides;
  }
  disk->system_tracks = std::min(disk->system_tracks, disk->tracks * disk->sides);
  uint64_t track_bytes = uint64_t(disk->sector_size) * disk->sectors_per_track;
  disk->system_blocks = static_cast<uint32_t>(disk->system_tracks * track_bytes / disk->block_size);
}

void free_disk(cpc_disk* disk) {
  if (!disk) return;
  free(disk->image);
  free(disk->track_table);
  free(disk);
}

}  // namespace

uint32_t cpc_sector_size(unsigned code) { return code <= 6 ? 128u << code : 0; }

const char* cpc_format_name(int format) {
  if (format < 0 || format >= static_cast<int>(sizeof kFormatNames / sizeof *kFormatNames))
    return "?";
  return kFormatNames[format];
}

cpc_disk* cpc_disk_parse(unsigned char* bytes, size_t size) {
  if (!bytes) return nullptr;
  if (size <= kHeaderSize || size > CPC_MAX_IMAGE_SIZE) {
    free(bytes);
    return nullptr;
  }
  int kind;
  if (memcmp(bytes, kStandardSignature, 8) == 0)
    kind = CPC_HEADER_STANDARD;
  else if (memcmp(bytes, kExtendedSignature, 8) == 0)
    kind = CPC_HEADER_EXTENDED;
  else {
    free(bytes);
    return nullptr;
  }
  int tracks = bytes[0x30], sides = bytes[0x31];
  if (tracks == 0 || tracks > 80 || sides == 0 || sides > 2) {
    free(bytes);
    return nullptr;
  }
  const int entries = tracks * sides;
  // Where each entry's block lies, and how far the last one reaches: a
  // truncated file keeps its partial last track, padded so that writing the
  // image back gives every kept entry its whole block.
  size_t offsets[160] = {};
  uint32_t sizes[160] = {};
  size_t offset = kHeaderSize, end = size;
  for (int e = 0; e < entries; ++e) {
    uint16_t standard_block = 0;
    vfs_get_u16le(bytes, size, 0x32, &standard_block);
    uint32_t block = kind == CPC_HEADER_STANDARD ? standard_block : uint32_t(bytes[0x34 + e]) << 8;
    sizes[e] = block;
    offsets[e] = offset;
    if (block >= kTrackInfoSize && offset + kTrackInfoSize <= size) {
      end = std::max(end, offset + block);
      offset += block;
    } else if (block != 0 && offset < size) {
      offset += block;
    }
  }
  if (end > size) {
    unsigned char* grown = static_cast<unsigned char*>(realloc(bytes, end));
    if (!grown) {
      free(bytes);
      return nullptr;
    }
    bytes = grown;
    memset(bytes + size, 0xE5, end - size);
  }
  cpc_disk* disk = static_cast<cpc_disk*>(calloc(1, sizeof(cpc_disk)));
  cpc_track* table = static_cast<cpc_track*>(calloc(entries, sizeof(cpc_track)));
  if (!disk || !table) {
    free(disk);
    free(table);
    free(bytes);
    return nullptr;
  }
  disk->image = bytes;
  disk->image_size = end;
  disk->file_size = size;
  disk->header_kind = kind;
  disk->tracks = tracks;
  disk->sides = sides;
  disk->entries = entries;
  disk->track_table = table;
  disk->from_file = 1;
  memcpy(disk->creator, bytes + 0x22, 14);
  disk->creator[14] = 0;
  for (int i = static_cast<int>(strlen(disk->creator)) - 1;
       i >= 0 && (disk->creator[i] == '\r' || disk->creator[i] == '\n'); --i)
    disk->creator[i] = 0;
  for (int e = 0; e < entries; ++e) {
    cpc_track* track = &table[e];
    track->size = sizes[e];
    if (sizes[e] < kTrackInfoSize || offsets[e] + kTrackInfoSize > size) continue;
    track->info = bytes + offsets[e];
    map_sectors(disk, track, offsets[e], std::min(offsets[e] + sizes[e], size));
  }
  // Trailing cylinders none of whose entries is there (a size of 0 in the
  // extended format, or past the end of a truncated file) do not count, and
  // the image is written back without them.
  while (disk->tracks > 0) {
    bool empty = true;
    for (int s = 0; s < sides; ++s)
      if (table[(disk->tracks - 1) * sides + s].info) empty = false;
    if (!empty) break;
    --disk->tracks;
  }
  disk->stored_tracks = disk->tracks;
  set_geometry(disk);
  return disk;
}

cpc_disk* cpc_disk_read(void* container, const vfs_io_callbacks* io) {
  unsigned char* bytes;
  size_t size;
  if (!container || !read_whole_stream(container, io, CPC_MAX_IMAGE_SIZE, &bytes, &size))
    return nullptr;
  cpc_disk* disk = cpc_disk_parse(bytes, size);
  if (!disk) return nullptr;
  disk->container = container;
  disk->io = *io;
  return disk;
}

cpc_disk* cpc_disk_create(void* container, const vfs_io_callbacks* io, int kind, int tracks) {
  static const unsigned char kDataIds[9] = {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5};
  static const unsigned char kSystemIds[9] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49};
  static const unsigned char kRomdosIds[9] = {0x01, 0x06, 0x02, 0x07, 0x03, 0x08, 0x04, 0x09, 0x05};
  const unsigned char* ids;
  int sides = 1;
  switch (kind) {
    case CPC_KIND_DATA: ids = kDataIds; break;
    case CPC_KIND_SYSTEM: ids = kSystemIds; break;
    case CPC_KIND_ROMDOS_D1:
      ids = kRomdosIds;
      sides = 2;
      tracks = 80;
      break;
    default: return nullptr;
  }
  if (tracks <= 0) tracks = 40;
  if (tracks > 80) return nullptr;
  const size_t block = kTrackInfoSize + 9 * 512;
  const size_t size = kHeaderSize + size_t(tracks) * sides * block;
  unsigned char* image = static_cast<unsigned char*>(calloc(1, size));
  if (!image) return nullptr;
  memcpy(image, kExtendedSignature, 34);
  image[0x30] = static_cast<unsigned char>(tracks);
  image[0x31] = static_cast<unsigned char>(sides);
  for (int e = 0; e < tracks * sides; ++e) {
    image[0x34 + e] = static_cast<unsigned char>(block >> 8);
    unsigned char* info = image + kHeaderSize + e * block;
    memcpy(info, kTrackSignature, 12);
    info[0x10] = static_cast<unsigned char>(e / sides);
    info[0x11] = static_cast<unsigned char>(e % sides);
    info[0x14] = 2;
    info[0x15] = 9;
    info[0x16] = 0x4E;
    info[0x17] = 0xE5;
    for (int i = 0; i < CPC_MAX_SLOTS; ++i) {
      unsigned char* entry = info + kSectorListOffset + 8 * i;
      entry[0] = info[0x10];
      entry[1] = info[0x11];
      entry[2] = i < 9 ? ids[i] : 0;
      entry[3] = 2;
      vfs_put_u16le(entry + 6, 512);
    }
    memset(info + kTrackInfoSize, 0xE5, 9 * 512);
  }
  cpc_disk* disk = cpc_disk_parse(image, size);
  if (!disk) return nullptr;
  disk->from_file = 0;
  disk->creator[0] = 0;
  disk->container = container;
  if (io) disk->io = *io;
  return disk;
}

bool cpc_disk_write(const cpc_disk* disk, void* out, const vfs_io_callbacks* io) {
  if (!disk || !io || !io->write) return false;
  auto put = [&](const void* data, size_t n) { return io->write(io->opaque, out, data, n) == n; };
  // Entries kept: those of the counted cylinders, the others are dropped.
  const int entries = std::min(disk->entries, disk->stored_tracks * disk->sides);
  // An entry's block is written whole, rounded up to the extended format's
  // unit of 256 bytes.
  auto written_size = [](const cpc_track& t) -> uint32_t {
    if (!t.info) return 0;
    uint32_t size = (t.size + 255) & ~255u;
    return size > 0xFF00 ? 0 : size;
  };
  unsigned char header[kHeaderSize] = {};
  memcpy(header, kExtendedSignature, 34);
  memcpy(header + 0x22, "tavrin", 6);
  header[0x30] = static_cast<unsigned char>(disk->stored_tracks);
  header[0x31] = static_cast<unsigned char>(disk->sides);
  for (int e = 0; e < entries; ++e)
    header[0x34 + e] = static_cast<unsigned char>(written_size(disk->track_table[e]) >> 8);
  if (!put(header, sizeof header)) return false;
  static const unsigned char kZeros[256] = {};
  for (int e = 0; e < entries; ++e) {
    const cpc_track& t = disk->track_table[e];
    uint32_t size = written_size(t);
    if (size == 0) continue;
    if (!put(t.info, t.size)) return false;
    if (size > t.size && !put(kZeros, size - t.size)) return false;
  }
  return true;
}

void* cpc_disk_close(cpc_disk** disk) {
  if (!disk || !*disk) return nullptr;
  void* container = (*disk)->container;
  free_disk(*disk);
  *disk = nullptr;
  return container;
}

void cpc_disk_discard(cpc_disk** disk) {
  if (!disk || !*disk) return;
  vfs_io_callbacks io = (*disk)->io;
  void* container = cpc_disk_close(disk);
  if (container && io.close) io.close(io.opaque, container);
}

uint32_t cpc_whole_disk_blocks(const cpc_disk* disk) {
  uint64_t bytes =
      uint64_t(disk->sector_size) * disk->sectors_per_track * disk->tracks * disk->sides;
  return static_cast<uint32_t>(bytes / disk->block_size);
}

unsigned char* cpc_surface_at(const cpc_disk* disk, uint64_t offset, size_t* available) {
  *available = 0;
  const uint64_t s = disk->sector_size;
  const uint64_t t = s * disk->sectors_per_track;
  if (t == 0) return nullptr;
  uint64_t entry = offset / t;
  if (entry >= uint64_t(disk->tracks) * disk->sides ||
      entry >= static_cast<uint64_t>(disk->entries))
    return nullptr;
  uint64_t within = offset % t;
  const cpc_track& track = disk->track_table[entry];
  uint64_t slot = within / s, skip = within % s;
  if (slot >= CPC_MAX_SLOTS || !track.slots[slot]) return nullptr;
  // A sector shorter than the disk's sector size holds only what it holds.
  uint64_t held = std::min<uint64_t>(track.slot_size[slot], s);
  if (skip >= held) return nullptr;
  *available = static_cast<size_t>(held - skip);
  return track.slots[slot] + skip;
}

namespace {

// Moves up to a block's bytes between a buffer and the surface, from the
// block's first sector on; a missing sector ends the move. Writing fills the
// rest of a sector that got only part of its bytes with the CPC's
// end-of-file mark, within the block.
size_t move_block(const cpc_disk* disk, uint32_t block, unsigned char* buffer, size_t length,
                  bool write) {
  const size_t block_size = disk->block_size;
  length = std::min(length, block_size);
  uint64_t offset = uint64_t(block) * block_size + (disk->pcw_shift ? disk->sector_size : 0);
  size_t done = 0;
  while (done < length) {
    size_t available;
    unsigned char* at = cpc_surface_at(disk, offset + done, &available);
    if (!at) break;
    size_t n = std::min(available, length - done);
    if (write)
      memcpy(at, buffer + done, n);
    else
      memcpy(buffer + done, at, n);
    done += n;
    if (write && done == length && n < available)
      memset(at + n, 0x1A, std::min(available - n, block_size - done));
  }
  return done;
}

}  // namespace

size_t cpc_block_read(const cpc_disk* disk, uint32_t block, void* buffer, size_t length) {
  return move_block(disk, block, static_cast<unsigned char*>(buffer), length, false);
}

size_t cpc_block_write(cpc_disk* disk, uint32_t block, const void* data, size_t length) {
  // The surface belongs to the disk; the data is only read.
  return move_block(disk, block, static_cast<unsigned char*>(const_cast<void*>(data)), length,
                    true);
}

void cpc_format_text(const cpc_disk* disk, char* buffer, size_t capacity) {
  snprintf(buffer, capacity, "%s/%d/%s", cpc_format_name(disk->format), disk->tracks,
           disk->sides == 2 ? "DS" : "SS");
}

void cpc_subtype_text(const cpc_disk* disk, char* buffer, size_t capacity) {
  snprintf(buffer, capacity, "%s - %s", "dsk",
           disk->header_kind == CPC_HEADER_EXTENDED ? "ext" : "std");
}
