// Reading zip archives: the end records (zip64 included), the central
// directory, local headers and member data, parsed here with every size and
// offset checked against the container; data through zlib and our cipher.
//
// The system's minizip is used for writing only: its reader takes the zip64
// extra field's sizes and offsets for 32-bit values on 64-bit systems, and
// its decryption is compiled out.
#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/archive_readcache.h"
#include "archive/archive_util.h"
#include "archive/zip_archive.h"
#include "filesystem/sh_password.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_crc.h"
#include "filesystem/vfs_entry.h"
#include "platform/fsname.h"

// ---------------------------------------------------------------------------
// Names and method texts.

bool zip_decode_name(const char* bytes, size_t length, uint16_t flags, uint16_t host,
                     std::wstring* out) {
  out->clear();
  if (length == 0) return true;
  if (std::memchr(bytes, 0, length)) return false;
  std::string text(bytes, length);
  if ((flags & ZIP_FLAG_UTF8) || host == ZIP_HOST_UNIX || host == ZIP_HOST_MACOS) {
    *out = pvx_name_from_native(text.c_str());
    return true;
  }
  // A code page maps each byte to at most one character.
  std::vector<wchar_t> wide(length + 1);
  if (host == ZIP_HOST_ANSI) {
    ansi_to_wide(wide.data(), text.c_str(), wide.size());
  } else {
    oem_to_wide(wide.data(), text.c_str(), wide.size());
  }
  out->assign(wide.data());
  return true;
}

void zip_encode_name(const wchar_t* name, std::string* out, uint16_t* flags) {
  *out = pvx_name_to_native(name);
  *flags = 0;
  for (unsigned char c : *out) {
    if (c >= 0x80) {
      *flags = ZIP_FLAG_UTF8;
      break;
    }
  }
}

bool zip_host_names_exact(uint16_t host) {
  return host == ZIP_HOST_UNIX || host == 16 || host == ZIP_HOST_MACOS;
}

const wchar_t* zip_method_text(uint16_t method, uint16_t flags) {
  if (method == 0) return L"Stored";
  if (method != Z_DEFLATED) return L"";
  switch ((flags >> 1) & 3) {
    case 0: return L"Defl:N";
    case 1: return L"Defl:X";
    default: return L"Defl:F";
  }
}

// ---------------------------------------------------------------------------
// The reader.

namespace {

constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64Size = 56;
constexpr size_t kEnd64LocatorSize = 20;
constexpr uint32_t kMax32 = 0xFFFFFFFF;

}  // namespace

struct zip_reader {
  zip_reader(const vfs_io_callbacks* table, void* stream) : cache(table, stream) {}
  archive_readcache cache;
  std::wstring error;
  // The central directory: where it is, how many entries it announces, and
  // how far the archive was moved by data put in front of it.
  uint64_t central_start = 0;
  uint64_t central_end = 0;
  uint64_t count = 0;
  bool count_unknown = false;  // 0xFFFF without the 64-bit records
  uint64_t bias = 0;
  // The current entry and the enumeration.
  uint64_t current = 0;  // offset of its central header
  uint64_t next = 0;     // offset of the one after it
  uint64_t index = 0;    // its number in enumeration order
  bool has_current = false;
  bool enumerating = false;
  zip_member_info info;
  uint64_t local_offset = 0;  // of its local header, bias included
  std::vector<unsigned char> record;
  // DOS times repeat across members; one conversion is kept.
  uint32_t last_dos = 0;
  vfs_time last_time = 0;
  bool has_last = false;

  // The open member: decryption, inflation and the checks of size and CRC
  // are done here, so that every kind of damage is seen and named.
  bool member_open = false;  // zip_member_open succeeded and close not called
  bool member_done = false;  // all bytes delivered and the CRC checked
  bool member_failed = false;
  bool bad_password = false;
  bool encrypted = false;
  bool deflated = false;
  bool inflating = false;   // the inflate state is initialised
  uint64_t data_start = 0;  // first stored byte after the encryption header
  uint64_t data_end = 0;
  uint64_t stored_at = 0;  // next stored byte to read
  uint64_t position = 0;
  uint64_t size = 0;
  uint32_t expected_crc = 0;
  uint32_t crc = 0;
  sh_zip_keys keys{};
  sh_zip_keys start_keys{};  // after the encryption header: where data starts
  z_stream inflater{};
  std::unique_ptr<unsigned char[]> input;
  size_t input_length = 0;
  size_t input_at = 0;
  std::wstring member_name;
  std::unique_ptr<unsigned char[]> scratch;
};

