// The program as a user meets it editing a file with the simple internal
// editor chosen: F4 opens the text viewer ready to change the file, and a
// save writes it; F3 only shows a file (userpath_session.h). The
// programmer's editor: test_userpath_editor.cpp.
#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathEditTest : public UserPathTest {
 protected:
  void SetUp() override {
    UserPathTest::SetUp();
    if (IsSkipped()) return;
    // The options' internal text editor: "Simple".
    const std::string settings = Path("/config/plenavox/plenavox.ini");
    pvx_test::write_file(settings,
                         pvx_test::read_file(settings) + "[Viewers/Editor]\nInternal=0\n");
  }
};

// F3 shows the file read-only: the title says so and typing changes
// nothing. F4 opens the same file writable: typed text and Ctrl+S reach the
// file on disk.
TEST_F(UserPathEditTest, F4EditsAndSavesTheFileF3OnlyShowsIt) {
  const std::string notes = Path("/one/notes.txt");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "notes.txt".
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  const std::vector<std::string> shown = session.Windows();
  ASSERT_EQ(shown.size(), 1u);
  const auto title = [&] {
    return userpath_test::BoundedOutput("xdotool getwindowname " + shown[0]);
  };
  const std::string panes = title();
  const auto showing = [&] { return title().find("notes.txt") != std::string::npos; };
  const auto readOnly = [&] { return title().find("Read only") != std::string::npos; };

  session.Keys("F3");
  ASSERT_TRUE(WaitUntil(showing)) << title();
  EXPECT_TRUE(readOnly()) << title();
  session.Keys("a b ctrl+s Escape");
  ASSERT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_EQ(pvx_test::read_file(notes), "notes\n");

  session.Keys("F4");
  ASSERT_TRUE(WaitUntil(showing)) << title();
  EXPECT_FALSE(readOnly()) << title();
  session.Keys("x y z ctrl+s");
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::read_file(notes) == "xyznotes\n"; }))
      << pvx_test::read_file(notes);
  // Saved: Escape leaves without a question and the panes come back.
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_EQ(session.Windows().size(), 1u) << session.DescribeWindows();
  EXPECT_TRUE(session.Running());
}

}  // namespace
