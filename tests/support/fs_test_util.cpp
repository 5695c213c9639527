/*
 * Gives tests scratch folders, a private home and shell commands with a time limit. PrivateHome
 * points the process's own environment at its folders, so commands started afterwards through
 * run_in or command_output inherit them. Both of these pass their line through bounded(), which
 * quotes it into a single argument for an inner shell. read_tree turns a folder into a sorted list
 * that can be compared as a value.
 */
#include "filesystem/fs_test_util.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer.
  std::string buf = tmpl;
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf;
}

TempDir::~TempDir() {
  // Make everything writable first so that read-only test files go too.
  nftw(
      path_.c_str(),
      [](const char* p, const struct stat* st, int type, struct FTW*) {
        // Entries can be removed only from a folder that is writable and searchable. A file keeps
        // its other bits: 0444 becomes 0644.
        if (type == FTW_D || type == FTW_DP || type == FTW_DNR)
          chmod(p, 0700);
        else if (type == FTW_F)
          chmod(p, st->st_mode | 0600);
        return 0;
      },
      16, FTW_PHYS);
  // FTW_DEPTH visits a folder after its contents, since remove() takes only empty folders;
  // FTW_PHYS removes links themselves, not their targets.
  nftw(
      path_.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

std::wstring TempDir::wpath() const { return pvx_name_from_native(path_.c_str()); }
std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }
std::wstring TempDir::wfile(const std::string& name) const {
  return pvx_name_from_native(file(name).c_str());
}

PrivateHome::PrivateHome(bool system_data) {
  const std::string r = root.path();
  for (const char* dir :
       {"/home", "/config", "/data", "/cache", "/runtime", "/sysdata", "/sysconfig"})
    mkdir((r + dir).c_str(), 0700);
  setenv("HOME", (r + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (r + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (r + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (r + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (r + "/runtime").c_str(), 1);
  // The private folder comes first, so its entries win over the system's.
  setenv("XDG_DATA_DIRS", (r + (system_data ? "/sysdata:/usr/share" : "/sysdata")).c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (r + "/sysconfig").c_str(), 1);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string shell_quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    // A quote cannot be escaped inside single quotes: close, add an escaped one, reopen. it's
    // becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

namespace {

// The command line under timeout(1): the shell and whatever it starts form the
// process group that timeout ends (TERM, then KILL ten seconds later).
std::string bounded(const std::string& command, int seconds) {
  return "timeout -k 10 " + std::to_string(seconds) + " sh -c " + shell_quote(command);
}

}  // namespace

int system_bounded(const std::string& command, int seconds) {
  // The result is the raw wait status, which callers must decode, as run_in does.
  return std::system(bounded(command, seconds).c_str());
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
  std::string line = "export LC_ALL=C.UTF-8; cd " + shell_quote(dir) + " && { " + command +
                     " ; } </dev/null >" + out_name + " 2>" + err_name;
  // If cd fails, the command is skipped and cd's status is returned; the redirections cover only
  // the braces.
  int status = system_bounded(line);
  // Otherwise status stays -1, as when the shell could not be started or died by a signal.
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = read_file(out_name);
  result.err = read_file(err_name);
  unlink(out_name);
  unlink(err_name);
  return result;
}

// Returns standard output only; the exit status is dropped, and a failed popen gives an empty
// string.
std::string command_output(const std::string& command, int seconds) {
  std::string out;
  if (FILE* pipe = popen(bounded(command, seconds).c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool have_tool(const std::string& name) {
  return std::system(("command -v " + shell_quote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

namespace {

void walk(const std::string& root, const std::string& relative,
          std::vector<std::pair<std::string, std::string>>* out) {
  std::string here = relative.empty() ? root : root + "/" + relative;
  DIR* d = opendir(here.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Following these two would recurse without end.
    if (name == "." || name == "..") continue;
    std::string rel = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    // lstat keeps a link to a folder from being walked.
    if (lstat((root + "/" + rel).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // The slash tells an empty folder, "a/", from an empty file, "a".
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
  // readdir promises no order, so sorting makes equal trees compare equal.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace pvx_test
