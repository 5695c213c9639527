// Reading tar archives: headers of every common dialect, checked one by one.
#include <algorithm>
#include <cstring>
#include <memory>

#include "archive/archive_readcache.h"
#include "archive/tar_archive.h"
#include "platform/fsname.h"

namespace {

constexpr size_t kBlock = 512;
// Long names and pax records are read whole; larger ones are damage.
constexpr uint64_t kMaxRecord = 1 << 20;
// A sparse file's map is held whole while the file is read: a larger one
// (a file of more than a million regions) is taken for damage.
constexpr size_t kMaxRegions = 1 << 20;

uint64_t round_up(uint64_t n) { return (n + kBlock - 1) / kBlock * kBlock; }

bool all_zero(const unsigned char* block) {
  for (size_t i = 0; i < kBlock; ++i)
    if (block[i]) return false;
  return true;
}

// A NUL-terminated field of at most length bytes.
std::string field_text(const unsigned char* field, size_t length) {
  size_t n = 0;
  while (n < length && field[n]) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace

bool tar_checksum_ok(const unsigned char header[512]) {
  uint64_t stored;
  if (!tar_parse_number(header + 148, 8, &stored)) return false;
  // Every header is summed: the loop has no branch, so the compiler sums
  // many bytes at once. The signed sum (old writers) is the unsigned one
  // less 256 for each byte over 127; the checksum field counts as blanks.
  uint32_t unsigned_sum = 0, high = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    unsigned_sum += header[i];
    high += header[i] >> 7;
  }
  for (size_t i = 148; i < 156; ++i) {
    unsigned_sum -= header[i];
    high -= header[i] >> 7;
  }
  unsigned_sum += 8 * ' ';
  const int64_t signed_sum = static_cast<int64_t>(unsigned_sum) - 256 * static_cast<int64_t>(high);
  return stored == unsigned_sum || static_cast<int64_t>(stored) == signed_sum;
}

bool tar_parse_number(const unsigned char* field, size_t length, uint64_t* value) {
  if (length == 0) return false;
  if (field[0] & 0x80) {
    // Base-256, big-endian; a negative value (0xFF first) is no size or time
    // of ours.
    if (field[0] == 0xFF) return false;
    uint64_t v = field[0] & 0x7F;
    for (size_t i = 1; i < length; ++i) {
      if (v >> 56) return false;
      v = v << 8 | field[i];
    }
    *value = v;
    return true;
  }
  size_t i = 0;
  while (i < length && (field[i] == ' ' || field[i] == 0)) ++i;
  uint64_t v = 0;
  bool digits = false;
  for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (v >> 60) return false;
    v = v * 8 + (field[i] - '0');
    digits = true;
  }
  for (; i < length; ++i)
    if (field[i] != ' ' && field[i] != 0) return false;
  // An empty field reads as 0, as the writers that leave fields blank mean.
  *value = digits ? v : 0;
  return true;
}

struct tar_reader {
  tar_reader(const vfs_io_callbacks* table, void* stream) : cache(table, stream) {}
  archive_readcache cache;
  std::wstring error;
  uint64_t next = 0;  // offset of the next header
  bool ended = false;
  bool failed = false;  // the listing ended on damage
  // pax 'g' records stay in force for the rest of the archive.
  std::string global_path, global_link;
  bool global_size = false, global_mtime = false;
  uint64_t global_size_value = 0;
  int64_t global_mtime_value = 0;
};

