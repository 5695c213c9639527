// The dialogs of single pane commands that ask for more than the
// selection: the zero-filled file, the two files to compare, and the folder
// listing.
#pragma once

#include <cstdint>

#include <wx/string.h>

class COVFileSystem;
class wxWindow;

// The zero-filled file dialog: the path of the new file and its size (a
// number and a unit from bytes to TB, taken to the nearest byte). On OK both
// become the answers.
bool ShowMakeFileZeroDialog(wxWindow* window, wxString& path, int64_t& size);
// The compare dialog: the two files as full paths, both editable; each must
// be an existing file, also inside an archive. On OK, when asked for, each
// folder receives the folder the file's path opened and each name the
// file's name in it.
bool ShowCompareDialog(wxWindow* window, wxString& first, wxString& second,
                       COVFileSystem* folders = nullptr, wxString* names = nullptr);
// What the folder listing asks: the output (0 a command's output), the
// flags (1 recursive, 2 files, 4 times) and the command line.
struct FolderListingOptions {
  int kind = 0;
  int flags = 7;
  wxString command;
};
// The listing command's switches set to follow the boxes: " -maxdepth 1"
// unless recursive and " -type d" unless files are shown, both right after
// the folders to list (before the first word that starts with "-"); the
// rest of the text stays as typed. Quoted words (the folder's name) are
// never taken for switches.
wxString SyncListingSwitches(const wxString& command, bool recursive, bool showFiles);
// The folder listing dialog; on OK the options take the answers.
bool ShowDirListDialog(wxWindow* window, FolderListingOptions& options);
