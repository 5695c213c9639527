// Writing tar archives: POSIX ustar headers, pax records where needed.
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/archive_readcache.h"
#include "archive/tar_archive.h"
#include "platform/fsname.h"

namespace {

constexpr size_t kBlock = 512;
// The largest value an octal field of n bytes holds (n - 1 digits and a NUL).
constexpr uint64_t octal_limit(size_t n) { return (uint64_t{1} << (3 * (n - 1))) - 1; }

// Writes length - 1 digits with leading zeros, then a NUL: 0644 in a field of 8 becomes "0000644".
// The value must be within octal_limit(length), since the copy would cut the low digits off a
// longer text.
void put_octal(unsigned char* field, size_t length, uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(length - 1),
                static_cast<unsigned long long>(value));
  std::memcpy(field, text, length - 1);
  field[length - 1] = 0;
}

// Text that fills the field gets no NUL; shorter text relies on the block having been zeroed
// first.
void put_text(unsigned char* field, size_t length, const std::string& text) {
  std::memcpy(field, text.data(), text.size() < length ? text.size() : length);
}

// One pax record: its length counts its own digits.
std::string pax_record(const std::string& key, const std::string& value) {
  const size_t body = key.size() + value.size() + 3;  // ' ', '=', '\n'
  // The digits add to the length they state, so the search climbs until both agree. A 101-byte
  // path has a body of 108: 109 and 110 fail, 111 is 108 plus its three digits.
  size_t length = body + 1;
  while (std::to_string(length).size() + body != length) ++length;
  return std::to_string(length) + " " + key + "=" + value + "\n";
}

}  // namespace

// State kept between calls: begin sets announced, write raises written but never past it, and end
// compares the two. Once failed is set, nothing more is written.
struct tar_writer {
  tar_writer(const vfs_io_callbacks* table, void* stream) : cache(table, stream, 4096) {}
  archive_readcache cache;
  std::wstring error;
  bool failed = false;
  bool member_open = false;
  uint64_t announced = 0;
  uint64_t written = 0;
  std::wstring member_name;
};

