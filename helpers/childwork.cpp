/*
 * Forks a child that runs a callback and gathers, in the parent, the bytes the callback writes to
 * a pipe. The parent reads until end of file, the deadline or the size limit, then kills and reaps
 * the child before it judges the answer. Blocking calls are retried when a signal interrupts them.
 */
#include "helpers/childwork.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

bool WriteWhole(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

bool RunInChild(const std::function<void(int fd)>& work, size_t maxBytes, int timeoutMs,
                std::string& answer) {
  answer.clear();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    work(fds[1]);
    _exit(0);
  }
  // End of file comes only once no process holds the write end, so with this copy open a finished
  // child would still run into the timeout.
  close(fds[1]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool complete = false, tooMuch = false;
  char chunk[65536];
  for (;;) {
    // Measured anew each round, so neither signals nor many small chunks stretch the deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd wait{fds[0], POLLIN, 0};
    const int ready = poll(&wait, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      complete = true;
      break;
    }
    // With maxBytes 100000 and 65536 bytes held, 40000 more would make 105536: the loop ends
    // before appending.
    if (answer.size() + size_t(n) > maxBytes) {
      tooMuch = true;
      break;
    }
    answer.append(chunk, size_t(n));
  }
  close(fds[0]);
  // The child is stopped and reaped here, never left running or a zombie. One
  // that closed its end by ending keeps the status it ended with: a process
  // already ending takes no further signal.
  kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool ok = complete && !tooMuch && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) answer.clear();
  return ok;
}
