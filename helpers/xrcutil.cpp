#include "helpers/nativename.h"
#include "helpers/xrcutil.h"

#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/fs_mem.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mdi.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>
#include <wx/zipstrm.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/vfs_replace.h"
#include "helpers/shortcutmenu.h"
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

namespace {

// The folder and file name a resource "name.type" is written to.
bool ResourceFilePath(const wxString& resourceFileName, wxString& path) {
  const wxString name = resourceFileName.BeforeLast('.');
  if (name.empty() || name.Contains("/") || resourceFileName.Find('.') == wxNOT_FOUND) return false;
  wxFileName folder;
  if (!CreateTempSubfolder(folder, name, true)) return false;
  path = GetFolderPath(folder) + "/" + resourceFileName;
  return true;
}

// ---- XRC files parsed when first needed ----
//
// A bundle holds every XRC file of the program, and most of them describe
// dialogs a session may never open. At loading, each file's top-level
// resources are only listed (a scan of its text, no parsing) and stand in
// the toolkit's resources as empty stand-ins of the same name and class; the
// first look-up of any of them parses the whole file, and the stand-ins of
// that file then stop matching. This is the one place that knows which file
// holds which resource.

// The attribute that marks a stand-in, its value the index of its file.
const char kDeferredAttribute[] = "pvx-deferred";

struct TopLevelObject {
  std::string className;
  std::string name;
};

struct DeferredXrcFile {
  wxString url;
  std::vector<TopLevelObject> objects;
  std::string text;  // freed once parsed
  std::vector<wxXmlNode*> standIns;
  wxXmlDocument* document = nullptr;  // the parsed file, owned by the toolkit
  bool failed = false;
};

std::vector<std::unique_ptr<DeferredXrcFile>>& DeferredFiles() {
  static std::vector<std::unique_ptr<DeferredXrcFile>> files;
  return files;
}

// The end of the tag that starts at text[start] ('<'): the '>' outside
// quoted attribute values; npos when it does not end.
size_t TagEnd(const std::string& text, size_t start) {
  char quote = 0;
  for (size_t i = start + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string::npos;
}

// The attributes of a tag's text (without '<' and '>'); false when one of
// them is not a plain name="value" or its value holds an entity.
bool TagAttributes(const std::string& tag, std::map<std::string, std::string>& attributes) {
  size_t i = tag.find_first_of(" \t\r\n");
  while (i != std::string::npos && i < tag.size()) {
    i = tag.find_first_not_of(" \t\r\n/", i);
    if (i == std::string::npos) break;
    const size_t eq = tag.find('=', i);
    if (eq == std::string::npos) return false;
    std::string key = tag.substr(i, eq - i);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    size_t open = tag.find_first_not_of(" \t\r\n", eq + 1);
    if (open == std::string::npos || (tag[open] != '"' && tag[open] != '\'')) return false;
    const size_t close = tag.find(tag[open], open + 1);
    if (close == std::string::npos) return false;
    const std::string value = tag.substr(open + 1, close - open - 1);
    if (value.find('&') != std::string::npos) return false;
    attributes[key] = value;
    i = close + 1;
  }
  return true;
}

// The class and name of every object directly under the root, and the
// root's version. False for anything the scan does not read with certainty
// (the file is then parsed at once): a tag that does not end, an unnamed or
// platform-bound top-level object, an entity in its name.
bool ScanTopLevelObjects(const std::string& text, std::vector<TopLevelObject>& objects,
                         std::string& version) {
  int depth = 0;
  bool root = false;
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string::npos) {
    const auto skipTo = [&](const char* end) {
      const size_t at = text.find(end, i);
      i = at == std::string::npos ? at : at + std::strlen(end);
      return at != std::string::npos;
    };
    if (text.compare(i, 4, "<!--") == 0) {
      if (!skipTo("-->")) return false;
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      if (!skipTo("]]>")) return false;
      continue;
    }
    if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
      if (!skipTo(">")) return false;
      continue;
    }
    const size_t end = TagEnd(text, i);
    if (end == std::string::npos) return false;
    const std::string tag = text.substr(i + 1, end - i - 1);
    i = end + 1;
    const bool closing = !tag.empty() && tag[0] == '/';
    const bool empty = !tag.empty() && tag.back() == '/';
    const size_t nameStart = closing ? 1 : 0;
    const std::string element =
        tag.substr(nameStart, tag.find_first_of(" \t\r\n/>", nameStart) - nameStart);
    if (element == "resource" && !closing) {
      std::map<std::string, std::string> attributes;
      if (!TagAttributes(tag, attributes)) return false;
      version = attributes["version"];
      root = true;
      continue;
    }
    if (element != "object" && element != "object_ref") continue;
    if (closing) {
      if (--depth < 0) return false;
      continue;
    }
    if (depth == 0) {
      std::map<std::string, std::string> attributes;
      if (element != "object" || !TagAttributes(tag, attributes) || attributes["name"].empty() ||
          attributes["class"].empty() || attributes.count("platform"))
        return false;
      objects.push_back({attributes["class"], attributes["name"]});
    }
    if (!empty) ++depth;
  }
  return root && depth == 0;
}

