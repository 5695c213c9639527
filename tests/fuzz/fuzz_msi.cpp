// The installer-package reader on hostile input. libmsi reads only from a
// disk path, so each input is written to a private file first.
#include <glib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/msi_read.h"

namespace {

const std::string& input_path() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_msi.XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    // libmsi and libgsf complain about damaged input on standard error.
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
                              nullptr);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = input_path();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  msi_package* p = msi_open_path(path.c_str());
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
