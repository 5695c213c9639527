// The small text routines: digits, natural order, tokens, hashes, time
// texts and hex-dump lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "filesystem/vfs_path.h"

namespace {

// Checks the text routines with tables of inputs and expected results, several of them in both the
// char and the wide form. The routines either edit a string in place or fill a buffer of given
// size and return the length; where a test offers too small a buffer, the result must be 0 and an
// empty string, never a shortened text. sign() reduces a comparison to -1, 0 or 1, because only
// the sign of the natural comparison matters here.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(TextDigits, HexPairValue) {
  struct Case {
    const wchar_t* text;
    // At most two characters are read, the first as the high digit. One that is no digit counts as
    // 0 in its place, so "G1" gives 0x01, and a missing second digit does too, so "7" gives 0x70.
    unsigned value;
  } cases[] = {
      {L"4a", 0x4A},
      {L"FF", 0xFF},
      {L"0fz", 0x0F},
      {L"G1", 0x01},
      {L"7", 0x70},
      {L"", 0},
      // A wide digit is read as the character it is, not as its bytes.
      {L"\u0131"
       L"1",
       0x01},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, vfs_hex_pair_value(c.text)) << c.text;
}

TEST(TextDigits, AlphabetAndValue) {
  EXPECT_STREQ("01", vfs_digit_alphabet(2));
  EXPECT_STREQ("01234567", vfs_digit_alphabet(8));
  EXPECT_STREQ("0123456789", vfs_digit_alphabet(10));
  EXPECT_STREQ("0123456789ABCDEF", vfs_digit_alphabet(16));
  EXPECT_EQ(nullptr, vfs_digit_alphabet(3));

  struct Case {
    wchar_t c;
    int base;
    // Null selects the built-in alphabet of the base, and base 3 has none. With "XYZ" the value is
    // the position in that text, so Y is 1.
    const char* alphabet;
    int is_digit;
    unsigned value;
  } cases[] = {
      {L'f', 16, nullptr, 1, 15},
      {L'F', 16, nullptr, 1, 15},
      {L'7', 8, nullptr, 1, 7},
      {L'8', 8, nullptr, 0, 0},
      {L'1', 2, nullptr, 1, 1},
      {L'2', 2, nullptr, 0, 0},
      {L'g', 16, nullptr, 0, 0},
      {L'1', 3, nullptr, 0, 0},
      {L'Y', 3, "XYZ", 1, 1},
      {L'\0', 16, nullptr, 0, 0},
      // Above 255 nothing is a digit, whatever its low byte.
      {static_cast<wchar_t>(0x141), 16, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    // A start value that no case expects, so a digit reported without its value being written
    // would show.
    unsigned value = 99;
    EXPECT_EQ(c.is_digit, vfs_digit_value(c.c, c.base, c.alphabet, &value)) << int(c.c);
    if (c.is_digit) {
      EXPECT_EQ(c.value, value) << int(c.c);
    }
    // Only ASCII goes to the narrow form: 0x141 cut down to a char would become 0x41, the
    // hexadecimal digit A, and the two forms would rightly differ.
    if (c.c < 128) {
      unsigned narrow = 99;
      EXPECT_EQ(c.is_digit, vfs_digit_value(static_cast<char>(c.c), c.base, c.alphabet, &narrow));
      if (c.is_digit) {
        EXPECT_EQ(c.value, narrow);
      }
    }
  }
}

TEST(TextCompare, NaturalOrder) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int case_sensitive;
    // Digit runs compare by value, so file2 comes before file10 although '1' sorts before '2'.
    // Leading zeros don't count: a01 equals a1.
    int expected;
  } cases[] = {
      {L"file2", L"file10", 1, -1},
      {L"file10", L"file2", 1, 1},
      {L"file10b", L"file10a", 1, 1},
      {L"a01", L"a1", 1, 0},
      {L"abc", L"ABC", 0, 0},
      {L"abc", L"ABC", 1, 1},
      {L"a", L"ab", 0, -1},
      {L"2", L"a", 0, -1},
      // Runs longer than any integer still compare by value.
      {L"x99999999999999999999999", L"x100000000000000000000000", 1, -1},
      {L"x100000000000000000000001", L"x100000000000000000000000", 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, sign(vfs_natural_compare(c.a, c.b, c.case_sensitive)))
        << c.a << " vs " << c.b;
}

