// Builds small Windows executables for the tests: an MZ stub, optionally an NE
// or a PE header, and for PE a resource section holding a version resource.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pvx_test {

// Every field but kind matters only for the PE kinds, since make_executable returns for MZ and NE
// before it reads the others.
struct PeFixture {
  enum Kind { MZ, NE, PE32, PE64 } kind = PE32;
  bool console = false;
  uint32_t link_time = 0x5F000000;
  uint32_t image_size = 0x3000;
  bool with_version = true;
  uint16_t language = 0x0409, code_page = 0x04B0;
  bool with_translation = true;
  uint16_t file_version[4] = {5, 1, 2600, 0};
  std::vector<std::pair<std::u16string, std::u16string>> strings = {
      {u"CompanyName", u"Orvisk Test"}, {u"FileVersion", u"5, 1, 2600, 0"}};
};

// Grows a byte string in little-endian order: u32(0x040904B0) appends B0 04 09 04. The appending
// methods write at the end, while set_u16 and set_u32 overwrite bytes that must already be there.
class Bytes {
 public:
  std::string data;
  void u8(unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); }
  void u16(unsigned v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void text(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    u16(0);
  }
  // Alignment counts from the start of data, so a node built in its own Bytes keeps its inner
  // padding right only when it is copied to a multiple of four.
  void align4() {
    while (data.size() % 4) u8(0);
  }
  void pad_to(size_t n) {
    while (data.size() < n) u8(0);
  }
  void set_u16(size_t at, unsigned v) {
    data[at] = char(v & 0xFF);
    data[at + 1] = char((v >> 8) & 0xFF);
  }
  void set_u32(size_t at, uint32_t v) {
    set_u16(at, v & 0xFFFF);
    set_u16(at + 2, v >> 16);
  }
};

// One version-tree node: header, key, value, children; the length is filled
// in afterwards.
inline void version_node(Bytes& b, const std::u16string& key, uint16_t type,
                         const std::string& value, uint16_t value_length,
                         const std::vector<std::string>& children) {
  size_t start = b.data.size();
  b.u16(0);
  b.u16(value_length);
  b.u16(type);
  b.text(key);
  b.align4();
  b.data += value;
  for (const std::string& c : children) {
    // Padding goes before each child and none after the last, so the node's length covers the gaps
    // between children but no tail.
    b.align4();
    b.data += c;
  }
  b.set_u16(start, static_cast<unsigned>(b.data.size() - start));
}

// Works from the leaves up, since version_node takes children as finished bytes: the strings,
// their table, StringFileInfo, the optional VarFileInfo and last the root.
inline std::string version_resource(const PeFixture& f) {
  Bytes fixed;
  fixed.u32(0xFEEF04BD);
  fixed.u32(0x00010000);
  fixed.u32(uint32_t(f.file_version[0]) << 16 | f.file_version[1]);
  fixed.u32(uint32_t(f.file_version[2]) << 16 | f.file_version[3]);
  for (int i = 0; i < 9; ++i) fixed.u32(0);
  std::vector<std::string> strings;
  for (const auto& s : f.strings) {
    Bytes v;
    v.text(s.second);
    Bytes node;
    // A text value's length is counted in 16-bit units with the terminator, not in bytes: "Probe"
    // gives 6. The binary values below are counted in bytes.
    version_node(node, s.first, 1, v.data, static_cast<uint16_t>(s.second.size() + 1), {});
    strings.push_back(node.data);
  }
  char key[9];
  std::snprintf(key, sizeof key, "%04x%04x", f.language, f.code_page);
  std::u16string table_key(key, key + 8);
  Bytes table;
  version_node(table, table_key, 1, "", 0, strings);
  Bytes string_info;
  version_node(string_info, u"StringFileInfo", 1, "", 0, {table.data});
  std::vector<std::string> children = {string_info.data};
  if (f.with_translation) {
    Bytes value;
    value.u16(f.language);
    value.u16(f.code_page);
    Bytes var;
    version_node(var, u"Translation", 0, value.data, 4, {});
    Bytes var_info;
    version_node(var_info, u"VarFileInfo", 1, "", 0, {var.data});
    children.push_back(var_info.data);
  }
  Bytes root;
  version_node(root, u"VS_VERSION_INFO", 0, fixed.data, 52, children);
  return root.data;
}

