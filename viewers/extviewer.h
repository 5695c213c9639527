// External viewers: the configured text editor offered as a viewer of text
// files, the local copy that external programs need of a file that does not
// lie on the disk, and the placeholder document returned when a file went to
// an external program.
#pragma once

#include <wx/string.h>

class CFileSystemDir;
class wxDocument;
class wxInputStream;
class wxWindow;

// A path on the local disk that holds the stream's bytes: the file's own path
// when its folder lies on the disk, else a copy written into a new folder
// "<prefix>-<time>" of the scratch folder under the file's base name (so a
// member name with "/" or ".." cannot place it elsewhere). The copy stays
// until the program ends (the scratch folder goes then): an external program
// may still be reading it long after it started. tempCopy names the copy, or
// is empty. Empty when the copy could not be written.
wxString GetLocalFilePath(wxInputStream& stream, CFileSystemDir* folder, const wxString& path,
                          const wxString& prefix, wxString* tempCopy);

// Runs the external text editor tool on a local path; false when the tool is
// disabled, has no program, the path is empty or the program did not start.
bool RunTextEditorTool(wxWindow* parent, const wxString& localPath);

// The placeholder document returned when a text file went to the external
// text editor: callers get a document, nothing is placed.
wxDocument* GetExternalViewerDocument();
