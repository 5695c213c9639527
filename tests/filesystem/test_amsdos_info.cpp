// Amsdos headers, CPC expansion ROM images and CP/M display names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filesystem/amsdos_info.h"

namespace {

// Builds a header whose length stands twice, in 16 bits at byte 24 and in 24 bits at byte 64: 1000
// is 0x3E8, stored as E8 03. The checksum is computed last because it covers the fields set before
// it.
std::vector<unsigned char> header(int type, unsigned length) {
  std::vector<unsigned char> h(128, 0);
  memcpy(&h[1], "PROGRAM BAS", 11);
  h[18] = static_cast<unsigned char>(type);
  h[24] = length & 0xFF, h[25] = (length >> 8) & 0xFF;
  h[64] = length & 0xFF, h[65] = (length >> 8) & 0xFF, h[66] = (length >> 16) & 0xFF;
  uint32_t sum = amsdos_checksum(h.data());
  h[67] = sum & 0xFF, h[68] = (sum >> 8) & 0xFF;
  return h;
}

TEST(AmsdosInfo, HeaderIsRecognisedByItsChecksumAndLength) {
  for (int type : {0, 1, 2}) EXPECT_EQ(type, amsdos_file_type(header(type, 1000).data(), 128));
  // Any change among the summed bytes breaks it.
  std::vector<unsigned char> h = header(2, 1000);
  // Bytes 0 to 66 are the summed ones; flipping the lowest bit shifts the sum by one, away from
  // the value stored at 67.
  for (int i = 0; i < 67; ++i) {
    std::vector<unsigned char> changed = h;
    changed[i] ^= 0x01;
    EXPECT_EQ(-1, amsdos_file_type(changed.data(), 128)) << "byte " << i;
  }
  // 65536 sets only byte 66 of the long length, which does not count as a length; 65537 also sets
  // byte 64 and passes.
  EXPECT_EQ(-1, amsdos_file_type(header(0, 65536).data(), 128)) << "low 16 bits 0";
  EXPECT_EQ(0, amsdos_file_type(header(0, 65537).data(), 128));
  EXPECT_EQ(-1, amsdos_file_type(h.data(), 127));
  EXPECT_EQ(-1, amsdos_file_type(nullptr, 128));
  // A block of zeros sums to its stored checksum of 0, and is no header.
  std::vector<unsigned char> zeros(128, 0);
  // One byte of 1 gives sum 1 and length 1. Bytes 24 and 25 stay zero, so acceptance rests on the
  // length at 64.
  zeros[64] = 1;
  zeros[67] = 1;
  EXPECT_EQ(0, amsdos_file_type(zeros.data(), 128));
  zeros[64] = 0;
  zeros[65] = 1;  // sum 1 over byte 65... moved out of the length's low byte
  zeros[67] = 1;
  EXPECT_EQ(0, amsdos_file_type(zeros.data(), 128));
  std::vector<unsigned char> nothing(128, 0);
  EXPECT_EQ(-1, amsdos_file_type(nothing.data(), 128));
  EXPECT_EQ(3u, byte_sum(reinterpret_cast<const unsigned char*>("\x01\x02"), 2));
}

// Each rejected image differs from an accepted one in a single property. The word at bytes 4 and 5
// is stored low byte first, and 0xC006 is the lowest value accepted here.
TEST(AmsdosInfo, ExpansionRomImages) {
  auto rom = [](unsigned char type, unsigned word) {
    std::vector<unsigned char> r(16384, 0);
    r[0] = type;
    r[4] = word & 0xFF, r[5] = word >> 8;
    return r;
  };
  EXPECT_EQ(1, cpc_rom_check(rom(0x01, 0xC006).data(), 16384));
  EXPECT_EQ(1, cpc_rom_check(rom(0x82, 0xFFFF).data(), 20000));
  EXPECT_EQ(0, cpc_rom_check(rom(0x01, 0xC005).data(), 16384));
  EXPECT_EQ(0, cpc_rom_check(rom(0x03, 0xC006).data(), 16384));
  EXPECT_EQ(0, cpc_rom_check(rom(0x41, 0xC006).data(), 16384));
  EXPECT_EQ(0, cpc_rom_check(rom(0x01, 0xC006).data(), 16383));
  // The firmware ROM's start is not an expansion ROM however the rest fits.
  std::vector<unsigned char> firmware = rom(0x01, 0xC006);
  firmware[1] = 0x89, firmware[2] = 0x7F, firmware[3] = 0xED;
  EXPECT_EQ(0, cpc_rom_check(firmware.data(), 16384));
}

// Sizes round up to whole K: 1500 bytes show as "2K". 1024000 bytes would be 1000K, which yields 0
// and an empty text.
TEST(AmsdosInfo, SizesInBlocksAndDisplayNames) {
  char text[16] = "untouched";
  EXPECT_EQ(2u, FormatBlocksK(1500, 1024, text, sizeof text));
  EXPECT_STREQ("2K", text);
  FormatBlocksK(1500, 1, text, sizeof text);
  EXPECT_STREQ("2K", text);
  EXPECT_EQ(0u, FormatBlocksK(1024000, 1, text, sizeof text));
  EXPECT_STREQ("", text);

  // Raw names are 11 bytes without a terminator, 8 for the name and 3 for the extension. Spaces
  // and zeros pad, the top bit is dropped (0xC1 becomes "A"), unsuitable characters turn into "_",
  // and a blank name becomes "_".
  struct Case {
    const char* raw;
    const char* shown;
  } names[] = {
      {"HELLO   TXT", "HELLO.TXT"},
      {"README     ", "README"},
      {"A\x01/?*\"  B\xC1\xD3", "A_____.BAS"},
      {"..      ...", "__.___"},
      {"           ", "_"},
      {"AB\0\0\0\0\0\0C\0\0", "AB.C"},
  };
  for (const Case& c : names) {
    char shown[16];
    cpm_display_name(reinterpret_cast<const unsigned char*>(c.raw), shown, sizeof shown);
    EXPECT_STREQ(c.shown, shown);
  }
}

}  // namespace
