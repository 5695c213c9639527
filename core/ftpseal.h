// The key that seals the FTP site list's passwords in the settings file
// where no desktop secret store runs. The group "FTP" holds the salt and
// the cost it was derived with ("KeySalt", "KeyCost") and a sealed check
// text ("Check") that only the right master password opens. The earlier
// form (the passwords scrambled with the traditional ZIP cipher, the master
// password scrambled under itself in "Password") is still read.
#pragma once

#include <wx/string.h>

#include "filesystem/sh_sealed.h"

class wxConfigBase;

struct CFtpSealKey {
  CFtpSealKey() = default;
  CFtpSealKey(const CFtpSealKey&) = delete;
  CFtpSealKey& operator=(const CFtpSealKey&) = delete;
  ~CFtpSealKey();
  unsigned char key[SH_SEAL_KEY_BYTES] = {0};
  bool valid = false;
  // A new key's texts for the group "FTP", until StoreFtpSealKey writes them.
  wxString saltText, costText, checkText;
};

// Whether the group holds a sealed list (a salt and a check text).
bool HasFtpSealedForm(wxConfigBase* config);
// The key of the stored salt and cost, when the master password opens the
// check text; false otherwise.
bool ReadFtpSealKey(wxConfigBase* config, const wxString& master, CFtpSealKey* key);
// A new key of the master password under a new salt, with the texts that
// store it (salt, cost, check text). False when none could be derived.
bool NewFtpSealKey(const wxString& master, CFtpSealKey* key);
// Writes a new key's texts into the group "FTP" and removes the earlier
// form's check value: done once everything sealed with the key is ready, so
// that a failure leaves the stored list as it was.
void StoreFtpSealKey(wxConfigBase* config, const CFtpSealKey& key);
// Whether a typed master password is the one the stored list was written
// with (either form); true when nothing tells.
bool FtpMasterPasswordFits(wxConfigBase* config, const wxString& typed);
// The earlier form's check value or site password unscrambled with the key.
wxString UnscrambleFtpText(const wxString& stored, const wxString& key);
