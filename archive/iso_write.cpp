// Writing ISO 9660 images in one front-to-back pass: every name and position
// is worked out first, what the format cannot hold is refused before the
// first byte goes out, then descriptors, path tables, directories and file
// data follow in order.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <memory>

#include "archive/archive_util.h"
#include "archive/iso_internal.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_path.h"

namespace {

// Joliet names longer than this make records that other readers refuse.
constexpr size_t kJolietMax = 103;
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;
constexpr size_t kOutputBuffer = 1 << 20;

bool is_dir(const iso_source_node& n) { return n.attrib & VFS_ATTR_DIRECTORY; }

// Case-insensitive name order with names beginning with '_' after all others.
bool name_before(const wchar_t* a, const wchar_t* b) {
  const bool ua = a[0] == L'_', ub = b[0] == L'_';
  if (ua != ub) return ub;
  if (ua) ++a, ++b;
  return wcscasecmp(a, b) < 0;
}

// Turns wide characters, which may hold a full code point, into UTF-16. U+1F600 becomes F600 after
// the subtraction, and then the pair D83D DE00. Values above 10FFFF have no UTF-16 form and turn
// into '_'.
std::u16string to_utf16(const wchar_t* s) {
  std::u16string out;
  for (; *s; ++s) {
    uint32_t c = uint32_t(*s);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(c > 0xFFFF ? u'_' : char16_t(c));
    }
  }
  return out;
}

// The Joliet form of a long name: characters Joliet forbids become '_', and a
// name over 103 units is cut in its base, keeping a short extension.
std::u16string joliet_name(const wchar_t* name) {
  std::u16string n = to_utf16(name);
  for (char16_t& c : n)
    if (c < 0x20 || c == u'*' || c == u'/' || c == u':' || c == u';' || c == u'?' || c == u'\\')
      c = u'_';
  if (n.size() <= kJolietMax) return n;
  // The extension counts its dot and is kept only up to 16 units; a name whose last dot comes
  // first is treated as having none. With a 110-unit name ending in ".jpeg", keep is 103 - 5 = 98,
  // so the result is 103 units again.
  size_t dot = n.rfind(u'.');
  std::u16string ext;
  if (dot != std::u16string::npos && dot > 0 && n.size() - dot <= 16) ext = n.substr(dot);
  size_t keep = kJolietMax - ext.size();
  // Never cut between the two halves of a surrogate pair.
  if (keep > 0 && n[keep - 1] >= 0xD800 && n[keep - 1] < 0xDC00) --keep;
  return n.substr(0, keep) + ext;
}

void put_spaces(unsigned char* p, size_t n) { memset(p, ' ', n); }

// Fills a field with big-endian 16-bit units, cutting text that is too long and padding short text
// with 16-bit spaces. Only whole units are written, so the last byte of an odd-sized field stays
// as it was.
void put_ucs2_spaced(unsigned char* p, size_t bytes, const std::u16string& text) {
  size_t i = 0;
  for (; i < text.size() && 2 * i + 1 < bytes; ++i) vfs_put_u16be(p + 2 * i, text[i]);
  for (; 2 * i + 1 < bytes; ++i) vfs_put_u16be(p + 2 * i, u' ');
}

void put_narrow_spaced(unsigned char* p, size_t bytes, const wchar_t* text) {
  put_spaces(p, bytes);
  if (!text) return;
  std::vector<char> narrow(bytes + 1);
  vfs_wide_to_narrow(text, narrow.data(), narrow.size());
  memcpy(p, narrow.data(), strlen(narrow.data()));
}

// Local time fields and the offset from UTC in 15-minute units.
struct tm local_fields(vfs_time t, int* offset) {
  time_t tt = static_cast<time_t>(t);
  struct tm local = {};
  localtime_r(&tt, &local);
  *offset = static_cast<int>(local.tm_gmtoff / 900);
  return local;
}

// Packs a date into the seven bytes of a directory record. The year counts from 1900 in one byte,
// so 2024 is stored as 124, and years outside 1900 to 2155 are clamped to the nearer end. The
// offset is signed: UTC+5:30 is 19800 / 900 = 22.
void put_record_date(unsigned char* p, vfs_time t) {
  int offset;
  struct tm l = local_fields(t, &offset);
  p[0] = uint8_t(std::clamp(l.tm_year, 0, 255));
  p[1] = uint8_t(l.tm_mon + 1);
  p[2] = uint8_t(l.tm_mday);
  p[3] = uint8_t(l.tm_hour);
  p[4] = uint8_t(l.tm_min);
  p[5] = uint8_t(l.tm_sec);
  p[6] = uint8_t(int8_t(offset));
}