namespace {

vfs_time dos_time_of(zip_reader* r, uint32_t dos) {
  if (!r->has_last || r->last_dos != dos) {
    r->last_dos = dos;
    r->last_time = vfs_dos_to_time(dos);
    r->has_last = true;
  }
  return r->last_time;
}

int damaged(zip_reader* r, const wchar_t* what = L"damaged central directory") {
  r->error = what;
  r->has_current = false;
  r->enumerating = false;
  return -1;
}

// The Info-ZIP Unicode path field: a UTF-8 name that stands for the stored
// one while the CRC of the stored name still matches.
bool unicode_path(const unsigned char* data, size_t length, const unsigned char* name,
                  size_t name_length, std::wstring* out) {
  uint32_t crc = 0;
  if (length < 5 || data[0] != 1 || vfs_get_u32le(data, length, 1, &crc) != 0) return false;
  if (crc != vfs_crc32(0, name, name_length)) return false;
  std::string text(reinterpret_cast<const char*>(data + 5), length - 5);
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  *out = pvx_name_from_native(text.c_str());
  return true;
}

// Reads the central header at offset into the reader's current entry.
int read_entry(zip_reader* r, uint64_t offset) {
  unsigned char fixed[kCentralSize];
  if (offset + kCentralSize > r->central_end || !r->cache.read_at(offset, fixed, sizeof fixed))
    return damaged(r);
  // The fixed part: a cursor over it cannot run short.
  vfs_bytes c = vfs_bytes_over(fixed, sizeof fixed);
  uint32_t signature = 0, dos_time = 0, crc = 0, packed = 0, size = 0, external = 0, local32 = 0;
  uint16_t made_by = 0, flags = 0, method = 0, name_length = 0, extra_length = 0,
           comment_length = 0;
  vfs_bytes_u32le(&c, &signature);
  vfs_bytes_u16le(&c, &made_by);
  vfs_bytes_skip(&c, 2);  // version needed
  vfs_bytes_u16le(&c, &flags);
  vfs_bytes_u16le(&c, &method);
  vfs_bytes_u32le(&c, &dos_time);
  vfs_bytes_u32le(&c, &crc);
  vfs_bytes_u32le(&c, &packed);
  vfs_bytes_u32le(&c, &size);
  vfs_bytes_u16le(&c, &name_length);
  vfs_bytes_u16le(&c, &extra_length);
  vfs_bytes_u16le(&c, &comment_length);
  vfs_bytes_skip(&c, 4);  // disk number, internal attributes
  vfs_bytes_u32le(&c, &external);
  vfs_bytes_u32le(&c, &local32);
  if (signature != kCentralSignature) return damaged(r);
  const uint64_t end = offset + kCentralSize + name_length + extra_length + comment_length;
  if (end > r->central_end) return damaged(r);
  r->record.resize(name_length + extra_length);
  if (!r->record.empty() &&
      !r->cache.read_at(offset + kCentralSize, r->record.data(), r->record.size()))
    return damaged(r);

  zip_member_info& info = r->info;
  info.host = static_cast<uint16_t>(made_by >> 8);
  info.flags = flags;
  info.method = method;
  info.dos_time = dos_time;
  info.time = dos_time_of(r, info.dos_time);
  info.crc = crc;
  info.packed = packed;
  info.size = size;
  uint64_t local = local32;

  // Fields that did not fit 32 bits are in the 64-bit extra field, in the
  // order size, packed size, local offset, each only when marked.
  const unsigned char* name = r->record.data();
  const unsigned char* extra = name + name_length;
  bool unicode = false;
  std::wstring unicode_name;
  vfs_bytes fields = vfs_bytes_over(extra, extra_length);
  uint16_t id = 0, length = 0;
  const unsigned char* data = nullptr;
  while (vfs_bytes_u16le(&fields, &id) == 0 && vfs_bytes_u16le(&fields, &length) == 0 &&
         vfs_bytes_view(&fields, length, &data) == 0) {
    if (id == 0x0001) {
      vfs_bytes wide = vfs_bytes_over(data, length);
      for (uint64_t* field : {&info.size, &info.packed, &local}) {
        if (*field != kMax32) continue;
        if (vfs_bytes_u64le(&wide, field) != 0) return damaged(r);
      }
    } else if (id == 0x7075) {
      unicode = unicode_path(data, length, name, name_length, &unicode_name);
    }
  }

  info.name_ok = zip_decode_name(reinterpret_cast<const char*>(name), name_length, info.flags,
                                 info.host, &info.name) &&
                 !info.name.empty();
  if (unicode && info.name_ok && !(info.flags & ZIP_FLAG_UTF8)) info.name = unicode_name;
  const bool unix_made = info.host == ZIP_HOST_UNIX || info.host == ZIP_HOST_MACOS;
  info.unix_mode = unix_made ? external >> 16 : 0;
  const wchar_t last = info.name.empty() ? 0 : info.name.back();
  info.is_dir = last == L'/' || last == L'\\' || (external & VFS_ATTR_DIRECTORY) ||
                (unix_made && (info.unix_mode & 0xF000) == 0x4000);
  // The upper half holds Unix mode bits on Unix-made members, not attributes.
  info.attributes = external & 0xFFFF;
  if (info.is_dir) info.attributes |= VFS_ATTR_DIRECTORY;
  if (info.flags & ZIP_FLAG_ENCRYPTED) info.attributes |= 0x100;
  info.locator = offset;

  r->local_offset = local + r->bias;
  r->current = offset;
  r->next = end;
  r->has_current = true;
  return 0;
}

// Finds the end record in the last 64 KiB and the directory it describes.
bool locate_directory(zip_reader* r) {
  const int64_t file_size = r->cache.size();
  if (file_size < static_cast<int64_t>(kEndSize)) return false;
  const uint64_t size = static_cast<uint64_t>(file_size);
  const uint64_t tail = size < kEndSize + 0xFFFF ? size : kEndSize + 0xFFFF;
  std::vector<unsigned char> buffer(tail);
  if (!r->cache.read_at(size - tail, buffer.data(), tail)) return false;
  // The last signature whose comment ends inside the file is the one.
  size_t end_at = SIZE_MAX;
  for (size_t at = tail - kEndSize + 1; at-- > 0;) {
    uint32_t signature = 0;
    uint16_t comment = 0;
    if (vfs_get_u32le(buffer.data(), tail, at, &signature) == 0 && signature == kEndSignature &&
        vfs_get_u16le(buffer.data(), tail, at + 20, &comment) == 0 &&
        at + kEndSize + comment <= tail) {
      end_at = at;
      break;
    }
  }
  if (end_at == SIZE_MAX) return false;
  const uint64_t end_offset = size - tail + end_at;
  vfs_bytes e = vfs_bytes_over(buffer.data() + end_at, kEndSize);
  uint16_t disk = 0, directory_disk = 0, count16 = 0;
  uint32_t size32 = 0, offset32 = 0;
  vfs_bytes_skip(&e, 4);
  vfs_bytes_u16le(&e, &disk);
  vfs_bytes_u16le(&e, &directory_disk);
  vfs_bytes_skip(&e, 2);  // entries on this disk
  vfs_bytes_u16le(&e, &count16);
  vfs_bytes_u32le(&e, &size32);
  vfs_bytes_u32le(&e, &offset32);
  if (disk != 0 || directory_disk != 0) return false;  // parts of a split archive
  uint64_t count = count16;
  uint64_t central_size = size32;
  uint64_t central_offset = offset32;
  uint64_t records_start = end_offset;  // where the directory must end

  // The 64-bit records come just before the end record whenever a writer
  // made them, also with values that would have fit the 32-bit fields (an
  // archive written from a stream, or one holding a member over 4 GiB): the
  // directory then ends where they begin.
  const bool saturated = count == 0xFFFF || central_size == kMax32 || central_offset == kMax32;
  uint32_t signature = 0;
  unsigned char locator[kEnd64LocatorSize];
  unsigned char end64[kEnd64Size];
  bool found = false;
  if (end_offset >= kEnd64LocatorSize &&
      r->cache.read_at(end_offset - kEnd64LocatorSize, locator, sizeof locator) &&
      vfs_get_u32le(locator, sizeof locator, 0, &signature) == 0 &&
      signature == kEnd64LocatorSignature) {
    // The locator may be wrong by the bytes put in front of the archive:
    // the 64-bit end record is where it says, or just before the locator.
    uint64_t pointed = 0;
    vfs_get_u64le(locator, sizeof locator, 8, &pointed);
    const uint64_t before = end_offset - kEnd64LocatorSize;
    const uint64_t candidates[] = {pointed,
                                   before >= kEnd64Size ? before - kEnd64Size : UINT64_MAX};
    for (uint64_t at : candidates) {
      if (at <= before && before - at >= kEnd64Size && r->cache.read_at(at, end64, sizeof end64) &&
          vfs_get_u32le(end64, sizeof end64, 0, &signature) == 0 && signature == kEnd64Signature) {
        vfs_get_u64le(end64, sizeof end64, 32, &count);
        vfs_get_u64le(end64, sizeof end64, 40, &central_size);
        vfs_get_u64le(end64, sizeof end64, 48, &central_offset);
        records_start = at;
        found = true;
        break;
      }
    }
    if (!found && saturated) return false;
  }
  if (!found && saturated) {
    // More entries than 16 bits hold, without the 64-bit records.
    if (count == 0xFFFF && central_size != kMax32 && central_offset != kMax32)
      r->count_unknown = true;
    else
      return false;
  }
  if (central_size > records_start) return false;
  const uint64_t actual_start = records_start - central_size;
  if (actual_start < central_offset) return false;
  r->bias = actual_start - central_offset;
  r->central_start = actual_start;
  r->central_end = records_start;
  r->count = count;
  if (!r->count_unknown && count > central_size / kCentralSize) return false;
  return true;
}

int step(zip_reader* r, uint64_t offset, zip_member_info* out) {
  const bool at_end = offset >= r->central_end || (!r->count_unknown && r->index >= r->count);
  if (at_end) {
    r->enumerating = false;
    r->has_current = false;
    if (!r->count_unknown && r->index < r->count) return damaged(r);
    return 1;
  }
  if (read_entry(r, offset) != 0) return -1;
  if (out) *out = r->info;
  return 0;
}

}  // namespace

