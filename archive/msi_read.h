// Windows Installer packages read with libmsi: the rows of the "_Streams"
// table (embedded cabinets, binaries, icons, summary information) with their
// names and sizes, and each stream's bytes. A read error is reported as one,
// never as the end of a stream.
#pragma once

#include <cstddef>
#include <cstdint>

struct msi_package;
struct msi_stream;

// Opens the package at a disk path (host bytes) read-only; null when it is
// no installer database.
msi_package* msi_open_path(const char* native_path);
void msi_close(msi_package** package);

// Calls `each` for every row of "_Streams" in table order with the stream's
// name (UTF-8) and size; a row whose size cannot be had is left out. Returns
// the rows given, or -1 when the table cannot be read.
typedef void (*msi_stream_fn)(void* user, const char* name, uint64_t size);
long msi_for_each_stream(msi_package* package, msi_stream_fn each, void* user);

// The stream whose name equals `name` exactly; null when there is none.
msi_stream* msi_stream_open(msi_package* package, const char* name);
uint64_t msi_stream_size(const msi_stream* stream);
uint64_t msi_stream_tell(const msi_stream* stream);
// Bytes read (0 at the end), or -1 on a read error.
long msi_stream_read(msi_stream* stream, void* buffer, size_t count);
// Moves to an absolute position within the stream: 0, or -1.
int msi_stream_seek(msi_stream* stream, uint64_t position);
void msi_stream_close(msi_stream** stream);
