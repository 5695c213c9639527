/*
 * Turns the text of the kernel's mount table into a list of mount points with their type and
 * source. Each line is cut at white space, the variable part is skipped up to the lone dash, and
 * the path fields are decoded after the split, so that an escaped blank cannot break a field in
 * two.
 */
#include "platform/mountinfo.h"

#include <sstream>

namespace {

// Blanks, tabs, newlines and backslashes in paths come as \ooo.
std::string decode_field(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte. For example \040 gives 0 * 64 +
    // 4 * 8 + 0 = 32, a blank; an incomplete escape is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::vector<pvx_mount> pvx_parse_mountinfo(const std::string& text) {
  std::vector<pvx_mount> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    std::string field;
    while (fields >> field) parts.push_back(field);
    // id parent major:minor root mount-point options [optional...] - type source super
    size_t dash = 0;
    // Fields 0 to 5 are fixed and the optional ones vary in number, so the dash has to be searched
    // for. A dash of 0 means that none was found.
    for (size_t i = 6; i < parts.size(); ++i) {
      if (parts[i] == "-") {
        dash = i;
        break;
      }
    }
    if (dash == 0 || parts.size() < dash + 3) continue;
    pvx_mount mount{decode_field(parts[4]), parts[dash + 1], decode_field(parts[dash + 2])};
    bool replaced = false;
    for (pvx_mount& old : mounts) {
      if (old.mount_point == mount.mount_point) {
        old = mount;
        replaced = true;
        break;
      }
    }
    if (!replaced) mounts.push_back(mount);
  }
  return mounts;
}
