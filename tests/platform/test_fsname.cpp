/*
 * Checks that a file name survives the way from native bytes to wide characters and back, even
 * when the bytes are not valid UTF-8, and that the buffer forms refuse a name that does not fit.
 */
#include <gtest/gtest.h>

#include "platform/fsname.h"

TEST(FsName, RoundTripsEveryByteString) {
  const std::string cases[] = {
      "plain.txt",
      "\xE9.txt",                // Latin-1 byte, not UTF-8
      "caf\xC3\xA9",             // valid UTF-8
      "\xC0\xAF",                // overlong '/'
      "\xED\xA0\x80",            // encoded surrogate
      "a\\b|c:d*e?f",            // ordinary characters on this host
      "\xF0\x9F\x98\x80 smile",  // four-byte sequence
      "\xE2\x82",                // truncated sequence
  };
  for (const std::string& bytes : cases) {
    std::wstring wide = pvx_name_from_native(bytes.c_str());
    EXPECT_EQ(pvx_name_to_native(wide.c_str()), bytes) << bytes;
    char buf[64];
    ASSERT_GE(pvx_name_to_native(wide.c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), bytes);
  }
}

TEST(FsName, InvalidBytesBecomeEscapes) {
  std::wstring w = pvx_name_from_native("\xE9.txt");
  ASSERT_EQ(w.size(), 5u);
  // The stray byte is carried as 0xDC00 + 0xE9, a lone low surrogate, which valid UTF-8 never
  // decodes to.
  EXPECT_EQ(static_cast<uint32_t>(w[0]), 0xDCE9u);
  EXPECT_EQ(w.substr(1), L".txt");
}

TEST(FsName, RefusesWhatDoesNotFit) {
  char small[4];
  // The terminator needs room too: four characters would take five bytes, while three fill the
  // buffer exactly.
  EXPECT_EQ(pvx_name_to_native(L"abcd", small, sizeof small), -1);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(pvx_name_to_native(L"abc", small, sizeof small), 3);
  wchar_t wsmall[3];
  EXPECT_EQ(pvx_name_from_native("abc", 3, wsmall, 3), -1);
  EXPECT_EQ(pvx_name_from_native("ab", 2, wsmall, 3), 2);
}