zip_reader* zip_reader_open(const vfs_io_callbacks* table, void* stream) {
  std::unique_ptr<zip_reader> r(new (std::nothrow) zip_reader(table, stream));
  if (!r || !locate_directory(r.get())) return nullptr;
  return r.release();
}

void zip_reader_close(zip_reader** reader) {
  if (!reader || !*reader) return;
  zip_reader* r = *reader;
  *reader = nullptr;
  zip_member_close(r);
  delete r;
}

int zip_reader_first(zip_reader* r, zip_member_info* out) {
  zip_member_close(r);
  r->enumerating = true;
  r->index = 0;
  return step(r, r->central_start, out);
}

int zip_reader_next(zip_reader* r, zip_member_info* out) {
  if (!r->enumerating || !r->has_current) return -1;
  zip_member_close(r);
  ++r->index;
  return step(r, r->next, out);
}

int zip_reader_goto(zip_reader* r, uint64_t locator, zip_member_info* out) {
  zip_member_close(r);
  // Enumeration starts again with zip_reader_first.
  r->enumerating = false;
  if (locator < r->central_start || read_entry(r, locator) != 0) {
    r->error = L"damaged central directory";
    return -1;
  }
  if (out) *out = r->info;
  return 0;
}

uint64_t zip_reader_count(zip_reader* r) { return r->count; }

