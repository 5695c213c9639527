#include "archive_test_util.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "filesystem/fs_test_util.h"

namespace pvx_test {

std::string shell_quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

RunResult run_in(const std::string& dir, const std::string& command) {
  char out_name[] = "/tmp/pvx-run-out.XXXXXX";
  char err_name[] = "/tmp/pvx-run-err.XXXXXX";
  int out_fd = mkstemp(out_name);
  int err_fd = mkstemp(err_name);
  RunResult result{-1, {}, {}};
  if (out_fd < 0 || err_fd < 0) return result;
  close(out_fd);
  close(err_fd);
  // Peers name files by the locale: the program and its tests run in UTF-8.
  std::string line = "export LC_ALL=C.UTF-8; cd " + shell_quote(dir) + " && { " + command + " ; } </dev/null >" +
                     out_name + " 2>" + err_name;
  int status = std::system(line.c_str());
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = read_file(out_name);
  result.err = read_file(err_name);
  unlink(out_name);
  unlink(err_name);
  return result;
}

bool have_tool(const std::string& name) {
  return std::system(("command -v " + shell_quote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

StdioStream::StdioStream(const std::string& path, const char* mode)
    : file_(std::fopen(path.c_str(), mode)) {
  vfs_stdio_fill_callbacks(&table_);
}

StdioStream::~StdioStream() { close(); }

bool StdioStream::close() {
  if (!file_) return true;
  bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

MemoryStream::MemoryStream(const std::string& bytes) : buffer_{} {
  if (!bytes.empty()) {
    buffer_.data = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(buffer_.data, bytes.data(), bytes.size());
    buffer_.size = bytes.size();
  }
  stream_ = vfs_membuf_open(&buffer_);
  vfs_membuf_fill_callbacks(&table_);
}

MemoryStream::~MemoryStream() {
  std::free(stream_);
  std::free(buffer_.data);
}

std::string MemoryStream::bytes() const {
  return std::string(reinterpret_cast<const char*>(buffer_.data), buffer_.size);
}

std::string text_bytes(size_t size, unsigned seed) {
  static const char* const words[] = {"archive ", "member ", "folder ", "zip ", "tar ",
                                      "stream ", "pane ", "copy\n", "data ", "name "};
  std::mt19937 random(seed);
  std::string out;
  out.reserve(size + 16);
  while (out.size() < size) out += words[random() % 10];
  out.resize(size);
  return out;
}

std::string noise_bytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

namespace {

void walk(const std::string& root, const std::string& relative,
          std::vector<std::pair<std::string, std::string>>* out) {
  std::string here = relative.empty() ? root : root + "/" + relative;
  DIR* d = opendir(here.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string rel = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (lstat((root + "/" + rel).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out->emplace_back(rel + "/", "");
      walk(root, rel, out);
    } else {
      out->emplace_back(rel, read_file(root + "/" + rel));
    }
  }
  closedir(d);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> read_tree(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  walk(dir, "", &out);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace pvx_test
