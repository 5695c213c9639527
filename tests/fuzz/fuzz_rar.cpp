// The RAR reader on hostile input. The reader works on a disk path (and the
// volumes beside it), so each input is written to a private file first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/rar_read.h"

namespace {

const std::string& input_path() {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_rar.XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

// libarchive asks for whatever a damaged header claims (exabytes, at times)
// and copes when malloc refuses. Under the sanitizer such a request must be
// refused with a null as in a real run, not end the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = input_path();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  rar_archive* r = rar_open_path(path.c_str());
  if (!r) return 0;
  size_t members = 0;
  rar_for_each(
      r, [](void* user, size_t, const rar_member_info*) { ++*static_cast<size_t*>(user); },
      &members);
  for (size_t i = 0; i < members && i < 16; ++i) {
    uint64_t total = 0;
    rar_extract(
        r, i,
        [](void* user, const void*, size_t count) {
          uint64_t* sum = static_cast<uint64_t*>(user);
          *sum += count;
          // Bounds the work of members that claim to be huge.
          return *sum < (64u << 20) ? 1 : 0;
        },
        &total);
  }
  rar_close(&r);
  return 0;
}
