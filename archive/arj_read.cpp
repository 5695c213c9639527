// The ARJ reader: header search and parsing, enumeration and member streams.
#include "archive/arj_read.h"

#include <zlib.h>

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "archive/archive_util.h"
#include "archive/arj_decode.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_crc.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_io.h"
#include "platform/fsname.h"

namespace {

// Fields of the fixed part of a basic header that the reader uses end at
// offset 30; a header with a shorter fixed part is damaged.
constexpr size_t kFixedPart = 30;
constexpr size_t kSearchChunk = 64 * 1024;

}  // namespace

// One stream serves the header reads and every open member, so reads go through seek_to, which
// knows where the stream stands. The reader does not close the stream: arj_close hands it back.
struct arj_reader {
  void* stream;
  vfs_io_callbacks table;
  int64_t stream_pos;  // where the stream stands, -1 when unknown
  int64_t size;
  arj_message_fn message;
  void* message_user;
  arj_password_fn password_hook;
  void* password_user;
  // Set once the hook has given a password, and cleared when a garbled member turns out wrong, so
  // that the next open asks again.
  bool have_password;
  char password[256];
  arj_header main;
  int64_t first_file;
  int64_t current;  // header of the entry last listed
  // The last message, shared by the reader and its members: a later failure of another member
  // overwrites it.
  char error[1024];
  int open_members;
};

// A member keeps its own place in the archive, so that several can be read in turns over one
// stream. It counts separately what was delivered (position), decoded (produced) and covered by
// the CRC (crc_pos), because these run apart when whole windows are decoded or stored bytes are
// skipped.
struct arj_member {
  arj_reader* reader;
  arj_header header;
  uint64_t position;     // bytes delivered
  uint64_t produced;     // bytes the decoder gave so far
  int64_t packed_pos;    // archive position of the next compressed byte
  uint64_t packed_left;  // compressed bytes not yet taken
  uint32_t crc;          // of the bytes [0, crc_pos)
  uint64_t crc_pos;
  // Index of the password byte for the next compressed byte; it lives across reads, so the sizes
  // of the reads do not matter.
  size_t garble_index;
  size_t window_taken;  // bytes of the current window already delivered
  size_t window_count;  // bytes in the current window
  // Once set it stays until the member is closed; rewinding does not clear it.
  int error;
  arj_decoder* decoder;  // methods 1 to 4
  unsigned char* window;
};

