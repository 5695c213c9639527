// Reading ISO 9660 images: finding the descriptors behind headers and in raw
// sectors, the descriptor set of every session, the listing of one session's
// hierarchy, and member streams.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unordered_set>

#include "archive/archive_util.h"
#include "archive/iso_internal.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

int g_isoPreferJoliet = 1;

namespace {

// Foreign data in front of an image must stay below this.
constexpr uint64_t kMaxHeader = 0x100000;
// Larger directories are refused as damaged.
constexpr uint32_t kMaxDirectory = 10444800;
// A disc holds at most 99 tracks, so no more sessions than that.
constexpr size_t kMaxSessions = 99;
// Descriptors of one set looked at, at most.
constexpr uint64_t kMaxSetLength = 64;

bool is_cd001(const unsigned char* p) { return memcmp(p, "CD001", 5) == 0; }

const unsigned char* find_cd001(const unsigned char* data, size_t length) {
  if (length < 5) return nullptr;
  for (size_t i = 0; i + 5 <= length; ++i)
    if (data[i] == 'C' && is_cd001(data + i)) return data + i;
  return nullptr;
}

// Fields of a 2048-byte volume descriptor.
uint16_t block_size_of(const unsigned char* d) {
  uint16_t v = 0;
  vfs_get_u16le(d, ISO_SECTOR, 128, &v);
  return v;
}
uint32_t descriptor_u32(const unsigned char* d, size_t offset) {
  uint32_t v = 0;
  vfs_get_u32le(d, ISO_SECTOR, offset, &v);
  return v;
}
uint32_t space_size_of(const unsigned char* d) { return descriptor_u32(d, 80); }
uint32_t root_extent_of(const unsigned char* d) { return descriptor_u32(d, 156 + 2); }
uint32_t root_length_of(const unsigned char* d) { return descriptor_u32(d, 156 + 10); }

// Locates the first primary or supplementary descriptor: on success `start`
// is the number of bytes in front of logical sector 0.
bool find_first_descriptor(iso_image* image, uint64_t* start, unsigned char* first) {
  unsigned char probe[2053];
  uint64_t s = 0;
  while (s < kMaxHeader) {
    if (!iso_read_at(image, s + 32768, probe, sizeof probe)) return false;
    const unsigned char* hit = find_cd001(probe, sizeof probe);
    if (!hit) {
      s += 2048;
      continue;
    }
    size_t i = static_cast<size_t>(hit - probe);
    if (s + i == 0) {  // the type byte would lie in front of the file
      s += 2048;
      continue;
    }
    s = s + i - 1;
    if (s >= kMaxHeader) return false;
    if (!iso_read_at(image, s + 32768, first, ISO_SECTOR)) return false;
    if (is_cd001(first + 1) && (first[0] == 1 || first[0] == 2)) {
      *start = s;
      return true;
    }
    s += 2048;
  }
  return false;
}

bool read_sector(iso_image* image, uint64_t sector, unsigned char* out) {
  return iso_read_at(image, iso_sector_position(image, sector), out, ISO_SECTOR);
}

// A usable primary or supplementary descriptor: a root and a block size.
bool has_root(const unsigned char* d) {
  return root_extent_of(d) != 0 && root_length_of(d) != 0 && block_size_of(d) != 0;
}

// Whether the root folder's own record of a primary descriptor starts the
// system use sharing protocol (the mark of Rock Ridge).
bool root_has_rock(iso_image* image, const unsigned char* d, uint8_t* skip) {
  std::vector<unsigned char> block(block_size_of(d));
  if (block.size() < 34 || !iso_read_at(image, iso_sector_position(image, root_extent_of(d)),
                                        block.data(), block.size()))
    return false;
  const size_t length = block[0];
  return length >= 34 && iso_rock_detect(block.data(), length, skip);
}

// Reads the descriptor set whose first descriptor is at or after sector h.
bool read_descriptor_set(iso_image* image, uint64_t h, int prefer_joliet, iso_descriptor_set* set) {
  unsigned char* d = set->descriptor;
  for (;; ++h) {
    if (h > UINT32_MAX || !read_sector(image, h, d) || !is_cd001(d + 1)) return false;
    if (d[0] != 1 && d[0] != 2) continue;
    if (!has_root(d)) continue;
    std::vector<unsigned char> probe(block_size_of(d));
    if (!iso_read_at(image, iso_sector_position(image, root_extent_of(d)), probe.data(),
                     probe.size()))
      continue;
    break;
  }
  // A supplementary descriptor holds UCS-2 names whatever the preference.
  set->joliet = d[0] == 2;
  set->first_sector = static_cast<uint32_t>(h);
  // The set runs to its terminator. A later session's volume space size
  // counts only that session's sectors, so it cannot bound the walk.
  unsigned char other[ISO_SECTOR];
  std::vector<unsigned char> primary;
  for (uint64_t i = h; i < h + kMaxSetLength; ++i) {
    if (!read_sector(image, i, other) || !is_cd001(other + 1) || other[0] == 255) break;
    if (!has_root(other)) continue;
    if (other[0] == 1 && primary.empty()) primary.assign(other, other + ISO_SECTOR);
    if (other[0] == 1 && !prefer_joliet) {
      memcpy(d, other, ISO_SECTOR);
      set->joliet = 0;
    } else if (other[0] == 2 && prefer_joliet) {
      memcpy(d, other, ISO_SECTOR);
      set->joliet = 1;
      break;
    }
  }
  // Rock Ridge keeps the real names, modes, times and links in the primary
  // hierarchy; where it is there it is listed, Joliet or not.
  if (!primary.empty() && root_has_rock(image, primary.data(), &set->susp_skip)) {
    memcpy(d, primary.data(), ISO_SECTOR);
    set->joliet = 0;
    set->rock = 1;
  }
  return true;
}

// Decodes a text field, UCS-2 (UTF-16) big-endian or OEM bytes, into out
// (at most max characters, max < 260); stops at a 0 character. Returns the
// characters written.
size_t decode_field(const unsigned char* p, size_t bytes, int ucs2, wchar_t* out, size_t max) {
  size_t n = 0;
  if (ucs2) {
    for (size_t i = 0; i + 1 < bytes && n < max; i += 2) {
      uint32_t c = uint32_t(p[i]) << 8 | p[i + 1];
      if (c == 0) break;
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes) {
        uint32_t low = uint32_t(p[i + 2]) << 8 | p[i + 3];
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      out[n++] = static_cast<wchar_t>(c);
    }
    return n;
  }
  bool plain = true;
  for (; n < bytes && n < max && p[n]; ++n) {
    out[n] = p[n];
    plain = plain && p[n] < 0x80;
  }
  if (plain) return n;  // ASCII reads the same in every OEM code page
  char narrow[260];
  for (size_t i = 0; i < n; ++i) narrow[i] = static_cast<char>(p[i]);
  narrow[n] = 0;
  return oem_to_wide(out, narrow, max + 1);
}

std::wstring descriptor_text(const unsigned char* field, size_t bytes, int joliet,
                             size_t max_chars) {
  wchar_t text[260];
  size_t n = decode_field(field, bytes, joliet, text, max_chars);
  while (n > 0 && text[n - 1] == L' ') --n;
  return std::wstring(text, n);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

vfs_time iso_date7_to_time(const unsigned char* r) {
  if (r[1] < 1 || r[1] > 12 || r[2] < 1 || r[2] > 31 || r[3] > 23 || r[4] > 59 || r[5] > 60)
    return 0;
  const int8_t offset = static_cast<int8_t>(r[6]);
  return days_from_civil(1900 + r[0], r[1], r[2]) * 86400 + r[3] * 3600 + r[4] * 60 + r[5] -
         offset * 900;
}

namespace {

// A record's file identifier as a listed name (at most 259 characters): the
// version after the last ';' and trailing dots go. Returns its length.
size_t decode_identifier(const unsigned char* p, size_t bytes, int joliet, wchar_t out[260]) {
  size_t n = decode_field(p, bytes, joliet, out, 259);
  for (size_t i = n; i-- > 0;)
    if (out[i] == L';') {
      n = i;
      break;
    }
  while (n > 0 && out[n - 1] == L'.') --n;
  out[n] = 0;
  return n;
}

struct pending_dir {
  uint32_t extent;
  uint32_t length;
  int32_t index;  // the folder's entry, -1 for the root
};

// Default modes of Rock Ridge records that carry none.
constexpr uint32_t kRockModeDir = 0040555, kRockModeFile = 0100444, kRockModeLink = 0120777;
constexpr uint32_t kRockTypeMask = 0170000, kRockTypeDir = 0040000, kRockTypeLink = 0120000,
                   kRockTypeFile = 0100000;

// One record as the listing takes it: a file of several extents is joined
// into the record of its last extent.
struct taken_record {
  const unsigned char* r;      // the record (its last extent's)
  size_t length;               // its length
  const unsigned char* first;  // the record of the first extent (r when one)
  size_t first_length;
  std::vector<iso_piece> pieces;  // empty for one extent
};

struct listing_reader {
  iso_image* image;
  const iso_descriptor_set* set;
  uint32_t block_size;
  uint64_t budget;  // directory bytes still allowed
  std::unordered_set<uint32_t> visited;
  std::vector<pending_dir> pending;
  // A first walk only counts: the listing's arrays are then made once at
  // their final size instead of growing (and being copied) record by record.
  bool counting = false;
  size_t counted_entries = 0;
  size_t counted_chars = 0;
  // Rock Ridge relocation: folders (by extent) holding relocated folders,
  // folders holding anything else, and the folders (rr_moved) that hold
  // nothing but relocated folders, which are listed at their real place.
  std::unordered_set<uint32_t> relocation_parents, other_parents, relocation_only;

  void problem(const char* text) {
    if (!image->problem) image->problem = text;
  }

  // Reads the directory's data; false (and a problem noted) when it cannot.
  bool read_data(const pending_dir& dir, std::vector<unsigned char>& data) {
    if (dir.length > kMaxDirectory) {
      problem("a folder is larger than 10,444,800 bytes and was skipped");
      return false;
    }
    if (dir.length > budget) {
      problem("folders overlap and repeat; the repeated ones were skipped");
      return false;
    }
    budget -= dir.length;
    const uint32_t blocks = (dir.length + block_size - 1) / block_size;
    data.resize(size_t(blocks) * block_size);
    uint32_t done = 0;
    while (done < blocks) {
      // Consecutive blocks that lie side by side in the file are read at once.
      uint64_t first = iso_sector_position(image, uint64_t(dir.extent) + done);
      uint32_t run = 1;
      while (done + run < blocks && iso_sector_position(image, uint64_t(dir.extent) + done + run) ==
                                        first + uint64_t(run) * block_size)
        ++run;
      if (!iso_read_at(image, first, data.data() + size_t(done) * block_size,
                       size_t(run) * block_size)) {
        problem("a folder lies beyond the end of the image and was skipped");
        return false;
      }
      done += run;
    }
    data.resize(dir.length);
    return true;
  }

  // The data length of a relocated folder: its own "." record says it.
  bool relocated_length(uint32_t extent, uint32_t* length) {
    std::vector<unsigned char> block(block_size);
    if (!iso_read_at(image, iso_sector_position(image, extent), block.data(), block.size()) ||
        block[0] < 34)
      return false;
    return vfs_get_u32le(block.data(), block[0], 10, length) == 0;
  }

  // The listed name of a record: Rock Ridge's when it has one, else the
  // identifier's. Its length, or -1 when it does not fit.
  long record_name(const taken_record& t, const iso_rock_record& rock, wchar_t name[260]) {
    if (rock.has_name) {
      long n = pvx_name_from_native(rock.name.data(), rock.name.size(), name, 260);
      if (n < 0) return -1;
      name[n] = 0;
      return n;
    }
    return long(decode_identifier(t.r + 33, t.r[32], set->joliet, name));
  }

  // Adds one record (of a file joined from its extents, or of anything else)
  // as a child of dir. False when no memory is left.
  bool take(const pending_dir& dir, const taken_record& t, int32_t* previous,
            std::unordered_set<std::wstring>* names) {
    const unsigned char* r = t.r;
    iso_rock_record rock;
    if (set->rock) {
      bool sound =
          iso_rock_parse(image, block_size, t.first, t.first_length, set->susp_skip, &rock);
      if (sound && t.first != r && !rock.has_name && !rock.has_px)
        sound = iso_rock_parse(image, block_size, r, t.length, set->susp_skip, &rock);
      if (!sound) problem("a record's Rock Ridge entries are damaged; what could be read was used");
    }
    if (rock.relocated) {
      // Listed where its CL record is; the folder that held it is not shown
      // when that is all it holds.
      if (counting) relocation_parents.insert(dir.extent);
      return true;
    }
    if (counting) other_parents.insert(dir.extent);
    bool is_dir = r[25] & 2;
    uint32_t extent = 0, data_length = 0;
    vfs_get_u32le(r, t.length, 2, &extent);
    vfs_get_u32le(r, t.length, 10, &data_length);
    if (rock.has_child) {
      is_dir = true;
      extent = rock.child_sector;
      if (!relocated_length(extent, &data_length)) {
        problem("a relocated folder cannot be read and was skipped");
        return true;
      }
    }
    if (is_dir && relocation_only.count(extent)) return true;
    if (counting) {
      // At most one character per byte (two per UCS-2 one), plus the end.
      ++counted_entries;
      counted_chars += (rock.has_name ? rock.name.size() : set->joliet ? r[32] / 2u : r[32]) + 1;
      if (is_dir && visited.insert(extent).second) pending.push_back({extent, data_length, -1});
      return true;
    }
    wchar_t name[260];
    long length = record_name(t, rock, name);
    if (length < 0 || !vfs_component_is_safe(name, size_t(length))) {
      problem("a member name that could leave its folder was skipped");
      return true;
    }
    // Only Rock Ridge has links, through which a second entry of one name
    // could be written; plain names are not checked, to keep listing fast.
    if (set->rock && !names->insert(std::wstring(name, size_t(length))).second) {
      problem("a name listed twice in one folder was skipped the second time");
      return true;
    }
    if (is_dir && !visited.insert(extent).second) {
      problem("a folder refers back to a folder already listed and was skipped");
      return true;
    }
    uint32_t mode = 0;
    if (set->rock) {
      mode = rock.has_px     ? rock.mode
             : is_dir        ? kRockModeDir
             : rock.has_link ? kRockModeLink
                             : kRockModeFile;
      // The record decides between folder and file: it says where the data is.
      if (is_dir)
        mode = (mode & ~kRockTypeMask) | kRockTypeDir;
      else if ((mode & kRockTypeMask) == kRockTypeDir)
        mode = (mode & ~kRockTypeMask) | kRockTypeFile;
    }
    const bool is_link =
        set->rock && !is_dir && rock.has_link && (mode & kRockTypeMask) == kRockTypeLink;
    if (set->rock && !is_dir && !is_link && (mode & kRockTypeMask) == kRockTypeLink)
      mode = (mode & ~kRockTypeMask) | kRockTypeFile;  // a link without its target
    uint64_t stored = data_length;
    uint32_t piece_first = 0, piece_count = 0;
    if (!t.pieces.empty()) {
      stored = 0;
      for (const iso_piece& p : t.pieces) stored += p.length;
      try {
        piece_first = uint32_t(image->pieces.size());
        image->pieces.insert(image->pieces.end(), t.pieces.begin(), t.pieces.end());
      } catch (const std::bad_alloc&) {
        return false;
      }
      piece_count = uint32_t(t.pieces.size());
    }
    uint32_t link = 0;
    if (is_link) {
      if (image->links.size() + rock.link.size() + 1 > UINT32_MAX) return false;
      try {
        link = uint32_t(image->links.size()) + 1;
        image->links.append(rock.link);
        image->links.push_back(0);
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    int32_t index = iso_append_entry(image, name, size_t(length), dir.index);
    if (index < 0) return false;
    iso_entry& e = image->entries[size_t(index)];
    e.attrib = (is_dir ? uint32_t(VFS_ATTR_DIRECTORY) : 0u) |
               ((r[25] & 1) ? uint32_t(VFS_ATTR_HIDDEN) : 0u);
    e.sector = extent;
    e.block_size = block_size;
    e.time = rock.has_mtime ? rock.mtime : iso_date7_to_time(r + 18);
    e.atime = rock.has_atime ? rock.atime : e.time;
    e.ctime = rock.has_ctime ? rock.ctime : e.time;
    e.mode = mode;
    e.nlink = rock.has_px ? rock.nlink : 1;
    e.uid = rock.uid;
    e.gid = rock.gid;
    e.stored = is_dir || is_link ? 0 : stored;
    e.size = is_dir ? 0 : is_link ? rock.link.size() : stored;
    e.piece_first = piece_first;
    e.piece_count = piece_count;
    e.link = link;
    if (rock.has_zf && !is_dir && !is_link) {
      e.size = rock.zf_size;
      // zisofs (the "pz" method): zlib blocks of 32, 64 or 128 KiB behind
      // a header and a table of block positions.
      if (rock.zf_method[0] == 'p' && rock.zf_method[1] == 'z' && rock.zf_log2 >= 15 &&
          rock.zf_log2 <= 17 && rock.zf_header >= 4) {
        e.zisofs_log2 = rock.zf_log2;
        e.zisofs_header = uint16_t(rock.zf_header * 4);
      } else {
        e.zisofs_refused = 1;
      }
    }
    link_entry(dir.index, *previous, index);
    *previous = index;
    if (is_dir) pending.push_back({extent, data_length, index});
    return true;
  }

  // Adds the records of one directory as children of dir.index.
  bool read_directory(const pending_dir& dir) {
    std::vector<unsigned char> data;
    if (dir.extent == 0) return true;
    if (!read_data(dir, data)) return false;
    const size_t length = data.size();
    int32_t previous = -1;
    int records = 0;
    size_t pos = 0;
    std::unordered_set<std::wstring> names;
    // The extents so far of a file recorded in several.
    taken_record chain{};
    while (pos + 33 < length) {
      const unsigned char* r = data.data() + pos;
      if (r[0] == 0) {  // padding to the end of a sector
        ++pos;
        continue;
      }
      const size_t record = r[0];
      const size_t id_length = r[32];
      if (record < 33 + id_length || pos + record > length) {
        problem("a folder holds a damaged record; the rest of it was skipped");
        break;
      }
      pos += record;
      if (records++ < 2) continue;  // self and parent
      if (set->joliet ? id_length <= 1 : id_length == 0) continue;
      if (id_length == 1 && r[33] <= 1) continue;  // stray self or parent
      const bool is_dir = r[25] & 2;
      const bool more = !is_dir && (r[25] & 0x80);
      if (!chain.pieces.empty()) {
        // The next extent of a file carries the same identifier.
        const bool same =
            r[32] == chain.r[32] && memcmp(r + 33, chain.r + 33, r[32]) == 0 && !is_dir;
        if (!same) {
          problem("a file recorded in several extents lacks its last one and was skipped");
          chain = taken_record{};
        }
      }
      if (more || !chain.pieces.empty()) {
        uint32_t extent = 0, data_length = 0;
        vfs_get_u32le(r, record, 2, &extent);
        vfs_get_u32le(r, record, 10, &data_length);
        if (chain.pieces.empty()) chain.first = r, chain.first_length = record;
        // Every extent but the last fills whole blocks, or the pieces would
        // not join up.
        if (!chain.pieces.empty() && chain.pieces.back().length % block_size != 0) {
          problem("a file recorded in several extents has a gap and was skipped");
          chain = taken_record{};
          if (more) continue;
        } else {
          chain.pieces.push_back({extent, data_length});
        }
        chain.r = r, chain.length = record;
        if (more) continue;
      }
      taken_record t = chain.pieces.empty() ? taken_record{r, record, r, record, {}} : chain;
      chain = taken_record{};
      if (!take(dir, t, &previous, &names)) return false;
    }
    if (!chain.pieces.empty())
      problem("a file recorded in several extents lacks its last one and was skipped");
    return true;
  }

  void link_entry(int32_t parent, int32_t previous, int32_t index) {
    if (previous >= 0)
      image->entries[size_t(previous)].next_sibling = index;
    else if (parent >= 0)
      image->entries[size_t(parent)].first_child = index;
  }

  int32_t last_top_level() const {
    int32_t last = -1;
    for (int32_t i = image->entries.empty() ? -1 : 0; i >= 0;
         i = image->entries[size_t(i)].next_sibling)
      last = i;
    return last;
  }

  bool run(int with_boot_folder) {
    const unsigned char* d = set->descriptor;
    block_size = block_size_of(d);
    pending_dir root{root_extent_of(d), root_length_of(d), -1};
    visited.insert(root.extent);
    if (!read_directory(root)) return false;
    if (counting) {
      // The boot folder and its files, with names of fewer than 32 characters.
      counted_entries += set->boot_count() + 1;
      counted_chars += (set->boot_count() + 1) * 32;
    } else if (with_boot_folder && set->boot_count()) {
      iso_add_boot_images(image, set, last_top_level());
    }
    while (!pending.empty()) {
      pending_dir dir = pending.back();
      pending.pop_back();
      read_directory(dir);
    }
    if (counting)
      for (uint32_t extent : relocation_parents)
        if (!other_parents.count(extent)) relocation_only.insert(extent);
    return true;
  }
};

struct c_free {
  void operator()(void* p) const { free(p); }
};

}  // namespace

uint64_t iso_sector_position(const iso_image* image, uint64_t sector) {
  return image->header ? image->stride * sector + image->header
                       : image->stride * sector + image->start;
}

int iso_read_at(iso_image* image, uint64_t position, void* buffer, size_t count) {
  if (position > uint64_t(INT64_MAX)) return 0;
  if (image->io.seek(image->io.opaque, image->container, int64_t(position), SEEK_SET) != 0)
    return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    size_t got = image->io.read(image->io.opaque, image->container, out, count);
    if (got == 0) return 0;
    out += got;
    count -= got;
  }
  return 1;
}

int32_t iso_append_entry(iso_image* image, const wchar_t* name, size_t length, int32_t parent) {
  if (image->entries.size() >= size_t(INT32_MAX) ||
      image->names.size() + length + 1 > size_t(UINT32_MAX))
    return -1;
  try {
    const size_t at = image->names.size();
    image->names.insert(image->names.end(), name, name + length);
    image->names.push_back(0);
    iso_entry e{};
    e.parent = parent;
    e.first_child = e.next_sibling = -1;
    e.name = static_cast<uint32_t>(at);
    image->entries.push_back(e);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int32_t>(image->entries.size() - 1);
}

iso_image* iso_image_open(void* container, const vfs_io_callbacks* io, int prefer_joliet,
                          const char** error) {
  const char* why = nullptr;
  if (!error) error = &why;
  *error = "not an ISO 9660 image";
  if (!io || !io->read || !io->seek) return nullptr;
  std::unique_ptr<iso_image> image(new (std::nothrow) iso_image());
  if (!image) return nullptr;
  image->container = container;
  image->io = *io;
  image->stride = ISO_SECTOR;
  unsigned char first[ISO_SECTOR];
  uint64_t s = 0;
  if (!find_first_descriptor(image.get(), &s, first)) return nullptr;
  // The stride is the distance to the next descriptor: 2352 for raw sectors.
  uint64_t b = block_size_of(first);
  std::vector<unsigned char> ahead(10000);
  size_t got = 0;
  if (image->io.seek(image->io.opaque, container, int64_t(s + 32774), SEEK_SET) == 0) {
    while (got < ahead.size()) {
      size_t n =
          image->io.read(image->io.opaque, container, ahead.data() + got, ahead.size() - got);
      if (n == 0) break;
      got += n;
    }
  }
  uint64_t h = 0;
  if (got > 0) {
    if (const unsigned char* hit = find_cd001(ahead.data(), got)) b = (hit - ahead.data()) + 5;
    if (b == 0) {
      *error = "the image's logical block size is 0";
      return nullptr;
    }
    h = (s + 32768) % b;
    if (s + 32768 == h + 166 * b)
      h += 150 * b;  // a 150-sector lead-in in front of sector 0
    else if (h > 255)
      h = 0;
  }
  if (b == 0) {
    *error = "the image's logical block size is 0";
    return nullptr;
  }
  image->start = s;
  image->header = h;
  image->stride = static_cast<uint32_t>(b);
  // One descriptor set per session; each session ends where the next begins.
  uint64_t sector = 16;
  while (image->sessions.size() < kMaxSessions) {
    iso_descriptor_set set;
    if (!read_descriptor_set(image.get(), sector, prefer_joliet, &set)) break;
    iso_read_boot_catalog(image.get(), &set);
    const unsigned char* d = set.descriptor;
    image->label = descriptor_text(d + 40, 32, set.joliet, 16);
    const uint64_t next = uint64_t(set.first_sector) + space_size_of(d);
    image->sessions.push_back(std::move(set));
    if (next <= sector) break;
    sector = next;
  }
  if (image->sessions.empty()) {
    *error = "the image holds no readable volume descriptor";
    return nullptr;
  }
  *error = nullptr;
  return image.release();
}

void* iso_image_close(iso_image** image) {
  if (!image || !*image) return nullptr;
  void* container = (*image)->container;
  delete *image;
  *image = nullptr;
  return container;
}

int iso_load_listing(iso_image* image, int with_boot_folder) {
  if (image->listed) return image->listed > 0;
  image->listed = -1;
  // A later session's tree holds what earlier sessions added, changed and
  // removed, so the newest one that reads is listed.
  uint64_t container_size = vfs_io_size(image->container, &image->io);
  for (size_t i = image->sessions.size(); i-- > 0;) {
    image->entries.clear();
    image->names.clear();
    image->pieces.clear();
    image->links.clear();
    image->problem = nullptr;
    // Folders of a sound image never overlap, so they add up to less than
    // the image; more means records that point at the same data again.
    const uint64_t budget = std::max<uint64_t>(container_size, kMaxDirectory) * 2;
    listing_reader count{};
    count.image = image;
    count.set = &image->sessions[i];
    count.budget = budget;
    count.counting = true;
    if (count.run(with_boot_folder)) {
      image->problem = nullptr;
      try {
        image->entries.reserve(count.counted_entries);
        image->names.reserve(count.counted_chars);
      } catch (const std::bad_alloc&) {
        // the arrays then grow as they are filled
      }
    }
    listing_reader reader{};
    reader.image = image;
    reader.set = &image->sessions[i];
    reader.budget = budget;
    reader.relocation_only = std::move(count.relocation_only);
    if (reader.run(with_boot_folder)) {
      image->listed = 1;
      image->listed_session = i;
      return 1;
    }
  }
  image->entries.clear();
  image->names.clear();
  return 0;
}

const iso_entry* iso_entries(const iso_image* image, size_t* count) {
  *count = image->entries.size();
  return image->entries.data();
}

const wchar_t* iso_entry_name(const iso_image* image, const iso_entry* entry) {
  return image->names.data() + entry->name;
}

size_t iso_name_chars(const iso_image* image) { return image->names.size(); }

int32_t iso_find(iso_image* image, const wchar_t* path) {
  if (!iso_load_listing(image, 1) || image->entries.empty()) return -1;
  int32_t chain = 0, found = -1;
  const wchar_t* p = path;
  for (;;) {
    while (*p == L'/' || *p == L'\\') ++p;
    if (!*p) return found;
    const wchar_t* end = p;
    while (*end && *end != L'/' && *end != L'\\') ++end;
    const size_t n = size_t(end - p);
    if (found >= 0) {
      if (!(image->entries[size_t(found)].attrib & VFS_ATTR_DIRECTORY)) return -1;
      chain = image->entries[size_t(found)].first_child;
    }
    found = -1;
    for (int32_t i = chain; i >= 0; i = image->entries[size_t(i)].next_sibling) {
      const wchar_t* name = iso_entry_name(image, &image->entries[size_t(i)]);
      if (wcsncmp(name, p, n) == 0 && name[n] == 0) {
        found = i;
        break;
      }
    }
    if (found < 0) return -1;
    p = end;
  }
}

const char* iso_listing_problem(const iso_image* image) { return image->problem; }

int iso_image_rock_ridge(const iso_image* image) {
  return !image->sessions.empty() && image->sessions.back().rock;
}

const char* iso_entry_link(const iso_image* image, const iso_entry* entry) {
  return entry->link ? image->links.c_str() + (entry->link - 1) : nullptr;
}

const wchar_t* iso_volume_label(const iso_image* image) { return image->label.c_str(); }

uint64_t iso_image_size(const iso_image* image) {
  if (image->sessions.empty()) return 0;
  const unsigned char* d = image->sessions[0].descriptor;
  return uint64_t(block_size_of(d)) * space_size_of(d);
}

uint32_t iso_sector_stride(const iso_image* image) { return image->stride; }

uint64_t iso_header_offset(const iso_image* image) {
  return image->header ? image->header : image->start;
}

size_t iso_session_count(const iso_image* image) { return image->sessions.size(); }

const unsigned char* iso_session_descriptor(const iso_image* image, size_t session, int* joliet) {
  if (session >= image->sessions.size()) return nullptr;
  if (joliet) *joliet = image->sessions[session].joliet;
  return image->sessions[session].descriptor;
}

wchar_t** iso_image_info_text(iso_image* image) {
  if (image->sessions.empty()) return nullptr;
  iso_load_listing(image, 1);
  const iso_descriptor_set& set = image->sessions[0];
  const unsigned char* d = set.descriptor;
  std::vector<std::wstring> lines;
  int f[6];
  char digits[17];
  memcpy(digits, d + 813, 16);
  digits[16] = 0;
  if (sscanf(digits, "%4d%2d%2d%2d%2d%2d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) == 6) {
    struct tm t = {};
    t.tm_year = f[0] - 1900;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    t.tm_isdst = -1;
    wchar_t text[128];
    if (mktime(&t) != time_t(-1) && wcsftime(text, 128, L"%c", &t) > 0)
      lines.push_back(std::wstring(L"Created:\t") + text);
  }
  std::wstring creator = descriptor_text(d + 446, 128, set.joliet, 79);
  if (!creator.empty()) lines.push_back(L"Creator:\t" + creator);
  std::wstring application = descriptor_text(d + 574, 128, set.joliet, 79);
  if (!application.empty()) {
    lines.push_back(L"Application:\t" + application);
    lines.push_back(L"Block size:\t" + std::to_wstring(image->stride) + L" bytes");
  }
  wchar_t** out = static_cast<wchar_t**>(calloc(lines.size() + 1, sizeof(wchar_t*)));
  if (!out) return nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    out[i] = wcsdup(lines[i].c_str());
    if (!out[i]) {
      vfs_free_string_array(&out);
      return nullptr;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Member streams.

struct iso_file_state {
  iso_image* image;
  int32_t node;
  iso_entry entry;  // a copy: the listing may not be touched by a reader
  int failed;
  // zisofs: the compressed bytes of one block.
  std::vector<unsigned char> packed;
  vfs_blockdev device;
};

namespace {

// Reads stored bytes of a member's data at `offset`, extent by extent and
// block by block (blocks of raw images do not lie side by side).
bool read_stored(iso_file_state* f, uint64_t offset, unsigned char* out, size_t n) {
  const iso_entry& e = f->entry;
  const uint32_t bs = e.block_size;
  if (bs == 0 || offset > e.stored || n > e.stored - offset) return false;
  while (n > 0) {
    uint64_t sector = e.sector, within = offset, left = e.stored - offset;
    if (e.piece_count) {
      uint64_t at = offset;
      size_t i = e.piece_first;
      for (; i < size_t(e.piece_first) + e.piece_count && at >= f->image->pieces[i].length; ++i)
        at -= f->image->pieces[i].length;
      if (i >= size_t(e.piece_first) + e.piece_count) return false;
      sector = f->image->pieces[i].sector;
      within = at;
      left = f->image->pieces[i].length - at;
    }
    const uint64_t block = within / bs, skip = within % bs;
    size_t chunk = size_t(std::min<uint64_t>({uint64_t(n), bs - skip, left}));
    if (!iso_read_at(f->image, iso_sector_position(f->image, sector + block) + skip, out, chunk))
      return false;
    out += chunk;
    n -= chunk;
    offset += chunk;
  }
  return true;
}

uint32_t zisofs_pointer(const unsigned char* p) {
  uint32_t v = 0;
  vfs_get_u32le(p, 4, 0, &v);
  return v;
}

// One block of a zisofs file: the zlib stream between two entries of the
// block table, or zeros where they are equal.
bool read_zisofs_block(iso_file_state* f, uint64_t block, unsigned char* out, size_t want) {
  const iso_entry& e = f->entry;
  const uint64_t block_bytes = uint64_t(1) << e.zisofs_log2;
  unsigned char table[8];
  if (!read_stored(f, e.zisofs_header + block * 4, table, sizeof table)) return false;
  const uint32_t from = zisofs_pointer(table), to = zisofs_pointer(table + 4);
  if (to < from || to > e.stored || to - from > block_bytes * 2 + 1024) return false;
  if (to == from) {
    memset(out, 0, want);
    return true;
  }
  try {
    f->packed.resize(to - from);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!read_stored(f, from, f->packed.data(), f->packed.size())) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = f->packed.data();
  z.avail_in = uInt(f->packed.size());
  z.next_out = out;
  z.avail_out = uInt(want);
  const int r = inflate(&z, Z_FINISH);
  const bool whole = r == Z_STREAM_END && z.total_out == want;
  inflateEnd(&z);
  return whole;
}

size_t read_member_block(void* handle, int64_t block, void* buffer, size_t count) {
  iso_file_state* f = static_cast<iso_file_state*>(handle);
  const iso_entry& e = f->entry;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  const uint64_t start = uint64_t(block) * f->device.block_size;
  // The last block of a member may end with the image.
  const uint64_t wanted = f->device.size - start;
  const size_t need = wanted < count ? size_t(wanted) : count;
  bool ok;
  if (e.link) {
    memcpy(out, f->image->links.data() + (e.link - 1) + start, need);
    ok = true;
  } else if (e.zisofs_log2) {
    ok = read_zisofs_block(f, uint64_t(block), out, need);
  } else {
    ok = read_stored(f, start, out, need);
  }
  if (!ok) {
    f->failed = 1;
    return 0;
  }
  if (need < count) memset(out + need, 0, count - need);
  return count;
}

void* member_open(void* opaque, const wchar_t* name, uint32_t) {
  return iso_file_open(static_cast<iso_image*>(opaque), name);
}

size_t member_read(void*, void* stream, void* buffer, size_t count) {
  iso_file_state* f = static_cast<iso_file_state*>(stream);
  return vfs_blockdev_read(f, &f->device, buffer, count);
}

size_t member_write(void*, void*, const void*, size_t) { return 0; }

int64_t member_tell(void*, void* stream) {
  return int64_t(static_cast<iso_file_state*>(stream)->device.position);
}

int member_seek(void*, void* stream, int64_t offset, int origin) {
  iso_file_state* f = static_cast<iso_file_state*>(stream);
  return vfs_seek_compute(offset, origin, &f->device.position, f->device.size);
}

int member_close(void*, void* stream) {
  iso_file_state* f = static_cast<iso_file_state*>(stream);
  if (!f) return 0;
  vfs_blockdev_free(&f->device);
  delete f;
  return 0;
}

int member_error(void*, void* stream) { return static_cast<iso_file_state*>(stream)->failed; }

}  // namespace

iso_file_state* iso_file_open_entry(iso_image* image, int32_t index, const char** why) {
  const char* reason = nullptr;
  if (!why) why = &reason;
  *why = "no such member";
  if (index < 0 || size_t(index) >= image->entries.size()) return nullptr;
  const iso_entry& e = image->entries[size_t(index)];
  *why = "a folder has no data";
  if ((e.attrib & VFS_ATTR_DIRECTORY) || e.block_size == 0) return nullptr;
  const uint32_t type = e.mode & 0170000;
  if (e.mode && type != 0100000 && type != 0120000) {
    *why = "a device, FIFO or socket of the image has no data to copy";
    return nullptr;
  }
  if (e.zisofs_refused) {
    *why = "the file is compressed in a form other than zisofs version 1 and cannot be expanded";
    return nullptr;
  }
  std::unique_ptr<iso_file_state> f(new (std::nothrow) iso_file_state());
  if (!f) return nullptr;
  f->image = image;
  f->node = index;
  f->entry = e;
  const uint64_t block = e.zisofs_log2 ? uint64_t(1) << e.zisofs_log2 : e.block_size;
  if (vfs_blockdev_init(&f->device, e.size, block, nullptr, read_member_block, nullptr) != 0)
    return nullptr;
  *why = nullptr;
  return f.release();
}

iso_file_state* iso_file_open(iso_image* image, const wchar_t* path) {
  return iso_file_open_entry(image, iso_find(image, path));
}

void iso_file_callbacks_init(iso_image* image, vfs_io_callbacks* table) {
  table->open = member_open;
  table->read = member_read;
  table->write = member_write;
  table->tell = member_tell;
  table->seek = member_seek;
  table->close = member_close;
  table->error = member_error;
  table->opaque = image;
}
