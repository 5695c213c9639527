// The hex viewer's dump lines.
#include <gtest/gtest.h>

#include "viewers/hexwindow.h"

TEST(HexDump, LinesHaveTheirColumns) {
  const unsigned char bytes[17] = {0x09, 0x41, 0x7F, 0x80, 0xFF, 'a', 'b', 'c', 'd',
                                   'e',  'f',  'g',  'h',  'i',  'j', 'k', 'l'};
  const wxString full = FormatHexDumpLine(0x10, bytes, 16, 8);
  EXPECT_EQ(full.length(), 77u);
  EXPECT_EQ(full,
            "00000010  09 41 7F 80 FF 61 62 63  64 65 66 67 68 69 6A 6B  "
            ".A...abc defghijk");
  // A short last line: blank fields, only the bytes that exist.
  const wxString one = FormatHexDumpLine(0x20, bytes + 16, 1, 8);
  EXPECT_EQ(one, wxString("00000020  6C") + wxString(' ', 3 * 15 + 2) + " l");
  EXPECT_EQ(one.length(), 61u);
  // Offsets past 4 GiB get more digits, so that no offset is cut.
  EXPECT_EQ(GetHexOffsetDigits(0xFFFFFFFFull), 8);
  EXPECT_EQ(GetHexOffsetDigits(0x100000000ull), 9);
  EXPECT_TRUE(FormatHexDumpLine(0x123456780ull, bytes, 1, 9).StartsWith("123456780  09"));
}
