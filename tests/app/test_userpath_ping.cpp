// Tools > Ping... as a user meets it, on the real program driven by keys
// (userpath_session.h): the dialog opens from the menu with the host box
// focused; Enter there pings loopback and the list shows the header, one
// row per request and the empty row that closes the run (or, where this
// user may open no ICMP socket, the row that says so); an unknown name is
// said as such; Escape, the Close button and the window manager's close
// during a run each close the dialog at once and the program goes on.
#include <string>
#include <vector>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathPingTest : public UserPathTest {
 protected:
  // The list rows of the shown dialog, as the user reads them.
  static std::vector<std::string> Rows(const Session& session) {
    std::vector<std::string> rows;
    for (const std::vector<std::string>& fields : session.Lines("row"))
      rows.push_back(fields.size() > 2 ? fields[2] : std::string());
    return rows;
  }
  // The name of the window with the keys, in the last report.
  static std::string FocusName(const Session& session) {
    const std::string& report = session.report();
    const size_t at = report.find("\nfocus\t");
    if (at == std::string::npos) return std::string();
    const size_t name = report.find('\t', at + 7) + 1;
    return report.substr(name, report.find('\n', name) - name);
  }
  // Tab until the control has the keys, as a user moves to a field.
  static bool TabTo(Session& session, const std::string& name) {
    for (int i = 0; i < 10; ++i) {
      if (session.Report() && FocusName(session) == name) return true;
      session.Keys("Tab");
    }
    return false;
  }
  // Waits until the list holds a whole run more than before (its empty row
  // at the end); the rows of that run.
  static std::vector<std::string> WaitForRun(Session& session, size_t before) {
    std::vector<std::string> rows;
    WaitUntil([&] {
      if (!session.Report()) return false;
      rows = Rows(session);
      return rows.size() >= before + 2 && rows.back().empty();
    });
    return rows.size() > before ? std::vector<std::string>(rows.begin() + before, rows.end())
                                : std::vector<std::string>();
  }
  static std::string KeysOf(const std::string& text) {
    std::string keys;
    for (char c : text) {
      keys += keys.empty() ? "" : " ";
      keys += c == '.' ? std::string("period") : std::string(1, c);
    }
    return keys;
  }
  bool OpenPing(Session& session) {
    const size_t before = session.Windows().size();
    if (!session.OpenMenu("alt+t")) return false;
    session.Keys("p");
    if (!WaitUntil([&] { return session.Windows().size() > before; })) return false;
    session.FocusNewestWindow();
    return true;
  }
  void Screenshot(Session& session, const std::string& name) {
    session.Report();
    mkdir("artifacts", 0755);
    char cwd[4096];
    const std::string path =
        std::string(getcwd(cwd, sizeof cwd)) + "/artifacts/ping-" + name + ".png";
    pvx_test::system_bounded("import -window root '" + path + "' 2>/dev/null");
  }
};

TEST_F(UserPathPingTest, EnterPingsTheHostAndEscapeEndsARun) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(OpenPing(session)) << session.DescribeWindows();
  EXPECT_NE(session.DescribeWindows().find("\"Ping\""), std::string::npos)
      << session.DescribeWindows();
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(FocusName(session), "edit0") << session.report();

  // Two requests: the count first, then the host and Enter in its box.
  ASSERT_TRUE(TabTo(session, "edit1")) << session.report();
  session.Keys("ctrl+a 2");
  ASSERT_TRUE(TabTo(session, "edit0")) << session.report();
  session.Keys("ctrl+a BackSpace " + KeysOf("127.0.0.1") + " Return");
  std::vector<std::string> run = WaitForRun(session, 0);
  ASSERT_GE(run.size(), 2u) << session.report();
  Screenshot(session, "replies");
  if (run[0].rfind("Ping is not allowed here", 0) == 0) {
    EXPECT_EQ(run.size(), 2u) << session.report();
  } else {
    ASSERT_EQ(run.size(), 4u) << session.report();
    EXPECT_EQ(run[0], "Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data:");
    EXPECT_EQ(run[1].rfind("Reply[1] from: 127.0.0.1: bytes=32 time=", 0), 0u) << run[1];
    EXPECT_EQ(run[2].rfind("Reply[2] from: 127.0.0.1: bytes=32 time=", 0), 0u) << run[2];
  }
  size_t rows = Rows(session).size();

  // A name that does not resolve: said, and the run ends there.
  ASSERT_TRUE(TabTo(session, "edit0")) << session.report();
  session.Keys("ctrl+a BackSpace " + KeysOf("nosuch.invalid") + " Return");
  run = WaitForRun(session, rows);
  EXPECT_EQ(run, (std::vector<std::string>{"Host not found: nosuch.invalid", ""}))
      << session.report();
  rows = Rows(session).size();

  // A long run, ended by Escape while it goes: the dialog closes at once.
  ASSERT_TRUE(TabTo(session, "edit1")) << session.report();
  session.Keys("ctrl+a 3 6 0 0");
  ASSERT_TRUE(TabTo(session, "edit0")) << session.report();
  session.Keys("ctrl+a BackSpace " + KeysOf("127.0.0.1") + " Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && Rows(session).size() > rows + 1; }))
      << session.report();
  Screenshot(session, "running");
  session.FocusNewestWindow();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_TRUE(session.Running());

  // The other ways out during a run: the Close button by its key, and the
  // window manager's close message. The host box starts from the first
  // host of a new dialog's own, "localhost".
  for (const char* way : {"button", "window manager"}) {
    ASSERT_TRUE(OpenPing(session)) << way << "\n" << session.DescribeWindows();
    ASSERT_TRUE(TabTo(session, "edit0")) << way << "\n" << session.report();
    session.Keys("Return");
    ASSERT_TRUE(WaitUntil([&] { return session.Report() && Rows(session).size() >= 2; }))
        << way << "\n"
        << session.report();
    EXPECT_NE(Rows(session)[0].find("localhost"), std::string::npos) << session.report();
    if (std::string(way) == "button") {
      session.FocusNewestWindow();
      session.Keys("alt+c");
    } else {
      Session::CloseWindow(session.Windows().back());
    }
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
        << way << "\n"
        << session.DescribeWindows();
  }

  // The program goes on: the dialog opens again, its list empty, and
  // closes with Escape.
  ASSERT_TRUE(OpenPing(session)) << session.DescribeWindows();
  ASSERT_TRUE(session.Report());
  EXPECT_TRUE(Rows(session).empty()) << session.report();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
}

}  // namespace
