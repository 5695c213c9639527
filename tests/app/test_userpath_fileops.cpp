// File operations as a user makes them in the program (userpath_session.h):
// F6 from one pane into a CPC disk image entered in the other, the questions
// of the run and of leaving the image answered by keys.
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathFileOpsTest : public UserPathTest {
 protected:
  // The files of user area 0 of the image, as cpmtools list them.
  std::string Listed(const std::string& disk) const {
    return userpath_test::BoundedOutput("timeout 60 cpmls -f cpcdata -T edsk " +
                                        pvx_test::shell_quote(disk) + " 2>&1");
  }
};

// A move into an image that is written into its file later: its sources go
// only once the image holding their copies is written. The run ends with
// the question whether to save the image, over the operation dialog and
// with the keys. No keeps the sources (and, answered again when the pane
// leaves the image, the image as it was); Yes into a folder the user may not
// write says so and keeps them too; Yes into a writable folder writes the
// image, then the sources go, and leaving asks nothing more. The program
// runs as an ordinary user: root writes into a read-only folder.
TEST_F(UserPathFileOpsTest, AMoveIntoACpcImageRemovesItsSourcesOnlyOnceTheImageIsWritten) {
  for (const char* tool : {"dskform", "cpmls"}) ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  const std::string disk = Path("/one/disk.dsk");
  ASSERT_EQ(pvx_test::system_bounded(("timeout 60 dskform -type edsk -format cpcdata " +
                                      pvx_test::shell_quote(disk) + " >/dev/null 2>&1")
                                         .c_str()),
            0);
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    pvx_test::write_file(Path("/two/") + name, std::string(name) + "\n");
  ASSERT_TRUE(program_.RunUnprivileged());
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();

  // The keys to the pane (0 left, 1 right).
  const auto toPane = [&](size_t pane) {
    if (!session.FocusMainWindow() || !session.Report()) return false;
    if (session.Panes().size() == 2 && session.Panes()[pane].focused) return true;
    session.Keys("Tab");
    return session.WaitForPanes(
        [&](const std::vector<PaneLine>& p) { return p.size() == 2 && p[pane].focused; });
  };
  // Keys to the pane until its cursor satisfies the condition: a pane that
  // had the keys in the last report may lose them as the main window gets
  // the focus back from a closed dialog, so the keys are sent again to the
  // pane then.
  const auto keysInPane = [&](size_t pane, const std::string& keys, auto condition) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!toPane(pane)) continue;
      session.Keys(keys);
      if (WaitUntil(
              [&] {
                return session.Report() && session.Panes().size() == 2 &&
                       session.Panes()[pane].focused && condition(session.Panes()[pane].current);
              },
              10))
        return true;
    }
    return false;
  };
  const auto is = [](const std::string& row) {
    return [row](const std::string& current) { return current == row; };
  };
  const auto enterImage = [&] {
    if (!keysInPane(0, "Home", is("..")) || !keysInPane(0, "End Up", is("disk.dsk"))) return false;
    session.Keys("Return");
    return session.WaitForPanes([&](const std::vector<PaneLine>& p) {
      return p[0].folder != Path("/one") && p[0].current == "..";
    });
  };
  // Leaving it: ".." and Enter; the question it asks, if any, is left open.
  const auto leaveImage = [&] {
    if (!keysInPane(0, "End", [](const std::string& row) { return row != ".."; }) ||
        !keysInPane(0, "Home", is("..")))
      return false;
    session.Keys("Return");
    return true;
  };
  const auto leftImage = [&] {
    return session.WaitForPanes([&](const std::vector<PaneLine>& p) {
      return p[0].folder == Path("/one") && session.Windows().size() == 1;
    });
  };
  // F6 on the file of the right pane, the operation dialog confirmed.
  const auto move = [&](const std::string& name) {
    if (!keysInPane(1, "Home", is(".."))) return false;
    return session.CursorTo(name, 1) && session.KeysToNewWindow("F6", "Return");
  };
  // The newest window once there are `count`, other than `other`.
  const auto newWindow = [&](size_t count, const std::string& other) {
    std::string found;
    WaitUntil([&] {
      const std::vector<std::string> windows = session.Windows();
      if (windows.size() != count || windows.back() == other) return false;
      found = windows.back();
      return true;
    });
    return found;
  };
  const auto answer = [&](const std::string& keys) {
    session.FocusNewestWindow();
    session.Keys(keys);
  };

  // No.
  ASSERT_TRUE(enterImage()) << session.report();
  ASSERT_TRUE(move("a.txt")) << session.report();
  // The question is over the operation dialog (and the main window), the
  // topmost window of the program, with the keys.
  const std::string question = newWindow(3, std::string());
  ASSERT_FALSE(question.empty()) << session.DescribeWindows();
  EXPECT_EQ(session.Windows().back(), question);
  EXPECT_EQ(userpath_test::BoundedOutput("xdotool getwindowfocus"), question + "\n")
      << session.DescribeWindows();
  answer("alt+n");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_TRUE(pvx_test::exists(Path("/two/a.txt")));
  ASSERT_TRUE(leaveImage()) << session.report();
  ASSERT_FALSE(newWindow(2, std::string()).empty()) << session.DescribeWindows();
  answer("alt+n");
  ASSERT_TRUE(leftImage()) << session.report();
  EXPECT_EQ(pvx_test::read_file(Path("/two/a.txt")), "a.txt\n");
  EXPECT_EQ(Listed(disk), "");

  // Yes, into a folder the user may not write.
  ASSERT_EQ(chmod(Path("/one").c_str(), 0555), 0);
  ASSERT_TRUE(enterImage()) << session.report();
  ASSERT_TRUE(move("b.txt")) << session.report();
  const std::string save = newWindow(3, std::string());
  ASSERT_FALSE(save.empty()) << session.DescribeWindows();
  answer("Return");
  ASSERT_FALSE(newWindow(3, save).empty()) << session.DescribeWindows();  // "... was not changed"
  answer("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_EQ(pvx_test::read_file(Path("/two/b.txt")), "b.txt\n");
  ASSERT_TRUE(leaveImage()) << session.report();
  ASSERT_FALSE(newWindow(2, std::string()).empty()) << session.DescribeWindows();
  answer("alt+n");
  ASSERT_TRUE(leftImage()) << session.report();
  ASSERT_EQ(chmod(Path("/one").c_str(), 0755), 0);
  EXPECT_EQ(pvx_test::read_file(Path("/two/b.txt")), "b.txt\n");
  EXPECT_EQ(Listed(disk), "");

  // Yes, into a writable folder.
  ASSERT_TRUE(enterImage()) << session.report();
  ASSERT_TRUE(move("c.txt")) << session.report();
  ASSERT_FALSE(newWindow(3, std::string()).empty()) << session.DescribeWindows();
  answer("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return !pvx_test::exists(Path("/two/c.txt")); }));
  EXPECT_EQ(Listed(disk), "0:\nc.txt\n");
  ASSERT_TRUE(leaveImage()) << session.report();
  EXPECT_TRUE(leftImage()) << session.DescribeWindows();
  EXPECT_EQ(pvx_test::read_file(Path("/two/b.txt")), "b.txt\n");
  EXPECT_EQ(Listed(disk), "0:\nc.txt\n");
}

// The desktop ends the session (SIGTERM) while an operation waits on its
// question: the question counts as Cancel, never as Yes, the program ends
// within a bound with no memory error (its worker once went on with the
// pane's folder after the windows had freed it), and both folders hold
// what they held before, with no file added under any name. F8 on a folder
// with a file in it and on a read-only file; F5 and F6 onto a file of the
// same name in the other pane, left at the overwrite question.
TEST_F(UserPathFileOpsTest, EndingTheSessionAtAnOperationsQuestionCancelsItAndKeepsEveryFile) {
  struct Case {
    const char* name;
    const char* keys;  // to the left pane's row the key acts on
    const char* row;
    const char* key;
  };
  const Case cases[] = {
      {"delete of a folder with a file in it", "Home Down", "inner", "F8"},
      {"delete of a read-only file", "Home Down Down", "locked.txt", "F8"},
      {"copy onto an existing file", "End", "notes.txt", "F5"},
      {"move onto an existing file", "End", "notes.txt", "F6"},
  };
  pvx_test::write_file(Path("/one/inner/kept.txt"), "kept\n");
  pvx_test::write_file(Path("/one/locked.txt"), "locked\n");
  ASSERT_EQ(chmod(Path("/one/locked.txt").c_str(), 0444), 0);
  pvx_test::write_file(Path("/two/notes.txt"), "the older notes\n");
  ASSERT_TRUE(program_.RunUnprivileged());
  const auto one = pvx_test::read_tree(Path("/one"));
  const auto two = pvx_test::read_tree(Path("/two"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(program_, {Path("/one"), Path("/two")});
    ASSERT_TRUE(StartFocused(session)) << session.report();
    ASSERT_TRUE(session.KeysUntilCurrent(c.keys, c.row)) << session.report();
    // The operation's dialog, confirmed; its question comes over it.
    ASSERT_TRUE(session.KeysToNewWindow(c.key, "Return")) << session.report();
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 3; }))
        << session.DescribeWindows();
    ASSERT_EQ(kill(static_cast<pid_t>(session.pid()), SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return !session.Running(); }, 60)) << session.DescribeWindows();
    session.Finish();
    EXPECT_EQ(pvx_test::read_tree(Path("/one")), one);
    EXPECT_EQ(pvx_test::read_tree(Path("/two")), two);
  }
}

}  // namespace
