// A server written in python3 on the loopback, for tests of the program as
// a web client: started from an argument vector, its port read from the
// first line it prints, stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pvx_test {

class PythonServer {
 public:
  // Runs python3 with the arguments. The server prints its port on its
  // first line, alone or after the word "port" (as http.server does); the
  // wait for that line is bounded. port() is 0 when none came.
  explicit PythonServer(const std::vector<std::string>& args);
  ~PythonServer();
  PythonServer(const PythonServer&) = delete;
  PythonServer& operator=(const PythonServer&) = delete;

  int port() const { return port_; }

  // A script run by python3 -c, with its own arguments.
  static std::vector<std::string> Script(const char* script, std::vector<std::string> args);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace pvx_test
