// Cabinet files read with libmspack through a byte-I/O stream: no disk copy
// of the cabinet is needed, and a member's bytes go to a sink of the
// caller's (a temporary file, memory, or straight to a target). Extraction
// checks the cabinet's block checksums and the decompressors' own checks:
// damaged data give an error, never a short member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

struct cab_archive;

// Receives extracted bytes; 1 to go on, 0 to fail the extraction.
typedef int (*cab_sink_fn)(void* user, const void* data, size_t count);

// Null when the stream holds no cabinet the library accepts. The stream
// stays the caller's and must outlive the archive.
cab_archive* cab_open_stream(void* stream, const vfs_io_callbacks* table);
void cab_close(cab_archive** archive);

size_t cab_count(const cab_archive* archive);
// The member as a DOS-layout entry: its stored path (backslashes) as the
// name, the stored attributes, the DOS time as all three times, the size.
// Names flagged as UTF-8 are read as such, others in the ANSI code page.
int cab_member_entry(const cab_archive* archive, size_t index, vfs_entry* out);
// The member whose stored path equals `path`, letter case ignored and '/'
// equal to '\\'; -1 when there is none.
long cab_find(const cab_archive* archive, const wchar_t* path);
// Writes the member's bytes to the sink: 0, or -1 (words in cab_last_error).
int cab_extract(cab_archive* archive, size_t index, cab_sink_fn sink, void* user);
const char* cab_last_error(const cab_archive* archive);
