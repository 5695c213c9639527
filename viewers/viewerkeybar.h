// The function-key bar under a viewer: twelve buttons F1 to F12, each
// drawn as its key number and label, that send the viewer's commands. The
// placeholders "disable0" to "disable5" are always off.
#pragma once

#include "helpers/keys.h"
#include <wx/aui/auibar.h>

// Makes the bar as a child of `parent`; `labels` are the twelve labels
// separated by "|" (with or without a leading context in braces), `ids` the
// commands of F1 to F12, which go to `target` (and from there up its
// parents). A click is posted, not sent: a command that closes the viewer
// destroys the bar, which must not happen inside the bar's own click. The
// tips name the keys found in `accelerators`.
wxAuiToolBar* CreateViewerKeyBar(wxWindow* parent, wxWindow* target, const wxString& labels,
                                 const int ids[12], const wxAcceleratorArray& accelerators);
