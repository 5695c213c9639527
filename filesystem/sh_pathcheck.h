// Tidying a path the user typed into a dialog field before it is opened.
#pragma once

#include <cstddef>

// Rewrites the typed path in place: one pair of surrounding double quotes is
// removed and the trailing '/' go (the root "/" stays). Host rules apply:
// '\\', ':', '|', '*', '?', '"', '<' and '>' are ordinary name characters and
// are kept. Returns 1 when the path names an existing item, otherwise 0 (an
// empty path, a buffer without its end within capacity, a missing item).
// The disk has no short names, so an existing path is not rewritten further.
int sh_normalize_user_path(wchar_t* path, size_t capacity);
