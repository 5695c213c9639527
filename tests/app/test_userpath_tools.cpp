// The tools of the Tools and Help menus as a user meets them, on the real
// program driven by keys (userpath_session.h): the task list with helper
// processes the test starts (one of them owning a window of the display),
// closed, killed, refused once it ended, spared on Cancel; the system
// information and the environment compared with the system and the
// program's environment; the about box's pages, the page it keeps and its
// hidden page; the update check against a loopback web server; the time
// synchronisation against a loopback time server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "support/python_server.h"
#include "support/sleeping_child.h"
#include "userpath_session.h"

namespace {

using namespace userpath_test;
using pvx_test::SleepingChild;

// A window of the display that says it belongs to the process: what a
// program's main window tells the desktop.
class ProbeWindow {
 public:
  ProbeWindow(pid_t owner, const std::string& title) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 120, 40, 0, 0, 0);
    const long pid = owner;
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XSync(display_, False);
  }
  ~ProbeWindow() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

 private:
  Display* display_;
  ::Window window_ = 0;
};

struct Row {
  bool selected = false;
  std::vector<std::string> cells;
};

std::vector<Row> Rows(const Session& session) {
  std::vector<Row> rows;
  for (const std::vector<std::string>& fields : session.Lines("row")) {
    Row row;
    row.selected = fields.size() > 1 && fields[1] == "1";
    row.cells.assign(fields.begin() + std::min<size_t>(2, fields.size()), fields.end());
    rows.push_back(std::move(row));
  }
  return rows;
}

// The index of the task list's row of the process; -1 when it is not listed.
int RowOf(const std::vector<Row>& rows, const std::string& title, const std::string& path) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].cells.size() >= 2 && rows[i].cells[0] == title && rows[i].cells[1] == path)
      return static_cast<int>(i);
  return -1;
}

