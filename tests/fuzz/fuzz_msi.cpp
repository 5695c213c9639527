// The installer-package reader on hostile input. libmsi reads only from a
// disk path, so each input is written to a private file first.
#include <glib.h>

#include "archive/msi_read.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libmsi and libgsf complain about damaged input on standard error.
  static const bool quiet = [] {
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    return true;
  }();
  (void)quiet;
  const char* path = fuzz_input_file("fuzz_msi", data, size);
  if (!path) return 0;
  msi_package* p = msi_open_path(path);
  if (!p) return 0;
  struct State {
    msi_package* package;
    int streams;
  } state{p, 0};
  msi_for_each_stream(
      p,
      [](void* user, const char* name, uint64_t) {
        auto* s = static_cast<State*>(user);
        if (s->streams++ > 32) return;
        msi_stream* m = msi_stream_open(s->package, name);
        if (!m) return;
        static char buffer[65536];
        for (int i = 0; i < 64 && msi_stream_read(m, buffer, sizeof buffer) > 0; ++i) {
        }
        msi_stream_seek(m, 0);
        msi_stream_read(m, buffer, 100);
        msi_stream_close(&m);
      },
      &state);
  msi_close(&p);
  return 0;
}
