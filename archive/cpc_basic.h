// The CPC BASIC lister: a tokenised Locomotive BASIC program, as an Amstrad
// CPC saves it behind its Amsdos header, read as the text that the CPC's
// LIST command shows, one program line at a time, through a read-only
// byte-I/O table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

enum : size_t { CPCBAS_MAX_FILE = 65536, CPCBAS_LINE_BUFFER = 512 };

struct cpcbas_stream {
  unsigned char* data;  // the whole file (owned)
  size_t size;
  size_t line;  // the start of the next line to list
  char buffer[CPCBAS_LINE_BUFFER];
  size_t length;       // characters in the buffer
  size_t position;     // read position in the buffer
  uint64_t delivered;  // characters delivered since the start
  int ended;           // a damaged line ended the listing
};

// Reads the whole stream (1 to 65,536 bytes) and checks that its Amsdos
// header says BASIC (type 0 or 1); fills `table` with read, tell and seek
// (the others none). Null for any other file.
cpcbas_stream* cpcbas_open(void* stream, const vfs_io_callbacks* io, vfs_io_callbacks* table);
// Frees the listing and clears the pointer; 0.
int cpcbas_close(cpcbas_stream** stream);
// Characters of the listing; 0 at its end.
size_t cpcbas_read(void* opaque, void* stream, void* buffer, size_t count);
int64_t cpcbas_tell(void* opaque, void* stream);
// Only back to the start (offset 0, origin 0): 0; -1 for anything else.
int cpcbas_seek(void* opaque, void* stream, int64_t offset, int origin);

// The text of a token byte, and of the byte that follows the prefix 0xFF.
const char* cpcbas_keyword(unsigned byte);
const char* cpcbas_keyword_ff(unsigned byte);
// A five-byte real (four bytes of mantissa, little-endian, and the exponent)
// as "%1.9g" with a point for the decimal sign.
void cpcbas_format_real(const unsigned char bytes[5], char* buffer, size_t capacity);
