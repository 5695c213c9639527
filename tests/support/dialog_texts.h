// What a dialog shows as text, read from its controls so that a test can
// compare it with what the user should read.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace pvx_test {

// Every label (static text) inside the window, one a line, in the order of
// the windows.
wxString LabelsOf(wxWindow* window);

// The rows of the named list control inside the dialog, the cells of a row
// joined by tabs, one row a line; empty when the list is missing or hidden.
wxString ListText(wxWindow* dialog, const char* name);

}  // namespace pvx_test
