// Rock Ridge: the POSIX names, modes, times, links and folder relocations
// that images made on Linux and other Unix systems keep in the system use
// areas of their directory records (the system use sharing protocol), with
// continuation areas elsewhere in the image.
#include <algorithm>

#include "archive/iso_internal.h"
#include "filesystem/vfs_bytes.h"

namespace {

// A record's continuation areas, at most: a sound record needs one or two.
constexpr int kRockMaxContinuations = 32;
// Bytes of one continuation area, at most (one logical block in practice).
constexpr uint32_t kRockMaxContinuationLength = 65536;
// A name or link target longer than this is damage: the host refuses such
// paths anyway.
constexpr size_t kRockMaxText = 4096;

uint32_t rock_le32(const unsigned char* p) {
  uint32_t v = 0;
  vfs_get_u32le(p, 4, 0, &v);
  return v;
}

// The system use area of a directory record: behind the file identifier and
// its padding byte.
size_t rock_area_start(const unsigned char* record, size_t length) {
  if (length < 34) return length;
  const size_t id_length = record[32];
  size_t start = 33 + id_length + ((id_length & 1) ? 0 : 1);
  return start < length ? start : length;
}

// A 17-byte date of the long form: "YYYYMMDDHHMMSScc" and an offset from UTC
// in 15-minute units.
vfs_time rock_long_date_to_time(const unsigned char* p) {
  int f[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  const unsigned char* d = p;
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++d) {
      if (*d < '0' || *d > '9') return 0;
      f[i] = f[i] * 10 + (*d - '0');
    }
  }
  if (f[0] < 1900 || f[0] > 2155) return 0;
  unsigned char seven[7] = {static_cast<unsigned char>(f[0] - 1900),
                            static_cast<unsigned char>(f[1]),
                            static_cast<unsigned char>(f[2]),
                            static_cast<unsigned char>(f[3]),
                            static_cast<unsigned char>(f[4]),
                            static_cast<unsigned char>(f[5]),
                            p[16]};
  return iso_date7_to_time(seven);
}

struct rock_parser {
  iso_image* image;
  iso_rock_record* out;
  bool link_continues = false;  // the last SL component goes on in the next
  bool link_separator = false;  // a '/' comes before the next component
  bool damaged = false;
  // The continuation area named by the last CE entry of an area.
  bool has_next = false;
  uint32_t next_sector = 0, next_offset = 0, next_length = 0;

  void append_link(const unsigned char* text, size_t n) {
    if (out->link.size() + n > kRockMaxText) {
      damaged = true;
      return;
    }
    out->link.append(reinterpret_cast<const char*>(text), n);
  }

  void symbolic_link(const unsigned char* p, size_t len) {
    out->has_link = true;
    size_t at = 5;
    while (at + 2 <= len) {
      const unsigned flags = p[at];
      const size_t n = p[at + 1];
      if (at + 2 + n > len) {
        damaged = true;
        return;
      }
      const unsigned char* text = p + at + 2;
      if (flags & 0x08) {  // the root: the path is absolute
        out->link.clear();
        append_link(reinterpret_cast<const unsigned char*>("/"), 1);
        link_separator = false;
      } else {
        if (link_separator) append_link(reinterpret_cast<const unsigned char*>("/"), 1);
        if (flags & 0x02)
          append_link(reinterpret_cast<const unsigned char*>("."), 1);
        else if (flags & 0x04)
          append_link(reinterpret_cast<const unsigned char*>(".."), 2);
        else
          append_link(text, n);
        // A component marked to continue is completed by the next one.
        link_separator = !(flags & 0x01);
      }
      at += 2 + n;
    }
  }

  void times(const unsigned char* p, size_t len) {
    const unsigned flags = p[4];
    const size_t width = (flags & 0x80) ? 17 : 7;
    size_t at = 5;
    // Creation, modification, access, attribute change; later kinds unused.
    for (int bit = 0; bit < 4; ++bit) {
      if (!(flags & (1u << bit))) continue;
      if (at + width > len) {
        damaged = true;
        return;
      }
      const vfs_time t = width == 17 ? rock_long_date_to_time(p + at) : iso_date7_to_time(p + at);
      at += width;
      if (bit == 1) out->has_mtime = true, out->mtime = t;
      if (bit == 2) out->has_atime = true, out->atime = t;
      // The attribute change time where there is one, else the creation time.
      if (bit == 3 || (bit == 0 && !out->has_ctime)) out->has_ctime = true, out->ctime = t;
    }
  }

