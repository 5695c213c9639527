// FTP "LIST" replies come from any server: every line of the input is parsed
// as the FTP driver parses a listing line.
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "filesystem/ftp_listing.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  // A fixed "now", so that a year-less date is resolved the same way each run.
  const vfs_time now = 1700000000;
  size_t start = 0;
  while (start <= size) {
    const char* end = static_cast<const char*>(std::memchr(text + start, '\n', size - start));
    const size_t length = end ? static_cast<size_t>(end - (text + start)) : size - start;
    // Each line in a buffer of its own size, so a read past its end is seen.
    std::string line(text + start, length);
    ftp_parse_result r;
    if (ftp_parse_line_at(&r, line.data(), line.size(), now)) {
      FUZZ_CHECK(r.name >= line.data() && r.name_length <= line.size());
      FUZZ_CHECK(static_cast<size_t>(r.name - line.data()) <= line.size() - r.name_length);
      if (r.link_target) {
        FUZZ_CHECK(r.is_link);
        FUZZ_CHECK(r.link_target >= line.data() && r.link_target_length <= line.size());
        FUZZ_CHECK(static_cast<size_t>(r.link_target - line.data()) <=
                   line.size() - r.link_target_length);
      }
      if (r.id_known) {
        FUZZ_CHECK(r.id >= line.data() && r.id_length <= line.size());
        FUZZ_CHECK(static_cast<size_t>(r.id - line.data()) <= line.size() - r.id_length);
      }
    }
    vfs_entry entry;
    if (vfs_ftp_entry_from_bytes(&entry, line.data(), line.size(), now)) {
      FUZZ_CHECK(std::wcslen(entry.name) < VFS_MAX_NAME);
      if (entry.st.mode == VFS_MODE_DIR) FUZZ_CHECK(entry.st.size == 0);
      // A link is never a folder to walk into, and its listed size is not its target's.
      if (entry.st.mode == VFS_MODE_LINK) FUZZ_CHECK(entry.st.size == VFS_SIZE_UNKNOWN);
    }
    start += length + 1;
  }
  return 0;
}
