// External viewers: the configured text editor offered as a viewer of text
// files, the local copy that external programs need of a file that does not
// lie on the disk, and the placeholder document returned when a file went to
// an external program.
#pragma once

#include <wx/string.h>

class CFileSystemDir;
class wxDocument;
class wxImage;
struct ToolEntry;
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

// The "Image viewer" tool as a converter of a picture that no loader of the
// program reads: the tool gets the file's local path for "%1" and a PNG path
// in the temporary folder (the file's name with ".png") for "%2" in its
// parameter template, each exactly one word of an argument vector (no shell
// sees them), and is waited for (at most two minutes, then it is ended); the
// PNG it wrote is loaded into image.
// False when the tool is off, has no program, did not start or wrote no PNG
// that loads. A PNG of that name is removed before the tool runs (an old
// picture is never shown) and after it is loaded; a local copy made for the
// tool goes as well.
bool ConvertWithImageTool(wxInputStream& stream, CFileSystemDir* folder, const wxString& path,
                          const ToolEntry& tool, const wxString& tempFolder, wxImage* image);

// The placeholder document returned when a text file went to the external
// text editor: callers get a document, nothing is placed.
wxDocument* GetExternalViewerDocument();
