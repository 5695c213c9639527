// The gzip codec: header, raw deflate, trailer, members in sequence.
#include "archive/gz_stream.h"

#include <zlib.h>

#include <cstring>

#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_crc.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

namespace {

enum : int {
  kFlagHeaderCrc = 0x02,
  kFlagExtra = 0x04,
  kFlagName = 0x08,
  kFlagComment = 0x10,
  // A header with any of these bits set is refused: such a bit could announce a field that
  // read_header would not know how to skip.
  kFlagReserved = 0xE0,
};
// The writer's operating-system byte: Unix, what gzip itself writes here.
constexpr unsigned char kOsUnix = 3;
constexpr size_t kMaxStoredName = 1024;

// Reads or writes, never both: one z_stream serves inflate or deflate according to writing(). When
// reading, zlib and the header and trailer parsers take turns on the same input buffer, with
// in_at_ as the shared position. crc_ and member_bytes_ cover the current member's uncompressed
// bytes only.
class gz_filter : public archive_filter {
 public:
  gz_filter(const vfs_io_callbacks* table, void* container, bool writing)
      : archive_filter(table, container, writing) {}
  ~gz_filter() override {
    // zlib_ready_ is set only after a successful init, so an object whose start failed there has
    // no zlib state to end.
    if (zlib_ready_) writing() ? deflateEnd(&z_) : inflateEnd(&z_);
  }

  bool start_reading() {
    // Negative window bits select raw deflate: zlib then neither parses the gzip header nor checks
    // the trailer, which read_header and end_member do instead.
    if (error() || inflateInit2(&z_, -MAX_WBITS) != Z_OK) return false;
    zlib_ready_ = true;
    if (read_header(true) != 1) return false;
    // Marks the first byte of deflate data after the first header, the point restart() goes back
    // to; the header is not parsed again.
    data_start_ = input_offset();
    return true;
  }

