// The program's XRC files for a test's windows, named as the program names
// them: "menus" for resources/xrc/menus.xrc in the checkout.
#pragma once

#include <wx/xrc/xmlres.h>

#include <initializer_list>
#include <string>

#include "support/source_tree.h"

namespace pvx_test {

// Loads each named file into the toolkit's resources; the names of those that
// did not load (empty when all did), for the test's message.
inline std::string LoadProgramXrc(std::initializer_list<const char*> names) {
  std::string failed;
  for (const char* name : names) {
    if (!wxXmlResource::Get()->Load(wxString(source_path("resources/xrc/")) + name + ".xrc"))
      failed += std::string(failed.empty() ? "" : " ") + name;
  }
  return failed;
}

}  // namespace pvx_test