std::string SleepProgram() {
  char resolved[PATH_MAX];
  const std::string found = pvx_test::command_output("command -v sleep");
  const std::string path = found.substr(0, found.find('\n'));
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

class UserPathToolsTest : public UserPathTest {
 protected:
  // Opens the menu, chooses the command with the key and waits for the
  // window it opens.
  static bool ChooseToWindow(Session& session, const std::string& menu, const std::string& key) {
    const size_t before = session.Windows().size();
    if (!session.OpenMenu(menu)) return false;
    session.Keys(key);
    if (!WaitUntil([&] { return session.Windows().size() > before; })) return false;
    session.FocusNewestWindow();
    return true;
  }
  // The value of the shown information list's row with the label (the
  // system information's labels end in a colon, the environment's do not).
  static std::string Value(const Session& session, const std::string& label) {
    for (const Row& row : Rows(session))
      if (!row.cells.empty() && (row.cells[0] == label || row.cells[0] == label + ":"))
        return row.cells.size() > 1 ? row.cells[1] : std::string();
    return "?";
  }
  // Puts the task list's cursor on the row (Home, then Down), as the user
  // would; true once the report shows it selected.
  static bool SelectRow(Session& session, int index) {
    std::string keys = "Home";
    for (int i = 0; i < index; ++i) keys += " Down";
    session.Keys(keys);
    return WaitUntil([&] {
      if (!session.Report()) return false;
      const std::vector<Row> rows = Rows(session);
      return index < static_cast<int>(rows.size()) && rows[index].selected;
    });
  }
  // The row's index once the shown list holds it; -1 when it never does.
  static int WaitForRow(Session& session, const std::string& title, const std::string& path) {
    int index = -1;
    WaitUntil([&] {
      if (!session.Report()) return false;
      index = RowOf(Rows(session), title, path);
      return index >= 0;
    });
    return index;
  }
  // The message line of the shown message box; empty when none.
  static std::string Message(const Session& session) {
    const std::vector<std::vector<std::string>> lines = session.Lines("message");
    return lines.empty() || lines.back().size() < 2 ? std::string() : lines.back()[1];
  }
  bool WaitForMessage(Session& session, const std::string& part) {
    return WaitUntil(
        [&] { return session.Report() && Message(session).find(part) != std::string::npos; });
  }
  // A picture of the whole screen (the main window with the dialogs over
  // it) as the user sees it, kept beside the test as an artifact
  // (artifacts/tools-<name>.png): taken again until two pictures in a row
  // agree, so that what the keys changed has been painted.
  void Screenshot(Session& session, const std::string& name) {
    session.Report();
    mkdir("artifacts", 0755);
    char cwd[4096];
    const std::string path =
        std::string(getcwd(cwd, sizeof cwd)) + "/artifacts/tools-" + name + ".png";
    const std::string take =
        "import -window root -define png:exclude-chunks=date,time '" + path + "' 2>/dev/null";
    std::string last;
    const bool settled = WaitUntil(
        [&] {
          if (pvx_test::system_bounded(take) != 0) return false;
          const std::string picture = pvx_test::read_file(path);
          const bool same = picture == last;
          last = picture;
          return same;
        },
        20);
    if (!settled)
      fprintf(stderr, "no settled picture %s (is ImageMagick's import there?)\n", path.c_str());
  }
};

TEST_F(UserPathToolsTest, TaskListClosesKillsAndRefusesOnlyTheListedProcess) {
  // The processes without a window are copies of sleep under names of their
  // own, each listed by its file's name.
  const std::string sleep = SleepProgram();
  for (const char* name : {"probe-plain", "probe-spared", "probe-ended"})
    ASSERT_EQ(
        pvx_test::system_bounded("cp '" + sleep + "' '" + Path(std::string("/") + name) + "'"), 0);
  SleepingChild windowed, plain(Path("/probe-plain")), spared(Path("/probe-spared")),
      ended(Path("/probe-ended"));
  for (SleepingChild* child : {&windowed, &plain, &spared, &ended})
    ASSERT_TRUE(child->WaitForExec());
  ProbeWindow window(windowed.pid(), "Probe task window \xC3\xBC");
  ASSERT_TRUE(window.ok());

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(ChooseToWindow(session, "alt+t", "t")) << session.DescribeWindows();
  // The windowed process by its window's title, the others by their file.
  int row = WaitForRow(session, "Probe task window \xC3\xBC", sleep);
  ASSERT_GE(row, 0) << session.report();
  EXPECT_GE(RowOf(Rows(session), "probe-plain", Path("/probe-plain")), 0) << session.report();
  Screenshot(session, "tasklist");

  // Opens the list's context menu on the row and chooses the command; true
  // once the question naming the verb and the program is asked.
  auto ask = [&](const std::string& title, const std::string& path, const char* key,
                 const std::string& verb) {
    const int index = WaitForRow(session, title, path);
    if (index < 0 || !SelectRow(session, index)) return false;
    session.FocusNewestWindow();
    session.Keys("shift+F10");
    if (!WaitUntil([&] { return session.ShownWindows() > session.Windows().size(); })) return false;
    session.Keys(key);
    if (!WaitForMessage(session, verb + " " + path)) return false;
    session.FocusNewestWindow();
    return true;
  };
  // Close: OK sends SIGTERM.
  ASSERT_TRUE(ask("Probe task window \xC3\xBC", sleep, "o", "close")) << session.report();
  session.Keys("Return");
  EXPECT_EQ(windowed.WaitForEnd(), SIGTERM);
  // Kill: SIGKILL.
  ASSERT_TRUE(ask("probe-plain", Path("/probe-plain"), "k", "kill")) << session.report();
  session.Keys("Return");
  EXPECT_EQ(plain.WaitForEnd(), SIGKILL);
  // Cancel sends nothing.
  ASSERT_TRUE(ask("probe-spared", Path("/probe-spared"), "k", "kill")) << session.report();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }));
  EXPECT_EQ(spared.WaitForEnd(1), 0);
  EXPECT_TRUE(spared.Running());
  // Enter on a row shows its program file's properties.
  row = WaitForRow(session, "probe-spared", Path("/probe-spared"));
  ASSERT_TRUE(row >= 0 && SelectRow(session, row)) << session.report();
  session.FocusNewestWindow();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 3; }))
      << session.DescribeWindows();
  EXPECT_NE(session.DescribeWindows().find("probe-spared"), std::string::npos)
      << session.DescribeWindows();
  session.FocusNewestWindow();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }));
  EXPECT_TRUE(spared.Running());
  // A row whose process ended after the list was read is refused with a
  // message, and nothing is sent.
  row = WaitForRow(session, "probe-ended", Path("/probe-ended"));
  ASSERT_GE(row, 0);
  kill(ended.pid(), SIGKILL);
  ASSERT_EQ(ended.WaitForEnd(), SIGKILL);
  ASSERT_TRUE(ask("probe-ended", Path("/probe-ended"), "o", "close")) << session.report();
  session.Keys("Return");
  ASSERT_TRUE(WaitForMessage(session, "no longer running")) << session.report();
  Screenshot(session, "tasklist_refused");
  session.FocusNewestWindow();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }));
  // The list was read again: the ended process is gone from it.
  ASSERT_TRUE(session.Report());
  EXPECT_LT(RowOf(Rows(session), "probe-ended", Path("/probe-ended")), 0);
  EXPECT_TRUE(spared.Running());
  session.FocusNewestWindow();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
}

