// The tar container over a byte-I/O table. The reader takes v7, ustar
// (name prefix), GNU (long names and links, base-256 numbers, sparse files)
// and pax ('x' and 'g' records: path, linkpath, size, mtime, uid, gid, and
// GNU tar's sparse forms 0.0, 0.1 and 1.0) headers and checks every
// header's checksum; the writer writes POSIX ustar headers, with
// a pax record where a name, a size or a time does not fit, zero padding and
// the two end blocks. The tar file-system driver is built on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filesystem/vfs_types.h"

// Header sums: the stored checksum may be either (old writers summed signed
// bytes). Pure, for tests.
bool tar_checksum_ok(const unsigned char header[512]);
// A numeric field: octal (blanks and NULs around the digits) or GNU base-256.
// False when the field holds something else.
bool tar_parse_number(const unsigned char* field, size_t length, uint64_t* value);

// ---------------------------------------------------------------------------
// Reading.

enum : char {
  TAR_FILE = '0',
  TAR_HARD_LINK = '1',
  TAR_SYMLINK = '2',
  TAR_CHAR_DEVICE = '3',
  TAR_BLOCK_DEVICE = '4',
  TAR_DIRECTORY = '5',
  TAR_FIFO = '6',
};

// A data region of a sparse member: `length` bytes of the file at `offset`,
// stored `stored` bytes after the member's data offset. The regions are in
// order, none empty; the rest of the file is holes, read as zeros.
struct tar_region {
  uint64_t offset;
  uint64_t length;
  uint64_t stored;
};

struct tar_member {
  std::string name;  // as stored (bytes, usually UTF-8); folders may end in '/'
  std::string link;  // target of a link
  char type;         // TAR_FILE, TAR_DIRECTORY, ... (contiguous files read as files)
  uint32_t mode;     // permission bits
  uint32_t uid;
  uint32_t gid;
  int64_t mtime;
  uint64_t size;           // the file's size (a sparse file's with its holes)
  uint64_t header_offset;  // of its first header (long-name and pax records included)
  uint64_t data_offset;    // of its data (a sparse file's first stored region)
  bool name_ok;            // false when the stored name cannot be used (a NUL inside)
  bool sparse;             // a GNU sparse file: its data are the regions of `map`
  std::vector<tar_region> map;
};

struct tar_reader;

// Null when the container does not begin with a valid tar header. The table
// and stream stay the caller's.
tar_reader* tar_reader_open(const vfs_io_callbacks* table, void* stream);
void tar_reader_close(tar_reader** reader);
// Members in archive order: 0 with the member, 1 at the end of the archive,
// -1 on a damaged header or an archive that ends inside a member (what came
// before stays valid; the error says where).
int tar_reader_first(tar_reader* reader, tar_member* out);
int tar_reader_next(tar_reader* reader, tar_member* out);
// Reads a member's bytes at a position of the file: bytes read, 0 at its
// end, -1 when the archive ends early or the container fails. A sparse
// file's holes read as zeros, and a read ends where a hole or a region
// ends, so that a reader meets each hole whole.
int64_t tar_reader_read(tar_reader* reader, const tar_member& member, uint64_t position,
                        void* buffer, size_t count);
// The member whose header is at an offset (a locator); 0 or -1 (the error
// says why). The enumeration in progress is not disturbed.
int tar_reader_member_at(tar_reader* reader, uint64_t header_offset, tar_member* out);
const std::wstring& tar_reader_error(const tar_reader* reader);

// ---------------------------------------------------------------------------
// Writing.

struct tar_writer;

struct tar_new_member {
  const char* name;  // bytes, '/' separators; a folder may end in '/'
  char type;         // TAR_FILE, TAR_DIRECTORY or TAR_SYMLINK
  uint32_t mode;     // permission bits; 0 gives 0644 (folders 0755)
  int64_t mtime;
  uint64_t size;     // the bytes that will be written (files)
  const char* link;  // symlink target, or null
};

tar_writer* tar_writer_open(const vfs_io_callbacks* table, void* stream);
// Writes the member's header(s) at once; 0 or -1. The member before it must
// have been ended.
int tar_writer_begin(tar_writer* writer, const tar_new_member& member);
// 0, or -1 past the announced size or on a failed write.
int tar_writer_write(tar_writer* writer, const void* data, size_t count);
// Pads the member to a whole block; -1 when fewer bytes came than its header
// announced (the archive is then unusable).
int tar_writer_end(tar_writer* writer);
// Writes the two end blocks and frees the writer; 0, or -1 when anything of
// the archive failed, with the words in error (may be null).
int tar_writer_finish(tar_writer** writer, std::wstring* error);
void tar_writer_abandon(tar_writer** writer);
uint64_t tar_writer_member_bytes(const tar_writer* writer);
const std::wstring& tar_writer_error(const tar_writer* writer);
