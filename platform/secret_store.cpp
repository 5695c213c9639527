// Secret Service access through libsecret.
#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include <cstring>

namespace {

// Store, lookup and clear share this schema and its "account" attribute, so what one writes the
// others can match. It is static because callers get its address; the null name ends the attribute
// list.
const SecretSchema* schema() {
  static const SecretSchema s = {
      "org.orvisk.Plenavox.Password",
      SECRET_SCHEMA_NONE,
      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &s;
}

// A bus or service that cannot be reached means there is no store; anything
// else is an error of a store that runs.
int classify(GError* error) {
  // The domain is read before the error is freed. This function consumes the error, so callers
  // return its result and never touch the error again.
  bool missing = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                 error->domain == G_SPAWN_ERROR;
  g_error_free(error);
  return missing ? PVX_SECRET_UNAVAILABLE : PVX_SECRET_ERROR;
}

}  // namespace

int pvx_secret_store(const std::string& account, const std::string& label,
                     const std::string& secret) {
  GError* error = nullptr;
  // The attribute pairs are variable arguments and need the closing null.
  gboolean ok =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                 nullptr, &error, "account", account.c_str(), nullptr);
  if (error) return classify(error);
  return ok ? PVX_SECRET_OK : PVX_SECRET_ERROR;
}

int pvx_secret_lookup(const std::string& account, std::string* secret) {
  // Cleared first, so any failure leaves an empty string.
  if (secret) secret->clear();
  GError* error = nullptr;
  gchar* found =
      secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
  // A null result alone could mean failure or no match; only with no error set does it mean not
  // found.
  if (error) return classify(error);
  if (!found) return PVX_SECRET_NOT_FOUND;
  if (secret) *secret = found;
  secret_password_free(found);
  return PVX_SECRET_OK;
}

int pvx_secret_clear(const std::string& account) {
  GError* error = nullptr;
  gboolean removed =
      secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
  if (error) return classify(error);
  return removed ? PVX_SECRET_OK : PVX_SECRET_NOT_FOUND;
}

void pvx_secret_disconnect() { secret_service_disconnect(); }
