/*
 * Makes and checks the key that the master password yields for the FTP sites. NewFtpSealKey
 * derives a key with a new salt and seals a fixed text with it; StoreFtpSealKey writes salt, cost
 * and sealed text to the configuration. ReadFtpSealKey later derives the key again from these and
 * proves it by opening the sealed text. FtpMasterPasswordFits also handles the other stored form,
 * a single scrambled entry.
 */
#include "core/ftpseal.h"

#include <sodium.h>
#include <wx/config.h>
#include <wx/tokenzr.h>

#include "filesystem/sh_password.h"

namespace {

// What the check text holds: any fixed text serves, since the box is
// authenticated and a wrong key cannot open it.
const char kCheckText[] = "Plenavox FTP sites";
const char kAlgorithm[] = "argon2id13";

std::string Utf8Bytes(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

wxString CostText(const sh_seal_cost& cost) {
  return wxString::Format("%s %llu %llu", kAlgorithm, cost.ops,
                          static_cast<unsigned long long>(cost.memory));
}

// Accepts exactly three words, as in "argon2id13 3 65536": algorithm, operations, memory. The
// numbers come from the configuration, so they must pass sh_seal_cost_valid before a derivation
// uses them.
bool ParseCost(const wxString& text, sh_seal_cost* cost) {
  wxStringTokenizer words(text, " ");
  if (words.GetNextToken() != kAlgorithm) return false;
  unsigned long long ops = 0, memory = 0;
  if (!words.GetNextToken().ToULongLong(&ops) || !words.GetNextToken().ToULongLong(&memory) ||
      words.HasMoreTokens())
    return false;
  cost->ops = ops;
  cost->memory = static_cast<size_t>(memory);
  return sh_seal_cost_valid(*cost);
}

}  // namespace

// sodium_memzero is used because a plain memset just before the object's end may be optimized
// away.
CFtpSealKey::~CFtpSealKey() { sodium_memzero(key, sizeof key); }

// The cost entry is not tested here; when it is missing, ParseCost fails on the empty text and so
// does ReadFtpSealKey.
bool HasFtpSealedForm(wxConfigBase* config) {
  return config && config->HasEntry("/FTP/KeySalt") && config->HasEntry("/FTP/Check");
}

// Sets valid only after the check text has opened; after a failure the key bytes may already be
// overwritten and must not be used. The three text fields are not filled, so StoreFtpSealKey needs
// a key from NewFtpSealKey.
bool ReadFtpSealKey(wxConfigBase* config, const wxString& master, CFtpSealKey* key) {
  key->valid = false;
  if (!HasFtpSealedForm(config) || master.empty()) return false;
  unsigned char salt[SH_SEAL_SALT_BYTES];
  sh_seal_cost cost;
  if (sh_seal_unbase64(Utf8Bytes(config->Read("/FTP/KeySalt", wxString())), salt, sizeof salt) !=
          0 ||
      !ParseCost(config->Read("/FTP/KeyCost", wxString()), &cost))
    return false;
  if (sh_seal_derive_key(Utf8Bytes(master), salt, cost, key->key) != 0) return false;
  std::string check;
  if (sh_open_text(key->key, Utf8Bytes(config->Read("/FTP/Check", wxString())), &check) != 0 ||
      check != kCheckText)
    return false;
  key->valid = true;
  return true;
}

bool NewFtpSealKey(const wxString& master, CFtpSealKey* key) {
  key->valid = false;
  if (master.empty()) return false;
  unsigned char salt[SH_SEAL_SALT_BYTES];
  // The new salt gives a different key even for the same password, so text sealed under an earlier
  // key does not open with this one.
  sh_seal_new_salt(salt);
  const sh_seal_cost cost = sh_seal_default_cost();
  std::string check;
  if (sh_seal_derive_key(Utf8Bytes(master), salt, cost, key->key) != 0 ||
      sh_seal_text(key->key, kCheckText, &check) != 0)
    return false;
  key->saltText = wxString::FromUTF8(sh_seal_base64(salt, sizeof salt).c_str());
  key->costText = CostText(cost);
  key->checkText = wxString::FromUTF8(check.c_str());
  key->valid = true;
  return true;
}

void StoreFtpSealKey(wxConfigBase* config, const CFtpSealKey& key) {
  config->Write("/FTP/KeySalt", key.saltText);
  config->Write("/FTP/KeyCost", key.costText);
  config->Write("/FTP/Check", key.checkText);
  config->DeleteEntry("/FTP/Password", false);
}

bool FtpMasterPasswordFits(wxConfigBase* config, const wxString& typed) {
  if (!config) return true;
  if (HasFtpSealedForm(config)) {
    CFtpSealKey key;
    return ReadFtpSealKey(config, typed, &key);
  }
  const wxString check = config->Read("/FTP/Password", wxString());
  // The entry holds the master password scrambled with itself, so the right password unscrambles
  // it to itself. An empty entry leaves nothing to compare, and whatever was typed fits.
  return check.empty() || UnscrambleFtpText(check, typed) == typed;
}

// Gives an empty string when unscrambling fails; the result has to fit the buffer of 1024
// characters.
wxString UnscrambleFtpText(const wxString& stored, const wxString& key) {
  wchar_t plain[1024] = {0};
  const wxScopedCharBuffer narrow = key.mb_str(wxConvUTF8);
  if (!sh_unscramble_password(stored.wc_str(), narrow.data(), plain, 1024, true)) return wxString();
  return wxString(plain);
}
