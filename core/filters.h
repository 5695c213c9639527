// The file types that open and save dialogs offer: an extension and the
// message number of its description per row, in a fixed order.
#pragma once

#include <wx/string.h>

enum { FILE_FILTER_COUNT = 20 };

// The first row whose extension equals the text (a leading "." dropped,
// case ignored); -1 when none.
int GetFileFilterIndex(const wxString& extension);
// "Description (ext)|*.ext" of the row ("Description|*" for "*"); empty
// for a row outside 0-19 and for row 13, which has no filter of its own.
// With an argument, the description's "%s" is replaced by it.
wxString GetFileFilter(int index, const wxString* argument = nullptr);
