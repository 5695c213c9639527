// The program as a user meets it: started as a child process on the test's
// display, driven by real key presses (xdotool through the X server, as a
// keyboard would), and watched through its test report, which SIGUSR1 asks
// for again after each step.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "startup_program.h"

#include <X11/Xlib.h>

namespace {

using namespace pvx_startup_test;

// The output of a command, or "" when it fails.
std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool HaveXdotool() { return std::system("xdotool version >/dev/null 2>&1") == 0; }

// Polls until the condition holds, at most the given seconds (a loaded
// machine under the sanitizers is slow, never stuck).
template <class Condition>
bool WaitUntil(Condition condition, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

struct PaneLine {
  std::string folder;
  bool active = false;
  bool focused = false;
  std::string current;
  std::string status;  // the pane's status line
};

// A started program and what its last report said.
class Session {
 public:
  Session(Program& program, const std::vector<std::string>& args) : child_(program.Start(args)) {
    ready_ = child_.ReadUntil("report-end");
    const size_t at = child_.text.find("\npid\t");
    if (at != std::string::npos) pid_ = std::atol(child_.text.c_str() + at + 5);
    report_ = child_.text;
  }
  // A program the test did not end is ended as the desktop would (timeout
  // passes the signal on).
  ~Session() {
    if (finished_) return;
    kill(child_.pid, SIGTERM);
    child_.Finish();
  }
  bool ready() const { return ready_ && pid_ > 0; }
  const std::string& report() const { return report_; }

  // The main window, focused so that the keys reach it.
  bool FocusMainWindow() {
    const std::vector<std::string> windows = Windows();
    if (windows.empty()) return false;
    main_ = windows.front();
    return std::system(("xdotool windowfocus --sync " + main_).c_str()) == 0;
  }
  // The program's visible windows with a title (the main window and its
  // dialogs; menus have none), oldest first.
  std::vector<std::string> Windows() const {
    std::vector<std::string> ids;
    const std::string out = Run("xdotool search --onlyvisible --pid " + std::to_string(pid_) +
                                " --name Plenavox 2>/dev/null");
    // Menus and tool tips (override-redirect windows, which the toolkit may
    // title too) are no windows of their own for the user.
    // A window may go while it is looked at: that error is no error here.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(nullptr);
    size_t from = 0;
    for (size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string id = out.substr(from, end - from);
      XWindowAttributes attributes{};
      if (display && XGetWindowAttributes(display, static_cast<::Window>(std::stoul(id)),
                                          &attributes) &&
          attributes.override_redirect)
        continue;
      ids.push_back(id);
    }
    if (display) {
      XSync(display, False);
      XCloseDisplay(display);
    }
    XSetErrorHandler(previous);
    return ids;
  }
  void Keys(const std::string& keys) { std::system(("xdotool key " + keys).c_str()); }
  // The close button of the title bar: the window manager sends the window
  // its delete message, as this does.
  bool CloseMainWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (!display || main_.empty()) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<::Window>(std::stoul(main_));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
    XCloseDisplay(display);
    return sent;
  }

  // Asks for a fresh report and reads it.
  bool Report() {
    child_.text.clear();
    if (kill(pid_, SIGUSR1) != 0 || !child_.ReadUntil("report-end")) return false;
    report_ = child_.text.substr(child_.text.rfind("report-begin"));
    return true;
  }
  std::vector<PaneLine> Panes() const {
    std::vector<PaneLine> panes;
    size_t at = 0;
    while ((at = report_.find("\npane\t", at)) != std::string::npos) {
      const size_t end = report_.find('\n', at + 1);
      std::vector<std::string> fields;
      size_t from = at + 1;
      for (size_t tab; (tab = report_.find('\t', from)) < end; from = tab + 1)
        fields.push_back(report_.substr(from, tab - from));
      fields.push_back(report_.substr(from, end - from));
      if (fields.size() >= 7)
        panes.push_back({fields[1], fields[3] == "1", fields[4] == "1", fields[6],
                         fields.size() >= 8 ? fields[7] : std::string()});
      at = end;
    }
    return panes;
  }
  // Reports until the panes satisfy the condition.
  template <class Condition>
  bool WaitForPanes(Condition condition) {
    return WaitUntil([&] { return Report() && condition(Panes()); });
  }
  // The status bar's clock field of the last report.
  std::string Clock() const {
    const size_t at = report_.find("\nstatus\t");
    if (at == std::string::npos) return std::string();
    const size_t from = at + 8, end = report_.find_first_of("\t\n", from);
    return report_.substr(from, end - from);
  }
  bool Running() const { return kill(pid_, 0) == 0; }
  // The program's exit status once it ended by itself.
  int Finish() {
    finished_ = true;
    return child_.Finish();
  }

 private:
  Child child_;
  bool ready_ = false;
  bool finished_ = false;
  long pid_ = 0;
  std::string main_;
  std::string report_;
};

class UserPathTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
    program_.WriteSettings();
    program_.env()["PVX_TEST_REPORT"] = "stay";
    for (const char* dir : {"/one", "/one/inner", "/two", "/two/deeper"})
      mkdir((root_.path() + dir).c_str(), 0755);
    pvx_test::write_file(root_.path() + "/one/notes.txt", "notes\n");
    // The type column asks GIO's MIME database, which GIO keeps for good:
    // the leak checker's rule for it needs whole stacks.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    program_.env()["LSAN_OPTIONS"] =
        std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") + "fast_unwind_on_malloc=0";
  }
  std::string Path(const std::string& name) const { return root_.path() + name; }

  pvx_test::TempDir root_;
  Program program_{root_};
};

