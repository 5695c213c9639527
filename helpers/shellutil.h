// Shell and system services: opening a file or address with the desktop's
// default application, removing a folder tree, logging the user off, the
// user's special folders, folder-tree volume items, file times, the library
// list of the About box and the status bar of an HTML window.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/versioninfo.h>

#include <vector>

class wxGenericDirCtrl;
class wxHtmlWindow;
class wxStatusBar;

// Opens the file (absolute or relative path) or address (anything with a URI
// scheme) with the desktop's default application; true when it was started.
bool ShellExecuteOpen(const wxString& path);

// Flags of RemoveFolder.
enum {
  REMOVE_FOLDER_FILES = 1,      // remove the files and empty subfolders first
  REMOVE_FOLDER_RECURSIVE = 2,  // remove subfolders with everything in them
  REMOVE_FOLDER_CONTENTS = 4,   // keep the folder itself
  REMOVE_FOLDER_SHELL = 8,      // permanent silent removal (with 2)
};
// Removes the folder as the flags say. Symbolic links inside are removed as
// links and never followed. False when anything that was to go could not be
// removed (a non-empty subfolder that stays without flag 2 is no failure).
bool RemoveFolder(const wxString& folder, int flags);

// Asks the login manager to end the user's session when inhibit is 0.
bool LogOffSession(int inhibit);

// Shell folder ids (the numbering settings have always used).
enum {
  SHELL_FOLDER_DESKTOP = 0x0000,
  SHELL_FOLDER_PROGRAMS = 0x0002,
  SHELL_FOLDER_PERSONAL = 0x0005,
  SHELL_FOLDER_STARTUP = 0x0007,
  SHELL_FOLDER_MUSIC = 0x000d,
  SHELL_FOLDER_VIDEO = 0x000e,
  SHELL_FOLDER_DESKTOP_DIRECTORY = 0x0010,
  SHELL_FOLDER_FONTS = 0x0014,
  SHELL_FOLDER_TEMPLATES = 0x0015,
  SHELL_FOLDER_COMMON_PROGRAMS = 0x0017,
  SHELL_FOLDER_COMMON_STARTUP = 0x0018,
  SHELL_FOLDER_APPDATA = 0x001a,
  SHELL_FOLDER_LOCAL_APPDATA = 0x001c,
  SHELL_FOLDER_INTERNET_CACHE = 0x0020,
  SHELL_FOLDER_PICTURES = 0x0027,
  SHELL_FOLDER_PROFILE = 0x0028,
  SHELL_FOLDER_COMMON_DOCUMENTS = 0x002e,
  SHELL_FOLDER_DOWNLOADS = 0x0100,  // no older id; kept out of their range
};
// The user's folder of that kind (XDG base and user directories); empty for
// an id without one.
wxString GetSpecialFolderPath(int id);

// Folder-tree items of a volume, found by the volume's root path among the
// children of the tree's root.
bool RemoveDirCtrlDrive(wxGenericDirCtrl* tree, const wxString& rootPath);
bool RefreshDirCtrlDrive(wxGenericDirCtrl* tree, const wxString& rootPath);

// Creation (birth; invalid where the file system keeps none), access and
// modification time.
struct FileTimes {
  wxDateTime creation;
  wxDateTime access;
  wxDateTime modification;
};
bool GetFileTimes(const wxString& fileName, FileTimes& times);

// The libraries named in the About box, in this order: wxWidgets, libpng,
// libjpeg, zlib, expat.
typedef std::vector<wxVersionInfo> VersionInfoArray;
void FillLibraryVersions(VersionInfoArray& versions);

// Shows the HTML window's link targets in the field of the status bar; with
// no status bar the relation is removed.
void RelateHtmlToStatusBar(wxHtmlWindow* html, wxStatusBar* statusBar, int field);