namespace {

int damaged(tar_reader* r, const std::wstring& what, uint64_t offset) {
  r->error = what + L" at offset " + std::to_wstring(offset);
  r->ended = true;
  r->failed = true;
  return -1;
}

// What extended records (pax 'x'/'g', GNU 'L'/'K') say about the next member.
struct pending {
  std::string path, link;
  bool has_path = false, has_link = false;
  bool has_size = false, has_mtime = false, has_uid = false, has_gid = false;
  uint64_t size = 0, uid = 0, gid = 0;
  int64_t mtime = 0;
  bool bad_path = false;
  // GNU tar's pax forms of a sparse file: 0.0 gives the map as pairs of
  // offset and numbytes records, 0.1 as one list, 1.0 at the head of the
  // data; 0.1 and 1.0 keep the real name apart from a made-up one.
  bool sparse = false;
  bool sparse_bad = false;  // a sparse record that cannot be read
  bool map_in_data = false;
  bool has_real_size = false, has_numblocks = false, has_offset = false;
  bool has_sparse_name = false;
  uint64_t real_size = 0, numblocks = 0, offset = 0;
  std::string sparse_name;
  std::vector<tar_region> map;
};

bool parse_decimal(const std::string& text, uint64_t* value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || v > (UINT64_MAX - 9) / 10) return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// A pax time: seconds, optionally signed and with a fraction (dropped).
bool parse_time(const std::string& text, int64_t* value) {
  std::string whole = text.substr(0, text.find('.'));
  bool negative = !whole.empty() && whole[0] == '-';
  uint64_t v;
  if (!parse_decimal(negative ? whole.substr(1) : whole, &v) ||
      v > static_cast<uint64_t>(INT64_MAX))
    return false;
  *value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

bool add_region(std::vector<tar_region>* map, uint64_t offset, uint64_t length) {
  if (map->size() >= kMaxRegions) return false;
  map->push_back({offset, length, 0});
  return true;
}

// One GNU.sparse record of a pax header (the key without its prefix).
void parse_sparse_record(const std::string& key, const std::string& value, pending* p) {
  p->sparse = true;
  bool ok = true;
  if (key == "size" || key == "realsize") {
    ok = p->has_real_size = parse_decimal(value, &p->real_size);
  } else if (key == "numblocks") {
    ok = p->has_numblocks = parse_decimal(value, &p->numblocks);
  } else if (key == "offset") {
    ok = !p->has_offset && parse_decimal(value, &p->offset);
    p->has_offset = true;
  } else if (key == "numbytes") {
    uint64_t length;
    ok = p->has_offset && parse_decimal(value, &length) && add_region(&p->map, p->offset, length);
    p->has_offset = false;
  } else if (key == "map") {
    // "offset,length,offset,length,..."
    std::vector<uint64_t> numbers;
    for (size_t at = 0; ok && at <= value.size();) {
      size_t comma = std::min(value.find(',', at), value.size());
      uint64_t n;
      ok = parse_decimal(value.substr(at, comma - at), &n) && numbers.size() < 2 * kMaxRegions;
      if (ok) numbers.push_back(n);
      at = comma + 1;
    }
    ok = ok && numbers.size() % 2 == 0;
    for (size_t i = 0; ok && i < numbers.size(); i += 2)
      ok = add_region(&p->map, numbers[i], numbers[i + 1]);
  } else if (key == "name") {
    p->sparse_name = value, p->has_sparse_name = true;
    if (value.find('\0') != std::string::npos) p->bad_path = true;
  } else if (key == "major") {
    p->map_in_data = value == "1";
    ok = p->map_in_data;  // no other form is known
  }
  if (!ok) p->sparse_bad = true;
}

// Records "length key=value\n"; false when they are malformed.
bool parse_pax(const std::string& data, pending* p, tar_reader* global) {
  size_t at = 0;
  while (at < data.size()) {
    if (data[at] == 0) break;  // padding some writers leave
    size_t space = data.find(' ', at);
    if (space == std::string::npos) return false;
    uint64_t length;
    if (!parse_decimal(data.substr(at, space - at), &length) || length < space - at + 3 ||
        length > data.size() - at || data[at + length - 1] != '\n')
      return false;
    std::string record = data.substr(space + 1, at + length - space - 2);
    at += length;
    size_t equals = record.find('=');
    if (equals == std::string::npos) return false;
    std::string key = record.substr(0, equals), value = record.substr(equals + 1);
    if (key == "path") {
      if (global) global->global_path = value;
      p->path = value, p->has_path = true;
      if (value.find('\0') != std::string::npos) p->bad_path = true;
    } else if (key == "linkpath") {
      if (global) global->global_link = value;
      p->link = value, p->has_link = true;
    } else if (key == "size") {
      if (!parse_decimal(value, &p->size)) return false;
      p->has_size = true;
      if (global) global->global_size = true, global->global_size_value = p->size;
    } else if (key == "mtime") {
      if (!parse_time(value, &p->mtime)) return false;
      p->has_mtime = true;
      if (global) global->global_mtime = true, global->global_mtime_value = p->mtime;
    } else if (key == "uid") {
      p->has_uid = parse_decimal(value, &p->uid);
    } else if (key == "gid") {
      p->has_gid = parse_decimal(value, &p->gid);
    } else if (key.compare(0, 11, "GNU.sparse.") == 0 && !global) {
      parse_sparse_record(key.substr(11), value, p);
    }
  }
  return true;
}

// Reads an extended record's data whole.
bool read_record(tar_reader* r, uint64_t offset, uint64_t size, std::string* out) {
  if (size > kMaxRecord) return false;
  out->assign(static_cast<size_t>(size), '\0');
  return size == 0 || r->cache.read_at(offset, out->data(), out->size());
}

// The old GNU form of a sparse file (typeflag 'S'): four regions in the
// header, more in extension blocks of 21 that follow it while the last byte
// read says so; the real size is in the header. *data moves past the
// extension blocks. Null, or what is wrong.
const wchar_t* old_gnu_map(tar_reader* r, const unsigned char* header, uint64_t* data,
                           std::vector<tar_region>* map, uint64_t* real_size) {
  auto take = [map](const unsigned char* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* entry = entries + 24 * i;
      if (entry[0] == 0) break;  // the unused entries are empty
      uint64_t offset, length;
      if (!tar_parse_number(entry, 12, &offset) || !tar_parse_number(entry + 12, 12, &length) ||
          !add_region(map, offset, length))
        return false;
    }
    return true;
  };
  if (!tar_parse_number(header + 483, 12, real_size) || !take(header + 386, 4))
    return L"damaged sparse map";
  for (bool extended = header[482] != 0; extended; *data += kBlock) {
    unsigned char block[kBlock];
    if (!r->cache.read_at(*data, block, kBlock)) return L"archive ends inside a sparse map";
    if (!take(block, 21)) return L"damaged sparse map";
    extended = block[504] != 0;
  }
  return nullptr;
}

// The 1.0 form: decimal numbers, one a line, at the head of the member's
// data (of `size` bytes): the count of regions, then each one's offset and
// length; the map fills whole blocks. *map_bytes gets their length.
const wchar_t* data_map(tar_reader* r, uint64_t data, uint64_t size, std::vector<tar_region>* map,
                        uint64_t* map_bytes) {
  char block[kBlock];
  uint64_t read = 0;  // bytes of map blocks read
  size_t at = kBlock;
  bool ended = false;
  auto number = [&](uint64_t* value) {
    uint64_t v = 0;
    size_t digits = 0;
    for (;;) {
      if (at == kBlock) {
        // The map may not run past the member's data, nor the archive end.
        if (read >= size) return false;
        if (!r->cache.read_at(data + read, block, kBlock)) {
          ended = true;
          return false;
        }
        read += kBlock;
        at = 0;
      }
      const char c = block[at++];
      if (c == '\n') break;
      if (c < '0' || c > '9' || v > (UINT64_MAX - 9) / 10) return false;
      v = v * 10 + (c - '0');
      ++digits;
    }
    *value = v;
    return digits > 0;
  };
  uint64_t count, offset, length;
  if (!number(&count)) return ended ? L"archive ends inside a sparse map" : L"damaged sparse map";
  for (uint64_t i = 0; i < count; ++i) {
    if (!number(&offset) || !number(&length) || !add_region(map, offset, length))
      return ended ? L"archive ends inside a sparse map" : L"damaged sparse map";
  }
  *map_bytes = read;
  return read <= size ? nullptr : L"damaged sparse map";
}

// Checks a map against the file's size and the bytes stored, drops empty
// regions and notes where each one is stored: false when regions overlap,
// go back, leave the file or do not add up to the bytes stored.
bool settle_map(std::vector<tar_region>* map, uint64_t real_size, uint64_t stored) {
  uint64_t end = 0, at = 0;
  size_t kept = 0;
  for (const tar_region& region : *map) {
    if (region.offset < end || region.length > real_size ||
        region.offset > real_size - region.length)
      return false;
    end = region.offset + region.length;
    if (region.length == 0) continue;
    (*map)[kept++] = {region.offset, region.length, at};
    at += region.length;  // no more than end: the regions do not overlap
  }
  map->resize(kept);
  return at == stored;
}

// Reads the member whose (first extended or own) header is at r->next.
int read_member(tar_reader* r, tar_member* out) {
  if (r->ended) return r->failed ? -1 : 1;
  pending p;
  if (!r->global_path.empty()) p.path = r->global_path, p.has_path = true;
  if (!r->global_link.empty()) p.link = r->global_link, p.has_link = true;
  if (r->global_size) p.has_size = true, p.size = r->global_size_value;
  if (r->global_mtime) p.has_mtime = true, p.mtime = r->global_mtime_value;
  const int64_t archive_size = r->cache.size();
  const uint64_t start = r->next;
  for (;;) {
    const uint64_t at = r->next;
    unsigned char header[kBlock];
    r->cache.seek(static_cast<int64_t>(at), 0);
    size_t got = r->cache.read(header, kBlock);
    if (r->cache.error()) return damaged(r, L"read error", at);
    if (got == 0) {
      // The end blocks are missing; the members before are whole.
      r->ended = true;
      return 1;
    }
    if (got < kBlock) return damaged(r, L"archive ends inside a header", at);
    if (all_zero(header)) {
      r->ended = true;
      return 1;
    }
    if (!tar_checksum_ok(header)) return damaged(r, L"damaged header", at);
    uint64_t size;
    if (!tar_parse_number(header + 124, 12, &size)) return damaged(r, L"damaged size field", at);
    const char type = static_cast<char>(header[156]);
    const uint64_t data = at + kBlock;

    if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
      std::string record;
      if (!read_record(r, data, size, &record)) return damaged(r, L"damaged extended header", at);
      if (type == 'L' || type == 'K') {
        std::string text = record.substr(0, record.find('\0'));
        if (type == 'L')
          p.path = text, p.has_path = true;
        else
          p.link = text, p.has_link = true;
      } else if (!parse_pax(record, &p, type == 'g' ? r : nullptr)) {
        return damaged(r, L"damaged extended header", at);
      }
      r->next = data + round_up(size);
      continue;
    }
    if (type == 'V') {  // a volume label names no member
      r->next = data + round_up(size);
      continue;
    }

    tar_member m;
    const bool posix = std::memcmp(header + 257, "ustar\0", 6) == 0;
    std::string name = field_text(header, 100);
    if (posix) {
      std::string prefix = field_text(header + 345, 155);
      if (!prefix.empty()) name = prefix + "/" + name;
    }
    m.name_ok = !p.bad_path;
    m.name = p.has_sparse_name ? std::move(p.sparse_name)
             : p.has_path      ? std::move(p.path)
                               : std::move(name);
    m.link = p.has_link ? std::move(p.link) : field_text(header + 157, 100);
    uint64_t mode = 0, uid = 0, gid = 0, mtime = 0;
    tar_parse_number(header + 100, 8, &mode);
    tar_parse_number(header + 108, 8, &uid);
    tar_parse_number(header + 116, 8, &gid);
    tar_parse_number(header + 136, 12, &mtime);
    m.mode = static_cast<uint32_t>(mode & 07777);
    m.uid = static_cast<uint32_t>(p.has_uid ? p.uid : uid);
    m.gid = static_cast<uint32_t>(p.has_gid ? p.gid : gid);
    m.mtime = p.has_mtime ? p.mtime : static_cast<int64_t>(mtime);
    if (p.has_size) size = p.size;
    switch (type) {
      case '\0':
      case '7':
      case 'S': m.type = TAR_FILE; break;
      case 'D':  // a GNU dump folder: its data lists names, not files
        m.type = TAR_DIRECTORY;
        break;
      default: m.type = type;
    }
    // Old writers mark folders by the trailing slash alone.
    if (m.type == TAR_FILE && !m.name.empty() && m.name.back() == '/') m.type = TAR_DIRECTORY;
    m.header_offset = start;
    // Where the data is, and how much of it is stored (a sparse file's
    // regions, or for the 1.0 form its map and regions).
    uint64_t first = data, stored = type == TAR_DIRECTORY ? 0 : size;
    uint64_t end = data + round_up(stored);
    m.size = m.type == TAR_FILE ? size : 0;
    m.sparse = m.type == TAR_FILE && (type == 'S' || p.sparse);
    if (m.sparse) {
      const wchar_t* problem = nullptr;
      uint64_t real_size = 0;
      if (type == 'S') {
        problem = old_gnu_map(r, header, &first, &m.map, &real_size);
        end = first + round_up(stored);
      } else if (p.sparse_bad || p.has_offset || !p.has_real_size) {
        problem = L"damaged sparse map";
      } else {
        real_size = p.real_size;
        if (p.map_in_data) {
          uint64_t map_bytes = 0;
          problem = data_map(r, data, size, &m.map, &map_bytes);
          first += map_bytes;
          stored -= problem ? 0 : map_bytes;
        } else {
          m.map = std::move(p.map);
          if (p.has_numblocks && p.numblocks != m.map.size()) problem = L"damaged sparse map";
        }
      }
      if (!problem && !settle_map(&m.map, real_size, stored)) problem = L"damaged sparse map";
      if (problem)
        return damaged(
            r, std::wstring(problem) + L" of member " + pvx_name_from_native(m.name.c_str()), at);
      m.size = real_size;
    }
    m.data_offset = first;
    r->next = end;
    if (archive_size >= 0 && first + stored > static_cast<uint64_t>(archive_size)) {
      *out = m;
      damaged(r, L"archive ends inside member " + pvx_name_from_native(m.name.c_str()), at);
      return 0;  // listed; reading it fails, and the listing ends here
    }
    *out = std::move(m);
    return 0;
  }
}

}  // namespace

