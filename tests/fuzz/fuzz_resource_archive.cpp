// The resource archive as the program reads it: the input is opened from
// memory through the zip reader, and every entry is listed, deciphered with
// the build's password, unpacked, opened as a stream and read as text. An
// empty entry opens as an empty stream.
#include <wx/init.h>
#include <wx/stream.h>

#include <cstdint>
#include <memory>

#include "core/resources.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // wxString conversions need the toolkit's base library set up, no display.
  static wxInitializer toolkit;
  return toolkit.IsOk() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceArchive archive(data, size);
  if (!archive.IsValid()) return 0;
  archive.SetPassword(wxString::FromUTF8(PVX_RESOURCE_PASSWORD_DEFAULT));
  const wxArrayString names = archive.ListEntries();
  for (const wxString& name : names) {
    FUZZ_CHECK(archive.HasEntry(name));
    std::unique_ptr<wxInputStream> stream(archive.OpenFile(name));
    if (stream) {
      char buffer[4096];
      while (stream->Read(buffer, sizeof buffer).LastRead() > 0) {
      }
    }
    wxString text;
    // Read as text whenever it opens as a stream: both read the same bytes.
    FUZZ_CHECK(archive.LoadText(name, text) == (stream != nullptr));
  }
  return 0;
}
