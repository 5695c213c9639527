// Writing zip archives with minizip.
#include <minizip/zip.h>
#include <zlib.h>

#include <sys/random.h>

#include <cstring>
#include <memory>

#include "archive/zip_archive.h"
#include "archive/zip_io.h"
#include "filesystem/sh_password.h"
#include "filesystem/vfs_crc.h"
#include "filesystem/vfs_entry.h"
#include "platform/fsname.h"

namespace {

// Without the 64-bit extension a size or offset must stay below 0xFFFFFFFF.
constexpr uint64_t kZip32Limit = 0xFFFFFFFFull;
// Deflate may add a little to what it is given; a member announced at or
// above this size gets the 64-bit fields from the start.
constexpr uint64_t kZip64Threshold = kZip32Limit - 16 * 1024 * 1024;
// Members are made on host 11 (what Info-ZIP calls NTFS): DOS attributes,
// and names that no reader passes through the OEM code page, so a UTF-8
// name with its flag reaches unzip intact (it converts host-0 names from
// OEM even when they are flagged UTF-8). Versions: 2.0, 4.5 for zip64.
constexpr uLong kMadeBy = (ZIP_HOST_ANSI << 8) | 20;
constexpr uLong kMadeBy64 = (ZIP_HOST_ANSI << 8) | 45;

}  // namespace

// minizip writes the headers and the central directory; the data goes to it
// already deflated (its "raw" mode), so that encryption is ours too: the
// cipher in the system's minizip is built against the wrong CRC table
// width and writes headers that no reader accepts.
struct zip_writer {
  zip_writer(const vfs_io_callbacks* table, void* stream) : cache(table, stream) {}
  ~zip_writer() {
    if (deflating) deflateEnd(&deflater);
  }
  archive_readcache cache;
  zlib_filefunc64_def functions{};
  zipFile handle = nullptr;
  std::wstring error;
  bool failed = false;
  bool member_open = false;
  bool zip64 = false;
  bool deflating = false;
  bool encrypted = false;
  z_stream deflater{};
  sh_zip_keys keys{};
  uint32_t announced_crc = 0;
  uint32_t crc = 0;
  uint64_t member_bytes = 0;
  uint64_t member_start = 0;
  std::wstring member_name;
  std::string comment;  // the archive's, written with the central directory
  std::unique_ptr<unsigned char[]> output;
};

namespace {

constexpr size_t kOutputSize = 64 * 1024;

int fail(zip_writer* w, const std::wstring& what) {
  if (!w->failed) w->error = what;
  w->failed = true;
  return -1;
}

// Stored bytes of the member begun last, enciphered when it is encrypted.
int put(zip_writer* w, unsigned char* bytes, size_t count) {
  if (w->encrypted) sh_zip_encrypt(&w->keys, bytes, count);
  while (count > 0) {
    unsigned piece = count > (1u << 30) ? (1u << 30) : static_cast<unsigned>(count);
    if (zipWriteInFileInZip(w->handle, bytes, piece) != ZIP_OK || w->cache.error())
      return fail(w, L"write error in member " + w->member_name);
    bytes += piece;
    count -= piece;
  }
  return 0;
}

// Runs deflate over what it holds with the given flush and stores its output.
int drain(zip_writer* w, int flush) {
  for (;;) {
    w->deflater.next_out = w->output.get();
    w->deflater.avail_out = kOutputSize;
    int status = deflate(&w->deflater, flush);
    if (status == Z_STREAM_ERROR) return fail(w, L"compression failed in member " + w->member_name);
    size_t produced = kOutputSize - w->deflater.avail_out;
    if (produced > 0 && put(w, w->output.get(), produced) != 0) return -1;
    if (w->deflater.avail_out != 0 || status == Z_STREAM_END) return 0;
  }
}

}  // namespace

zip_writer* zip_writer_open(const vfs_io_callbacks* table, void* stream) {
  std::unique_ptr<zip_writer> w(new (std::nothrow) zip_writer(table, stream));
  if (!w) return nullptr;
  zip_io_fill(&w->functions, &w->cache);
  w->handle = zipOpen2_64(g_zipIoName, APPEND_STATUS_CREATE, nullptr, &w->functions);
  if (!w->handle) return nullptr;
  return w.release();
}

