// Placeholder for find and replace, until its own file lands (which
// removes this one).
#include "srcedit/sourceeditor.h"

void wxSourceEditor::HandleFindEvent(wxFindDialogEvent&) {}
