// The gzip reader on arbitrary bytes, under the filters' one check.
#include "archive/gz_stream.h"
#include "fuzz/fuzz_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_filter(data, size, gz_open_stream);
}
