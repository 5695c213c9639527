// The ARJ reader and decoder on hostile input. The first byte chooses the
// mode: even, the input is read as an archive as it is; odd, the rest is
// wrapped as the compressed data of one member (method and size from the
// next bytes) behind valid headers, so that the decoders see raw data.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "archive/arj_read.h"
#include "filesystem/vfs_io.h"

namespace {

void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// One header: id, size, the basic header, its CRC, no extended header.
void header(std::string& out, uint8_t method, uint32_t packed, uint32_t original,
            const char* name) {
  std::string b;
  b += static_cast<char>(30);
  b += "\x0b\x01\x02";  // versions, host Unix
  b += '\0';            // flags
  b += static_cast<char>(method);
  b += '\0';  // binary
  b += '\0';
  put32(b, 0x5A000000);
  put32(b, packed);
  put32(b, original);
  put32(b, 0);
  put16(b, 0);
  put16(b, 0644);
  put16(b, 0);
  b += name;
  b += '\0';
  b += '\0';  // no comment
  out += "\x60\xEA";
  put16(out, static_cast<unsigned>(b.size()));
  out += b;
  put32(out, static_cast<uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size()))));
  put16(out, 0);
}

void exercise(const std::string& bytes) {
  vfs_membuf buffer{};
  buffer.data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  buffer.size = bytes.size();
  vfs_io_callbacks table;
  vfs_membuf_fill_callbacks(&table);
  vfs_membuf_stream* stream = vfs_membuf_open(&buffer);
  if (!stream) return;
  arj_reader* reader = arj_open_stream(stream, &table, nullptr, nullptr);
  if (reader) {
    arj_set_password_hook(
        reader,
        [](void*, const char*, char* out, size_t capacity) {
          snprintf(out, capacity, "pw");
          return 1;
        },
        nullptr);
    vfs_find_callbacks cb;
    arj_list_callbacks_init(reader, &cb);
    void* handle = cb.first(&cb, nullptr);
    static vfs_entry entry;
    int members = 0;
    while (handle && cb.next(handle, &entry) == 0 && members++ < 64) {
      arj_member* m = arj_member_open_at(reader, arj_current_position(reader));
      if (!m) continue;
      static unsigned char out[65536];
      // Limits the work on members that claim to be huge.
      for (int i = 0; i < 64 && arj_member_read(m, out, sizeof out) > 0; ++i) {
      }
      arj_member_seek(m, 100, SEEK_SET);
      arj_member_read(m, out, 10);
      arj_member_close(&m);
    }
    if (handle) cb.close(&handle);
    arj_close(&reader);
  }
  free(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (!(data[0] & 1)) {
    exercise(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
  }
  if (size < 4) return 0;
  const uint8_t method = static_cast<uint8_t>(1 + data[1] % 4);
  const uint32_t original = (static_cast<uint32_t>(data[2]) << 8 | data[3]) * 16u;
  std::string archive;
  header(archive, 0, 0, 0, "fuzz.arj");
  header(archive, method, static_cast<uint32_t>(size - 4), original, "member");
  archive.append(reinterpret_cast<const char*>(data + 4), size - 4);
  archive += "\x60\xEA";
  put16(archive, 0);
  exercise(archive);
  return 0;
}