void put_volume_date(unsigned char* p, vfs_time t) {
  int offset;
  struct tm l = local_fields(t, &offset);
  char digits[64];
  snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d00",
           std::clamp(l.tm_year + 1900, 0, 9999), l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min,
           std::min(l.tm_sec, 59));
  memcpy(p, digits, 16);
  p[16] = uint8_t(int8_t(offset));
}

enum { H_ISO = 0, H_JOLIET = 1 };

// What the writer works out for the tree node with the same index. The names are filled by
// make_names, number by order_dirs, and the sizes and sectors by compute_layout.
struct node_info {
  char iso[16];
  std::u16string joliet;
  uint32_t sector[2] = {0, 0};  // first sector per hierarchy (files: the same)
  uint32_t bytes[2] = {0, 0};   // directory record bytes per hierarchy
  uint32_t number = 0;          // path-table number of a directory
};

// Holds the state of one run. run() settles names, folder order and sector numbers before it emits
// a byte, and the output methods then repeat the same order, so position() must match the planned
// sectors. The root folder has no tree node and goes by the index -1 throughout.
struct image_writer {
  void* output = nullptr;
  const vfs_io_callbacks* out = nullptr;
  const vfs_io_callbacks* source = nullptr;
  iso_write_params* p = nullptr;
  // Block size in bytes, a multiple of ISO_SECTOR; the sector numbers and sector counts here are
  // in units of b.
  uint32_t b = ISO_SECTOR;
  std::vector<node_info> info;
  std::vector<int32_t> dir_order;   // breadth first, for the path tables
  std::vector<int32_t> dir_layout;  // depth first, for the directories
  std::vector<int32_t> file_layout;
  uint32_t root_sector[2] = {0, 0};
  uint32_t root_bytes[2] = {0, 0};
  uint32_t table_bytes[2] = {0, 0};
  uint32_t table_sectors[2] = {0, 0};
  uint32_t table_first[2] = {0, 0};
  uint64_t total = 0;   // T
  uint64_t volume = 0;  // V
  std::vector<unsigned char> buffer;
  uint64_t written = 0;
  bool failed = false;

  iso_source_node& node(int32_t i) { return p->tree[size_t(i)]; }
  bool hierarchy_on(int h) const { return h == H_ISO ? p->iso : p->joliet; }

  void fail(const wchar_t* format, ...) {
    if (p->error[0]) return;
    va_list args;
    va_start(args, format);
    vswprintf(p->error, sizeof p->error / sizeof p->error[0], format, args);
    va_end(args);
  }

  // A negative dir means the root, whose chain starts at node 0, or is empty when there are no
  // nodes.
  int32_t first_child(int32_t dir) const {
    return dir < 0 ? (p->node_count ? 0 : -1) : p->tree[size_t(dir)].first_child;
  }

  // ---- names -------------------------------------------------------------

  bool make_names() {
    for (size_t i = 0; i < p->node_count; ++i) {
      if (p->iso) iso_short_name(p->tree[i].name, is_dir(p->tree[i]), info[i].iso);
      if (p->joliet) info[i].joliet = joliet_name(p->tree[i].name);
    }
    return walk_chains(-1);
  }