TEST_F(UserPathToolsTest, SystemInformationAndEnvironmentAgreeWithTheSystem) {
  program_.env()["WXWIN"] = "/opt/wx-probe";
  program_.env()["PVX_PROBE_EQUALS"] = "a=b";
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(ChooseToWindow(session, "alt+t", "s")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && Value(session, "CPU") != "?"; }))
      << session.report();
  const std::string cpuinfo = pvx_test::read_file("/proc/cpuinfo");
  const size_t vendor = cpuinfo.find("vendor_id");
  if (vendor != std::string::npos) {
    const size_t from = cpuinfo.find(": ", vendor) + 2;
    EXPECT_EQ(Value(session, "CPU").rfind(cpuinfo.substr(from, cpuinfo.find('\n', from) - from), 0),
              0u)
        << Value(session, "CPU");
  }
  const std::string kernel = pvx_test::command_output("uname -r");
  EXPECT_EQ(
      Value(session, "Operating System").rfind("Linux " + kernel.substr(0, kernel.find('\n')), 0),
      0u)
      << Value(session, "Operating System");
  EXPECT_EQ(Value(session, "CPU count"), std::to_string(sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_EQ(Value(session, "WXWIN"), "/opt/wx-probe");
  EXPECT_EQ(Value(session, "Home dir"), Path("/home"));
  EXPECT_EQ(Value(session, "Computer"), "");
  Screenshot(session, "sysinfo");
  // Environment...: every variable of the program, split at its first "=".
  const size_t before = session.Windows().size();
  session.Keys("alt+e");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() > before; }));
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && Value(session, "WXWIN") != "?"; }));
  EXPECT_EQ(Value(session, "PVX_PROBE_EQUALS"), "a=b");
  EXPECT_EQ(Value(session, "PVX_TEST_MODE"), "1");
  session.FocusNewestWindow();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == before; }));
  session.FocusNewestWindow();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

std::vector<std::vector<std::string>> Pages(const Session& session) {
  return session.Lines("page");
}

int SelectedPage(const Session& session) {
  for (const std::vector<std::string>& page : Pages(session))
    if (page.size() >= 4 && page[3] == "1") return std::atoi(page[1].c_str());
  return -1;
}

