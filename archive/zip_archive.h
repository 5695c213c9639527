// The zip container over a byte-I/O table, read and written with minizip
// (64-bit callbacks): central-directory enumeration with member names in the
// right code page, member streams that check passwords and CRCs, and a
// writer that uses the zip64 extension where sizes or offsets need it. The
// zip file-system driver is built on these; they know nothing of trees.
//
// Errors carry words on the handle ("CRC mismatch in member a.txt"); a read
// error is never an end of data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "filesystem/vfs_types.h"

// ---------------------------------------------------------------------------
// Member names.

// General-purpose flag bits and host systems (upper byte of "version made by").
enum : uint16_t {
  ZIP_FLAG_ENCRYPTED = 0x0001,
  ZIP_FLAG_DESCRIPTOR = 0x0008,
  ZIP_FLAG_UTF8 = 0x0800,
};
enum : uint16_t { ZIP_HOST_DOS = 0, ZIP_HOST_UNIX = 3, ZIP_HOST_ANSI = 11, ZIP_HOST_MACOS = 19 };

// A stored name as wide text: UTF-8 when the flag says so or the archive
// was made on Unix or macOS (bytes that are not UTF-8 kept losslessly), the
// ANSI code page for host 11, the OEM code page otherwise. False for a name
// that holds a NUL byte (no name of ours can carry it).
bool zip_decode_name(const char* bytes, size_t length, uint16_t flags, uint16_t host,
                     std::wstring* out);
// The bytes and flag a new member's name is stored with: plain ASCII as it
// is; any other name as UTF-8 with the flag set, so that every character
// survives (a code page would lose the ones it lacks).
void zip_encode_name(const wchar_t* name, std::string* out, uint16_t* flags);

// Whether names made on a host are case-sensitive and kept exactly (Unix,
// BeOS, macOS): such names never fold into each other or lose trailing dots.
bool zip_host_names_exact(uint16_t host);

// Method text of a listing row: "Stored", "Defl:N", "Defl:X", "Defl:F", or "".
const wchar_t* zip_method_text(uint16_t method, uint16_t flags);

// ---------------------------------------------------------------------------
// Reading.

struct zip_member_info {
  std::wstring name;    // as stored, decoded; folders keep their trailing separator
  uint32_t attributes;  // DOS attributes; 0x10 for folders, 0x100 added when encrypted
  uint32_t unix_mode;   // mode bits of Unix-made members, else 0
  uint16_t host;
  uint16_t flags;
  uint16_t method;
  uint32_t dos_time;
  vfs_time time;  // the DOS date and time read as local time
  uint32_t crc;
  uint64_t size;
  uint64_t packed;
  uint64_t locator;  // finds the member again (zip_reader_goto)
  bool is_dir;
  bool name_ok;  // false when the stored name cannot be used
};

struct zip_reader;

// Null when the container holds no zip (no end-of-central-directory record).
// The table and stream stay the caller's.
zip_reader* zip_reader_open(const vfs_io_callbacks* table, void* stream);
void zip_reader_close(zip_reader** reader);
// Enumeration in central-directory order: 0 with the entry in out, 1 at the
// end, -1 when the central directory is damaged (the error says where).
int zip_reader_first(zip_reader* reader, zip_member_info* out);
int zip_reader_next(zip_reader* reader, zip_member_info* out);
// Makes the member of a locator current; 0 or -1.
int zip_reader_goto(zip_reader* reader, uint64_t locator, zip_member_info* out);
// Number of entries the central directory announces.
uint64_t zip_reader_count(zip_reader* reader);
const std::wstring& zip_reader_error(const zip_reader* reader);

