// The program as a user meets it, for the user's-path tests
// (test_userpath*.cpp): started as a child process on the test's
// display, driven by real key presses (xdotool through the X server, as a
// keyboard would), and watched through its test report, which SIGUSR1 asks
// for again after each step.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "startup_program.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace userpath_test {

using namespace pvx_startup_test;

// The output of a command, or "" when it fails. The commands asked here are
// questions to the display (xdotool, xclip), which answer at once: one that
// waits on a program that went is ended after 30 seconds, with what it
// started, and its caller sees "".
constexpr int kQuestionSeconds = 30;
inline std::string BoundedOutput(const std::string& command) {
  return pvx_test::command_output(command, kQuestionSeconds);
}

// Whether xdotool is installed; not whether it reaches the display, as
// "xdotool version" (which opens it) would say: a display slow to answer on
// a loaded machine skipped the test as if the tool were missing, and a
// fixture's own set-up then ran on the skipped one's missing folders.
inline bool HaveXdotool() { return pvx_test::have_tool("xdotool"); }

// The test in which an xdotool command failed, if one did (Xdotool).
inline const ::testing::TestInfo* g_testWithFailedCommand = nullptr;
inline bool CommandFailedInThisTest() {
  return g_testWithFailedCommand &&
         g_testWithFailedCommand == ::testing::UnitTest::GetInstance()->current_test_info();
}

// Polls until the condition holds, at most the seconds given. Once an xdotool
// command of the test has failed, nothing the test waits for will come (the
// key never reached the program): every wait ends at once, false.
template <class Condition>
bool WaitUntil(Condition condition, int seconds = 60) {
  return pvx_test::wait_until([&] { return CommandFailedInThisTest() || condition(); }, seconds) &&
         !CommandFailedInThisTest();
}

// Runs one xdotool command that acts on the display (keys, typing, the
// pointer, the focus), bounded as every outside command of a test is. One
// that fails (a key the server did not take on a loaded machine, a window
// gone) fails the test at once, saying which command and how: otherwise it
// showed only as the next wait running out a minute later. The test's later
// commands are then not sent (a key's release excepted, which the display
// must not miss): the program stays as the failure found it, and is ended
// from there.
inline void FailCommand(const std::string& command, int status) {
  g_testWithFailedCommand = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string how = "status " + std::to_string(status);
  if (status == -1)
    how = "it could not run";
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 124)
    how = "ended after " + std::to_string(pvx_test::kCommandSeconds) + " seconds";
  else if (WIFEXITED(status))
    how = "exit status " + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    how = "signal " + std::to_string(WTERMSIG(status));
  FAIL() << "\"" << command << "\" failed (" << how << ")";
}
inline bool Xdotool(const std::string& arguments) {
  if (CommandFailedInThisTest() && arguments.rfind("keyup ", 0) != 0) return false;
  const std::string command = "xdotool " + arguments;
  const int status = pvx_test::system_bounded(command);
  if (status == 0) return true;
  FailCommand(command, status);
  return false;
}

struct PaneLine {
  std::string folder;
  bool active = false;
  bool focused = false;
  int mode = -1;  // 0 brief, 1 full, 2 quick view, 3 thumbnails
  std::string current;
  std::string status;  // the pane's status line
  int x = -1;          // where it stands on the screen; -1 hidden
};

// One command of the main menu as the user would find it opened.
struct MenuLine {
  std::string label;
  bool enabled = false;
  bool checked = false;
  std::string key;   // the key the item shows; empty when none
  std::string help;  // what the status bar says while it is highlighted
};

// A started program and what its last report said.
class Session {
 public:
  Session(Program& program, const std::vector<std::string>& args)
      : child_(program.Start(args)), errors_(program.errors()) {
    ready_ = child_.ReadUntil("report-end");
    const size_t at = child_.text.find("\npid\t");
    if (at != std::string::npos) pid_ = std::atol(child_.text.c_str() + at + 5);
    report_ = child_.text;
  }
  // A program the test did not end is ended as the desktop would (timeout
  // passes the signal on). A memory error or undefined behaviour the
  // sanitizers saw in it on the way, or a critical of the toolkit (a
  // widget given less room than it needs, a call on a dead object), fails
  // the test.
  ~Session() {
    if (finished_) return;
    kill(child_.pid, SIGTERM);
    child_.Finish();
    CheckErrors();
  }
  bool ready() const { return ready_ && pid_ > 0; }
  // The program's process, for looking at its windows.
  long pid() const { return pid_; }
  const std::string& report() const { return report_; }