  // Per sibling chain: ISO names made unique with a counter, Joliet names
  // checked for twins left by shortening.
  bool walk_chains(int32_t dir) {
    // Names need to differ only within one folder, so each chain is handled by itself. ISO twins
    // get renamed, while Joliet twins stop the run; the comparison there is case-sensitive, so
    // a.txt and A.txt may stand side by side. Sorting a copy brings equal names next to each other
    // and leaves the chain's order alone.
    std::vector<int32_t> chain;
    for (int32_t i = first_child(dir); i >= 0; i = node(i).next_sibling) chain.push_back(i);
    if (p->iso && !unique_iso_names(chain)) return false;
    if (p->joliet) {
      std::vector<int32_t> sorted = chain;
      std::sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
        return info[size_t(a)].joliet < info[size_t(b)].joliet;
      });
      for (size_t k = 1; k < sorted.size(); ++k)
        if (info[size_t(sorted[k])].joliet == info[size_t(sorted[k - 1])].joliet) {
          fail(L"%ls and %ls are alike once made a Joliet name of at most %zu characters",
               node(sorted[k - 1]).name, node(sorted[k]).name, kJolietMax);
          return false;
        }
    }
    for (int32_t i : chain)
      if (is_dir(node(i)) && !walk_chains(i)) return false;
    return true;
  }

  bool unique_iso_names(const std::vector<int32_t>& chain) {
    auto taken = [&](const char* name, size_t upto) {
      for (size_t k = 0; k < chain.size(); ++k)
        if (k != upto && strcasecmp(info[size_t(chain[k])].iso, name) == 0) return true;
      return false;
    };
    int counter = 0;
    for (size_t a = 0; a < chain.size(); ++a) {
      // The earlier name stays and the later one is changed: two names LONGNAME.TXT;1 end as
      // LONGNAME.TXT;1 and LONGN000.TXT;1. The counter is shared by the whole folder, so the next
      // clash goes on from 001 whatever its base.
      for (size_t later = a + 1; later < chain.size(); ++later) {
        char* name = info[size_t(chain[later])].iso;
        if (strcasecmp(name, info[size_t(chain[a])].iso) != 0) continue;
        // The counter goes over characters 6 to 8 of the base; a counted
        // name that is already taken moves on to the next count.
        char base[16], rest[32];
        size_t base_length = strcspn(name, ".;");
        snprintf(rest, sizeof rest, "%s", name + base_length);
        snprintf(base, sizeof base, "%.*s", int(std::min<size_t>(base_length, 5)), name);
        char candidate[64];
        do {
          if (counter > 999) {
            fail(L"Too many names in one folder shorten to %hs", name);
            return false;
          }
          snprintf(candidate, sizeof candidate, "%s%03d%s", base, counter++, rest);
        } while (taken(candidate, size_t(-1)));
        // Five base characters, three digits and up to six more, as in ".TXT;1", make 14. That is
        // also the longest name iso_short_name produces, and the terminator fits in the 16 bytes.
        memcpy(name, candidate, std::min<size_t>(strlen(candidate), 14));
        name[std::min<size_t>(strlen(candidate), 14)] = 0;
      }
    }
    return true;
  }

  // ---- checks ------------------------------------------------------------

  bool check_limits() {
    size_t dirs = 0;
    for (size_t i = 0; i < p->node_count; ++i) {
      const iso_source_node& n = p->tree[i];
      if (is_dir(n)) {
        ++dirs;
      } else if (n.size > kMaxFileSize) {
        fail(L"%ls is 4 GiB or larger, which an ISO 9660 image cannot hold", n.name);
        return false;
      }
    }
    // The added 1 is the root. Path table entries name their parent in 16 bits, so folder numbers
    // must not pass 65,535.
    if (dirs + 1 > 65535) {
      fail(L"An ISO 9660 image holds at most 65,535 folders");
      return false;
    }
    return true;
  }

  // ---- directory order ---------------------------------------------------

  void order_dirs() {
    for (int32_t i = first_child(-1); i >= 0; i = node(i).next_sibling)
      if (is_dir(node(i))) dir_order.push_back(i);
    // dir_order serves as its own queue: it grows while the loop reads it, hence the index and the
    // size checked on every round. Parents thus stand before their children, and their path table
    // numbers are smaller.
    for (size_t k = 0; k < dir_order.size(); ++k)
      for (int32_t c = node(dir_order[k]).first_child; c >= 0; c = node(c).next_sibling)
        if (is_dir(node(c))) dir_order.push_back(c);
    for (size_t k = 0; k < dir_order.size(); ++k)
      info[size_t(dir_order[k])].number = uint32_t(k + 2);
    layout_dirs(-1);
    layout_files(-1);
  }

  void layout_dirs(int32_t dir) {
    for (int32_t i = first_child(dir); i >= 0; i = node(i).next_sibling)
      if (is_dir(node(i))) {
        dir_layout.push_back(i);
        layout_dirs(i);
      }
  }

  void layout_files(int32_t dir) {
    for (int32_t i = first_child(dir); i >= 0; i = node(i).next_sibling)
      if (!is_dir(node(i))) file_layout.push_back(i);
    for (int32_t i = first_child(dir); i >= 0; i = node(i).next_sibling)
      if (is_dir(node(i))) layout_files(i);
  }

  // ---- records -----------------------------------------------------------

  uint32_t round_up(uint64_t bytes) const { return uint32_t((bytes + b - 1) / b * b); }
  uint32_t dir_sector(int h, int32_t dir) const {
    return dir < 0 ? root_sector[h] : info[size_t(dir)].sector[h];
  }
  // Gives at least one block, so that the size stated in records, the sectors reserved in
  // compute_layout and the padding in write_head agree. While folders are being measured the
  // counts may still be 0, which changes a record's contents but not its length.
  uint32_t dir_bytes(int h, int32_t dir) const {
    return std::max(round_up(dir < 0 ? root_bytes[h] : info[size_t(dir)].bytes[h]), b);
  }
  vfs_time dir_time(int32_t dir) const {
    return dir < 0 ? p->modified : p->tree[size_t(dir)].time_create;
  }

  // One directory record appended to out (or only counted when out is null);
  // it never crosses a sector boundary. Returns the new byte count.
  size_t put_record(std::vector<unsigned char>* out, size_t used, uint32_t sector, uint32_t length,
                    vfs_time time, uint8_t flags, const unsigned char* id, size_t id_length) {
    // The fixed part is 33 bytes, and a pad byte after an even-length name keeps the record length
    // even: a 12-byte name gives 33 + 12 + 1 = 46. The longest Joliet name, 206 bytes, gives 240,
    // which still fits the one-byte length in r[0].
    const size_t record = 33 + id_length + (id_length % 2 == 0 ? 1 : 0);
    // With b at 2048, a 46-byte record at 2010 would end at byte 2055, so it moves to 2048.
    // resize() fills the gap with zeros, and a zero length byte tells a reader to go on in the
    // next sector.
    if (used / b != (used + record - 1) / b) used = (used / b + 1) * b;
    if (out) {
      out->resize(used + record, 0);
      unsigned char* r = out->data() + used;
      r[0] = uint8_t(record);
      vfs_put_u32both(r + 2, sector);
      vfs_put_u32both(r + 10, length);
      put_record_date(r + 18, time);
      r[25] = flags;
      vfs_put_u16both(r + 28, 1);
      r[32] = uint8_t(id_length);
      memcpy(r + 33, id, id_length);
    }
    return used + record;
  }

  // Writes (or measures) the records of a directory in one hierarchy.
  size_t emit_directory(int h, int32_t dir, std::vector<unsigned char>* out) {
    static const unsigned char self = 0, parent = 1;
    const int32_t up = dir < 0 ? -1 : node(dir).parent;
    size_t used =
        put_record(out, 0, dir_sector(h, dir), dir_bytes(h, dir), dir_time(dir), 2, &self, 1);
    used = put_record(out, used, dir_sector(h, up), dir_bytes(h, up), dir_time(up), 2, &parent, 1);
    std::vector<unsigned char> id;
    for (int32_t i = first_child(dir); i >= 0; i = node(i).next_sibling) {
      const iso_source_node& n = node(i);
      const node_info& ni = info[size_t(i)];
      id.clear();
      if (h == H_ISO) {
        id.assign(ni.iso, ni.iso + strlen(ni.iso));
      } else {
        for (char16_t c : ni.joliet) id.push_back(uint8_t(c >> 8)), id.push_back(uint8_t(c));
      }
      if (id.empty()) id.push_back(0);
      uint8_t flags = uint8_t((is_dir(n) ? 2 : 0) | ((n.attrib & VFS_ATTR_HIDDEN) ? 1 : 0));
      uint32_t length = is_dir(n) ? dir_bytes(h, i) : uint32_t(n.size);
      // Folders have separate records in each hierarchy, while a file's data is stored once and
      // both hierarchies point to the same sector.
      used = put_record(out, used, ni.sector[is_dir(n) ? h : 0], length,
                        is_dir(n) ? n.time_create : n.time_write, flags, id.data(), id.size());
    }
    return used;
  }

  // Builds one path table, or only its length when out is null. Both byte orders have the same
  // size, so compute_layout measures once. An entry is 8 bytes plus the name, padded to even: the
  // root's one-byte name makes 10.
  size_t emit_path_table(int h, bool big_endian, std::vector<unsigned char>* out) {
    size_t used = 0;
    auto put = [&](const unsigned char* id, size_t n, uint32_t sector, uint32_t parent) {
      const size_t record = 8 + n + (n % 2);
      if (out) {
        out->resize(used + record, 0);
        unsigned char* r = out->data() + used;
        r[0] = uint8_t(n);
        if (big_endian) {
          vfs_put_u32be(r + 2, sector);
          vfs_put_u16be(r + 6, uint16_t(parent));
        } else {
          vfs_put_u32le(r + 2, sector);
          vfs_put_u16le(r + 6, uint16_t(parent));
        }
        memcpy(r + 8, id, n);
      }
      used += record;
    };
    static const unsigned char root_id = 0;
    put(&root_id, 1, root_sector[h], 1);
    std::vector<unsigned char> id;
    for (int32_t d : dir_order) {
      const node_info& ni = info[size_t(d)];
      id.clear();
      if (h == H_ISO)
        id.assign(ni.iso, ni.iso + strlen(ni.iso));
      else
        for (char16_t c : ni.joliet) id.push_back(uint8_t(c >> 8)), id.push_back(uint8_t(c));
      const int32_t up = node(d).parent;
      put(id.data(), id.size(), ni.sector[h], up < 0 ? 1 : info[size_t(up)].number);
    }
    return used;
  }

  // ---- layout ------------------------------------------------------------

  void compute_layout() {
    const uint32_t descriptors = (p->iso ? 1 : 0) + (p->joliet ? 1 : 0);
    // 18 stands for the 16 blank blocks, the closing descriptor and the text sector. With both
    // hierarchies on, the first path table begins at block 20.
    uint64_t at = 18 + descriptors;
    for (int h : {H_ISO, H_JOLIET}) {
      if (!hierarchy_on(h)) continue;
      table_bytes[h] = uint32_t(emit_path_table(h, false, nullptr));
      // Rounds one copy up to an even number of blocks: with b at 2048, 10 bytes take 2 blocks and
      // 4097 bytes take 4.
      table_sectors[h] = uint32_t((uint64_t(table_bytes[h]) + 2 * b - 1) / (2 * b) * 2);
    }
    for (int h : {H_ISO, H_JOLIET}) {
      if (!hierarchy_on(h)) continue;
      table_first[h] = uint32_t(at);
      at += 2 * table_sectors[h];
    }
    for (int h : {H_ISO, H_JOLIET}) {
      if (!hierarchy_on(h)) continue;
      // Lengths are measured before sectors are known. That works because a record's length
      // depends on the name alone; the second call, in write_head, fills in the real sectors.
      root_bytes[h] = uint32_t(emit_directory(h, -1, nullptr));
      for (int32_t d : dir_layout)
        info[size_t(d)].bytes[h] = uint32_t(emit_directory(h, d, nullptr));
      root_sector[h] = uint32_t(at);
      at += dir_bytes(h, -1) / b;
      for (int32_t d : dir_layout) {
        info[size_t(d)].sector[h] = uint32_t(at);
        at += dir_bytes(h, d) / b;
      }
    }
    for (int32_t f : file_layout) {
      // An empty file advances at by nothing, so it shares its sector number with whatever
      // follows.
      info[size_t(f)].sector[H_ISO] = info[size_t(f)].sector[H_JOLIET] = uint32_t(at);
      at += (node(f).size + b - 1) / b;
    }
    total = at;
    // Adds 16 to 31 blocks of padding and ends on a multiple of 16: a total of 100 gives 131 / 16
    // * 16 = 128.
    volume = (total + 16 + 15) / 16 * 16;
  }

  // ---- output ------------------------------------------------------------

  bool flush() {
    if (buffer.empty() || failed) return !failed;
    if (out->write(out->opaque, output, buffer.data(), buffer.size()) != buffer.size()) {
      failed = true;
      fail(L"Writing the image failed");
    }
    written += buffer.size();
    buffer.clear();
    return !failed;
  }

  bool put(const void* data, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), c, c + n);
    return buffer.size() < kOutputBuffer || flush();
  }

  bool zeros(uint64_t n) {
    while (n > 0) {
      size_t chunk = size_t(std::min<uint64_t>(n, kOutputBuffer));
      buffer.resize(buffer.size() + chunk, 0);
      n -= chunk;
      if (buffer.size() >= kOutputBuffer && !flush()) return false;
    }
    return !failed;
  }

  uint64_t position() const { return written + buffer.size(); }

  bool pad_to(uint64_t multiple) {
    uint64_t at = position();
    // The outer remainder turns a full block into nothing when the position is already aligned. At
    // 5000 with a multiple of 2048 it adds 2048 - 904 = 1144 bytes.
    return zeros((multiple - at % multiple) % multiple);
  }

  // Has the same layout as put_record builds, fixed at 34 bytes for the root's one-byte name. That
  // name is a zero byte left by the memset in make_descriptor, so r must be cleared beforehand.
  void put_root_record(unsigned char* r, int h) {
    r[0] = 34;
    vfs_put_u32both(r + 2, root_sector[h]);
    vfs_put_u32both(r + 10, dir_bytes(h, -1));
    put_record_date(r + 18, p->modified);
    r[25] = 2;
    vfs_put_u16both(r + 28, 1);
    r[32] = 1;
  }

  void make_descriptor(unsigned char* d, int h) {
    const bool j = h == H_JOLIET;
    memset(d, 0, ISO_SECTOR);
    d[0] = j ? 2 : 1;
    memcpy(d + 1, "CD001", 5);
    d[6] = 1;
    auto text16 = [](const wchar_t* t) { return t ? to_utf16(t) : std::u16string(); };
    if (j) {
      put_ucs2_spaced(d + 8, 32, u"LINUX");
      put_ucs2_spaced(d + 40, 32, text16(p->volume_id));
      // These three bytes are what lets a reader recognise Joliet and take the names as 16-bit
      // characters.
      d[88] = 0x25, d[89] = 0x2F, d[90] = 0x45;
      put_ucs2_spaced(d + 190, 128, u"");
      put_ucs2_spaced(d + 318, 128, u"");
      put_ucs2_spaced(d + 446, 128, text16(p->preparer_id));
      put_ucs2_spaced(d + 574, 128, text16(p->application_id));
      // These fields are 37 bytes long, but only 18 whole units fit; the odd last byte keeps the
      // zero from the memset.
      for (int f : {702, 739, 776}) put_ucs2_spaced(d + f, 36, u"");
    } else {
      put_narrow_spaced(d + 8, 32, L"LINUX");
      put_narrow_spaced(d + 40, 32, p->volume_id);
      put_spaces(d + 190, 128);
      put_spaces(d + 318, 128);
      put_narrow_spaced(d + 446, 128, p->preparer_id);
      put_narrow_spaced(d + 574, 128, p->application_id);
      for (int f : {702, 739, 776}) put_spaces(d + f, 37);
    }
    vfs_put_u32both(d + 80, uint32_t(volume));
    vfs_put_u16both(d + 120, 1);
    vfs_put_u16both(d + 124, 1);
    vfs_put_u16both(d + 128, uint16_t(b));
    vfs_put_u32both(d + 132, table_bytes[h]);
    vfs_put_u32le(d + 140, table_first[h]);
    vfs_put_u32be(d + 148, table_first[h] + table_sectors[h]);
    put_root_record(d + 156, h);
    put_volume_date(d + 813, p->created);
    put_volume_date(d + 830, p->modified);
    // Sixteen '0' digits and a zero offset byte are ISO 9660's way of saying that no date is
    // given, here for the expiry date.
    memset(d + 847, '0', 16);
    put_volume_date(d + 864, p->created);
    d[881] = 1;
    put_spaces(d + 883, 512);
  }

  bool write_head() {
    // The order from here on has to mirror compute_layout block by block, since nothing seeks: 16
    // blank blocks, descriptors, terminator, text, path tables, then folders.
    if (!zeros(16 * uint64_t(b))) return false;
    std::vector<unsigned char> d(std::max<size_t>(b, ISO_SECTOR));
    for (int h : {H_ISO, H_JOLIET}) {
      if (!hierarchy_on(h)) continue;
      make_descriptor(d.data(), h);
      if (!put(d.data(), ISO_SECTOR) || !pad_to(b)) return false;
    }
    memset(d.data(), 0, d.size());
    d[0] = 255;
    memcpy(d.data() + 1, "CD001", 5);
    d[6] = 1;
    if (!put(d.data(), ISO_SECTOR) || !pad_to(b)) return false;
    // The text sector.
    size_t comment = p->comment ? std::min<size_t>(strlen(p->comment), b) : 0;
    if (!put(p->comment ? p->comment : "", comment) || !zeros(b - comment)) return false;
    std::vector<unsigned char> table;
    for (int h : {H_ISO, H_JOLIET}) {
      if (!hierarchy_on(h)) continue;
      for (bool big : {false, true}) {
        table.clear();
        emit_path_table(h, big, &table);
        if (!put(table.data(), table.size()) ||
            !zeros(uint64_t(table_sectors[h]) * b - table.size()))
          return false;
      }
    }
    std::vector<unsigned char> records;
    for (int h : {H_ISO, H_JOLIET}) {
      if (!hierarchy_on(h)) continue;
      for (size_t k = 0; k <= dir_layout.size(); ++k) {
        records.clear();
        emit_directory(h, k == 0 ? -1 : dir_layout[k - 1], &records);
        records.resize(std::max<size_t>(round_up(records.size()), b), 0);
        if (!put(records.data(), records.size())) return false;
      }
    }
    return true;
  }

  // The path of a node from the tree's top, parts joined by sep.
  std::wstring node_path(int32_t i, wchar_t sep) {
    std::vector<const wchar_t*> parts;
    for (; i >= 0; i = node(i).parent) parts.push_back(node(i).name);
    std::wstring path;
    for (size_t k = parts.size(); k-- > 0;) {
      path += parts[k];
      if (k) path += sep;
    }
    return path;
  }

  // Copies one file through the source callbacks. Once the source is open, later failures clear ok
  // instead of returning, so that the close near the end is reached on those paths too. A false
  // result ends the run.
  bool write_file(int32_t f) {
    const iso_source_node& n = node(f);
    const wchar_t sep = p->source_separator ? p->source_separator : L'/';
    std::wstring relative = node_path(f, sep);
    std::vector<wchar_t> source_path(VFS_MAX_PATH);
    if (p->source_root && *p->source_root) {
      if (vfs_path_make_ex(source_path.data(), source_path.size(), nullptr, p->source_root,
                           relative.c_str(), nullptr, sep) < 0) {
        fail(L"The path of %ls is too long", relative.c_str());
        return false;
      }
    } else {
      wcsncpy(source_path.data(), relative.c_str(), source_path.size() - 1);
    }
    std::wstring target = L"\\" + node_path(f, L'\\');
    void* in = source->open(source->opaque, source_path.data(), VFS_MODE_READ_EXISTING);
    if (!in) {
      if (p->failure) p->failure(ISO_FAIL_OPEN, source_path.data(), p->user);
      fail(L"Cannot open %ls", source_path.data());
      return false;
    }
    bool ok = true;
    if (p->before_file && !p->before_file(source_path.data(), target.c_str(), n.size, p->user)) {
      fail(L"Stopped before %ls", source_path.data());
      ok = false;
    }
    uint64_t done = 0;
    if (ok && p->progress)
      ok = p->progress(0, 0, n.size, source_path.data(), target.c_str(), p->user) != 0;
    // Exactly the announced size is copied: the layout was made for it.
    while (ok && done < n.size) {
      if (buffer.size() >= kOutputBuffer && !flush()) {
        ok = false;
        break;
      }
      // The flush above leaves at least one byte of room, so want is not 0 and a read result of 0
      // cannot come from asking for nothing. Data is read straight into the output buffer, which
      // is then trimmed to what arrived.
      size_t room = kOutputBuffer - buffer.size();
      size_t want = size_t(std::min<uint64_t>(room, n.size - done));
      size_t at = buffer.size();
      buffer.resize(at + want);
      size_t got = source->read(source->opaque, in, buffer.data() + at, want);
      buffer.resize(at + got);
      if (got == 0) break;
      done += got;
      if (p->progress &&
          !p->progress(got, done, n.size, source_path.data(), target.c_str(), p->user)) {
        fail(L"Cancelled");
        ok = false;
      }
    }
    if (ok && (done < n.size || (source->error && source->error(source->opaque, in)))) {
      if (p->failure) p->failure(ISO_FAIL_INCOMPLETE, source_path.data(), p->user);
      fail(L"%ls could not be read completely", source_path.data());
      ok = false;
    }
    // The layout was made for the announced size: a file that has more
    // now (it grew, or was announced by what does not hold its data) would
    // be stored cut short.
    char more;
    if (ok && source->read(source->opaque, in, &more, 1) != 0) {
      if (p->failure) p->failure(ISO_FAIL_INCOMPLETE, source_path.data(), p->user);
      fail(L"%ls has more bytes than announced (it grew while it was packed)", source_path.data());
      ok = false;
    }
    source->close(source->opaque, in);
    return ok && !failed && pad_to(b);
  }

  iso_image* run() {
    // The order matters: info needs its size before make_names writes into it, names must be final
    // before records are measured, and the path tables need the folder numbers. Refusals come
    // ahead of write_head, so an unsuitable tree leaves the output untouched.
    info.resize(p->node_count);
    if (!check_limits() || !make_names()) return nullptr;
    order_dirs();
    compute_layout();
    // The margin of 32 covers the up to 31 blocks that volume adds to total, which keeps both
    // within 32 bits.
    if (total > UINT32_MAX - 32) {
      fail(L"The image would be too large for ISO 9660");
      return nullptr;
    }
    buffer.reserve(kOutputBuffer + ISO_SECTOR);
    if (!write_head()) return nullptr;
    for (int32_t f : file_layout)
      if (!write_file(f)) {
        flush();
        return nullptr;
      }
    if (!zeros(volume * b - position()) || !flush()) return nullptr;
    iso_image* result = new (std::nothrow) iso_image();
    if (!result) return nullptr;
    // The image keeps the caller's output pointer and a copy of its callback table, so the table
    // itself need not outlive the call.
    result->container = output;
    result->io = *out;
    result->stride = b;
    return result;
  }
};

