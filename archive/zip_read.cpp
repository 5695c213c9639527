// Reading zip archives with minizip: enumeration, names, member streams.
#include <minizip/unzip.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/archive_util.h"
#include "archive/zip_archive.h"
#include "archive/zip_io.h"
#include "filesystem/sh_password.h"
#include "filesystem/vfs_entry.h"
#include "platform/fsname.h"

// ---------------------------------------------------------------------------
// Names and method texts.

bool zip_decode_name(const char* bytes, size_t length, uint16_t flags, uint16_t host,
                     std::wstring* out) {
  out->clear();
  if (std::memchr(bytes, 0, length)) return false;
  if (length == 0) return true;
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

struct zip_reader {
  zip_reader(const vfs_io_callbacks* table, void* stream) : cache(table, stream) {}
  archive_readcache cache;
  zlib_filefunc64_def functions{};
  unzFile handle = nullptr;
  std::wstring error;
  std::vector<char> name_buffer = std::vector<char>(65536 + 1);
  bool enumerating = false;
  // DOS times repeat across members; one conversion is kept.
  uint32_t last_dos = 0;
  vfs_time last_time = 0;
  bool has_last = false;

  // The open member. minizip delivers its stored bytes (the "raw" mode);
  // decryption, inflation and the checks of size and CRC are done here, so
  // that every kind of damage is seen and named.
  bool member_open = false;   // zip_member_open succeeded and close not called
  bool entry_open = false;    // minizip's current file is open
  bool member_done = false;   // all bytes delivered and the CRC checked
  bool member_failed = false;
  bool bad_password = false;
  bool encrypted = false;
  bool deflated = false;
  bool inflating = false;     // the inflate state is initialised
  bool input_ended = false;   // minizip has no more stored bytes
  uint64_t position = 0;
  uint64_t size = 0;
  uint32_t expected_crc = 0;
  uint32_t crc = 0;
  sh_zip_keys keys{};
  sh_zip_keys start_keys{};   // after the encryption header: where data starts
  z_stream inflater{};
  std::unique_ptr<unsigned char[]> input;
  size_t input_length = 0;
  size_t input_at = 0;
  std::wstring member_name;
  std::unique_ptr<unsigned char[]> scratch;
};

namespace {

constexpr size_t kSkipPiece = 64 * 1024;

vfs_time dos_time_of(zip_reader* r, uint32_t dos) {
  if (!r->has_last || r->last_dos != dos) {
    r->last_dos = dos;
    r->last_time = vfs_dos_to_time(dos);
    r->has_last = true;
  }
  return r->last_time;
}

int fill_info(zip_reader* r, zip_member_info* out) {
  unz_file_info64 fi;
  if (unzGetCurrentFileInfo64(r->handle, &fi, r->name_buffer.data(),
                              static_cast<uLong>(r->name_buffer.size()), nullptr, 0, nullptr,
                              0) != UNZ_OK) {
    r->error = L"damaged central directory";
    return -1;
  }
  unz64_file_pos pos;
  if (unzGetFilePos64(r->handle, &pos) != UNZ_OK) {
    r->error = L"damaged central directory";
    return -1;
  }
  if (!out) return 0;
  out->host = static_cast<uint16_t>(fi.version >> 8);
  out->flags = static_cast<uint16_t>(fi.flag);
  out->method = static_cast<uint16_t>(fi.compression_method);
  out->dos_time = static_cast<uint32_t>(fi.dosDate);
  out->time = dos_time_of(r, out->dos_time);
  out->crc = static_cast<uint32_t>(fi.crc);
  out->size = fi.uncompressed_size;
  out->packed = fi.compressed_size;
  out->locator = pos.pos_in_zip_directory;
  size_t length = fi.size_filename < r->name_buffer.size() ? fi.size_filename
                                                            : r->name_buffer.size() - 1;
  out->name_ok = zip_decode_name(r->name_buffer.data(), length, out->flags, out->host,
                                 &out->name) &&
                 !out->name.empty();
  const uint32_t external = static_cast<uint32_t>(fi.external_fa);
  const bool unix_made = out->host == ZIP_HOST_UNIX || out->host == ZIP_HOST_MACOS;
  out->unix_mode = unix_made ? external >> 16 : 0;
  wchar_t last = out->name.empty() ? 0 : out->name.back();
  out->is_dir = last == L'/' || last == L'\\' || (external & VFS_ATTR_DIRECTORY) ||
                (unix_made && (out->unix_mode & 0xF000) == 0x4000);
  // The upper half holds Unix mode bits on Unix-made members, not attributes.
  out->attributes = external & 0xFFFF;
  if (out->is_dir) out->attributes |= VFS_ATTR_DIRECTORY;
  if (out->flags & ZIP_FLAG_ENCRYPTED) out->attributes |= 0x100;
  return 0;
}

int enumeration_result(zip_reader* r, int err, zip_member_info* out) {
  if (err == UNZ_END_OF_LIST_OF_FILE) {
    r->enumerating = false;
    return 1;
  }
  if (err != UNZ_OK) {
    r->enumerating = false;
    r->error = L"damaged central directory";
    return -1;
  }
  return fill_info(r, out) == 0 ? 0 : -1;
}

}  // namespace

zip_reader* zip_reader_open(const vfs_io_callbacks* table, void* stream) {
  std::unique_ptr<zip_reader> r(new (std::nothrow) zip_reader(table, stream));
  if (!r) return nullptr;
  zip_io_fill(&r->functions, &r->cache);
  r->handle = unzOpen2_64(g_zipIoName, &r->functions);
  if (!r->handle) return nullptr;
  return r.release();
}

void zip_reader_close(zip_reader** reader) {
  if (!reader || !*reader) return;
  zip_reader* r = *reader;
  *reader = nullptr;
  zip_member_close(r);
  unzClose(r->handle);
  delete r;
}

int zip_reader_first(zip_reader* r, zip_member_info* out) {
  zip_member_close(r);
  r->enumerating = true;
  return enumeration_result(r, unzGoToFirstFile(r->handle), out);
}

int zip_reader_next(zip_reader* r, zip_member_info* out) {
  if (!r->enumerating) return -1;
  int err = unzGoToNextFile(r->handle);
  // An archive of more than 65,534 entries without the 64-bit extension
  // stores the count as 0xFFFF: its central directory ends where the next
  // entry's signature is missing.
  if (err == UNZ_BADZIPFILE && zip_reader_count(r) == 0xFFFF) err = UNZ_END_OF_LIST_OF_FILE;
  return enumeration_result(r, err, out);
}

int zip_reader_goto(zip_reader* r, uint64_t locator, zip_member_info* out) {
  zip_member_close(r);
  // The entry number matters only to enumeration, which starts again with
  // zip_reader_first.
  r->enumerating = false;
  unz64_file_pos pos{locator, 0};
  if (unzGoToFilePos64(r->handle, &pos) != UNZ_OK) {
    r->error = L"damaged central directory";
    return -1;
  }
  return fill_info(r, out);
}

uint64_t zip_reader_count(zip_reader* r) {
  unz_global_info64 info;
  if (unzGetGlobalInfo64(r->handle, &info) != UNZ_OK) return 0;
  return info.number_entry;
}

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

void close_entry(zip_reader* r) {
  if (r->entry_open) unzCloseCurrentFile(r->handle);
  r->entry_open = false;
  if (r->inflating) inflateEnd(&r->inflater);
  r->inflating = false;
}

// Opens minizip's current member for its stored bytes and sets up the
// pipeline from its first data byte on; the keys must already stand after
// the encryption header.
int start_entry(zip_reader* r) {
  close_entry(r);
  if (unzOpenCurrentFile3(r->handle, nullptr, nullptr, 1, nullptr) != UNZ_OK) return -1;
  r->entry_open = true;
  if (r->encrypted) {
    unsigned char header[12];
    if (unzReadCurrentFile(r->handle, header, sizeof header) != static_cast<int>(sizeof header))
      return -1;
  }
  r->keys = r->start_keys;
  if (r->deflated) {
    r->inflater = z_stream{};
    if (inflateInit2(&r->inflater, -MAX_WBITS) != Z_OK) return -1;
    r->inflating = true;
  }
  r->input_length = r->input_at = 0;
  r->input_ended = false;
  r->member_done = false;
  r->member_failed = false;
  r->position = 0;
  r->crc = static_cast<uint32_t>(crc32(0, Z_NULL, 0));
  return 0;
}

// More stored bytes into the input buffer, decrypted; false at their end
// or on an error (the error is then set).
bool refill(zip_reader* r) {
  if (r->input_ended) return false;
  int got = unzReadCurrentFile(r->handle, r->input.get(), kInputSize);
  if (got < 0) {
    fail(r, got == UNZ_ERRNO ? L"read error" : L"damaged data");
    return false;
  }
  if (got == 0) {
    r->input_ended = true;
    return false;
  }
  if (r->encrypted) sh_zip_decrypt(&r->keys, r->input.get(), static_cast<size_t>(got));
  r->input_length = static_cast<size_t>(got);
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
  close_entry(r);
  r->member_done = true;
  return 0;
}

}  // namespace

