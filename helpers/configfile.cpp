/*
 * Names and opens the INI configuration, moves lists and combo box histories to and from it, and
 * picks the interface language. Language selection rests on FindLanguageByCatalogName, which maps
 * a catalogue folder's name to a toolkit language number. BuildLanguageChoices uses it to fill two
 * parallel arrays, and ChooseLanguage turns the index the user picks into a language before it
 * initialises the locale. GetCatalogInfo reads the global translations object, so it has something
 * to report once a locale has been set up. List storage itself is left to WriteStringList and
 * ReadStringList.
 */
#include "helpers/configfile.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <sys/stat.h>

#include "helpers/catalogueloader.h"
#include "helpers/configlist.h"
#include "helpers/fileconfigex.h"
#include "helpers/stdpaths.h"
#include "platform/fsname.h"

namespace {

// The fixed name stands in when there is no application object yet or it has no name, so file
// names and dialog titles built from it are not blank.
wxString AppName() {
  wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString();
  return name.empty() ? wxString("Plenavox") : name;
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// examined counts as none.
bool IsDir(const wxString& path) {
  struct stat st;
  return stat(pvx_name_to_native(path.wc_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The default and unknown values lie at or below wxLANGUAGE_UNKNOWN and are turned away here.
// Callers can loop over the whole range of numbers and need only test for null.
const wxLanguageInfo* LanguageInfo(int language) {
  if (language <= wxLANGUAGE_UNKNOWN || language >= wxLANGUAGE_USER_DEFINED) return nullptr;
  return wxLocale::GetLanguageInfo(language);
}

wxString Bracketed(wxString text) {
  text.Replace("<", "(");
  text.Replace(">", ")");
  return text;
}

}  // namespace

// An application called "Plenavox" gets plenavox/plenavox.ini under the user's configuration
// folder for kind 0. For kind 0 a name that already holds a dot is taken as complete and gets no
// ".ini"; kind 1 adds the extension regardless. When the standard folder is unknown the result is
// an empty wxFileName, which callers can test with IsOk.
wxFileName GetConfigFileName(int kind) {
  wxString name = AppName();
  switch (kind) {
    case 0: {
      if (name.Find('.') == wxNOT_FOUND) name += ".ini";
      wxFileName folder = GetStandardFolder(STD_FOLDER_USER_CONFIG, false);
      if (!folder.IsOk()) return wxFileName();
      folder.AppendDir(AppName().Lower());
      return wxFileName(folder.GetPath(), name.Lower());
    }
    case 1: {
      const wxFileName folder = GetStandardFolder(STD_FOLDER_PROGRAM, false);
      if (!folder.IsOk()) return wxFileName();
      return wxFileName(folder.GetPath(), name.Lower(), "ini");
    }
    default: return wxFileName();
  }
}

namespace {

// The toolkit's reader checks what a hand-edited file may well hold (a line
// "=x" without a key) with an assertion, which would stop the start with a
// dialog. Such a line names nothing that can be read: it is ignored.
void IgnoreSettingsFileAssertion(const wxString&, int, const wxString&, const wxString&,
                                 const wxString&) {}

// Swaps the process-wide assertion handler for the lifetime of the object and puts the former one
// back on destruction, also when the scope is left early.
class SettingsFileReading {
 public:
  SettingsFileReading() : previous_(wxSetAssertHandler(&IgnoreSettingsFileAssertion)) {}
  ~SettingsFileReading() { wxSetAssertHandler(previous_); }

 private:
  wxAssertHandler_t previous_;
};

}  // namespace

wxFileConfig* CreateFileConfig(const wxFileName& fileName, int umask) {
  // The file is parsed inside the constructor called below, so this guard has to exist before it
  // and lasts until the new object is ready to be returned.
  SettingsFileReading reading;
  if (fileName.IsOk() && !fileName.GetFullPath().empty())
    return new wxFileConfigEx(wxEmptyString, fileName.GetFullPath(), wxCONFIG_USE_LOCAL_FILE,
                              umask);
  // The user's file follows the XDG layout, as every other settings file.
  return new wxFileConfigEx(AppName(), GetConfigFileName(0).GetFullPath(),
                            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, umask);
}

// The match runs in one direction: the wanted name may be shorter than the canonical name, but not
// longer. "de" therefore yields the first language in numeric order whose canonical name starts
// with "de", while "de_AT" passes over the other German ones. When nothing matches, language keeps
// its value.
bool FindLanguageByCatalogName(const wxString& name, int& language) {
  if (name.empty()) return false;
  const wxString wanted = name.Lower();
  for (int n = wxLANGUAGE_UNKNOWN + 1; n < wxLANGUAGE_USER_DEFINED; ++n) {
    const wxLanguageInfo* info = LanguageInfo(n);
    if (!info) continue;
    const wxString canonical = info->CanonicalName.Lower();
    if (canonical == wanted || canonical.StartsWith(wanted)) {
      language = n;
      return true;
    }
  }
  return false;
}

// Both arrays are appended to in step, so index i of texts belongs to index i of languages; an
// entry added to just one of them would make the chooser return the wrong language. They are not
// cleared first, so the caller passes empty ones.
void BuildLanguageChoices(const wxFileName& catalogFolder, wxArrayString& texts,
                          wxArrayInt& languages) {
  const wxString folder = catalogFolder.IsOk() ? GetFolderPath(catalogFolder) : wxString();
  const wxLanguageInfo* system = LanguageInfo(wxLocale::GetSystemLanguage());
  texts.Add(system ? wxString::Format(_("System default %s"), "(" + system->Description + ")")
                   : wxString(_("System default")));
  languages.Add(wxLANGUAGE_DEFAULT);
  for (int n = wxLANGUAGE_UNKNOWN + 1; n < wxLANGUAGE_USER_DEFINED; ++n) {
    const wxLanguageInfo* info = LanguageInfo(n);
    if (!info || info->CanonicalName.empty()) continue;
    const wxString canonical = info->CanonicalName;
    const wxString shortName = canonical.Left(2);
    // A folder named by the first two letters stands for the language that
    // FindLanguageByCatalogName gives for it, so each language is listed once.
    bool listed =
        n == wxLANGUAGE_ENGLISH_UK || (!folder.empty() && IsDir(folder + "/" + canonical));
    if (!listed && !folder.empty() && IsDir(folder + "/" + shortName)) {
      int found = 0;
      listed = FindLanguageByCatalogName(shortName, found) && found == n;
    }
    // A language whose locale the system has not made cannot be set: offered,
    // it would only end in a warning.
    if (!listed || !wxLocale::IsAvailable(n)) continue;
    texts.Add(wxString::Format("%s (%s/%s)", info->Description, shortName, canonical));
    languages.Add(n);
  }
}

// The language is passed by value, so a caller learns the outcome from the locale and not from its
// argument.
bool ChooseLanguage(wxLocale& locale, const wxFileName& catalogFolder, int language, bool ask) {
  if (catalogFolder.IsOk() && !catalogFolder.GetFullPath().empty())
    wxFileTranslationsLoaderEx::AddCatalogFolder(GetFolderPath(catalogFolder));
  if (ask && language == wxLANGUAGE_DEFAULT) {
    wxArrayString texts;
    wxArrayInt languages;
    BuildLanguageChoices(catalogFolder, texts, languages);
    const int chosen = wxGetSingleChoiceIndex(_("Please choose language:"), AppName(), texts,
                                              nullptr, -1, -1, true, 200, 150);
    // Cancelling leaves the locale uninitialised by this call; the catalogue folder added above
    // stays on the lookup path.
    if (chosen < 0) return true;
    language = languages[chosen];
  }
  if (language == -1) language = wxLANGUAGE_DEFAULT;
  // The toolkit's own catalogue is added as the locale would add it, once
  // the locale's translations find catalogues through the faster loader.
  // A language the toolkit does not know ends the set-up before it names the
  // locale; nothing is added then, as before.
  locale.Init(language, 0);
  // Fetched after Init, which sets up the translations object the loader is attached to. The
  // loader must be in place before AddStdCatalog, since that call already searches for a
  // catalogue.
  wxTranslations* translations = wxTranslations::Get();
  if (!locale.GetName().empty() && translations) {
    translations->SetLoader(new wxFileTranslationsLoaderEx);
    translations->AddStdCatalog();
  }
  return true;
}

// Results are appended to the array. Folders such as "de" and "de_DE" can resolve to the same
// language, hence the Index test, and English is left out of the loop because it has already been
// put first.
bool ListCatalogLanguagesIn(const wxString& folder, wxArrayInt& languages) {
  wxDir dir;
  if (!IsDir(folder) || !dir.Open(folder)) return false;
  languages.Add(wxLANGUAGE_ENGLISH);
  wxString name;
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more;
       more = dir.GetNext(&name)) {
    int language = 0;
    if (FindLanguageByCatalogName(name, language) && language != wxLANGUAGE_ENGLISH &&
        languages.Index(language) == wxNOT_FOUND)
      languages.Add(language);
  }
  return true;
}

bool ListCatalogLanguages(wxArrayInt& languages) {
  wxFileName folder;
  if (!GetProgramFolder(folder)) return false;
  folder.AppendDir("locale");
  return ListCatalogLanguagesIn(GetFolderPath(folder), languages);
}

// On cancel the function returns false and language is left as it was.
bool ChooseLanguageFromList(const wxArrayInt& languages, int& language) {
  wxArrayString names;
  for (int n : languages) names.Add(wxLocale::GetLanguageName(n));
  const int chosen =
      wxGetSingleChoiceIndex("Language", AppName(), names, nullptr, -1, -1, true, 200, 150);
  if (chosen < 0) return false;
  language = languages[chosen];
  return true;
}

// One of the two headers is enough for success, so either output text may still come back empty.
// The fallback applies when both are missing and replaces both, so the values are not mixed from
// two catalogues. Output pointers may be null, and on failure none of them is written.
bool GetCatalogInfo(const wxLocale* locale, const wxString& catalogName, bool noFallback,
                    wxString* translator, wxString* revisionDate, wxString* languageName) {
  wxTranslations* translations = wxTranslations::Get();
  if (!translations) return false;
  wxString who = translations->GetHeaderValue("Last-Translator", catalogName);
  wxString when = translations->GetHeaderValue("Revision-Date", catalogName);
  if (who.empty() && when.empty() && !noFallback) {
    who = translations->GetHeaderValue("Last-Translator", "wxstd");
    when = translations->GetHeaderValue("Revision-Date", "wxstd");
  }
  if (who.empty() && when.empty()) return false;
  if (translator) *translator = Bracketed(who);
  if (revisionDate) *revisionDate = Bracketed(when);
  if (languageName) {
    *languageName = locale ? wxLocale::GetLanguageName(locale->GetLanguage())
                           : translations->GetBestTranslation(catalogName);
  }
  return true;
}

// DirName makes the whole path a directory, with no file part, so ListCatalogLanguages can append
// "locale" to it. fileName is overwritten even when the result is false.
bool GetProgramFolder(wxFileName& fileName) {
  const wxFileName exe = GetStandardFolder(STD_FOLDER_EXECUTABLE, false);
  fileName = wxFileName::DirName(exe.GetPath());
  return !exe.GetPath().empty();
}

bool TransferStringList(wxConfigBase* config, const wxString& path, wxArrayString& list,
                        wxChar separator, bool write) {
  return write ? WriteStringList(config, path, list, separator)
               : ReadStringList(config, path, list, separator);
}

namespace {

// Drops empty entries and keeps at most limit - 1 (all for -1).
void TrimRecentList(wxArrayString& list, int limit) {
  // Empty entries go first so that they do not use up places under the limit. With a limit of 5,
  // seven remaining items lose their last three; limits 0 and 1 both empty the list.
  RemoveEmptyStrings(list);
  while (limit >= 0 && !list.empty() && static_cast<int>(list.size()) >= limit)
    list.RemoveAt(list.size() - 1);
}

}  // namespace

// Saving first moves the current text to the front of the combo box: with items a, b, c and the
// text "c" the order becomes c, a, b. The limit is applied to the stored copy, so the control may
// go on showing more items than are saved. Loading replaces the items and selects the most recent
// one.
bool TransferComboRecentList(wxConfigBase* config, const wxString& path, wxComboBox* combo,
                             bool save, int limit) {
  if (!combo) return false;
  wxArrayString list;
  if (save) {
    const wxString text = combo->GetValue();
    if (!text.empty()) {
      // The search is case-sensitive, so texts that differ only in case are separate entries.
      const int found = combo->FindString(text, true);
      if (found == wxNOT_FOUND) {
        combo->Insert(text, 0);
      } else if (found > 0) {
        combo->Delete(found);
        combo->Insert(text, 0);
        // Deleting the item can disturb the edit field, so the text saved beforehand is put back.
        combo->SetValue(text);
      }
    }
    list = combo->GetStrings();
    TrimRecentList(list, limit);
    return WriteStringList(config, path, list, 0);
  }
  if (!ReadStringList(config, path, list, 0)) return false;
  TrimRecentList(list, limit);
  combo->Set(list);
  if (!list.empty()) combo->SetSelection(0);
  return true;
}
