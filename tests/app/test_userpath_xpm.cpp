// The program as a user meets a hostile X pixmap: F3 on a file whose
// comment or string is not closed, or which ends in a single quote (what
// made the toolkit's decoder read past its buffer), shows it as text and
// the program goes on; one whose header asks for a picture beyond the
// limit says so first. A good pixmap beside them still opens as a picture.
#include "userpath_session.h"

namespace {

using namespace userpath_test;

const char kGood[] =
    "/* XPM */\nstatic char *p[] = {\n\"4 2 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n"
    "\"abab\",\n\"baba\"};\n";

class UserPathXpmTest : public UserPathTest {
 protected:
  void SetUp() override {
    UserPathTest::SetUp();
    if (IsSkipped()) return;
    const std::string good = kGood;
    pvx_test::write_file(Path("/one/a_open_comment.xpm"), good + "/* not closed");
    pvx_test::write_file(Path("/one/b_open_string.xpm"), good.substr(0, good.size() - 8));
    pvx_test::write_file(Path("/one/c_quote.xpm"), good + "'");
    pvx_test::write_file(Path("/one/d_huge.xpm"),
                         "/* XPM */\nstatic char *p[] = {\n\"40000 30000 1 1\",\n\"a c red\",\n"
                         "\"a\"};\n");
    pvx_test::write_file(Path("/one/e_good.xpm"), good);
  }
  static bool GoTo(Session& session, const std::string& name) { return session.CursorTo(name); }
};

TEST_F(UserPathXpmTest, F3OnHostilePixmapsShowsTextAndTheProgramGoesOn) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows()[0];
  const auto title = [&] { return BoundedOutput("xdotool getwindowname " + main); };
  const std::string panes = title();

  // No picture in them: the text viewer, with no question which viewer.
  for (const char* name : {"a_open_comment.xpm", "b_open_string.xpm", "c_quote.xpm"}) {
    ASSERT_TRUE(GoTo(session, name)) << name << session.report();
    session.Keys("F3");
    EXPECT_TRUE(WaitUntil([&] { return title().find(name) != std::string::npos; }))
        << name << " " << title();
    EXPECT_EQ(session.Windows().size(), 1u) << name << session.DescribeWindows();
    EXPECT_EQ(title().find("Image"), std::string::npos) << name << " " << title();
    session.Keys("Escape");
    ASSERT_TRUE(WaitUntil([&] { return title() == panes; })) << name << " " << title();
    ASSERT_TRUE(session.Running()) << name;
  }

  // Too large: the message says so, then the text.
  ASSERT_TRUE(GoTo(session, "d_huge.xpm")) << session.report();
  session.Keys("F3");
  ASSERT_TRUE(session.DismissMessage()) << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return title().find("d_huge.xpm") != std::string::npos; }))
      << title();
  EXPECT_EQ(title().find("Image"), std::string::npos) << title();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return title() == panes; })) << title();

  // The good one is a picture and text both: the question, the picture
  // first.
  ASSERT_TRUE(GoTo(session, "e_good.xpm")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("F3", "Return")) << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return title().find("e_good.xpm") != std::string::npos; }))
      << title();
  EXPECT_TRUE(WaitUntil([&] { return title().find("Image") != std::string::npos; })) << title();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_TRUE(session.Running());
}

}  // namespace
