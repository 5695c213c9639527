// The text viewer's encoding detection, decoders and line walking on hostile
// bytes: every byte is accounted for in the offsets, lines always move, and
// walking back lands on the lines walked forwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/mstream.h>

#include "fuzz_check.h"
#include "viewers/textsource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the name's extension and an encoding to force.
  static const char* const names[] = {"a.txt", "a.html", "a.xml", "a"};
  const wxString name = names[data[0] & 3];
  const int forced = (data[0] >> 2) % (TEXT_ENC_COUNT + 1) - 1;  // -1: detected
  ++data, --size;

  const TextEncodingGuess guess = DetectTextEncoding(data, size, name.AfterLast('.'));
  FUZZ_CHECK(guess.encoding >= 0 && guess.encoding < TEXT_ENC_COUNT);
  FUZZ_CHECK(guess.markLength >= 0 && size_t(guess.markLength) <= size);

  for (int encoding = 0; encoding < TEXT_ENC_COUNT; ++encoding) {
    std::wstring text;
    std::vector<uint32_t> offsets;
    DecodeTextBytes(encoding, data, size, text, &offsets);
    FUZZ_CHECK(offsets.size() == text.size() + 1);
    FUZZ_CHECK(offsets.back() == size);
    for (size_t i = 1; i < offsets.size(); ++i) FUZZ_CHECK(offsets[i] > offsets[i - 1]);
  }

  std::unique_ptr<wxInputStream> stream(new wxMemoryInputStream(data, size));
  CTextSource source(std::move(stream), name);
  if (forced >= 0) source.SetEncoding(forced);
  std::vector<int64_t> starts;
  for (int64_t at = source.GetTextStart(); at < source.GetSize() && starts.size() < 10000;) {
    starts.push_back(at);
    const int64_t next = source.NextLine(at);
    FUZZ_CHECK(next > at);
    at = next;
  }
  for (size_t i = 1; i < starts.size(); ++i) {
    FUZZ_CHECK(source.PrevLine(starts[i]) == starts[i - 1]);
    FUZZ_CHECK(source.LineStartOf(starts[i]) == starts[i]);
  }
  return 0;
}
