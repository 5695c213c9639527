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

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool exists(const std::string& path);

}  // namespace pvx_test