tar_reader* tar_reader_open(const vfs_io_callbacks* table, void* stream) {
  std::unique_ptr<tar_reader> r(new (std::nothrow) tar_reader(table, stream));
  if (!r) return nullptr;
  unsigned char header[kBlock];
  if (!r->cache.read_at(0, header, kBlock) || all_zero(header) || !tar_checksum_ok(header))
    return nullptr;
  uint64_t size;
  if (!tar_parse_number(header + 124, 12, &size)) return nullptr;
  return r.release();
}

void tar_reader_close(tar_reader** reader) {
  if (!reader || !*reader) return;
  delete *reader;
  *reader = nullptr;
}

int tar_reader_first(tar_reader* r, tar_member* out) {
  r->next = 0;
  r->ended = false;
  r->failed = false;
  r->error.clear();
  r->global_path.clear();
  r->global_link.clear();
  r->global_size = r->global_mtime = false;
  return read_member(r, out);
}

int tar_reader_next(tar_reader* r, tar_member* out) { return read_member(r, out); }

int64_t tar_reader_read(tar_reader* r, const tar_member& m, uint64_t position, void* buffer,
                        size_t count) {
  if (position >= m.size) return 0;
  if (count > m.size - position) count = static_cast<size_t>(m.size - position);
  uint64_t from = m.data_offset + position;
  if (m.sparse) {
    // The last region that starts at or before the position holds it, or
    // the position is in the hole after that region.
    auto after = std::upper_bound(m.map.begin(), m.map.end(), position,
                                  [](uint64_t p, const tar_region& g) { return p < g.offset; });
    if (after != m.map.begin() && position - (after - 1)->offset < (after - 1)->length) {
      const tar_region& region = *(after - 1);
      count =
          static_cast<size_t>(std::min<uint64_t>(count, region.offset + region.length - position));
      from = m.data_offset + region.stored + (position - region.offset);
    } else {
      const uint64_t hole_end = after == m.map.end() ? m.size : after->offset;
      count = static_cast<size_t>(std::min<uint64_t>(count, hole_end - position));
      std::memset(buffer, 0, count);
      return static_cast<int64_t>(count);
    }
  }
  r->cache.seek(static_cast<int64_t>(from), 0);
  size_t got = r->cache.read(buffer, count);
  if (got < count) {
    // The listing's own words, when it stopped at this member, say more.
    if (!r->failed) r->error = r->cache.error() ? L"read error" : L"archive ends inside a member";
    return -1;
  }
  return static_cast<int64_t>(got);
}

int tar_reader_member_at(tar_reader* r, uint64_t header_offset, tar_member* out) {
  // The offset is that of the member's first extended record, so its long
  // name and pax fields are read again with it.
  const uint64_t next = r->next;
  const bool ended = r->ended, failed = r->failed;
  r->next = header_offset;
  r->ended = false;
  r->failed = false;
  const int result = read_member(r, out) == 0 && !r->failed ? 0 : -1;
  r->next = next;
  r->ended = ended;
  r->failed = failed;
  return result;
}

const std::wstring& tar_reader_error(const tar_reader* r) { return r->error; }
