// The processes under the task list: listing from /proc (the program file,
// a stand-in name where it cannot be read, kernel threads left out), and the
// signal that reaches only the listed process: sent to the running one,
// refused for one that ended (collected or not) and for a number whose start
// time no longer matches.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "filesystem/fs_test_util.h"
#include "support/sleeping_child.h"
#include "tools/processes.h"
#include "tools/tasklist.h"

namespace {

using pvx_test::SleepingChild;

std::string SleepProgram() {
  char resolved[PATH_MAX];
  const std::string found = pvx_test::command_output("command -v sleep");
  std::string path = found.substr(0, found.find('\n'));
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

const ProcessEntry* FindEntry(const std::vector<ProcessEntry>& entries, pid_t pid) {
  for (const ProcessEntry& entry : entries)
    if (entry.identity.pid == pid) return &entry;
  return nullptr;
}

TEST(Processes, AStartedProgramIsListedWithItsFileAndStartTime) {
  SleepingChild child;
  ASSERT_TRUE(child.WaitForExec());
  const std::vector<ProcessEntry> entries = ListProcesses();
  const ProcessEntry* entry = FindEntry(entries, child.pid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->path, SleepProgram());
  EXPECT_NE(entry->identity.startTime, 0u);
  EXPECT_EQ(entry->identity.startTime, ReadProcessStartTime(child.pid()));
  // The test's own process is there too, and the kernel's threads are not
  // (the second process of the machine is the kernel's thread starter).
  EXPECT_NE(FindEntry(entries, getpid()), nullptr);
  for (const ProcessEntry& process : entries) EXPECT_FALSE(process.path.empty());
}

TEST(Processes, CloseAndKillReachTheListedProcess) {
  struct Case {
    int signal;
  };
  for (const Case c : {Case{SIGTERM}, Case{SIGKILL}}) {
    SleepingChild child;
    ASSERT_TRUE(child.WaitForExec());
    const ProcessIdentity identity{child.pid(), ReadProcessStartTime(child.pid())};
    EXPECT_EQ(SignalListedProcess(identity, c.signal), SIGNAL_SENT);
    EXPECT_EQ(child.WaitForEnd(), c.signal);
  }
}

TEST(Processes, AnEndedOrReplacedProcessIsNeverSignalled) {
  {
    // Ended and collected: its number is free (or someone else's).
    SleepingChild child;
    ASSERT_TRUE(child.WaitForExec());
    const ProcessIdentity identity{child.pid(), ReadProcessStartTime(child.pid())};
    kill(child.pid(), SIGKILL);
    ASSERT_EQ(child.WaitForEnd(), SIGKILL);
    EXPECT_EQ(SignalListedProcess(identity, SIGTERM), SIGNAL_GONE);
  }
  {
    // Ended and not yet collected by its parent: gone as well, and not listed.
    SleepingChild child;
    ASSERT_TRUE(child.WaitForExec());
    const ProcessIdentity identity{child.pid(), ReadProcessStartTime(child.pid())};
    kill(child.pid(), SIGKILL);
    ASSERT_TRUE(pvx_test::wait_until([&] { return ReadProcessStartTime(child.pid()) == 0; }));
    EXPECT_EQ(SignalListedProcess(identity, SIGTERM), SIGNAL_GONE);
    EXPECT_EQ(FindEntry(ListProcesses(), child.pid()), nullptr);
    EXPECT_EQ(child.WaitForEnd(), SIGKILL);
  }
  {
    // The number now belongs to a process that started at another time: the
    // row's process is gone, and the one running under its number goes on.
    SleepingChild child;
    ASSERT_TRUE(child.WaitForExec());
    const ProcessIdentity other{child.pid(), ReadProcessStartTime(child.pid()) + 1};
    EXPECT_EQ(SignalListedProcess(other, SIGKILL), SIGNAL_GONE);
    EXPECT_EQ(SignalListedProcess(ProcessIdentity{child.pid(), 0}, SIGKILL), SIGNAL_GONE);
    EXPECT_EQ(child.WaitForEnd(1), 0);
    EXPECT_TRUE(child.Running());
  }
}

// A tree laid out as /proc: a name with blanks and parentheses, a program
// replaced on disk, a process whose program link cannot be read (another
// user's) with an absolute or a bare command, a kernel thread, a zombie.
TEST(Processes, ProcTreeFieldsAndStandInNames) {
  pvx_test::TempDir proc;
  auto make = [&](int pid, const std::string& stat, const std::string& exe,
                  const std::string& cmdline, const std::string& comm) {
    const std::string dir = proc.file(std::to_string(pid));
    mkdir(dir.c_str(), 0755);
    pvx_test::write_file(dir + "/stat", stat);
    if (!exe.empty()) ASSERT_EQ(symlink(exe.c_str(), (dir + "/exe").c_str()), 0);
    pvx_test::write_file(dir + "/cmdline", cmdline);
    pvx_test::write_file(dir + "/comm", comm);
  };
  const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
  // Fields 3 to 21 are 19 fields: state and 18 numbers, then the start time.
  make(10, "10 (a) b (c)) S" + tail + " 4242 0 0\n", "/opt/prog (deleted)", "x", "a");
  make(11, "11 (other) S" + tail + " 77 0\n", "", std::string("/usr/bin/other\0-v\0", 18), "other");
  make(12, "12 (bare) S" + tail + " 78 0\n", "", std::string("bare\0", 5), "bare-comm\n");
  make(13, "13 (kthreadd) S" + tail + " 5 0\n", "", "", "kthreadd\n");
  make(14, "14 (dead) Z" + tail + " 90 0\n", "/usr/bin/dead", "dead", "dead");
  mkdir(proc.file("self").c_str(), 0755);

  EXPECT_EQ(ReadProcessStartTime(10, proc.path()), 4242u);
  EXPECT_EQ(ReadProcessStartTime(14, proc.path()), 0u);
  EXPECT_EQ(ReadProcessStartTime(99, proc.path()), 0u);
  const std::vector<ProcessEntry> entries = ListProcesses(proc.path());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].path, "/opt/prog");
  EXPECT_EQ(entries[1].path, "/usr/bin/other");
  EXPECT_EQ(entries[2].path, "bare-comm");
  EXPECT_EQ(entries[1].identity.startTime, 77u);
}

TEST(Processes, TasksAreTitledByTheirWindowElseTheirFileAndSortedWithoutCase) {
  std::vector<ProcessEntry> processes = {
      {{1, 5}, "/usr/bin/zeta"},
      {{2, 6}, "/usr/bin/Alpha.bin"},
      {{3, 7}, "/usr/bin/beta"},
      {{4, 8}, "/usr/bin/gamma"},
  };
  const std::map<pid_t, std::string> titles = {{3, "BETA window"}, {4, "alpha Window"}};
  TaskArray tasks;
  EXPECT_EQ(FillTaskArray(tasks, processes, titles), 4u);
  ASSERT_EQ(tasks.size(), 4u);
  EXPECT_EQ(tasks[0].title, "alpha Window");
  EXPECT_EQ(tasks[0].identity.pid, 4);
  EXPECT_EQ(tasks[1].title, "Alpha.bin");
  EXPECT_EQ(tasks[2].title, "BETA window");
  EXPECT_EQ(tasks[3].title, "zeta");
  EXPECT_EQ(tasks[3].path, "/usr/bin/zeta");
  EXPECT_EQ(tasks[3].identity.startTime, 5u);
}

}  // namespace
