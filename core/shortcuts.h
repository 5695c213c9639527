// Shortcuts: desktop entry files (".desktop") that start a program with its
// arguments in a working folder, or point at a file or folder. Reading also
// accepts a symbolic link, whose target is the shortcut's target. The
// start-up entry, which starts the program when the user logs on, is one of
// them, kept in the XDG autostart folder.
#pragma once

#include <wx/string.h>

class wxWindow;

// Show commands of a shortcut (the values the settings keep): 3 maximized,
// 5 normal, 7 minimized without activation. Desktop entries have no such
// field; it is kept in the program's own key "X-Plenavox-ShowCommand".
enum { SHOW_MAXIMIZED = 3, SHOW_NORMAL = 5, SHOW_MIN_NO_ACTIVE = 7 };

struct ShortcutInfo {
  wxString target;
  wxString arguments;  // typed words; quoted where a word needs it
  wxString workingFolder;
  wxString description;
  int showCommand = -1;  // -1: none stored
};

// Writes the shortcut. The link name gets ".desktop" when it does not end so;
// a name without a folder goes to the desktop folder. The working folder is
// the target's folder unless given. A program target gets an entry that
// starts it with the arguments (split into words, every word quoted); any
// other target an entry that opens it. An existing file of that name is
// replaced whole. False when the arguments do not split or the file cannot
// be written.
bool CreateShortcut(const wxString& target, const wxString& linkPath, const wxString* description,
                    const wxString* arguments, const wxString* workingFolder, int showCommand);
// The name CreateShortcut writes for the link path.
wxString GetShortcutFileName(const wxString& linkPath);

// Reads a shortcut written as above, any desktop entry of type Application
// or Link, or a symbolic link. False when it is none of these.
bool LoadShortcut(const wxString& linkPath, ShortcutInfo& link);
bool ReadShortcut(const wxString& linkPath, wxString* target, wxString* arguments,
                  wxString* workingFolder, int* showCommand);

// The local path of a location (a file URI or a path); empty for a location
// that has none.
wxString GetPathFromItemIdList(const wxString& location);

// The start-up entry: the program's executable, started in its folder, with
// "--tray" in tray mode, and the show command. An older entry is replaced.
// The entry's path is handed back when asked for.
bool CreateStartupShortcut(bool trayMode, int showCommand, wxString* linkPath);
// Deletes the entry; true when there is none (any more).
bool RemoveStartupShortcut(wxString* linkPath);
// The settings' start-up choice: 0 no entry, 1 tray (minimized), 2 minimized,
// 4 maximized, others normal. A failure is reported in a message box
// (message 335 for removing, 319 for creating, with the entry's path).
bool ApplyStartupChoice(int choice, wxWindow* parent);
