/*
 * Edits a path in the caller's buffer, then looks it up; quotes go first, as a '/' just inside
 * them only then ends the path.
 */
#include "filesystem/sh_pathcheck.h"

#include <cwchar>

#include "filesystem/vfs_path.h"

int sh_normalize_user_path(wchar_t* path, size_t capacity) {
  if (!path || capacity == 0) return 0;
  size_t n = wcsnlen(path, capacity);
  if (n == capacity) return 0;  // not a terminated path: leave it alone
  if (n >= 2 && path[0] == L'"' && path[n - 1] == L'"') {
    wmemmove(path, path + 1, n - 2);
    n -= 2;
    path[n] = 0;
  }
  if (n == 0) return 0;
  vfs_path_trim_separators(path, L'/');
  return vfs_host_exists(path) ? 1 : 0;
}
