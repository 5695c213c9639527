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
// A one-line prompt under the application's name; on OK value becomes the
// answer, which may be empty.
bool PromptText(wxWindow* window, const wxString& message, wxString& value);
// The confirmation words of the options that a question's box can switch
// off (OPT_CONFIRM_EXIT + index).
enum {
  CONFIRM_INDEX_EXIT = 0,
  CONFIRM_INDEX_ARCHIVE,
  CONFIRM_INDEX_TRAY,
  CONFIRM_INDEX_PASTE,
  CONFIRM_INDEX_DELETE
};
// A question the user can switch off: while the confirmation word is 0 the
// answer is wxOK at once, whatever the buttons. Otherwise a box shows the
// text with the buttons and icon of flags and a check box with the label,
// checked; any answer but Cancel stores the check box's state in the word.
// The box's answer: wxOK, wxYES, wxNO or wxCANCEL.
int ConfirmIfEnabled(wxWindow* window, const wxString& text, const wxString& checkLabel, int flags,
                     int index);
// The program a name stands for: the name itself when it is an existing
// file (it stays as given), else the first executable file of that name in
// a folder of PATH (a name holding "/" is not searched), which replaces it.
bool SearchPathForFile(wxString& name);
bool SearchPathForFile(wxString& name, const wxString& searchPath);
// "Search the program path": asks for a name until cancelled; a name found
// comes back in the field as the full path under "File found:", one not
// found is reported and asked again. The last name is kept for the run.
void SearchPathDialog(wxWindow* window);
