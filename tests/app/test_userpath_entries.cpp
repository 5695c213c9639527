// The program as a user meets it: what the lists and the status bar show of
// entries, and the in-place rename, driven by real key presses
// (userpath_session.h).
#include <unistd.h>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathEntriesTest : public UserPathTest {};

// What the list shows is what the entry is: a link to a folder sits among
// the folders, shows no size of its own and Enter goes into it; a name with
// a line break is shown escaped on one line in the pane's status line.
TEST_F(UserPathEntriesTest, LinksToFoldersAndOddNamesShowWhatTheyAre) {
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
TEST_F(UserPathEntriesTest, StatusBarClockTicks) {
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
TEST_F(UserPathEntriesTest, RenameInPlaceRefusesAPath) {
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
