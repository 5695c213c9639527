// The small questions of the panes, settings pages and viewers: a line
// number, a folder, a file name, a drive, a minimum text length, and the
// confirmation before a folder's contents are deleted.
#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

class wxControl;
class wxWindow;

// "Goto": asks for a line number in minimum..maximum, showing line + 1; on
// OK line becomes the answer minus 1.
bool AskLineNumber(wxWindow* window, int& line, int minimum, int maximum);
// The folder chooser, starting at the folder.
bool ChooseFolder(wxWindow* window, wxFileName& folder, const wxString& title);
// The folder chooser starting at the control's text; the chosen folder
// (without trailing separators, a root stays) becomes the control's text.
bool BrowseFolderIntoControl(wxWindow* window, wxControl* control, const wxString& title);
// The file dialog with the filter; an empty filter, or "*.*", becomes the
// "All Files" entry.
bool AskFileName(wxWindow* window, wxFileName& file, const wxString& filter, long style);
// The file dialog starting at the control's text (in the current folder
// when the text has no folder); the chosen full path becomes its text.
bool BrowseFileIntoControl(wxWindow* window, wxControl* control, const wxString& filter,
                           long style);
// The text a drive entry ("drive\tname\textra") shows in the choice: the
// name (the drive when it has none), then " [extra]" when there is one.
wxString FormatDriveChoice(const wxString& entry);
// A single choice of the entries. The first entry whose first character is
// the letter (case ignored) is chosen at the start; on OK letter becomes the
// chosen entry's first character and chosen, when given, its index.
bool ChooseDriveLetter(wxWindow* window, const wxString& prompt, const wxArrayString& entries,
                       wxChar& letter, int* chosen = nullptr);
// True when the control's text has at least minimum characters; otherwise
// says so in an error box, gives the control the focus and returns false.
bool ValidateMinTextLength(wxControl* control, int minimum);
// Deletes everything inside the folder (the folder stays), after asking
// when ask is set; true when all of it went.
bool ClearFolder(wxWindow* window, const wxFileName& folder, bool ask, wxPathFormat format);
// The select and deselect prompt: a combo box labelled "Filter:" over the
// pattern history of the settings ("FilterHistory" in "Settings", at most
// 20). An empty pattern opens as "*.*"; on OK pattern becomes the answer,
// which goes first into the history.
bool AskFilterPattern(wxWindow* window, const wxString& caption, wxString& pattern);
// A one-line prompt under the application's name with at least one
// character and the new-folder picture; on OK value becomes the answer.
bool PromptNewFolderName(wxWindow* window, const wxString& message, wxString& value);
// The zero-filled file dialog: the path of the new file and its size (a
// number and a unit from bytes to TB, taken to the nearest byte). On OK both
// become the answers.
bool ShowMakeFileZeroDialog(wxWindow* window, wxString& path, int64_t& size);
// The compare dialog: the two files as full paths, both editable.
bool ShowCompareDialog(wxWindow* window, wxString& first, wxString& second);
// What the folder listing asks: the output (0 a command's output), the
// flags (1 recursive, 2 files, 4 times) and the command line.
struct FolderListingOptions {
  int kind = 0;
  int flags = 7;
  wxString command;
};
// The folder listing dialog; on OK the options take the answers.
bool ShowDirListDialog(wxWindow* window, FolderListingOptions& options);
