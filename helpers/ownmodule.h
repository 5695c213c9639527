// Modules of the program's own, loaded when first needed: a module is
// looked for only beside the executable (or, for an install, in its library
// folder <prefix>/lib/<program>), never at a path from the environment, the
// settings or the user, and a file anyone but its owner may change is
// refused.
#pragma once

#include <wx/string.h>

// Loads the module at an absolute path (dlopen, every symbol bound now,
// none shared with later modules) after checking that it is a regular file
// that only its owner, who is root or the user running the program, may
// write. Null when it is missing, refused or does not load; the handle is
// kept for the program's life.
void* LoadOwnModuleFile(const wxString& path);

// LoadOwnModuleFile(ProgramModulePath(fileName)) (helpers/stdpaths.h).
void* LoadProgramModule(const wxString& fileName);