const std::wstring& zip_reader_error(const zip_reader* r) { return r->error; }

// ---------------------------------------------------------------------------
// Member streams.

namespace {

constexpr size_t kInputSize = 64 * 1024;

int fail(zip_reader* r, const std::wstring& what) {
  r->error = what + L" in member " + r->member_name;
  r->member_failed = true;
  return -1;
}

void end_inflate(zip_reader* r) {
  if (r->inflating) inflateEnd(&r->inflater);
  r->inflating = false;
}

// Sets up the pipeline from the member's first data byte.
int start_entry(zip_reader* r) {
  end_inflate(r);
  r->keys = r->start_keys;
  if (r->deflated) {
    r->inflater = z_stream{};
    if (inflateInit2(&r->inflater, -MAX_WBITS) != Z_OK) return -1;
    r->inflating = true;
  }
  r->stored_at = r->data_start;
  r->input_length = r->input_at = 0;
  r->member_done = false;
  r->member_failed = false;
  r->position = 0;
  r->crc = 0u;
  return 0;
}

// More stored bytes into the input buffer, decrypted; false at their end
// or on an error (the error is then set).
bool refill(zip_reader* r) {
  if (r->stored_at >= r->data_end) return false;
  uint64_t left = r->data_end - r->stored_at;
  size_t want = left < kInputSize ? static_cast<size_t>(left) : kInputSize;
  r->cache.seek(static_cast<int64_t>(r->stored_at), 0);
  size_t got = r->cache.read(r->input.get(), want);
  if (got < want) {
    fail(r, r->cache.error() ? L"read error" : L"data ends early");
    return false;
  }
  r->stored_at += got;
  if (r->encrypted) sh_zip_decrypt(&r->keys, r->input.get(), got);
  r->input_length = got;
  r->input_at = 0;
  return true;
}

// The end of the member's data: its size and CRC must be the announced ones.
int64_t finish(zip_reader* r) {
  if (r->position < r->size) return fail(r, L"data ends early");
  if (r->crc != r->expected_crc) {
    if (r->encrypted) r->bad_password = true;
    return fail(r, r->encrypted ? L"wrong password or CRC mismatch" : L"CRC mismatch");
  }
  end_inflate(r);
  r->member_done = true;
  return 0;
}

}  // namespace

