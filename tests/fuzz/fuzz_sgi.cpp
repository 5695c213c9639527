// The SGI RGB reader on hostile files: the header's sizes and the run-length
// tables are checked against the file, every run is bounded by its row, and
// a file too short for its pixels is refused.
#include <cstdint>

#include "fuzz_check.h"
#include "formats/imagehandlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wxImage image;
  if (!ReadSgiImage(data, size, image)) return 0;
  FUZZ_CHECK(image.IsOk());
  FUZZ_CHECK(IsImageSizeAllowed(image.GetWidth(), image.GetHeight()));
  return 0;
}
