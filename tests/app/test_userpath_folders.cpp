// The program as a user meets it at folders it cannot enter: it says why,
// and the pane stays where it was (userpath_session.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathFoldersTest : public UserPathTest {};

// A folder that cannot be entered is said so, and the pane stays where it
// was rather than showing an empty list.
TEST_F(UserPathFoldersTest, AFolderPastThePathLimitIsSaidSo) {
  // A chain of folders whose path nears the limit, built below the test's
  // folder a step at a time, as no single path may be that long.
  const std::string name(200, 'd');
  int fd = open(Path("/one").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::string deep = Path("/one");
  // Ends 3900 long, the last step's name making up the rest.
  while (deep.size() + 1 < 3900) {
    const std::string step =
        deep.size() + 1 + name.size() <= 3900 ? name : std::string(3900 - deep.size() - 1, 'e');
    ASSERT_EQ(mkdirat(fd, step.c_str(), 0755), 0);
    const int next = openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(fd = next, 0);
    deep += "/" + step;
  }
  // Its child's path is past the limit.
  ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
  close(fd);

  Session session(program_, {deep, Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Down", name)) << session.report();
  session.Keys("Return");
  EXPECT_TRUE(session.DismissMessage()) << session.report();
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, deep);
}

// A folder the user may not read is said so when entered, and the pane stays
// where it was rather than showing the folder as empty. Root reads every
// folder, so the program runs as an ordinary user here.
TEST_F(UserPathFoldersTest, AnUnreadableFolderIsSaidSo) {
  ASSERT_EQ(mkdir(Path("/one/locked").c_str(), 0755), 0);
  pvx_test::write_file(Path("/one/locked/inside.txt"), "hidden\n");
  ASSERT_TRUE(program_.RunUnprivileged());
  ASSERT_EQ(chmod(Path("/one/locked").c_str(), 0), 0);

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "locked", "notes.txt".
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "locked")) << session.report();
  session.Keys("Return");
  EXPECT_TRUE(session.DismissMessage()) << session.report();
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, Path("/one"));
  EXPECT_EQ(session.Panes()[0].current, "locked");
  chmod(Path("/one/locked").c_str(), 0755);
}

}  // namespace
