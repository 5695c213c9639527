// Tidying typed paths: quotes and trailing separators go, host name
// characters stay, and the result tells whether the item exists.
#include "filesystem/sh_pathcheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_types.h"

namespace {

using pvx_test::TempDir;

// Runs typed paths through sh_normalize_user_path, which edits the caller's buffer in place and
// returns 1 if the tidied path exists, else 0. Text and result are checked separately, since a
// path can be tidied and still be missing: base/missing/ loses its slash and gives 0. The odd file
// names are created first, so that a dropped or replaced character would show as a missing file.
TEST(NormalizeUserPath, TypedPathsTable) {
  TempDir dir;
  mkdir(dir.file("sub").c_str(), 0700);
  pvx_test::write_file(dir.file("a\\b"), "x");
  pvx_test::write_file(dir.file("q?*|<>:"), "x");
  const std::wstring base = dir.wpath();
  struct Case {
    std::wstring typed;
    std::wstring expected;
    int result;
  } cases[] = {
      {L"\"" + base + L"/sub\"", base + L"/sub", 1},
      {base + L"/sub//", base + L"/sub", 1},
      {L"\"" + base + L"/sub/\"", base + L"/sub", 1},
      {base + L"/a\\b", base + L"/a\\b", 1},  // '\\' is part of the name
      {base + L"/a\\b\\", base + L"/a\\b\\", 0},
      {base + L"/q?*|<>:", base + L"/q?*|<>:", 1},
      {base + L"/missing/", base + L"/missing", 0},
      {L"/", L"/", 1},
      {L"///", L"/", 1},
      {L"\"\"", L"", 0},
      {L"", L"", 0},
      {L"\"" + base, L"\"" + base, 0},  // an unpaired quote stays
  };
  for (const Case& c : cases) {
    // The zero fill supplies the terminator, as wstring::copy writes none.
    std::vector<wchar_t> buffer(VFS_MAX_PATH, 0);
    c.typed.copy(buffer.data(), c.typed.size());
    EXPECT_EQ(sh_normalize_user_path(buffer.data(), buffer.size()), c.result) << c.typed.c_str();
    EXPECT_EQ(std::wstring(buffer.data()), c.expected) << c.typed.c_str();
  }
}

TEST(NormalizeUserPath, UnterminatedBufferIsLeftAlone) {
  // All four elements are text, so the end can't be found within the given size; the trailing
  // slashes stay.
  wchar_t buffer[4] = {L'/', L't', L'/', L'/'};
  EXPECT_EQ(sh_normalize_user_path(buffer, 4), 0);
  EXPECT_EQ(std::wstring(buffer, 4), L"/t//");
  EXPECT_EQ(sh_normalize_user_path(nullptr, 10), 0);
}

}  // namespace