TEST_F(UserPathToolsTest, AboutBoxPagesKeepTheLastOneAndOpenTheHiddenOne) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(ChooseToWindow(session, "alt+h", "a")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && Pages(session).size() == 4; }))
      << session.report();
  const std::vector<std::vector<std::string>> pages = Pages(session);
  EXPECT_EQ(pages[0][2], "Acknowledgements");
  EXPECT_EQ(pages[1][2], "License");
  EXPECT_EQ(pages[2][2], "Information");
  EXPECT_EQ(pages[3][2], "Versions");
  EXPECT_EQ(SelectedPage(session), 0);
  // The translation placeholder is gone (no catalogue here).
  EXPECT_EQ(session.report().find("translation"), std::string::npos);
  Screenshot(session, "about");
  // The keys start in the page.
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && session.FocusClass() == "wxHtmlWindowLink";
  })) << session.report();
  for (int page = 1; page <= 3; ++page) {
    session.Keys("ctrl+Tab");
    ASSERT_TRUE(WaitUntil([&] { return session.Report() && SelectedPage(session) == page; }))
        << session.report();
  }
  EXPECT_NE(session.report().find("wxWidgets Library (wxGTK port) Version 3.2"), std::string::npos)
      << session.report();
  EXPECT_NE(session.report().find("zlib "), std::string::npos);
  Screenshot(session, "about_versions");
  session.Keys("ctrl+shift+Tab");
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && SelectedPage(session) == 2; }));
  EXPECT_NE(session.report().find("Session time"), std::string::npos) << session.report();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));

  // Shift+F1 opens it again on the page it was closed on; the key word after
  // Ctrl+Shift+C adds the hidden page, typed in any case.
  session.FocusMainWindow();
  session.Keys("shift+F1");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }));
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && SelectedPage(session) == 2 &&
           session.FocusClass() == "wxHtmlWindowLink";
  })) << session.report();
  session.Keys("ctrl+shift+c d U n E s");
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && Pages(session).size() == 5; }))
      << session.report();
  EXPECT_EQ(Pages(session)[4][2], "Dunes");
  EXPECT_EQ(SelectedPage(session), 4);
  Screenshot(session, "about_hidden");
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
  // A box without that page opens on the first.
  session.FocusMainWindow();
  session.Keys("shift+F1");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }));
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && Pages(session).size() == 4 &&
           session.FocusClass() == "wxHtmlWindowLink";
  })) << session.report();
  EXPECT_EQ(SelectedPage(session), 0);
  // A wrong letter disarms: the word typed after it opens nothing.
  session.Keys("ctrl+shift+c d x u n e s");
  session.Keys("ctrl+Tab");
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && SelectedPage(session) == 1; }));
  EXPECT_EQ(Pages(session).size(), 4u);
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// Started with the debug switch, the box has a fifth page: the open
// documents.
TEST_F(UserPathToolsTest, AboutBoxInDebugModeListsTheDocuments) {
  Session session(program_, {"--debug", Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("shift+F1");
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && Pages(session).size() == 5; }))
      << session.report();
  EXPECT_EQ(Pages(session)[4][2], "Document info");
  session.FocusNewestWindow();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// python3's http.server on a free loopback port, serving one folder.
class WebSite : public pvx_test::PythonServer {
 public:
  explicit WebSite(const std::string& folder)
      : PythonServer({"-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder}) {}
};

TEST_F(UserPathToolsTest, UpdateCheckAgainstALoopbackSite) {
  pvx_test::TempDir site;
  mkdir(site.file("download").c_str(), 0755);
  const std::string answer = site.file("download/version.xml");
  pvx_test::write_file(answer,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Plenavox>"
                       "<stable version=\"9.8.7\" date=\"2099-01-30\" name=\"Stable\" os=\"GTK\" "
                       "url=\"https://example.invalid/setup\"/>"
                       "<lib version=\"1.2\" date=\"2001-02-03\" name=\"Extension library\"/>"
                       "</Plenavox>");
  WebSite server(site.path());
  ASSERT_GT(server.port(), 0);
  program_.env()["PVX_TEST_WEBSITE"] = "http://127.0.0.1:" + std::to_string(server.port());
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(ChooseToWindow(session, "alt+h", "u")) << session.DescribeWindows();
  auto html = [&] {
    const std::vector<std::vector<std::string>> lines = session.Lines("html");
    return lines.empty() || lines.back().size() < 2 ? std::string() : lines.back()[1];
  };
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && html().find("9.8.7") != std::string::npos;
  })) << session.report();
  // This build is older than the 2099 release; no companion library is
  // loaded, so the library's row has no comparison.
  EXPECT_NE(html().find("Newer"), std::string::npos) << html();
  EXPECT_NE(html().find("1.2"), std::string::npos) << html();
  Screenshot(session, "update");

  // Hostile names stay text in the table.
  pvx_test::write_file(answer,
                       "<Plenavox><stable version=\"5.5\" date=\"2030-01-01\" "
                       "name=\"&lt;b&gt;bold&lt;/b&gt;&lt;a href='x'&gt;link\" "
                       "url=\"javascript:alert(1)\"/></Plenavox>");
  session.FocusNewestWindow();
  session.Keys("alt+r");
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && html().find("5.5") != std::string::npos;
  })) << session.report();
  EXPECT_NE(html().find("<b>bold</b><a href='x'>link"), std::string::npos) << html();
  EXPECT_NE(html().find("javascript:alert(1)"), std::string::npos) << html();

  // Not the update document, then no document: a message each, the table
  // stays as it was.
  struct Case {
    const char* content;  // nullptr: no file
    const char* message;
  };
  for (const Case c : {Case{"<Other/>", "Bad file format"}, Case{nullptr, "File not found"}}) {
    if (c.content)
      pvx_test::write_file(answer, c.content);
    else
      std::remove(answer.c_str());
    const size_t before = session.Windows().size();
    session.FocusNewestWindow();
    session.Keys("alt+r");
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() > before; })) << c.message;
    EXPECT_TRUE(WaitForMessage(session, c.message)) << c.message << "\n" << session.report();
    session.FocusNewestWindow();
    session.Keys("Return");
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == before; }));
    EXPECT_NE(html().find("5.5"), std::string::npos);
  }
  session.FocusNewestWindow();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// A time server on loopback for the time synchronisation: it answers each
