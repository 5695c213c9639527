// The message table: numbers, contexts, menu codes, "|" alternatives and
// translation through a "pvx" catalogue written by the test.
#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/translation.h>

#include "core/messages.h"
#include "filesystem/fs_test_util.h"
#include "helpers/stocktext.h"
#include "helpers/wx_test_app.h"

// Checks the message table first with its original texts, then through a German catalogue.
// GetMessageText finds a text by number, and GetStringToken picks one of its "|" alternatives.
// WriteMo builds the binary catalogue that the last test installs as the global wxTranslations,
// and that test removes it again so no other test sees German texts.
PVX_WX_TEST_APP();

namespace {

TEST(Messages, NumbersContextsAndMenuCodes) {
  struct Case {
    // With keep set, the "&" and the part after a tab stay: 73 gives "Colours:" without it and
    // "Colours:\t%d" with it. Numbers that have no text, such as 0 or 100000, give an empty
    // string.
    unsigned number;
    bool keep;
    const wchar_t* text;
  } cases[] = {
      {2, false, L"Left"},
      {2, true, L"&Left"},
      {68, false, L"Connect"},
      {12, true, L"&Drives"},
      {73, false, L"Colours:"},
      {73, true, L"Colours:\t%d"},
      {113, true, L"None|Read|Write|Read & Write"},
      {313, false, L"Bad character: \"%c\""},
      {135, false, L"All Files"},
      {350, false, L"Please choose extension"},
      {0, false, L""},
      {239, false, L""},
      {351, false, L""},
      {100000, true, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMessageText(c.number, c.keep), c.text) << c.number;
  // Tokens count from 0, so 1 is the second alternative.
  EXPECT_EQ(GetStringToken(GetMessageText(71), 1), "\"%s\" is a directory");
  // Context marks in braces are removed wherever they stand, not just at the start.
  EXPECT_EQ(TranslateText("{a}x{b}y"), "xy");
}

TEST(Messages, AlternativesKeepTheirPositions) {
  // Ten "|" give eleven positions; all but the first two are empty.
  wxArrayString parts = wxSplit(GetMessageText(24), '|', 0);
  ASSERT_EQ(parts.size(), 11u);
  EXPECT_EQ(parts[1], "Show or hide right panel");
  for (size_t i = 2; i < parts.size(); ++i) EXPECT_TRUE(parts[i].empty()) << i;
  EXPECT_EQ(GetStringToken(GetMessageText(19), 11), "Menu");
  EXPECT_EQ(GetStringToken(GetMessageText(237), 4), "hidden");
  // Escape character 0 turns off wxSplit's backslash handling; eight parts mean seven bars.
  EXPECT_EQ(wxSplit(GetMessageText(120), '|', 0).size(), 8u);
}

TEST(Messages, PlaceholderSignatures) {
  // Literal text is dropped and the specifiers are joined in order; "%cand" ends at its "c".
  EXPECT_EQ(GetPlaceholderSignature("%s in %d %s%cand %d %s"), "%s%d%s%c%d%s");
  // "%%" takes no argument and so is left out, while width and precision stay.
  EXPECT_EQ(GetPlaceholderSignature("100 %% done %5.2f"), "%5.2f");
  EXPECT_EQ(GetPlaceholderSignature("none"), "");
}

// A gettext catalogue: header, then the pairs sorted by original text.
void WriteMo(const std::string& path, std::vector<std::pair<std::string, std::string>> pairs) {
  // The entry with the empty original is the catalogue's header; its charset tells how the
  // translated bytes are decoded.
  pairs.insert(pairs.begin(), {"", "Content-Type: text/plain; charset=UTF-8\n"});
  std::sort(pairs.begin(), pairs.end());
  const uint32_t n = static_cast<uint32_t>(pairs.size());
  std::string head, originals, translations, data;
  // The texts follow a header of seven 4-byte words and two tables with 8 bytes per pair in each:
  // five entries start them at 28 + 80 = 108.
  uint32_t offset = 28 + n * 16;
  auto put = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<char*>(&v), 4); };
  put(head, 0x950412de);
  put(head, 0);
  put(head, n);
  put(head, 28);
  put(head, 28 + n * 8);
  // A hash table of size zero: the catalogue has none.
  put(head, 0);
  put(head, 28 + n * 16);
  for (auto& p : pairs) {
    put(originals, static_cast<uint32_t>(p.first.size()));
    // The offset is taken before the text is appended, and the length leaves out the closing zero
    // byte.
    put(originals, offset + static_cast<uint32_t>(data.size()));
    data += p.first + '\0';
  }
  for (auto& p : pairs) {
    put(translations, static_cast<uint32_t>(p.second.size()));
    // data already holds the originals, so these offsets continue after them.
    put(translations, offset + static_cast<uint32_t>(data.size()));
    data += p.second + '\0';
  }
  pvx_test::write_file(path, head + originals + translations + data);
}

TEST(Messages, TranslationsThroughTheCatalogue) {
  pvx_test::TempDir dir;
  wxFileName::Mkdir(dir.file("de/LC_MESSAGES"), 0700, wxPATH_MKDIR_FULL);
  // The keys must equal the table's whole originals, with "&", braces and bars, or the lookup
  // finds nothing.
  WriteMo(dir.file("de/LC_MESSAGES/pvx.mo"),
          {{"&Left", "&Links"},
           {"{quick}?|\"%s\" is a directory|file|<\"%s\" is empty>|<\"%s\" is locked>|\"%s\" "
            "is a disk volume",
            "{quick}?|\"%s\" ist ein Ordner|Datei|<\"%s\" ist leer>|<\"%s\" ist gesperrt>|\"%s\" "
            "ist ein Laufwerk"},
           {"Starting %s", "Starte %d"},
           {"{filter}All Files", "Alle Dateien \xC3\xBC"}});
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(dir.path());
  wxTranslations* translations = new wxTranslations;
  // Set takes ownership, so the pointer is never deleted here.
  wxTranslations::Set(translations);
  translations->SetLanguage("de");
  ASSERT_TRUE(translations->AddCatalog("pvx"));

  // The access key mark is stripped after translation, from "&Links".
  EXPECT_EQ(GetMessageText(2), "Links");
  EXPECT_EQ(GetMessageText(2, true), "&Links");
  EXPECT_EQ(GetStringToken(GetMessageText(71), 3), "<\"%s\" ist leer>");
  EXPECT_EQ(GetMessageText(135), wxString::FromUTF8("Alle Dateien \xC3\xBC"));
  // A translation whose placeholders differ keeps the original.
  EXPECT_EQ(GetMessageText(1), "Starting %s");
  EXPECT_EQ(GetMessageText(3), "Show or hide left panel");  // untranslated
  // Deletes the installed object, which ends the use of the catalogue.
  wxTranslations::Set(nullptr);
}

}  // namespace
