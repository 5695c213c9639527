// Small services of the application core: the program's name, title and
// version texts, front ends of the file-system library's number, path and
// time texts, and list, focus and update-interface helpers.
#pragma once

#include <cstdint>

#include <wx/icon.h>
#include <wx/string.h>

#include "filesystem/vfs_types.h"

class wxDateTime;
class wxListCtrl;
class wxUpdateUIEvent;
class wxWindow;

// Fields of the program's version information. On this platform the values
// come from the build, in place of an executable's version resource.
enum VersionField {
  VERSION_COMPANY = 0,
  VERSION_COPYRIGHT = 1,
  VERSION_FILE_VERSION = 2,
  VERSION_PRODUCT = 3,
  VERSION_INTERNAL_NAME = 4,
  VERSION_DESCRIPTION = 5,
  VERSION_WEBSITE = 6,
};
wxString GetVersionString(int field);
// A numeric version without its trailing ".0" groups, keeping the first
// group after the first dot: 1.10.0.0 gives 1.10, 2.0.0.0 gives 2.0.
wxString FormatFileVersion(const wxString& numeric);

// The toolkit's application name (its class name when none was set).
wxString GetAppName();
enum {
  APP_TITLE_NAME = 1,      // the name through GetAppName
  APP_TITLE_VERSION = 4,   // followed by a blank and the file version
  APP_TITLE_REGISTRY = 8,  // the settings key: name, '\\', version sub-key; others ignored
};
wxString GetAppTitle(int flags);

// Text of a byte count with its unit ("1.50 KB").
wxString FormatSize(uint64_t count, int digits = 3, bool thousands = true);
// A path from its parts with the given separator; empty when it does not fit.
wxString MakePath(const wxString& drive, const wxString& folder, const wxString& name,
                  const wxString& extension, wxChar separator);
// Date and time of seconds since 1970. The central module calls it with its
// "EnableTime_UTC" option as `utc`.
wxString FormatDateTime(vfs_time time, bool relative, bool with_seconds, bool long_form, bool utc);
// Ends a writable text buffer made by NewStringBuffer: the text's length is
// fixed at its first null, then the holder is freed.
void DeleteStringBuffer(wxStringBuffer* holder);

// The first selected item of a report list, else the focused item; -1 when
// none. The item's text is copied when asked for.
long GetListSelection(wxListCtrl* list, wxString* text = nullptr);
// Whether the window (for a composite control, its main window) has the focus.
bool WindowHasFocus(wxWindow* window);
// Checks the event's item exactly when the window exists and is shown.
void CheckUIIfShown(wxWindow* window, wxUpdateUIEvent& event);
// Enables the event's command, or turns it off and puts why into the help of
// its menu item, which the status bar shows while the item is highlighted:
// a command that cannot work is off and says so, never silent.
void EnableUIOrSayWhy(wxUpdateUIEvent& event, bool enable, const wxString& why);
// Icon of a mount-list entry: 0 an image file, 1 a CD drive; others none.
wxIcon MakeMountIcon(int kind);

// The touch time's checks, for the touch dialog and the properties' touch
// part: the date and the typed time made into seconds since 1970 (local
// time). An empty string when they are good, else the message to show.
wxString CheckTouchTime(const wxDateTime& date, const wxString& timeText, int64_t* seconds);
