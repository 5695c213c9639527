#include "support/python_server.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pvx_test {

namespace {

// A python3 that starts slowly on a loaded machine still prints its port
// well within this.
constexpr int kFirstLineMs = 20000;

// The port on the server's first line: the number after " port ", or the
// line's own number.
int PortOf(const std::string& line) {
  const size_t at = line.find(" port ");
  return atoi(line.c_str() + (at == std::string::npos ? 0 : at + 6));
}

}  // namespace

PythonServer::PythonServer(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"python3", "-u"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  struct pollfd wait = {out[0], POLLIN, 0};
  while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&wait, 1, kFirstLineMs) > 0) {
    char buffer[128];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  port_ = PortOf(line);
}

PythonServer::~PythonServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::vector<std::string> PythonServer::Script(const char* script, std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", script});
  return args;
}

}  // namespace pvx_test
