// Finding which languages have a translation catalogue of a domain, with the
// toolkit's answer and at a fraction of its cost.
//
// The toolkit's file loader builds two file-name objects per language folder
// and asks for each separately, for every catalogue folder (the system's holds
// some two hundred languages) and once per domain; a start asks for four
// domains. This loader reads each folder's listing once per question and
// checks the two places a language keeps its catalogue with one system call
// each, relative to the open folder. The folders, their order, the languages
// listed and their order are the toolkit's; loading a catalogue is left to it.
#pragma once

#include <wx/arrstr.h>
#include <wx/translation.h>

class wxFileTranslationsLoaderEx : public wxFileTranslationsLoader {
 public:
  // The languages with a catalogue "<domain>.mo" in their folder or in its
  // LC_MESSAGES folder, folder by folder in search order, each folder's
  // languages in the order its listing gives them.
  wxArrayString GetAvailableTranslations(const wxString& domain) const override;

  // Adds a folder to the search, here and in the toolkit's own list: the
  // program's catalogue folders are added through this call, so that both
  // loaders search the same folders.
  static void AddCatalogFolder(const wxString& prefix);
  // The folders searched, in order: those added, then the toolkit's standard
  // places (the program's resources, the install prefix's catalogues, LC_PATH,
  // the toolkit's own prefix), each once.
  static wxArrayString GetSearchFolders();
};

