// The program as a user meets it on the way to the tray and back, driven
// by real key presses with the tests' stand-in notification area
// (userpath_session.h, support/fake_tray.h).
#include "support/fake_tray.h"
#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathTrayTest : public UserPathTest {};

// Going to the tray is a way out that comes back: the hot key brings the
// window again with every command as before (Options among them, where the
// tray choice is undone), and Exit Now still ends the program.
TEST_F(UserPathTrayTest, TheWindowComesBackFromTheTrayWithItsCommands) {
  pvx_test::FakeTrayHost tray;
  ASSERT_TRUE(tray.ok()) << tray.why();
  CheckProgramLeaks();
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("F10");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; })) << session.report();
  session.FocusNewestWindow();
  session.Keys("alt+y");
  // Hidden, and still running.
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().empty(); })) << session.report();
  ASSERT_TRUE(session.Running());
  // The hot key the tray offers: Ctrl+Shift+Enter.
  session.Keys("ctrl+shift+Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows() << (session.Report(), session.report());
  ASSERT_TRUE(session.Report());
  EXPECT_TRUE(session.MenuItem("Options...").enabled) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  // Exit Now, the File menu's last entry, asks nothing.
  session.Keys("alt+f Up Return");
  EXPECT_TRUE(WaitUntil([&] { return !session.Running(); }));
  EXPECT_EQ(session.Finish(), 0);
  const std::string errors = pvx_test::read_file(program_.errors());
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
}

}  // namespace
