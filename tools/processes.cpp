#include "tools/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::string text;
  char buffer[4096];
  // A command line may be long; the first few kilobytes say what runs.
  in.read(buffer, sizeof buffer);
  text.assign(buffer, static_cast<size_t>(in.gcount()));
  return text;
}

std::string ProcPath(const std::string& root, pid_t pid, const char* name) {
  return root + "/" + std::to_string(pid) + "/" + name;
}

// The start time from a stat line: the fields after the name, which is
// in parentheses and may hold blanks and parentheses itself. A process that
// has ended and waits for its parent to collect it (a zombie) counts as
// gone: 0.
unsigned long long StartTimeFromStat(const std::string& stat) {
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // Field 3 (state) follows the name; the start time is field 22.
  const char* at = stat.c_str() + close + 1;
  while (*at == ' ') ++at;
  if (*at == 'Z' || *at == 'X' || *at == 'x') return 0;
  for (int field = 3; field < 22; ++field) {
    while (*at == ' ') ++at;
    if (!*at) return 0;
    while (*at && *at != ' ') ++at;
  }
  while (*at == ' ') ++at;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(at, &end, 10);
  return end != at ? value : 0;
}

long PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return syscall(SYS_pidfd_open, pid, 0);
#else
  errno = ENOSYS;
  return -1;
#endif
}

long PidfdSendSignal(int fd, int signal) {
#ifdef SYS_pidfd_send_signal
  return syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0);
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

unsigned long long ReadProcessStartTime(pid_t pid, const std::string& procRoot) {
  return StartTimeFromStat(ReadSmallFile(ProcPath(procRoot, pid, "stat")));
}

std::string ReadProcessPath(pid_t pid, const std::string& procRoot) {
  char link[4096];
  const ssize_t length = readlink(ProcPath(procRoot, pid, "exe").c_str(), link, sizeof link - 1);
  if (length > 0) {
    std::string path(link, static_cast<size_t>(length));
    // A program replaced on disk since it started is still the one running.
    static const char kDeleted[] = " (deleted)";
    const size_t n = sizeof kDeleted - 1;
    if (path.size() > n && path.compare(path.size() - n, n, kDeleted) == 0)
      path.erase(path.size() - n);
    return path;
  }
  // A kernel thread has no command line: it is no program.
  const std::string commandLine = ReadSmallFile(ProcPath(procRoot, pid, "cmdline"));
  if (commandLine.empty()) return std::string();
  const std::string first = commandLine.substr(0, commandLine.find('\0'));
  if (!first.empty() && first[0] == '/') return first;
  std::string name = ReadSmallFile(ProcPath(procRoot, pid, "comm"));
  while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
  return name.empty() ? first : name;
}

std::vector<ProcessEntry> ListProcesses(const std::string& procRoot) {
  std::vector<ProcessEntry> entries;
  std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(procRoot.c_str()), closedir);
  if (!folder) return entries;
  while (const dirent* entry = readdir(folder.get())) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    if (*end || number <= 0 || end == entry->d_name) continue;
    ProcessEntry process;
    process.identity.pid = static_cast<pid_t>(number);
    // The start time first: a path read after it belongs to this process or
    // to none (a process that went in between gives no path).
    process.identity.startTime = ReadProcessStartTime(process.identity.pid, procRoot);
    if (!process.identity.startTime) continue;
    process.path = ReadProcessPath(process.identity.pid, procRoot);
    if (process.path.empty()) continue;
    entries.push_back(std::move(process));
  }
  std::sort(entries.begin(), entries.end(), [](const ProcessEntry& a, const ProcessEntry& b) {
    return a.identity.pid < b.identity.pid;
  });
  return entries;
}

SignalResult SignalListedProcess(const ProcessIdentity& identity, int signal) {
  if (identity.pid <= 0 || !identity.startTime) return SIGNAL_GONE;
  const long fd = PidfdOpen(identity.pid);
  if (fd < 0) {
    if (errno == ESRCH) return SIGNAL_GONE;
    if (errno != ENOSYS) return SIGNAL_FAILED;
  }
  // Checked after the descriptor is open: from then on it names this one
  // process, whatever happens to the number, so a matching start time read
  // now proves it is the listed one.
  if (ReadProcessStartTime(identity.pid) != identity.startTime) {
    if (fd >= 0) close(static_cast<int>(fd));
    return SIGNAL_GONE;
  }
  long sent;
  if (fd >= 0) {
    sent = PidfdSendSignal(static_cast<int>(fd), signal);
    const int error = errno;
    close(static_cast<int>(fd));
    errno = error;
  } else {
    // A kernel without process descriptors: the start time was checked
    // just now, which leaves only the moment between check and signal.
    sent = kill(identity.pid, signal);
  }
  if (sent == 0) return SIGNAL_SENT;
  return errno == ESRCH ? SIGNAL_GONE : SIGNAL_FAILED;
}
