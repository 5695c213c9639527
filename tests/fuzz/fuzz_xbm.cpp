// The X bitmap reader on hostile text: sizes are bounded before the bit
// buffer is made, and a picture comes back only with exactly the bytes its
// size asks for.
#include <cstdint>

#include "fuzz_check.h"
#include "formats/imagehandlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wxImage image;
  if (!ReadXbmImage(data, size, image)) return 0;
  FUZZ_CHECK(image.IsOk());
  FUZZ_CHECK(IsImageSizeAllowed(image.GetWidth(), image.GetHeight()));
  // Every bit of the picture came from the text: at least two characters a byte.
  FUZZ_CHECK(size_t(image.GetHeight()) * size_t((image.GetWidth() + 7) / 8) <= size / 2 + 1);
  return 0;
}
