#include "helpers/nativename.h"
#include "helpers/xrcutil.h"

#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/fs_mem.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mdi.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/xrc/xmlres.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "filesystem/vfs_replace.h"
#include "helpers/stdpaths.h"
#include "platform/fsname.h"

namespace {

struct EmbeddedResource {
  const void* data;
  size_t size;
};

std::mutex g_resourceMutex;
std::map<std::pair<wxString, wxString>, EmbeddedResource>& Resources() {
  static std::map<std::pair<wxString, wxString>, EmbeddedResource> resources;
  return resources;
}

// Whether the open file holds exactly size bytes equal to bytes.
bool SameContents(FILE* file, const void* bytes, size_t size) {
  if (fseeko(file, 0, SEEK_END) != 0 || ftello(file) != static_cast<off_t>(size)) return false;
  rewind(file);
  const unsigned char* expected = static_cast<const unsigned char*>(bytes);
  unsigned char chunk[65536];
  size_t done = 0;
  while (done < size) {
    const size_t want = size - done < sizeof chunk ? size - done : sizeof chunk;
    if (fread(chunk, 1, want, file) != want || std::memcmp(chunk, expected + done, want) != 0)
      return false;
    done += want;
  }
  rewind(file);
  return true;
}

void HandOver(FILE* file, const wxString& fileName, wxFFile* outFile) {
  if (!outFile) {
    fclose(file);
    return;
  }
  outFile->Close();
  outFile->Attach(file, fileName);
}

}  // namespace

void RegisterEmbeddedResource(const wxString& name, const wxString& type, const void* data,
                              size_t size) {
  std::lock_guard<std::mutex> lock(g_resourceMutex);
  Resources()[std::make_pair(name, type)] = EmbeddedResource{data, size};
}

bool LoadWin32Resource(std::vector<unsigned char>& buffer, const wxString& name,
                       const wxString& type) {
  std::lock_guard<std::mutex> lock(g_resourceMutex);
  const auto found = Resources().find(std::make_pair(name, type));
  if (found == Resources().end()) return false;
  const EmbeddedResource& resource = found->second;
  if (resource.size == 0 || !resource.data) return true;
  const unsigned char* bytes = static_cast<const unsigned char*>(resource.data);
  buffer.assign(bytes, bytes + resource.size);
  return true;
}

bool WriteFileIfChanged(const void* bytes, size_t size, const wxString& fileName,
                        wxFFile* outFile) {
  const std::string path = Native(fileName);
  if (path.empty()) return false;
  if (FILE* existing = fopen(path.c_str(), "rb")) {
    if (SameContents(existing, bytes, size)) {
      HandOver(existing, fileName, outFile);
      return true;
    }
    fclose(existing);
  }
  // The old file stays until the new one is complete.
  if (!vfs_replace_file(path.c_str(), bytes, size, 0600)) return false;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  HandOver(file, fileName, outFile);
  return true;
}

bool ExtractResourceToFile(const wxString& resourceFileName, wxFFile* outFile) {
  const wxString name = resourceFileName.BeforeLast('.');
  const wxString type = resourceFileName.AfterLast('.');
  if (name.empty() || name.Contains("/") || resourceFileName.Find('.') == wxNOT_FOUND)
    return false;
  wxFileName folder;
  if (!CreateTempSubfolder(folder, name, true)) return false;
  std::vector<unsigned char> buffer;
  if (!LoadWin32Resource(buffer, name, type)) return false;
  return WriteFileIfChanged(buffer.data(), buffer.size(),
                            GetFolderPath(folder) + "/" + resourceFileName, outFile);
}

void InitXrcHandlers() { wxXmlResource::Get()->InitAllHandlers(); }

bool LoadXrcFile(const wxString& fileName) { return wxXmlResource::Get()->Load(fileName); }

bool LoadXrcFromResource(const wxString& resourceFileName, wxFFile* outFile) {
  wxFFile local;
  wxFFile* file = outFile ? outFile : &local;
  if (!ExtractResourceToFile(resourceFileName, file)) return false;
  // The program's own resources do not change while it runs. Without this
  // the toolkit asks every loaded file for its time at every window it makes
  // from them, and each asking reopens the bundle and reads its directory.
  wxXmlResource* resources = wxXmlResource::Get();
  resources->SetFlags(resources->GetFlags() | wxXRC_NO_RELOADING);
  return LoadXrcFile(file->GetName());
}

bool LoadXrcMDIChildFrame(wxMDIChildFrame* frame, wxWindow* parent, const wxString& name) {
  return frame && wxXmlResource::Get()->LoadObject(frame, parent, name, "wxMDIChildFrame");
}

// The toolkit hands out automatic ids downwards, one after the other, so a
// range's ids run from the first name's id down to the last name's.
const int kXrcIdStep = -1;

int XrcIdFromPattern(const wxString& pattern, int n) {
  return wxXmlResource::GetXRCID(wxString::Format(pattern, n), wxID_NONE);
}

void ReserveXrcRange(const wxString& pattern, int first, int last, bool /*verbose*/) {
  for (int n = first; n <= last; ++n) XrcIdFromPattern(pattern, n);
  if (XrcIdFromPattern(pattern, last) - XrcIdFromPattern(pattern, first) !=
      (last - first) * kXrcIdStep)
    wxLogError("Error with %s range: already XRCID'd somewhere", pattern);
}

const XrcRange kCommandRanges[5] = {
    {"fav%d", 0, 25}, {"menu%d", 0, 19}, {"drive%d", 0, 31}, {"dlltool%d", 0, 10},
    {"expctx%d", 0, 999},
};

void ReserveCommandRanges() {
  for (const XrcRange& range : kCommandRanges)
    ReserveXrcRange(range.pattern, range.first, range.last);
}

int XrcRangeIndex(int id, const wxString& pattern, int first) {
  return (id - XrcIdFromPattern(pattern, first)) * kXrcIdStep;
}

bool IsInXrcRange(int id, const wxString& pattern, int first, int last) {
  const int index = XrcRangeIndex(id, pattern, first);
  return index >= 0 && index <= XrcRangeIndex(XrcIdFromPattern(pattern, last), pattern, first);
}

int GetGtkVersion() {
  const wxPlatformInfo& info = wxPlatformInfo::Get();
  return info.GetToolkitMajorVersion() * 100 + info.GetToolkitMinorVersion();
}

bool RequireGtkVersion(int required, bool show, wxWindow* parent, const wxString& format) {
  const int installed = GetGtkVersion();
  if (show && installed < required) {
    const wxString text = format.empty()
        ? wxString(_("%s requires a more recent version of %s\n\nInstalled version %d.%02d, "
                     "required version %d.%02d"))
        : format;
    const wxString appName = wxTheApp ? wxTheApp->GetAppName() : wxString();
    wxMessageBox(wxString::Format(text, appName, "GTK", installed / 100, installed % 100,
                                  required / 100, required % 100),
                 "ERROR", wxOK | wxICON_ERROR | wxCENTRE, parent);
  }
  return installed >= required;
}

bool CheckSocketsAvailable(bool show) {
  for (int family : {AF_INET, AF_INET6}) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
      close(fd);
      return true;
    }
  }
  if (show) wxMessageBox("Sockets not available", "ERROR", wxOK | wxICON_ERROR | wxCENTRE);
  return false;
}

void RegisterFileSystemHandlers(bool archive, bool memory) {
  if (archive) wxFileSystem::AddHandler(new wxArchiveFSHandler);
  if (memory) wxFileSystem::AddHandler(new wxMemoryFSHandler);
}
