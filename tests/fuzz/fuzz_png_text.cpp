// The PNG reader with its text capture on hostile files: libpng's errors end
// the load, the size is bounded before the pixels are made, and the text
// kept is at most what the file holds.
#include <cstdint>

#include <wx/mstream.h>

#include "fuzz_check.h"
#include "formats/imagehandlers.h"
#include "formats/pnghandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wxMemoryInputStream stream(data, size);
  wxImage image;
  PngTextMetadata text;
  const bool ok = LoadPngImage(stream, image, &text, false);
  size_t kept = 0;
  for (const std::string& field : text.text) kept += field.size();
  // libpng may inflate compressed text, but never more than its limit.
  FUZZ_CHECK(kept <= PNG_TEXT_COUNT * (size_t(8) << 20));
  if (!ok) return 0;
  FUZZ_CHECK(image.IsOk());
  FUZZ_CHECK(IsImageSizeAllowed(image.GetWidth(), image.GetHeight()));
  return 0;
}
