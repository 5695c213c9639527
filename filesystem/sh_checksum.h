// Byte-level services over any byte-I/O table: checksums (CRC-32 and MD5),
// Base64, hex dumps, the export of bytes as C source, text-or-binary tests and
// short preview texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

// Checksum kinds of file_checksum.
enum { SH_CHECKSUM_CRC32 = 0, SH_CHECKSUM_MD5 = 1 };

// The checksum of everything the stream yields as lower-case hexadecimal
// text: eight digits for CRC-32, 32 for MD5. Without a buffer one of 1 MiB is
// used for the call. 1 on success; 0 on a read error or an unknown kind (the
// text is then empty).
int file_checksum(const wchar_t* name, uint64_t size, void* stream, const vfs_io_callbacks* table,
                  void* buffer, size_t buffer_size, int kind, wchar_t* text, size_t capacity);

// Reads the stream to its end into its MD5 digest (RFC 1321, through
// nettle); progress (may be null) sees each chunk and may stop the run. False on a read error or a
// stop.
bool file_md5(void* stream, const vfs_io_callbacks* table, void* buffer, size_t buffer_size,
              const wchar_t* name, uint64_t size, vfs_stream_progress progress, void* user,
              unsigned char digest[16]);

// Base64 (RFC 4648 alphabet, '=' padding, no line breaks). A count of 0
// takes the data as a zero-terminated string. The text is allocated with
// malloc and zero-terminated; returns its length, or -1 when no memory.
long base64_encode(const void* bytes, size_t count, char** text);
// Decodes into a malloc'ed buffer with a zero byte after the data. Line
// breaks (CR, LF) are skipped; any other character outside the alphabet,
// misplaced padding or a last group that is not whole makes the input bad:
// the result is -1 and *bytes is null. Empty input gives 0 and no buffer.
long base64_decode(const char* text, unsigned char** bytes);

// Writes one hex-dump line per 16 bytes (offset, bytes, text column, '%'
// doubled, CRLF after each) of at most length bytes from offset on. Returns
// the bytes dumped, or -1 on a seek, read or write failure.
int64_t sh_hex_dump(void* source, const vfs_io_callbacks* source_table, void* target,
                    const vfs_io_callbacks* target_table, uint64_t offset, uint64_t length);

// C source of bytes: "static [const ]unsigned char name[] = {", the values
// "0x%02x" separated by ", ", per_line to a line, then "};". The writer
// returns the characters it took, 0 or less to stop. Returns the characters
// written.
typedef long (*sh_text_writer)(void* user, const char* text, size_t length);
size_t sh_c_array_format(sh_text_writer writer, void* user, const unsigned char* bytes,
                         size_t count, size_t per_line, const char* name, const char* line_end,
                         int first, int last, int is_const);

// A read-only stream producing the C source of a source stream's bytes. The
// reader table receives read, tell and seek (only back to offset 0); the
// state is passed as the stream to those operations. Null when the
// arguments are unusable (per_line 0) or no memory.
struct sh_c_array_state;
sh_c_array_state* sh_c_array_open(void* source, const vfs_io_callbacks* source_table,
                                  uint64_t total, vfs_io_callbacks* reader, size_t per_line,
                                  const char* name, const char* line_end, int is_const);
void sh_c_array_close(sh_c_array_state** state);
// Whether the last read stopped because the source failed or ended early.
int sh_c_array_failed(const sh_c_array_state* state);

// Text sniffing. count -1 means zero-terminated.
bool sh_has_only_text_bytes(const unsigned char* bytes, long count, int strict,
                            int allow_final_zero);
bool sh_is_unicode_text(const unsigned char* bytes, long count);
bool sh_stream_is_text(void* stream, const vfs_io_callbacks* table, bool default_value);

// Up to line_count lines of the stream: text (CR LF line ends, the final line
// feed removed) or a hex dump; each character of doubled is written twice.
// Allocated with malloc; null when nothing could be read.
wchar_t* sh_make_preview_text(void* stream, const vfs_io_callbacks* table, int text_mode,
                              int line_count, int line_width, const wchar_t* doubled,
                              size_t doubled_count);
