#include "helpers/catalogueloader.h"

#include <wx/stdpaths.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// Case is folded in ASCII only: the locale's folding (a Turkish "I") would
// make the comparison stricter than the toolkit's, never looser.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The lower-case language codes (a tag cut before its region, script,
// codeset or modifier) of the user's preferred languages and of the system's:
// the toolkit chooses a catalogue only among those languages, by the whole
// tag, by its code, or by another region of the same code.
std::vector<std::string> WantedLanguageCodes() {
  std::vector<std::string> codes;
  auto add = [&codes](const wxString& tag) {
    std::string code = Native(tag);
    code = code.substr(0, code.find_first_of("_-@."));
    std::transform(code.begin(), code.end(), code.begin(), AsciiLower);
    if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
      codes.push_back(code);
  };
  for (const wxString& tag : wxUILocale::GetPreferredUILanguages()) add(tag);
  add(wxUILocale::GetLanguageCanonicalName(wxUILocale::GetSystemLanguage()));
  return codes;
}

// Whether a language folder's name starts with one of the codes, compared as
// the toolkit does, without case. A name with other than ASCII letters there
// is taken as wanted: the toolkit's case folding of such letters is not ours
// to guess, and testing one more folder costs little.
bool IsWantedName(const char* name, const std::vector<std::string>& codes) {
  for (const std::string& code : codes) {
    size_t i = 0;
    for (; i < code.size() && name[i]; ++i) {
      if (static_cast<unsigned char>(name[i]) >= 0x80) return true;
      if (AsciiLower(name[i]) != code[i]) break;
    }
    if (i == code.size()) return true;
  }
  return false;
}

void AddLanguagesIn(const wxString& prefix, const std::string& fileName,
                    const std::vector<std::string>& codes, wxArrayString& languages) {
  if (prefix.empty()) return;
  DIR* dir = opendir(Native(prefix).c_str());
  if (!dir) return;
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    // Hidden names (and "." and "..") are no language, as in the toolkit's
    // listing; a language the choice cannot take is not looked into.
    if (entry->d_name[0] == '.' || !IsWantedName(entry->d_name, codes) ||
        !IsFolderEntry(fd, *entry))
      continue;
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
  const std::vector<std::string> codes = WantedLanguageCodes();
  for (const wxString& prefix : GetSearchFolders())
    AddLanguagesIn(prefix, fileName, codes, languages);
  return languages;
}
