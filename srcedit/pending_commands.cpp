// Placeholders for the commands and text operations the editor's other
// files call, until their own file lands (which removes this one).
#include "srcedit/sourceeditor.h"

bool wxSourceEditor::HandleMenuCommand(wxCommandEvent&) { return false; }
wxString wxSourceEditor::GetKeywordCompletions(const wxString&) const { return wxString(); }
bool wxSourceEditor::ShowWordCompletion(bool, bool) { return false; }
bool wxSourceEditor::PasteColumnBlock() { return false; }
int wxSourceEditor::GetLongestLineWidth(int, int) { return 0; }
bool wxSourceEditor::RemoveTrailingWhitespace(int, int) { return false; }
