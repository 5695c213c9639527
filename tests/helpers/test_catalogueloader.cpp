#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "helpers/catalogueloader.h"
#include "helpers/configfile.h"
#include "helpers/stdpaths.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

void MakeFolders(const std::string& path) {
  ASSERT_EQ(pvx_test::system_bounded(("mkdir -p '" + path + "'").c_str()), 0);
}

// A catalogue translating "Hello" into the given text.
void WriteCatalogue(const std::string& path, const std::string& hello) {
  const std::string po = path + ".po";
  write_file(po,
             "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
             "msgid \"Hello\"\nmsgstr \"" +
                 hello + "\"\n");
  ASSERT_EQ(pvx_test::system_bounded(("msgfmt -o '" + path + "' '" + po + "'").c_str()), 0);
  unlink(po.c_str());
}

// The locale variables that name the user's languages, set for a scope
// (nullptr: unset) and put back after it.
class LanguageEnvironment {
 public:
  LanguageEnvironment(const char* language, const char* lcAll) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    Set("LANGUAGE", language);
    Set("LC_ALL", lcAll);
    unsetenv("LC_MESSAGES");
  }
  ~LanguageEnvironment() {
    for (size_t i = 0; i < saved_.size(); ++i)
      Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  LanguageEnvironment(const LanguageEnvironment&) = delete;
  LanguageEnvironment& operator=(const LanguageEnvironment&) = delete;

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES"};
  static void Set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::vector<std::optional<std::string>> saved_;
};

// The entries of a list whose language code (the name before any '_' or '@')
// is one of the given ones.
wxArrayString WithCodes(const wxArrayString& list, const std::vector<std::string>& codes) {
  wxArrayString out;
  for (const wxString& item : list) {
    const std::string code = item.BeforeFirst('_').BeforeFirst('@').Lower().ToStdString();
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) out.Add(item);
  }
  return out;
}

std::vector<std::string> Names(const wxArrayString& list) {
  std::vector<std::string> out;
  for (const wxString& item : list) out.push_back(item.ToStdString());
  return out;
}

std::vector<std::string> Sorted(const wxArrayString& list) {
  std::vector<std::string> out;
  for (const wxString& item : list) out.push_back(item.ToStdString());
  std::sort(out.begin(), out.end());
  return out;
}

// Two catalogue folders holding each way a language folder can look.
class CatalogueTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string a = first_.path(), b = second_.path();
    MakeFolders(a + "/de/LC_MESSAGES");
    WriteCatalogue(a + "/de/LC_MESSAGES/dom.mo", "Hallo");
    MakeFolders(a + "/fr");  // the catalogue right in the language folder
    WriteCatalogue(a + "/fr/dom.mo", "Bonjour");
    MakeFolders(a + "/pt_BR/LC_MESSAGES");  // a region variant
    WriteCatalogue(a + "/pt_BR/LC_MESSAGES/dom.mo", "Ola");
    MakeFolders(a + "/it/LC_MESSAGES");  // another domain's catalogue only
    WriteCatalogue(a + "/it/LC_MESSAGES/other.mo", "Ciao");
    MakeFolders(a + "/es");  // no LC_MESSAGES
    write_file(a + "/nl", "a plain file named like a language");
    MakeFolders(a + "/.hidden/LC_MESSAGES");
    WriteCatalogue(a + "/.hidden/LC_MESSAGES/dom.mo", "Hidden");
    MakeFolders(a + "/ko/LC_MESSAGES/dom.mo");  // a folder by the catalogue's name
    ASSERT_EQ(symlink((a + "/de").c_str(), (a + "/ja").c_str()), 0);  // a linked language folder
    MakeFolders(a + "/zh/LC_MESSAGES");
    ASSERT_EQ(symlink((a + "/fr/dom.mo").c_str(), (a + "/zh/LC_MESSAGES/dom.mo").c_str()), 0);
    MakeFolders(a + "/ru/LC_MESSAGES");
    ASSERT_EQ(symlink((a + "/gone.mo").c_str(), (a + "/ru/LC_MESSAGES/dom.mo").c_str()), 0);
    MakeFolders(a + "/sv/LC_MESSAGES");  // closed to the user
    WriteCatalogue(a + "/sv/LC_MESSAGES/dom.mo", "Hej");
    chmod((a + "/sv").c_str(), 0);
    // A later folder may offer a language again.
    MakeFolders(b + "/de/LC_MESSAGES");
    WriteCatalogue(b + "/de/LC_MESSAGES/dom.mo", "Servus");
    MakeFolders(b + "/closed");
    chmod((b + "/closed").c_str(), 0);

    wxFileTranslationsLoaderEx::AddCatalogFolder(wxString::FromUTF8(a));
    wxFileTranslationsLoaderEx::AddCatalogFolder(wxString::FromUTF8(a));  // once only
    wxFileTranslationsLoaderEx::AddCatalogFolder(wxString::FromUTF8(b + "/"));
    wxFileTranslationsLoaderEx::AddCatalogFolder(wxString::FromUTF8(b + "/missing"));
    wxFileTranslationsLoaderEx::AddCatalogFolder(wxString::FromUTF8(b + "/closed"));
  }
  void TearDown() override {
    chmod((first_.path() + "/sv").c_str(), 0700);
    chmod((second_.path() + "/closed").c_str(), 0700);
  }

  TempDir first_, second_;
};