namespace {

// The first failure keeps its text, so later ones do not hide the cause.
int fail(tar_writer* w, const std::wstring& what) {
  if (!w->failed) w->error = what;
  w->failed = true;
  return -1;
}

int put(tar_writer* w, const void* bytes, size_t count) {
  if (w->cache.write(bytes, count) != count)
    return fail(w, L"write error in member " + w->member_name);
  return 0;
}

// Fills the last block: after 1000 bytes the rest is 488 and 24 zeros follow; a multiple of 512,
// or 0, needs none.
int pad(tar_writer* w, uint64_t count) {
  static const unsigned char zeros[kBlock] = {};
  const size_t rest = count % kBlock;
  return rest ? put(w, zeros, kBlock - rest) : 0;
}

// A ustar header block; the checksum is filled last.
void make_header(unsigned char* h, const std::string& name, const std::string& prefix, char type,
                 uint32_t mode, uint64_t size, uint64_t mtime, const std::string& link) {
  std::memset(h, 0, kBlock);
  put_text(h, 100, name);
  put_octal(h + 100, 8, mode);
  put_octal(h + 108, 8, 0);
  put_octal(h + 116, 8, 0);
  put_octal(h + 124, 12, size);
  put_octal(h + 136, 12, mtime);
  h[156] = static_cast<unsigned char>(type);
  put_text(h + 157, 100, link);
  // The literal is in two pieces because "\0" directly followed by "00" would be read as one octal
  // escape.
  std::memcpy(h + 257,
              "ustar\0"
              "00",
              8);
  put_octal(h + 329, 8, 0);
  put_octal(h + 337, 8, 0);
  put_text(h + 345, 155, prefix);
  // The checksum counts its own field as eight blanks, so they must be in place before the sum.
  // The sum is at most 512 * 255, which fits six octal digits.
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  for (size_t i = 0; i < kBlock; ++i) sum += h[i];
  std::snprintf(reinterpret_cast<char*>(h + 148), 8, "%06o", sum);
  h[155] = ' ';
}

// Splits a name over the prefix and name fields at a '/'; false when it
// cannot be split so.
bool split_name(const std::string& path, std::string* prefix, std::string* name) {
  if (path.size() <= 100) {
    prefix->clear();
    *name = path;
    return true;
  }
  // Takes the first slash that leaves at most 100 bytes. In a 150-byte path with slashes at 30 and
  // 60, the first leaves 119, the second 89, so the prefix gets 60 bytes.
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (slash > 155) break;
    // The second test keeps a folder's trailing slash from leaving an empty name.
    if (path.size() - slash - 1 <= 100 && slash + 1 < path.size()) {
      *prefix = path.substr(0, slash);
      *name = path.substr(slash + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

tar_writer* tar_writer_open(const vfs_io_callbacks* table, void* stream) {
  return new (std::nothrow) tar_writer(table, stream);
}

// Writes the member's headers and opens it for exactly the announced bytes. Every member needs its
// own end call before the next begin, even one without data.
int tar_writer_begin(tar_writer* w, const tar_new_member& m) {
  if (w->failed) return -1;
  w->member_name = pvx_name_from_native(m.name ? m.name : "");
  if (w->member_open) return fail(w, L"member started before the last one ended");
  std::string path = m.name ? m.name : "";
  const char type = m.type;
  if (type == TAR_DIRECTORY && !path.empty() && path.back() != '/') path += '/';
  if (path.empty() || path == "/") return fail(w, L"a member needs a name");
  const std::string link = (type == TAR_SYMLINK && m.link) ? m.link : "";
  const uint64_t size = type == TAR_FILE ? m.size : 0;
  uint32_t mode = m.mode & 07777;
  // A mode of 0 counts as not given, so a member cannot be stored with no permissions.
  if (mode == 0) mode = type == TAR_DIRECTORY ? 0755 : 0644;

  std::string pax, prefix, name;
  if (!split_name(path, &prefix, &name)) {
    pax += pax_record("path", path);
    // The plain fields keep what fits, for readers without pax.
    name = path.substr(path.size() - 100);
  }
  if (link.size() > 100) pax += pax_record("linkpath", link);
  // Twelve bytes hold 11 octal digits, up to 8 GiB - 1. A larger size goes in the pax record and
  // the plain field gets 0.
  if (size > octal_limit(12)) pax += pax_record("size", std::to_string(size));
  uint64_t mtime = 0;
  if (m.mtime < 0 || static_cast<uint64_t>(m.mtime) > octal_limit(12)) {
    pax += pax_record("mtime", std::to_string(m.mtime));
  } else {
    mtime = static_cast<uint64_t>(m.mtime);
  }
  unsigned char header[kBlock];
  if (!pax.empty()) {
    std::string base = path;
    while (!base.empty() && base.back() == '/') base.pop_back();
    base = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
    make_header(header, ("PaxHeaders/" + base).substr(0, 100), "", 'x', 0644, pax.size(), mtime,
                "");
    if (put(w, header, kBlock) != 0 || put(w, pax.data(), pax.size()) != 0 ||
        pad(w, pax.size()) != 0)
      return -1;
  }
  make_header(header, name, prefix, type, mode, size > octal_limit(12) ? 0 : size, mtime,
              link.substr(0, 100));
  if (put(w, header, kBlock) != 0) return -1;
  w->member_open = true;
  w->announced = size;
  w->written = 0;
  return 0;
}

int tar_writer_write(tar_writer* w, const void* data, size_t count) {
  if (w->failed || !w->member_open) return -1;
  // As written never exceeds announced, the subtraction cannot wrap: with 600 of 1000 bytes
  // written, 400 more pass and 401 fail.
  if (count > w->announced - w->written)
    return fail(w, L"member " + w->member_name + L" grew while it was packed");
  if (put(w, data, count) != 0) return -1;
  w->written += count;
  return 0;
}

int tar_writer_end(tar_writer* w) {
  if (!w->member_open) return w->failed ? -1 : 0;
  // Cleared before the checks, so the member counts as closed even when ending it fails.
  w->member_open = false;
  if (w->failed) return -1;
  // The header announced the size: a shorter member would shift every
  // header after it.
  if (w->written != w->announced)
    return fail(w, L"member " + w->member_name + L" shrank while it was packed");
  return pad(w, w->written);
}

// Takes ownership: the writer is freed and the caller's pointer nulled, whether or not this
// succeeds.
int tar_writer_finish(tar_writer** writer, std::wstring* error) {
  if (!writer || !*writer) return -1;
  std::unique_ptr<tar_writer> w(*writer);
  *writer = nullptr;
  if (w->member_open) tar_writer_end(w.get());
  static const unsigned char zeros[2 * kBlock] = {};
  // Two zero blocks mark the archive's end; after a failure they are left out.
  if (!w->failed) put(w.get(), zeros, sizeof zeros);
  if (error) *error = w->error;
  return w->failed ? -1 : 0;
}

void tar_writer_abandon(tar_writer** writer) {
  if (!writer) return;
  delete *writer;
  *writer = nullptr;
}

// Keeps the last member's count after its end, until the next begin resets it.
uint64_t tar_writer_member_bytes(const tar_writer* w) { return w->written; }

const std::wstring& tar_writer_error(const tar_writer* w) { return w->error; }