TEST(TextCompare, StringIndex) {
  const wchar_t* names[] = {L"zip", L"Tar", L"tar"};
  // Ignoring case, the first match is "Tar" at 1; with case it is "tar" at 2. Only whole names
  // match, and the count limits the search, so with 1 just "zip" is looked at.
  EXPECT_EQ(1, vfs_string_index(L"tar", names, 3, 0));
  EXPECT_EQ(2, vfs_string_index(L"tar", names, 3, 1));
  EXPECT_EQ(-1, vfs_string_index(L"ta", names, 3, 0));
  EXPECT_EQ(-1, vfs_string_index(L"tar", names, 1, 0));
}

TEST(TextEdit, ReplaceUnquoteTrim) {
  char n[] = "a\\b\\c";
  vfs_replace_char(n, '\\', '/');
  EXPECT_STREQ("a/b/c", n);
  wchar_t w[] = L"a|b|c";
  vfs_replace_char(w, L'|', L'\\');
  EXPECT_STREQ(L"a\\b\\c", w);

  struct Case {
    // A pair needs two characters: a single quote mark can't be both the opening and the closing
    // one, so it stays.
    const wchar_t* in;
    int changed;
    const wchar_t* out;
  } cases[] = {
      {L"\"a b\"", 1, L"a b"}, {L"\"\"", 1, L""},   {L"\"", 0, L"\""},
      {L"a\"", 0, L"a\""},     {L"\"a", 0, L"\"a"}, {L"", 0, L""},
  };
  for (const auto& c : cases) {
    wchar_t buf[16];
    std::wcscpy(buf, c.in);
    EXPECT_EQ(c.changed, vfs_unquote(buf)) << c.in;
    EXPECT_STREQ(c.out, buf) << c.in;
  }
  char q[] = "\"x\"";
  EXPECT_EQ(1, vfs_unquote(q));
  EXPECT_STREQ("x", q);

  char t[] = "abc \t \t";
  // Returns the length left after trimming; a text made up only of trimmed characters ends up
  // empty with length 0.
  EXPECT_EQ(3u, vfs_str_rtrim_chars(t, " \t"));
  EXPECT_STREQ("abc", t);
  wchar_t tw[] = L"name...";
  EXPECT_EQ(4u, vfs_wcs_rtrim_chars(tw, L"."));
  EXPECT_STREQ(L"name", tw);
  wchar_t all[] = L"   ";
  EXPECT_EQ(0u, vfs_wcs_rtrim_chars(all, L" "));
}

TEST(TextEdit, DotControls) {
  unsigned char bytes[] = {'a', 0x1F, 0x80, 0xFF, 0x7F, 'z', 0};
  // Bytes below 0x20 and from 0x80 up become dots, while 0x7F stays. The length is given, so no
  // terminator is needed.
  vfs_dot_controls(bytes, 6);
  EXPECT_EQ(0, std::memcmp(bytes, "a...\x7Fz", 6));
  unsigned char text[] = "x\ty\r\n";
  // A length of -1 means up to the terminating zero.
  vfs_dot_controls(text, -1);
  EXPECT_STREQ("x.y..", reinterpret_cast<char*>(text));
}

TEST(TextSearch, FindLastOf) {
  const char* p = "a/b\\c/d";
  // The set's characters in order: the first that occurs wins, at its last place.
  EXPECT_EQ(p + 3, vfs_find_last_of(p, "\\/"));
  // The slash comes first in this set, so its last place, 5, is returned. With the backslash first
  // the answer is 3, although a slash lies further right.
  EXPECT_EQ(p + 5, vfs_find_last_of(p, "/\\"));
  EXPECT_EQ(nullptr, vfs_find_last_of(p, "xy"));
  const wchar_t* w = L"a/b\\c/d";
  EXPECT_EQ(w + 3, wcs_find_any(w, L"\\/"));
  EXPECT_EQ(nullptr, wcs_find_any(w, L""));
}

