// Passwords the program keeps. New passwords go to the desktop's secret
// store; the scrambled form that settings used to hold (the traditional ZIP
// cipher keyed by a caller's key text, stored as Base64 or, older, as hex) is
// only read, so that settings written that way still work.
#pragma once

#include <cstddef>
#include <cstdint>

// The traditional PKWARE stream cipher of the ZIP application note.
struct sh_zip_keys {
  uint32_t key[3];
};
void sh_zip_keys_init(sh_zip_keys* keys, const char* password);
void sh_zip_encrypt(sh_zip_keys* keys, unsigned char* bytes, size_t count);
void sh_zip_decrypt(sh_zip_keys* keys, unsigned char* bytes, size_t count);

// The scrambled form: the password's UTF-16LE bytes (at most 255 units)
// enciphered and written as Base64. False when the text does not fit.
bool sh_scramble_password(const wchar_t* plain, const char* key, wchar_t* stored, size_t capacity);
// Reads either stored form (base64 true: Base64, else two hex digits per
// byte). A wrong key gives a wrong password; bad Base64 gives false.
bool sh_unscramble_password(const wchar_t* stored, const char* key, wchar_t* plain, size_t capacity,
                            bool base64);

// Results of sh_store_password.
enum { SH_PASSWORD_NOT_STORED = 0, SH_PASSWORD_STORED = 1 };
// Keeps the password in the secret store under the account. Where no secret
// store runs nothing is kept anywhere (the caller asks when it is needed).
int sh_store_password(const wchar_t* account, const wchar_t* plain);
// The password of the account: from the secret store, else read from the
// scrambled setting (may be null or empty) with the key. False when neither
// has one.
bool sh_load_password(const wchar_t* account, const wchar_t* stored_setting, const char* key,
                      wchar_t* plain, size_t capacity);
// Removes the account's password from the secret store.
bool sh_forget_password(const wchar_t* account);
