// Sealed passwords over libsodium.
#include "filesystem/sh_sealed.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Derives a key from a password and salt with Argon2id at a bounded cost, then uses it to seal
// texts into Base64 and to open them again. A caller derives the key first; opening needs the same
// password, salt and cost that were used for sealing. The salt, key, seal and open functions each
// check that libsodium is initialised before using it, which is harmless to repeat because
// sodium_init returns 1 once it is done. Text results are assigned only on success, so a failed
// call leaves the caller's string as it was.
bool ready() { return sodium_init() >= 0; }

int decode(const std::string& text, std::vector<unsigned char>* bytes) {
  // Never an empty buffer: the decoder takes no null pointer, even for no text.
  bytes->assign(text.size() + 1, 0);
  // The buffer is larger than needed and is cut to the real length afterwards: "QUJD" gets 5 bytes
  // and keeps 3.
  size_t length = 0;
  // With no characters to ignore and no end pointer, a line break, a blank or trailing text makes
  // the whole decoding fail.
  if (sodium_base642bin(bytes->data(), bytes->size(), text.data(), text.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return -1;
  bytes->resize(length);
  return 0;
}

}  // namespace

sh_seal_cost sh_seal_default_cost() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

bool sh_seal_cost_valid(const sh_seal_cost& cost) {
  // Up to sixteen times the sensitive limits: more than any writer of ours
  // asks, bounded so that a settings file cannot hold the program for hours.
  return cost.ops >= crypto_pwhash_OPSLIMIT_MIN &&
         cost.ops <= 16 * crypto_pwhash_OPSLIMIT_SENSITIVE &&
         cost.memory >= crypto_pwhash_MEMLIMIT_MIN &&
         cost.memory <= crypto_pwhash_MEMLIMIT_SENSITIVE;
}

void sh_seal_new_salt(unsigned char salt[SH_SEAL_SALT_BYTES]) {
  static_assert(SH_SEAL_SALT_BYTES == crypto_pwhash_SALTBYTES, "salt size");
  // There is no return value to report failure with, so the program ends rather than let a caller
  // go on with an unfilled salt.
  if (!ready()) abort();
  randombytes_buf(salt, SH_SEAL_SALT_BYTES);
}

int sh_seal_derive_key(const std::string& password, const unsigned char salt[SH_SEAL_SALT_BYTES],
                       const sh_seal_cost& cost, unsigned char key[SH_SEAL_KEY_BYTES]) {
  static_assert(SH_SEAL_KEY_BYTES == crypto_secretbox_KEYBYTES, "key size");
  if (!ready() || !sh_seal_cost_valid(cost)) return -1;
  return crypto_pwhash(key, SH_SEAL_KEY_BYTES, password.data(), password.size(), salt, cost.ops,
                       cost.memory, crypto_pwhash_ALG_ARGON2ID13) == 0
             ? 0
             : -1;
}

int sh_seal_text(const unsigned char key[SH_SEAL_KEY_BYTES], const std::string& plain,
                 std::string* stored) {
  if (!ready()) return -1;
  // The layout is nonce (24 bytes), tag (16), then the enciphered text: 10 bytes of text make a
  // box of 50 and 68 Base64 characters.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 plain.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  if (crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                            reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                            nonce, key) != 0)
    return -1;
  *stored = sh_seal_base64(box.data(), box.size());
  return 0;
}

int sh_open_text(const unsigned char key[SH_SEAL_KEY_BYTES], const std::string& stored,
                 std::string* plain) {
  if (!ready()) return -1;
  std::vector<unsigned char> box;
  if (decode(stored, &box) != 0) return -1;
  // Without this test the subtraction below would wrap to a huge size. Exactly 40 bytes is valid
  // and opens to an empty text.
  if (box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return -1;
  const size_t length = box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
  std::vector<unsigned char> out(length + 1);
  if (crypto_secretbox_open_easy(out.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                 box.size() - crypto_secretbox_NONCEBYTES, box.data(), key) != 0)
    return -1;
  plain->assign(reinterpret_cast<const char*>(out.data()), length);
  // The working copy of the password is wiped before its memory returns to the heap.
  sodium_memzero(out.data(), out.size());
  return 0;
}

std::string sh_seal_base64(const unsigned char* bytes, size_t count) {
  std::string text(sodium_base64_ENCODED_LEN(count, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(&text[0], text.size(), bytes, count, sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts a terminating null: 3 bytes give 5, of which 4 are text.
  text.resize(text.size() - 1);  // the terminator
  return text;
}

int sh_seal_unbase64(const std::string& text, unsigned char* bytes, size_t count) {
  std::vector<unsigned char> decoded;
  // Any other length is refused before the caller's array is touched, so it is never partly
  // filled.
  if (decode(text, &decoded) != 0 || decoded.size() != count) return -1;
  std::copy(decoded.begin(), decoded.end(), bytes);
  return 0;
}
