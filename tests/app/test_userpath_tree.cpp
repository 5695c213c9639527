// The program as a user meets the pane's folder tree: it lists the folders
// the user makes, moves away and deletes in the pane as soon as the pane
// shows the change, and Ctrl+R reads its branch again; a click gives it the
// keys and Enter opens its folder (userpath_session.h).
#include <sys/stat.h>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathTreeTest : public UserPathTest {
 protected:
  // Waits until the left pane's tree selects the folder and lists exactly
  // these folders below it ("/" between names).
  static bool TreeLists(Session& session, const std::string& folder, const std::string& children) {
    return WaitUntil([&] {
      if (!session.Report()) return false;
      for (const std::vector<std::string>& line : session.Lines("tree"))
        if (line.size() >= 4 && line[2] == folder && line[3] == children) return true;
      return false;
    });
  }
  static bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  // A row the left pane's tree shows: its folder, whether its branch is
  // open, the centre of its label on the screen.
  struct TreeRow {
    bool shown = false, expanded = false;
    int x = -1, y = -1;
  };
  static TreeRow Row(const Session& session, const std::string& folder) {
    TreeRow row;
    for (const std::vector<std::string>& line : session.Lines("treerow"))
      if (line.size() >= 7 && line[1] == folder) {
        row.shown = true;
        row.expanded = line[2] == "1";
        row.x = std::atoi(line[3].c_str()) + std::atoi(line[5].c_str()) / 2;
        row.y = std::atoi(line[4].c_str()) + std::atoi(line[6].c_str()) / 2;
      }
    return row;
  }
  static std::string Trees(Session& session) {
    std::string text;
    for (const std::vector<std::string>& line : session.Lines("tree")) {
      for (const std::string& field : line) text += field + " | ";
      text += "\n";
    }
    return text.empty() ? "no tree shown\n" + session.report() : text;
  }
};

// The View menu shows the tree beside the list, on the pane's folder. F7
// makes a folder: the tree lists it. One made by another program shows
// after Ctrl+R. F6 moves a folder to the other pane and F8 deletes one: the
// tree drops each.
TEST_F(UserPathTreeTest, TheTreeListsFoldersMadeMovedAndDeletedInThePane) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Choose("alt+v", "p")) << session.report();
  ASSERT_TRUE(TreeLists(session, Path("/one"), "inner")) << Trees(session);

  ASSERT_TRUE(session.KeysToNewWindow("F7", "m a d e Return")) << session.report();
  EXPECT_TRUE(TreeLists(session, Path("/one"), "inner/made")) << Trees(session);
  EXPECT_TRUE(IsFolder(Path("/one/made")));

  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_EQ(mkdir(Path("/one/outside").c_str(), 0755), 0);
  session.Keys("ctrl+r");
  EXPECT_TRUE(TreeLists(session, Path("/one"), "inner/made/outside")) << Trees(session);

  // The cursor stands on the folder F7 made.
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return !p.empty() && p[0].current == "made";
  })) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("F6", "Return")) << session.report();
  EXPECT_TRUE(TreeLists(session, Path("/one"), "inner/outside")) << Trees(session);
  EXPECT_TRUE(IsFolder(Path("/two/made")));

  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.KeysUntilCurrent("End", "notes.txt")) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Up", "outside")) << session.report();
  const size_t before = session.Windows().size();
  session.Keys("F8");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() > before; }))
      << session.DescribeWindows();
  const std::string dialog = session.Windows().back();
  session.FocusNewestWindow();
  session.Keys("Return");
  // Then come its questions (delete the folder, and, as the test's folder
  // has no trash, delete it for good): each answered with Enter, its first
  // button. A question is any window but the main one and the dialog, which
  // may already have gone under load.
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<std::string> windows = session.Windows();
    const size_t shown = windows.size();
    if (shown >= 2 && windows.back() != dialog) {
      session.FocusNewestWindow();
      session.Keys("Return");
    }
    return shown == 1;
  })) << session.DescribeWindows();
  EXPECT_TRUE(TreeLists(session, Path("/one"), "inner")) << Trees(session);
  EXPECT_FALSE(pvx_test::exists(Path("/one/outside")));
}

// A click on the tree of the pane the keys are not in makes that pane the
// active one and gives the tree the keys, where Down goes on to the next
// folder, which opens in the pane. Enter there is the tree's, not the
// list's: the folder opens, its branch unfolds and the keys go to the
// list, which shows the folder.
TEST_F(UserPathTreeTest, AClickGivesTheTreeTheKeysAndEnterOpensItsFolder) {
  ASSERT_EQ(mkdir(Path("/one/inner/deep").c_str(), 0755), 0);
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Choose("alt+v", "p")) << session.report();
  ASSERT_TRUE(TreeLists(session, Path("/one"), "inner")) << Trees(session);

  // The keys in the other pane; the tree shows its pane's folder, which the
  // user clicks: its pane becomes the active one, the keys go to the tree.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("Tab");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[1].focused && p[1].active;
  })) << session.report();
  TreeRow one;
  ASSERT_TRUE(WaitUntil([&] {
    one = session.Report() ? Row(session, Path("/one")) : TreeRow();
    return one.shown;
  })) << session.report();
  EXPECT_TRUE(one.expanded);
  Xdotool("mousemove --sync " + std::to_string(one.x) + " " + std::to_string(one.y) + " click 1");
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && session.FocusClass() == "COrviskTreeCtrl";
  })) << session.FocusClass()
      << "\n"
      << session.report();
  EXPECT_TRUE(session.Panes()[0].active);
  EXPECT_FALSE(session.Panes()[0].focused);
  EXPECT_EQ(session.Panes()[0].folder, Path("/one"));
  session.Keys("Down");
  ASSERT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return !p.empty() && p[0].folder == Path("/one/inner");
  })) << session.report();
  EXPECT_EQ(session.FocusClass(), "COrviskTreeCtrl");

  // Enter: the list's cursor stands on "..", which the window's Enter would
  // have gone up to; the tree's opens the folder and unfolds it.
  session.Keys("Return");
  ASSERT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return !p.empty() && p[0].focused;
  })) << session.FocusClass()
      << "\n"
      << session.report();
  EXPECT_EQ(session.Panes()[0].folder, Path("/one/inner"));
  EXPECT_TRUE(WaitUntil([&] {
    if (!session.Report()) return false;
    for (const std::vector<std::string>& line : session.Lines("tree"))
      if (line.size() >= 5 && line[2] == Path("/one/inner") && line[3] == "deep" && line[4] == "1")
        return true;
    return false;
  })) << Trees(session);
  EXPECT_EQ(session.Panes()[0].folder, Path("/one/inner"));
}

}  // namespace
