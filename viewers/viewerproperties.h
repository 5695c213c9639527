// The viewers' properties command. The dialog is the file operations' (every
// file's properties share one page), reached through CFileOpServices.
#pragma once

#include <wx/arrstr.h>

class wxViewerWindow;
class wxWindow;

// The properties of the viewer's document and facts with the viewer's own
// lines (the text viewer's encoding and byte-order mark), shown modally;
// nothing without the file-operation library. The image viewer's picture
// gets its page of palette, alpha channel, mask and frame delay.
void ShowViewerProperties(wxViewerWindow* viewer, wxWindow* parent, const wxArrayString& extra);
