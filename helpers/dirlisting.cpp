/*
 * Reads one folder level at a time into a sorted vector and writes it out as text lines or XML
 * nodes, descending by recursion when the flags ask for it. MakeDirectoryListing checks the top
 * folder, picks the form and hands the result over only once it is complete. Paths stay in native
 * bytes for the file-system calls, and names are converted only for output. A subfolder that
 * cannot be read still gets its own entry, just without contents; only the top folder makes the
 * call fail.
 */
#include "helpers/dirlisting.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "helpers/nativename.h"

namespace {

struct Entry {
  std::string name;  // native bytes
  bool folder = false;
  unsigned long long size = 0;
  time_t mtime = 0;
};

bool ReadFolder(const std::string& path, std::vector<Entry>& entries) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  while (dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat looks at a link itself, so a link to a folder is not S_ISDIR: it counts as a file and
    // is never descended into. An entry that vanishes between readdir and lstat is left out.
    if (lstat((path + "/" + name).c_str(), &st) != 0) continue;
    Entry entry;
    entry.name = name;
    entry.folder = S_ISDIR(st.st_mode);
    entry.size = static_cast<unsigned long long>(st.st_size);
    entry.mtime = st.st_mtime;
    entries.push_back(entry);
  }
  closedir(dir);
  // Names compare by their bytes, not by locale, so "B" sorts before "a".
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return a.name < b.name;
  });
  return true;
}

wxString TimeText(time_t mtime) { return wxDateTime(mtime).Format("%Y-%m-%d %H:%M:%S"); }

wxString LineName(const std::string& name) {
  wxString text = FromNative(name.c_str());
  for (size_t i = 0; i < text.length(); ++i)
    if (text[i] < 0x20 || text[i] == 0x7f) text[i] = '?';
  return text;
}

void ListText(const std::string& path, int flags, int level, wxString& out) {
  std::vector<Entry> entries;
  if (!ReadFolder(path, entries)) return;
  // Level 0 is indented by 2 blanks and level 1 by 4, which leaves only the path line at the
  // margin.
  const wxString indent(' ', static_cast<size_t>(2 * (level + 1)));
  for (const Entry& entry : entries) {
    if (!entry.folder && !(flags & DIR_LISTING_FILES)) continue;
    out << indent << LineName(entry.name);
    if (entry.folder)
      out << "/";
    else
      out << "  " << wxString::Format("%llu", entry.size);
    if (flags & DIR_LISTING_TIMES) out << "\t" << TimeText(entry.mtime);
    out << "\n";
    if (entry.folder && (flags & DIR_LISTING_RECURSIVE))
      ListText(path + "/" + entry.name, flags, level + 1, out);
  }
}

// A name as XML can hold it: characters XML has no place for (control
// characters, and the lone surrogates that stand for bytes of a name that
// are no UTF-8) become the replacement character, so that the document
// stays well-formed whatever the folder holds.
wxString XmlText(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxUniChar c : text) {
    const wxUint32 v = c.GetValue();
    const bool allowed = (v >= 0x20 || v == '\t' || v == '\n' || v == '\r') &&
                         !(v >= 0xD800 && v <= 0xDFFF) && v != 0xFFFE && v != 0xFFFF &&
                         v <= 0x10FFFF;
    out += allowed ? c : wxUniChar(0xFFFD);
  }
  return out;
}

void ListXml(const std::string& path, int flags, wxXmlNode* parent) {
  std::vector<Entry> entries;
  if (!ReadFolder(path, entries)) return;
  wxXmlNode* last = nullptr;
  for (const Entry& entry : entries) {
    if (!entry.folder && !(flags & DIR_LISTING_FILES)) continue;
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, entry.folder ? "folder" : "file");
    node->AddAttribute("name", XmlText(FromNative(entry.name.c_str())));
    if (!entry.folder) node->AddAttribute("size", wxString::Format("%llu", entry.size));
    if (flags & DIR_LISTING_TIMES) node->AddAttribute("time", TimeText(entry.mtime));
    // Appended in order without walking the children each time.
    if (last)
      parent->InsertChildAfter(node, last);
    else
      parent->AddChild(node);
    last = node;
    if (entry.folder && (flags & DIR_LISTING_RECURSIVE))
      ListXml(path + "/" + entry.name, flags, node);
  }
}

}  // namespace

bool MakeDirectoryListing(const wxString& folder, int flags, bool xml, wxString* listing) {
  if (listing) listing->clear();
  const std::string path = Native(folder);
  struct stat st;
  // Unlike the lstat in ReadFolder, stat follows links, so the folder asked for may itself be a
  // link.
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::vector<Entry> probe;
  // The entries read here are dropped. ListText and ListXml return silently on an unreadable
  // folder, so this read is what turns that case into false for the top folder.
  if (!ReadFolder(path, probe)) return false;
  wxString out;
  if (xml) {
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "folder");
    root->AddAttribute("path", XmlText(folder));
    // The document owns the root from here on and frees the whole tree, including on the early
    // return below.
    document.SetRoot(root);
    ListXml(path, flags, root);
    wxStringOutputStream stream;
    if (!document.Save(stream, 1)) return false;
    out = stream.GetString();
  } else {
    out << folder << "\n";
    ListText(path, flags, 0, out);
  }
  if (listing) *listing = out;
  return true;
}
