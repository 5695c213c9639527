#include "platform/fsname.h"

#include <limits.h>

#include <cstdint>
#include <cstring>

namespace {

// Appends one wide character as bytes; returns the count or 0 when it does
// not fit. Escaped bytes go out as themselves.
size_t encode(wchar_t wc, char* out, size_t room) {
  uint32_t c = static_cast<uint32_t>(wc);
  if (c >= 0xDC80 && c <= 0xDCFF) {
    if (room < 1) return 0;
    out[0] = static_cast<char>(c - 0xDC00);
    return 1;
  }
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate has no bytes
  if (c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    if (room < 1) return 0;
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    if (room < 2) return 0;
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    if (room < 3) return 0;
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  if (room < 4) return 0;
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Decodes one well-formed UTF-8 sequence at s (n bytes left); returns its
// length, or 0 when the bytes there are not valid UTF-8.
size_t decode(const unsigned char* s, size_t n, uint32_t* cp) {
  unsigned char b = s[0];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  size_t len;
  uint32_t c, min;
  if ((b & 0xE0) == 0xC0) {
    len = 2, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, c = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not valid UTF-8;
  // they are kept as escaped bytes so that they round-trip exactly.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return len;
}

}  // namespace

long pvx_name_to_native(const wchar_t* name, char* out, size_t capacity) {
  if (!out || capacity == 0) return -1;
  size_t pos = 0;
  for (const wchar_t* p = name; p && *p; ++p) {
    size_t n = encode(*p, out + pos, capacity - 1 - pos);
    if (n == 0) {
      out[0] = 0;
      return -1;
    }
    pos += n;
  }
  out[pos] = 0;
  return static_cast<long>(pos);
}

std::string pvx_name_to_native(const wchar_t* name) {
  std::string s;
  char buf[4];
  for (const wchar_t* p = name; p && *p; ++p) s.append(buf, encode(*p, buf, sizeof buf));
  return s;
}

long pvx_name_from_native(const char* bytes, size_t length, wchar_t* out, size_t capacity) {
  if (!out || capacity == 0) return -1;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  size_t pos = 0;
  for (size_t i = 0; i < length;) {
    if (pos + 1 >= capacity) {
      out[0] = 0;
      return -1;
    }
    uint32_t cp;
    size_t n = decode(s + i, length - i, &cp);
    if (n == 0) {
      out[pos++] = static_cast<wchar_t>(0xDC00 + s[i]);
      ++i;
    } else {
      out[pos++] = static_cast<wchar_t>(cp);
      i += n;
    }
  }
  out[pos] = 0;
  return static_cast<long>(pos);
}

std::wstring pvx_name_from_native(const char* bytes) {
  std::wstring w;
  if (!bytes) return w;
  size_t length = std::strlen(bytes);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  w.reserve(length);
  for (size_t i = 0; i < length;) {
    uint32_t cp;
    size_t n = decode(s + i, length - i, &cp);
    if (n == 0) {
      w.push_back(static_cast<wchar_t>(0xDC00 + s[i]));
      ++i;
    } else {
      w.push_back(static_cast<wchar_t>(cp));
      i += n;
    }
  }
  return w;
}

static_assert(PVX_NATIVE_MAX == PATH_MAX, "native paths hold what the kernel takes");
