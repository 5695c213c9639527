// The entry of every test program. A program holds the tests of one folder,
// but each test file runs in a process of its own, as if it were a program of
// its own: CTest starts one process per file (--pvx_test_file=test_x.cpp), and
// a run by hand that selects tests of several files (no filter, or a
// --gtest_filter across files) starts one child process per file in turn.
// So no file sees another file's toolkit, home folder or leftovers.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "support/file_environment.h"

extern char** environ;

namespace pvx_test {
namespace {

const char kFileFlag[] = "--pvx_test_file=";

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct FileSetUp {
  std::vector<EnvironmentFactory> fixtures, environments;
};

std::map<std::string, FileSetUp>& registry() {
  static std::map<std::string, FileSetUp> files;
  return files;
}

// One pattern of a test filter: '*' matches any text, '?' one character.
bool matches_pattern(const char* pattern, const char* name) {
  for (;;) {
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (matches_pattern(pattern + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*pattern) return !*name;
    if (!*name || (*pattern != '?' && *pattern != *name)) return false;
    ++pattern;
    ++name;
  }
}

bool matches_any(const std::string& patterns, const std::string& name) {
  size_t start = 0;
  for (;;) {
    const size_t end = patterns.find(':', start);
    const std::string one = patterns.substr(start, end == std::string::npos ? end : end - start);
    if (matches_pattern(one.c_str(), name.c_str())) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// GoogleTest's filter: positive patterns, then '-' and negative ones.
bool filter_selects(const std::string& filter, const std::string& name) {
  const size_t dash = filter.find('-');
  const std::string positive = filter.substr(0, dash);
  const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
  if (!matches_any(positive.empty() ? "*" : positive, name)) return false;
  return negative.empty() || !matches_any(negative, name);
}

// A static initialiser that changes the environment or the locale would
// change them for every file of the program: refuse to run.
bool startup_untouched() {
  std::ifstream initial("/proc/self/environ", std::ios::binary);
  std::map<std::string, std::string> before;
  std::string entry;
  while (std::getline(initial, entry, '\0')) {
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) before[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  std::map<std::string, std::string> now;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) now[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  bool ok = true;
  for (const auto& variable : now) {
    auto old = before.find(variable.first);
    if (old == before.end() || old->second != variable.second) {
      std::fprintf(stderr, "a static initialiser set %s: do it in a PVX_TEST_ENVIRONMENT\n",
                   variable.first.c_str());
      ok = false;
    }
  }
  for (const auto& variable : before) {
    if (!now.count(variable.first)) {
      std::fprintf(stderr, "a static initialiser removed %s: do it in a PVX_TEST_ENVIRONMENT\n",
                   variable.first.c_str());
      ok = false;
    }
  }
  const char* locale = std::setlocale(LC_ALL, nullptr);
  if (locale && std::strcmp(locale, "C") != 0) {
    std::fprintf(stderr,
                 "a static initialiser set the locale %s: do it in a PVX_TEST_ENVIRONMENT\n",
                 locale);
    ok = false;
  }
  return ok;
}

// Every test process gets a home and XDG folders of its own, so that nothing
// a test does reaches the user's; a file's own environment may point them
// elsewhere again.
class PrivateFolders : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    const std::string root = dir_->path();
    const char* const variables[][2] = {{"HOME", "/home"},
                                        {"XDG_CONFIG_HOME", "/config"},
                                        {"XDG_DATA_HOME", "/data"},
                                        {"XDG_CACHE_HOME", "/cache"},
                                        {"XDG_STATE_HOME", "/state"},
                                        {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& v : variables) {
      const std::string path = root + v[1];
      mkdir(path.c_str(), 0700);
      setenv(v[0], path.c_str(), 1);
    }
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TempDir> dir_;
};

// Runs the program once per file, each with the arguments it was given.
int run_each_file(const std::vector<std::string>& files, const std::vector<std::string>& args) {
  std::vector<std::string> failed;
  for (const std::string& file : files) {
    std::vector<std::string> child(args);
    child.push_back(kFileFlag + file);
    std::vector<char*> argv;
    for (std::string& a : child) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fprintf(stdout, "[ file     ] %s\n", file.c_str());
    std::fflush(stdout);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failed.push_back(file);
  }
  std::fprintf(stdout, "[ files    ] %zu ran, %zu failed\n", files.size(), failed.size());
  for (const std::string& file : failed) std::fprintf(stdout, "[  FAILED  ] %s\n", file.c_str());
  return failed.empty() ? 0 : 1;
}

}  // namespace

bool AddFileEnvironment(const char* file, EnvironmentFactory make, bool fixture) {
  FileSetUp& setup = registry()[base_name(file)];
  (fixture ? setup.fixtures : setup.environments).push_back(make);
  return true;
}

}  // namespace pvx_test

int main(int argc, char** argv) {
  using namespace pvx_test;
  if (!startup_untouched()) return 1;
  const std::vector<std::string> args(argv, argv + argc);
  ::testing::InitGoogleTest(&argc, argv);
  std::string only_file;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFileFlag, sizeof kFileFlag - 1) == 0) {
      only_file = argv[i] + sizeof kFileFlag - 1;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  // The selected tests, by file.
  const std::string filter = GTEST_FLAG_GET(filter);
  std::map<std::string, std::vector<std::string>> selected;
  bool file_known = false;
  ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
  for (int i = 0; i < unit->total_test_suite_count(); ++i) {
    const ::testing::TestSuite* suite = unit->GetTestSuite(i);
    for (int j = 0; j < suite->total_test_count(); ++j) {
      const ::testing::TestInfo* test = suite->GetTestInfo(j);
      const std::string file = base_name(test->file());
      if (!only_file.empty() && file != only_file) continue;
      file_known = true;
      const std::string name = std::string(suite->name()) + "." + test->name();
      if (filter_selects(filter, name)) selected[file].push_back(name);
    }
  }
  if (!only_file.empty() && !file_known) {
    std::fprintf(stderr, "this program has no tests of %s\n", only_file.c_str());
    return 2;
  }
  if (selected.size() > 1) {
    std::vector<std::string> files;
    for (const auto& f : selected) files.push_back(f.first);
    return run_each_file(files, args);
  }

  // One file (or nothing selected): run it here, with its environments.
  std::string names;
  if (selected.empty()) {
    names = "-*";
  } else {
    for (const std::string& name : selected.begin()->second)
      names += (names.empty() ? "" : ":") + name;
  }
  GTEST_FLAG_SET(filter, names);
  ::testing::AddGlobalTestEnvironment(new PrivateFolders);
  if (!selected.empty()) {
    const FileSetUp& setup = registry()[selected.begin()->first];
    for (EnvironmentFactory make : setup.fixtures) ::testing::AddGlobalTestEnvironment(make());
    for (EnvironmentFactory make : setup.environments) ::testing::AddGlobalTestEnvironment(make());
  }
  return RUN_ALL_TESTS();
}
