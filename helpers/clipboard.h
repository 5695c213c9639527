// The program's way to the clipboard: every copy and paste of text, pictures,
// HTML and file lists goes through these functions. They open the clipboard
// only when it is not open yet (so they nest inside a caller's own open and
// close), own the data objects they are given, and write formats that other
// desktop programs read (text/html, text/uri-list, x-special/gnome-copied-files).
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

#include "helpers/stdpaths.h"

class wxDataObject;

// Targets of the put functions; the get functions read the primary selection
// when bit 2 is set, and refuse the value 3.
enum { CLIPBOARD_TARGET_CLIPBOARD = 1, CLIPBOARD_TARGET_PRIMARY = 2 };
// Format numbers are the toolkit's data format ids (1 text, 2 bitmap,
// 13 Unicode text, 15 file list, 30 HTML).
enum { CLIPBOARD_FORMAT_HTML = 30 };

// Puts clip on the clipboard and primary on the primary selection; either may
// be null, both become this function's. True when the clipboard took clip.
bool PutOnClipboard(wxDataObject* clip, wxDataObject* primary);
// Whether the id names a format on this toolkit; asking for any other would
// trip the toolkit's own checks.
bool IsClipboardFormatId(int format);
// Whether one of the formats is available: the clipboard's owner is asked,
// and the toolkit waits for its answer in an event loop of its own (for
// commands the user runs; menus and bars read helpers/clipboardoffer.h).
bool ClipboardHasFormat(const int* formats, size_t count, int flags);
bool IsClipboardTextAvailable(int flags);
// True only when text arrived and is not empty (an empty text is still stored).
bool GetClipboardText(wxString* text, int flags);
bool SetClipboardText(const wxString& text, int flags);
bool GetClipboardBitmap(wxBitmap* bitmap);
bool SetClipboardBitmap(const wxBitmap& bitmap, int flags);
// Stores the text both as HTML (UTF-8) and as plain text on the clipboard.
bool CopyHtmlToClipboard(const wxString& html);
bool ClearClipboard();

// A number that moves whenever the clipboard may hold something else: the
// desktop tells when any program (this one too) takes the clipboard over or
// its owner goes away, and this program's own writes move it at once. 0 when
// the desktop cannot tell: nothing read of the clipboard may then be kept.
// Idle-time updates run again after each change the desktop tells of.
unsigned long ClipboardGeneration();
// Whether this program wrote what the clipboard holds now (another
// program's data, or none, gives false).
bool IsClipboardOwnedHere();
// For code that writes the toolkit's clipboard directly (the functions here
// say so themselves).
void NoteClipboardWritten();

// Reads a file list (x-special/gnome-copied-files or text/uri-list) and
// appends the local files to fileNames; cut, when given, tells whether the
// files were cut rather than copied.
bool ReadClipboardFileNames(wxArrayFileName& fileNames, bool* cut = nullptr);
// Puts the paths on the clipboard as a file list that file managers paste,
// marked as cut when asked, and as plain text.
bool SetClipboardFileNames(const wxArrayString& paths, bool cut);

// The URI list form of the paths ("file://..." lines ending in CR LF), and
// the paths back from such a list (non-local entries are skipped).
std::string MakeUriList(const wxArrayString& paths);
wxArrayString ParseUriList(const std::string& text);
