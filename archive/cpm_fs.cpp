/*
 * Presents the CP/M directory of a CPC disk image held in memory as files that can be listed,
 * read, written, renamed and deleted. Opening walks the directory once and builds the file list
 * and the map of used blocks. The entries kept there point straight into the image, so changing an
 * entry changes the disk, and cpm_fs_save writes the result out. Handle reads and writes pass
 * through a block device to read_block and write_block, which turn a file's block number into a
 * directory entry, a pointer slot and a disk block. A handle points into the file list and must
 * not be used once its file is deleted.
 */
#include "archive/cpm_fs.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "filesystem/vfs_bytes.h"
#include "filesystem/amsdos_info.h"

namespace {

// Marks a directory entry as free in its first byte, and fills the buffer where a file has no
// block to read.
const unsigned char kFree = 0xE5;
// As used here, an entry holds the user in byte 0, the name in bytes 1 to 11, the extent in 12 and
// 14, the record count in 15 and the block pointers in 16 to 31.
const size_t kEntrySize = 32;
const uint32_t kRecord = 128;

// Full extent number of an entry: the low five bits in byte 12, the rest in
// byte 14 (files past 512 KiB).
uint32_t extent_of(const unsigned char* entry) {
  // Byte 12 = 3 with byte 14 = 1 gives extent 3 + 32 = 35.
  return (entry[12] & 0x1F) | uint32_t(entry[14] & 0x3F) << 5;
}
void set_extent(unsigned char* entry, uint32_t extent) {
  entry[12] = static_cast<unsigned char>(extent & 0x1F);
  entry[13] = 0;
  entry[14] = static_cast<unsigned char>(extent >> 5);
}

// The entry number of a file that holds a given extent (several logical
// extents share one entry when an entry maps more than 16 KiB).
uint32_t group_of(const cpm_fs* fs, const unsigned char* entry) {
  // With a mask of 1, extents 2 and 3 both give entry number 1.
  return extent_of(entry) / (fs->extent_mask + 1);
}

// 128-byte records an entry holds.
uint32_t records_of(const cpm_fs* fs, const unsigned char* entry) {
  // The low extent bits count full runs of 128 records before the last one. With a mask of 1,
  // extent 3 and a count byte of 10, the entry holds 128 + 10 = 138 records.
  return (extent_of(entry) & fs->extent_mask) * kRecord + std::min<uint32_t>(entry[15], kRecord);
}
// Records of entry number `group`; sets the extent byte and the record count.
void set_records(const cpm_fs* fs, unsigned char* entry, uint32_t group, uint32_t records) {
  // Subtracting one first keeps a full extent in its own number: 128 records give extent offset 0
  // and a count of 128, not offset 1 and a count of 0. For 200 records in group 1 with a mask of
  // 1, the offset is 1, the extent 3 and the count 72.
  uint32_t logical = records == 0 ? 0 : (records - 1) / kRecord;
  set_extent(entry, group * (fs->extent_mask + 1) + logical);
  entry[15] = static_cast<unsigned char>(records - logical * kRecord);
}

uint32_t pointer_at(const cpm_fs* fs, const unsigned char* entry, uint32_t j) {
  // The 16 pointer bytes hold either sixteen one-byte numbers or eight little-endian two-byte
  // numbers; read_directory chooses which by the disk's size.
  if (fs->pointers != 8) return entry[16 + j];
  uint16_t v = 0;
  vfs_get_u16le(entry, kEntrySize, 16 + 2 * j, &v);
  return v;
}
void set_pointer(const cpm_fs* fs, unsigned char* entry, uint32_t j, uint32_t value) {
  if (fs->pointers == 8)
    vfs_put_u16le(entry + 16 + 2 * j, static_cast<uint16_t>(value));
  else
    entry[16 + j] = static_cast<unsigned char>(value);
}

uint32_t flags_of(const unsigned char raw[11]) {
  // The attributes sit in bit 7 of the first two extension letters. The second one stands for
  // hidden and system together, so the two flags always appear as a pair.
  uint32_t flags = 0;
  if (raw[8] & 0x80) flags |= VFS_ATTR_READONLY;
  if (raw[9] & 0x80) flags |= VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM;
  return flags;
}

// Name bytes as CP/M compares them: 7-bit, up to a zero byte.
bool same_name(const unsigned char* a, const unsigned char* b) {
  // Bit 7 is masked off because it carries attributes: entries that differ only there still belong
  // to one file.
  for (int i = 0; i < 11; ++i) {
    unsigned x = a[i] & 0x7F, y = b[i] & 0x7F;
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

uint32_t data_blocks(const cpm_fs* fs) { return static_cast<uint32_t>(fs->map.size()); }

// The lowest clear bit of the map, set; 0 when the disk is full (block 0
// always belongs to the directory).
uint32_t allocate_block(cpm_fs* fs) {
  // Map indexes and directory pointers count from the first block after the system blocks. Callers
  // add system_blocks before they hand the number to cpc_block_read or cpc_block_write.
  for (uint32_t b = 0; b < data_blocks(fs); ++b)
    if (!fs->map[b]) {
      fs->map[b] = true;
      return b;
    }
  return 0;
}

unsigned char* free_entry(cpm_fs* fs) {
  for (unsigned char* e : fs->directory)
    if (e[0] == kFree) return e;
  return nullptr;
}

// Frees a directory entry and the blocks it names.
void release_entry(cpm_fs* fs, unsigned char* entry) {
  // Pointers into the directory's own blocks or past the map are cleared without touching the map,
  // so a damaged entry cannot release the directory for file data.
  for (uint32_t j = 0; j < fs->pointers; ++j) {
    uint32_t p = pointer_at(fs, entry, j);
    if (p != 0 && p < data_blocks(fs) && p >= static_cast<uint32_t>(fs->disk->dir_blocks))
      fs->map[p] = false;
    set_pointer(fs, entry, j, 0);
  }
  // The slot stays in fs->directory, where free_entry finds it again by this byte.
  entry[0] = kFree;
  entry[12] = kFree;
}

void read_directory(cpm_fs* fs) {
  cpc_disk* disk = fs->disk;
  const uint32_t bs = disk->block_size;
  const uint64_t entries = uint64_t(bs) * disk->dir_blocks / kEntrySize;
  const uint64_t track_bytes = uint64_t(disk->sector_size) * disk->sectors_per_track;
  const int surface = disk->tracks * disk->sides;
  const uint32_t whole = cpc_whole_disk_blocks(disk);

  // From 256 blocks on, a block number may not fit in one byte, so each pointer takes two and an
  // entry holds half as many.
  fs->pointers = whole >= 256 ? 8 : 16;
  uint32_t per_entry = fs->pointers * bs;
  // An extent covers 16 KiB. Sixteen pointers to 2 KiB blocks map 32 KiB, which gives a mask of 1
  // and two extents to an entry; with 1 KiB blocks the mask is 0.
  fs->extent_mask = per_entry > 16384 ? per_entry / 16384 - 1 : 0;
  fs->map.assign(whole > disk->system_blocks ? whole - disk->system_blocks : 0, false);

  bool complete = true;
  if (disk->system_tracks < surface && entries > 0) {
    // The directory begins at the first track after the system tracks and
    // runs on over as many sectors and tracks as it needs.
    const uint64_t start = uint64_t(disk->system_tracks) * track_bytes;
    // Each entry is looked up by its surface offset, because sectors that follow each other in the
    // directory need not be neighbours in the image. The walk stops at the first missing sector
    // but keeps the entries found before it, so their files can still be read.
    for (uint64_t i = 0; i < entries; ++i) {
      size_t available;
      unsigned char* e = cpc_surface_at(disk, start + i * kEntrySize, &available);
      if (!e || available < kEntrySize) {
        complete = false;
        break;
      }
      fs->directory.push_back(e);
    }
    // Where data block 0 lies by block addressing; when the directory's track
    // is elsewhere the two cannot both be right, and writing could land on
    // the other.
    uint64_t block0 =
        uint64_t(disk->system_blocks) * bs + (disk->pcw_shift ? disk->sector_size : 0);
    // With two system tracks of 9 sectors of 512 bytes the directory starts at byte 9216. Nine
    // system blocks of 1 KiB give the same offset, while eight would give 8192 and make the disk
    // read-only.
    if (block0 != start) complete = false;
  }
  // A directory that cannot be read whole leaves files and blocks unknown:
  // nothing may be allocated then.
  if (!complete) fs->read_only = 1;

  // Marking these first keeps block 0 out of allocation, which lets a pointer of 0 mean "no
  // block".
  for (uint32_t b = 0; b < static_cast<uint32_t>(disk->dir_blocks) && b < data_blocks(fs); ++b)
    fs->map[b] = true;

  for (unsigned char* e : fs->directory) {
    // Entries of any user area (also 16 to 31, which are not shown) keep
    // their blocks; labels and time stamps (0x20 and up) hold no pointers.
    if (e[0] < 0x20) {
      // This runs before the validity test below, so blocks named by entries that are not listed
      // are still not handed out to new data.
      for (uint32_t j = 0; j < fs->pointers; ++j) {
        uint32_t p = pointer_at(fs, e, j);
        if (p != 0 && p < data_blocks(fs)) fs->map[p] = true;
      }
    }
    // Valid: a user area 0 to 15 and an extent byte within CP/M's 0 to 31
    // that lies within the directory's reach.
    if (e[0] > CPM_MAX_USER || e[12] > 0x1F || group_of(fs, e) >= entries) continue;
    cpm_file* file = nullptr;
    // A file longer than one entry maps has several entries with the same user and name; they are
    // gathered into one cpm_file here, in whatever order the directory holds them.
    for (cpm_file& f : fs->files)
      if (!f.system_tracks && f.user == e[0] && same_name(f.raw, e + 1)) {
        file = &f;
        break;
      }
    if (!file) {
      fs->files.emplace_back();
      file = &fs->files.back();
      memcpy(file->raw, e + 1, 11);
      file->user = e[0];
      file->flags = flags_of(file->raw);
      file->size = 0;
      file->system_tracks = 0;
      cpm_display_name(file->raw, file->name, sizeof file->name);
    }
    file->entries.push_back(e);
    // The directory counts records, not bytes, so a size read from disk is a multiple of 128: a
    // file of 100 bytes comes back as 128.
    file->size += uint64_t(records_of(fs, e)) * kRecord;
  }
  // Extent order matters to write_block, which takes the last entry as its template and inserts
  // new ones by group. The stable sort leaves entries with the same extent in directory order.
  for (cpm_file& f : fs->files)
    std::stable_sort(
        f.entries.begin(), f.entries.end(),
        [](const unsigned char* a, const unsigned char* b) { return extent_of(a) < extent_of(b); });
  // The reserved tracks appear as a file of their own at the head of the list. It has no directory
  // entries, so the code that follows entries must test system_tracks first.
  if (disk->system_blocks > 0) {
    cpm_file system{};
    strcpy(system.name, CPM_SYSTEM_TRACKS_NAME);
    system.flags = VFS_ATTR_READONLY | VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM;
    system.size = uint64_t(bs) * disk->system_blocks;
    system.system_tracks = 1;
    fs->files.push_front(system);
  }
}

// Splits "U/NAME" into a user number and the name; the user is 0 without a
// prefix, -1 for a prefix that is not a user number.
int split_user(const char* path, const char** name) {
  // "3/GAME.BAS" gives user 3 and "GAME.BAS"; "/GAME.BAS" gives -1, since the prefix is empty.
  const char* slash = strpbrk(path, "/\\");
  if (!slash) {
    *name = path;
    return 0;
  }
  *name = slash + 1;
  return cpm_user_number(path, static_cast<size_t>(slash - path));
}

cpm_file* find_file(cpm_fs* fs, int user, const char* name) {
  if (strcasecmp(name, CPM_SYSTEM_TRACKS_NAME) == 0) {
    for (cpm_file& f : fs->files)
      if (f.system_tracks) return &f;
    return nullptr;
  }
  // The name as listed first (a listed name whose bytes could not be shown
  // as they are holds '_'), then as it would be stored.
  char normalized[16];
  cpm_normalize_name(name, normalized, sizeof normalized);
  // The listed name is tried over the whole list before the normalised one, so an exact listing
  // match wins over a file that matches only after normalising.
  for (const char* wanted : {name, static_cast<const char*>(normalized)})
    for (cpm_file& f : fs->files)
      if (!f.system_tracks && f.user == user && strcasecmp(f.name, wanted) == 0) return &f;
  return nullptr;
}

// The file that an open handle's block k stands in: entry number group.
unsigned char* entry_of_group(const cpm_fs* fs, const cpm_file* file, uint32_t group) {
  for (unsigned char* e : file->entries)
    if (group_of(fs, e) == group) return e;
  return nullptr;
}

size_t read_block(void* opaque, int64_t block, void* buffer, size_t count) {
  cpm_handle* h = static_cast<cpm_handle*>(opaque);
  cpm_fs* fs = h->fs;
  const uint32_t bs = fs->disk->block_size;
  // The buffer must take a whole block, because both the read and the fill below cover bs bytes.
  if (block < 0 || count < bs) return 0;
  if (h->file->system_tracks) {
    if (block >= fs->disk->system_blocks) return 0;
    return cpc_block_read(fs->disk, static_cast<uint32_t>(block), buffer, bs);
  }
  // With 16 pointers to an entry, file block 18 is slot 2 of entry number 1.
  const unsigned char* e = entry_of_group(fs, h->file, static_cast<uint32_t>(block / fs->pointers));
  uint32_t p = e ? pointer_at(fs, e, static_cast<uint32_t>(block % fs->pointers)) : 0;
  if (p == 0 || p >= data_blocks(fs)) {
    // No block: the read ends here.
    memset(buffer, kFree, bs);
    return 0;
  }
  // Pointers leave out the system blocks while cpc_block_read counts from the start of the
  // surface, hence the sum.
  return cpc_block_read(fs->disk, p + fs->disk->system_blocks, buffer, bs);
}

size_t write_block(void* opaque, int64_t block, void* data, size_t length) {
  cpm_handle* h = static_cast<cpm_handle*>(opaque);
  cpm_fs* fs = h->fs;
  cpm_file* file = h->file;
  const uint32_t bs = fs->disk->block_size;
  if (block < 0 || h->write_protect || fs->read_only) return 0;
  if (file->system_tracks) {
    if (block >= fs->disk->system_blocks) return 0;
    return cpc_block_write(fs->disk, static_cast<uint32_t>(block), data, length);
  }
  // New entries are copied from the file's last one, so at least one must exist; cpm_file_open
  // makes it when it creates the file.
  if (file->entries.empty()) return 0;
  const uint64_t k = static_cast<uint64_t>(block);
  const uint32_t group = static_cast<uint32_t>(k / fs->pointers);
  const uint32_t j = static_cast<uint32_t>(k % fs->pointers);
  // Data already kept further into this block stays: the block goes out whole
  // up to the larger of the two ends.
  uint64_t start = k * bs;
  // In a file of 1500 bytes with 1 KiB blocks, a 10-byte write to block 1 goes out as 476 bytes.
  // The data buffer must therefore hold the rest of the block too, and the count returned can
  // exceed the length passed in.
  if (file->size > start)
    length = std::max<size_t>(length, std::min<uint64_t>(bs, file->size - start));

  // Entries up to the one that holds this block; missing ones are made from
  // the last, earlier ones are full.
  for (uint32_t g = 0; g <= group; ++g) {
    unsigned char* e = entry_of_group(fs, file, g);
    if (!e) {
      unsigned char* fresh = free_entry(fs);
      if (!fresh) return 0;
      // The copy brings the user, the name and its attribute bits, which tie the entry to the file
      // on the next read. The pointers must be cleared, or two entries would share the same
      // blocks.
      memcpy(fresh, file->entries.back(), kEntrySize);
      memset(fresh + 16, 0, 16);
      set_records(fs, fresh, g, 0);
      // Inserting before the first higher group keeps the entries in the order set up by
      // read_directory.
      auto at = std::find_if(file->entries.begin(), file->entries.end(),
                             [&](const unsigned char* x) { return group_of(fs, x) > g; });
      file->entries.insert(at, fresh);
      e = fresh;
    }
    uint32_t last = g < group ? fs->pointers - 1 : j;
    for (uint32_t p = 0; p <= last; ++p) {
      if (pointer_at(fs, e, p) != 0) continue;
      uint32_t b = allocate_block(fs);
      if (b == 0) return 0;
      set_pointer(fs, e, p, b);
    }
    if (g < group) set_records(fs, e, g, fs->pointers * bs / kRecord);
  }
  unsigned char* e = entry_of_group(fs, file, group);
  uint32_t p = pointer_at(fs, e, j);
  size_t written = cpc_block_write(fs->disk, p + fs->disk->system_blocks, data, length);
  if (written == 0) return 0;
  // Rounds up to whole records: 100 bytes in slot 2 of an entry with 1 KiB blocks end in record
  // (2048 + 100 + 127) / 128 = 17.
  uint32_t records = static_cast<uint32_t>((uint64_t(bs) * j + written + kRecord - 1) / kRecord);
  // The larger count wins, so rewriting an early block does not shorten the file.
  set_records(fs, e, group, std::max(records, records_of(fs, e)));
  file->size = std::max<uint64_t>(file->size, start + written);
  return written;
}

// In these callbacks the stream is a cpm_handle made by io_open; the first argument, the table's
// opaque pointer, matters only to io_open, which takes it as the file system.
size_t io_read(void*, void* stream, void* buffer, size_t count) {
  return cpm_file_read(static_cast<cpm_handle*>(stream), buffer, count);
}
size_t io_write(void*, void* stream, const void* buffer, size_t count) {
  return cpm_file_write(static_cast<cpm_handle*>(stream), buffer, count);
}
int64_t io_tell(void*, void* stream) {
  return static_cast<int64_t>(cpm_file_tell(static_cast<cpm_handle*>(stream)));
}
int io_seek(void*, void* stream, int64_t offset, int origin) {
  return cpm_file_seek(static_cast<cpm_handle*>(stream), offset, origin);
}
int io_close(void*, void* stream) {
  cpm_handle* h = static_cast<cpm_handle*>(stream);
  cpm_file_close(&h);
  return 0;
}
// Nothing is latched on a handle; failures show up as short counts from read and write.
int io_error(void*, void*) { return 0; }
void* io_open(void* opaque, const wchar_t* name, uint32_t mode) {
  if (!name) return nullptr;
  return cpm_file_open(static_cast<cpm_fs*>(opaque), cpm_name_from_wide(name).c_str(), mode, 0);
}

// Position of one listing. The iterator refers to the live file list, so the entry it stands on
// must not be removed while the listing runs.
struct find_handle {
  const cpm_fs* fs;
  std::list<cpm_file>::const_iterator next;
};

// The pattern is ignored: every file is listed, the system tracks included, and filtering is left
// to the caller.
void* find_first(vfs_find_callbacks* callbacks, const wchar_t*) {
  const cpm_fs* fs = static_cast<const cpm_fs*>(callbacks->user);
  return new (std::nothrow) find_handle{fs, fs->files.begin()};
}

int find_next(void* handle, vfs_entry* out) {
  find_handle* h = static_cast<find_handle*>(handle);
  if (h->next == h->fs->files.end()) return -1;
  const cpm_file& f = *h->next++;
  char name[32];
  cpm_listing_name(&f, name, sizeof name);
  static_cast<vfs_entry_fields&>(*out) = vfs_entry_fields{};
  out->dos.attrib = f.flags;
  // The directory code reads no dates, so every file shows the time at which the file system was
  // opened.
  out->dos.time_create = out->dos.time_access = out->dos.time_write = h->fs->time;
  out->dos.size = f.size;
  size_t i = 0;
  for (; name[i]; ++i) out->name[i] = static_cast<unsigned char>(name[i]);
  out->name[i] = 0;
  return 0;
}

void find_close(void** handle) {
  delete static_cast<find_handle*>(*handle);
  *handle = nullptr;
}

char* dup_line(const std::string& text) {
  // Allocated with malloc because cpm_free_lines releases each line with free.
  char* line = static_cast<char*>(malloc(text.size() + 1));
  if (line) memcpy(line, text.c_str(), text.size() + 1);
  return line;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // Longer text is cut to 255 characters.
  char text[256];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

}  // namespace

void cpm_find_callbacks_init(vfs_find_callbacks* callbacks, const cpm_fs* fs) {
  callbacks->stat_layout = VFS_LAYOUT_DOS;
  callbacks->first = find_first;
  callbacks->next = find_next;
  callbacks->close = find_close;
  // The table's user field is not const; find_first turns the pointer back into a const one, so
  // listing does not change the file system.
  callbacks->user = const_cast<cpm_fs*>(fs);
}

std::string cpm_name_from_wide(const wchar_t* name) {
  std::string narrow;
  // Characters no CP/M name holds become '-', as the name's normalising
  // makes them.
  for (const wchar_t* c = name; c && *c; ++c)
    narrow.push_back(*c > 0x7E || *c < 0x20 ? '-' : static_cast<char>(*c));
  return narrow;
}

int cpm_user_number(const char* text, size_t length) {
  // Takes one or two digits and needs no terminator, since the text is the part of a path before
  // its slash. The length limit also keeps the sum far from overflow.
  if (length == 0 || length > 2) return -1;
  int value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value <= static_cast<int>(CPM_MAX_USER) ? value : -1;
}

// Builds an upper-case 8.3 name: "read me.text" becomes "READ-ME.TEX". A name without a base, such
// as ".abc", comes out as ".ABC", and callers refuse a result that is empty or starts with a dot.
void cpm_normalize_name(const char* name, char* buffer, size_t capacity) {
  auto clean = [](char c) -> char {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    // Characters CP/M names may hold; everything else (blanks, separators,
    // wild cards, delimiters, bytes beyond ASCII) becomes '-'.
    return strchr("!#$%&'()+-@^`{}~", c) && c ? c : '-';
  };
  std::string base, ext;
  const char* dot = nullptr;
  // The extension starts at the first dot with something other than dots behind it, so "abc..."
  // has none. Later dots are dropped: "a.b.c" becomes "A.BC".
  for (const char* p = name; *p; ++p)
    if (*p == '.' && p[1] != '\0' && strspn(p, ".") != strlen(p)) {
      dot = p;
      break;
    }
  for (const char* p = name; *p && p != dot; ++p)
    if (*p != '.' && base.size() < 8) base.push_back(clean(*p));
  if (dot)
    for (const char* p = dot + 1; *p; ++p)
      if (*p != '.' && ext.size() < 3) ext.push_back(clean(*p));
  std::string text = ext.empty() ? base : base + "." + ext;
  snprintf(buffer, capacity, "%s", text.c_str());
}

// Expects a name from cpm_normalize_name. The result is padded with blanks and has no terminator:
// "READ-ME.TEX" becomes "READ-ME TEX". Bit 7 is cleared everywhere before the attributes are set
// in it.
void cpm_dir_name(const char* normalized, uint32_t attributes, unsigned char out[11]) {
  memset(out, ' ', 11);
  const char* dot = strchr(normalized, '.');
  size_t n = dot ? static_cast<size_t>(dot - normalized) : strlen(normalized);
  memcpy(out, normalized, std::min<size_t>(n, 8));
  if (dot) memcpy(out + 8, dot + 1, std::min<size_t>(strlen(dot + 1), 3));
  for (int i = 0; i < 11; ++i) out[i] &= 0x7F;
  if (attributes & VFS_ATTR_READONLY) out[8] |= 0x80;
  if (attributes & (VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM)) out[9] |= 0x80;
}

// Takes over the disk only on success; when null is returned, the disk still belongs to the
// caller.
cpm_fs* cpm_fs_open(cpc_disk* disk) {
  if (!disk) return nullptr;
  cpm_fs* fs = new (std::nothrow) cpm_fs();
  if (!fs) return nullptr;
  fs->disk = disk;
  fs->time = static_cast<vfs_time>(::time(nullptr));
  read_directory(fs);
  return fs;
}

cpm_fs* cpm_fs_read(void* container, const vfs_io_callbacks* io) {
  cpc_disk* disk = cpc_disk_read(container, io);
  if (!disk) return nullptr;
  cpm_fs* fs = cpm_fs_open(disk);
  // Frees the disk without closing the container, which stays with the caller on failure.
  if (!fs) cpc_disk_close(&disk);
  return fs;
}

bool cpm_fs_save(const cpm_fs* fs, void* out, const vfs_io_callbacks* io) {
  return fs && cpc_disk_write(fs->disk, out, io);
}

// Frees the disk along with the file system and hands back the container for the caller to close.
void* cpm_fs_close(cpm_fs** fs) {
  if (!fs || !*fs) return nullptr;
  void* container = cpc_disk_close(&(*fs)->disk);
  delete *fs;
  *fs = nullptr;
  return container;
}

// Opens or creates a file. Creating an existing one empties it, except for the system tracks,
// which have a fixed size and are opened as they are. Those can also be written through a handle
// despite their read-only flag. A path without a user prefix means user 0.
cpm_handle* cpm_file_open(cpm_fs* fs, const char* path, uint32_t mode, uint32_t attributes) {
  if (!fs || !path) return nullptr;
  const bool write = mode & VFS_MODE_WRITE, create = mode & VFS_MODE_CREATE;
  if ((write || create) && fs->read_only) return nullptr;
  const char* name;
  int user = split_user(path, &name);
  if (user < 0) return nullptr;
  cpm_file* file = find_file(fs, user, name);
  const bool system = strcasecmp(name, CPM_SYSTEM_TRACKS_NAME) == 0;
  if (system && !file) return nullptr;  // the disk has no system tracks
  if (create && !system) {
    if (file && (file->flags & VFS_ATTR_READONLY)) return nullptr;  // never emptied unasked
    char normalized[16];
    cpm_normalize_name(name, normalized, sizeof normalized);
    if (normalized[0] == '\0' || normalized[0] == '.') return nullptr;
    unsigned char raw[11];
    cpm_dir_name(normalized, attributes, raw);
    bool fresh = false;
    if (!file) {
      fs->files.emplace_back();
      file = &fs->files.back();
      file->user = user;
      file->system_tracks = 0;
      fresh = true;
    }
    // Releasing the old entries before looking for a free one lets a file be overwritten even when
    // the directory is full, as its own slots become available.
    for (unsigned char* e : file->entries) release_entry(fs, e);
    file->entries.clear();
    memcpy(file->raw, raw, 11);
    file->flags = flags_of(raw);
    file->size = 0;
    cpm_display_name(file->raw, file->name, sizeof file->name);
    unsigned char* e = free_entry(fs);
    if (!e) {
      if (fresh)
        fs->files.pop_back();
      else
        fs->files.remove_if([file](const cpm_file& f) { return &f == file; });
      return nullptr;
    }
    // Zeroes give extent 0, no records and no blocks. An empty file thus holds one directory entry
    // and no data block.
    memset(e, 0, kEntrySize);
    e[0] = static_cast<unsigned char>(user);
    memcpy(e + 1, raw, 11);
    file->entries.push_back(e);
  } else if (!file) {
    return nullptr;
  }
  cpm_handle* h = new (std::nothrow) cpm_handle();
  if (!h) return nullptr;
  h->fs = fs;
  h->file = file;
  // A read-only file opens for its attributes but takes no writes.
  h->write_protect = !write || (file->flags & VFS_ATTR_READONLY && !file->system_tracks);
  // The device works on whole blocks and gets the handle back as the opaque argument of read_block
  // and write_block, because cpm_file_read and cpm_file_write pass it in.
  if (vfs_blockdev_init(&h->device, file->size, fs->disk->block_size, nullptr, read_block,
                        write_block) != 0) {
    delete h;
    return nullptr;
  }
  return h;
}

void cpm_file_close(cpm_handle** handle) {
  if (!handle || !*handle) return;
  vfs_blockdev_free(&(*handle)->device);
  delete *handle;
  *handle = nullptr;
}

size_t cpm_file_read(cpm_handle* h, void* buffer, size_t length) {
  return vfs_blockdev_read(h, &h->device, buffer, length);
}

size_t cpm_file_write(cpm_handle* h, const void* buffer, size_t length) {
  if (h->write_protect || h->fs->read_only) return 0;
  size_t n = vfs_blockdev_write(h, &h->device, buffer, length);
  // write_block grows the file's size, while the device still has the one it was given at opening;
  // it must be brought up to date for later calls.
  h->device.size = h->file->size;
  return n;
}

int cpm_file_seek(cpm_handle* h, int64_t offset, int origin) {
  // Uses the file's own size, which also covers growth through another handle on the same file.
  return vfs_seek_compute(offset, origin, &h->device.position, h->file->size);
}

uint64_t cpm_file_tell(const cpm_handle* h) { return h->device.position; }
uint64_t cpm_file_size(const cpm_handle* h) { return h->file->size; }

void cpm_file_callbacks_init(vfs_io_callbacks* table, cpm_fs* fs) {
  table->open = io_open;
  table->read = io_read;
  table->write = io_write;
  table->tell = io_tell;
  table->seek = io_seek;
  table->close = io_close;
  table->error = io_error;
  // io_open works on this file system, so it must outlive the table.
  table->opaque = fs;
}

// Changes the name, the user area or both. A new name without a prefix means user 0, so renaming
// "3/A" to "B" also moves the file out of area 3. All checks come before the first change, so a
// refusal leaves the directory as it was.
int cpm_rename(cpm_fs* fs, const char* old_name, const char* new_name) {
  if (!fs || fs->read_only || !old_name || !new_name) return -1;
  const char* name;
  int user = split_user(old_name, &name);
  if (user < 0) return -1;
  cpm_file* file = find_file(fs, user, name);
  if (!file || file->system_tracks) return -1;
  int new_user = split_user(new_name, &name);
  if (new_user < 0 || strcasecmp(name, CPM_SYSTEM_TRACKS_NAME) == 0) return -1;
  char normalized[16];
  cpm_normalize_name(name, normalized, sizeof normalized);
  if (normalized[0] == '\0' || normalized[0] == '.') return -1;
  unsigned char raw[11];
  // The file's flags carry the read-only and hidden bits over to the new name.
  cpm_dir_name(normalized, file->flags, raw);
  // Two files of one name and user would merge into one on the next read.
  for (const cpm_file& f : fs->files)
    if (&f != file && !f.system_tracks && f.user == new_user && same_name(f.raw, raw)) return -1;
  // Bit 7 of the last extension letter has no flag of its own here, so it is copied from the old
  // name or it would be lost.
  raw[10] = static_cast<unsigned char>((raw[10] & 0x7F) | (file->raw[10] & 0x80));
  // Every entry must get the new name and user, or the next read would split the file in two.
  for (unsigned char* e : file->entries) {
    e[0] = static_cast<unsigned char>(new_user);
    memcpy(e + 1, raw, 11);
  }
  memcpy(file->raw, raw, 11);
  file->user = new_user;
  cpm_display_name(file->raw, file->name, sizeof file->name);
  fs->modified = 1;
  return 0;
}

int cpm_delete(cpm_fs* fs, const char* path) {
  if (!fs || fs->read_only || !path) return -1;
  const char* name;
  int user = split_user(path, &name);
  if (user < 0) return -1;
  cpm_file* file = find_file(fs, user, name);
  if (!file || file->system_tracks) return -1;
  for (unsigned char* e : file->entries) release_entry(fs, e);
  // Compares addresses, not names, and must come after the entries are released, since they are
  // reached through the file.
  fs->files.remove_if([file](const cpm_file& f) { return &f == file; });
  fs->modified = 1;
  return 0;
}

int cpm_set_attributes(cpm_handle* h, uint32_t attributes) {
  if (!h || h->fs->read_only) return -1;
  cpm_file* file = h->file;
  if (file->system_tracks) return -1;
  // The disk has one bit for both flags, so asking for either sets the pair and the flags in
  // memory agree with what the next read will find.
  if (attributes & (VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM))
    attributes |= VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM;
  auto apply = [attributes](unsigned char* raw) {
    raw[8] =
        static_cast<unsigned char>((raw[8] & 0x7F) | (attributes & VFS_ATTR_READONLY ? 0x80 : 0));
    raw[9] =
        static_cast<unsigned char>((raw[9] & 0x7F) | (attributes & VFS_ATTR_SYSTEM ? 0x80 : 0));
  };
  // Each entry has its own copy of the name and its attribute bits, so all of them are changed,
  // along with the copy kept in the file.
  for (unsigned char* e : file->entries) apply(e + 1);
  apply(file->raw);
  file->flags = attributes & (VFS_ATTR_READONLY | VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM);
  h->fs->modified = 1;
  return 0;
}

uint64_t cpm_space(const cpm_fs* fs, uint64_t* capacity) {
  const uint64_t bs = fs->disk->block_size;
  // The directory's blocks do not count as capacity: 180 blocks of 1 KiB with 2 for the directory
  // give 178 KiB. They are also marked in the map, so they never count as free.
  uint64_t blocks = data_blocks(fs), dir = std::min<uint64_t>(fs->disk->dir_blocks, blocks);
  if (capacity) *capacity = bs * (blocks - dir);
  uint64_t clear = std::count(fs->map.begin(), fs->map.end(), false);
  return bs * clear;
}

uint32_t cpm_integrity_flags(const cpm_fs* fs) {
  const cpc_disk* disk = fs->disk;
  uint32_t bits = 0;
  for (int t = 1; t < disk->tracks && t < disk->entries; ++t)
    if (disk->track_table[t].size != disk->track_table[0].size) bits |= CPM_INTEGRITY_UNEVEN_TRACKS;
  for (const cpm_file& f : fs->files) {
    char name[32];
    cpm_listing_name(&f, name, sizeof name);
    // Catches names such as COM1 or LPT2.TXT, while COMET.BAS fails at the digit test. Because the
    // tests stop early, name[4] is read only after a digit at name[3]. A user prefix, as in
    // "3/COM1", prevents the match.
    bool device = (strncasecmp(name, "COM", 3) == 0 || strncasecmp(name, "LPT", 3) == 0) &&
                  name[3] >= '0' && name[3] <= '9' && (name[4] == '\0' || name[4] == '.');
    if (strchr(name, '_') || device) bits |= CPM_INTEGRITY_BAD_NAMES;
    // A file of 76,800 bytes sets the flag and one of 76,799 does not.
    if (f.size > 76799) bits |= CPM_INTEGRITY_LARGE_FILES;
  }
  return bits;
}

size_t cpm_integrity_text(uint32_t bits, char* buffer, size_t capacity) {
  // Text i belongs to bit i, so this order must follow the values of the integrity flags.
  static const char* const kTexts[] = {"uneven tracksizes", "bad/incompatible filename(s)",
                                       "large files"};
  std::string text;
  for (int i = 0; i < 3; ++i)
    if (bits & (1u << i)) {
      if (!text.empty()) text += ',';
      text += kTexts[i];
    }
  if (!buffer || capacity == 0) return 0;
  int n = snprintf(buffer, capacity, "%s", text.c_str());
  // snprintf reports the length the full text would need; the smaller value is what the buffer
  // really holds.
  return std::min<size_t>(static_cast<size_t>(n), capacity - 1);
}

void cpm_listing_name(const cpm_file* file, char* buffer, size_t capacity) {
  // Gives the "U/NAME" form that split_user takes apart, so a listed name can be passed back to
  // open, rename or delete.
  if (file->user != 0 && !file->system_tracks)
    snprintf(buffer, capacity, "%d/%s", file->user, file->name);
  else
    snprintf(buffer, capacity, "%s", file->name);
}

// Any non-null name selects the file listing; its text is not looked at. Null gives the disk's own
// data, with sizes and tracks added when detail is set. The caller frees the result with
// cpm_free_lines, and null means that memory ran out.
char** cpm_info_lines(const cpm_fs* fs, const char* name, int detail) {
  std::vector<std::string> lines;
  const cpc_disk* disk = fs->disk;
  if (name) {
    lines.push_back("CP/M Info:");
    for (const cpm_file& f : fs->files) {
      char listed[32];
      cpm_listing_name(&f, listed, sizeof listed);
      lines.push_back(
          format("%s:\tLength = %5llu", listed, static_cast<unsigned long long>(f.size)));
    }
  } else {
    char text[64];
    cpc_subtype_text(disk, text, sizeof text);
    lines.push_back(format("%s:\t%s", "Subtype", text));
    cpc_format_text(disk, text, sizeof text);
    lines.push_back(format("%s:\t%s", "Format", text));
    if (disk->creator[0]) lines.push_back(format("%s:\t%s", "Creator", disk->creator));
    if (detail) {
      lines.push_back(format("%s:\t%d", "Systemtracks", disk->system_tracks));
      uint32_t bits = cpm_integrity_flags(fs);
      if (bits) {
        cpm_integrity_text(bits, text, sizeof text);
        lines.push_back(format("%s:\t%s", "Integrity", text));
      }
      uint64_t capacity, free_bytes = cpm_space(fs, &capacity);
      // Kilobytes are rounded up, so 1025 bytes show as 2K.
      auto sized = [&](const char* label, uint64_t bytes) {
        lines.push_back(format("%s:\t%6llu bytes (%3lluK)", label,
                               static_cast<unsigned long long>(bytes),
                               static_cast<unsigned long long>((bytes + 1023) / 1024)));
      };
      sized("Capacity", capacity);
      sized("Bytes free", free_bytes);
      lines.push_back(format("%s:\t%d", "Files", static_cast<int>(fs->files.size())));
      const int shown = std::min(disk->tracks, disk->entries);
      if (bits & CPM_INTEGRITY_UNEVEN_TRACKS) {
        for (int t = 0; t < shown; ++t)
          lines.push_back(format("%s %2d:\t0x%04X bytes", "Track", t, disk->track_table[t].size));
      } else if (shown > 0) {
        lines.push_back(format("%s 0..%2d:\t0x%04X bytes", "Track", disk->tracks - 1,
                               disk->track_table[0].size));
      }
    }
  }
  // The extra slot stays null and ends the array. Because all slots start out null, cpm_free_lines
  // can also release an array that was only partly filled.
  char** out = static_cast<char**>(calloc(lines.size() + 1, sizeof(char*)));
  if (!out) return nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    out[i] = dup_line(lines[i]);
    if (!out[i]) {
      cpm_free_lines(out);
      return nullptr;
    }
  }
  return out;
}

void cpm_free_lines(char** lines) {
  if (!lines) return;
  for (char** p = lines; *p; ++p) free(*p);
  free(lines);
}
