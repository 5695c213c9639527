// Executables come from anywhere: the input is read as a Windows executable,
// its headers and its version resource.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "platform/pe_version.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
};

// Copies what lies between offset and the end, so a read may come back short: size 100, offset 90,
// count 20 gives 10. Comparing count with the remainder, after offset is known to be below size,
// avoids an offset + count that could wrap.
size_t read_input(void* user, uint64_t offset, void* buffer, size_t count) {
  const Input* in = static_cast<const Input*>(user);
  if (offset >= in->size || count == 0) return 0;
  const size_t n = count < in->size - offset ? count : static_cast<size_t>(in->size - offset);
  std::memcpy(buffer, in->data + offset, n);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  pe_header_info header;
  const int kind = pe_read_header(read_input, &in, &header);
  FUZZ_CHECK(kind == header.kind && kind >= PE_KIND_NONE && kind <= PE_KIND_PE64);
  pe_version_info info;
  if (pe_read_version(read_input, &in, &info)) {
    FUZZ_CHECK(kind == PE_KIND_PE32 || kind == PE_KIND_PE64);
    // The high half is passed first, the low half second: 0x040904B0 gives 0x0409 and 0x04B0.
    for (uint32_t translation : info.translations)
      pe_version_find(info, static_cast<uint16_t>(translation >> 16),
                      static_cast<uint16_t>(translation & 0xFFFF), u"FileVersion");
  }
  return 0;
}
