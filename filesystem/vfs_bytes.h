// Bounded little- and big-endian reads for the binary formats (archive
// headers, disk images, executables). Every read names the bytes it may
// touch: it succeeds only when the whole field lies inside them and never
// reads a byte past the end.
//
// Two forms:
// - at an offset of a span: vfs_get_u32le(data, size, offset, &value) -> 0,
//   or -1 (value untouched) when offset + 4 passes size;
// - a cursor that moves on: vfs_bytes c = vfs_bytes_over(data, size); then
//   vfs_bytes_u32le(&c, &value) ... A read that does not fit fails, leaves
//   the position where it was and marks the cursor failed; every later read
//   of that cursor fails too, so a run of reads can be checked once at the
//   end (`if (c.failed) ...`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vfs_bytes_detail {

// Whether [offset, offset + n) lies inside size bytes, without overflow.
inline bool fits(size_t size, size_t offset, size_t n) { return n <= size && offset <= size - n; }

template <class T>
inline T little(const unsigned char* p) {
  T v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = static_cast<T>((v << 8) | p[i]);
  return v;
}

template <class T>
inline T big(const unsigned char* p) {
  T v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>((v << 8) | p[i]);
  return v;
}

template <class T, bool Big>
inline int get(const void* data, size_t size, size_t offset, T* out) {
  if (!data || !fits(size, offset, sizeof(T))) return -1;
  const unsigned char* p = static_cast<const unsigned char*>(data) + offset;
  *out = Big ? big<T>(p) : little<T>(p);
  return 0;
}

}  // namespace vfs_bytes_detail

// ---- at an offset ------------------------------------------------------------

inline int vfs_get_u8(const void* data, size_t size, size_t offset, uint8_t* out) {
  return vfs_bytes_detail::get<uint8_t, false>(data, size, offset, out);
}
inline int vfs_get_u16le(const void* data, size_t size, size_t offset, uint16_t* out) {
  return vfs_bytes_detail::get<uint16_t, false>(data, size, offset, out);
}
inline int vfs_get_u16be(const void* data, size_t size, size_t offset, uint16_t* out) {
  return vfs_bytes_detail::get<uint16_t, true>(data, size, offset, out);
}
inline int vfs_get_u32le(const void* data, size_t size, size_t offset, uint32_t* out) {
  return vfs_bytes_detail::get<uint32_t, false>(data, size, offset, out);
}
inline int vfs_get_u32be(const void* data, size_t size, size_t offset, uint32_t* out) {
  return vfs_bytes_detail::get<uint32_t, true>(data, size, offset, out);
}
inline int vfs_get_u64le(const void* data, size_t size, size_t offset, uint64_t* out) {
  return vfs_bytes_detail::get<uint64_t, false>(data, size, offset, out);
}
inline int vfs_get_u64be(const void* data, size_t size, size_t offset, uint64_t* out) {
  return vfs_bytes_detail::get<uint64_t, true>(data, size, offset, out);
}

// ---- a cursor ------------------------------------------------------------------

struct vfs_bytes {
  const unsigned char* data;
  size_t size;
  size_t pos;   // the next byte to read
  bool failed;  // a read did not fit: this and every later read failed
};

inline vfs_bytes vfs_bytes_over(const void* data, size_t size) {
  return vfs_bytes{static_cast<const unsigned char*>(data), data ? size : 0, 0, false};
}

// The bytes after the position.
inline size_t vfs_bytes_left(const vfs_bytes* c) { return c->failed ? 0 : c->size - c->pos; }

namespace vfs_bytes_detail {

// Takes n bytes at the position: a pointer to them, or null (failed).
inline const unsigned char* take(vfs_bytes* c, size_t n) {
  if (c->failed || !fits(c->size, c->pos, n)) {
    c->failed = true;
    return nullptr;
  }
  const unsigned char* p = c->data + c->pos;
  c->pos += n;
  return p;
}

template <class T, bool Big>
inline int read(vfs_bytes* c, T* out) {
  const unsigned char* p = take(c, sizeof(T));
  if (!p) return -1;
  *out = Big ? big<T>(p) : little<T>(p);
  return 0;
}

}  // namespace vfs_bytes_detail

inline int vfs_bytes_u8(vfs_bytes* c, uint8_t* out) {
  return vfs_bytes_detail::read<uint8_t, false>(c, out);
}
inline int vfs_bytes_u16le(vfs_bytes* c, uint16_t* out) {
  return vfs_bytes_detail::read<uint16_t, false>(c, out);
}
inline int vfs_bytes_u16be(vfs_bytes* c, uint16_t* out) {
  return vfs_bytes_detail::read<uint16_t, true>(c, out);
}
inline int vfs_bytes_u32le(vfs_bytes* c, uint32_t* out) {
  return vfs_bytes_detail::read<uint32_t, false>(c, out);
}
inline int vfs_bytes_u32be(vfs_bytes* c, uint32_t* out) {
  return vfs_bytes_detail::read<uint32_t, true>(c, out);
}
inline int vfs_bytes_u64le(vfs_bytes* c, uint64_t* out) {
  return vfs_bytes_detail::read<uint64_t, false>(c, out);
}
inline int vfs_bytes_u64be(vfs_bytes* c, uint64_t* out) {
  return vfs_bytes_detail::read<uint64_t, true>(c, out);
}

