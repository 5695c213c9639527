// The clipboard questions and copies of the panes, frames and viewers: which
// kinds of data the clipboard holds, whether a paste can do anything, and
// copying text with the program's failure message.
#pragma once

#include <wx/string.h>

class wxWindow;

// Kinds of IsClipboardKindAvailable.
enum {
  CLIPBOARD_KIND_TEXT = 0,   // text, Unicode text or HTML
  CLIPBOARD_KIND_FILES = 1,  // a file list
  CLIPBOARD_KIND_BITMAP = 2,
  CLIPBOARD_KIND_HTML = 3,
  CLIPBOARD_KIND_METAFILE = 4,  // never on this system
};
// Whether the clipboard (not the primary selection) holds data of the kind;
// false for any other kind. Commands ask the clipboard's owner and wait for
// its answer. `kept` is for the state of menus and buttons, updated at every
// idle moment: the answer comes from the shared view of what the clipboard
// offers (helpers/clipboardoffer.h), which never waits and follows a change
// of the clipboard as soon as its owner has answered.
bool IsClipboardKindAvailable(int kind, bool kept = false);
// A bitmap, text or metafile, or file names when they are allowed.
bool CanPasteIntoPane(bool filesAllowed, bool kept = false);
// A bitmap, text or metafile.
bool CanPasteIntoFrame(bool kept = false);
// Puts the text on the clipboard; on failure says "Failed" in an error box.
bool CopyTextToClipboard(wxWindow* window, const wxString& text);
// Replaces the clipboard's contents by its plain text; on failure says
// "Failed" in an error box.
bool FlattenClipboardToText(wxWindow* window);