TEST_F(CatalogueTree, ListsTheLanguagesTheToolkitFinds) {
  wxLogNull quiet;  // the toolkit complains about the closed folder
  // Every language of the tree is a preferred one, English is the system's.
  LanguageEnvironment env("de:fr:ja:pt_BR:it:es:nl:ko:zh:ru:sv", "en_US.UTF-8");
  const std::vector<std::string> codes = {"de", "fr", "ja", "pt", "it", "es",
                                          "nl", "ko", "zh", "ru", "sv", "en"};
  wxFileTranslationsLoader toolkit;
  wxFileTranslationsLoaderEx ours;
  for (const char* domain : {"dom", "other", "absent", "gtk30"}) {
    // Same languages in the same order: the first one found wins. The
    // system's folders hold many more languages, which are left out.
    EXPECT_EQ(Names(ours.GetAvailableTranslations(domain)),
              Names(WithCodes(toolkit.GetAvailableTranslations(domain), codes)))
        << domain;
  }
  const std::vector<std::string> expected =
      geteuid() == 0 ? std::vector<std::string>{"de", "de", "fr", "ja", "pt_BR", "sv", "zh"}
                     : std::vector<std::string>{"de", "de", "fr", "ja", "pt_BR", "zh"};
  EXPECT_EQ(Sorted(ours.GetAvailableTranslations("dom")), expected);
  EXPECT_EQ(Sorted(ours.GetAvailableTranslations("other")), std::vector<std::string>{"it"});

  const wxArrayString folders = wxFileTranslationsLoaderEx::GetSearchFolders();
  ASSERT_GE(folders.size(), 4u);
  EXPECT_EQ(folders[0], wxString::FromUTF8(first_.path()));
  EXPECT_EQ(folders[1], wxString::FromUTF8(second_.path() + "/"));
}

// With no language set, the toolkit chooses among the user's preferred
// languages from what the loader lists: a language ours leaves out must
// never be one the toolkit could take.
TEST_F(CatalogueTree, ChoosesAmongThePreferredLanguagesAsTheToolkitDoes) {
  wxLogNull quiet;
  struct Case {
    const char* language;  // LANGUAGE, the preferred languages in order
    const char* lcAll;
    const char* hello;  // the loaded catalogue's text; empty: none
  };
  const Case cases[] = {
      {"de_AT:fr", nullptr, "Hallo"},        // a region falls back to its language
      {"es:fr", nullptr, "Bonjour"},         // the first preferred with a catalogue
      {"pt_PT", nullptr, "Ola"},             // another region of the language
      {"PT_br", nullptr, "Ola"},             // case does not matter
      {"ko:ru:zh_TW", nullptr, "Bonjour"},   // a linked catalogue behind two without
      {"ja", nullptr, "Hallo"},              // a linked language folder
      {"sr@latin:nl:de", nullptr, "Hallo"},  // unknown here, a file, then a language
      {nullptr, "fr_FR.UTF-8", "Bonjour"},   // the system's language
      {nullptr, "it_IT.UTF-8", ""},          // another domain's only
      {nullptr, "C.UTF-8", ""},              // English: the program's own texts
      {"xx:yy", "zz_ZZ", ""},                // nothing the toolkit knows
  };
  for (const Case& c : cases) {
    LanguageEnvironment env(c.language, c.lcAll);
    const std::string label =
        std::string(c.language ? c.language : "-") + " / " + (c.lcAll ? c.lcAll : "-");
    wxTranslations toolkit, ours;
    ours.SetLoader(new wxFileTranslationsLoaderEx);
    EXPECT_EQ(ours.GetBestTranslation("dom", wxLANGUAGE_ENGLISH_US).ToStdString(),
              toolkit.GetBestTranslation("dom", wxLANGUAGE_ENGLISH_US).ToStdString())
        << label;
    EXPECT_EQ(ours.AddCatalog("dom", wxLANGUAGE_ENGLISH_US),
              toolkit.AddCatalog("dom", wxLANGUAGE_ENGLISH_US))
        << label;
    const wxString* text = ours.GetTranslatedString("Hello", "dom");
    const wxString* toolkitText = toolkit.GetTranslatedString("Hello", "dom");
    const std::string loaded = text ? text->utf8_string() : std::string();
    EXPECT_EQ(loaded, toolkitText ? toolkitText->utf8_string() : std::string()) << label;
    EXPECT_EQ(loaded, c.hello) << label;
  }
}