// Parses the file of a stand-in into the toolkit's resources (once) and
// gives the real node of the stand-in's name and class.
wxXmlNode* LoadDeferredXrcFile(const wxXmlNode* standIn) {
  long index = -1;
  if (!standIn->GetAttribute(kDeferredAttribute).ToLong(&index) || index < 0 ||
      static_cast<size_t>(index) >= DeferredFiles().size())
    return nullptr;
  DeferredXrcFile& file = *DeferredFiles()[static_cast<size_t>(index)];
  size_t position = 0;
  while (position < file.standIns.size() && file.standIns[position] != standIn) ++position;
  if (position == file.standIns.size()) return nullptr;
  if (!file.document && !file.failed) {
    auto document = std::make_unique<wxXmlDocument>();
    wxMemoryInputStream stream(file.text.data(), file.text.size());
    wxXmlDocument* parsed = document.get();
    if (!document->Load(stream, "UTF-8") ||
        !wxXmlResource::Get()->LoadDocument(document.release(), file.url)) {
      file.failed = true;
      wxLogError("XRC file \"%s\" of the bundle could not be read", file.url);
      return nullptr;
    }
    file.document = parsed;
    std::string().swap(file.text);
    // The stand-ins stop matching: every later look-up finds the real node.
    for (wxXmlNode* node : file.standIns) node->DeleteAttribute("name");
  }
  if (!file.document) return nullptr;
  // The real node is the one at the stand-in's place among the file's
  // top-level objects.
  const TopLevelObject& wanted = file.objects[position];
  size_t k = 0;
  for (wxXmlNode* node = file.document->GetRoot()->GetChildren(); node; node = node->GetNext()) {
    if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "object") continue;
    if (k++ != position) continue;
    if (node->GetAttribute("class") != wxString::FromUTF8(wanted.className) ||
        node->GetAttribute("name") != wxString::FromUTF8(wanted.name))
      return nullptr;
    return node;
  }
  return nullptr;
}

// Makes the resource of a stand-in: its file is parsed, then the real node
// is made in the stand-in's place (same parent, same instance).
class CDeferredXrcHandler : public wxXmlResourceHandler {
 public:
  bool CanHandle(wxXmlNode* node) override { return IsDeferredXrcStandIn(node); }
  wxObject* DoCreateResource() override {
    wxXmlNode* real = LoadDeferredXrcFile(m_node);
    if (!real) {
      ReportError("the resource is missing from its XRC file");
      return nullptr;
    }
    return CreateResFromNode(real, m_parent, m_instance);
  }
};

bool LoadXrcText(const std::string& text, const wxString& url) {
  wxMemoryInputStream stream(text.data(), text.size());
  auto document = std::make_unique<wxXmlDocument>();
  return document->Load(stream, "UTF-8") &&
         wxXmlResource::Get()->LoadDocument(document.release(), url);
}