  // One area's entries; false at a terminator (ST).
  bool area(const unsigned char* p, size_t length) {
    size_t at = 0;
    while (at + 4 <= length) {
      const unsigned char* e = p + at;
      const size_t len = e[2];
      if (len < 4 || at + len > length) {
        // Padding of a record ends the area; anything else is damage.
        if (e[0] != 0) damaged = true;
        return true;
      }
      const char a = char(e[0]), b = char(e[1]);
      if (a == 'S' && b == 'T') return false;
      if (a == 'C' && b == 'E' && len >= 28) {
        has_next = true;
        next_sector = rock_le32(e + 4);
        next_offset = rock_le32(e + 12);
        next_length = rock_le32(e + 20);
      } else if (a == 'N' && b == 'M' && len >= 5) {
        // "." and ".." names (flags 2 and 4) are the folder's own records.
        if (!(e[4] & 0x06)) {
          if (out->name.size() + (len - 5) > kRockMaxText) {
            damaged = true;
          } else {
            out->name.append(reinterpret_cast<const char*>(e + 5), len - 5);
            out->has_name = true;
          }
        }
      } else if (a == 'P' && b == 'X' && len >= 36) {
        out->has_px = true;
        out->mode = rock_le32(e + 4);
        out->nlink = rock_le32(e + 12);
        out->uid = rock_le32(e + 20);
        out->gid = rock_le32(e + 28);
      } else if (a == 'T' && b == 'F' && len >= 5) {
        times(e, len);
      } else if (a == 'S' && b == 'L' && len >= 5) {
        symbolic_link(e, len);
      } else if (a == 'R' && b == 'E') {
        out->relocated = true;
      } else if (a == 'C' && b == 'L' && len >= 12) {
        out->has_child = true;
        out->child_sector = rock_le32(e + 4);
      } else if (a == 'Z' && b == 'F' && len >= 16) {
        out->has_zf = true;
        out->zf_method[0] = char(e[4]);
        out->zf_method[1] = char(e[5]);
        out->zf_header = e[6];
        out->zf_log2 = e[7];
        out->zf_size = rock_le32(e + 8);
      }
      at += len;
    }
    return true;
  }
};

}  // namespace

bool iso_rock_detect(const unsigned char* record, size_t length, uint8_t* skip) {
  const size_t start = rock_area_start(record, length);
  const unsigned char* e = record + start;
  if (start + 7 > length || e[0] != 'S' || e[1] != 'P' || e[2] < 7 || e[4] != 0xBE || e[5] != 0xEF)
    return false;
  *skip = e[6];
  return true;
}

bool iso_rock_parse(iso_image* image, uint32_t block, const unsigned char* record, size_t length,
                    uint8_t skip, iso_rock_record* out) {
  rock_parser p{image, out};
  size_t start = rock_area_start(record, length) + skip;
  bool more = start < length ? p.area(record + start, length - start) : true;
  std::vector<unsigned char> area;
  for (int hops = 0; more && p.has_next; ++hops) {
    p.has_next = false;
    if (hops >= kRockMaxContinuations || p.next_length > kRockMaxContinuationLength || block == 0) {
      p.damaged = true;
      break;
    }
    // The area may run over block boundaries: read block by block, since
    // consecutive blocks need not lie side by side in the file.
    area.resize(p.next_length);
    uint64_t sector = uint64_t(p.next_sector) + p.next_offset / block;
    uint32_t offset = p.next_offset % block, done = 0;
    while (done < p.next_length) {
      const uint32_t n = std::min(p.next_length - done, block - offset);
      if (!iso_read_at(image, iso_sector_position(image, sector) + offset, area.data() + done, n)) {
        p.damaged = true;
        return false;
      }
      done += n;
      offset = 0;
      ++sector;
    }
    more = p.area(area.data(), area.size());
  }
  return !p.damaged;
}
