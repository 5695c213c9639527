// Stored passwords: the cipher checked against an archive made by Info-ZIP,
// the scrambled forms, and the secret store when none runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "filesystem/fs_test_util.h"
#include "filesystem/sh_checksum.h"
#include "filesystem/sh_password.h"
#include "support/file_environment.h"

using pvx_test::TempDir;

namespace {

// Checks password handling from three sides: the ZIP stream cipher against an archive made by the
// zip tool, the Base64 and hexadecimal scrambled forms against each other, and storing and loading
// with no secret service in reach. The fixture points HOME, the runtime folder and the session bus
// address into a temporary folder; the bus address names a socket that nothing here creates. The
// cipher's state lives in sh_zip_keys and moves on with the data, so the keys are set up again
// before each pass.
struct NoSecretService {
  TempDir dir;
  NoSecretService() {
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.path() + "/no-bus").c_str(), 1);
  }
};
PVX_TEST_FIXTURE(NoSecretService, g_env);

// Assembles the value low byte first: 50 4B 03 04 gives 0x04034b50. The casts to uint8_t matter
// because char may be signed, and a byte from 0x80 up would then spread ones into the higher bits.
uint32_t le32(const std::string& d, size_t at) {
  return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
         uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
}

}  // namespace

TEST(ShPassword, CipherOpensAnInfoZipArchive) {
  TempDir dir;
  pvx_test::write_file(dir.file("hello.txt"), "hello world\n");
  // -0 stores the file uncompressed, so the deciphered bytes are the text itself. The quotes keep
  // the blank inside the password.
  std::string command = "cd '" + dir.path() + "' && zip -q -0 -X -P 'pa ss' a.zip hello.txt";
  ASSERT_EQ(0, pvx_test::system_bounded(command.c_str()));
  std::string zip = pvx_test::read_file(dir.file("a.zip"));
  ASSERT_EQ(0x04034b50u, le32(zip, 0));
  unsigned flags = uint8_t(zip[6]) | uint8_t(zip[7]) << 8;
  ASSERT_TRUE(flags & 1);
  size_t name = uint8_t(zip[26]) | uint8_t(zip[27]) << 8;
  size_t extra = uint8_t(zip[28]) | uint8_t(zip[29]) << 8;
  // The local header has 30 fixed bytes, then the name and the extra field. With hello.txt and no
  // extra field the data starts at 30 + 9 + 0 = 39.
  size_t at = 30 + name + extra;
  // 12 bytes of encryption header, then the 12 bytes of "hello world\n".
  std::string data = zip.substr(at, 12 + 12);
  sh_zip_keys keys;
  sh_zip_keys_init(&keys, "pa ss");
  sh_zip_decrypt(&keys, reinterpret_cast<unsigned char*>(&data[0]), data.size());
  // The last byte of the encryption header repeats a known byte to verify the password. With flag
  // bit 3 the CRC is not yet in the local header, so it is the high byte of the file time;
  // otherwise it is the high byte of the CRC.
  unsigned char check = (flags & 8) ? uint8_t(zip[11]) : uint8_t(le32(zip, 14) >> 24);
  EXPECT_EQ(check, uint8_t(data[11]));
  EXPECT_EQ("hello world\n", data.substr(12));

  // Enciphering is the inverse.
  unsigned char bytes[] = "some bytes";
  sh_zip_keys_init(&keys, "k");
  // Ten bytes leave the terminating zero alone, which the string comparison below needs.
  sh_zip_encrypt(&keys, bytes, 10);
  sh_zip_keys_init(&keys, "k");
  sh_zip_decrypt(&keys, bytes, 10);
  EXPECT_STREQ("some bytes", reinterpret_cast<char*>(bytes));
}

TEST(ShPassword, ScrambledFormsRoundTrip) {
  std::wstring long_text(300, L'x');
  // The 255th character is the last one kept, so its distinct value shows a cut made one place
  // off.
  long_text[254] = L'y';
  struct Case {
    std::wstring plain;
    std::wstring back;
  } cases[] = {
      {L"", L""},
      {L"secret", L"secret"},
      {L"p\u00e4ss w\u20acrd \U0001F511", L"p\u00e4ss w\u20acrd \U0001F511"},
      {long_text, long_text.substr(0, 255)},
  };
  for (const Case& c : cases) {
    wchar_t stored[1024], plain[512];
    ASSERT_TRUE(sh_scramble_password(c.plain.c_str(), "master", stored, 1024));
    // Base64 of two bytes per UTF-16 unit.
    unsigned char* raw = nullptr;
    std::string narrow(stored, stored + wcslen(stored));
    long n = base64_decode(narrow.c_str(), &raw);
    // wchar_t holds the key symbol in one element, but UTF-16 needs two units for it. The third
    // case has 11 characters and so 11 * 2 + 2 = 24 bytes.
    EXPECT_EQ(static_cast<long>(c.back.size() * 2 +
                                (c.back.find(L'\U0001F511') != std::wstring::npos ? 2 : 0)),
              n);
    ASSERT_TRUE(sh_unscramble_password(stored, "master", plain, 512, true));
    EXPECT_EQ(c.back, plain);
    // The old hexadecimal form of the same bytes reads alike, in either case.
    std::wstring hex;
    for (long i = 0; i < n; ++i) {
      wchar_t pair[3];
      swprintf(pair, 3, i % 2 ? L"%02X" : L"%02x", raw[i]);
      hex += pair;
    }
    std::free(raw);
    ASSERT_TRUE(sh_unscramble_password(hex.c_str(), "master", plain, 512, false));
    EXPECT_EQ(c.back, plain);
  }
  wchar_t stored[64], plain[64];
  ASSERT_TRUE(sh_scramble_password(L"secret", "master", stored, 64));
  EXPECT_EQ(std::wstring::npos, std::wstring(stored).find(L"secret"));
  // Another master password is not reported as an error: the call succeeds and gives different
  // text.
  ASSERT_TRUE(sh_unscramble_password(stored, "other", plain, 64, true));
  EXPECT_STRNE(L"secret", plain);
  EXPECT_FALSE(sh_unscramble_password(L"not*base64", "master", plain, 64, true));
  EXPECT_FALSE(sh_scramble_password(L"secret", "master", stored, 4));  // does not fit
}

TEST(ShPassword, WithoutASecretServiceNothingIsStored) {
  EXPECT_EQ(SH_PASSWORD_NOT_STORED, sh_store_password(L"ftp/site", L"secret"));
  wchar_t plain[64];
  EXPECT_FALSE(sh_load_password(L"ftp/site", nullptr, "master", plain, 64));
  // A setting written in the old way is still read.
  wchar_t stored[64];
  ASSERT_TRUE(sh_scramble_password(L"old one", "master", stored, 64));
  ASSERT_TRUE(sh_load_password(L"ftp/site", stored, "master", plain, 64));
  EXPECT_STREQ(L"old one", plain);
  EXPECT_FALSE(sh_forget_password(L"ftp/site"));
}
