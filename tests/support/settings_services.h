// The settings' services for GUI tests whose commands open a settings dialog
// (the column chooser, the favourites, the mount list): the services and
// the resources they load, installed once per test program. Header only: a
// test program that includes it links the settings library.
#pragma once

#include <wx/xrc/xmlres.h>

#include "settings/register.h"
#include "support/source_tree.h"

namespace pvx_test {

inline void InstallSettingsServices() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  RegisterSettings();
  wxXmlResource::Get()->Load(wxString(source_path("resources/xrc/settings.xrc")));
}

}  // namespace pvx_test
