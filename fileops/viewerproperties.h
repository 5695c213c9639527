// The properties of a viewer's file: a read-only dialog with the file's icon,
// name, type, place, size and times, and lines the viewer adds of its own
// (the text viewer's encoding and byte-order mark).
#pragma once

#include <wx/arrstr.h>
#include <wx/icon.h>

#include "helpers/stdpaths.h"

class CImagePropertiesOwner;
class CViewerPropertiesDialog;
class wxDocument;
class wxViewerWindow;
class wxWindow;

// The size and time lines of the file's facts ("label:\tvalue"); none when
// the size is 0 (the viewer knows no facts).
wxArrayString GetViewerFileInfoLines(const ViewerFileInfo& info);

// The dialog, not yet shown (the caller shows and deletes it): titled with
// the file's name, the facts (type, place, size, times) in its first list,
// `extra` ("name:\tvalue" lines) in the second. With an extra panel (an XRC
// panel's name) that panel is laid out under the page; with readOnly false
// the dialog has OK and Cancel for what that panel edits. Null when it
// cannot be made.
CViewerPropertiesDialog* CreateViewerPropertiesDialog(wxWindow* parent, const ViewerFileInfo* info,
                                                      const wxIcon& icon,
                                                      const wxArrayString& extra,
                                                      const wxString& path, wxDocument* document,
                                                      bool readOnly = true,
                                                      const wxString& extraPanel = wxString());

// The viewer's properties command (CFileOpServices::ShowViewerProperties):
// the dialog over the viewer's document and facts, shown modally and then
// deleted.
void ShowViewerPropertiesDialog(wxViewerWindow* viewer, wxWindow* parent,
                                const wxArrayString& extra);
// The same with the image viewer's page under it, filled from the owner's
// facts; a picture that can be changed gives OK and Cancel, and OK with a
// changed page hands the page to the owner.
void ShowImagePropertiesDialog(wxViewerWindow* viewer, wxWindow* parent, const wxArrayString& extra,
                               CImagePropertiesOwner* owner);
