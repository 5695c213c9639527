// The test plug-ins (tests/archive/plugins) put into a plug-in folder of a
// test's own, and the loaders' messages caught.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "archive/plugin_load.h"
#include "filesystem/fs_test_util.h"
#include "support/source_tree.h"

namespace plugin_test {

// The folder the build put the test plug-ins in.
inline std::string built_plugins() {
  const std::string dir = pvx_test::built_file("PVX_TEST_PLUGIN_DIR");
  EXPECT_FALSE(dir.empty()) << "PVX_TEST_PLUGIN_DIR is not set";
  return dir;
}

// Copies the built plug-in `name` into `folder` as `as` (default: the same
// name), with the given mode.
inline std::string install(const std::string& folder, const std::string& name,
                           const std::string& as = std::string(), mode_t mode = 0755) {
  mkdir(folder.c_str(), 0755);
  const std::string target = folder + "/" + (as.empty() ? name : as);
  pvx_test::write_file(target, pvx_test::read_file(built_plugins() + "/" + name));
  chmod(target.c_str(), mode);
  return target;
}

// Whether a library of that file name is mapped into the process.
inline bool mapped(const std::string& file_name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.size() > file_name.size() + 1 &&
        line.compare(line.size() - file_name.size() - 1, std::string::npos, "/" + file_name) == 0)
      return true;
  return false;
}

// Collects the loaders' messages while it lives.
struct Messages {
  static std::vector<std::wstring>& list() {
    static std::vector<std::wstring> messages;
    return messages;
  }
  Messages() {
    list().clear();
    plugin_set_message_hook([](const wchar_t* text) { list().push_back(text); });
  }
  ~Messages() { plugin_set_message_hook(nullptr); }
  bool any_with(const std::wstring& a, const std::wstring& b) const {
    for (const std::wstring& m : list())
      if (m.find(a) != std::wstring::npos && m.find(b) != std::wstring::npos) return true;
    return false;
  }
};

}  // namespace plugin_test
