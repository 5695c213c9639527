#include "platform/timedate.h"

#include <gio/gio.h>

namespace {

// Long enough for the user to answer the desktop's password prompt.
constexpr int kAnswerMilliseconds = 120 * 1000;

}  // namespace

bool SetClockThroughTimeService(int64_t unixMicros, std::string* reason) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (bus) {
    // SetTime(usec_utc, relative, interactive): an absolute time, and the
    // user may be asked to authorise it.
    GVariant* answer = g_dbus_connection_call_sync(
        bus, "org.freedesktop.timedate1", "/org/freedesktop/timedate1", "org.freedesktop.timedate1",
        "SetTime", g_variant_new("(xbb)", static_cast<gint64>(unixMicros), FALSE, TRUE), nullptr,
        G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION, kAnswerMilliseconds, nullptr, &error);
    if (answer) g_variant_unref(answer);
    g_object_unref(bus);
  }
  if (!error) return true;
  if (reason) {
    // The bus's own prefix ("GDBus.Error:...: ") says nothing to a user.
    gchar* remote = g_dbus_error_get_remote_error(error);
    if (remote) g_dbus_error_strip_remote_error(error);
    *reason = error->message ? error->message : "";
    g_free(remote);
  }
  g_error_free(error);
  return false;
}
