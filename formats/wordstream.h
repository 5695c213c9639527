// The text of a Word document in the binary format: a byte-I/O table layered
// over the document's "WordDocument" stream that presents the text range the
// File Information Block names (with a UTF-16LE mark in front when the text
// is stored as UTF-16), so the text viewer can show it like any text file.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "filesystem/vfs_types.h"

class wxInputStream;

struct word_text_stream;

// Reads the File Information Block of the underlying stream (400 bytes) and
// fills `table` with read, tell and seek over the text; its other entries are
// null. Null when the block is short, the identifier is not a Word one
// (0xA5DB, 0xA5DC, 0xA5EC) or the text range lies outside the stream.
word_text_stream* OpenWordTextStream(void* file, const vfs_io_callbacks* io,
                                     vfs_io_callbacks* table);
// Frees the reader, clears the caller's pointer and returns the underlying
// file for the caller to close.
void* CloseWordTextStream(word_text_stream** reader);
// The number of bytes presented (mark included).
int64_t WordTextStreamLength(const word_text_stream* reader);

// The text of the Word document at a disk path as a seekable stream; null
// when the file is no compound file, has no "WordDocument" stream or that
// stream is refused.
std::unique_ptr<wxInputStream> OpenWordDocumentText(const wxString& nativePath);
