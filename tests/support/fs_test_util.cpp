#include "filesystem/fs_test_util.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/fsname.h"

namespace pvx_test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/pvx-test.XXXXXX";
  std::string buf = tmpl;
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf;
}

TempDir::~TempDir() {
  // Make everything writable first so that read-only test files go too.
  nftw(path_.c_str(), [](const char* p, const struct stat* st, int type, struct FTW*) {
        if (type == FTW_D || type == FTW_DP || type == FTW_DNR) chmod(p, 0700);
        else if (type == FTW_F) chmod(p, st->st_mode | 0600);
        return 0;
      }, 16, FTW_PHYS);
  nftw(path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
        return ::remove(p);
      }, 16, FTW_DEPTH | FTW_PHYS);
}

std::wstring TempDir::wpath() const { return pvx_name_from_native(path_.c_str()); }
std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }
std::wstring TempDir::wfile(const std::string& name) const {
  return pvx_name_from_native(file(name).c_str());
}

PrivateHome::PrivateHome(bool system_data) {
  const std::string r = root.path();
  for (const char* dir : {"/home", "/config", "/data", "/cache", "/runtime", "/sysdata", "/sysconfig"})
    mkdir((r + dir).c_str(), 0700);
  setenv("HOME", (r + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (r + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (r + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (r + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (r + "/runtime").c_str(), 1);
  setenv("XDG_DATA_DIRS", (r + (system_data ? "/sysdata:/usr/share" : "/sysdata")).c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (r + "/sysconfig").c_str(), 1);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace pvx_test
