// Colours in the configuration store: one integer red + green x 256 +
// blue x 65536, so that every part of the program reads what another wrote.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

class wxConfigBase;

bool WriteColourValue(wxConfigBase* config, const wxString& key, const wxColour& colour);
// When the key exists, sets the colour (alpha 255) and returns true; otherwise
// the colour is left as it was.
bool ReadColourValue(wxConfigBase* config, const wxString& key, wxColour& colour);
