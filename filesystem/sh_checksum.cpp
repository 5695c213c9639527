// Checksums, Base64, hex dumps, C-array export and text sniffing.
#include "filesystem/sh_checksum.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <nettle/md5.h>

#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"

namespace {

const size_t kDefaultBuffer = 0x100000;

// A table without an error callback never reports failure, so for such a stream a read of 0 counts
// as a plain end of data.
bool stream_failed(void* stream, const vfs_io_callbacks* table) {
  return table->error && table->error(table->opaque, stream) != 0;
}

}  // namespace

// Feeds the stream to nettle piece by piece. The caller's buffer is only scratch space, size is
// merely handed on to progress, and digest is written only on success, so a caller must not use it
// after false.
bool file_md5(void* stream, const vfs_io_callbacks* table, void* buffer, size_t buffer_size,
              const wchar_t* name, uint64_t size, vfs_stream_progress progress, void* user,
              unsigned char digest[16]) {
  if (!table || !table->read || !buffer || buffer_size == 0) return false;
  md5_ctx context;
  md5_init(&context);
  uint64_t done = 0;
  // Pieces that stay in the processor's cache between the read and the sum.
  const size_t piece = buffer_size < 128 * 1024 ? buffer_size : 128 * 1024;
  for (;;) {
    size_t n = table->read(table->opaque, stream, buffer, piece);
    // Zero bytes may mean the end or an error; the loop leaves in both cases and stream_failed
    // tells them apart afterwards.
    if (n == 0) break;
    md5_update(&context, n, static_cast<const uint8_t*>(buffer));
    done += n;
    if (progress && !progress(n, done, size, name, nullptr, user)) return false;
  }
  if (stream_failed(stream, table)) return false;
  md5_digest(&context, MD5_DIGEST_SIZE, digest);
  return true;
}

// Empties the text first, so the failure exits that follow leave an empty string, then takes
// either the CRC-32 path or the MD5 path through file_md5. Both read from the stream's current
// position; nothing here rewinds it.
int file_checksum(const wchar_t* name, uint64_t size, void* stream, const vfs_io_callbacks* table,
                  void* buffer, size_t buffer_size, int kind, wchar_t* text, size_t capacity) {
  if (text && capacity) text[0] = 0;
  if (!text || !table || (kind != SH_CHECKSUM_CRC32 && kind != SH_CHECKSUM_MD5)) return 0;
  // Room for the digits and the closing zero: 8 + 1 for CRC-32, 32 + 1 for MD5.
  if (capacity < (kind == SH_CHECKSUM_CRC32 ? 9u : 33u)) return 0;
  std::vector<unsigned char> own;
  // The vector is declared outside this block because buffer points into it until the function
  // returns.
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
  // Each call writes two digits and a zero, and the next call overwrites that zero. The last one,
  // i = 15, fills places 30 and 31 and puts the final zero at 32, the 33rd element.
  for (int i = 0; i < 16; ++i) swprintf(text + 2 * i, 3, L"%02x", digest[i]);
  return 1;
}

// ---------------------------------------------------------------------------
// Base64.

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character back to its place in kAlphabet. '=' gives -1 like any foreign character, so
// base64_decode has to handle padding before it calls this.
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
  // A null pointer with count 0 skips the strlen and encodes to an empty string, which is still
  // allocated.
  if (count == 0 && p) count = std::strlen(reinterpret_cast<const char*>(p));
  // Rounds up to whole groups of three bytes, four characters each: 4 bytes give (4 + 2) / 3 * 4 =
  // 8 characters.
  size_t length = (count + 2) / 3 * 4;
  char* out = static_cast<char*>(std::malloc(length + 1));
  if (!out) return -1;
  size_t o = 0;
  for (size_t i = 0; i < count; i += 3) {
    // Packs up to three bytes into 24 bits from the top, missing ones staying zero. The single
    // byte 0x4D gives 0x4D0000, whose first two sextets are 19 and 16, so the text is "TQ==".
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

// Works in two passes: the first checks the text and gathers the six-bit values, the second packs
// them into bytes. Nothing is allocated for the caller until the whole text has proved good.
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
    // Once a '=' has been seen, another alphabet character makes the input bad; only more '=' or
    // line breaks may follow.
    if (v < 0 || padding) return -1;
    values.push_back(static_cast<unsigned char>(v));
  }
  // Padding is required, not optional: "TQ==" has 2 values and 2 marks and passes, while "TQ"
  // alone is refused.
  if (padding > 2 || (values.size() + padding) % 4 != 0) return -1;
  if (padding && values.size() % 4 != 4 - padding) return -1;
  // A lone sextet in the last group cannot stand for a byte.
  if (values.size() % 4 == 1) return -1;
  if (values.empty()) return 0;
  // Four values make three bytes, and a last group of 2 or 3 values makes 1 or 2. Six values give
  // 3 + 1 = 4 bytes.
  size_t count = values.size() / 4 * 3 + (values.size() % 4 ? values.size() % 4 - 1 : 0);
  unsigned char* out = static_cast<unsigned char*>(std::malloc(count + 1));
  if (!out) return -1;
  size_t o = 0;
  for (size_t i = 0; i < values.size(); i += 4) {
    size_t left = values.size() - i < 4 ? values.size() - i : 4;
    uint32_t v = 0;
    // Absent values enter as zero bits so the bytes keep their places: 19 and 16 become 0x4D0000,
    // and only the top byte is written because left is 2.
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
  // Without a seek callback the dump starts wherever the source stands, and offset then only
  // labels the lines.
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
    // Two bytes of the line are held back from the formatter because CR and LF are appended at
    // len, over its end.
    size_t len = vfs_hex_dump_line(line, sizeof line - 2, offset + done, bytes, n, 16, 1, "%", 1);
    line[len++] = '\r';
    line[len++] = '\n';
    if (target_table->write(target_table->opaque, target, line, len) != len) return -1;
    done += n;
    // A short read ends the dump. The check after the loop then decides between an error and a
    // source that was simply shorter, where the result is less than length.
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
  // Passes text to the writer and adds up what it reports as taken. False makes the function
  // return at once with the count so far.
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
    // The separator is dropped only after the final byte of the final call, so output made over
    // several calls joins into one list.
    if (!(last && i + 1 == count) && !puts(", ")) return written;
    // Rows are counted from this call's first byte. A caller that splits its data should pass
    // multiples of per_line in all but the last call, or the rows come out uneven.
    if ((i + 1) % per_line == 0 && !puts(line_end)) return written;
  }
  // Closes a partly filled row: 20 bytes at 16 per line get a break after the 16th byte and this
  // one after the 20th. With 32 bytes the loop has already written it.
  if (count % per_line != 0 && !puts(line_end)) return written;
  if (last && (!puts("};") || !puts(line_end))) return written;
  return written;
}

