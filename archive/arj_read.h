// The ARJ archive reader: finds an archive's first header (also behind a
// self-extracting program), reads the main header and the local file headers
// with their CRC checks, lists the members as directory entries and opens
// members for reading, decompressing them with arj_decode. Reads through a
// byte-I/O table, so an archive may lie in any file system. Writes nothing.
//
// Every member keeps its own position in the container, so a listing and
// several open members of one reader may be used in turn. A member whose data
// do not match its stored CRC-32, whose compressed data are damaged, or which
// is garbled and gets no (or a wrong) password, reports an error instead of
// delivering wrong bytes as if they were right.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

enum : uint32_t {
  ARJ_HEADER_ID = 0xEA60,
  ARJ_MAX_BASIC_HEADER = 2600,
  ARJ_SEARCH_LIMIT = 500000,
};

// ARJ flags of a header.
enum : uint8_t {
  ARJ_FLAG_GARBLED = 0x01,
  ARJ_FLAG_VOLUME = 0x04,
  ARJ_FLAG_EXTFILE = 0x08,
  ARJ_FLAG_PATHSYM = 0x10,
};

// File types of a local header.
enum : uint8_t {
  ARJ_TYPE_BINARY = 0,
  ARJ_TYPE_TEXT = 1,
  ARJ_TYPE_COMMENT = 2,
  ARJ_TYPE_DIRECTORY = 3,
  ARJ_TYPE_VOLUME_LABEL = 4,
  ARJ_TYPE_CHAPTER = 5,
};

// Host systems that decide how names, access modes and times are read.
enum : uint8_t { ARJ_HOST_MSDOS = 0, ARJ_HOST_UNIX = 2, ARJ_HOST_NEXT = 8 };

struct arj_header {
  int64_t position;       // archive position of the header id
  int64_t data_position;  // archive position of the member's data
  uint8_t first_size;
  uint8_t version;
  uint8_t min_version;
  uint8_t host;
  uint8_t flags;
  uint8_t method;
  uint8_t file_type;
  uint8_t modifier;  // the garbling password modifier of a member
  uint32_t time;     // as the host keeps it: arj_header_time decodes it
  uint32_t packed_size;
  uint32_t original_size;
  uint32_t crc;
  uint16_t name_pos;
  uint16_t access_mode;
  uint16_t host_data;  // of the main header: its low byte is the encryption version
  char name[512];
  char comment[2048];
};

struct arj_reader;
struct arj_member;

// A header's modification time as UTC seconds: Unix hosts store seconds
// since 1970, the others a DOS date and time of their local clock.
vfs_time arj_header_time(const arj_header* header);

// Receives each message ("Bad header", "Header CRC error!", ...).
typedef void (*arj_message_fn)(void* user, const char* text);
// Asked for the password of a garbled member: 1 with the password in the
// buffer (NUL-terminated), 0 when the user declines.
typedef int (*arj_password_fn)(void* user, const char* member_name, char* password,
                               size_t capacity);

// Opens a reader on an open stream; null when no valid header lies in the
// first 500,000 bytes. The stream stays the caller's.
arj_reader* arj_open_stream(void* stream, const vfs_io_callbacks* table, arj_message_fn message,
                            void* message_user);
// Opens the stream with the table's open first; it is closed again when no
// reader can be made.
arj_reader* arj_open_path(const wchar_t* path, uint32_t mode, const vfs_io_callbacks* table,
                          arj_message_fn message, void* message_user);
// Frees the reader (its members must be closed) and hands back its stream.
void* arj_close(arj_reader** reader);

void arj_set_password_hook(arj_reader* reader, arj_password_fn hook, void* user);
const arj_header* arj_main_header(const arj_reader* reader);
// Words of the last failure ("CRC mismatch in member x"), "" when none.
const char* arj_last_error(const arj_reader* reader);
// Archive position of the first local file header.
int64_t arj_first_file_position(const arj_reader* reader);

// Reads the header at an archive position: 1 with a header (next = where the
// following header starts), 0 at the end of the archive or at a header that
// is damaged (wrong id, bad size, CRC mismatch): listing stops there.
int arj_read_header_at(arj_reader* reader, int64_t position, arj_header* out, int64_t* next);

// The header as a DOS-layout directory entry with a wide name.
void arj_header_to_entry(const arj_header* header, vfs_entry* out);

// Enumeration of the members as DOS-layout entries with wide names; the
// archive position of the entry last given is arj_current_position.
void arj_list_callbacks_init(arj_reader* reader, vfs_find_callbacks* out);
int64_t arj_current_position(const arj_reader* reader);

// Members.
arj_member* arj_member_open_at(arj_reader* reader, int64_t header_position);
// Letter case ignored; searches from the first file header.
arj_member* arj_member_open_by_name(arj_reader* reader, const char* name);
// Bytes delivered; 0 at the end or after an error (see arj_member_error).
size_t arj_member_read(arj_member* member, void* buffer, size_t count);
// Origins 0, 1, 2 as fseek; -1 for a target outside the member. Seeking
// decodes a compressed member again from its start.
int arj_member_seek(arj_member* member, int64_t offset, int origin);
uint64_t arj_member_tell(const arj_member* member);
int arj_member_eof(const arj_member* member);
// Nonzero after a read error, bad data or a CRC mismatch.
int arj_member_error(const arj_member* member);
const arj_header* arj_member_header(const arj_member* member);
void arj_member_close(arj_member** member);

// A member byte-I/O table over the reader: its open takes the archive
// position of the member's header, passed as a pointer to an int64_t in
// place of the name.
void arj_member_io_at(arj_reader* reader, vfs_io_callbacks* table);