void sort_chain(iso_source_node* tree, int32_t* head, int32_t parent) {
  std::vector<int32_t> chain;
  for (int32_t i = *head; i >= 0; i = tree[i].next_sibling) chain.push_back(i);
  std::stable_sort(chain.begin(), chain.end(),
                   [&](int32_t a, int32_t b) { return name_before(tree[a].name, tree[b].name); });
  *head = chain.empty() ? -1 : chain[0];
  for (size_t k = 0; k < chain.size(); ++k) {
    iso_source_node& n = tree[chain[k]];
    n.parent = parent;
    n.next_sibling = k + 1 < chain.size() ? chain[k + 1] : -1;
    if (n.attrib & VFS_ATTR_DIRECTORY) sort_chain(tree, &n.first_child, chain[k]);
  }
}

}  // namespace

void iso_sort_tree(iso_source_node* tree, size_t count) {
  if (!tree || count == 0) return;
  // The top level must keep starting at entry 0: its first slot swaps
  // contents with the first entry of the sorted chain.
  int32_t head = 0;
  sort_chain(tree, &head, -1);
  if (head == 0) return;
  // Move the new head's contents to slot 0 and fix every link to both slots.
  auto fix = [&](int32_t& link) {
    if (link == 0)
      link = head;
    else if (link == head)
      link = 0;
  };
  // With head at 3, entry 3 moves to slot 0 and the old entry 0 to slot 3; links to 3 then become
  // 0 and the reverse, inside the swapped entries too. A link of -1 matches neither and stays.
  std::swap(tree[0], tree[head]);
  for (size_t i = 0; i < count; ++i) {
    fix(tree[i].parent);
    fix(tree[i].first_child);
    fix(tree[i].next_sibling);
  }
}

