// The editor's entry in the program's subsystem table (app/subsystems.cpp).
#pragma once

class SourceEditorApp;

// Installs the editor's services (CEditorServices of core/services.h): its
// document template, the routes of files, reports and new texts into the
// editor window, and its part in the program's end.
void RegisterEditor();

// The editor application of the run, made on first use; null when it could
// not be made. NoCreate gives the one that exists, or null.
SourceEditorApp* GetEditorApp(bool create = true);
