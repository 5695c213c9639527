// Byte-I/O tables over the toolkit's streams, so that the archive readers
// and writers of the file-system library can work on any wxInputStream or
// wxOutputStream: the one adapter from a toolkit stream to a table. The
// stream is passed to the callbacks as their stream argument; the table's
// opaque value is null. Closing leaves the stream open: its owner deletes
// it. The error operation tells a failed read or write (the stream's
// wxSTREAM_READ_ERROR or wxSTREAM_WRITE_ERROR) from the end of the data.
#pragma once

#include "filesystem/vfs_types.h"

class wxInputStream;

// read, tell, seek, close and error over a wxInputStream.
void FillInputStreamIoCallbacks(vfs_io_callbacks* table);
// write, tell, seek, close and error over a wxOutputStream.
void FillOutputStreamIoCallbacks(vfs_io_callbacks* table);

// The host descriptor of a stream that reads a disk file whole from its
// start (the file-system library's disk files and their local copies, the
// toolkit's wxFileInputStream), for a reader that maps the file instead of
// reading it; -1 for any other stream. The stream keeps it.
int InputStreamHostDescriptor(wxInputStream& stream);
