// Loading and saving documents.
#include "srcedit/sourceeditor.h"

bool wxSourceEditor::LoadFile(const wxFileName&, const wxString&, bool, const wxString&) {
  return false;
}
bool wxSourceEditor::SaveFile(bool, const wxString&) { return false; }
bool wxSourceEditor::NewFile(const wxString&) { return false; }
int wxSourceEditor::AskToSaveModified(bool, int) { return wxNO; }
bool wxSourceEditor::CheckFileOnDisk(bool) { return false; }
