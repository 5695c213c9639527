// The program under test started as a child process for the start-up tests
// (test_startup.cpp, test_startup_exits.cpp): private HOME, XDG and temporary
// folders, its report read from its standard output.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "support/source_tree.h"

extern char** environ;

namespace pvx_startup_test {

// The program under test, which CTest names; empty in a build without it.
inline const std::string kProgram = pvx_test::built_file("PVX_EXECUTABLE");

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's standard output
  std::string text;

  // Reads until the line appears (true) or the output ends (false).
  bool ReadUntil(const std::string& line) {
    char buffer[4096];
    for (;;) {
      if (text.find(line + "\n") != std::string::npos) return true;
      const ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) return false;
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  // Reads the rest and waits for the end; the exit status (or 128 + signal).
  int Finish() {
    ReadUntil("\x01never\x01");
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

class Program {
 public:
  explicit Program(const pvx_test::TempDir& root) : root_(root) {
    for (const char* dir : {"/home", "/config", "/data", "/cache", "/runtime", "/tmp"})
      mkdir((root.path() + dir).c_str(), 0700);
    env_["HOME"] = root.path() + "/home";
    env_["XDG_CONFIG_HOME"] = root.path() + "/config";
    env_["XDG_DATA_HOME"] = root.path() + "/data";
    env_["XDG_CACHE_HOME"] = root.path() + "/cache";
    env_["XDG_RUNTIME_DIR"] = root.path() + "/runtime";
    env_["TMPDIR"] = root.path() + "/tmp";
    env_["PVX_TEST_MODE"] = "1";
    env_["PVX_TEST_REPORT"] = "1";
    env_["NO_AT_BRIDGE"] = "1";
  }

  // Settings of the user's INI file: the exit trace goes to trace().
  void WriteSettings() {
    mkdir((root_.path() + "/config/plenavox").c_str(), 0700);
    pvx_test::write_file(root_.path() + "/config/plenavox/plenavox.ini",
                         "[Test]\nLogExit=1\n[Debug]\nLogPath=" + trace() + "\n");
  }
  std::string trace() const { return root_.path() + "/trace.log"; }
  // The standard error output of the last start.
  std::string errors() const { return root_.path() + "/stderr.log"; }
  std::string temp() const { return root_.path() + "/tmp"; }
  std::map<std::string, std::string>& env() { return env_; }
  // Later starts run as an ordinary user (nobody) when the test runs as
  // root, who reads every folder: the test's folders become that user's.
  // False when they cannot be handed over.
  bool RunUnprivileged() {
    if (geteuid() != 0) return true;
    const auto give = [](const char* path, const struct stat*, int, struct FTW*) {
      return lchown(path, kNobody, kNobody);
    };
    if (nftw(root_.path().c_str(), give, 16, FTW_PHYS) != 0) return false;
    prefix_ = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
               "--regid=" + std::to_string(kNobody), "--clear-groups"};
    return true;
  }

  Child Start(const std::vector<std::string>& args) {
    std::vector<std::string> strings;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (!env_.count(name) && name.rfind("PVX_", 0) != 0) strings.push_back(entry);
    }
    for (const auto& kv : env_) strings.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    for (std::string& s : strings) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    // A hung program is ended by timeout, so the test always ends.
    std::vector<std::string> argv = prefix_;
    for (const char* word : {"/usr/bin/timeout", "-s", "KILL", "300"}) argv.push_back(word);
    argv.push_back(kProgram);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(&a[0]);
    argp.push_back(nullptr);
    int pipefd[2];
    EXPECT_EQ(pipe(pipefd), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    // The program's complaints (toolkit warnings, sanitizer reports) are
    // kept for the test to read.
    std::remove(errors().c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errors().c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, argp[0], &actions, nullptr, argp.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipefd[1]);
    child.out = pipefd[0];
    return child;
  }

  // The program's private temporary folders below $TMPDIR.
  std::vector<std::string> TempFolders() const {
    std::vector<std::string> names;
    DIR* dir = opendir(temp().c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir))
      if (std::strncmp(entry->d_name, "pvx-", 4) == 0) names.push_back(entry->d_name);
    closedir(dir);
    return names;
  }

 private:
  static constexpr uid_t kNobody = 65534;
  const pvx_test::TempDir& root_;
  std::map<std::string, std::string> env_;
  std::vector<std::string> prefix_;  // what the program is started through
};

// The report lines "window <class> <name> <shown> <title>".
struct Window {
  std::string cls;
  bool shown;
};
inline std::vector<Window> Windows(const std::string& text) {
  std::vector<Window> windows;
  size_t at = 0;
  while ((at = text.find("window\t", at)) != std::string::npos) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    if (fields.size() >= 4) windows.push_back({fields[1], fields[3] == "1"});
    at = end;
  }
  return windows;
}

// The lines of the program's standard error output that tell of something
// wrong: the toolkit's warnings and criticals (GTK, GDK, GLib, Pango), debug
// messages and sanitizer reports. A sound start prints none of them.
inline std::string Complaints(const std::string& errors) {
  std::string found;
  size_t from = 0;
  while (from < errors.size()) {
    size_t end = errors.find('\n', from);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(from, end - from);
    for (const char* mark : {"-WARNING **", "-CRITICAL **", "Debug: ", "AddressSanitizer",
                             "LeakSanitizer", "runtime error:", "assertion "})
      if (line.find(mark) != std::string::npos) {
        found += line + "\n";
        break;
      }
    from = end + 1;
  }
  return found;
}

inline bool HasWindow(const std::string& text, const std::string& cls, bool shown) {
  for (const Window& w : Windows(text))
    if (w.cls == cls && w.shown == shown) return true;
  return false;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kProgram.empty()) GTEST_SKIP() << "the program is not part of this build";
  }
};

}  // namespace pvx_startup_test
