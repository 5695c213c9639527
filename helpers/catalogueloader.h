// Finding which languages have a translation catalogue of a domain, with the
// toolkit's choice and at a fraction of its cost.
//
// The toolkit asks its loader for the languages of a domain only to choose
// among the user's preferred languages; its own file loader builds two
// file-name objects for every language folder of every catalogue folder (the
// system's holds some two hundred languages), once per domain, and a start
// asks for three domains. This loader reads each folder's listing once per
// question and looks only into the folders of languages the choice can take
// (those sharing a language code with a preferred language or the system's),
// with one system call for each of the two places a language keeps its
// catalogue. The folders, their order, and those languages and their order
// are the toolkit's; loading a catalogue is left to it.
#pragma once

#include <wx/arrstr.h>
#include <wx/translation.h>

class wxFileTranslationsLoaderEx : public wxFileTranslationsLoader {
 public:
  // The languages with a catalogue "<domain>.mo" in their folder or in its
  // LC_MESSAGES folder, folder by folder in search order, each folder's
  // languages in the order its listing gives them: of the toolkit's list,
  // those whose name starts (without case) with the language code of one of
  // the user's preferred languages (wxUILocale::GetPreferredUILanguages) or
  // of the system's language.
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