int zip_member_open(zip_reader* r, const char* password) {
  zip_member_close(r);
  zip_member_info info;
  if (fill_info(r, &info) != 0) return ZIP_OPEN_FAILED;
  r->member_name = info.name;
  r->bad_password = false;
  if (info.method != 0 && info.method != Z_DEFLATED) {
    r->error = L"unsupported compression method " + std::to_wstring(info.method) +
               L" in member " + info.name;
    return ZIP_OPEN_FAILED;
  }
  r->deflated = info.method == Z_DEFLATED;
  r->encrypted = (info.flags & ZIP_FLAG_ENCRYPTED) != 0;
  r->size = info.size;
  r->expected_crc = info.crc;
  if (!r->input) r->input.reset(new (std::nothrow) unsigned char[kInputSize]);
  if (!r->input) return ZIP_OPEN_FAILED;
  if (r->encrypted) {
    if (!password || !*password) {
      r->error = L"password needed for member " + info.name;
      return ZIP_OPEN_NEED_PASSWORD;
    }
    // The last byte of the 12-byte encryption header must equal the high
    // byte of the CRC, or of the DOS time when the sizes follow the data.
    unsigned char header[12];
    if (unzOpenCurrentFile3(r->handle, nullptr, nullptr, 1, nullptr) != UNZ_OK ||
        unzReadCurrentFile(r->handle, header, sizeof header) != static_cast<int>(sizeof header)) {
      unzCloseCurrentFile(r->handle);
      r->error = L"damaged member " + info.name;
      return ZIP_OPEN_FAILED;
    }
    unzCloseCurrentFile(r->handle);
    sh_zip_keys_init(&r->start_keys, password);
    sh_zip_decrypt(&r->start_keys, header, sizeof header);
    const unsigned check = header[11];
    const bool fits = check == (info.crc >> 24) ||
                      ((info.flags & ZIP_FLAG_DESCRIPTOR) && check == ((info.dos_time >> 8) & 0xFF));
    if (!fits) {
      r->start_keys = sh_zip_keys{};
      r->bad_password = true;
      r->error = L"wrong password for member " + info.name;
      return ZIP_OPEN_BAD_PASSWORD;
    }
  }
  if (start_entry(r) != 0) {
    close_entry(r);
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
  r->crc = static_cast<uint32_t>(crc32_z(r->crc, out, produced));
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
    if (r->inflater.avail_in == 0) {
      if (!refill(r)) return r->member_failed ? -1 : fail(r, L"data ends early");
      r->inflater.next_in = r->input.get();
      r->inflater.avail_in = static_cast<uInt>(r->input_length);
    }
    size_t want = count - produced;
    if (want > (1u << 30)) want = 1u << 30;
    r->inflater.next_out = out + produced;
    r->inflater.avail_out = static_cast<uInt>(want);
    status = inflate(&r->inflater, Z_NO_FLUSH);
    produced += want - r->inflater.avail_out;
    if (status == Z_BUF_ERROR && r->inflater.avail_in == 0) status = Z_OK;
    if (status != Z_OK && status != Z_STREAM_END) {
      if (r->encrypted) r->bad_password = true;
      return fail(r, r->encrypted ? L"wrong password or damaged data" : L"damaged data");
    }
  }
  if (r->position + produced > r->size) return fail(r, L"more data than announced");
  r->crc = static_cast<uint32_t>(crc32_z(r->crc, out, produced));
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
      close_entry(r);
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
  close_entry(r);
  r->start_keys = r->keys = sh_zip_keys{};
  r->member_open = false;
  r->member_done = false;
  r->member_failed = false;
  r->position = 0;
}

bool zip_member_bad_password(const zip_reader* r) { return r->bad_password; }
