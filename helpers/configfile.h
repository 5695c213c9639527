// The configuration file, stored lists and the choice of the interface
// language: naming and opening the INI file, moving string lists and combo
// box histories between controls and the store, and listing and choosing the
// translation catalogues installed with the program.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/filename.h>
#include <wx/string.h>

class wxComboBox;
class wxConfigBase;
class wxFileConfig;
class wxLocale;

// Kind 0: "<app>.ini" in the program's folder of $XDG_CONFIG_HOME; kind 1:
// "<app>.ini" (lower case) in the program's data folder; else empty.
wxFileName GetConfigFileName(int kind);
// A configuration over that one file (or, for an empty name, the toolkit's
// default files of the application), written only when its text changes;
// the file is created under umask (-1: the process's own). The caller owns it.
wxFileConfig* CreateFileConfig(const wxFileName& fileName, int umask = -1);

// The string list to (write) or from the store.
bool TransferStringList(wxConfigBase* config, const wxString& path, wxArrayString& list,
                        wxChar separator, bool write);
// A combo box's history, most recent first, at most limit - 1 entries
// (-1: no limit).
bool TransferComboRecentList(wxConfigBase* config, const wxString& path, wxComboBox* combo,
                             bool save, int limit);

// Adds the catalogue folder to the lookup path, asks the user when asked and
// language is 0, and initialises the locale. Always true.
bool ChooseLanguage(wxLocale& locale, const wxFileName& catalogFolder, int language, bool ask);
// The chooser's entries: the system default (0), then every language with a
// sub-folder in the catalogue folder and the built-in English (U.K.).
void BuildLanguageChoices(const wxFileName& catalogFolder, wxArrayString& texts,
                          wxArrayInt& languages);
// English first, then the language of each sub-folder of "locale" in the
// program folder; false when that folder cannot be read.
bool ListCatalogLanguages(wxArrayInt& languages);
bool ListCatalogLanguagesIn(const wxString& folder, wxArrayInt& languages);
// The first language whose canonical name equals or begins with the name,
// ignoring case.
bool FindLanguageByCatalogName(const wxString& name, int& language);
bool ChooseLanguageFromList(const wxArrayInt& languages, int& language);
// "Last-Translator" and "Revision-Date" of the loaded catalogue, with angle
// brackets turned into round ones; falls back to the toolkit's own catalogue
// unless noFallback. locale may be null (the languageName is then the
// translations' language).
bool GetCatalogInfo(const wxLocale* locale, const wxString& catalogName, bool noFallback,
                    wxString* translator, wxString* revisionDate, wxString* languageName);
// The running executable's folder.
bool GetProgramFolder(wxFileName& fileName);
