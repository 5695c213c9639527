// The kernel's table of mounts (/proc/self/mountinfo), read once for every
// user of it: the disk driver's volume facts and the drive list.
#pragma once

#include <string>
#include <vector>

struct pvx_mount {
  std::string mount_point;  // host bytes, octal escapes decoded
  std::string fs_type;
  std::string source;
};

// Parses the text of the table; a later mount on the same point replaces the
// earlier one in place, as it hides it.
std::vector<pvx_mount> pvx_parse_mountinfo(const std::string& text);
