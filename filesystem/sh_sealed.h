// Passwords sealed under a password: the key is derived from it with
// Argon2id and a salt (libsodium's crypto_pwhash), and each text is
// enciphered and authenticated with XSalsa20-Poly1305 under a random nonce
// (crypto_secretbox), so a wrong key or a changed text is refused, never
// read as some other password. Stored texts are Base64 of nonce and box.
#pragma once

#include <cstddef>
#include <string>

enum { SH_SEAL_KEY_BYTES = 32, SH_SEAL_SALT_BYTES = 16 };

struct sh_seal_cost {
  unsigned long long ops;  // passes over the memory
  size_t memory;           // bytes
};
// The cost new settings are written with: Argon2id's interactive limits.
sh_seal_cost sh_seal_default_cost();
// Whether a stored cost is one the deriver takes (a damaged or hostile
// settings file must not make it ask for terabytes).
bool sh_seal_cost_valid(const sh_seal_cost& cost);

// A new random salt.
void sh_seal_new_salt(unsigned char salt[SH_SEAL_SALT_BYTES]);
// The key of a password (UTF-8 bytes) and salt; 0, or -1 when the cost is
// refused or the memory could not be had.
int sh_seal_derive_key(const std::string& password, const unsigned char salt[SH_SEAL_SALT_BYTES],
                       const sh_seal_cost& cost, unsigned char key[SH_SEAL_KEY_BYTES]);

// Seals the bytes into Base64 text; 0 or -1.
int sh_seal_text(const unsigned char key[SH_SEAL_KEY_BYTES], const std::string& plain,
                 std::string* stored);
// Opens a sealed text; -1 when it is not Base64, too short, was sealed under
// another key or was changed.
int sh_open_text(const unsigned char key[SH_SEAL_KEY_BYTES], const std::string& stored,
                 std::string* plain);

// Base64 of bytes and back (-1 on bad text or a wrong length).
std::string sh_seal_base64(const unsigned char* bytes, size_t count);
int sh_seal_unbase64(const std::string& text, unsigned char* bytes, size_t count);
