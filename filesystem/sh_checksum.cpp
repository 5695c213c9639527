// Checksums, Base64, hex dumps, C-array export and text sniffing.
#include "filesystem/sh_checksum.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"

namespace {

const size_t kDefaultBuffer = 0x100000;

bool stream_failed(void* stream, const vfs_io_callbacks* table) {
  return table->error && table->error(table->opaque, stream) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// MD5 (RFC 1321).

namespace {

inline uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

}  // namespace

void md5_init(md5_context* c) {
  c->state[0] = 0x67452301;
  c->state[1] = 0xefcdab89;
  c->state[2] = 0x98badcfe;
  c->state[3] = 0x10325476;
  c->count = 0;
}

void md5_transform(uint32_t state[4], const unsigned char block[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) vfs_get_u32le(block, 64, i * 4, &m[i]);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  // Four rounds of sixteen steps, each round with its own function: no step
  // chooses its function or word while it runs (one loop over all 64 steps
  // did, and summed at two thirds of md5sum's speed).
  auto step = [](uint32_t& w, uint32_t x, uint32_t f, uint32_t word, uint32_t sine, int shift) {
    w = x + rotl(w + f + sine + word, shift);
  };
#define PVX_MD5_F(x, y, z) (((x) & (y)) | (~(x) & (z)))
#define PVX_MD5_G(x, y, z) (((z) & (x)) | (~(z) & (y)))
#define PVX_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define PVX_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
#define PVX_MD5_STEP(F, w, x, y, z, i, g) step(w, x, F(x, y, z), m[g], kSine[i], kShift[i])
  for (int i = 0; i < 16; i += 4) {
    PVX_MD5_STEP(PVX_MD5_F, a, b, c, d, i, i);
    PVX_MD5_STEP(PVX_MD5_F, d, a, b, c, i + 1, i + 1);
    PVX_MD5_STEP(PVX_MD5_F, c, d, a, b, i + 2, i + 2);
    PVX_MD5_STEP(PVX_MD5_F, b, c, d, a, i + 3, i + 3);
  }
  for (int i = 16; i < 32; i += 4) {
    PVX_MD5_STEP(PVX_MD5_G, a, b, c, d, i, (5 * i + 1) % 16);
    PVX_MD5_STEP(PVX_MD5_G, d, a, b, c, i + 1, (5 * (i + 1) + 1) % 16);
    PVX_MD5_STEP(PVX_MD5_G, c, d, a, b, i + 2, (5 * (i + 2) + 1) % 16);
    PVX_MD5_STEP(PVX_MD5_G, b, c, d, a, i + 3, (5 * (i + 3) + 1) % 16);
  }
  for (int i = 32; i < 48; i += 4) {
    PVX_MD5_STEP(PVX_MD5_H, a, b, c, d, i, (3 * i + 5) % 16);
    PVX_MD5_STEP(PVX_MD5_H, d, a, b, c, i + 1, (3 * (i + 1) + 5) % 16);
    PVX_MD5_STEP(PVX_MD5_H, c, d, a, b, i + 2, (3 * (i + 2) + 5) % 16);
    PVX_MD5_STEP(PVX_MD5_H, b, c, d, a, i + 3, (3 * (i + 3) + 5) % 16);
  }
  for (int i = 48; i < 64; i += 4) {
    PVX_MD5_STEP(PVX_MD5_I, a, b, c, d, i, (7 * i) % 16);
    PVX_MD5_STEP(PVX_MD5_I, d, a, b, c, i + 1, (7 * (i + 1)) % 16);
    PVX_MD5_STEP(PVX_MD5_I, c, d, a, b, i + 2, (7 * (i + 2)) % 16);
    PVX_MD5_STEP(PVX_MD5_I, b, c, d, a, i + 3, (7 * (i + 3)) % 16);
  }
#undef PVX_MD5_STEP
#undef PVX_MD5_I
#undef PVX_MD5_H
#undef PVX_MD5_G
#undef PVX_MD5_F
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void md5_update(md5_context* c, const void* data, size_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  size_t used = static_cast<size_t>(c->count % 64);
  c->count += length;
  if (used) {
    size_t take = 64 - used < length ? 64 - used : length;
    std::memcpy(c->block + used, p, take);
    p += take;
    length -= take;
    if (used + take < 64) return;
    md5_transform(c->state, c->block);
  }
  for (; length >= 64; p += 64, length -= 64) md5_transform(c->state, p);
  if (length) std::memcpy(c->block, p, length);
}

void md5_final(md5_context* c, unsigned char digest[16]) {
  uint64_t bits = c->count * 8;
  static const unsigned char pad[64] = {0x80};
  size_t used = static_cast<size_t>(c->count % 64);
  md5_update(c, pad, used < 56 ? 56 - used : 120 - used);
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
  md5_update(c, length, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      digest[i * 4 + k] = static_cast<unsigned char>(c->state[i] >> (8 * k));
}

bool file_md5(void* stream, const vfs_io_callbacks* table, void* buffer, size_t buffer_size,
              const wchar_t* name, uint64_t size, vfs_stream_progress progress, void* user,
              unsigned char digest[16]) {
  if (!table || !table->read || !buffer || buffer_size == 0) return false;
  md5_context context;
  md5_init(&context);
  uint64_t done = 0;
  for (;;) {
    size_t n = table->read(table->opaque, stream, buffer, buffer_size);
    if (n == 0) break;
    md5_update(&context, buffer, n);
    done += n;
    if (progress && !progress(n, done, size, name, nullptr, user)) return false;
  }
  if (stream_failed(stream, table)) return false;
  md5_final(&context, digest);
  return true;
}

int file_checksum(const wchar_t* name, uint64_t size, void* stream, const vfs_io_callbacks* table,
                  void* buffer, size_t buffer_size, int kind, wchar_t* text, size_t capacity) {
  if (text && capacity) text[0] = 0;
  if (!text || !table || (kind != SH_CHECKSUM_CRC32 && kind != SH_CHECKSUM_MD5)) return 0;
  if (capacity < (kind == SH_CHECKSUM_CRC32 ? 9u : 33u)) return 0;
  std::vector<unsigned char> own;
  if (!buffer || buffer_size == 0) {
    own.resize(kDefaultBuffer);
    buffer = own.data();
    buffer_size = own.size();
  }
  if (kind == SH_CHECKSUM_CRC32) {
    uint32_t crc = 0;
    if (!vfs_stream_crc32(stream, table, buffer, buffer_size, name, size, nullptr, nullptr, &crc))
      return 0;
    return vfs_crc32_text(text, capacity, crc) == 8 ? 1 : 0;
  }
  unsigned char digest[16];
  if (!file_md5(stream, table, buffer, buffer_size, name, size, nullptr, nullptr, digest)) return 0;
  for (int i = 0; i < 16; ++i) swprintf(text + 2 * i, 3, L"%02x", digest[i]);
  return 1;
}

// ---------------------------------------------------------------------------
// Base64.

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

long base64_encode(const void* bytes, size_t count, char** text) {
  if (!text) return -1;
  *text = nullptr;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  if (count == 0 && p) count = std::strlen(reinterpret_cast<const char*>(p));
  size_t length = (count + 2) / 3 * 4;
  char* out = static_cast<char*>(std::malloc(length + 1));
  if (!out) return -1;
  size_t o = 0;
  for (size_t i = 0; i < count; i += 3) {
    uint32_t v = uint32_t(p[i]) << 16;
    if (i + 1 < count) v |= uint32_t(p[i + 1]) << 8;
    if (i + 2 < count) v |= p[i + 2];
    out[o++] = kAlphabet[(v >> 18) & 63];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = i + 1 < count ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = i + 2 < count ? kAlphabet[v & 63] : '=';
  }
  out[o] = 0;
  *text = out;
  return static_cast<long>(o);
}

long base64_decode(const char* text, unsigned char** bytes) {
  if (!bytes) return -1;
  *bytes = nullptr;
  if (!text) return -1;
  // Collect the sextets; padding may only close the text.
  std::vector<unsigned char> values;
  size_t padding = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\r' || *p == '\n') continue;
    if (*p == '=') {
      ++padding;
      continue;
    }
    int v = base64_value(*p);
    if (v < 0 || padding) return -1;
    values.push_back(static_cast<unsigned char>(v));
  }
  if (padding > 2 || (values.size() + padding) % 4 != 0) return -1;
  if (padding && values.size() % 4 != 4 - padding) return -1;
  // A lone sextet in the last group cannot stand for a byte.
  if (values.size() % 4 == 1) return -1;
  if (values.empty()) return 0;
  size_t count = values.size() / 4 * 3 + (values.size() % 4 ? values.size() % 4 - 1 : 0);
  unsigned char* out = static_cast<unsigned char*>(std::malloc(count + 1));
  if (!out) return -1;
  size_t o = 0;
  for (size_t i = 0; i < values.size(); i += 4) {
    size_t left = values.size() - i < 4 ? values.size() - i : 4;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 6) | (k < left ? values[i + k] : 0);
    out[o++] = static_cast<unsigned char>(v >> 16);
    if (left > 2) out[o++] = static_cast<unsigned char>(v >> 8);
    if (left > 3) out[o++] = static_cast<unsigned char>(v);
  }
  out[o] = 0;
  *bytes = out;
  return static_cast<long>(o);
}

// ---------------------------------------------------------------------------
// Hex dump.

int64_t sh_hex_dump(void* source, const vfs_io_callbacks* source_table, void* target,
                    const vfs_io_callbacks* target_table, uint64_t offset, uint64_t length) {
  if (!source_table || !target_table || !source_table->read || !target_table->write) return -1;
  if (source_table->seek &&
      source_table->seek(source_table->opaque, source, static_cast<int64_t>(offset), 0) != 0)
    return -1;
  unsigned char bytes[16];
  char line[160];
  uint64_t done = 0;
  while (done < length) {
    size_t want = length - done < 16 ? static_cast<size_t>(length - done) : 16;
    size_t n = source_table->read(source_table->opaque, source, bytes, want);
    if (n == 0) break;
    size_t len = vfs_hex_dump_line(line, sizeof line - 2, offset + done, bytes, n, 16, 1, "%", 1);
    line[len++] = '\r';
    line[len++] = '\n';
    if (target_table->write(target_table->opaque, target, line, len) != len) return -1;
    done += n;
    if (n < want) break;
  }
  if (stream_failed(source, source_table)) return -1;
  return static_cast<int64_t>(done);
}

// ---------------------------------------------------------------------------
// C-array export.

size_t sh_c_array_format(sh_text_writer writer, void* user, const unsigned char* bytes,
                         size_t count, size_t per_line, const char* name, const char* line_end,
                         int first, int last, int is_const) {
  if (!writer) return 0;
  if (!name || !*name) name = "untitled";
  if (!line_end) line_end = "\n";
  if (per_line == 0) per_line = 16;
  size_t written = 0;
  auto put = [&](const char* text, size_t length) {
    long n = writer(user, text, length);
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
    return true;
  };
  auto puts = [&](const char* text) { return put(text, std::strlen(text)); };
  if (first) {
    if (!puts("static ") || (is_const && !puts("const ")) || !puts("unsigned char ") ||
        !puts(name) || !puts("[] = {") || !puts(line_end))
      return written;
  }
  for (size_t i = 0; i < count; ++i) {
    char value[8];
    std::snprintf(value, sizeof value, "0x%02x", bytes[i]);
    if (!puts(value)) return written;
    if (!(last && i + 1 == count) && !puts(", ")) return written;
    if ((i + 1) % per_line == 0 && !puts(line_end)) return written;
  }
  if (count % per_line != 0 && !puts(line_end)) return written;
  if (last && (!puts("};") || !puts(line_end))) return written;
  return written;
}

struct sh_c_array_state {
  void* source;
  vfs_io_callbacks table;
  std::string text;  // sized to each chunk's text, whatever the name and line width
  size_t position;
  uint64_t delivered;
  uint64_t consumed;
  uint64_t total;
  size_t per_line;
  std::vector<unsigned char> chunk;
  std::string name;
  std::string line_end;
  int is_const;
  int failed;
  bool started;
};

namespace {

long append_text(void* user, const char* text, size_t length) {
  static_cast<std::string*>(user)->append(text, length);
  return static_cast<long>(length);
}

size_t c_array_read(void*, void* stream, void* buffer, size_t count) {
  sh_c_array_state* s = static_cast<sh_c_array_state*>(stream);
  unsigned char* out = static_cast<unsigned char*>(buffer);
  size_t given = 0;
  while (given < count) {
    if (s->position < s->text.size()) {
      size_t take = s->text.size() - s->position;
      if (take > count - given) take = count - given;
      std::memcpy(out + given, s->text.data() + s->position, take);
      s->position += take;
      given += take;
      continue;
    }
    bool nothing_yet = !s->started;
    if (!nothing_yet && (s->consumed >= s->total || s->failed)) break;
    size_t want = s->per_line;
    if (s->total - s->consumed < want) want = static_cast<size_t>(s->total - s->consumed);
    size_t n = want ? s->table.read(s->table.opaque, s->source, s->chunk.data(), want) : 0;
    if (n < want) {
      // The source ended before the size it announced: the text stops here
      // without its closing line, and the failure is kept for the caller.
      s->failed = 1;
    }
    s->consumed += n;
    s->text.clear();
    s->position = 0;
    sh_c_array_format(append_text, &s->text, s->chunk.data(), n, s->per_line, s->name.c_str(),
                      s->line_end.c_str(), nothing_yet, !s->failed && s->consumed >= s->total,
                      s->is_const);
    s->started = true;
    if (s->text.empty()) break;
  }
  s->delivered += given;
  return given;
}

int64_t c_array_tell(void*, void* stream) {
  return static_cast<int64_t>(static_cast<sh_c_array_state*>(stream)->delivered);
}

int c_array_seek(void*, void* stream, int64_t offset, int origin) {
  sh_c_array_state* s = static_cast<sh_c_array_state*>(stream);
  if (offset != 0 || origin != 0) return -1;
  if (s->table.seek && s->table.seek(s->table.opaque, s->source, 0, 0) != 0) return -1;
  s->text.clear();
  s->position = 0;
  s->delivered = 0;
  s->consumed = 0;
  s->failed = 0;
  s->started = false;
  return 0;
}

}  // namespace

sh_c_array_state* sh_c_array_open(void* source, const vfs_io_callbacks* source_table,
                                  uint64_t total, vfs_io_callbacks* reader, size_t per_line,
                                  const char* name, const char* line_end, int is_const) {
  if (!source_table || !source_table->read || !reader || per_line == 0) return nullptr;
  sh_c_array_state* s = new (std::nothrow) sh_c_array_state();
  if (!s) return nullptr;
  s->source = source;
  s->table = *source_table;
  s->total = total;
  s->per_line = per_line;
  s->chunk.resize(per_line);
  s->name = name && *name ? name : "untitled";
  s->line_end = line_end ? line_end : "\n";
  s->is_const = is_const;
  *reader = vfs_io_callbacks{};
  reader->read = c_array_read;
  reader->tell = c_array_tell;
  reader->seek = c_array_seek;
  return s;
}

void sh_c_array_close(sh_c_array_state** state) {
  if (!state) return;
  delete *state;
  *state = nullptr;
}

int sh_c_array_failed(const sh_c_array_state* state) { return state && state->failed; }

// ---------------------------------------------------------------------------
// Text sniffing and previews.

bool sh_has_only_text_bytes(const unsigned char* bytes, long count, int strict,
                            int allow_final_zero) {
  if (!bytes) return false;
  size_t n =
      count < 0 ? std::strlen(reinterpret_cast<const char*>(bytes)) : static_cast<size_t>(count);
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = bytes[i];
    bool forbidden =
        b == 0 || (strict && (b <= 0x06 || (b >= 0x14 && b <= 0x19) || b >= 0x1B) && b < 0x20);
    if (!forbidden) continue;
    if (b == 0 && allow_final_zero && i + 1 == n) continue;
    return false;
  }
  return true;
}

bool sh_is_unicode_text(const unsigned char* bytes, long count) {
  if (!bytes || count < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return false;
  // The mark alone decides nothing on this platform: the rest must read as
  // UTF-16LE without stray surrogates or zero units before the end.
  long units = (count - 2) / 2;
  for (long i = 0; i < units; ++i) {
    uint16_t u = 0;
    vfs_get_u16le(bytes, static_cast<size_t>(count), 2 + 2 * i, &u);
    if (u == 0 && i + 1 < units) return false;
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 1 == units) break;  // a pair cut by the probe's length
      uint16_t next = 0;
      vfs_get_u16le(bytes, static_cast<size_t>(count), 4 + 2 * i, &next);
      if (next < 0xDC00 || next >= 0xE000) return false;
      ++i;
    } else if (u >= 0xDC00 && u < 0xE000) {
      return false;
    }
  }
  return true;
}

