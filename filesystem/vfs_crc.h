// The one CRC-32 of the program (the zip and gzip polynomial, reflected,
// starting from 0): checksums, zip and gzip members, ARJ headers and data.
// libdeflate folds it with the processor's carry-less multiply where there
// is one, about four times as fast as zlib's table, so that a checksum or an
// archive's check keeps up with the disk.
#pragma once

#include <cstddef>
#include <cstdint>

#include <libdeflate.h>

// The CRC of the bytes continued from crc (0 for a new one).
inline uint32_t vfs_crc32(uint32_t crc, const void* data, size_t length) {
  return length ? static_cast<uint32_t>(libdeflate_crc32(crc, data, length)) : crc;
}
