// The editor's load-time decoding on hostile bytes: the encoding declared on
// an HTML or XML first line, byte-order marks, UTF-8 and the single-byte
// page. A file read without a forced encoding is written back byte for byte
// in the encoding the document took (UTF-16 aside, whose lone surrogates
// have no form to be written in), and UTF-8 left as bytes is the same text.
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "srcedit/editordecode.h"
#include "srcedit/langs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"a.txt", "page.html", "doc.xml", "noext"};
  const wxFileName name(names[data[0] & 3]);
  const int forced = int((data[0] >> 2) % 5) - 1;  // -1: none, else the table's 0 to 3
  ++data, --size;
  const char* bytes = reinterpret_cast<const char*>(data);
  const wxSourceEditorLangs noLangs;

  SteDecodeResult chosen;
  if (SteDecodeBytes(bytes, size, name, forced, noLangs, true, &chosen)) {
    FUZZ_CHECK(size == 0 || !chosen.text.empty() || chosen.withMark);
  }

  SteDecodeResult plain;
  if (!SteDecodeBytes(bytes, size, name, -1, noLangs, false, &plain)) return 0;
  FUZZ_CHECK(size == 0 || !plain.text.empty() || plain.withMark);
  // Left as bytes, the text is the same as decoded: what follows the mark.
  SteDecodeResult raw;
  raw.acceptRaw = true;
  FUZZ_CHECK(SteDecodeBytes(bytes, size, name, -1, noLangs, false, &raw));
  FUZZ_CHECK(raw.encoding == plain.encoding && raw.withMark == plain.withMark);
  if (raw.raw) {
    FUZZ_CHECK(raw.text.empty() && raw.rawOffset <= size);
    const wxScopedCharBuffer utf8 = plain.text.utf8_str();
    FUZZ_CHECK(utf8.length() == size - raw.rawOffset &&
               memcmp(utf8.data(), bytes + raw.rawOffset, utf8.length()) == 0);
  } else {
    FUZZ_CHECK(raw.text == plain.text);
  }
  if (plain.encoding == "Unicode") return 0;
  int line = 0, column = 0;
  const wxCharBuffer back =
      SteEncodeText(plain.text, plain.encoding, plain.withMark, &line, &column);
  FUZZ_CHECK(back.data() != nullptr);
  FUZZ_CHECK(back.length() == size && memcmp(back.data(), bytes, size) == 0);
  return 0;
}
