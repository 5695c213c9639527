// Stored passwords: the secret store, and the old scrambled settings.
#include "filesystem/sh_password.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"
#include "platform/secret_store.h"

namespace {

// The two limits go together: 255 UTF-16 units of two bytes each are 510 bytes.
const size_t kMaxUnits = 255;
const size_t kMaxBytes = 510;

// One table step of CRC-32 for a single byte, without the inversion of start and end value that a
// full checksum adds.
inline uint32_t crc_step(uint32_t crc, unsigned char c) {
  return static_cast<uint32_t>(get_crc_table()[(crc ^ c) & 0xFF]) ^ (crc >> 8);
}

// The order matters: key 1 takes the low byte of the key 0 just computed, and key 2 the top byte
// of the key 1 just computed.
void update_keys(sh_zip_keys* k, unsigned char c) {
  k->key[0] = crc_step(k->key[0], c);
  k->key[1] = (k->key[1] + (k->key[0] & 0xFF)) * 134775813u + 1;
  k->key[2] = crc_step(k->key[2], static_cast<unsigned char>(k->key[1] >> 24));
}

// Reads key 2 without advancing the state, so each call needs an update_keys before the next. The
// mask to 16 bits keeps the product within 32 bits.
unsigned char stream_byte(const sh_zip_keys* k) {
  unsigned temp = (k->key[2] | 2) & 0xFFFF;
  return static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
}

// Wide text <-> UTF-16LE bytes; wchar_t is 32 bits here.
std::vector<unsigned char> to_utf16le(const wchar_t* text, size_t max_units) {
  std::vector<unsigned char> out;
  for (const wchar_t* p = text; *p; ++p) {
    uint32_t c = static_cast<uint32_t>(*p);
    char16_t units[2];
    size_t n = 1;
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits give 0xD83D and its low ten bits 0xDE00,
      // stored as 3D D8 00 DE.
      units[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      n = 2;
    } else {
      units[0] = static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
    }
    // With 254 units held, a pair would make 256 and is dropped whole; the text ends there, even
    // if a shorter character follows.
    if (out.size() / 2 + n > max_units) break;  // never half a pair
    for (size_t i = 0; i < n; ++i) {
      out.push_back(static_cast<unsigned char>(units[i] & 0xFF));
      out.push_back(static_cast<unsigned char>(units[i] >> 8));
    }
  }
  return out;
}

// An odd byte at the end is ignored, and a surrogate without its partner is passed through as a
// character of its own.
std::wstring from_utf16le(const unsigned char* bytes, size_t count) {
  std::wstring out;
  for (size_t i = 0; i + 1 < count; i += 2) {
    uint16_t u = 0;
    vfs_get_u16le(bytes, count, i, &u);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < count) {
      uint16_t next = 0;
      vfs_get_u16le(bytes, count, i + 2, &next);
      if (next >= 0xDC00 && next < 0xE000) {
        // The reverse of the split above: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which
        // is U+1F600.
        out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00)));
        i += 2;
        continue;
      }
    }
    out.push_back(static_cast<wchar_t>(u));
  }
  return out;
}

std::string utf8(const wchar_t* text) { return text ? pvx_name_to_native(text) : std::string(); }

}  // namespace

// Each byte of the password is folded into the fixed start values, so a null or empty password
// leaves those values as they are.
void sh_zip_keys_init(sh_zip_keys* keys, const char* password) {
  keys->key[0] = 0x12345678u;
  keys->key[1] = 0x23456789u;
  keys->key[2] = 0x34567890u;
  for (const char* p = password ? password : ""; *p; ++p)
    update_keys(keys, static_cast<unsigned char>(*p));
}

// The state advances on the plain byte, so the update has to come before the byte is overwritten.
void sh_zip_encrypt(sh_zip_keys* keys, unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned char t = stream_byte(keys);
    update_keys(keys, bytes[i]);
    bytes[i] ^= t;
  }
}

// The mirror of encryption: the byte is deciphered first, because the keys must advance on the
// same plain byte that encryption used.
void sh_zip_decrypt(sh_zip_keys* keys, unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    bytes[i] ^= stream_byte(keys);
    update_keys(keys, bytes[i]);
  }
}