// request as a server does, its clock an hour ahead, and counts them.
class TimeServer {
 public:
  TimeServer() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TimeServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  int requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd wait{fd_, POLLIN, 0};
      if (poll(&wait, 1, 50) <= 0) continue;
      unsigned char packet[48];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      if (recvfrom(fd_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &length) !=
          48)
        continue;
      ++requests_;
      std::memcpy(packet + 24, packet + 40, 8);  // our transmit time as its originate
      const uint32_t seconds = htonl(static_cast<uint32_t>(time(nullptr) + 3600 + 2208988800u));
      std::memcpy(packet + 32, &seconds, 4);
      std::memcpy(packet + 40, &seconds, 4);
      packet[0] = 0x24;  // NTPv4, server
      packet[1] = 2;
      sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }
  int fd_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// The keys that type the text (digits, dots, colons and letters).
std::string KeysOf(const std::string& text) {
  std::string keys;
  for (char c : text) {
    keys += keys.empty() ? "" : " ";
    keys += c == '.' ? std::string("period") : c == ':' ? std::string("colon") : std::string(1, c);
  }
  return keys;
}

// Tools > Time Sync... asks for the server, asks the loopback server the
// time and sets the clock through the desktop's time service, which this
// run cannot reach (the system bus is pointed at nothing, so the machine's
// clock is never touched): the message says the clock was not set, with the
// service's reason,
// the prompt comes back with the server as entered, and Escape ends it.
TEST_F(UserPathToolsTest, TimeSyncAsksTheServerAndSaysWhyTheClockWasNotSet) {
  TimeServer server;
  program_.env()["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + Path("/no-system-bus");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(ChooseToWindow(session, "alt+t", "i")) << session.DescribeWindows();
  Screenshot(session, "timesync-prompt");
  const std::string entered = "127.0.0.1:" + std::to_string(server.port());
  session.Keys("ctrl+a BackSpace " + KeysOf(entered) + " Return");
  ASSERT_TRUE(WaitForMessage(session, "The clock could not be set.")) << session.report();
  EXPECT_EQ(server.requests(), 1);
  // The reason follows the message: the bus that could not be reached.
  EXPECT_NE(Message(session).find("Could not connect"), std::string::npos) << Message(session);
  Screenshot(session, "timesync-failed");
  session.FocusNewestWindow();
  // The message is one of two windows too, until the prompt that comes back
  // after it has replaced it: the wait is for a window other than it.
  const std::string message = session.Windows().back();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::string> windows = session.Windows();
    return windows.size() == 2 && windows.back() != message;
  })) << session.DescribeWindows();
  session.FocusNewestWindow();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_EQ(server.requests(), 1);
}

}  // namespace
