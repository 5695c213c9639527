// The RAR reader on hostile input. The reader works on a disk path (and the
// volumes beside it), so each input is written to a private file first.
#include "archive/rar_read.h"
#include "fuzz/fuzz_file.h"

// libarchive asks for whatever a damaged header claims (exabytes, at times)
// and copes when malloc refuses. Under the sanitizer such a request must be
// refused with a null as in a real run, not end the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzz_input_file("fuzz_rar", data, size);
  if (!path) return 0;
  rar_archive* r = rar_open_path(path);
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