// Folders named on the command line open in the panes, whatever folders the
// last session left.
TEST_F(UserPathTest, FoldersOnTheCommandLineOpenInThePanes) {
  pvx_test::write_file(root_.path() + "/config/plenavox/plenavox.ini",
                       "[Test]\nLogExit=1\n[Debug]\nLogPath=" + program_.trace() +
                           "\n[Left]\ndir=" + Path("/two") + "\n[Right]\ndir=" + Path("/two") +
                           "\n");
  const struct {
    std::vector<std::string> args;
    std::string left, right;
  } cases[] = {
      {{Path("/one")}, Path("/one"), Path("/two")},
      {{Path("/one"), Path("/two/deeper")}, Path("/one"), Path("/two/deeper")},
  };
  for (const auto& c : cases) {
    Session session(program_, c.args);
    ASSERT_TRUE(session.ready()) << c.args[0];
    const std::vector<PaneLine> panes = session.Panes();
    ASSERT_EQ(panes.size(), 2u) << session.report();
    EXPECT_EQ(panes[0].folder, c.left) << session.report();
    EXPECT_EQ(panes[1].folder, c.right) << session.report();
    // The first folder is in the pane the user starts in.
    EXPECT_TRUE(panes[0].active) << session.report();
  }
}

// Tab in a file list goes to the other pane's list, and Enter then acts
// there; a second Tab comes back.
TEST_F(UserPathTest, TabMovesBetweenThePanesLists) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].focused; }))
      << session.report();

  session.Keys("Tab");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[1].focused && p[1].active && !p[0].active;
  })) << session.report();
  // The cursor starts on ".."; Down reaches "deeper", Enter goes into it.
  session.Keys("Down Return");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[1].folder == Path("/two/deeper") && p[0].folder == Path("/one");
  })) << session.report();

  session.Keys("Tab");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].active && !p[1].active;
  })) << session.report();
}

// The ways out a user takes end the program cleanly: status 0, the exit
// steps run to the end, nothing printed by the sanitizers, and the exit
// question asked once (F10 asks; No ends the program). The end by SIGTERM:
// test_startup_exits.cpp.
TEST_F(UserPathTest, EachExitRouteEndsCleanlyAfterOneQuestion) {
  const struct {
    const char* name;
    const char* keys;  // null: the window manager's close message
    bool asks;
  } routes[] = {
      {"F10", "F10", true},
      {"File > Exit", "alt+f x", true},
      // Exit Now is the last entry of the File menu; the tray's Exit runs
      // the same command.
      {"File > Exit Now", "alt+f Up Return", false},
      {"close button", nullptr, true},
  };
  for (const auto& route : routes) {
    std::remove(program_.trace().c_str());
    Session session(program_, {Path("/one")});
    ASSERT_TRUE(session.ready()) << route.name << ": " << session.report();
    ASSERT_TRUE(session.FocusMainWindow()) << route.name;
    if (route.keys)
      session.Keys(route.keys);
    else
      ASSERT_TRUE(session.CloseMainWindow()) << route.name;
    std::string question;
    if (route.asks) {
      // The question is the program's second window; Enter answers No.
      ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; })) << route.name;
      question = session.Windows().back();
      std::system(("xdotool windowfocus --sync " + question).c_str());
      session.Keys("Return");
    }
    // Ended, and never another question on the way.
    std::string again;
    EXPECT_TRUE(WaitUntil([&] {
      if (!session.Running()) return true;
      const std::vector<std::string> windows = session.Windows();
      for (size_t i = 1; i < windows.size(); ++i)
        if (windows[i] != question) again = windows[i];
      return !again.empty();
    })) << route.name;
    EXPECT_EQ(again, "") << route.name << ": asked again";
    EXPECT_EQ(session.Finish(), 0) << route.name;
    EXPECT_EQ(pvx_test::read_file(program_.trace()), "dtor2") << route.name;
    const std::string errors = pvx_test::read_file(program_.errors());
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << route.name << ": " << errors;
  }
}

