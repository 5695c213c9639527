// The two dialogs of self-extracting archives: the settings asked for
// before one is packed, and the question whether to run a file found to be
// one or to open it as an archive.
#pragma once

#include <wx/string.h>

#include "filesystem/sh_sfxargs.h"

class wxWindow;

// 1 on OK (the settings receive the five texts), 2 on Cancel, 0 when the
// dialog cannot be made. The intro and icon fields always start empty.
int EditSfxSettings(wxWindow* parent, SfxSettings& settings);

// True on OK, with run true for "Open" (run the program) and false for
// "Explore" (open it as an archive); false on Cancel.
bool AskRunOrOpenArchive(wxWindow* parent, const wxString& archiveName, bool& run);
