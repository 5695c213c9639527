// XRC resources and command ids: the XRC bundle goes from the executable into
// the program's private temporary folder and into the toolkit's resource
// loader; families of numbered commands ("fav%d", ...) get consecutive ids;
// and the start-up checks of the toolkit version, sockets and the file-system
// handlers that the bundle and the HTML pages rely on.
#pragma once

#include <wx/ffile.h>
#include <wx/string.h>

#include <cstddef>
#include <vector>

class wxMDIChildFrame;
class wxXmlNode;
class wxWindow;

// Resources embedded in the executable at build time, by name and type
// ("pvx", "xrs"). The data must stay valid for the rest of the run.
void RegisterEmbeddedResource(const wxString& name, const wxString& type, const void* data,
                              size_t size);
// Copies the resource to the start of the buffer; false when there is none.
// An empty resource gives true with the buffer untouched.
bool LoadWin32Resource(std::vector<unsigned char>& buffer, const wxString& name,
                       const wxString& type);

// Writes the bytes to the file unless it already holds exactly them. A
// replaced file is written beside the old one and renamed over it. On success
// the open file is handed to outFile (when given).
bool WriteFileIfChanged(const void* bytes, size_t size, const wxString& fileName, wxFFile* outFile);
// The resource "name.type" written as <temp>/<name>/<name>.<type>, <temp> being
// the program's private temporary folder.
bool ExtractResourceToFile(const wxString& resourceFileName, wxFFile* outFile);
// The toolkit's handlers and the program's menu handler (shortcutmenu.h).
void InitXrcHandlers();
bool LoadXrcFile(const wxString& fileName);
// Writes the bundle as ExtractResourceToFile does (its pictures are read
// from the file) and lists its XRC files in the toolkit's resources: each is
// parsed when one of its resources is first asked for.
bool LoadXrcFromResource(const wxString& resourceFileName, wxFFile* outFile);
// Whether the node stands for a resource of a bundle's XRC file not parsed
// yet (no handler but the bundle's own may take it).
bool IsDeferredXrcStandIn(const wxXmlNode* node);
bool LoadXrcMDIChildFrame(wxMDIChildFrame* frame, wxWindow* parent, const wxString& name);

// Gives the names pattern % first .. pattern % last (both included)
// consecutive ids; logs an error when one of them had an id already.
void ReserveXrcRange(const wxString& pattern, int first, int last, bool verbose = false);
// The numbered command families of the program, reserved before any XRC
// file is loaded.
struct XrcRange {
  const char* pattern;
  int first;
  int last;
};
extern const XrcRange kCommandRanges[5];
void ReserveCommandRanges();
int XrcIdFromPattern(const wxString& pattern, int n);
int XrcRangeIndex(int id, const wxString& pattern, int first);
bool IsInXrcRange(int id, const wxString& pattern, int first, int last);

// The toolkit (GTK) version as major x 100 + minor (3.24 is 324), and the
// oldest the program works with.
enum { PVX_MIN_GTK_VERSION = 322 };
int GetGtkVersion();
// True when the installed GTK is at least the required one; otherwise, with
// show, says so in an error box (format: application name, toolkit name,
// installed and required major and minor).
bool RequireGtkVersion(int required, bool show, wxWindow* parent,
                       const wxString& format = wxString());
bool CheckSocketsAvailable(bool show);
void RegisterFileSystemHandlers(bool archive, bool memory);