inline std::string make_executable(const PeFixture& f) {
  Bytes b;
  b.u8('M');
  b.u8('Z');
  b.pad_to(0x3C);
  // The word at 0x3C is the offset of the newer header; zero means there is none.
  b.u32(f.kind == PeFixture::MZ ? 0 : 0x40);
  b.pad_to(0x40);
  if (f.kind == PeFixture::MZ) return b.data;
  if (f.kind == PeFixture::NE) {
    b.u8('N');
    b.u8('E');
    b.pad_to(0x80);
    return b.data;
  }
  bool wide = f.kind == PeFixture::PE64;
  const uint32_t section_rva = 0x1000, section_raw = 0x200;
  std::string version = f.with_version ? version_resource(f) : std::string();
  // Resource tree: type 16 -> name 1 -> language -> data entry -> data.
  Bytes rsrc;
  // Each call adds a 16-byte header that announces one entry by id, then that 8-byte entry. So the
  // three levels start at 0, 24 and 48, the data entry at 72 and the version data at 88.
  auto directory = [&](uint32_t id, uint32_t target) {
    for (int i = 0; i < 3; ++i) rsrc.u32(0);
    rsrc.u16(0);
    rsrc.u16(1);
    rsrc.u32(id);
    rsrc.u32(target);
  };
  if (f.with_version) {
    // The high bit marks an offset that leads to another directory; the third level leaves it
    // clear because 72 is a data entry.
    directory(16, 0x80000000u | 24);
    directory(1, 0x80000000u | 48);
    directory(f.language, 72);
    // The data entry holds an address in the loaded image, unlike the directory offsets, which
    // count from the section's start.
    rsrc.u32(section_rva + 88);
    rsrc.u32(static_cast<uint32_t>(version.size()));
    rsrc.u32(0);
    rsrc.u32(0);
    rsrc.data += version;
  } else {
    for (int i = 0; i < 4; ++i) rsrc.u32(0);
  }
  uint32_t raw_size = static_cast<uint32_t>((rsrc.data.size() + 0x1FF) & ~0x1FFu);

  b.data += std::string("PE\0\0", 4);
  b.u16(wide ? 0x8664 : 0x14C);
  b.u16(1);
  b.u32(f.link_time);
  b.u32(0);
  b.u32(0);
  uint16_t optional_size = wide ? 240 : 224;
  b.u16(optional_size);
  b.u16(0x0102);
  size_t oh = b.data.size();
  b.pad_to(oh + optional_size);
  b.set_u16(oh, wide ? 0x20B : 0x10B);
  b.set_u32(oh + 56, f.image_size);
  b.set_u16(oh + 68, f.console ? 3 : 2);
  size_t dirs = oh + (wide ? 112 : 96);
  b.set_u32(oh + (wide ? 108 : 92), 16);
  // A directory entry takes 8 bytes, so the third one, for resources, starts 16 bytes in.
  b.set_u32(dirs + 16, section_rva);
  b.set_u32(dirs + 20, static_cast<uint32_t>(rsrc.data.size()));
  // Section table.
  b.data += std::string(".rsrc\0\0\0", 8);
  b.u32(static_cast<uint32_t>(rsrc.data.size()));
  b.u32(section_rva);
  b.u32(raw_size);
  b.u32(section_raw);
  for (int i = 0; i < 4; ++i) b.u32(0);
  // The headers end at byte 368 at most, so this padding always reaches the section's raw offset.
  b.pad_to(section_raw);
  b.data += rsrc.data;
  b.pad_to(section_raw + raw_size);
  return b.data;
}

}  // namespace pvx_test
