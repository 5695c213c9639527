// The program's X pixmap handler on hostile files, through its LoadFile on
// a stream in memory as every load of a picture goes: a comment or string
// not closed or a quote at the end never reaches the toolkit's decoder, a
// header lying about its size is refused before memory is taken for it,
// and a picture comes back only with no more pixels than the text holds.
#include <cstdint>

#include <wx/image.h>
#include <wx/mstream.h>

#include "fuzz_check.h"
#include "formats/imagehandlers.h"
#include "formats/xpmhandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CXpmHandler* handler = new CXpmHandler;
  wxMemoryInputStream stream(data, size);
  wxImage image;
  if (!handler->LoadFile(&image, stream, false)) {
    FUZZ_CHECK(!image.IsOk());
    return 0;
  }
  FUZZ_CHECK(image.IsOk());
  FUZZ_CHECK(IsImageSizeAllowed(image.GetWidth(), image.GetHeight()));
  FUZZ_CHECK(size_t(image.GetWidth()) * size_t(image.GetHeight()) <= size);
  return 0;
}
