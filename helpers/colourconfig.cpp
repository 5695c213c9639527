/*
 * Packs a colour into one configuration number and unpacks it again; alpha is not stored.
 */
#include "helpers/colourconfig.h"

#include <wx/confbase.h>

bool WriteColourValue(wxConfigBase* config, const wxString& key, const wxColour& colour) {
  if (!config) return false;
  // Red 10, green 2, blue 1 give 10 + 512 + 65536 = 66058, which ReadColourValue splits back by
  // shifts and masks.
  const long value = colour.Red() + colour.Green() * 256L + colour.Blue() * 65536L;
  return config->Write(key, value);
}

bool ReadColourValue(wxConfigBase* config, const wxString& key, wxColour& colour) {
  long value = 0;
  if (!config || !config->Read(key, &value)) return false;
  colour.Set(static_cast<unsigned char>(value & 0xFF),
             static_cast<unsigned char>((value >> 8) & 0xFF),
             static_cast<unsigned char>((value >> 16) & 0xFF), wxALPHA_OPAQUE);
  return true;
}