TEST_F(CatalogueTree, ChoosesAndLoadsTheCatalogueTheToolkitWould) {
  wxLogNull quiet;
  struct Case {
    const char* language;
    const char* hello;  // the loaded catalogue's text; empty: none chosen
  };
  const Case cases[] = {
      {"de", "Hallo"},     // the first folder's "de" before the second's
      {"de_AT", "Hallo"},  // a region falls back to its language
      {"pt_BR", "Ola"},    // the region's own catalogue
      {"pt", ""},          // a language does not take its region's catalogue
      {"fr", "Bonjour"},   // beside LC_MESSAGES
      {"zh", "Bonjour"},   // through a linked file
      {"es", ""},          // folder without a catalogue
      {"ru", ""},          // a link to nothing
      {"ko", ""},          // a folder is no catalogue
  };
  for (const Case& c : cases) {
    wxTranslations toolkit, ours;
    ours.SetLoader(new wxFileTranslationsLoaderEx);
    toolkit.SetLanguage(c.language);
    ours.SetLanguage(c.language);
    EXPECT_EQ(ours.GetBestTranslation("dom"), toolkit.GetBestTranslation("dom")) << c.language;
    const bool loaded = ours.AddCatalog("dom");
    EXPECT_EQ(loaded, toolkit.AddCatalog("dom")) << c.language;
    const wxString* text = ours.GetTranslatedString("Hello", "dom");
    EXPECT_EQ(text ? *text : wxString(), wxString(c.hello)) << c.language;
  }
}

// The program's language set-up still adds the toolkit's own catalogue and
// its catalogue folder is searched.
TEST_F(CatalogueTree, ChosenLanguageLoadsTheToolkitsCatalogue) {
  if (!wxLocale::IsAvailable(wxLANGUAGE_ENGLISH_UK)) GTEST_SKIP() << "no en_GB locale";
  TempDir program;
  MakeFolders(program.path() + "/en_GB/LC_MESSAGES");
  WriteCatalogue(program.path() + "/en_GB/LC_MESSAGES/wxstd-3.2.mo", "Hello there");
  WriteCatalogue(program.path() + "/en_GB/LC_MESSAGES/pvxlang.mo", "Good day");
  {
    wxLocale locale;
    ASSERT_TRUE(
        ChooseLanguage(locale, wxFileName::DirName(program.wpath()), wxLANGUAGE_ENGLISH_UK, false));
    wxTranslations* translations = wxTranslations::Get();
    ASSERT_TRUE(translations);
    EXPECT_TRUE(translations->IsLoaded("wxstd-3.2"));
    EXPECT_TRUE(locale.AddCatalog("pvxlang"));
    EXPECT_EQ(wxGetTranslation("Hello", "pvxlang"), "Good day");
    EXPECT_EQ(wxGetTranslation("Hello", "wxstd-3.2"), "Hello there");
  }
  const wxString folder = GetFolderPath(wxFileName::DirName(program.wpath()));
  EXPECT_NE(wxFileTranslationsLoaderEx::GetSearchFolders().Index(folder), wxNOT_FOUND);
}

}  // namespace
