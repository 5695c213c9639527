// A read-only reader of Windows executable headers (MZ, NE, PE) and of the
// version resource of PE files. Executables come from anywhere, so every
// offset and length read from the file is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads count bytes at offset; returns the bytes read.
typedef size_t (*pe_read_fn)(void* user, uint64_t offset, void* buffer, size_t count);

enum {
  PE_KIND_NONE = 0,  // not an executable of these formats
  PE_KIND_MZ = 1,    // MS-DOS program only
  PE_KIND_NE = 2,    // 16-bit Windows
  PE_KIND_PE32 = 3,
  PE_KIND_PE64 = 4,
};

struct pe_header_info {
  int kind;
  int console;          // PE: the console subsystem
  int64_t link_time;    // PE: the file header's time stamp (seconds since 1970); NE: -1
  uint32_t image_size;  // PE: the optional header's size of image; NE: 0
};

// Reads the headers; returns the kind (also stored in out).
int pe_read_header(pe_read_fn read, void* user, pe_header_info* out);

struct pe_string_table {
  uint32_t language_code_page;  // language << 16 | code page, as in the table's key
  std::vector<std::pair<std::u16string, std::u16string>> strings;
};

struct pe_version_info {
  // From the fixed part: file version as four 16-bit numbers.
  uint16_t file_version[4];
  // Translations (language << 16 | code page), in the file's order.
  std::vector<uint32_t> translations;
  std::vector<pe_string_table> tables;
};

// Reads the first version resource of a PE file. False when there is none or
// it is damaged.
bool pe_read_version(pe_read_fn read, void* user, pe_version_info* out);
// The string of the field in the table of that language and code page; null
// when absent. Keys compare exactly, as the format stores them.
const std::u16string* pe_version_find(const pe_version_info& info, uint16_t language,
                                      uint16_t code_page, const std::u16string& key);

// The same over a file on disk (host path bytes).
int pe_read_header_file(const char* path, pe_header_info* out);
bool pe_read_version_file(const char* path, pe_version_info* out);
