// The style-string parser on hostile text: the first byte picks the style
// (every style of the table, or a name the table lacks), the rest is the
// string. Whatever it holds, parsing returns (errors are texts, one a line),
// and what the style then writes is read back without an error into the
// same string: a saved style loads as it was.
#include <cstdint>

#include "fuzz_check.h"
#include "srcedit/styles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  wxSourceEditorStyles styles;
  styles.Create();
  const std::vector<int> numbers = styles.GetStyleNumbers();
  const size_t pick = data[0] % (numbers.size() + 1);
  wxString name = pick < numbers.size() ? styles.GetStyleName(numbers[pick]) : "No such style";
  name.Replace(" ", "_");
  ++data, --size;
  wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
  if (text.empty() && size)
    text = wxString::From8BitData(reinterpret_cast<const char*>(data), size);

  const wxString errors = styles.SetStyle(name, text);
  FUZZ_CHECK(errors.empty() || errors.EndsWith("\n"));
  if (pick >= numbers.size()) {
    FUZZ_CHECK(!errors.empty());
    return 0;
  }
  const int number = numbers[pick];
  const wxString written = styles.GetStyleString(number);
  wxSourceEditorStyles again;
  again.Create();
  FUZZ_CHECK(again.SetStyle(name, written).empty());
  // A face that begins with "*" reads as the default's mark; no font does.
  if (!styles.GetFaceName(number, false).StartsWith("*"))
    FUZZ_CHECK(again.GetStyleString(number) == written);
  return 0;
}
