// The compound-file reader on hostile input. The reader works on a disk
// path, so each input is written to a private file first.
#include <glib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/ole_read.h"

namespace {

const std::string& input_path() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_ole.XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    // libgsf complains about damaged input on standard error.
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
  ole_file* file = ole_open_path(path.c_str());
  if (!file) return 0;
  struct State {
    ole_file* file;
    int items;
  } state{file, 0};
  ole_for_each(
      file,
      [](void* user, const ole_item* item) {
        auto* s = static_cast<State*>(user);
        if (item->is_storage || s->items++ > 64) return;
        ole_stream* stream = ole_stream_open(s->file, item->path);
        if (!stream) return;
        static char buffer[65536];
        for (int i = 0; i < 64 && ole_stream_read(stream, buffer, sizeof buffer) > 0; ++i) {
        }
        ole_stream_seek(stream, 10, SEEK_SET);
        ole_stream_read(stream, buffer, 100);
        ole_stream_close(&stream);
      },
      &state);
  ole_close(&file);
  return 0;
}
