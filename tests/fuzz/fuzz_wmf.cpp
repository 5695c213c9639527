// The old-style metafile reader on hostile files: the headers are tested
// before libwmf sees the bytes, and libwmf draws whatever passes into a small
// picture of exactly the size asked.
#include <cstdint>

#include "fuzz_check.h"
#include "formats/wmfpicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CWmfPicture picture;
  if (!picture.Read(data, size)) return 0;
  FUZZ_CHECK(CWmfPicture::IsHeader(data, size));
  const wxImage image = picture.Render(48, 32);
  if (image.IsOk()) FUZZ_CHECK(image.GetWidth() == 48 && image.GetHeight() == 32);
  return 0;
}