  // The main window, focused so that the keys reach it. A window that has
  // just been shown again may not take the focus yet (the server maps it
  // after the program asked): the focus is asked for until it is there.
  bool FocusMainWindow() {
    return WaitUntil([&] {
      const std::vector<std::string> windows = Windows();
      if (windows.empty()) return false;
      main_ = windows.front();
      const int rc = pvx_test::system_bounded(("xdotool windowfocus --sync " + main_).c_str());
      if (rc != 0)
        fprintf(stderr,
                "the main window %s did not take the focus (xdotool status %d, %zu windows, focus "
                "on %s)\n",
                main_.c_str(), rc, windows.size(),
                BoundedOutput("xdotool getwindowfocus 2>&1").c_str());
      return rc == 0;
    });
  }
  // The program's visible windows (the main window and its dialogs; menus
  // and tool tips are override-redirect windows, no windows of their own for
  // the user), oldest first.
  std::vector<std::string> Windows() const {
    std::vector<std::string> ids;
    for (const TopWindow& window : TopWindows())
      if (window.mapState == IsViewable && !window.overrideRedirect) ids.push_back(window.id);
    return ids;
  }
  // Every shown window of the program, the override-redirect pop-up menus
  // and tool tips included (Windows() leaves those out).
  size_t ShownWindows() const {
    size_t shown = 0;
    for (const TopWindow& window : TopWindows()) shown += window.mapState == IsViewable;
    return shown;
  }
  // Gives the keys to the program's newest window (a dialog or message it
  // just opened); false when it has none or the window does not take them.
  bool FocusNewestWindow() const {
    const std::vector<std::string> windows = Windows();
    return !windows.empty() && Xdotool("windowfocus --sync " + windows.back());
  }
  // Presses the keys that open a window of the program (a dialog, a
  // message), waits until it shows and gives it the next keys; false when
  // no window came.
  bool KeysToNewWindow(const std::string& open, const std::string& keys) {
    const size_t before = Windows().size();
    Keys(open);
    if (!WaitUntil([&] { return Windows().size() > before; })) return false;
    FocusNewestWindow();
    Keys(keys);
    return true;
  }
  // Answers the program's message box with Enter; true when one came and went.
  bool DismissMessage() {
    if (!WaitUntil([&] { return Windows().size() >= 2; })) return false;
    FocusNewestWindow();
    Keys("Return");
    return WaitUntil([&] { return Windows().size() == 1; });
  }
  // Opens a menu of the menu bar by its key and waits until it is shown
  // (a pop-up window of its own), so that the next keys go to it.
  bool OpenMenu(const std::string& keys) {
    const size_t before = ShownWindows();
    Keys(keys);
    return WaitUntil([&] { return ShownWindows() > before; });
  }
  // Opens a menu with its key and chooses in it with the keys once it shows
  // (keys sent before that would go to the list); true when the menu came
  // and went.
  bool Choose(const std::string& open, const std::string& keys) {
    const size_t before = ShownWindows();
    if (!OpenMenu(open)) return false;
    Keys(keys);
    return WaitUntil([&] { return ShownWindows() == before; });
  }
  // Presses the keys (xdotool's names, separated by spaces); none is no
  // press at all.
  bool Keys(const std::string& keys) { return keys.empty() || Xdotool("key " + keys); }
  // The close button of the title bar: the window manager sends the window
  // its delete message, as this does.
  bool CloseMainWindow() { return CloseWindow(main_); }
  // The same message to any window of the program, by its id.
  static bool CloseWindow(const std::string& id) {
    if (id.empty()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<::Window>(std::stoul(id));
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
  // The tab-separated fields of each report line of the kind ("pane",
  // "menu"), the kind first.
  std::vector<std::vector<std::string>> Lines(const std::string& kind) const {
    std::vector<std::vector<std::string>> lines;
    const std::string start = "\n" + kind + "\t";
    size_t at = 0;
    while ((at = report_.find(start, at)) != std::string::npos) {
      const size_t end = report_.find('\n', at + 1);
      std::vector<std::string> fields;
      size_t from = at + 1;
      for (size_t tab; (tab = report_.find('\t', from)) < end; from = tab + 1)
        fields.push_back(report_.substr(from, tab - from));
      fields.push_back(report_.substr(from, end - from));
      lines.push_back(std::move(fields));
      at = end;
    }
    return lines;
  }
  std::vector<PaneLine> Panes() const {
    std::vector<PaneLine> panes;
    for (const std::vector<std::string>& fields : Lines("pane"))
      if (fields.size() >= 7)
        panes.push_back({fields[1], fields[3] == "1", fields[4] == "1",
                         std::atoi(fields[5].c_str()), fields[6],
                         fields.size() >= 8 ? fields[7] : std::string(),
                         fields.size() >= 9 ? std::atoi(fields[8].c_str()) : -1});
    return panes;
  }
  std::vector<MenuLine> Menu() const {
    std::vector<MenuLine> items;
    for (const std::vector<std::string>& fields : Lines("menu"))
      if (fields.size() >= 5)
        items.push_back({fields[1], fields[2] == "1", fields[3] == "1", fields[4],
                         fields.size() >= 6 ? fields[5] : std::string()});
    return items;
  }
  // Whether the bar of the two-pane window (tool bar "tb0", drive bar "tb1",
  // "keybar", "prompt") is shown; false when there is none.
  bool BarShown(const std::string& name) const {
    for (const std::vector<std::string>& fields : Lines("bar"))
      if (fields.size() >= 3 && fields[1] == name) return fields[2] == "1";
    return false;
  }
  // The size a bar of the two-pane window has and the size it needs.
  struct BarSize {
    int width = -1, height = -1, bestWidth = -1, bestHeight = -1;
  };
  BarSize SizeOfBar(const std::string& name) const {
    for (const std::vector<std::string>& fields : Lines("bar"))
      if (fields.size() >= 7 && fields[1] == name)
        return {std::atoi(fields[3].c_str()), std::atoi(fields[4].c_str()),
                std::atoi(fields[5].c_str()), std::atoi(fields[6].c_str())};
    return BarSize();
  }
  // The labelled buttons of a tool bar: label, the width each has, the width
  // its picture and label need, whether it fits in the bar.
  struct ToolLine {
    std::string label;
    int width = -1, needed = -1;
    bool fits = false;
  };
  std::vector<ToolLine> Tools(const std::string& bar) const {
    std::vector<ToolLine> tools;
    for (const std::vector<std::string>& fields : Lines("tool"))
      if (fields.size() >= 6 && fields[1] == bar)
        tools.push_back({fields[2], std::atoi(fields[3].c_str()), std::atoi(fields[4].c_str()),
                         fields[5] == "1"});
    return tools;
  }
  // The menu command with the label; a blank one when there is none.
  MenuLine MenuItem(const std::string& label) const {
    for (const MenuLine& item : Menu())
      if (item.label == label) return item;
    return MenuLine();
  }
  // Reports until the panes satisfy the condition.
  template <class Condition>
  bool WaitForPanes(Condition condition) {
    return WaitUntil([&] { return Report() && condition(Panes()); });
  }
  // Presses the keys, then waits until the pane's cursor stands on the row
  // (the left pane unless told): the keys' work is done when it does.
  bool KeysUntilCurrent(const std::string& keys, const std::string& row, size_t pane = 0) {
    Keys(keys);
    return WaitForPanes(
        [&](const std::vector<PaneLine>& p) { return p.size() > pane && p[pane].current == row; });
  }
  // Moves the pane's cursor (the left pane unless told) with Down, then Up
  // once Down no longer moves it, until it stands on the row. After each key
  // it waits for the cursor to move: a look taken before the program handled
  // the key would press again and pass the row.
  bool CursorTo(const std::string& row, size_t pane = 0) {
    bool down = true;
    for (int step = 0; step < 64; ++step) {
      if (!Report() || Panes().size() <= pane) return false;
      const std::string at = Panes()[pane].current;
      if (at == row) return true;
      Keys(down ? "Down" : "Up");
      const bool moved = WaitUntil(
          [&] { return Report() && Panes().size() > pane && Panes()[pane].current != at; }, 10);
      if (!moved && !down) return false;  // neither way moves
      if (!moved) down = false;
    }
    return false;
  }
  // The class of the window that has the keys, in the last report.
  std::string FocusClass() const {
    const size_t at = report_.find("\nfocus\t");
    if (at == std::string::npos) return std::string();
    const size_t from = at + 7, end = report_.find_first_of("\t\n", from);
    return report_.substr(from, end - from);
  }
  // The status bar's clock field of the last report.
  std::string Clock() const {
    const size_t at = report_.find("\nstatus\t");
    if (at == std::string::npos) return std::string();
    const size_t from = at + 8, end = report_.find_first_of("\t\n", from);
    return report_.substr(from, end - from);
  }
  // The status bar's folder field of the last report: the program's working
  // folder, where the command line's programs run.
  std::string StatusFolder() const {
    const size_t at = report_.find("\nstatus\t");
    if (at == std::string::npos) return std::string();
    const size_t clockEnd = report_.find_first_of("\t\n", at + 8);
    if (clockEnd == std::string::npos || report_[clockEnd] != '\t') return std::string();
    const size_t end = report_.find('\n', clockEnd + 1);
    return report_.substr(clockEnd + 1, end - clockEnd - 1);
  }
  // Every window of the program, shown or not, for a failure's message: id,
  // map state, whether it is override-redirect, size, title.
  std::string DescribeWindows() const {
    std::string text;
    for (const TopWindow& window : TopWindows())
      text += window.id + " map=" + std::to_string(window.mapState) +
              " override=" + std::to_string(window.overrideRedirect) + " " +
              std::to_string(window.width) + "x" + std::to_string(window.height) + " \"" +
              window.title + "\"\n";
    return text;
  }
  bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0; }
  void CheckErrors() const {
    const std::string errors = pvx_test::read_file(errors_);
    if (errors.find("ERROR: AddressSanitizer") != std::string::npos ||
        errors.find("runtime error:") != std::string::npos ||
        errors.find("-CRITICAL **") != std::string::npos)
      ADD_FAILURE() << "the program:\n" << errors;
  }
  // The program's exit status once it ended by itself. One still running
  // after a failed command of the test (which ended the wait for its end)
  // is ended as the desktop would: its output would never end.
  int Finish() {
    finished_ = true;
    if (CommandFailedInThisTest() && Running()) kill(child_.pid, SIGTERM);
    const int status = child_.Finish();
    CheckErrors();
    return status;
  }

 private:
  struct TopWindow {
    std::string id;
    int mapState = IsUnmapped;
    bool overrideRedirect = false;
    int width = 0, height = 0;
    std::string title;
  };
  // The program's top-level windows (the root's children that carry its
  // _NET_WM_PID), lowest in the stack first (with no window manager to
  // raise them, the order they were shown in), read with the display's own
  // calls: a lister that stops at an error on a window that went meanwhile
  // would give "none" while the program still shows one.
  std::vector<TopWindow> TopWindows() const {
    std::vector<TopWindow> windows;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return windows;
    // A window may go while it is looked at: that error is no error here.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    auto property = [display](::Window window, Atom name, Atom type, std::string* text) {
      Atom actual = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      const bool ok = XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual,
                                         &format, &count, &after, &data) == Success &&
                      data && actual == type;
      if (ok)
        text->assign(reinterpret_cast<const char*>(data),
                     format == 32 ? count * sizeof(long) : count);
      if (data) XFree(data);
      return ok;
    };
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      for (unsigned k = 0; k < count; ++k) {
        std::string pid;
        XWindowAttributes attributes{};
        if (!property(children[k], pidAtom, XA_CARDINAL, &pid) || pid.size() < sizeof(long) ||
            *reinterpret_cast<const long*>(pid.data()) != pid_ ||
            !XGetWindowAttributes(display, children[k], &attributes))
          continue;
        TopWindow window;
        window.id = std::to_string(children[k]);
        window.mapState = attributes.map_state;
        window.overrideRedirect = attributes.override_redirect;
        window.width = attributes.width;
        window.height = attributes.height;
        char* name = nullptr;
        if (XFetchName(display, children[k], &name) && name) window.title = name;
        if (name) XFree(name);
        windows.push_back(std::move(window));
      }
      if (children) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return windows;
  }

  Child child_;
  std::string errors_;  // where the program's error output goes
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
    // Most tests end the program with a signal when they are done with it
    // and read only its memory errors (~Session): its leaks are looked for
    // where a test asks (CheckProgramLeaks), as that search needs whole
    // allocation stacks, which make the program about ten times slower.
    program_.env()["ASAN_OPTIONS"] = WithOption("ASAN_OPTIONS", "detect_leaks=0");
  }
  // The program's end is checked for leaks as well: for a test that ends it
  // itself and reads its error output. The type column asks GIO's MIME
  // database, which GIO keeps for good: the leak checker's rule for it names
  // a frame deep inside GIO, which only whole stacks reach.
  void CheckProgramLeaks() {
    program_.env()["ASAN_OPTIONS"] = WithOption("ASAN_OPTIONS", "detect_leaks=1");
    program_.env()["LSAN_OPTIONS"] = WithOption("LSAN_OPTIONS", "fast_unwind_on_malloc=0");
  }
  // The test's own setting of the checker with one more option, which wins.
  static std::string WithOption(const char* variable, const std::string& option) {
    const char* value = std::getenv(variable);
    return std::string(value ? value : "") + (value && *value ? ":" : "") + option;
  }
  std::string Path(const std::string& name) const { return root_.path() + name; }
  // Starts on the two folders with the keys going to the left pane.
  static bool StartFocused(Session& session) {
    return session.ready() && session.FocusMainWindow() &&
           session.WaitForPanes(
               [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].focused; });
  }

  // A private program of the desktop, installed for the started program's
  // eyes only (its XDG data and config folders).
  struct DesktopProgram {
    std::string id;     // pvx-test-<id>.desktop; the script <id>.sh writes <id>.txt
    std::string name;   // the name the desktop lists it by
    std::string exec;   // what follows the script on its Exec line: " %f", " %u" or ""
    std::string types;  // its MimeType line ("text/plain;"), "" for none
    // The desktop's default application for each of its types.
    bool isDefault = false;
    // What it writes: its first argument as it came, or the folder it ran in
    // and then each argument on a line of its own.
    bool folderAndArguments = false;
  };
  // Installs the program; returns the path of the file it writes when run.
  // The file appears whole (written beside, then renamed), so a test that
  // waits for it never reads half of it.
  std::string Install(const DesktopProgram& program) {
    const std::string written = Path("/" + program.id + ".txt");
    const std::string script = Path("/" + program.id + ".sh");
    const std::string what =
        program.folderAndArguments ? "{ pwd; printf '%s\\n' \"$@\"; }" : "printf '%s' \"$1\"";
    pvx_test::write_file(script, "#!/bin/sh\n" + what + " > '" + written + ".part'\nmv '" +
                                     written + ".part' '" + written + "'\n");
    chmod(script.c_str(), 0755);
    const std::string entry = "pvx-test-" + program.id + ".desktop";
    mkdir(Path("/data/applications").c_str(), 0755);
    pvx_test::write_file(Path("/data/applications/" + entry),
                         "[Desktop Entry]\nType=Application\nName=" + program.name +
                             "\nExec=" + script + program.exec + "\n" +
                             (program.types.empty() ? "" : "MimeType=" + program.types + "\n") +
                             "Terminal=false\n");
    if (program.isDefault) {
      std::string defaults = "[Default Applications]\n";
      for (size_t from = 0, end; (end = program.types.find(';', from)) != std::string::npos;
           from = end + 1)
        defaults += program.types.substr(from, end - from) + "=" + entry + "\n";
      pvx_test::write_file(Path("/config/mimeapps.list"), defaults);
    }
    return written;
  }

  // A user-menu file with one entry, "Record", that runs the recorder
  // Install() wrote for the id "record" in the folder "/two" with the
  // parameters (written as the file holds them, escaped).
  void WriteRecordUserMenu(const std::string& file, const std::string& parameters) {
    pvx_test::write_file(Path(file),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<usermenu selection=\"0\">\n"
                         "  <menu name=\"Record\" file=\"" +
                             Path("/record.sh") + "\" folder=\"" + Path("/two") + "\" parm=\"" +
                             parameters + "\"/>\n</usermenu>\n");
  }

  pvx_test::TempDir root_;
  Program program_{root_};
};

}  // namespace userpath_test
