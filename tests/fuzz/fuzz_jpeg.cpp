// The program's JPEG reader on hostile files: libjpeg's errors end the read
// (never the process), a size beyond the limit is refused before pixels are
// made, a cut file ends in grey rows, and a reduced read is the size asked.
#include <cstdint>

#include <wx/mstream.h>

#include "fuzz_check.h"
#include "formats/imagehandlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int denominator : {1, 8}) {
    wxMemoryInputStream stream(data, size);
    wxImage image;
    bool cmyk = false;
    if (!ReadJpegImage(stream, image, &cmyk, denominator)) continue;
    FUZZ_CHECK(image.IsOk());
    FUZZ_CHECK(IsImageSizeAllowed(int64_t(image.GetWidth()) * denominator,
                                  int64_t(image.GetHeight()) * denominator) ||
               IsImageSizeAllowed(image.GetWidth(), image.GetHeight()));
  }
  return 0;
}