// At the first start every column shows a short name, a size, a date and a
// type whole, and the name column takes the width the others leave.
TEST_F(UserPathTest, NoColumnCutsAShortEntryAtFirstStart) {
  for (const char* name : {"/one/readme.txt", "/one/photo.jpg", "/one/archive.tar.gz",
                           "/one/Makefile", "/one/script.sh", "/one/notes.md"})
    pvx_test::write_file(Path(name), std::string(123456, 'x'));
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  EXPECT_EQ(session.report().find("\ncut\t"), std::string::npos) << session.report();
}

// What the list shows is what the entry is: a link to a folder sits among
// the folders, shows no size of its own and Enter goes into it; a name with
// a line break is shown escaped on one line in the pane's status line.
TEST_F(UserPathTest, LinksToFoldersAndOddNamesShowWhatTheyAre) {
  ASSERT_EQ(symlink(Path("/two").c_str(), Path("/one/zlink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("/one/broken").c_str()), 0);
  pvx_test::write_file(Path("/one/odd\nname.txt"), "odd\n");
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].focused; }))
      << session.report();
  // "..", "inner", "zlink", then the files: the link sorts with the folders.
  session.Keys("Down Down");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p[0].current == "zlink"; }))
      << session.report();
  // No link text's length (5 bytes "/two" aside: the whole target path) as a size.
  const std::string linkTarget = std::to_string(Path("/two").size());
  EXPECT_EQ(session.Panes()[0].status.find(" " + linkTarget + " "), std::string::npos)
      << session.Panes()[0].status;
  session.Keys("Return");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/one/zlink") && p[0].current == "..";
  })) << session.report();
  // Back up: the cursor returns to the link; the files follow.
  session.Keys("BackSpace");
  ASSERT_TRUE(session.WaitForPanes(
      [&](const std::vector<PaneLine>& p) { return p[0].folder == Path("/one"); }))
      << session.report();
  session.Keys("Home Down Down Down Down");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].current == "notes.txt" || p[0].current == "odd\\x0Aname.txt";
  })) << session.report();
  session.Keys("End");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].current == "odd\\x0Aname.txt" &&
           p[0].status.find("odd\\x0Aname.txt") != std::string::npos;
  })) << session.report();
}

// The status bar's clock shows the time and goes on showing it.
TEST_F(UserPathTest, StatusBarClockTicks) {
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  const std::string first = session.Clock();
  ASSERT_FALSE(first.empty()) << session.report();
  // The clock shows seconds: within a few seconds it shows another time.
  EXPECT_TRUE(WaitUntil([&] { return session.Report() && session.Clock() != first; }, 30))
      << session.report();
}

// F2 renames in place; a typed path is refused with a message and the file
// stays where it was.
TEST_F(UserPathTest, RenameInPlaceRefusesAPath) {
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("Down Down");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].current == "notes.txt"; }))
      << session.report();
  session.Keys("F2 ctrl+a");
  std::system("xdotool type --delay 20 'inner/moved.txt'");
  session.Keys("Return");
  // The refusal is a message box: the program's second window.
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; })) << session.report();
  std::system(("xdotool windowfocus --sync " + session.Windows().back()).c_str());
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
  EXPECT_TRUE(pvx_test::exists(Path("/one/notes.txt")));
  EXPECT_FALSE(pvx_test::exists(Path("/one/inner/moved.txt")));
  // A plain name is taken.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("Escape");
  session.Keys("F2 ctrl+a");
  std::system("xdotool type --delay 20 'renamed.txt'");
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::exists(Path("/one/renamed.txt")); }));
  EXPECT_FALSE(pvx_test::exists(Path("/one/notes.txt")));
}

}  // namespace
