// The machine's processes as the task list shows them, read from /proc, and
// the one way the list signals one: to the very process that was listed.
// A row keeps the process's number and its start time; the signal goes
// through a process descriptor opened on that number and only after the
// start time read through it matches, so a process that ended, and another
// that got its number since, are never signalled.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessIdentity {
  pid_t pid = 0;
  // Clock ticks after boot (/proc/<pid>/stat, field 22); 0 when unknown or
  // when the process has ended (a zombie waiting for its parent).
  unsigned long long startTime = 0;
};

struct ProcessEntry {
  ProcessIdentity identity;
  // The program file (the exe link); for a process whose link cannot be read
  // (another user's), the program its command line names, else its name in
  // the kernel's table.
  std::string path;
};

// The start time of the process with the number, 0 when there is none (or
// its stat cannot be read). The procRoot is for tests: a tree laid out as /proc.
unsigned long long ReadProcessStartTime(pid_t pid, const std::string& procRoot = "/proc");
// The program of one process; empty for a kernel thread (no command line, no
// program) or a process that went meanwhile.
std::string ReadProcessPath(pid_t pid, const std::string& procRoot = "/proc");
// Every process with a program, in the order of their numbers.
std::vector<ProcessEntry> ListProcesses(const std::string& procRoot = "/proc");

enum SignalResult {
  SIGNAL_SENT = 0,
  // The listed process is not there any more: it ended, or its number now
  // belongs to another process. Nothing was signalled.
  SIGNAL_GONE = 1,
  // The system refused (no permission); errno tells why.
  SIGNAL_FAILED = 2,
};
SignalResult SignalListedProcess(const ProcessIdentity& identity, int signal);