// Makes an 8.3 name from the last dot: "archive.tar.gz" has its base cut to "archive.", the
// leftover dot becomes '_', and the result is ARCHIVE_.GZ;1. A file without an extension still
// gets the dot, so README becomes README.;1, while a folder gets neither an added dot nor a
// version. Different long names can end up alike here; unique_iso_names sorts that out later.
void iso_short_name(const wchar_t* long_name, int directory, char out[16]) {
  std::wstring name(long_name);
  std::wstring base = name, ext;
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot);
  }
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 4) ext.resize(4);
  std::replace(base.begin(), base.end(), L'.', L'_');
  if (!directory && ext.empty()) ext = L".";
  std::wstring joined = base + ext;
  if (!directory) joined += L";1";
  size_t n = wide_to_oem(out, joined.c_str(), 16);
  if (n > 14) n = 14;
  out[n] = 0;
  for (char* c = out; *c; ++c) {
    *c = char(toupper(static_cast<unsigned char>(*c)));
    if (*c == ' ' || *c == '-') *c = '_';
  }
}

iso_image* iso_write_image(void* output, const vfs_io_callbacks* output_table,
                           const vfs_io_callbacks* source_table, iso_write_params* params) {
  if (!params) return nullptr;
  // Must be cleared before the run, because fail() keeps the first message and writes nothing when
  // one is already there.
  params->error[0] = 0;
  if (!output || !output_table || !source_table || (!params->tree && params->node_count) ||
      (!params->iso && !params->joliet)) {
    swprintf(params->error, 512, L"Nothing to write: no output, source or hierarchy");
    return nullptr;
  }
  image_writer w;
  w.output = output;
  w.out = output_table;
  w.source = source_table;
  w.p = params;
  // 0 chooses ISO_SECTOR. Descriptors are ISO_SECTOR bytes long and padded to b, so other sizes
  // have to be whole multiples of it.
  w.b = params->block_size ? params->block_size : ISO_SECTOR;
  if (w.b < ISO_SECTOR || w.b % ISO_SECTOR) {
    swprintf(params->error, 512, L"Unsupported block size %u", w.b);
    return nullptr;
  }
  return w.run();
}