namespace {

void report(arj_reader* r, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report(arj_reader* r, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(r->error, sizeof r->error, format, args);
  va_end(args);
  if (r->message) r->message(r->message_user, r->error);
}

bool seek_to(arj_reader* r, int64_t position) {
  // Reads that follow one another need no seek of the container.
  if (r->stream_pos == position) return true;
  if (!r->table.seek || r->table.seek(r->table.opaque, r->stream, position, SEEK_SET) != 0) {
    // After a failed seek the stream may stand anywhere; -1 matches no real position, so the next
    // read has to seek again.
    r->stream_pos = -1;
    return false;
  }
  r->stream_pos = position;
  return true;
}

// Reads up to count bytes at a position; the bytes read.
size_t read_at(arj_reader* r, int64_t position, void* buffer, size_t count) {
  // A failed seek looks like a read of nothing; callers that need the bytes compare the count.
  if (!seek_to(r, position)) return 0;
  size_t got = r->table.read(r->table.opaque, r->stream, buffer, count);
  r->stream_pos += static_cast<int64_t>(got);
  return got;
}

bool read_exact(arj_reader* r, int64_t position, void* buffer, size_t count) {
  return read_at(r, position, buffer, count) == count;
}

uint32_t crc_of(const void* data, size_t length) { return vfs_crc32(0, data, length); }

// Copies a NUL-terminated field that may lack its terminator within
// [text, end) into out, at most capacity - 1 bytes. Returns where the field
// ended (after its terminator, or end).
const unsigned char* copy_text(const unsigned char* text, const unsigned char* end, char* out,
                               size_t capacity, bool clear_top_bits) {
  size_t n = 0;
  while (text < end && *text) {
    // A full buffer stops the copying but not the scan, so the returned position is right for the
    // next field: "ABCDEF" into 4 bytes gives "ABC", yet the pointer lands after the terminator.
    if (n + 1 < capacity) out[n++] = static_cast<char>(clear_top_bits ? (*text & 0x7F) : *text);
    ++text;
  }
  out[n] = 0;
  return text < end ? text + 1 : end;
}

// Reads the fields in their stored order: eight single bytes, four of 32 bits and three of 16
// bits, 30 bytes together. The caller must have checked that size covers them and that the first
// byte, the offset of the name, does not exceed size.
void parse_basic_header(const unsigned char* b, size_t size, arj_header* h) {
  vfs_bytes c = vfs_bytes_over(b, size);
  vfs_bytes_u8(&c, &h->first_size);
  vfs_bytes_u8(&c, &h->version);
  vfs_bytes_u8(&c, &h->min_version);
  vfs_bytes_u8(&c, &h->host);
  vfs_bytes_u8(&c, &h->flags);
  vfs_bytes_u8(&c, &h->method);
  vfs_bytes_u8(&c, &h->file_type);
  vfs_bytes_u8(&c, &h->modifier);
  vfs_bytes_u32le(&c, &h->time);
  vfs_bytes_u32le(&c, &h->packed_size);
  vfs_bytes_u32le(&c, &h->original_size);
  vfs_bytes_u32le(&c, &h->crc);
  vfs_bytes_u16le(&c, &h->name_pos);
  vfs_bytes_u16le(&c, &h->access_mode);
  vfs_bytes_u16le(&c, &h->host_data);
  const bool clear = h->host != ARJ_HOST_UNIX;
  const unsigned char* end = b + size;
  // The name starts where first_size says, not at offset 30, so a longer fixed part is skipped;
  // the comment begins right after the name's terminator.
  const unsigned char* next = copy_text(b + h->first_size, end, h->name, sizeof h->name, clear);
  copy_text(next, end, h->comment, sizeof h->comment, clear);
}

// Finds the first position at or after `from`, up to the search limit, where a
// header id starts a basic header whose CRC is right; -1 when none.
int64_t find_header(arj_reader* r) {
  // An id takes two bytes, so the last place it can start is size - 2. For a stream of less than
  // two bytes the limit is negative and the loop never runs.
  int64_t limit = r->size - 2;
  if (limit > ARJ_SEARCH_LIMIT) limit = ARJ_SEARCH_LIMIT;
  std::vector<unsigned char> chunk;
  std::vector<unsigned char> header(ARJ_MAX_BASIC_HEADER + 4);
  int64_t base = 0;
  while (base <= limit) {
    // One byte of overlap, so that an id across two chunks is seen.
    chunk.resize(kSearchChunk + 1);
    size_t got = read_at(r, base, chunk.data(), chunk.size());
    if (got < 2) return -1;
    for (size_t i = 0; i + 1 < got; ++i) {
      const int64_t candidate = base + static_cast<int64_t>(i);
      if (candidate > limit) return -1;
      // The id's two bytes can turn up by chance in data before the archive, such as a program
      // stub, so a hit is only a candidate until its size and CRC agree.
      if (chunk[i] != 0x60 || chunk[i + 1] != 0xEA) continue;
      unsigned char size_bytes[2];
      // This moves the stream away from the chunk, which does no harm: the scan goes on in memory
      // and the next chunk is read at its own position.
      if (!read_exact(r, candidate + 2, size_bytes, 2)) continue;
      uint16_t size = 0;
      uint32_t crc = 0;
      if (vfs_get_u16le(size_bytes, 2, 0, &size) != 0) continue;
      // A size of 0 marks the end of an archive, so it cannot be the main header.
      if (size == 0 || size > ARJ_MAX_BASIC_HEADER) continue;
      if (!read_exact(r, candidate + 4, header.data(), size + 4u)) continue;
      if (vfs_get_u32le(header.data(), size + 4u, size, &crc) == 0 &&
          crc_of(header.data(), size) == crc)
        return candidate;
    }
    // A full chunk is 65537 bytes, so the base moves by 65536 and the last byte is seen again as
    // the first of the next chunk.
    base += static_cast<int64_t>(got) - 1;
    if (got < chunk.size()) break;
  }
  return -1;
}

// Reads and checks the header at position, and sets *next to where the following one starts. False
// stands for damage and for the archive's end alike: the end adds no message, so a caller tells
// them apart by the error text.
bool read_header(arj_reader* r, int64_t position, arj_header* h, int64_t* next, bool first) {
  unsigned char start[4];
  if (!read_exact(r, position, start, 4)) {
    if (!first) report(r, "Bad header");
    return false;
  }
  uint16_t id = 0, size = 0;
  vfs_get_u16le(start, 4, 0, &id);
  vfs_get_u16le(start, 4, 2, &size);
  if (id != ARJ_HEADER_ID) {
    if (first)
      report(r, "%s is not an ARJ archive", "");
    else
      report(r, "Bad header");
    return false;
  }
  if (size == 0) return false;  // the end of the archive
  if (size > ARJ_MAX_BASIC_HEADER) {
    report(r, "Bad header");
    return false;
  }
  unsigned char buffer[ARJ_MAX_BASIC_HEADER + 4];
  if (!read_exact(r, position + 4, buffer, size + 4)) {
    report(r, "Bad header");
    return false;
  }
  // A damaged header would steer every later read: the listing ends here.
  uint32_t crc = 0;
  vfs_get_u32le(buffer, size + 4u, size, &crc);
  if (crc_of(buffer, size) != crc) {
    report(r, "Header CRC error!");
    return false;
  }
  // The first byte is the offset of the name. Parsing relies on it lying between 30 and size;
  // otherwise the fixed fields or the name would be read from outside the header.
  if (size < kFixedPart || buffer[0] < kFixedPart || buffer[0] > size) {
    report(r, "Bad header");
    return false;
  }
  std::memset(h, 0, sizeof *h);
  parse_basic_header(buffer, size, h);
  h->position = position;
  // Or-ing the sizes tests both top bits at once: a member whose packed or original size is 2 GiB
  // or more is refused.
  if ((h->packed_size | h->original_size) & 0x80000000u) {
    report(r, "Header CRC error!");
    return false;
  }
  // Extended headers: a size, that many bytes and their CRC, until a size 0.
  int64_t at = position + 4 + static_cast<int64_t>(size) + 4;
  for (;;) {
    unsigned char ext[2];
    if (!read_exact(r, at, ext, 2)) {
      report(r, "Bad header");
      return false;
    }
    at += 2;
    uint16_t ext_size = 0;
    vfs_get_u16le(ext, 2, 0, &ext_size);
    if (ext_size == 0) break;
    // Skips the data and the 4 bytes of CRC: an extended header of 10 bytes moves on by 2 + 10 + 4
    // = 16 in all.
    at += ext_size + 4;
    // Each round moves forward and may not pass the archive's end, so damaged sizes cannot keep
    // the loop running.
    if (at > r->size) {
      report(r, "Bad header");
      return false;
    }
  }
  // Packed data start after the size 0 that closes the extended headers. The main header has no
  // data, so there the first member's header follows at once.
  h->data_position = at;
  *next = at + (first ? 0 : static_cast<int64_t>(h->packed_size));
  return true;
}

// Entries of these types are passed over by the listing and by the search by name, but their
// headers are still read, since they lead to the next one.
bool is_listed(const arj_header& h) {
  return h.file_type != ARJ_TYPE_VOLUME_LABEL && h.file_type != ARJ_TYPE_CHAPTER &&
         h.file_type != ARJ_TYPE_COMMENT;
}

// ---------------------------------------------------------------------------
// Enumeration.

struct list_state {
  arj_reader* reader;
  // Position of the header to read next; -1 once the listing has ended.
  int64_t next;
};

void* list_first(vfs_find_callbacks* cb, const wchar_t*) {
  auto* r = static_cast<arj_reader*>(cb->user);
  if (!r || r->first_file < 0) return nullptr;
  auto* s = new (std::nothrow) list_state{r, r->first_file};
  return s;
}

// Gives the next listed entry: 0, or -1 at the end and after a damaged header.
int list_next(void* handle, vfs_entry* out) {
  auto* s = static_cast<list_state*>(handle);
  for (;;) {
    arj_header h;
    int64_t next = 0;
    if (s->next < 0 || !arj_read_header_at(s->reader, s->next, &h, &next)) {
      // Later calls then end at once, without reading the bad header or reporting it again.
      s->next = -1;
      return -1;
    }
    s->next = next;
    if (!is_listed(h)) continue;
    // The entry itself has no room for its position, so arj_load fetches it with
    // arj_current_position after each entry; the next step overwrites it.
    s->reader->current = h.position;
    if (out) arj_header_to_entry(&h, out);
    return 0;
  }
}

void list_close(void** handle) {
  delete static_cast<list_state*>(*handle);
  *handle = nullptr;
}

// ---------------------------------------------------------------------------
// Members.

void fail(arj_member* m, const char* format, ...) __attribute__((format(printf, 2, 3)));
void fail(arj_member* m, const char* format, ...) {
  // The first failure is the cause and keeps its words; what follows from it is not reported.
  if (m->error) return;
  m->error = 1;
  va_list args;
  va_start(args, format);
  vsnprintf(m->reader->error, sizeof m->reader->error, format, args);
  va_end(args);
  if (m->reader->message) m->reader->message(m->reader->message_user, m->reader->error);
}

// XORs each byte with a password byte plus the header's modifier, modulo 256. With a password of 3
// letters, bytes 0 to 4 use letters 0, 1, 2, 0, 1. The bytes must come in order and once each, or
// the index no longer fits them.
void ungarble(arj_member* m, unsigned char* data, size_t count) {
  if (!(m->header.flags & ARJ_FLAG_GARBLED)) return;
  const arj_reader* r = m->reader;
  const size_t length = strlen(r->password);
  // With an empty password the index would never meet the length and would run on past the buffer.
  if (length == 0) return;
  for (size_t i = 0; i < count; ++i) {
    data[i] ^= static_cast<unsigned char>(r->password[m->garble_index] + m->header.modifier);
    if (++m->garble_index == length) m->garble_index = 0;
  }
}

// Takes compressed bytes of the member (never more than its compressed
// size) from its own position in the container.
size_t take_packed(arj_member* m, unsigned char* buffer, size_t capacity) {
  size_t want = capacity;
  if (want > m->packed_left) want = static_cast<size_t>(m->packed_left);
  if (want == 0 || m->error) return 0;
  size_t got = read_at(m->reader, m->packed_pos, buffer, want);
  // The bytes that did arrive are still ungarbled and handed on; the error stops the takes after
  // this one.
  if (got < want) fail(m, "Unexpected end of the archive in member %s", m->header.name);
  // The member's own position moves, not just the stream's, as another member may use the stream
  // before the next take.
  m->packed_pos += static_cast<int64_t>(got);
  m->packed_left -= got;
  ungarble(m, buffer, got);
  return got;
}

// The decoder's source of input. A return of 0, at the end of the packed bytes or after an error,
// makes its bit reader go on with zeros.
size_t fill_from_member(void* user, unsigned char* buffer, size_t capacity) {
  return take_packed(static_cast<arj_member*>(user), buffer, capacity);
}

void add_to_crc(arj_member* m, const unsigned char* data, size_t count) {
  m->crc = vfs_crc32(m->crc, data, count);
  m->crc_pos += count;
  // The sum can be judged only when it covers the whole member, which is the moment crc_pos
  // reaches the original size.
  if (m->crc_pos == m->header.original_size && m->crc != m->header.crc) {
    if (m->header.flags & ARJ_FLAG_GARBLED) {
      // The password was wrong: forget it so that the next attempt asks.
      m->reader->have_password = false;
      fail(m, "Wrong password for member %s", m->header.name);
    } else {
      fail(m, "CRC mismatch in member %s", m->header.name);
    }
  }
}

// Puts the member back at its first byte. Position, CRC, password index and window have to go back
// together, for each depends on the bytes before it.
void rewind_member(arj_member* m) {
  m->position = 0;
  m->produced = 0;
  m->packed_pos = m->header.data_position;
  m->packed_left = m->header.packed_size;
  m->crc = 0u;
  m->crc_pos = 0;
  m->garble_index = 0;
  m->window_taken = m->window_count = 0;
  // This comes last: starting the decoder fills its bit buffer, which at once takes packed bytes
  // through packed_pos, packed_left and garble_index.
  if (m->decoder)
    arj_decode_start(m->decoder, m->header.method, m->header.original_size, fill_from_member, m);
}

bool get_password(arj_member* m) {
  arj_reader* r = m->reader;
  // Decided by the main header for the whole archive, and before the hook, so nobody is asked for
  // a password that could not be used.
  if ((r->main.host_data & 0xFF) >= 2) {
    fail(m, "Member %s uses an encryption that is not supported", m->header.name);
    return false;
  }
  if (r->have_password) return true;
  char buffer[sizeof r->password] = {};
  // No hook, a refusal and an empty answer all count as no password given.
  if (!r->password_hook ||
      !r->password_hook(r->password_user, m->header.name, buffer, sizeof buffer) || !buffer[0]) {
    fail(m, "Member %s is garbled and no password was given", m->header.name);
    return false;
  }
  std::memcpy(r->password, buffer, sizeof buffer);
  // Ungarbling measures the password with strlen, so a terminator is forced whatever the hook
  // wrote.
  r->password[sizeof r->password - 1] = 0;
  r->have_password = true;
  return true;
}

// Null means only that memory ran out. An unknown method or a missing password still gives a
// member, with its error set, so callers must ask arj_member_error.
arj_member* open_member(arj_reader* r, const arj_header& h) {
  std::unique_ptr<arj_member> m(new (std::nothrow) arj_member{});
  if (!m) return nullptr;
  m->reader = r;
  m->header = h;
  if (h.method >= 1 && h.method <= 4) {
    m->decoder = static_cast<arj_decoder*>(calloc(1, sizeof(arj_decoder)));
    m->window = static_cast<unsigned char*>(malloc(ARJ_WINDOW_SIZE));
    if (!m->decoder || !m->window) {
      // The unique_ptr deletes only the member itself; these two blocks are plain pointers and are
      // freed by hand.
      free(m->decoder);
      free(m->window);
      report(r, "Out of memory");
      return nullptr;
    }
    m->decoder->window = m->window;
  } else if (h.method != 0) {
    // Opened, so that it can be listed and described, but never read as
    // if it were empty.
    m->error = 1;
    // Only the text is set here; the message callback is not called, unlike in fail.
    snprintf(r->error, sizeof r->error, "Member %s uses the unknown method %d", h.name, h.method);
  }
  if ((h.flags & ARJ_FLAG_GARBLED) && !m->error && !get_password(m.get())) {
    // The failure stays on the member: reads report it.
  }
  // Must follow the password step: it starts the decoder, whose first packed bytes are already
  // ungarbled with that password.
  rewind_member(m.get());
  r->open_members++;
  return m.release();
}

size_t read_stored(arj_member* m, unsigned char* buffer, size_t n) {
  // A stored member's bytes are its compressed bytes.
  const int64_t at = m->header.data_position + static_cast<int64_t>(m->position);
  // Skipping moves the position but not crc_pos, so the CRC is then no longer followed.
  if (!buffer) {
    m->position += n;
    return n;
  }
  size_t got = read_at(m->reader, at, buffer, n);
  if (got < n) fail(m, "Unexpected end of the archive in member %s", m->header.name);
  if (m->header.flags & ARJ_FLAG_GARBLED) {
    // The password index follows the byte's position in the member.
    const size_t length = strlen(m->reader->password);
    // Stored data may be read from anywhere, so the index is worked out anew: byte 7 under a
    // password of 5 letters uses index 2.
    m->garble_index = length ? static_cast<size_t>(m->position % length) : 0;
    ungarble(m, buffer, got);
  }
  // The CRC grows only while reads follow one another. After reading bytes 0 to 99 and seeking to
  // 200, crc_pos stays at 100 and the member is not checked until it is rewound.
  if (m->crc_pos == m->position) add_to_crc(m, buffer, got);
  m->position += got;
  return got;
}

// Serves n bytes from the decoded window and decodes another when it is used up. The callers never
// ask for more than the member has left. A null buffer decodes and drops the bytes, which is how a
// seek moves forward.
size_t read_decoded(arj_member* m, unsigned char* buffer, size_t n) {
  size_t taken = 0;
  for (;;) {
    if (m->window_taken < m->window_count) {
      size_t part = m->window_count - m->window_taken;
      if (part > n - taken) part = n - taken;
      if (buffer) std::memcpy(buffer + taken, m->window + m->window_taken, part);
      m->window_taken += part;
      taken += part;
      m->position += part;
    }
    // Tested after the copying, so a window that completes the member with a wrong CRC is still
    // delivered in part or whole. A read that returned bytes can therefore have set the error.
    if (taken == n || m->error) break;
    // The window is used up: decode the next one.
    const size_t count = arj_decode_window(m->decoder);
    // Bytes are still owed at this point, so an empty window means damage and not the member's
    // end.
    if (m->decoder->bad || count == 0) {
      // A wrong password turns the packed data into nonsense, which the decoder mostly meets as a
      // broken code; for a garbled member that is blamed on the password.
      if (m->header.flags & ARJ_FLAG_GARBLED) {
        m->reader->have_password = false;
        fail(m, "Wrong password for member %s", m->header.name);
      } else {
        fail(m, "Bad file data in member %s", m->header.name);
      }
      break;
    }
    m->window_count = count;
    m->window_taken = 0;
    m->produced += count;
    // Summed by whole windows as they are decoded, so it does not matter how a caller splits its
    // reads or whether it seeks forward.
    add_to_crc(m, m->window, count);
  }
  return taken;
}

// Member byte-I/O table.
void* io_open(void* opaque, const wchar_t* name, uint32_t) {
  if (!name) return nullptr;
  int64_t position;
  // The name is no text here: it points to the 64-bit position of the member's header, as
  // arj_open_member passes it. It is copied bytewise because a wchar_t pointer need not be aligned
  // for 64 bits.
  std::memcpy(&position, name, sizeof position);
  return arj_member_open_at(static_cast<arj_reader*>(opaque), position);
}
size_t io_read(void*, void* stream, void* buffer, size_t count) {
  return arj_member_read(static_cast<arj_member*>(stream), buffer, count);
}
size_t io_write(void*, void*, const void*, size_t) { return 0; }
int64_t io_tell(void*, void* stream) {
  return static_cast<int64_t>(arj_member_tell(static_cast<arj_member*>(stream)));
}
int io_seek(void*, void* stream, int64_t offset, int origin) {
  return arj_member_seek(static_cast<arj_member*>(stream), offset, origin);
}
int io_close(void*, void* stream) {
  auto* m = static_cast<arj_member*>(stream);
  // Clears only the local pointer; the caller's stream pointer is dead after this.
  arj_member_close(&m);
  return 0;
}
int io_error(void*, void* stream) { return arj_member_error(static_cast<arj_member*>(stream)); }

}  // namespace

// ---------------------------------------------------------------------------

arj_reader* arj_open_stream(void* stream, const vfs_io_callbacks* table, arj_message_fn message,
                            void* message_user) {
  if (!stream || !table || !table->read || !table->seek) return nullptr;
  std::unique_ptr<arj_reader> r(new (std::nothrow) arj_reader{});
  if (!r) return nullptr;
  r->stream = stream;
  r->table = *table;
  r->stream_pos = -1;
  r->message = message;
  r->message_user = message_user;
  r->first_file = -1;
  r->current = -1;
  // Needed before the search, which takes its limit from the size, as the check of the extended
  // headers does.
  r->size = static_cast<int64_t>(vfs_io_size(stream, table));
  const int64_t found = find_header(r.get());
  // On failure the stream stays open and remains the caller's.
  if (found < 0) return nullptr;
  int64_t next = 0;
  if (!read_header(r.get(), found, &r->main, &next, true)) return nullptr;
  r->first_file = next;
  // Listing starts with an empty text, so that any words found after it mean damage and not the
  // plain end.
  r->error[0] = 0;
  return r.release();
}

arj_reader* arj_open_path(const wchar_t* path, uint32_t mode, const vfs_io_callbacks* table,
                          arj_message_fn message, void* message_user) {
  if (!table || !table->open) return nullptr;
  void* stream = table->open(table->opaque, path, mode);
  if (!stream) return nullptr;
  arj_reader* r = arj_open_stream(stream, table, message, message_user);
  // The stream was opened here, so it is closed here when it holds no archive. On success it lives
  // on in the reader until arj_close returns it.
  if (!r && table->close) table->close(table->opaque, stream);
  return r;
}

// Returns the container's stream, which the caller still has to close. Members hold a pointer to
// the reader and use it even while closing, so they must be closed first.
void* arj_close(arj_reader** reader) {
  if (!reader || !*reader) return nullptr;
  void* stream = (*reader)->stream;
  delete *reader;
  *reader = nullptr;
  return stream;
}

// The hook runs while a garbled member is being opened and no password is kept, so user must stay
// valid as long as members are opened.
void arj_set_password_hook(arj_reader* reader, arj_password_fn hook, void* user) {
  reader->password_hook = hook;
  reader->password_user = user;
}

const arj_header* arj_main_header(const arj_reader* reader) { return &reader->main; }
// Points into the reader: the words change with the next failure and are gone after arj_close.
const char* arj_last_error(const arj_reader* reader) { return reader->error; }
int64_t arj_first_file_position(const arj_reader* reader) { return reader->first_file; }
int64_t arj_current_position(const arj_reader* reader) { return reader->current; }

int arj_read_header_at(arj_reader* reader, int64_t position, arj_header* out, int64_t* next) {
  int64_t after = 0;
  if (!read_header(reader, position, out, &after, false)) return 0;
  if (next) *next = after;
  return 1;
}

vfs_time arj_header_time(const arj_header* h) {
  // These two hosts store the time as a plain count that is taken over as it is; the others store
  // a packed DOS date and time.
  if (h->host == ARJ_HOST_UNIX || h->host == ARJ_HOST_NEXT) return vfs_time{h->time};
  return vfs_dos_to_time(h->time);
}

void arj_header_to_entry(const arj_header* h, vfs_entry* out) {
  std::memset(out, 0, sizeof *out);
  uint32_t attributes;
  if (h->host == ARJ_HOST_UNIX) {
    // A Unix host stores its mode bits; show them as DOS attributes.
    attributes = (h->access_mode & 0200) ? 0u : uint32_t{VFS_ATTR_READONLY};
    // The top four mode bits hold the file type: a folder with mode 0x41ED gives 0x4000, a regular
    // file with 0x81A4 gives 0x8000.
    if ((h->access_mode & 0xF000) == 0x4000) attributes |= VFS_ATTR_DIRECTORY;
  } else {
    // Bit 0x08 is DOS's volume label mark, which must not show on a file or folder.
    attributes = h->access_mode & ~0x08u;
  }
  if (h->file_type == ARJ_TYPE_DIRECTORY) attributes |= VFS_ATTR_DIRECTORY;
  out->dos.attrib = attributes;
  const vfs_time t = arj_header_time(h);
  // The basic header has a single time, so it stands for all three.
  out->dos.time_create = out->dos.time_access = out->dos.time_write = t;
  out->dos.size = (attributes & VFS_ATTR_DIRECTORY) ? 0u : uint64_t{h->original_size};
  if (h->host == ARJ_HOST_UNIX) {
    // Unix names are the host's bytes: kept losslessly.
    if (pvx_name_from_native(h->name, strlen(h->name), out->name, VFS_MAX_NAME) < 0)
      out->name[0] = 0;
  } else {
    oem_to_wide(out->name, h->name, VFS_MAX_NAME);
  }
}

void arj_list_callbacks_init(arj_reader* reader, vfs_find_callbacks* out) {
  std::memset(out, 0, sizeof *out);
  out->stat_layout = VFS_LAYOUT_DOS;
  out->first = list_first;
  out->next = list_next;
  out->close = list_close;
  out->user = reader;
}

// Reads and checks the header again from the archive, so a position kept from the listing is all
// that a caller has to store.
arj_member* arj_member_open_at(arj_reader* reader, int64_t header_position) {
  if (!reader) return nullptr;
  arj_header h;
  int64_t next = 0;
  if (!arj_read_header_at(reader, header_position, &h, &next)) return nullptr;
  return open_member(reader, h);
}

// Walks the headers from the first one and ignores case; of several members with the same name the
// first wins. A damaged header ends the search like the archive's end.
arj_member* arj_member_open_by_name(arj_reader* reader, const char* name) {
  if (!reader || !name) return nullptr;
  int64_t at = reader->first_file;
  arj_header h;
  int64_t next = 0;
  while (at >= 0 && arj_read_header_at(reader, at, &h, &next)) {
    if (is_listed(h) && strcasecmp(h.name, name) == 0) return open_member(reader, h);
    at = next;
  }
  return nullptr;
}

// Returns 0 both at the end and after an error, so a caller has to ask arj_member_error to tell
// them apart. The count is cut to the bytes left, on which read_decoded relies.
size_t arj_member_read(arj_member* m, void* buffer, size_t count) {
  if (!m || m->error) return 0;
  if (m->position >= m->header.original_size) return 0;
  const uint64_t left = m->header.original_size - m->position;
  if (count > left) count = static_cast<size_t>(left);
  auto* out = static_cast<unsigned char*>(buffer);
  if (m->header.method == 0) return read_stored(m, out, count);
  return read_decoded(m, out, count);
}

int arj_member_seek(arj_member* m, int64_t offset, int origin) {
  if (!m) return -1;
  const int64_t size = m->header.original_size;
  int64_t target;
  switch (origin) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(m->position) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
  }
  // The position just after the last byte is allowed; anything beyond it is refused and leaves the
  // member where it was.
  if (target < 0 || target > size) return -1;
  if (m->header.method == 0) {
    // Stored data are read in place; the CRC is checked when a read runs
    // from the start to the end.
    if (target == 0) rewind_member(m);
    m->position = static_cast<uint64_t>(target);
    return 0;
  }
  // Packed data can only be decoded forward. Going from 50000 back to 30000 starts again at 0 and
  // decodes 30000 bytes, so backward seeks in large members are slow.
  if (static_cast<uint64_t>(target) < m->position) {
    // Rewinding keeps the error, so decoding again could not succeed.
    if (m->error) return -1;
    rewind_member(m);
  }
  while (m->position < static_cast<uint64_t>(target)) {
    const size_t step = static_cast<size_t>(
        std::min<uint64_t>(static_cast<uint64_t>(target) - m->position, 1u << 30));
    // Nothing came, so the data are damaged; the position then stays where decoding stopped, not
    // at the target.
    if (read_decoded(m, nullptr, step) == 0) return -1;
  }
  return 0;
}

uint64_t arj_member_tell(const arj_member* m) { return m ? m->position : 0; }
// A null member counts as being at its end, and for arj_member_error as failed, so that loops over
// it stop.
int arj_member_eof(const arj_member* m) { return !m || m->position >= m->header.original_size; }
int arj_member_error(const arj_member* m) { return m ? m->error : 1; }
const arj_header* arj_member_header(const arj_member* m) { return m ? &m->header : nullptr; }

void arj_member_close(arj_member** member) {
  if (!member || !*member) return;
  arj_member* m = *member;
  m->reader->open_members--;
  // The decoder and window came from calloc and malloc, the member from new, so each is released
  // in its own way.
  free(m->decoder);
  free(m->window);
  delete m;
  *member = nullptr;
}

void arj_member_io_at(arj_reader* reader, vfs_io_callbacks* table) {
  std::memset(table, 0, sizeof *table);
  table->open = io_open;
  table->read = io_read;
  table->write = io_write;
  table->tell = io_tell;
  table->seek = io_seek;
  table->close = io_close;
  table->error = io_error;
  // The reader is handed to io_open as opaque, so it must outlive the table and every member
  // opened through it.
  table->opaque = reader;
}
