// The HTML page reader on hostile bytes: a page it reads is written back to
// exactly the same bytes, in the encoding it named, and the markup check and
// the declaration search stay within the bytes.
#include <cstdint>
#include <cstring>

#include "formats/htmlpage.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  FindHtmlCharset(bytes, size);
  wxString text;
  HtmlPageEncoding encoding;
  if (!DecodeHtmlPage(bytes, size, "CP1252", &text, &encoding)) return 0;
  FUZZ_CHECK(!encoding.name.empty());
  IsHtmlMarkup(text);
  std::string again;
  wxString error;
  FUZZ_CHECK(EncodeHtmlPage(text, encoding, &again, &error));
  FUZZ_CHECK(again.size() == size && memcmp(again.data(), data, size) == 0);
  return 0;
}
