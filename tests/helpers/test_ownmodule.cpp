// The program's own modules: a module is looked for beside the program (or
// in an install's library folder), never where a name or a setting points,
// and a file that another user could have changed is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "helpers/ownmodule.h"
#include "helpers/stdpaths.h"

namespace {

std::string ExeFolder() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string exe(buffer, n > 0 ? n : 0);
  return exe.substr(0, exe.rfind('/'));
}

TEST(OwnModule, OnlyAFileNobodyElseMayChangeLoads) {
  pvx_test::TempDir dir;
  // Any shared library will do as the module: the checks come before it runs.
  const std::string library = pvx_test::read_file("/usr/lib/x86_64-linux-gnu/libz.so.1");
  ASSERT_FALSE(library.empty());
  const std::string module = dir.file("module.so");
  const std::string text = dir.file("text.so");
  pvx_test::write_file(module, library);
  pvx_test::write_file(text, "not a library\n");
  const struct {
    const char* name;
    std::string path;
    mode_t mode;
    bool foreignOwner;  // owned by another user (nobody)
    bool loads;
  } cases[] = {
      {"owner's, read by all", module, 0644, false, true},
      {"owner's, run by all", module, 0755, false, true},
      {"group may write", module, 0664, false, false},
      {"anyone may write", module, 0646, false, false},
      {"another user's", module, 0644, true, false},
      {"relative", "module.so", 0644, false, false},
      {"missing", dir.file("missing.so"), 0644, false, false},
      {"a folder", dir.path(), 0755, false, false},
      {"not a library", text, 0644, false, false},
  };
  for (const auto& c : cases) {
    if (c.foreignOwner && geteuid() != 0) continue;  // only root can give a file away
    chmod(c.path.c_str(), c.mode);
    if (c.path == module)
      ASSERT_EQ(chown(module.c_str(), c.foreignOwner ? 65534 : geteuid(), -1), 0);
    void* handle = LoadOwnModuleFile(wxString::FromUTF8(c.path));
    EXPECT_EQ(handle != nullptr, c.loads) << c.name;
  }
}

// The program's modules lie beside it when it is not installed under a
// "bin" folder; a name is a file name, never a path.
TEST(OwnModule, ModulesAreLookedForBesideTheProgram) {
  EXPECT_EQ(ProgramModulePath("pvx-quickweb.so").utf8_string(), ExeFolder() + "/pvx-quickweb.so");
  EXPECT_TRUE(ProgramModulePath("../elsewhere.so").empty());
  EXPECT_TRUE(ProgramModulePath("").empty());
  EXPECT_EQ(LoadProgramModule("no-such-module.so"), nullptr);
}

}  // namespace
