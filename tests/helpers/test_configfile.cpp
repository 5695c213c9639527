/*
 * Checks, against real files in temporary folders, how settings are located, stored and read back:
 * ini files, lettered lists, combo box histories, colours, and the languages found in catalogue
 * folders. A shared fixture points XDG_CONFIG_HOME to a private folder, and the tests that need a
 * store build their own in a TempDir. Values written by a helper are compared as raw keys as well
 * as read back, so the stored layout is pinned along with the round trip. The catalogue test
 * compiles its input with msgfmt, so that tool must be installed.
 */
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <stdlib.h>
#include <sys/stat.h>

#include "filesystem/fs_test_util.h"
#include "helpers/colourconfig.h"
#include "helpers/configfile.h"
#include "helpers/stdpaths.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// The member is built before the constructor body runs, so its path is usable there. The
// redirected folder lasts as long as this object.
struct Home {
  TempDir root;
  Home() {
    mkdir((root.path() + "/config").c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (root.path() + "/config").c_str(), 1);
  }
};
PVX_TEST_FIXTURE(Home, g_home);

// Writes domain.po and compiles it into the language's folder: "de" and "pvxinfo" give
// de/pvxinfo.mo. The header must already be in PO syntax, quoted lines each ending in a line
// break, because it is pasted in as it is. A failed assertion here leaves only this function; the
// calling test goes on.
void MakeCatalog(const TempDir& t, const std::string& lang, const std::string& domain,
                 const std::string& header) {
  // The result is ignored on purpose of use: a second domain for the same language finds the
  // folder already there.
  mkdir(t.file(lang).c_str(), 0700);
  const std::string po = t.file(domain + ".po");
  write_file(
      po,
      "msgid \"\"\nmsgstr \"\"\n" + header +
          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n");
  const std::string cmd = "msgfmt -o '" + t.file(lang + "/" + domain + ".mo") + "' '" + po + "'";
  ASSERT_EQ(pvx_test::system_bounded(cmd.c_str()), 0);
}

}  // namespace

TEST(ConfigFile, FileNamesAndFileConfig) {
  // 0 asks for the file in the user's configuration folder and 1 for the one beside the program;
  // another number, here 2, gives a name that is not valid.
  const wxFileName user = GetConfigFileName(0);
  EXPECT_EQ(user.GetFullPath(),
            wxString::FromUTF8(g_home->root.path()) + "/config/plenavox/plenavox.ini");
  const wxFileName beside = GetConfigFileName(1);
  EXPECT_EQ(beside.GetFullName(), "plenavox.ini");
  EXPECT_EQ(beside.GetPath(), GetFolderPath(GetStandardFolder(STD_FOLDER_PROGRAM, false)));
  EXPECT_FALSE(GetConfigFileName(2).IsOk());

  TempDir t;
  const wxFileName file(t.wfile("settings.ini"));
  {
    std::unique_ptr<wxFileConfig> config(CreateFileConfig(file));
    config->Write("/Group/Name", wxString::FromUTF8("Zo\xC3\xAB"));
    ASSERT_TRUE(config->Flush());
  }
  // The raw bytes matter here: the last letter of the name must be stored as UTF-8, C3 AB, and no
  // byte-order mark may stand before the group line.
  EXPECT_EQ(pvx_test::read_file(t.file("settings.ini")), "[Group]\nName=Zo\xC3\xAB\n");
  // A UTF-16 file with a byte-order mark reads as well.
  static const char utf16[] = "\xFF\xFE[\0G\0]\0\n\0k\0=\0v\0\n\0";
  // The length has to be passed, because a string built from the pointer alone would end at the
  // first zero byte, after "[". The 1 taken off is the literal's own terminator.
  write_file(t.file("utf16.ini"), std::string(utf16, sizeof utf16 - 1));
  std::unique_ptr<wxFileConfig> config(CreateFileConfig(wxFileName(t.wfile("utf16.ini"))));
  EXPECT_EQ(config->Read("/G/k", ""), "v");
}

// A hand-edited file is read as far as it makes sense: a line without a key
// is passed over without the toolkit's assertion (which fails this test, and
// stops the program's start with a dialog).
TEST(ConfigFile, LinesWithoutAKeyAreIgnored) {
  TempDir t;
  // One keyless line stands before a good key of its group and the other just before the next
  // group, so reading has to carry on in both places.
  write_file(t.file("hand.ini"), "[G]\n=x\na=1\n  = y\n[H]\nb=2\n");
  std::unique_ptr<wxFileConfig> config(CreateFileConfig(wxFileName(t.wfile("hand.ini"))));
  EXPECT_EQ(config->Read("/G/a", ""), "1");
  EXPECT_EQ(config->Read("/H/b", ""), "2");
}

