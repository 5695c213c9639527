// The header size reader on hostile files of every type it knows: every
// read stays in the input, the stream goes back where it was, and a size
// said to be allowed is one a decoder may allocate.
#include <cstdint>

#include <wx/mstream.h>

#include "fuzz_check.h"
#include "formats/imagehandlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const wxBitmapType types[] = {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_BMP,
                                wxBITMAP_TYPE_PCX,  wxBITMAP_TYPE_PNM, wxBITMAP_TYPE_TGA,
                                wxBITMAP_TYPE_TIFF};
  for (wxBitmapType type : types) {
    wxMemoryInputStream stream(data, size);
    ImageHeaderSize header;
    const bool known = ReadImageHeaderSize(stream, type, header);
    FUZZ_CHECK(stream.TellI() == 0);
    if (!known) continue;
    FUZZ_CHECK(header.width >= 0 && header.height >= 0 && header.totalPixels >= 0);
    if (IsImageHeaderSizeAllowed(header) && header.width > 0 && header.height > 0)
      FUZZ_CHECK(header.width * header.height <= kMaxImagePixels);
  }
  return 0;
}
