// Facts kept in the 128-byte header of an Amsdos file (CPC disks): its CP/M
// name, the name of its type and the space a size takes in disk blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// The size rounded up to whole units (blocks) and then to whole KiB, as
// "%dK"; nothing (an empty buffer, 0) from 1000K on. A unit of 0 counts as 1.
// Returns the characters written.
size_t FormatBlocksK(uint64_t size, uint64_t unit, char* buffer, size_t capacity);

// The CP/M name kept in the header as "NAME.EXT": blanks that pad either part
// are dropped, attribute bits (bit 7) cleared, and the dot is left out for an
// empty extension. Returns the characters written.
size_t GetAmsdosName(const unsigned char header[128], char* buffer, size_t capacity);

// "Basic" (0), "Basic (protected)" (1), "Binary" (2); null for other types.
const char* GetAmsdosTypeName(int type);
