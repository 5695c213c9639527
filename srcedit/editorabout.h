// The editor component's about box: its name and version, what it is built
// on (the versions of the editing engine and the toolkit in this build), its
// licence and developers, in the toolkit's about box.
#pragma once

#include <wx/string.h>

class wxWindow;

// The welcome text the box shows: "Welcome to SrcEdit 1.0.14", the engine
// and toolkit used, and the build date.
wxString SteAboutWelcomeText();
// Shows the box over the parent (none: the application's top window).
void ShowEditorAboutBox(wxWindow* parent = nullptr);
