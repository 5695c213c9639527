// Code pages of archives written on other systems: OEM and ANSI text to and
// from wide text, and the pages as settings.
#include <gtest/gtest.h>

#include <cstring>

#include "filesystem/vfs_codepage.h"

namespace {

// Restores the default code pages when a test changed them.
struct DefaultPages {
  ~DefaultPages() { vfs_set_code_pages(nullptr, nullptr); }
};

}  // namespace

TEST(CodePages, OemToAnsiConvertsAndCutsAtTheBufferSize) {
  struct Case {
    const char* oem;
    size_t n;
    const char* ansi;
    size_t result;
  } cases[] = {
      {"abc", 4, "abc", 3},   // exactly n - 1 characters: whole
      {"abcd", 4, "abc", 3},  // one more: cut and terminated
      {"\x81"
       "ber",
       16,
       "\xFC"
       "ber",
       4},  // CP437 u-umlaut -> CP1252
      {"Stra\xE1"
       "e",
       16,
       "Stra\xDF"
       "e",
       6},                        // CP437 sharp s
      {"\xC4\xC4", 16, "--", 2},  // box drawing: the closest character
      {"", 1, "", 0},
  };
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(oem_to_ansi(out, c.oem, c.n), c.result) << c.oem;
    EXPECT_STREQ(out, c.ansi) << c.oem;
  }
  char untouched = 'X';
  EXPECT_EQ(oem_to_ansi(&untouched, "abc", 0), 0u);
  EXPECT_EQ(untouched, 'X');
}

TEST(CodePages, OemAndWideBothWays) {
  wchar_t wide[8];
  EXPECT_EQ(oem_to_wide(wide,
                        "Gr\x81\xE1"
                        "e",
                        8),
            5u);
  EXPECT_STREQ(wide, L"Gr\u00FC\u00DFe");
  EXPECT_EQ(oem_to_wide(wide,
                        "Gr\x81\xE1"
                        "e",
                        3),
            2u);
  EXPECT_STREQ(wide, L"Gr");

  char oem[16];
  EXPECT_EQ(wide_to_oem(oem, L"Gr\u00FC\u00DFe", sizeof oem), 5u);
  EXPECT_STREQ(oem,
               "Gr\x81\xE1"
               "e");
  // Not in CP437: the closest text, as Windows' best fit does.
  EXPECT_EQ(wide_to_oem(oem, L"\u20AC1", sizeof oem), 4u);
  EXPECT_STREQ(oem, "EUR1");
  size_t cut = wide_to_oem(oem, L"\u20AC1", 3);  // at most n - 1, terminated
  EXPECT_LE(cut, 2u);
  EXPECT_EQ(std::strlen(oem), cut);
}

TEST(CodePages, TheCodePagesAreSettings) {
  DefaultPages restore;
  wchar_t wide[4];
  oem_to_wide(wide, "\x9B", 4);
  EXPECT_STREQ(wide, L"\u00A2");  // CP437: cent sign
  vfs_set_code_pages("CP850", "CP1252");
  oem_to_wide(wide, "\x9B", 4);
  EXPECT_STREQ(wide, L"\u00F8");  // CP850: o with stroke
  char ansi[4];
  vfs_set_code_pages("CP866", "CP1251");
  oem_to_ansi(ansi, "\x80", sizeof ansi);  // Cyrillic A in both pages
  EXPECT_STREQ(ansi, "\xC0");
  // An unknown code page: ASCII passes, the rest becomes '?'.
  vfs_set_code_pages("NO-SUCH-PAGE", "NOR-THIS");
  oem_to_wide(wide, "a\x81", 4);
  EXPECT_STREQ(wide, L"a?");
  char back[4];
  wide_to_oem(back, L"a\u00FC", 4);
  EXPECT_STREQ(back, "a?");
}