// Results of opening the current member.
enum {
  ZIP_OPEN_OK = 0,
  ZIP_OPEN_FAILED = -1,         // damaged, unsupported method; the error says which
  ZIP_OPEN_NEED_PASSWORD = -2,  // encrypted and no password given
  ZIP_OPEN_BAD_PASSWORD = -3,   // the password does not fit the member
};
// Opens the current member for reading (one at a time per reader). A
// password is needed only for encrypted members and is checked against the
// member's encryption header before any data is read.
int zip_member_open(zip_reader* reader, const char* password);
// Bytes delivered, 0 at the end once all the member's bytes have come and
// its CRC matched, -1 on an error (a data error, a CRC mismatch, a member
// that ends early; the error says which). Errors are sticky until reopening.
int64_t zip_member_read(zip_reader* reader, void* buffer, size_t count);
// Moves to an offset of the uncompressed data: forward by skipping, backward
// by starting over. 0, or -1.
int zip_member_seek(zip_reader* reader, uint64_t offset);
uint64_t zip_member_tell(const zip_reader* reader);
void zip_member_close(zip_reader* reader);
// Whether the open member failed with a wrong password (a data error on an
// encrypted member).
bool zip_member_bad_password(const zip_reader* reader);

// A member as stored, for carrying it whole into a new archive: its header
// fields, its extra fields (without the 64-bit sizes, which the writer
// makes anew) and its stored bytes.
struct zip_raw_member {
  uint16_t made_by;
  uint16_t flags;
  uint16_t method;
  uint32_t dos_time;
  uint32_t crc;
  uint64_t size;
  uint64_t packed;
  uint16_t internal;
  uint32_t external;
  std::string name;           // the bytes as stored
  std::string local_extra;    // extra fields of the local header
  std::string central_extra;  // extra fields of the central header
  std::string comment;
};
// The current member's fields; the stored bytes then come from
// zip_raw_read. 0, or -1 with the error set.
int zip_reader_raw(zip_reader* reader, zip_raw_member* out);
// Stored bytes of the member zip_reader_raw described: bytes delivered, 0
// at their end, -1 on a read error.
int64_t zip_raw_read(zip_reader* reader, void* buffer, size_t count);

// ---------------------------------------------------------------------------
// Writing.

struct zip_writer;

struct zip_new_member {
  const wchar_t* name;   // with '/' separators; a folder ends in '/'
  vfs_time time;         // stored as a local DOS date and time
  uint32_t attributes;   // DOS attributes, stored as the external attributes
  int level;             // 0-9
  const char* password;  // null or "" for none
  uint32_t crc;          // the data's CRC-32, needed with a password (the
                         // encryption header carries part of it)
  int64_t size;          // the data's size when known, else -1
};

// A new archive at the container's current position. Null on failure.
zip_writer* zip_writer_open(const vfs_io_callbacks* table, void* stream);
// Begins a member; 0 or -1. A member whose size may reach 4 GiB, or that
// starts past 4 GiB, is written with zip64 fields.
int zip_writer_begin(zip_writer* writer, const zip_new_member& member);
// 0, or -1 (the member and the archive are then unusable).
int zip_writer_write(zip_writer* writer, const void* data, size_t count);
uint64_t zip_writer_member_bytes(const zip_writer* writer);
// Ends the member begun last; 0 or -1.
int zip_writer_end(zip_writer* writer);
// Writes the central directory and frees the writer; 0, or -1 when anything
// of the archive failed (an earlier member included), with the words in
// error (may be null).
int zip_writer_finish(zip_writer** writer, std::wstring* error);
// Carries a member of another archive over whole: its fields and stored
// bytes as they are (read from the reader zip_reader_raw described it
// from). 0, or -1 (the archive is then unusable).
int zip_writer_copy_raw(zip_writer* writer, const zip_raw_member& member, zip_reader* from);
// The archive's comment, written when the archive is finished (null or ""
// for none).
void zip_writer_set_comment(zip_writer* writer, const wchar_t* comment);
// Frees the writer without finishing the archive.
void zip_writer_abandon(zip_writer** writer);
const std::wstring& zip_writer_error(const zip_writer* writer);
