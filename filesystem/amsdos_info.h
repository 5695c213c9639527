// Amsdos file headers and CPC file checks: the 128-byte header that the CPC's
// disk operating system puts in front of a file (its CP/M name, type, length
// and checksum), expansion ROM images, the CP/M display form of an 11-byte
// name and the space a size takes in disk blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// The size rounded up to whole units (blocks) and then to whole KiB, as
// "%dK"; nothing (an empty buffer, 0) from 1000K on. A unit of 0 counts as 1.
// Returns the characters written.
size_t FormatBlocksK(uint64_t size, uint64_t unit, char* buffer, size_t capacity);

// The display form of the 11 name bytes of a CP/M directory entry or an
// Amsdos header: "NAME.EXT", attribute bits (bit 7) cleared, the blanks (or
// zeros) that pad either part dropped, no dot for an empty extension. A byte
// that cannot stand in a file name (control characters, \ / ? * " and the
// dot) shows as '_', and a name with nothing left shows as "_", so that every
// name read from a disk can be listed and opened. Returns the characters
// written (at most 12).
size_t cpm_display_name(const unsigned char name[11], char* buffer, size_t capacity);

// The CP/M name kept in the header (bytes 1 to 11) in display form.
size_t GetAmsdosName(const unsigned char header[128], char* buffer, size_t capacity);

// "Basic" (0), "Basic (protected)" (1), "Binary" (2); null for other types.
const char* GetAmsdosTypeName(int type);

uint32_t byte_sum(const unsigned char* bytes, size_t count);
// The sum of header bytes 0 to 66.
uint32_t amsdos_checksum(const unsigned char* header);
// The file type byte of a valid Amsdos header at the start of `data`, or -1:
// no data, fewer than 128 bytes, a file length whose low 16 bits are 0, a
// stored checksum of 0 or one that differs from the low 16 bits of the sum.
int amsdos_file_type(const unsigned char* data, size_t length);
// 1 for a CPC expansion ROM image of at least 16,384 bytes, else 0.
int cpc_rom_check(const unsigned char* data, size_t length);
