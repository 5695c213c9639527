// Shared fixtures of the tests: a private temporary folder that is removed at
// the end, small file helpers working on host bytes, and the real peer tools
// run in a folder.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Every file below a folder, as relative path -> content (folders as "name/").
std::vector<std::pair<std::string, std::string>> read_tree(const std::string& dir);

struct RunResult {
  int status;  // the command's exit status, or -1 when it did not run
  std::string out;
  std::string err;
};
// How long a command a test runs may take: a peer that hangs (a clipboard
// owner that went, a tool waiting for input) is ended with everything it
// started, and its test fails at once with status 124, instead of holding the
// whole run until the test's own bound.
constexpr int kCommandSeconds = 300;
// std::system bounded by that time: the wait status of the shell command line
// run under timeout(1) (exit status 124 when it was ended).
int system_bounded(const std::string& command, int seconds = kCommandSeconds);
// Runs a shell command line in the folder with standard input empty, bounded
// as system_bounded is.
RunResult run_in(const std::string& dir, const std::string& command);
// Whether a program is on PATH; tests of a peer assert it, so a missing peer
// fails loudly instead of passing unseen.
bool have_tool(const std::string& name);
// Single-quotes a word for the shell.
std::string shell_quote(const std::string& word);
// The standard output of a shell command line, bounded as system_bounded is;
// "" when it cannot run (the test checks the answer it needs).
std::string command_output(const std::string& command, int seconds = kCommandSeconds);

// Polls until the condition holds, at most the given seconds: what a test
// waits for is a condition, never a time (a loaded machine under the
// sanitizers is slow, never stuck).
template <class Condition>
bool wait_until(Condition condition, int seconds = 60, int poll_milliseconds = 50) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_milliseconds));
  }
  return true;
}

}  // namespace pvx_test
