// The compound-file reader on hostile input. The reader works on a disk
// path, so each input is written to a private file first.
#include <glib.h>

#include "archive/ole_read.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libgsf complains about damaged input on standard error.
  static const bool quiet = [] {
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    return true;
  }();
  (void)quiet;
  const char* path = fuzz_input_file("fuzz_ole", data, size);
  if (!path) return 0;
  ole_file* file = ole_open_path(path);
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
