// Executable headers and version resources.
#include "platform/pe_version.h"

#include <cstdio>
#include <cstring>

namespace {

// Resource data larger than this is taken as damage.
const uint32_t kMaxVersionSize = 1 << 20;
// Bounds the walk over a damaged directory, whose two 16-bit counts could otherwise ask for up to
// 131070 entries.
const uint32_t kMaxDirEntries = 4096;

// Reads through the caller's callback. A short read counts as a failure and leaves the output
// value untouched, which lets read_layout keep its zero defaults. Numbers are put together byte by
// byte from little-endian order, whatever the host's own order is.
struct Reader {
  pe_read_fn read;
  void* user;
  bool bytes(uint64_t offset, void* out, size_t n) const { return read(user, offset, out, n) == n; }
  bool u16(uint64_t offset, uint16_t* v) const {
    unsigned char b[2];
    if (!bytes(offset, b, 2)) return false;
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool u32(uint64_t offset, uint32_t* v) const {
    unsigned char b[4];
    if (!bytes(offset, b, 4)) return false;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
};

struct Section {
  uint32_t virtual_address, virtual_size, raw_size, raw_offset;
};

struct PeLayout {
  pe_header_info info;
  uint32_t resource_rva = 0, resource_size = 0;
  std::vector<Section> sections;
};

// Recognises the file step by step and returns the last kind that was proved: a file that starts
// with MZ but has an unreadable or cut-off PE header stays PE_KIND_MZ. The info fields are filled
// only once the whole set of header values has been read.
int read_layout(const Reader& r, PeLayout* layout) {
  pe_header_info& info = layout->info;
  info = pe_header_info{PE_KIND_NONE, 0, -1, 0};
  unsigned char mz[2];
  if (!r.bytes(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return PE_KIND_NONE;
  info.kind = PE_KIND_MZ;
  uint32_t lfanew;
  unsigned char sig[4];
  // The DOS header takes 0x40 bytes, its last field being this offset at 0x3C, so a smaller value
  // would point back into it.
  if (!r.u32(0x3C, &lfanew) || lfanew < 0x40 || !r.bytes(lfanew, sig, 4)) return info.kind;
  if (sig[0] == 'N' && sig[1] == 'E') {
    info.kind = PE_KIND_NE;
    return info.kind;
  }
  if (std::memcmp(sig, "PE\0\0", 4) != 0) return info.kind;
  // Offsets are kept in 64 bits, so that a header offset near 4 GB cannot wrap round to the start
  // of the file.
  uint64_t fh = uint64_t(lfanew) + 4;
  uint16_t machine, sections, optional_size, magic, subsystem;
  uint32_t stamp;
  if (!r.u16(fh, &machine) || !r.u16(fh + 2, &sections) || !r.u32(fh + 4, &stamp) ||
      !r.u16(fh + 16, &optional_size))
    return info.kind;
  uint64_t oh = fh + 20;
  if (!r.u16(oh, &magic) || (magic != 0x10b && magic != 0x20b)) return info.kind;
  bool wide = magic == 0x20b;
  uint32_t image_size, directory_count;
  // Image size and subsystem lie at the same place in both formats. The directory count comes 16
  // bytes later in the wide one, where the four stack and heap sizes take 8 bytes each instead of
  // 4.
  if (!r.u32(oh + 56, &image_size) || !r.u16(oh + 68, &subsystem) ||
      !r.u32(oh + (wide ? 108 : 92), &directory_count))
    return info.kind;
  info.kind = wide || machine == 0x8664 || machine == 0xAA64 ? PE_KIND_PE64 : PE_KIND_PE32;
  info.console = subsystem == 3;
  info.link_time = static_cast<int32_t>(stamp);  // sign-extended, as the format's users do
  info.image_size = image_size;
  uint32_t directories_at = wide ? 112 : 96;
  // The resource directory is entry 2 of 8 bytes each, hence the offsets 16 and 20. The optional
  // header must reach past three entries, that is 136 bytes in the wide format. A resource_rva
  // that stays 0 means no resources.
  if (directory_count > 2 && directories_at + 3 * 8 <= optional_size) {
    r.u32(oh + directories_at + 16, &layout->resource_rva);
    r.u32(oh + directories_at + 20, &layout->resource_size);
  }
  uint64_t st = oh + optional_size;
  // The section table follows the optional header at its stated size, 40 bytes per section. A
  // failed read ends the list but keeps the sections read before it.
  for (uint16_t i = 0; i < sections && i < 96; ++i) {
    Section s;
    uint64_t at = st + uint64_t(i) * 40;
    if (!r.u32(at + 8, &s.virtual_size) || !r.u32(at + 12, &s.virtual_address) ||
        !r.u32(at + 16, &s.raw_size) || !r.u32(at + 20, &s.raw_offset))
      break;
    layout->sections.push_back(s);
  }
  return info.kind;
}

// File offset of an RVA range that lies inside one section's raw data.
bool rva_to_offset(const PeLayout& layout, uint32_t rva, uint32_t size, uint64_t* offset) {
  for (const Section& s : layout.sections) {
    // The raw size is the measure, because memory beyond it has no bytes in the file. With a
    // section at 0x2000, raw size 0x400 and raw offset 0x600, the range 0x2010 of 0x20 bytes ends
    // at 0x30 and gives offset 0x610.
    uint64_t span = s.raw_size;
    if (rva >= s.virtual_address && uint64_t(rva) - s.virtual_address + size <= span) {
      *offset = uint64_t(s.raw_offset) + (rva - s.virtual_address);
      return true;
    }
  }
  return false;
}

// The first entry of a resource directory whose id matches (any when want is
// -1); gives the entry's offset field.
bool find_entry(const Reader& r, uint64_t base, uint32_t limit, uint32_t dir, long want,
                uint32_t* target) {
  // Directory offsets count from the start of the resource data, so they are checked against limit
  // before base is added. The two counts sit at the end of a 16-byte header.
  uint16_t named, ids;
  if (uint64_t(dir) + 16 > limit || !r.u16(base + dir + 12, &named) ||
      !r.u16(base + dir + 14, &ids))
    return false;
  uint32_t count = uint32_t(named) + ids;
  if (count > kMaxDirEntries) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t at = uint64_t(dir) + 16 + uint64_t(i) * 8;
    uint32_t name, offset;
    if (at + 8 > limit || !r.u32(base + at, &name) || !r.u32(base + at + 4, &offset)) return false;
    // The high bit marks an entry with a name instead of an id, which cannot match a wanted id.
    if (want >= 0 && ((name & 0x80000000u) || name != uint32_t(want))) continue;
    *target = offset;
    return true;
  }
  return false;
}

// One node of the version tree inside the data [0, size).
struct Node {
  size_t start, end;  // the node's bytes
  std::u16string key;
  size_t value_at, value_length;  // value_length as stored (words for text)
  uint16_t type;
  size_t children_at;
};

uint16_t le16(const std::vector<unsigned char>& d, size_t at) {
  return static_cast<uint16_t>(d[at] | d[at + 1] << 8);
}

size_t align4(size_t v) { return (v + 3) & ~size_t(3); }

// Reads one node at the given place: three 16-bit fields (length, value length, type), a
// zero-ended key, then the value and the children, both on 4-byte boundaries. It fails when the
// node does not fit below limit or its key has no end.
bool parse_node(const std::vector<unsigned char>& d, size_t at, size_t limit, Node* n) {
  if (at + 6 > limit) return false;
  size_t length = le16(d, at);
  // The minimum of 6 also makes for_children move forward on every round, so a zero length cannot
  // loop for ever.
  if (length < 6 || at + length > limit) return false;
  n->start = at;
  n->end = at + length;
  n->value_length = le16(d, at + 2);
  n->type = le16(d, at + 4);
  n->key.clear();
  size_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > n->end) return false;
    uint16_t c = le16(d, p);
    if (c == 0) break;
    n->key.push_back(static_cast<char16_t>(c));
  }
  // For the root, 6 bytes of fields and 15 key characters put the zero at 36; the value could
  // start at 38 and is aligned to 40.
  n->value_at = align4(p + 2);
  // Text nodes count their value in 16-bit units, others in bytes. A value said to run past the
  // node is cut at its end.
  size_t value_bytes = n->type == 1 ? n->value_length * 2 : n->value_length;
  if (n->value_at > n->end) n->value_at = n->end;
  if (n->value_at + value_bytes > n->end) value_bytes = n->end - n->value_at;
  n->children_at = align4(n->value_at + value_bytes);
  return true;
}

// Goes by the closing zero and the node's end, not by the stored length.
std::u16string text_value(const std::vector<unsigned char>& d, const Node& n) {
  std::u16string out;
  for (size_t p = n.value_at; p + 2 <= n.end; p += 2) {
    uint16_t c = le16(d, p);
    if (c == 0) break;
    out.push_back(static_cast<char16_t>(c));
  }
  return out;
}

// Calls f for each child in order and stops at the first one that cannot be read. The parent's end
// is the limit, so a child cannot reach into its parent's neighbour.
template <class F>
void for_children(const std::vector<unsigned char>& d, const Node& parent, F f) {
  size_t at = parent.children_at;
  Node child;
  while (at < parent.end && parse_node(d, at, parent.end, &child)) {
    f(child);
    at = align4(child.end);
  }
}

// Turns a table's key into a number: "040904B0" gives 0x040904B0, language 0x0409 in the high half
// and code page 0x04B0 in the low one. A wrong length or a character that is no hex digit clears
// ok.
uint32_t hex_key(const std::u16string& key, bool* ok) {
  uint32_t v = 0;
  *ok = key.size() == 8;
  for (char16_t c : key) {
    int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                         : -1;
    if (digit < 0) *ok = false;
    v = v << 4 | uint32_t(digit < 0 ? 0 : digit);
  }
  return v;
}

size_t file_read(void* user, uint64_t offset, void* buffer, size_t count) {
  FILE* f = static_cast<FILE*>(user);
  // A failed seek reports no bytes, which Reader takes as a failed read.
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return fread(buffer, 1, count, f);
}

}  // namespace

int pe_read_header(pe_read_fn read, void* user, pe_header_info* out) {
  PeLayout layout;
  int kind = read ? read_layout(Reader{read, user}, &layout) : PE_KIND_NONE;
  if (!read) layout.info = pe_header_info{PE_KIND_NONE, 0, -1, 0};
  if (out) *out = layout.info;
  return kind;
}

bool pe_read_version(pe_read_fn read, void* user, pe_version_info* out) {
  if (!read || !out) return false;
  *out = pe_version_info{};
  Reader r{read, user};
  PeLayout layout;
  int kind = read_layout(r, &layout);
  if ((kind != PE_KIND_PE32 && kind != PE_KIND_PE64) || !layout.resource_rva) return false;
  uint64_t base;
  uint32_t limit = layout.resource_size;
  // The whole resource directory must lie in one section, so that offsets inside it can be added
  // to base directly.
  if (!rva_to_offset(layout, layout.resource_rva, limit, &base)) return false;
  // Type 16 (version), then the first name, then the first language.
  uint32_t entry;
  // In an entry's offset the high bit means a further directory. The first two levels must have
  // it; the third must not, as it leads to the data entry.
  if (!find_entry(r, base, limit, 0, 16, &entry) || !(entry & 0x80000000u)) return false;
  if (!find_entry(r, base, limit, entry & 0x7FFFFFFFu, -1, &entry) || !(entry & 0x80000000u))
    return false;
  if (!find_entry(r, base, limit, entry & 0x7FFFFFFFu, -1, &entry) || (entry & 0x80000000u))
    return false;
  uint32_t data_rva, data_size;
  uint64_t data_at;
  // The data entry holds an address in the image, not an offset within the resources, so it goes
  // through the section table again.
  if (uint64_t(entry) + 16 > limit || !r.u32(base + entry, &data_rva) ||
      !r.u32(base + entry + 4, &data_size) || data_size == 0 || data_size > kMaxVersionSize ||
      !rva_to_offset(layout, data_rva, data_size, &data_at))
    return false;
  std::vector<unsigned char> d(data_size);
  if (!r.bytes(data_at, d.data(), d.size())) return false;
  Node root;
  if (!parse_node(d, 0, d.size(), &root) || root.key != u"VS_VERSION_INFO") return false;
  // The fixed block takes 52 bytes and starts with the signature 0xFEEF04BD, low half first.
  // Without it the numbers stay as they were cleared, and the strings are still read.
  if (root.value_length >= 52 && root.value_at + 52 <= root.end &&
      le16(d, root.value_at) == 0x04BD && le16(d, root.value_at + 2) == 0xFEEF) {
    // Each pair of version numbers is a 32-bit value with the more significant one in the upper
    // half, hence the order 10, 8, 14, 12.
    out->file_version[0] = le16(d, root.value_at + 10);
    out->file_version[1] = le16(d, root.value_at + 8);
    out->file_version[2] = le16(d, root.value_at + 14);
    out->file_version[3] = le16(d, root.value_at + 12);
  }
  for_children(d, root, [&](const Node& info) {
    if (info.key == u"StringFileInfo") {
      for_children(d, info, [&](const Node& table) {
        bool ok;
        pe_string_table t;
        t.language_code_page = hex_key(table.key, &ok);
        // Skips this table only; the ones after it are still read.
        if (!ok) return;
        for_children(d, table,
                     [&](const Node& s) { t.strings.emplace_back(s.key, text_value(d, s)); });
        out->tables.push_back(std::move(t));
      });
    } else if (info.key == u"VarFileInfo") {
      for_children(d, info, [&](const Node& var) {
        if (var.key != u"Translation") return;
        // Each translation is a language and a code page of 16 bits, joined like a table's key so
        // that the two can be compared.
        for (size_t p = var.value_at; p + 4 <= var.end && p + 4 <= var.value_at + var.value_length;
             p += 4)
          out->translations.push_back(uint32_t(le16(d, p)) << 16 | le16(d, p + 2));
      });
    }
  });
  return true;
}

// The key must match exactly, including case. The pointer leads into info and is valid only as
// long as its tables are not changed or destroyed.
const std::u16string* pe_version_find(const pe_version_info& info, uint16_t language,
                                      uint16_t code_page, const std::u16string& key) {
  uint32_t want = uint32_t(language) << 16 | code_page;
  for (const pe_string_table& t : info.tables) {
    if (t.language_code_page != want) continue;
    for (const auto& s : t.strings)
      if (s.first == key) return &s.second;
  }
  return nullptr;
}

int pe_read_header_file(const char* path, pe_header_info* out) {
  // A null path is treated like a file that cannot be opened.
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) {
    if (out) *out = pe_header_info{PE_KIND_NONE, 0, -1, 0};
    return PE_KIND_NONE;
  }
  int kind = pe_read_header(file_read, f, out);
  fclose(f);
  return kind;
}

bool pe_read_version_file(const char* path, pe_version_info* out) {
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return false;
  bool ok = pe_read_version(file_read, f, out);
  fclose(f);
  return ok;
}
