// The self-extracting program's layout: the extractor program, a text block
// of settings, and the zip, one after the other in one file. The builder
// writes the block; the extractor finds where its own program ends, reads
// the block there and opens the zip that follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the builder puts into the block; texts are written as they are held
// (the quotes of quoted switch values included).
struct sfx_block_values {
  std::string name;
  int64_t zip_size = 0;
  std::string exec;
  std::string default_path;
  std::string intro;
  std::string url;
  bool auto_extract = false;
  bool open_folder = false;
  bool delete_files = false;
  bool no_gui = false;
  std::vector<std::string> shortcuts;  // "Shortcut%d=%s|\n" lines, in order
};

// The block's text: "[FE]" and one "key=value" line each, ended by a single
// line feed, no terminating 0.
std::string sfx_format_block(const sfx_block_values& values);

// What the extractor reads back; texts have their enclosing double quotes
// removed and "\n" in the intro becomes a line break.
struct sfx_settings {
  std::string name;
  int64_t zip_size = -1;
  std::string exec;
  std::string default_path;
  std::string intro;
  std::string url;
  bool auto_extract = false;
  bool open_folder = false;
  bool delete_files = false;
  bool no_gui = false;
};

// A block longer than this is not one the builder wrote (its texts are taken
// up to 2,047 characters each, with 16 shortcut lines at most).
enum : size_t { SFX_BLOCK_MAX = 64 * 1024 };

// Parses a whole block. -1 when it does not start with "[FE]\n", a line has
// no "=", or ZipSize is missing or not a decimal number from 0 to 2^31 - 1.
int sfx_parse_block(const char* text, size_t size, sfx_settings* out);

// Where the program part of an ELF file ends: the furthest byte that its
// headers, segments and sections cover. -1 when the file does not start with
// a well-formed 64- or 32-bit ELF header.
int64_t sfx_elf_end(int fd);

// The layout of a self-extracting file read through fd: the settings and
// where the zip starts (it runs to the end of the file). -1 when the file
// holds no block right behind its program part, or the block's ZipSize does
// not match what follows it.
struct sfx_layout {
  sfx_settings settings;
  int64_t block_offset = 0;
  int64_t zip_offset = 0;
  int64_t zip_size = 0;
};
int sfx_read_layout(int fd, sfx_layout* out);
