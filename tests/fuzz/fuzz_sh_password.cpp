// Stored passwords come from the settings file, which anyone who can write it
// may change: the input is read as a sealed text (it must be refused unless
// it is a box of the key, and a sealed text opens to what was sealed) and as
// both scrambled forms of the earlier versions.
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "filesystem/sh_password.h"
#include "filesystem/sh_sealed.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  unsigned char key[SH_SEAL_KEY_BYTES];
  std::memset(key, 7, sizeof key);

  std::string plain;
  if (sh_open_text(key, input, &plain) == 0) FUZZ_CHECK(plain.size() + 40 <= input.size());
  std::string sealed, opened;
  FUZZ_CHECK(sh_seal_text(key, input, &sealed) == 0);
  FUZZ_CHECK(sh_open_text(key, sealed, &opened) == 0 && opened == input);
  unsigned char salt[SH_SEAL_SALT_BYTES];
  (void)sh_seal_unbase64(input, salt, sizeof salt);

  std::wstring wide;
  for (unsigned char c : input) wide.push_back(static_cast<wchar_t>(c));
  wchar_t out[64];
  for (bool base64 : {true, false})
    if (sh_unscramble_password(wide.c_str(), "fuzz key", out, 64, base64))
      FUZZ_CHECK(std::wcslen(out) < 64);
  return 0;
}
