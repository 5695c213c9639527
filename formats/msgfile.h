// Message files (.msg) of a phone maker's PC suite: one short text message
// behind the mark "CMessage", shown as one row of "Sender", "Time" (the file
// holds none) and "Text". Every string is read within its own bounds: a
// header of 8 bytes whose last byte counts the UTF-16LE code units (at most
// 255) that follow.
#pragma once

#include <cstddef>
#include <string>

#include "filesystem/vfs_types.h"

struct MsgFile;

// Null when the stream is shorter than 23 bytes or bytes 13-20 are not
// "CMessage".
MsgFile* msg_open(void* stream, const vfs_io_callbacks* io);
// Frees the reader and returns its stream for the caller to close.
void* msg_close(MsgFile* file);

unsigned msg_column_count();
// "Sender", "Time", "Text" for 0, 1, 2; null beyond.
const char* msg_column_name(unsigned column);
unsigned msg_row_count(const MsgFile* file);
// The cell's text; a string cut short by the end of the file is empty.
// False for a row or column out of range.
bool msg_get_cell(MsgFile* file, unsigned row, unsigned column, std::u16string* text);
