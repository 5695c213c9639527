// The update answer comes from the network: the input is read as the update
// document, and every release it gives is checked for what the update page
// relies on (a valid date, a version of numbers) and for the one thing the
// table must never do: carry the answer's markup into the page.
#include <wx/init.h>
#include <wx/mstream.h>

#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "helpers/tableexport.h"
#include "helpers/updateinfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer toolkit;
  return toolkit.IsOk() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wxMemoryInputStream stream(data, size);
  UpdateReleaseArray releases;
  ParseUpdateInfo(stream, "Plenavox", releases);
  for (const UpdateRelease& release : releases) {
    FUZZ_CHECK(release.date.IsValid());
    FUZZ_CHECK(!release.label.empty());
    for (const wxString& text : {release.label, release.url, release.name}) {
      const wxString escaped = EscapeHtmlText(text);
      FUZZ_CHECK(escaped.find('<') == wxString::npos && escaped.find('>') == wxString::npos);
      FUZZ_CHECK(escaped.find('"') == wxString::npos);
    }
  }
  return 0;
}
