// The self-extractor's window as a user meets it: a self-extracting file
// made by the builder is started on the test's display, the target folder
// is typed into its window and Enter (the Extract button) pressed; the
// files are then on disk. Cancel leaves nothing behind, and the archive's
// command runs only when the user answers its question with Yes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/sfx_build.h"
#include "filesystem/fs_test_util.h"

extern char** environ;

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;

namespace {

class SfxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sfxStubPath = PVX_SFX_STUB;
    for (const char* tool : {"zip", "xdotool"}) ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
    ASSERT_TRUE(getenv("DISPLAY")) << "the window needs a display";
    // No accessibility bridge: it holds its bus connection to the end, which
    // the leak checker of a sanitized extractor would report.
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_EQ(0, run_in(dir_.path(),
                        "mkdir -p src/docs && printf 'hello\\n' > src/a.txt && "
                        "seq 1 20000 > src/docs/numbers.txt && cd src && zip -q -r ../p.zip .")
                     .status);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // A self-extracting file with a window, its command given or none.
  std::string Build(const std::string& title, const std::string& command) {
    std::vector<std::string> args{"/zip=" + dir_.file("p.zip"), "/sfx=" + dir_.file(title + ".run"),
                                  "/title=" + title, "/defaultpath=" + dir_.file("proposed")};
    if (!command.empty()) args.push_back("/exec=" + command);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    ::testing::internal::CaptureStdout();
    const int result = BuildSelfExtractor(static_cast<int>(argv.size()), argv.data());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    return dir_.file(title + ".run");
  }

  // Starts the file as a user does, and waits for its window to show.
  void Start(const std::string& program, const std::string& title) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, dir_.file("out.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.file("err.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ASSERT_EQ(0, posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ));
    posix_spawn_file_actions_destroy(&actions);
    window_ = FindWindow(title);
    ASSERT_FALSE(window_.empty()) << read_file(dir_.file("err.log")) << "\nwindows shown:\n"
                                  << ShownWindows();
  }

  // The names of the windows shown on the display, for a failure's message:
  // a window that never came may have been another one (a message).
  std::string ShownWindows() {
    return run_in(dir_.path(), "timeout 10 xdotool search --onlyvisible --name '' getwindowname %@")
        .out;
  }

  // The id of the shown window of that title; empty when none shows within
  // the bound.
  std::string FindWindow(const std::string& title) {
    std::string pattern = "^";
    for (char c : title) {
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
      pattern += c;
    }
    const pvx_test::RunResult found =
        run_in(dir_.path(), "timeout 60 xdotool search --sync --onlyvisible --name " +
                                shell_quote(pattern + "$"));
    return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
  }

  // Keys to the window, as typed at the keyboard.
  void Keys(const std::string& window, const std::string& keys) {
    ASSERT_EQ(
        0, run_in(dir_.path(), "timeout 60 xdotool windowfocus --sync " + window + " key " + keys)
               .status);
  }
  void Type(const std::string& window, const std::string& text) {
    ASSERT_EQ(0, run_in(dir_.path(), "timeout 60 xdotool windowfocus --sync " + window +
                                         " type --delay 20 " + shell_quote(text))
                     .status);
  }

  // The program's exit status once it ended; -1 when it did not in time.
  int Ended() {
    int status = 0;
    const bool ended =
        pvx_test::wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pvx_test::TempDir dir_;
  pid_t pid_ = -1;
  std::string window_;
};

// The folder typed replaces the proposed one; the files come out whole. The
// question about the command is answered by each key a user may press:
// only Yes runs it, and Enter alone does not.
TEST_F(SfxWindow, TheTypedFolderReceivesTheFilesAndTheCommandWaitsForYes) {
  const struct {
    const char* answer;
    bool runs;
  } cases[] = {{"alt+y", true}, {"Return", false}, {"alt+n", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string title = "Setup " + std::to_string(n);
    const std::string target = dir_.file("typed" + std::to_string(n++));
    Start(Build(title, "touch agreed"), title);
    Keys(window_, "ctrl+a BackSpace");
    Type(window_, target);
    Keys(window_, "Return");
    const std::string question = FindWindow("Run the command?");
    ASSERT_FALSE(question.empty()) << read_file(dir_.file("err.log")) << "\nwindows shown:\n"
                                   << ShownWindows();
    // Extracted before the question is asked.
    EXPECT_EQ(read_file(target + "/a.txt"), "hello\n");
    Keys(question, c.answer);
    if (c.runs)
      EXPECT_TRUE(pvx_test::wait_until([&] { return pvx_test::exists(target + "/agreed"); }));
    // The window stays with its Close button; Enter closes it.
    Keys(window_, "Return");
    EXPECT_EQ(Ended(), 0) << read_file(dir_.file("err.log"));
    EXPECT_EQ(pvx_test::read_tree(dir_.file("src")).size() + (c.runs ? 1 : 0),
              pvx_test::read_tree(target).size());
    EXPECT_EQ(read_file(target + "/docs/numbers.txt"),
              read_file(dir_.file("src/docs/numbers.txt")));
    EXPECT_EQ(pvx_test::exists(target + "/agreed"), c.runs);
    EXPECT_FALSE(pvx_test::exists(dir_.file("proposed")));
  }
}

// Cancel (its key, or Escape) ends the program with nothing made, whatever
// was typed.
TEST_F(SfxWindow, CancelLeavesNothing) {
  int n = 0;
  for (const char* how : {"alt+c", "Escape"}) {
    SCOPED_TRACE(how);
    const std::string title = "Cancelled " + std::to_string(n++);
    Start(Build(title, ""), title);
    Keys(window_, "ctrl+a BackSpace");
    Type(window_, dir_.file("typed"));
    Keys(window_, how);
    EXPECT_EQ(Ended(), 1);
    EXPECT_FALSE(pvx_test::exists(dir_.file("proposed")));
    EXPECT_FALSE(pvx_test::exists(dir_.file("typed")));
  }
}

}  // namespace