  bool start_writing() {
    if (error() || deflateInit2(&z_, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return false;
    zlib_ready_ = true;
    return true;
  }

  int write_header(const char* name, int64_t time) {
    if (header_written_) return 0;
    header_written_ = true;
    // The field has 32 bits; a time before 1970 or too large for it is stored as 0, which means no
    // time.
    const uint32_t mtime = (time > 0 && time <= 0xFFFFFFFF) ? static_cast<uint32_t>(time) : 0;
    unsigned char header[10] = {0x1F,
                                0x8B,
                                8,
                                0,
                                static_cast<unsigned char>(mtime),
                                static_cast<unsigned char>(mtime >> 8),
                                static_cast<unsigned char>(mtime >> 16),
                                static_cast<unsigned char>(mtime >> 24),
                                0,
                                kOsUnix};
    const bool named = name && *name;
    if (named) header[3] = kFlagName;
    if (put(header, sizeof header) != 0) return -1;
    // The extra byte is the terminating zero, which marks the end of the name for a reader.
    if (named && put(reinterpret_cast<const unsigned char*>(name), std::strlen(name) + 1) != 0)
      return -1;
    return 0;
  }

  std::string stored_name_;
  int64_t header_time_ = 0;

 protected:
  int decode(unsigned char* out, size_t count, size_t* produced, bool* done) override {
    *produced = 0;
    // One call may run across members: after a trailer and another header, output continues
    // directly behind the previous member's bytes.
    while (*produced < count) {
      if (z_.avail_in == 0) {
        // Parsing a header may leave unread bytes in the buffer; those go to zlib first, and a
        // refill happens only when none are left.
        if (in_at_ == in_length_ && !refill()) {
          if (error()) return -1;
          return fail(ARCHIVE_FILTER_DATA_ERROR, L"the compressed data ends early");
        }
        z_.next_in = in_.get() + in_at_;
        z_.avail_in = static_cast<uInt>(in_length_ - in_at_);
      }
      size_t want = count - *produced;
      // zlib counts in uInt, so a larger request is served in pieces of at most 1 GiB.
      if (want > (1u << 30)) want = 1u << 30;
      z_.next_out = out + *produced;
      z_.avail_out = static_cast<uInt>(want);
      int status = inflate(&z_, Z_NO_FLUSH);
      // zlib's window ended at in_length_, so what it left unread gives the position. The trailer
      // is then read from exactly the byte after the deflate data.
      in_at_ = in_length_ - z_.avail_in;
      size_t made = want - z_.avail_out;
      crc_ = vfs_crc32(crc_, out + *produced, made);
      member_bytes_ += made;
      *produced += made;
      if (status == Z_STREAM_END) {
        // The trailer and header parsers move in_at_ behind zlib's back; zeroing this makes the
        // loop set next_in afresh before the next inflate.
        z_.avail_in = 0;
        if (end_member() != 0) return -1;
        int next = read_header(false);
        if (next < 0) return -1;
        if (next == 0) {
          *done = true;
          return 0;
        }
        continue;
      }
      // No progress with the input used up only means more is needed: the next round refills, or
      // reports that the data ends early.
      if (status == Z_BUF_ERROR && z_.avail_in == 0) continue;
      if (status != Z_OK) return fail(ARCHIVE_FILTER_DATA_ERROR, L"damaged compressed data");
    }
    return 0;
  }

  int restart() override {
    if (!rewind_input(data_start_)) return -1;
    inflateReset(&z_);
    // Drops zlib's view of the old buffer contents, so decode takes its input from the rewound
    // position.
    z_.avail_in = 0;
    crc_ = 0u;
    member_bytes_ = 0;
    return 0;
  }

  int encode(const unsigned char* data, size_t count) override {
    if (!header_written_ && write_header(nullptr, 0) != 0) return -1;
    while (count > 0) {
      uInt piece = count > (1u << 30) ? (1u << 30) : static_cast<uInt>(count);
      crc_ = vfs_crc32(crc_, data, piece);
      z_.next_in = const_cast<unsigned char*>(data);
      z_.avail_in = piece;
      if (deflate_out(Z_NO_FLUSH) != 0) return -1;
      member_bytes_ += piece;
      data += piece;
      count -= piece;
    }
    return 0;
  }

  int end_encoding() override {
    // Nothing written still gives a valid file: 10 header bytes, an empty deflate stream of 2 and
    // a trailer of 8, 20 in all.
    if (!header_written_ && write_header(nullptr, 0) != 0) return -1;
    if (deflate_out(Z_FINISH) != 0) return -1;
    unsigned char trailer[8];
    // Keeps the length modulo 2^32: 5 GiB is stored as 1073741824. end_member narrows its count
    // the same way.
    const uint32_t length = static_cast<uint32_t>(member_bytes_);
    for (int i = 0; i < 4; ++i) {
      trailer[i] = static_cast<unsigned char>(crc_ >> (8 * i));
      trailer[4 + i] = static_cast<unsigned char>(length >> (8 * i));
    }
    return put(trailer, sizeof trailer);
  }

 private:
  int deflate_out(int flush) {
    unsigned char buffer[16384];
    for (;;) {
      z_.next_out = buffer;
      z_.avail_out = sizeof buffer;
      int status = deflate(&z_, flush);
      if (status == Z_STREAM_ERROR) return fail(ARCHIVE_FILTER_DATA_ERROR, L"compression failed");
      size_t made = sizeof buffer - z_.avail_out;
      if (made && put(buffer, made) != 0) return -1;
      // A full buffer may hide pending output, so the loop goes on until room is left over.
      // Finishing needs Z_STREAM_END. An extra round with nothing to do yields Z_BUF_ERROR, which
      // is harmless and so not treated as failure.
      if (flush == Z_FINISH ? status == Z_STREAM_END : z_.avail_out != 0) return 0;
    }
  }

  // A member header: 1 when one was read, 0 when the data ends here (only
  // after a member), -1 when it is no gzip header or is damaged.
  int read_header(bool first) {
    int id1 = next_byte();
    if (id1 < 0) {
      if (error()) return -1;
      return first ? -1 : 0;
    }
    int id2 = next_byte();
    if (id1 != 0x1F || id2 != 0x8B) {
      // What follows the last member is not data: zeros that padded a
      // block, or other bytes, which gzip too ignores.
      if (first) return -1;
      return 0;
    }
    int method = next_byte();
    int flags = next_byte();
    if (method != 8 || flags < 0 || (flags & kFlagReserved))
      return fail(ARCHIVE_FILTER_DATA_ERROR, L"unknown gzip header");
    // Time (4), extra flags, system; then the extra field's length when flagged.
    unsigned char fixed[6];
    uint32_t mtime = 0;
    if (!take_input(fixed, sizeof fixed) || vfs_get_u32le(fixed, sizeof fixed, 0, &mtime) != 0)
      return fail(ARCHIVE_FILTER_DATA_ERROR, L"gzip header ends early");
    if (flags & kFlagExtra) {
      unsigned char length_field[2];
      uint16_t length = 0;
      if (!take_input(length_field, sizeof length_field) ||
          vfs_get_u16le(length_field, sizeof length_field, 0, &length) != 0)
        return fail(ARCHIVE_FILTER_DATA_ERROR, L"gzip header ends early");
      for (int n = length; n > 0; --n)
        if (next_byte() < 0) return fail(ARCHIVE_FILTER_DATA_ERROR, L"gzip header ends early");
    }
    std::string name;
    // The format puts the name before the comment, each ended by a zero byte; the comment is read
    // past and dropped.
    for (int pass = 0; pass < 2; ++pass) {
      if (!(flags & (pass == 0 ? kFlagName : kFlagComment))) continue;
      for (int b; (b = next_byte()) != 0;) {
        if (b < 0) return fail(ARCHIVE_FILTER_DATA_ERROR, L"gzip header ends early");
        // A name beyond kMaxStoredName is cut, but its remaining bytes are still consumed so that
        // parsing stays aligned.
        if (pass == 0 && name.size() < kMaxStoredName) name += static_cast<char>(b);
      }
    }
    if ((flags & kFlagHeaderCrc) && (next_byte() < 0 || next_byte() < 0))
      return fail(ARCHIVE_FILTER_DATA_ERROR, L"gzip header ends early");
    // Name and time come from the first member alone. Later members need inflate reset, as it
    // stands at the end of the previous stream.
    if (first) {
      stored_name_ = name;
      header_time_ = mtime;
    } else {
      inflateReset(&z_);
    }
    crc_ = 0u;
    member_bytes_ = 0;
    return 1;
  }

  // The trailer: the member's CRC-32 and length (modulo 2^32) must match.
  int end_member() {
    unsigned char trailer[8];
    uint32_t fields[2] = {0, 0};
    if (!take_input(trailer, sizeof trailer)) {
      if (error()) return -1;
      return fail(ARCHIVE_FILTER_DATA_ERROR, L"the gzip trailer is missing");
    }
    vfs_get_u32le(trailer, sizeof trailer, 0, &fields[0]);
    vfs_get_u32le(trailer, sizeof trailer, 4, &fields[1]);
    if (fields[0] != crc_) return fail(ARCHIVE_FILTER_DATA_ERROR, L"CRC mismatch");
    if (fields[1] != static_cast<uint32_t>(member_bytes_))
      return fail(ARCHIVE_FILTER_DATA_ERROR, L"length mismatch");
    return 0;
  }

  // Zeroed because zlib's init reads the allocator fields, where null selects its default
  // allocator.
  z_stream z_{};
  bool zlib_ready_ = false;
  bool header_written_ = false;
  uint32_t crc_ = 0u;
  uint64_t member_bytes_ = 0;
  uint64_t data_start_ = 0;
};

}  // namespace

archive_filter* gz_open_stream(void* container, const vfs_io_callbacks* table, uint32_t mode) {
  const bool writing = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  std::unique_ptr<gz_filter> f(new (std::nothrow) gz_filter(table, container, writing));
  if (!f) return nullptr;
  if (writing ? !f->start_writing() : !f->start_reading()) return nullptr;
  return f.release();
}

int gz_write_header(archive_filter* stream, const char* name, int64_t time) {
  // The cast is unchecked: the stream must come from gz_open_stream. The same holds for the two
  // getters below.
  auto* f = static_cast<gz_filter*>(stream);
  if (!f->writing()) return -1;
  return f->write_header(name, time);
}

const std::string& gz_stored_name(const archive_filter* stream) {
  return static_cast<const gz_filter*>(stream)->stored_name_;
}

int64_t gz_header_time(const archive_filter* stream) {
  return static_cast<const gz_filter*>(stream)->header_time_;
}

std::wstring gz_member_name(const std::string& stored, const std::wstring& container_name) {
  if (!stored.empty()) {
    std::wstring name = pvx_name_from_native(stored.c_str());
    // "docs/a.txt" gives "a.txt"; "docs/" leaves nothing and falls through to the container's
    // name.
    size_t cut = name.find_last_of(L"\\/");
    if (cut != std::wstring::npos) name.erase(0, cut + 1);
    if (!name.empty() && vfs_name_is_safe(name.c_str(), L'/')) return name;
  }
  return archive_filter_member_name(container_name, {L".tgz"});
}