bool sh_stream_is_text(void* stream, const vfs_io_callbacks* table, bool default_value) {
  if (!table || !table->read) return default_value;
  if (table->seek) table->seek(table->opaque, stream, 0, 0);
  unsigned char probe[1024];
  size_t n = table->read(table->opaque, stream, probe, sizeof probe);
  if (table->seek) table->seek(table->opaque, stream, 0, 0);
  if (n == 0) return default_value;
  return sh_has_only_text_bytes(probe, static_cast<long>(n), 0, n < sizeof probe) ||
         sh_is_unicode_text(probe, static_cast<long>(n));
}

namespace {

bool is_doubled(wchar_t c, const wchar_t* doubled, size_t count) {
  for (size_t i = 0; doubled && i < count; ++i)
    if (doubled[i] == c) return true;
  return false;
}

wchar_t* dup_text(const std::wstring& text) {
  wchar_t* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
  if (!out) return nullptr;
  std::wmemcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

wchar_t* sh_make_preview_text(void* stream, const vfs_io_callbacks* table, int text_mode,
                              int line_count, int line_width, const wchar_t* doubled,
                              size_t doubled_count) {
  if (!table || !table->read || line_count <= 0) return nullptr;
  if (table->seek) table->seek(table->opaque, stream, 0, 0);
  std::wstring out;
  if (text_mode) {
    if (line_width <= 0) return nullptr;
    std::vector<wchar_t> line(static_cast<size_t>(line_width) + 1);
    uint32_t wide = 0;
    for (int i = 0; i < line_count; ++i) {
      size_t n = vfs_gets(stream, table, line.data(), line.size(), &wide);
      if (n == 0) break;
      bool ended = false;
      for (size_t k = 0; k < n; ++k) {
        wchar_t c = line[k];
        if (c == L'\r' || c == L'\n') {
          out += L"\r\n";
          ended = true;
          break;
        }
        out += c;
        if (is_doubled(c, doubled, doubled_count)) out += c;
      }
      if (!ended) out += L"\r\n";
    }
    if (!out.empty()) out.pop_back();
  } else {
    unsigned char bytes[16];
    wchar_t text[160];
    for (int i = 0; i < line_count; ++i) {
      size_t n = table->read(table->opaque, stream, bytes, sizeof bytes);
      if (n == 0) break;
      vfs_hex_dump_line(text, 160, static_cast<uint64_t>(i) * 16, bytes, n, 16, 1, doubled,
                        doubled_count);
      out += text;
      out += L"\r\n";
    }
  }
  if (out.empty()) return nullptr;
  return dup_text(out);
}
