// File names on the host are bytes; inside the program they are wide text.
// The conversion is UTF-8 and lossless both ways: a byte that is not part of
// valid UTF-8 becomes U+DC80 + byte, and such a character turns back into
// that byte, so every name on disk can be listed, opened and renamed.
#pragma once

#include <cstddef>
#include <string>

// The longest native path the kernel takes, terminator included (PATH_MAX):
// the one size of every buffer that holds a host path as bytes. A wide path
// that converts to more is refused (ENAMETOOLONG), as the kernel would.
constexpr size_t PVX_NATIVE_MAX = 4096;

// Wide -> bytes. Returns the length written, or -1 when it does not fit in
// capacity (terminator included); out is then "".
long pvx_name_to_native(const wchar_t* name, char* out, size_t capacity);
std::string pvx_name_to_native(const wchar_t* name);

// Bytes -> wide. Returns the length written, or -1 when it does not fit.
long pvx_name_from_native(const char* bytes, size_t length, wchar_t* out, size_t capacity);
std::wstring pvx_name_from_native(const char* bytes);