TEST(ConfigFile, StoredListsAndComboHistory) {
  TempDir t;
  std::unique_ptr<wxFileConfig> config(CreateFileConfig(wxFileName(t.wfile("c.ini"))));
  wxArrayString list;
  list.Add("x");
  list.Add("y");
  ASSERT_TRUE(TransferStringList(config.get(), "Find", list, 0, true));
  // Separator 0 selects the lettered layout: MRUList gives the order of the letters, and each
  // letter is the key of one item, here a for "x" and b for "y".
  EXPECT_EQ(config->Read("/Find/MRUList", ""), "ab");
  wxArrayString back;
  ASSERT_TRUE(TransferStringList(config.get(), "Find", back, 0, false));
  EXPECT_EQ(back, list);

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
  wxComboBox* combo = new wxComboBox(frame, wxID_ANY);
  for (const char* s : {"a", "b", "", "c", "d", "e"}) combo->Append(s);
  combo->SetValue("d");
  ASSERT_TRUE(TransferComboRecentList(config.get(), "Ping", combo, true, 5));
  EXPECT_EQ(combo->GetString(0), "d");
  EXPECT_EQ(combo->GetString(4), "c");  // moved, not copied
  EXPECT_EQ(combo->GetValue(), "d");
  // The current text d goes in front, which gives d, a, b, c under the keys a to d. The empty
  // entry does not use up one of the four places, and e falls beyond the limit.
  EXPECT_EQ(config->Read("/Ping/MRUList", ""), "abcd");  // at most limit - 1
  EXPECT_EQ(config->Read("/Ping/a", ""), "d");
  EXPECT_EQ(config->Read("/Ping/d", ""), "c");  // the empty entry was dropped

  wxComboBox* other = new wxComboBox(frame, wxID_ANY);
  other->Append("old");
  // When nothing is stored, loading reports false and leaves the control's items as they were.
  EXPECT_FALSE(TransferComboRecentList(config.get(), "Missing", other, false, -1));
  EXPECT_EQ(other->GetCount(), 1u);
  // A limit of 3 loads two of the four stored entries, and they replace "old" instead of joining
  // it.
  ASSERT_TRUE(TransferComboRecentList(config.get(), "Ping", other, false, 3));
  ASSERT_EQ(other->GetCount(), 2u);
  EXPECT_EQ(other->GetString(1), "a");
  EXPECT_EQ(other->GetSelection(), 0);
  // The combo boxes are children of the frame and go with it.
  frame->Destroy();
}