namespace {

// Extra fields without those of the given id; false when they do not parse.
bool drop_extra(const unsigned char* data, size_t length, uint16_t drop, std::string* out) {
  out->clear();
  vfs_bytes fields = vfs_bytes_over(data, length);
  uint16_t id = 0, size = 0;
  const unsigned char* body = nullptr;
  while (fields.pos < fields.size) {
    if (vfs_bytes_u16le(&fields, &id) != 0 || vfs_bytes_u16le(&fields, &size) != 0 ||
        vfs_bytes_view(&fields, size, &body) != 0)
      return false;
    if (id == drop) continue;
    out->append(reinterpret_cast<const char*>(body) - 4, size + 4u);
  }
  return true;
}

}  // namespace

int zip_reader_raw(zip_reader* r, zip_raw_member* out) {
  zip_member_close(r);
  if (!r->has_current) {
    r->error = L"no member";
    return -1;
  }
  const zip_member_info& info = r->info;
  unsigned char fixed[kCentralSize];
  if (!r->cache.read_at(r->current, fixed, sizeof fixed)) return damaged(r);
  uint16_t name_length = 0, extra_length = 0, comment_length = 0;
  vfs_get_u16le(fixed, sizeof fixed, 4, &out->made_by);
  vfs_get_u16le(fixed, sizeof fixed, 28, &name_length);
  vfs_get_u16le(fixed, sizeof fixed, 30, &extra_length);
  vfs_get_u16le(fixed, sizeof fixed, 32, &comment_length);
  vfs_get_u16le(fixed, sizeof fixed, 36, &out->internal);
  vfs_get_u32le(fixed, sizeof fixed, 38, &out->external);
  std::string variable(size_t{name_length} + extra_length + comment_length, '\0');
  if (!variable.empty() &&
      !r->cache.read_at(r->current + kCentralSize, variable.data(), variable.size()))
    return damaged(r);
  out->name = variable.substr(0, name_length);
  out->comment = variable.substr(size_t{name_length} + extra_length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(variable.data());
  if (!drop_extra(bytes + name_length, extra_length, 0x0001, &out->central_extra))
    out->central_extra.clear();
  out->flags = info.flags;
  out->method = info.method;
  out->dos_time = info.dos_time;
  out->crc = info.crc;
  out->size = info.size;
  out->packed = info.packed;

  unsigned char local[kLocalSize];
  uint32_t signature = 0;
  uint16_t local_name = 0, local_extra = 0;
  const uint64_t limit = r->central_start;
  if (r->local_offset + kLocalSize > limit ||
      !r->cache.read_at(r->local_offset, local, sizeof local) ||
      vfs_get_u32le(local, sizeof local, 0, &signature) != 0 || signature != kLocalSignature ||
      vfs_get_u16le(local, sizeof local, 26, &local_name) != 0 ||
      vfs_get_u16le(local, sizeof local, 28, &local_extra) != 0) {
    r->error = L"damaged local header of member " + info.name;
    return -1;
  }
  const uint64_t start = r->local_offset + kLocalSize + local_name + local_extra;
  if (start > limit || info.packed > limit - start) {
    r->error = L"member " + info.name + L" runs past the end of the archive";
    return -1;
  }
  std::vector<unsigned char> extra(local_extra);
  if (!extra.empty() &&
      !r->cache.read_at(r->local_offset + kLocalSize + local_name, extra.data(), extra.size())) {
    r->error = L"damaged local header of member " + info.name;
    return -1;
  }
  if (!drop_extra(extra.data(), extra.size(), 0x0001, &out->local_extra)) out->local_extra.clear();
  r->data_start = r->stored_at = start;
  r->data_end = start + info.packed;
  r->member_name = info.name;
  r->member_failed = false;
  return 0;
}

int64_t zip_raw_read(zip_reader* r, void* buffer, size_t count) {
  if (r->member_open || r->member_failed) return -1;
  if (r->stored_at >= r->data_end || count == 0) return 0;
  const uint64_t left = r->data_end - r->stored_at;
  if (count > left) count = static_cast<size_t>(left);
  if (!r->cache.read_at(r->stored_at, buffer, count)) {
    fail(r, r->cache.error() ? L"read error" : L"data ends early");
    return -1;
  }
  r->stored_at += count;
  return static_cast<int64_t>(count);
}

int zip_member_open(zip_reader* r, const char* password) {
  zip_member_close(r);
  if (!r->has_current) {
    r->error = L"no member";
    return ZIP_OPEN_FAILED;
  }
  const zip_member_info& info = r->info;
  r->member_name = info.name;
  r->bad_password = false;
  if (info.method != 0 && info.method != Z_DEFLATED) {
    r->error = L"unsupported compression method " + std::to_wstring(info.method) + L" in member " +
               info.name;
    return ZIP_OPEN_FAILED;
  }
  // The local header only tells where the data starts; sizes and flags are
  // the central directory's.
  unsigned char local[kLocalSize];
  const uint64_t limit = r->central_start;
  uint32_t signature = 0;
  uint16_t name_length = 0, extra_length = 0;
  if (r->local_offset + kLocalSize > limit ||
      !r->cache.read_at(r->local_offset, local, sizeof local) ||
      vfs_get_u32le(local, sizeof local, 0, &signature) != 0 || signature != kLocalSignature ||
      vfs_get_u16le(local, sizeof local, 26, &name_length) != 0 ||
      vfs_get_u16le(local, sizeof local, 28, &extra_length) != 0) {
    r->error = L"damaged local header of member " + info.name;
    return ZIP_OPEN_FAILED;
  }
  uint64_t start = r->local_offset + kLocalSize + name_length + extra_length;
  if (start > limit || info.packed > limit - start) {
    r->error = L"member " + info.name + L" runs past the end of the archive";
    return ZIP_OPEN_FAILED;
  }
  r->data_start = start;
  r->data_end = start + info.packed;
  r->deflated = info.method == Z_DEFLATED;
  r->encrypted = (info.flags & ZIP_FLAG_ENCRYPTED) != 0;
  r->size = info.size;
  r->expected_crc = info.crc;
  if (!r->input) r->input.reset(new (std::nothrow) unsigned char[kInputSize]);
  if (!r->input) return ZIP_OPEN_FAILED;
  r->start_keys = sh_zip_keys{};
  if (r->encrypted) {
    if (!password || !*password) {
      r->error = L"password needed for member " + info.name;
      return ZIP_OPEN_NEED_PASSWORD;
    }
    // The last byte of the 12-byte encryption header must equal the high
    // byte of the CRC, or of the DOS time when the sizes follow the data.
    unsigned char header[12];
    if (info.packed < sizeof header || !r->cache.read_at(start, header, sizeof header)) {
      r->error = L"damaged member " + info.name;
      return ZIP_OPEN_FAILED;
    }
    sh_zip_keys_init(&r->start_keys, password);
    sh_zip_decrypt(&r->start_keys, header, sizeof header);
    const unsigned check = header[11];
    const bool fits = check == (info.crc >> 24) || ((info.flags & ZIP_FLAG_DESCRIPTOR) &&
                                                    check == ((info.dos_time >> 8) & 0xFF));
    if (!fits) {
      r->start_keys = sh_zip_keys{};
      r->bad_password = true;
      r->error = L"wrong password for member " + info.name;
      return ZIP_OPEN_BAD_PASSWORD;
    }
    r->data_start += sizeof header;
  }
  if (start_entry(r) != 0) {
    end_inflate(r);
    r->error = L"damaged member " + info.name;
    return ZIP_OPEN_FAILED;
  }
  r->member_open = true;
  return ZIP_OPEN_OK;
}
namespace {

// Stored data: the bytes are the data, and must end where the size does.
int64_t read_stored(zip_reader* r, unsigned char* out, size_t count) {
  size_t produced = 0;
  while (produced < count && r->position + produced < r->size) {
    if (r->input_at == r->input_length && !refill(r)) break;
    size_t n = r->input_length - r->input_at;
    uint64_t left = r->size - r->position - produced;
    if (n > count - produced) n = count - produced;
    if (n > left) n = static_cast<size_t>(left);
    std::memcpy(out + produced, r->input.get() + r->input_at, n);
    r->input_at += n;
    produced += n;
  }
  if (r->member_failed) return -1;
  r->crc = vfs_crc32(r->crc, out, produced);
  r->position += produced;
  if (r->position < r->size && produced > 0) return static_cast<int64_t>(produced);
  if (r->position == r->size && (r->input_at < r->input_length || refill(r)))
    return fail(r, L"more data than announced");
  if (r->member_failed || finish(r) != 0) return -1;
  return static_cast<int64_t>(produced);
}

int64_t read_deflated(zip_reader* r, unsigned char* out, size_t count) {
  size_t produced = 0;
  int status = Z_OK;
  while (produced < count && status != Z_STREAM_END) {
    // With every stored byte taken, inflate may still hold output that an
    // earlier read had no room for: it is asked for that before the data
    // counts as short.
    bool no_input = false;
    if (r->inflater.avail_in == 0) {
      if (refill(r)) {
        r->inflater.next_in = r->input.get();
        r->inflater.avail_in = static_cast<uInt>(r->input_length);
      } else if (r->member_failed) {
        return -1;
      } else {
        no_input = true;
      }
    }
    size_t want = count - produced;
    if (want > (1u << 30)) want = 1u << 30;
    r->inflater.next_out = out + produced;
    r->inflater.avail_out = static_cast<uInt>(want);
    status = inflate(&r->inflater, Z_NO_FLUSH);
    const size_t made = want - r->inflater.avail_out;
    produced += made;
    if (no_input && made == 0 && status != Z_STREAM_END) return fail(r, L"data ends early");
    if (status == Z_BUF_ERROR && r->inflater.avail_in == 0) status = Z_OK;
    if (status != Z_OK && status != Z_STREAM_END) {
      if (r->encrypted) r->bad_password = true;
      return fail(r, r->encrypted ? L"wrong password or damaged data" : L"damaged data");
    }
  }
  if (r->position + produced > r->size) return fail(r, L"more data than announced");
  r->crc = vfs_crc32(r->crc, out, produced);
  r->position += produced;
  if (status == Z_STREAM_END && finish(r) != 0) return -1;
  return static_cast<int64_t>(produced);
}

}  // namespace

int64_t zip_member_read(zip_reader* r, void* buffer, size_t count) {
  if (!r->member_open || r->member_failed) return -1;
  if (r->member_done || count == 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  return r->deflated ? read_deflated(r, out, count) : read_stored(r, out, count);
}

int zip_member_seek(zip_reader* r, uint64_t offset) {
  if (!r->member_open || offset > r->size) return -1;
  if (offset == r->position && !r->member_failed) return 0;
  if (offset < r->position || r->member_failed || r->member_done) {
    if (start_entry(r) != 0) {
      end_inflate(r);
      r->member_failed = true;
      return -1;
    }
  }
  if (!r->scratch) r->scratch.reset(new (std::nothrow) unsigned char[kInputSize]);
  if (!r->scratch) return -1;
  while (r->position < offset) {
    uint64_t left = offset - r->position;
    size_t piece = left < kInputSize ? static_cast<size_t>(left) : kInputSize;
    int64_t got = zip_member_read(r, r->scratch.get(), piece);
    if (got <= 0) return -1;
  }
  return 0;
}

uint64_t zip_member_tell(const zip_reader* r) { return r->position; }

void zip_member_close(zip_reader* r) {
  end_inflate(r);
  r->start_keys = r->keys = sh_zip_keys{};
  r->member_open = false;
  r->member_done = false;
  r->member_failed = false;
  r->position = 0;
}

bool zip_member_bad_password(const zip_reader* r) { return r->bad_password; }
