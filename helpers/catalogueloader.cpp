#include "helpers/catalogueloader.h"

#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "helpers/nativename.h"

namespace {

wxArrayString& AddedFolders() {
  static wxArrayString folders;
  return folders;
}

void AddOnce(wxArrayString& list, const wxString& item) {
  if (list.Index(item) == wxNOT_FOUND) list.Add(item);
}

// A regular file, through symbolic links, as the toolkit's existence test.
bool IsFileAt(int folder, const std::string& path) {
  struct stat st;
  return fstatat(folder, path.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool IsFolderEntry(int folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return fstatat(folder, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

void AddLanguagesIn(const wxString& prefix, const std::string& fileName, wxArrayString& languages) {
  if (prefix.empty()) return;
  DIR* dir = opendir(Native(prefix).c_str());
  if (!dir) return;
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    // Hidden names (and "." and "..") are no language, as in the toolkit's listing.
    if (entry->d_name[0] == '.' || !IsFolderEntry(fd, *entry)) continue;
    const std::string language = entry->d_name;
    if (IsFileAt(fd, language + "/" + fileName) ||
        IsFileAt(fd, language + "/LC_MESSAGES/" + fileName))
      languages.Add(FromNative(entry->d_name));
  }
  closedir(dir);
}

}  // namespace

void wxFileTranslationsLoaderEx::AddCatalogFolder(const wxString& prefix) {
  AddOnce(AddedFolders(), prefix);
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(prefix);
}

wxArrayString wxFileTranslationsLoaderEx::GetSearchFolders() {
  wxArrayString folders = AddedFolders();
  const wxStandardPaths& paths = wxStandardPaths::Get();
  AddOnce(folders, paths.GetResourcesDir());
  AddOnce(folders, paths.GetInstallPrefix() + "/share/locale");
  if (const char* lcPath = std::getenv("LC_PATH")) AddOnce(folders, wxString(lcPath));
  const wxString toolkitPrefix = wxGetInstallPrefix();
  if (!toolkitPrefix.empty()) AddOnce(folders, toolkitPrefix + "/share/locale");
  return folders;
}

wxArrayString wxFileTranslationsLoaderEx::GetAvailableTranslations(const wxString& domain) const {
  wxArrayString languages;
  const std::string fileName = Native(domain) + ".mo";
  for (const wxString& prefix : GetSearchFolders()) AddLanguagesIn(prefix, fileName, languages);
  return languages;
}

