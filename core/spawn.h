// Running any file the user names (from a pane, the user menu or the command
// prompt): programs with a window start directly, documents open with their
// application, and console programs run through a small shell script in a
// terminal that changes to the working folders, runs the program and waits
// for Enter before the terminal closes.
//
// The scripts live in the folder "spawn" of the program's private temporary
// folder. Each is created new (never reusing or following an existing file),
// readable only by the user, and quotes every name it holds, so no file or
// folder name can change what it runs.
#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// Kinds of program (the numbers of sh_get_exe_type): 0 not a program,
// 5 DOS, 6 console, 9 16-bit Windows, 10 windowed. An executable file is a
// windowed program when an installed desktop application starts it and does
// not ask for a terminal, else a console program.
int GetProgramKind(const wxString& path);

// The folder "spawn" inside the base folder, made (private to the user) when
// missing; empty when the base is empty or the folder cannot be used.
wxString GetSpawnFolder(const wxString& base);
// Writes a new script "<counter>.sh" into the spawn folder: it changes to the
// existing folders of the list, last to first (so it ends in the first),
// runs the program with the parameters split into words, and waits for
// Enter. The process-wide counter (starting at 0) moves past names that
// exist. False, and no script, when the folder or file cannot be made or the
// parameters are unbalanced.
bool WriteSpawnScript(const wxString& program, const wxString& parameters,
                      const wxString& spawnBase, const wxArrayString& folders, wxString* script);
// The same with the program's words already split.
bool WriteSpawnScriptWords(const wxString& program, const wxArrayString& words,
                           const wxString& spawnBase, const wxArrayString& folders,
                           wxString* script);
// Sets the counter back to 0 (tests).
void ResetSpawnCounter();

// Runs a finished script in the working folder. The default opens it in the
// desktop's terminal (x-terminal-emulator -e); tests install their own. An
// empty function restores the default.
typedef std::function<bool(const wxString& script, const wxString& folder)> ScriptRunner;
void SetScriptRunner(ScriptRunner runner);

// Runs or opens the file: a name that does not exist is looked up in PATH;
// a windowed program starts in the working folder; a document opens with its
// application (else the user chooses one), in its own folder; a console
// program, and a document nothing opened, goes through a script.
bool RunFile(const wxString& file, const wxString* folder, const wxString* parameters,
             const wxString& spawnBase, const wxArrayString& folders);
// A user-menu item: its program, its folder as working folder and its
// parameters (each none when empty); the spawn base is the program's
// temporary folder when empty.
bool RunUserMenuFile(wxWindow* window, const wxString& program, const wxString& folder,
                     const wxString& parameters, const wxString& spawnBase);

// Splits a typed command line into the program and its parameters: a text
// that begins with "file:", "ftp:", "http:", "ftp." or "www." (or is empty)
// is the program whole; otherwise the first blank outside double quotes ends
// the program, and one pair of quotes around it is removed.
void SplitCommandLine(const wxString& text, wxString* program, wxString* parameters);
// The shell of the user: $SHELL, else the login shell, else /bin/sh.
wxString GetUserShell();
// The first existing folder of the list (typed commands work in it); empty
// when none exists.
wxString GetCommandFolder(const wxArrayString& folders);
// Runs a typed command: web addresses open in the browser; anything else is
// read by the user's shell in the list's first existing folder (the active
// pane's), since pipes, redirections, variables and wildcards are the user's
// to type. The first word decides how: a windowed program starts without a
// terminal, a document opens with its application, anything else runs in a
// terminal through a script. False when nothing could start, among them a
// first word that is a path to nothing.
bool RunCommandLine(const wxString& text, const wxString& spawnBase, const wxArrayString& folders);