TEST(ConfigFile, LanguagesFromCatalogueFolders) {
  int language = 0;
  ASSERT_TRUE(FindLanguageByCatalogName("de_DE", language));
  EXPECT_EQ(wxLocale::GetLanguageCanonicalName(language), "de_DE");
  // A bare language code in capitals is accepted too. Only the first two letters are compared, so
  // the test does not depend on which German variant is chosen.
  ASSERT_TRUE(FindLanguageByCatalogName("DE", language));
  EXPECT_EQ(wxLocale::GetLanguageCanonicalName(language).Left(2), "de");
  EXPECT_FALSE(FindLanguageByCatalogName("qq", language));

  TempDir empty;
  wxArrayString texts;
  wxArrayInt numbers;
  BuildLanguageChoices(wxFileName::DirName(empty.wpath()), texts, numbers);
  // The two arrays run in parallel: numbers[i] is the language described by texts[i]. The system
  // default comes first even for an empty folder.
  EXPECT_TRUE(texts[0].StartsWith("System default"));
  EXPECT_EQ(numbers[0], wxLANGUAGE_DEFAULT);
  // English is offered where its locale exists (the install step makes it);
  // a language the system cannot set is never offered.
  if (wxLocale::IsAvailable(wxLANGUAGE_ENGLISH_UK)) {
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1],
              wxLocale::GetLanguageInfo(wxLANGUAGE_ENGLISH_UK)->Description + " (en/en_GB)");
    EXPECT_EQ(numbers[1], wxLANGUAGE_ENGLISH_UK);
  } else {
    EXPECT_EQ(texts.size(), 1u);
  }

  TempDir folder;
  for (const char* d : {"de", "de_DE", "fr", "notalanguage"}) mkdir(folder.file(d).c_str(), 0700);
  // "it" would be a valid language name, so only the check for a folder keeps it out of the
  // results.
  write_file(folder.file("it"), "a file, not a folder");
  texts.clear();
  numbers.clear();
  BuildLanguageChoices(wxFileName::DirName(folder.wpath()), texts, numbers);
  // "de" and "de_DE" are two languages of the toolkit's database; each is
  // listed once.
  int german = 0;
  for (int n : numbers) german += wxLocale::GetLanguageCanonicalName(n).StartsWith("de");
  // Only an upper bound can be tested, since the German locales installed differ between systems.
  EXPECT_LE(german, 2);
  for (size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_TRUE(numbers[i] == wxLANGUAGE_DEFAULT || wxLocale::IsAvailable(numbers[i])) << texts[i];
    for (size_t j = i + 1; j < numbers.size(); ++j) EXPECT_NE(numbers[i], numbers[j]);
  }
  EXPECT_EQ(numbers.Index(wxLANGUAGE_FRENCH) != wxNOT_FOUND,
            wxLocale::IsAvailable(wxLANGUAGE_FRENCH));

  wxArrayInt installed;
  // This list does not depend on the locales the system has, so its size can be fixed at 4, unlike
  // the choices above.
  ASSERT_TRUE(ListCatalogLanguagesIn(folder.wpath(), installed));
  EXPECT_EQ(installed[0], wxLANGUAGE_ENGLISH);
  EXPECT_EQ(installed.size(), 4u);  // English, the two German entries, French
  wxArrayInt none;
  // A missing folder gives no entries at all, not even English.
  EXPECT_FALSE(ListCatalogLanguagesIn(folder.wfile("missing"), none));
  EXPECT_TRUE(none.empty());

  wxFileName program;
  ASSERT_TRUE(GetProgramFolder(program));
  EXPECT_TRUE(program.GetFullName().empty());
}

TEST(ConfigFile, CatalogInfo) {
  TempDir t;
  MakeCatalog(t, "de", "pvxinfo",
              "\"PO-Revision-Date: 2020-01-02 10:00+0100\\n\"\n"
              "\"Last-Translator: Ann <ann@example.org>\\n\"\n");
  MakeCatalog(t, "de", "pvxbare", "");
  wxTranslations* translations = new wxTranslations;
  // Set takes ownership of the object, so the test never deletes it; the Set(nullptr) at the end
  // releases it.
  wxTranslations::Set(translations);
  // The folder must be registered before AddCatalog, which searches the known prefixes for the
  // compiled file.
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(t.wpath());
  translations->SetLanguage("de");
  ASSERT_TRUE(translations->AddCatalog("pvxinfo"));
  ASSERT_TRUE(translations->AddCatalog("pvxbare"));

  wxString who = "unchanged", when = "unchanged", name;
  // A catalogue without the two header lines reports false and leaves the caller's text alone.
  EXPECT_FALSE(GetCatalogInfo(nullptr, "pvxbare", true, &who, &when, &name));
  EXPECT_EQ(who, "unchanged");
  ASSERT_TRUE(GetCatalogInfo(nullptr, "pvxinfo", true, &who, &when, &name));
  // The angle brackets around the mail address come back as parentheses.
  EXPECT_EQ(who, "Ann (ann@example.org)");
  EXPECT_EQ(when, "2020-01-02 10:00+0100");
  EXPECT_EQ(name, "de");
  wxTranslations::Set(nullptr);
}

TEST(ConfigFile, ColourValues) {
  TempDir t;
  std::unique_ptr<wxFileConfig> config(CreateFileConfig(wxFileName(t.wfile("c.ini"))));
  ASSERT_TRUE(WriteColourValue(config.get(), "Back", wxColour(1, 2, 3, 77)));
  // Red sits in the lowest byte: 1 + 512 + 196608 = 197121. Alpha has no place in the number, so
  // the 77 is lost and reading gives 255.
  EXPECT_EQ(config->ReadLong("Back", -1), 1 + 2 * 256 + 3 * 65536);
  wxColour colour(9, 9, 9);
  EXPECT_FALSE(ReadColourValue(config.get(), "Missing", colour));
  EXPECT_EQ(colour, wxColour(9, 9, 9));
  ASSERT_TRUE(ReadColourValue(config.get(), "Back", colour));
  EXPECT_EQ(colour, wxColour(1, 2, 3, 255));
}
