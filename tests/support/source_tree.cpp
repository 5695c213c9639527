/*
 * Resolves checkout paths from a root found on the first call and kept for the process, and reads
 * the paths of built files afresh from the environment.
 */
#include "support/source_tree.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace pvx_test {
namespace {

bool holds_suite(const std::string& folder) {
  struct stat st;
  return stat((folder + "/tests/support/source_tree.h").c_str(), &st) == 0;
}

std::string find_checkout() {
  const char* given = std::getenv("PVX_SOURCE_DIR");
  if (given && *given) return given;
  char exe[PATH_MAX];
  // readlink writes no terminating null, so the string below is built from the length n.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string folder(exe, size_t(n));
    // Each pass drops the last component: /a/build/t tries /a/build, then /a; the root itself is
    // never tried.
    for (size_t slash; (slash = folder.rfind('/')) != std::string::npos && slash > 0;) {
      folder.resize(slash);
      if (holds_suite(folder)) return folder;
    }
  }
  std::fprintf(stderr, "cannot find the checkout: set PVX_SOURCE_DIR (ctest sets it)\n");
  std::abort();
}

}  // namespace

std::string source_path(const std::string& relative) {
  static const std::string checkout = find_checkout();
  if (relative.empty()) return checkout;
  return relative[0] == '/' ? checkout + relative : checkout + "/" + relative;
}

std::string built_file(const char* variable) {
  const char* value = std::getenv(variable);
  // A std::string must not be built from getenv's null.
  return value ? value : "";
}

}  // namespace pvx_test
