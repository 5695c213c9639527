// Shared fixtures of the file-system tests: a private temporary folder that
// is removed at the end, and small file helpers working on host bytes.
#pragma once

#include <string>

namespace pvx_test {

// Creates a unique folder below $TMPDIR (or /tmp); removes it with its
// contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::wstring wpath() const;
  // path() + "/" + name
  std::string file(const std::string& name) const;
  std::wstring wfile(const std::string& name) const;

 private:
  std::string path_;
};

// HOME and the XDG variables point into a private folder (sub-folders home,
// config, data, cache, runtime, sysdata, sysconfig). Make it before anything
// asks GLib for them: GLib keeps its first answer for the rest of the process.
// With system_data, the system data folders also include /usr/share.
class PrivateHome {
 public:
  explicit PrivateHome(bool system_data = false);
  TempDir root;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool exists(const std::string& path);

}  // namespace pvx_test
