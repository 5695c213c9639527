// The kernel's mount table names mount points that any user can choose: the
// input is parsed as /proc/self/mountinfo.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/mountinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<pvx_mount> mounts =
      pvx_parse_mountinfo(std::string(reinterpret_cast<const char*>(data), size));
  // A later mount on the same point replaces the earlier one: no point twice.
  std::set<std::string> points;
  for (const pvx_mount& m : mounts) FUZZ_CHECK(points.insert(m.mount_point).second);
  return 0;
}