// Lists the XRC files of the zip in memory (its entries "*.xrc") into the
// toolkit's resources under the URL "<archive URL>#zip:<entry>", as the
// toolkit names them, so that relative names in them (pictures) are found
// in the archive file. A file whose scan is not certain is parsed at once,
// and so are files that share a resource name with another: which one a
// look-up finds then depends on their order, which stand-ins would change.
bool LoadXrcArchive(const void* data, size_t size, const wxString& archivePath) {
  wxXmlResource* resources = wxXmlResource::Get();
  static wxXmlResource* handled = nullptr;
  if (handled != resources) {
    // In front of the handlers: a stand-in carries the class of the
    // resource it stands for, which the class's own handler would take.
    resources->InsertHandler(new CDeferredXrcHandler);
    handled = resources;
  }
  const wxString base = wxFileSystem::FileNameToURL(wxFileName(archivePath)) + "#zip:";
  wxMemoryInputStream memory(data, size);
  wxZipInputStream zip(memory);
  bool ok = zip.IsOk();
  struct Listed {
    std::unique_ptr<DeferredXrcFile> file;
    std::string version;
    bool scanned = false;
  };
  std::vector<Listed> listed;
  std::map<std::string, int> names;
  for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry;
       entry.reset(zip.GetNextEntry())) {
    const wxString name = entry->GetName(wxPATH_UNIX);
    if (entry->IsDir() || !name.Lower().EndsWith(".xrc")) continue;
    Listed item;
    item.file = std::make_unique<DeferredXrcFile>();
    item.file->url = base + name;
    char chunk[16384];
    while (zip.Read(chunk, sizeof chunk).LastRead() > 0)
      item.file->text.append(chunk, zip.LastRead());
    if (zip.GetLastError() != wxSTREAM_EOF) {
      ok = false;
      continue;
    }
    item.scanned = ScanTopLevelObjects(item.file->text, item.file->objects, item.version);
    if (item.scanned)
      for (const TopLevelObject& object : item.file->objects) ++names[object.name];
    listed.push_back(std::move(item));
  }
  for (Listed& item : listed) {
    DeferredXrcFile& file = *item.file;
    bool shared = false;
    for (const TopLevelObject& object : file.objects) shared = shared || names[object.name] > 1;
    if (!item.scanned || shared) {
      ok = LoadXrcText(file.text, file.url) && ok;
      continue;
    }
    auto standIns = std::make_unique<wxXmlDocument>();
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "resource");
    if (!item.version.empty()) root->AddAttribute("version", wxString::FromUTF8(item.version));
    standIns->SetRoot(root);
    const wxString index = wxString::Format("%zu", DeferredFiles().size());
    for (const TopLevelObject& object : file.objects) {
      auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "object");
      node->AddAttribute("class", wxString::FromUTF8(object.className));
      node->AddAttribute("name", wxString::FromUTF8(object.name));
      node->AddAttribute(kDeferredAttribute, index);
      root->AddChild(node);
      file.standIns.push_back(node);
    }
    if (!resources->LoadDocument(standIns.release(), file.url)) {
      ok = false;
      continue;
    }
    DeferredFiles().push_back(std::move(item.file));
  }
  return ok && !listed.empty();
}

}  // namespace

bool ExtractResourceToFile(const wxString& resourceFileName, wxFFile* outFile) {
  wxString path;
  if (!ResourceFilePath(resourceFileName, path)) return false;
  std::vector<unsigned char> buffer;
  if (!LoadWin32Resource(buffer, resourceFileName.BeforeLast('.'), resourceFileName.AfterLast('.')))
    return false;
  return WriteFileIfChanged(buffer.data(), buffer.size(), path, outFile);
}

void InitXrcHandlers() {
  wxXmlResource::Get()->InitAllHandlers();
  InstallMenuXmlHandler();
}

bool IsDeferredXrcStandIn(const wxXmlNode* node) {
  return node && node->HasAttribute(kDeferredAttribute);
}

bool LoadXrcFile(const wxString& fileName) { return wxXmlResource::Get()->Load(fileName); }

bool LoadXrcFromResource(const wxString& resourceFileName, wxFFile* outFile) {
  wxFFile local;
  wxFFile* file = outFile ? outFile : &local;
  // The file is written for the pictures the XRC files and the art name in
  // it; the XRC files themselves are read from the bytes in memory.
  wxString path;
  if (!ResourceFilePath(resourceFileName, path)) return false;
  const void* data = nullptr;
  size_t size = 0;
  {
    std::lock_guard<std::mutex> lock(g_resourceMutex);
    const auto found = Resources().find(
        std::make_pair(resourceFileName.BeforeLast('.'), resourceFileName.AfterLast('.')));
    if (found == Resources().end()) return false;
    data = found->second.data;
    size = found->second.size;
  }
  if (!data || !WriteFileIfChanged(data, size, path, file)) return false;
  // The program's own resources do not change while it runs. Without this
  // the toolkit asks every loaded file for its time at every window it makes
  // from them, and each asking reopens the bundle and reads its directory.
  wxXmlResource* resources = wxXmlResource::Get();
  resources->SetFlags(resources->GetFlags() | wxXRC_NO_RELOADING);
  return LoadXrcArchive(data, size, file->GetName());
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
    {"fav%d", 0, 25},     {"menu%d", 0, 19},    {"drive%d", 0, 31},
    {"dlltool%d", 0, 10}, {"expctx%d", 0, 999},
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
    const wxString text =
        format.empty()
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
