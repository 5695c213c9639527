// What the editor's commands ask of the windows around them: the number entries and choices,
// and the dialogs and services that the editor frame, printing and export provide. Each is a
// replaceable function, so that the host sets the real dialogs and the tests answer for them
// without any window opening. An unset dialog hook leaves its command doing nothing.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

class wxSourceEditor;
class wxStyledTextCtrl;
class wxWindow;

// What the insert-text dialog gives back.
struct wxSourceEditorInsertTextChoice {
  enum Mode { PREPEND, APPEND, AT_COLUMN, SURROUND };
  int mode = PREPEND;
  wxString prepend;  // "Text to prepend"
  wxString append;   // "Text to append"
  int column = 1;    // "At Column", counted from 1
};

struct wxSourceEditorCommandHooks {
  // A number between minimum and maximum; false when cancelled. The default is the toolkit's
  // number entry dialog.
  std::function<bool(wxWindow* parent, const wxString& message, const wxString& prompt,
                     const wxString& caption, long value, long minimum, long maximum, long* result)>
      askNumber;
  // An index of choices, or -1 when cancelled. The default is the toolkit's single choice
  // dialog of 200 by 150 pixels, centred.
  std::function<int(wxWindow* parent, const wxString& message, const wxString& caption,
                    const wxArrayString& choices, int selection)>
      askChoice;
  // A message box; the default is the toolkit's.
  std::function<void(wxWindow* parent, const wxString& message, const wxString& caption,
                     long style)>
      message;

  // The insert-text dialog over the selected text; false when cancelled.
  std::function<bool(wxSourceEditor& editor, const wxString& selected,
                     wxSourceEditorInsertTextChoice* choice)>
      insertText;
  // The columnize dialog over the selected text; the formatted text, false when cancelled.
  std::function<bool(wxSourceEditor& editor, const wxString& selected, wxString* formatted)>
      columnize;
  // The preference dialog over the editor's preferences, styles and languages.
  std::function<void(wxSourceEditor& editor)> preferenceDialog;
  // The options save the preferences, styles and languages to the configuration.
  std::function<void(wxSourceEditor& editor)> savePreferences;
  // The file properties dialog.
  std::function<void(wxSourceEditor& editor)> properties;
  // Export, printing, preview and the printer dialogs: true when done (not cancelled, no error).
  std::function<bool(wxSourceEditor& editor)> exportWithDialog;
  std::function<bool(wxSourceEditor& editor)> printDocument;
  std::function<bool(wxSourceEditor& editor)> previewDocument;
  std::function<bool(wxSourceEditor& editor)> printSetup;
  std::function<bool(wxSourceEditor& editor)> pageSetup;
  std::function<bool(wxSourceEditor& editor)> printOptions;
  // The editor window's list of open pages and its about box.
  std::function<void(wxWindow* notebook)> windowList;
  std::function<void(wxWindow* parent)> aboutBox;
  // The selection as an HTML page for "Copy as HTML"; the default writes the control's colours
  // and font attributes of each run of text.
  std::function<wxString(wxStyledTextCtrl& ctrl, int start, int end)> selectionHtml;
};

// Empty when the command's dialog is there; otherwise the help text its menu
// item shows instead of its own, saying why the item is off. The menus build
// such items disabled and keep them so.
wxString wxSourceEditorUnavailableHelp(int id);

// The process's hooks, with the toolkit defaults filled in.
wxSourceEditorCommandHooks& GetSourceEditorCommandHooks();
// Puts the toolkit defaults back (the tests' fixtures do, after answering for the dialogs).
void ResetSourceEditorCommandHooks();

// The HTML page of [start, end) of the control: each run of one style as a span with the
// style's colours and font attributes, inside a preformatted block.
wxString BuildSelectionHtml(wxStyledTextCtrl& ctrl, int start, int end);

// The bookmark list's entries (marker 0), or the single "No bookmarks in document".
wxArrayString BuildBookmarkList(wxStyledTextCtrl& ctrl);
// The line (from 0) a bookmark entry names, or -1.
int BookmarkEntryLine(const wxString& entry);