// Signed fields in two's complement, as every format here stores them.
inline int vfs_bytes_i16le(vfs_bytes* c, int16_t* out) {
  uint16_t v = 0;
  if (vfs_bytes_u16le(c, &v) != 0) return -1;
  *out = static_cast<int16_t>(v);
  return 0;
}
inline int vfs_bytes_i32le(vfs_bytes* c, int32_t* out) {
  uint32_t v = 0;
  if (vfs_bytes_u32le(c, &v) != 0) return -1;
  *out = static_cast<int32_t>(v);
  return 0;
}

// A single-precision IEEE 754 number, bit for bit: a NaN or an infinity
// comes back as it is, for the caller to refuse or replace.
inline int vfs_bytes_f32le(vfs_bytes* c, float* out) {
  static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559,
                "floats are IEEE 754 singles");
  uint32_t bits = 0;
  if (vfs_bytes_u32le(c, &bits) != 0) return -1;
  std::memcpy(out, &bits, sizeof bits);
  return 0;
}

// A variable-length number of 7 bits a byte, the low group first, the top
// bit of a byte saying that another follows; at most ten bytes, and the
// tenth may carry only the top bit of the value. A number that runs past
// the end or over 64 bits fails (position unchanged).
inline int vfs_bytes_varint(vfs_bytes* c, uint64_t* out) {
  if (c->failed) return -1;
  uint64_t v = 0;
  for (size_t i = 0; i < 10; ++i) {
    if (!vfs_bytes_detail::fits(c->size, c->pos, i + 1)) break;
    const unsigned char b = c->data[c->pos + i];
    if (i == 9 && (b & 0x7E)) break;
    v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) {
      c->pos += i + 1;
      *out = v;
      return 0;
    }
  }
  c->failed = true;
  return -1;
}

// Copies n bytes out (nothing on failure).
inline int vfs_bytes_copy(vfs_bytes* c, void* out, size_t n) {
  const unsigned char* p = vfs_bytes_detail::take(c, n);
  if (!p) return -1;
  if (n) std::memcpy(out, p, n);
  return 0;
}

// A view of the next n bytes, valid as long as the data: for names and
// nested structures read in place.
inline int vfs_bytes_view(vfs_bytes* c, size_t n, const unsigned char** out) {
  const unsigned char* p = vfs_bytes_detail::take(c, n);
  if (!p) return -1;
  *out = p;
  return 0;
}

inline int vfs_bytes_skip(vfs_bytes* c, size_t n) { return vfs_bytes_detail::take(c, n) ? 0 : -1; }

// Moves to an absolute position, which may be the end but not past it.
inline int vfs_bytes_seek(vfs_bytes* c, size_t pos) {
  if (c->failed || pos > c->size) {
    c->failed = true;
    return -1;
  }
  c->pos = pos;
  return 0;
}

// ---- writing ---------------------------------------------------------------------
//
// Stores into a buffer the writer sized itself (a sector, a directory entry
// being built): the field must lie inside it.

namespace vfs_bytes_detail {

template <class T>
inline void put_little(unsigned char* p, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
template <class T>
inline void put_big(unsigned char* p, T v) {
  for (size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<unsigned char>(v >> (8 * (sizeof(T) - 1 - i)));
}

}  // namespace vfs_bytes_detail

inline void vfs_put_u16le(unsigned char* p, uint16_t v) { vfs_bytes_detail::put_little(p, v); }
inline void vfs_put_u16be(unsigned char* p, uint16_t v) { vfs_bytes_detail::put_big(p, v); }
inline void vfs_put_u32le(unsigned char* p, uint32_t v) { vfs_bytes_detail::put_little(p, v); }
inline void vfs_put_u32be(unsigned char* p, uint32_t v) { vfs_bytes_detail::put_big(p, v); }
// The "both byte orders" fields of ISO 9660: little-endian, then big-endian.
inline void vfs_put_u16both(unsigned char* p, uint16_t v) {
  vfs_put_u16le(p, v);
  vfs_put_u16be(p + 2, v);
}
inline void vfs_put_u32both(unsigned char* p, uint32_t v) {
  vfs_put_u32le(p, v);
  vfs_put_u32be(p + 4, v);
}