TEST(TextTokens, Table) {
  struct Case {
    const wchar_t* text;
    // Counted from 0, with empty tokens included: in "a,,b" token 1 is empty and token 2 is "b".
    // An index past the end also gives an empty text, so the result alone can't tell the two
    // apart.
    int n;
    const wchar_t* delimiters;
    const wchar_t* token;
  } cases[] = {
      {L"a,b;c", 0, L",;", L"a"}, {L"a,b;c", 1, L",;", L"b"}, {L"a,b;c", 2, L",;", L"c"},
      {L"a,b;c", 3, L",;", L""},  {L"a,,b", 1, L",", L""},    {L"a,,b", 2, L",", L"b"},
      {L"", 0, L",", L""},        {L"abc", 0, L",", L"abc"},
  };
  for (const auto& c : cases) {
    wchar_t out[16] = L"junk";
    EXPECT_EQ(std::wcslen(c.token), vfs_token(out, 16, c.text, c.n, c.delimiters));
    EXPECT_STREQ(c.token, out) << c.text << " #" << c.n;
  }
  char n[8];
  EXPECT_EQ(2u, vfs_token(n, sizeof n, "x y\tzz", 2, " \t"));
  EXPECT_STREQ("zz", n);

  wchar_t out[8];
  EXPECT_EQ(4u, vfs_bar_token(1, out, 8, L"Name|Size|Date"));
  EXPECT_STREQ(L"Size", out);
  // A token that does not fit is refused, not cut.
  wchar_t small[4] = L"x";
  // "Name" needs five elements with its terminator, and the buffer has four.
  EXPECT_EQ(0u, vfs_bar_token(0, small, 4, L"Name|Size"));
  EXPECT_STREQ(L"", small);
}

TEST(TextHash, NameHash) {
  EXPECT_EQ(5381u, vfs_hash_name(L"", 1));
  EXPECT_EQ(5381u * 33u + 'a', vfs_hash_name(L"a", 1));
  // Each step is hash * 33 + character, from 5381: 'a' gives 177670, 'b' gives 5863208 and 'c'
  // gives 193485963.
  EXPECT_EQ(193485963u, vfs_hash_name(L"abc", 1));
  // Ignoring case means hashing the capitals, so the result equals the case-sensitive hash of
  // "ABC".
  EXPECT_EQ(vfs_hash_name(L"ABC", 1), vfs_hash_name(L"abc", 0));
  EXPECT_NE(vfs_hash_name(L"ABC", 1), vfs_hash_name(L"abc", 1));
  // 32-bit wrap-around and characters above 255 taken whole.
  EXPECT_NE(vfs_hash_name(L"a\u4E41", 1), vfs_hash_name(L"a\u4F41", 1));
  uint32_t h = 5381;
  for (wchar_t c : std::wstring(L"a long name that wraps around")) h = h * 33u + uint32_t(c);
  EXPECT_EQ(h, vfs_hash_name(L"a long name that wraps around", 1));
}

TEST(TextMemory, FreeStringArray) {
  // calloc leaves the third element null, and this marks the end of the array.
  auto** array = static_cast<wchar_t**>(std::calloc(3, sizeof(wchar_t*)));
  array[0] = static_cast<wchar_t*>(std::malloc(4 * sizeof(wchar_t)));
  array[1] = static_cast<wchar_t*>(std::malloc(4 * sizeof(wchar_t)));
  vfs_free_string_array(&array);  // the leak checker sees anything left
  EXPECT_EQ(nullptr, array);
  // The first call set the pointer to null, so a second one does nothing; a null argument is
  // accepted as well.
  vfs_free_string_array(&array);
  vfs_free_string_array(nullptr);
}