bool sh_scramble_password(const wchar_t* plain, const char* key, wchar_t* stored, size_t capacity) {
  if (!stored || capacity == 0) return false;
  stored[0] = 0;
  std::vector<unsigned char> bytes = to_utf16le(plain ? plain : L"", kMaxUnits);
  sh_zip_keys keys;
  sh_zip_keys_init(&keys, key);
  sh_zip_encrypt(&keys, bytes.data(), bytes.size());
  // An empty password is stored as an empty string and counts as success.
  if (bytes.empty()) return true;
  char* text = nullptr;
  long n = base64_encode(bytes.data(), bytes.size(), &text);
  if (n < 0) return false;
  // Strictly less, as the copy below runs through index n to take the terminator along.
  bool fits = static_cast<size_t>(n) < capacity;
  if (fits)
    for (long i = 0; i <= n; ++i) stored[i] = static_cast<unsigned char>(text[i]);
  std::free(text);
  return fits;
}

bool sh_unscramble_password(const wchar_t* stored, const char* key, wchar_t* plain, size_t capacity,
                            bool base64) {
  if (!plain || capacity == 0) return false;
  plain[0] = 0;
  if (!stored) return false;
  std::vector<unsigned char> bytes;
  if (base64) {
    std::string text;
    for (const wchar_t* p = stored; *p; ++p) {
      // Narrowing would keep only the low byte and turn 0x141 into a valid 'A'.
      if (*p > 0x7F) return false;  // outside the alphabet
      text.push_back(static_cast<char>(*p));
    }
    unsigned char* decoded = nullptr;
    long n = base64_decode(text.c_str(), &decoded);
    if (n < 0) return false;
    bytes.assign(decoded, decoded + n);
    std::free(decoded);
  } else {
    // A single digit left over at the end is ignored.
    for (const wchar_t* p = stored; p[0] && p[1]; p += 2) bytes.push_back(vfs_hex_pair_value(p));
  }
  if (bytes.size() > kMaxBytes) bytes.resize(kMaxBytes);
  sh_zip_keys keys;
  sh_zip_keys_init(&keys, key);
  sh_zip_decrypt(&keys, bytes.data(), bytes.size());
  std::wstring text = from_utf16le(bytes.data(), bytes.size());
  // A password too long for the buffer is cut to fit and still returns true.
  size_t n = text.size() < capacity ? text.size() : capacity - 1;
  std::wmemcpy(plain, text.c_str(), n);
  plain[n] = 0;
  // The plain copy is cleared before the buffer goes.
  if (!bytes.empty()) std::memset(bytes.data(), 0, bytes.size());
  return true;
}

// Storing, loading and forgetting all convert the account with utf8(), so they agree on the name
// it is filed under.
int sh_store_password(const wchar_t* account, const wchar_t* plain) {
  if (!account || !plain) return SH_PASSWORD_NOT_STORED;
  std::string name = utf8(account);
  int r = pvx_secret_store(name, "Plenavox: " + name, utf8(plain));
  return r == PVX_SECRET_OK ? SH_PASSWORD_STORED : SH_PASSWORD_NOT_STORED;
}

bool sh_load_password(const wchar_t* account, const wchar_t* stored_setting, const char* key,
                      wchar_t* plain, size_t capacity) {
  if (!plain || capacity == 0) return false;
  plain[0] = 0;
  std::string secret;
  if (account && pvx_secret_lookup(utf8(account), &secret) == PVX_SECRET_OK) {
    std::wstring text = pvx_name_from_native(secret.c_str());
    std::fill(secret.begin(), secret.end(), '\0');
    // A stored secret that does not fit is a failure: it is neither cut nor replaced by the old
    // setting, which is read only when the lookup itself fails.
    if (text.size() >= capacity) return false;
    std::wmemcpy(plain, text.c_str(), text.size() + 1);
    return true;
  }
  if (!stored_setting || !*stored_setting) return false;
  return sh_unscramble_password(stored_setting, key, plain, capacity, true);
}

bool sh_forget_password(const wchar_t* account) {
  return account && pvx_secret_clear(utf8(account)) == PVX_SECRET_OK;
}