// State of the generated stream. It holds one formatted row at a time in text, refilled from the
// source by c_array_read, and counts source bytes and generated characters separately.
struct sh_c_array_state {
  // Borrowed: it must stay usable while the state is read, and sh_c_array_close does not close it.
  void* source;
  // A copy, so the caller's table need not outlive sh_c_array_open.
  vfs_io_callbacks table;
  std::string text;  // sized to each chunk's text, whatever the name and line width
  // Next character of text still to be handed out; equal to its size when a new row is needed.
  size_t position;
  // Generated characters handed out so far, which is the position that tell reports.
  uint64_t delivered;
  // Source bytes turned into text so far, measured against total to find the last row.
  uint64_t consumed;
  uint64_t total;
  size_t per_line;
  std::vector<unsigned char> chunk;
  std::string name;
  std::string line_end;
  int is_const;
  int failed;
  // Set once the opening line has been made. It is separate from consumed because an empty source
  // also needs that line.
  bool started;
};

namespace {

long append_text(void* user, const char* text, size_t length) {
  static_cast<std::string*>(user)->append(text, length);
  return static_cast<long>(length);
}

// Copies from the current row and formats the next one when it runs out, so a request may span
// several rows or stop inside one.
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
    // The first pass runs even when total is 0; it reads nothing and yields the opening and
    // closing lines of an empty array.
    bool nothing_yet = !s->started;
    if (!nothing_yet && (s->consumed >= s->total || s->failed)) break;
    size_t want = s->per_line;
    // The last row asks only for what is left: a total of 20 at 16 per line reads 16 bytes, then
    // 4.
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
    // When the source ends exactly between rows there is no text to give, and the loop must stop
    // here.
    if (s->text.empty()) break;
  }
  s->delivered += given;
  return given;
}

int64_t c_array_tell(void*, void* stream) {
  return static_cast<int64_t>(static_cast<sh_c_array_state*>(stream)->delivered);
}

// Supports rewinding only. The source is moved first, so when its seek fails the state is left as
// it was.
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
  // One row of source bytes, the most that c_array_read asks for at a time.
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
  // A negative count means the bytes are zero-terminated, and the zero itself is then not
  // examined.
  size_t n =
      count < 0 ? std::strlen(reinterpret_cast<const char*>(bytes)) : static_cast<size_t>(count);
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = bytes[i];
    // Without strict only the zero byte is forbidden. Strict also refuses 0x01-0x06, 0x14-0x19 and
    // 0x1B-0x1F, leaving 0x07-0x13 and 0x1A allowed. Bytes from 0x20 up pass either way, including
    // those above 0x7F.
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
  // An odd byte at the end is ignored, since units is rounded down, and a mark with nothing after
  // it counts as Unicode text.
  for (long i = 0; i < units; ++i) {
    uint16_t u = 0;
    vfs_get_u16le(bytes, static_cast<size_t>(count), 2 + 2 * i, &u);
    if (u == 0 && i + 1 < units) return false;
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 1 == units) break;  // a pair cut by the probe's length
      uint16_t next = 0;
      vfs_get_u16le(bytes, static_cast<size_t>(count), 4 + 2 * i, &next);
      if (next < 0xDC00 || next >= 0xE000) return false;
      // Steps over the second half of a valid pair, which would otherwise be refused as a stray
      // low surrogate.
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
  // Rewinds again so that the caller can read from the start after the test.
  if (table->seek) table->seek(table->opaque, stream, 0, 0);
  if (n == 0) return default_value;
  // A final zero is tolerated only when the probe was not filled, since in a full probe the last
  // byte need not be the stream's last.
  return sh_has_only_text_bytes(probe, static_cast<long>(n), 0, n < sizeof probe) ||
         sh_is_unicode_text(probe, static_cast<long>(n));
}

namespace {

bool is_doubled(wchar_t c, const wchar_t* doubled, size_t count) {
  for (size_t i = 0; doubled && i < count; ++i)
    if (doubled[i] == c) return true;
  return false;
}

// Copies the text with its closing zero into malloc memory, which the caller releases with free.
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
    // Kept outside the loop so that each vfs_gets call finds what the one before left in it.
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
      // A piece without a line end gets one as well, so every piece read counts as one preview
      // line.
      if (!ended) out += L"\r\n";
    }
    // Every piece above ended in CR LF, so this removes exactly the last line feed and leaves its
    // CR. The hex branch keeps both.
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
