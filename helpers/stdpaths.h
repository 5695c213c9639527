// Path helpers used throughout the program: building a path from folder, name
// and extension, file-name objects, folder paths without trailing separators,
// the program's standard folders (XDG base and user directories) and its
// private temporary folder, and starting another instance of the program.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/filename.h>
#include <wx/longlong.h>
#include <wx/string.h>

#include <cstdint>

// An owning array of file names; Add(fileName, count) appends copies.
WX_DECLARE_OBJARRAY(wxFileName, wxArrayFileName);

// folder + '/' + name + '.' + extension, each piece optional; a separator or
// dot is added only where missing. Empty when the result would not fit.
wxString MakeFilePath(const wxString& folder, const wxString& name, const wxString& extension);
// The path parsed into folder, name and extension.
wxFileName MakeFileName(const wxString& path);
// The whole path taken as a folder, with an empty name.
wxFileName MakeFolderFileName(const wxString& path);
// The full path without trailing separators; a root ("/", or a drive root in
// the DOS format) stays as it is.
wxString GetFolderPath(const wxFileName& fileName, wxPathFormat format = wxPATH_NATIVE);
size_t AppendFolderPaths(wxArrayString& strings, const wxArrayFileName& fileNames);
// Each existing folder becomes a folder file name, everything else a file name.
size_t AppendFileNames(wxArrayFileName& fileNames, const wxArrayString& paths);

// Standard folder kinds of GetStandardFolder.
enum {
  STD_FOLDER_SYSTEM_CONFIG = 0,    // first XDG system config folder + program folder
  STD_FOLDER_USER_CONFIG = 1,      // $XDG_CONFIG_HOME
  STD_FOLDER_DATA = 2,             // <prefix>/share/<program>, or the executable's folder
  STD_FOLDER_LOCAL_DATA = 3,       // as 2
  STD_FOLDER_USER_DATA = 4,        // $XDG_DATA_HOME/<program>, else as 2
  STD_FOLDER_USER_LOCAL_DATA = 5,  // $XDG_DATA_HOME/<program>
  STD_FOLDER_DOCUMENTS = 6,        // XDG documents folder, else home
  STD_FOLDER_PLUGINS = 7,          // <prefix>/lib/<program>/plugins, or beside the executable
  STD_FOLDER_HOME = 8,
  STD_FOLDER_TEMP = 9,             // the program's private temporary folder
  STD_FOLDER_LOCALE = 10,          // data folder + "locale"
  STD_FOLDER_EXECUTABLE = 11,      // the executable itself (a file name)
  STD_FOLDER_PROGRAM = 12,         // as 2
  STD_FOLDER_COMMON_PROGRAMS = 13  // the desktop's shared applications folder
};
// The folder of the kind; with create, a missing folder is made (one level,
// private to the user) without any message. Other kinds give an empty name.
wxFileName GetStandardFolder(int kind, bool create);

// Where the program's own module of this file name lies: in the install's
// library folder <prefix>/lib/<program> when the executable is in
// <prefix>/bin and that folder exists, else beside the executable.
wxString ProgramModulePath(const wxString& fileName);

// The program's temporary folder: made on first use, private to this process
// (mode 0700, unique name "pvx-<process id>-XXXXXX" below $TMPDIR, else
// /tmp). Empty when it cannot be made.
wxString GetProgramTempFolder();
// Removes the program's temporary folder with everything in it (at exit).
bool RemoveProgramTempFolder();
// Removes the temporary folders that processes of this user left when they
// ended without removing them (a crash): those whose process no longer
// runs. Returns how many went.
int RemoveStaleProgramTempFolders();
// fileName becomes the folder name inside the program's temporary folder;
// with create it is made when missing and the result is whether that worked.
bool CreateTempSubfolder(wxFileName& fileName, const wxString& name, bool create);

// Starts the program's executable again without waiting, with the argument
// as its only argument when one is given.
bool StartProgramInstance(const wxString* argument = nullptr);

// What a viewer shows of its file: name, size (0: none) and three times in
// milliseconds since 1970 (-1: unknown).
struct ViewerFileInfo {
  wxString name;
  wxLongLong size = 0;
  wxLongLong created = -1;
  wxLongLong accessed = -1;
  wxLongLong written = -1;
};
// Fills the record from the file; false (nothing filled) when the times
// cannot be read.
bool FillViewerFileInfo(const wxFileName& fileName, ViewerFileInfo& info);
