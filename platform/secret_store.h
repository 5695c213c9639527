// The desktop's secret store (Secret Service through libsecret): passwords
// the program keeps are stored there, never in its settings. Where no secret
// service runs nothing is stored, and the caller asks for the password when
// it is needed.
#pragma once

#include <string>

// Results of the store operations.
enum {
  PVX_SECRET_ERROR = -1,       // the service answered with an error
  PVX_SECRET_UNAVAILABLE = 0,  // no secret service runs: nothing stored or found
  PVX_SECRET_OK = 1,
  PVX_SECRET_NOT_FOUND = 2,
};

// The account names the secret (for example "ftp/site name"); the label is
// what the desktop's keyring shows. The secret is UTF-8.
int pvx_secret_store(const std::string& account, const std::string& label,
                     const std::string& secret);
int pvx_secret_lookup(const std::string& account, std::string* secret);
int pvx_secret_clear(const std::string& account);
// Drops the connection to the service that the calls above keep open, with
// all it holds (the next call connects again).
void pvx_secret_disconnect();