TEST(TextHex, Byte) {
  wchar_t out[4];
  // The last two arguments ask for capitals and a blank after the digits. That makes three
  // characters and a terminator, which just fill four elements; a size of 3 is refused below.
  EXPECT_EQ(3u, vfs_hex_byte(out, 4, 0xAB, 1, 1));
  EXPECT_STREQ(L"AB ", out);
  EXPECT_EQ(2u, vfs_hex_byte(out, 4, 0x0C, 0, 0));
  EXPECT_STREQ(L"0c", out);
  EXPECT_EQ(0u, vfs_hex_byte(out, 3, 0xAB, 1, 1));
  EXPECT_STREQ(L"", out);
}

TEST(TextHex, DumpLine) {
  const unsigned char data[] = {'A', 'B', '%', 0x01, 0x80, 'x', 'y', 'z'};
  // Half a line: the rest of the positions are blanks, the text part stops
  // with the data, '%' is doubled.
  std::string expected = std::string("00000010  41 42 25 01  ") + std::string(12, ' ') + " AB%%.";
  char out[128];
  // Four of eight positions have data. The missing ones take 3 blanks each, 12 in all, so the text
  // column starts where it does on a full line.
  size_t n = vfs_hex_dump_line(out, sizeof out, 0x10, data, 4, 8, 1, "%", 1);
  EXPECT_EQ(expected, out);
  EXPECT_EQ(expected.size(), n);

  wchar_t wout[128];
  // The offset has at least eight digits and grows when it needs more, here to nine. Both halves
  // are full, so the extra blank between groups of four appears in the text column too.
  vfs_hex_dump_line(wout, 128, 0x123456789ull, data, 8, 8, 1, L"", 0);
  EXPECT_STREQ(L"123456789  41 42 25 01  80 78 79 7A  AB%. .xyz", wout);

  // Without the text column the two missing positions are still filled, with 2 * 3 = 6 blanks.
  vfs_hex_dump_line(out, sizeof out, 0, data, 2, 4, 0, nullptr, 0);
  EXPECT_STREQ(
      "00000000  41 42  "
      "      ",
      out);

  // A line that does not fit is refused.
  char small[20] = "junk";
  EXPECT_EQ(0u, vfs_hex_dump_line(small, sizeof small, 0, data, 8, 8, 1, "", 0));
  EXPECT_STREQ("", small);
}

TEST(TextTime, Format) {
  struct tm t {};
  // Years count from 1900 and months from 0, so 124 and 2 mean March 2024.
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 12;
  t.tm_min = 34;
  t.tm_sec = 56;
  // Sunday. The weekday is printed from this field and not worked out from the date, so it has to
  // be set to match.
  t.tm_wday = 0;
  wchar_t out[64];
  EXPECT_EQ(8u, vfs_format_time(&t, out, 64, 1, 1, L"%H:%M:%S"));
  EXPECT_STREQ(L"12:34:56", out);
  // With 0 here the seconds are left out together with the colon before them, also inside a longer
  // format and in the default one.
  EXPECT_EQ(5u, vfs_format_time(&t, out, 64, 0, 1, L"%H:%M:%S"));
  EXPECT_STREQ(L"12:34", out);
  EXPECT_EQ(16u, vfs_format_time(&t, out, 64, 0, 1, L"%d.%m.%Y %H:%M:%S"));
  EXPECT_STREQ(L"03.03.2024 12:34", out);
  // "%c" by default (the C locale of the test).
  size_t n = vfs_format_time(&t, out, 64, 0, 1, nullptr);
  EXPECT_STREQ(L"Sun Mar  3 12:34 2024", out);
  EXPECT_EQ(std::wcslen(out), n);
  // Eight characters don't fit into four elements, so nothing is kept.
  EXPECT_EQ(0u, vfs_format_time(&t, out, 4, 1, 1, L"%H:%M:%S"));
  EXPECT_STREQ(L"", out);
}

}  // namespace
