// Where a test finds the checkout's files and the build's own programs. Both
// come from the environment at run time, never from the compiler's command
// line: a folder in a definition would make every clone compile anew instead
// of sharing the compiler cache.
#pragma once

#include <string>

namespace pvx_test {

// The file or folder at `relative` ("resources/xrc/menus.xrc") in the
// checkout, which CTest names in PVX_SOURCE_DIR. Run by hand without it, the
// checkout is the nearest folder above the test program that holds this
// test suite.
std::string source_path(const std::string& relative);

// A file the build made for one test (a program, a library), named by the
// environment variable that CTest sets for that test; empty when unset.
std::string built_file(const char* variable);

}  // namespace pvx_test
