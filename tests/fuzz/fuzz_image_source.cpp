// The source text reader of X pixmaps and X bitmaps on hostile text, the
// first byte choosing the format: a header lying about its size is refused
// before the decoder takes memory, and a picture comes back only with no
// more pixels than the text can describe.
#include <cstdint>

#include <wx/image.h>

#include "fuzz_check.h"
#include "formats/imagehandlers.h"
#include "formats/imagesourcetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int type = (data[0] & 1) ? wxBITMAP_TYPE_XPM : wxBITMAP_TYPE_XBM;
  const char* text = reinterpret_cast<const char*>(data + 1);
  wxImage image;
  if (!ReadImageSourceBytes(text, size - 1, type, &image)) return 0;
  FUZZ_CHECK(image.IsOk());
  FUZZ_CHECK(IsImageSizeAllowed(image.GetWidth(), image.GetHeight()));
  FUZZ_CHECK(size_t(image.GetWidth()) * size_t(image.GetHeight()) <= size * 8);
  return 0;
}
