// The check every name from outside passes before it becomes part of a disk
// path. It stands alone, with nothing but the C library behind it, so that
// the self-extracting program applies the very same rule as the program.
#include "filesystem/vfs_namecheck.h"

#include <cwchar>

namespace {

bool is_sep(wchar_t c, wchar_t sep) { return c == L'/' || (sep != L'/' && c == L'\\'); }

bool is_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

size_t strip_trailing_separators(const wchar_t* c, size_t n, wchar_t sep) {
  while (n && is_sep(c[n - 1], sep)) --n;
  return n;
}

}  // namespace

int vfs_name_is_safe(const wchar_t* name, wchar_t sep) {
  if (!name) return 0;
  size_t n = strip_trailing_separators(name, std::wcslen(name), sep);
  if (n == 0) return 0;  // empty, or only separators: the root
  size_t start = 0;
  while (start <= n) {
    size_t end = start;
    while (end < n && !is_sep(name[end], sep)) ++end;
    size_t len = end - start;
    const wchar_t* c = name + start;
    if (len == 0) return 0;  // absolute, or an empty component
    if (len == 1 && c[0] == L'.') return 0;
    if (len == 2 && c[0] == L'.' && c[1] == L'.') return 0;
    if (len >= 2 && is_letter(c[0]) && c[1] == L':') return 0;
    start = end + 1;
  }
  return 1;
}