int zip_writer_begin(zip_writer* w, const zip_new_member& m) {
  if (w->failed) return -1;
  if (w->member_open && zip_writer_end(w) != 0) return -1;
  std::string name;
  uint16_t name_flags;
  zip_encode_name(m.name, &name, &name_flags);
  if (name.empty() || name.size() > 0xFFFF)
    return fail(w, std::wstring(L"bad member name ") + m.name);
  const bool folder = name.back() == '/';
  w->encrypted = !folder && m.password && *m.password;
  if (!w->output) w->output.reset(new (std::nothrow) unsigned char[kOutputSize]);
  if (!w->output) return fail(w, L"out of memory");

  zip_fileinfo info{};
  info.dosDate = vfs_time_to_dos(m.time, 0);
  info.internal_fa = 0;
  info.external_fa = m.attributes;
  w->zip64 = m.size >= 0 && static_cast<uint64_t>(m.size) >= kZip64Threshold;
  int level = m.level < 0 ? 0 : m.level > 9 ? 9 : m.level;
  uLong flags = name_flags | (w->encrypted ? ZIP_FLAG_ENCRYPTED : 0);
  int err = zipOpenNewFileInZip4_64(w->handle, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    folder ? 0 : Z_DEFLATED, folder ? 0 : level, 1, -MAX_WBITS, 8,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, w->zip64 ? kMadeBy64 : kMadeBy,
                                    flags, w->zip64 ? 1 : 0);
  w->member_name = m.name;
  if (err != ZIP_OK || w->cache.error()) return fail(w, L"cannot begin member " + w->member_name);
  w->member_open = true;
  w->member_bytes = 0;
  w->member_start = w->cache.tell();
  w->crc = 0u;
  w->announced_crc = m.crc;
  if (folder) return 0;
  if (w->encrypted) {
    // Eleven random bytes, then the check byte readers test a password on.
    unsigned char header[12];
    if (getrandom(header, 11, 0) != 11)
      return fail(w, L"no random bytes for the encryption header");
    header[11] = static_cast<unsigned char>(m.crc >> 24);
    sh_zip_keys_init(&w->keys, m.password);
    if (put(w, header, sizeof header) != 0) return -1;
  }
  w->deflater = z_stream{};
  if (deflateInit2(&w->deflater, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return fail(w, L"compression failed in member " + w->member_name);
  w->deflating = true;
  return 0;
}

int zip_writer_write(zip_writer* w, const void* data, size_t count) {
  if (w->failed || !w->member_open) return -1;
  if (!w->deflating) return count == 0 ? 0 : fail(w, L"a folder holds no data");
  if (!w->zip64 && (w->member_bytes + count >= kZip32Limit ||
                    w->cache.tell() - w->member_start + count >= kZip32Limit))
    return fail(w, L"member " + w->member_name + L" grew past 4 GiB");
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    uInt piece = count > (1u << 30) ? (1u << 30) : static_cast<uInt>(count);
    w->crc = vfs_crc32(w->crc, bytes, piece);
    w->deflater.next_in = const_cast<unsigned char*>(bytes);
    w->deflater.avail_in = piece;
    if (drain(w, Z_NO_FLUSH) != 0) return -1;
    bytes += piece;
    count -= piece;
    w->member_bytes += piece;
  }
  return 0;
}

uint64_t zip_writer_member_bytes(const zip_writer* w) { return w->member_bytes; }

int zip_writer_copy_raw(zip_writer* w, const zip_raw_member& m, zip_reader* from) {
  if (w->failed) return -1;
  if (w->member_open && zip_writer_end(w) != 0) return -1;
  std::wstring shown;
  zip_decode_name(m.name.data(), m.name.size(), m.flags, static_cast<uint16_t>(m.made_by >> 8),
                  &shown);
  w->member_name = shown;
  if (m.name.empty() || m.name.size() > 0xFFFF || m.name.find('\0') != std::string::npos)
    return fail(w, L"bad member name " + shown);
  if (!w->output) w->output.reset(new (std::nothrow) unsigned char[kOutputSize]);
  if (!w->output) return fail(w, L"out of memory");
  zip_fileinfo info{};
  info.dosDate = m.dos_time;
  info.internal_fa = m.internal;
  info.external_fa = m.external;
  const bool zip64 = m.size >= kZip64Threshold || m.packed >= kZip64Threshold;
  // The flags as stored but for a data descriptor: the sizes go into the
  // local header. Level 0 adds no flags of its own to them.
  const uLong flags = m.flags & ~static_cast<uLong>(ZIP_FLAG_DESCRIPTOR);
  const std::string comment = m.comment.substr(0, m.comment.find('\0'));
  int err = zipOpenNewFileInZip4_64(w->handle, m.name.c_str(), &info, m.local_extra.data(),
                                    static_cast<uInt>(m.local_extra.size()), m.central_extra.data(),
                                    static_cast<uInt>(m.central_extra.size()),
                                    comment.empty() ? nullptr : comment.c_str(), m.method, 0, 1,
                                    -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, m.made_by, flags,
                                    zip64 ? 1 : 0);
  if (err != ZIP_OK || w->cache.error()) return fail(w, L"cannot begin member " + shown);
  w->member_open = true;
  w->encrypted = false;
  w->member_bytes = m.size;
  uint64_t copied = 0;
  for (;;) {
    int64_t got = zip_raw_read(from, w->output.get(), kOutputSize);
    if (got < 0) return fail(w, zip_reader_error(from));
    if (got == 0) break;
    if (put(w, w->output.get(), static_cast<size_t>(got)) != 0) return -1;
    copied += static_cast<uint64_t>(got);
  }
  if (copied != m.packed) return fail(w, L"member " + shown + L" ends early");
  w->member_open = false;
  if (zipCloseFileInZipRaw64(w->handle, m.size, m.crc) != ZIP_OK || w->cache.error())
    return fail(w, L"write error in member " + shown);
  return 0;
}

int zip_writer_end(zip_writer* w) {
  if (!w->member_open) return w->failed ? -1 : 0;
  w->member_open = false;
  if (w->deflating) {
    int drained = w->failed ? -1 : drain(w, Z_FINISH);
    deflateEnd(&w->deflater);
    w->deflating = false;
    if (drained != 0) return -1;
    // The check byte was made from the CRC announced at the start.
    if (w->encrypted && w->crc != w->announced_crc)
      return fail(w, L"member " + w->member_name + L" changed while it was packed");
  }
  if (zipCloseFileInZipRaw64(w->handle, w->member_bytes, w->crc) != ZIP_OK || w->cache.error())
    return fail(w, L"write error in member " + w->member_name);
  w->keys = sh_zip_keys{};
  return w->failed ? -1 : 0;
}

int zip_writer_finish(zip_writer** writer, std::wstring* error) {
  if (!writer || !*writer) return -1;
  std::unique_ptr<zip_writer> w(*writer);
  *writer = nullptr;
  if (w->member_open) zip_writer_end(w.get());
  int err = zipClose(w->handle, w->comment.empty() ? nullptr : w->comment.c_str());
  w->handle = nullptr;
  if (err != ZIP_OK || w->cache.error()) fail(w.get(), L"cannot write the central directory");
  if (error) *error = w->error;
  return w->failed ? -1 : 0;
}

void zip_writer_set_comment(zip_writer* w, const wchar_t* comment) {
  if (!w) return;
  // UTF-8, as the names are; the format's length field holds at most
  // 65,535 bytes, cut before a character rather than inside one.
  std::string text = comment ? pvx_name_to_native(comment) : std::string();
  if (text.size() > 0xFFFF) {
    size_t n = 0xFFFF;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
  }
  w->comment = text;
}

void zip_writer_abandon(zip_writer** writer) {
  if (!writer || !*writer) return;
  std::unique_ptr<zip_writer> w(*writer);
  *writer = nullptr;
  // minizip frees its state only in its close; what it writes is thrown
  // away with the container.
  zipClose(w->handle, nullptr);
}

const std::wstring& zip_writer_error(const zip_writer* w) { return w->error; }
