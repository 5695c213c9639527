// Text of archives written on other systems: their OEM (default CP437) and
// ANSI (default CP1252) code pages to and from wide text.
#pragma once

#include <cstddef>

// Conversions through the configured OEM (default CP437) and ANSI (default
// CP1252) code pages; at most n characters including the terminator; a
// source that does not fit is cut to n - 1 characters. Return the characters
// converted, terminator excluded.
size_t oem_to_ansi(char* dest, const char* source, size_t n);
size_t oem_to_wide(wchar_t* dest, const char* source, size_t n);
size_t wide_to_oem(char* dest, const wchar_t* source, size_t n);
size_t ansi_to_wide(wchar_t* dest, const char* source, size_t n);
// Sets the code pages used above (iconv names, e.g. "CP437").
void vfs_set_code_pages(const char* oem, const char* ansi);
