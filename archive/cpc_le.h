// Little-endian fields of the CPC formats (disk headers, directory entries,
// Amsdos headers, BASIC lines). Callers check that the bytes lie inside
// their buffer before they read a field.
#pragma once

#include <cstdint>

inline uint32_t cpc_le16(const unsigned char* p) { return p[0] | uint32_t(p[1]) << 8; }
inline uint32_t cpc_le24(const unsigned char* p) { return cpc_le16(p) | uint32_t(p[2]) << 16; }
inline uint32_t cpc_le32(const unsigned char* p) { return cpc_le24(p) | uint32_t(p[3]) << 24; }
inline void cpc_put_le16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
