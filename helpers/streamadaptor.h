// Byte-I/O tables over the toolkit's streams, so that the archive readers
// and writers of the file-system library can work on any wxInputStream or
// wxOutputStream. The stream is passed to the callbacks as their stream
// argument; the table's opaque value is null. Closing leaves the stream
// open: its owner deletes it.
#pragma once

#include "filesystem/vfs_types.h"

// read, tell, seek and close over a wxInputStream.
void FillInputStreamIoCallbacks(vfs_io_callbacks* table);
// write, tell, seek and close over a wxOutputStream.
void FillOutputStreamIoCallbacks(vfs_io_callbacks* table);
