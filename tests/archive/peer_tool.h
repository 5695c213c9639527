// Running the real peer tools of the archive tests: a command line run by
// the shell in a folder of the test's own, its output captured.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pvx_test {

// Quotes a text for the shell.
inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs `command` in `folder`; the exit status (-1 when it could not run).
// Its output goes to `output` when one is given, else it is dropped.
inline int run_in(const std::string& folder, const std::string& command,
                  std::string* output = nullptr) {
  std::string line = "cd " + shell_quote(folder) + " && " + command + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    if (output) output->append(buffer, got);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pvx_test
