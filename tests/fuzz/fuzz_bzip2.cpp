// The bzip2 reader on arbitrary bytes, under the filters' one check.
#include "archive/bz_stream.h"
#include "fuzz/fuzz_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_filter(data, size, bz_open_stream);
}
