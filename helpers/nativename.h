// Host file names (bytes) to and from the toolkit's strings, through the
// one lossless conversion of platform/fsname.h.
#pragma once

#include <wx/string.h>

#include <string>

#include "platform/fsname.h"

inline std::string Native(const wxString& text) { return pvx_name_to_native(text.wc_str()); }

// Null gives an empty string.
inline wxString FromNative(const char* bytes) {
  return bytes ? wxString(pvx_name_from_native(bytes)) : wxString();
}
