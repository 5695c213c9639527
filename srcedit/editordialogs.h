// The editor's commands that open its dialogs (insert text, columnize, properties): each opens
// the dialog over the editor and answers as the command hooks of the editor ask. They are the
// hooks' defaults.
#pragma once

#include <wx/string.h>

class wxSourceEditor;
struct wxSourceEditorInsertTextChoice;

// The insert-text dialog over the selected text, its preview highlighted as the editor is;
// false when cancelled.
bool RunInsertTextDialog(wxSourceEditor& editor, const wxString& selected,
                         wxSourceEditorInsertTextChoice* choice);
// The columnize dialog over the selected text; the text as its preview shows it on OK.
bool RunColumnizeDialog(wxSourceEditor& editor, const wxString& selected, wxString* formatted);
