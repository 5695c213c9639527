// Tokenised CPC BASIC programs: the input is the program behind a valid
// Amsdos BASIC header (so that the checksum does not stop the fuzzer at the
// door), listed whole in uneven reads and once more after a rewind, which
// must give the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filesystem/amsdos_info.h"
#include "archive/cpc_basic.h"
#include "filesystem/vfs_io.h"
#include "fuzz/fuzz_check.h"

namespace {

std::string read_all(cpcbas_stream* listing, const vfs_io_callbacks& table, size_t step) {
  std::string out;
  char buffer[700];
  size_t n;
  while ((n = table.read(table.opaque, listing, buffer, step)) > 0) {
    FUZZ_CHECK(n <= step);
    out.append(buffer, n);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size + 128 > CPCBAS_MAX_FILE) return 0;
  vfs_membuf buffer{};
  buffer.size = size + 128;
  buffer.data = static_cast<unsigned char*>(calloc(1, buffer.size));
  memcpy(buffer.data + 1, "FUZZ    BAS", 11);
  buffer.data[18] = size && (data[0] & 1) ? 1 : 0;
  buffer.data[64] = 1;
  uint32_t sum = amsdos_checksum(buffer.data);
  buffer.data[67] = sum & 0xFF;
  buffer.data[68] = sum >> 8;
  if (size) memcpy(buffer.data + 128, data, size);
  vfs_io_callbacks io;
  vfs_membuf_fill_callbacks(&io);
  vfs_membuf_stream* stream = vfs_membuf_open(&buffer);
  vfs_io_callbacks table;
  cpcbas_stream* listing = cpcbas_open(stream, &io, &table);
  FUZZ_CHECK(listing != nullptr);
  std::string whole = read_all(listing, table, 700);
  FUZZ_CHECK(table.tell(nullptr, listing) == static_cast<int64_t>(whole.size()));
  FUZZ_CHECK(table.seek(nullptr, listing, 0, 0) == 0);
  FUZZ_CHECK(read_all(listing, table, 3) == whole);
  cpcbas_close(&listing);
  io.close(io.opaque, stream);
  free(buffer.data);
  return 0;
}
