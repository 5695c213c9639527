// The operation dialogs' own controls as a user reaches them in the program
// (userpath_session.h): the pack dialog's image options typed after Alt+F5,
// and the paste dialog's "Always show this dialog" box across two pastes.
#include <string>
#include <vector>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathOpDialogsTest : public UserPathTest {
 protected:
  // The XRC name of the control that has the keys, in the last report.
  static std::string FocusName(const Session& session) {
    const std::string& report = session.report();
    const size_t at = report.find("\nfocus\t");
    if (at == std::string::npos) return std::string();
    const size_t name = report.find('\t', at + 7);
    if (name == std::string::npos) return std::string();
    return report.substr(name + 1, report.find('\n', name + 1) - name - 1);
  }
  // Tab (or the keys given) until the control of the name has the keys.
  static bool MoveFocusTo(Session& session, const std::string& name,
                          const std::string& key = "Tab") {
    for (int step = 0; step < 40; ++step) {
      if (!session.Report()) return false;
      if (FocusName(session) == name) return true;
      session.Keys(key);
    }
    return false;
  }
  static void Type(const std::string& text) {
    Xdotool("type --delay 20 " + pvx_test::shell_quote(text));
  }
};

// Alt+F5 on a file, "iso" chosen with the arrow keys in the format choice,
// the image's label, creator and comment typed into their fields: the image
// the program writes says all three (isoinfo reads the label and the
// creator, the comment is the image's text sector).
TEST_F(UserPathOpDialogsTest, AnImagePackedWithALabelCreatorAndCommentHoldsThem) {
  ASSERT_TRUE(pvx_test::have_tool("isoinfo"));
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  const size_t before = session.Windows().size();
  session.Keys("alt+F5");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() > before; })) << session.report();
  ASSERT_TRUE(session.FocusNewestWindow());
  // "zip" is the first of the formats, "iso" the third.
  ASSERT_TRUE(MoveFocusTo(session, "radio")) << session.report();
  session.Keys("Down Down space");
  // The target (after the format, which sets its extension).
  ASSERT_TRUE(MoveFocusTo(session, "combobox")) << session.report();
  session.Keys("ctrl+a");
  Type(Path("/two/labelled.iso"));
  ASSERT_TRUE(MoveFocusTo(session, "edit0")) << session.report();
  Type("PACKED_CD");
  ASSERT_TRUE(MoveFocusTo(session, "edit1")) << session.report();
  Type("Ada Packer");
  ASSERT_TRUE(MoveFocusTo(session, "edit2")) << session.report();
  Type("made in the dialog");
  // Enter in the creator's one-line field confirms the dialog.
  ASSERT_TRUE(MoveFocusTo(session, "edit1", "shift+Tab")) << session.report();
  session.Keys("Return");
  const std::string image = Path("/two/labelled.iso");
  ASSERT_TRUE(WaitUntil([&] {
    return pvx_test::exists(image) && session.Windows().size() == before;
  })) << session.DescribeWindows();
  const pvx_test::RunResult info =
      pvx_test::run_in("/", "isoinfo -d -i " + pvx_test::shell_quote(image));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Volume id: PACKED_CD\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Data preparer id: Ada Packer\n"), std::string::npos) << info.out;
  // The primary descriptor, the Joliet one and the terminator from sector
  // 16; the text sector follows.
  const std::string bytes = pvx_test::read_file(image);
  ASSERT_GT(bytes.size(), 20u * 2048);
  EXPECT_EQ(bytes.substr(19 * 2048, 19), std::string("made in the dialog") + '\0');
}

// Ctrl+C on a file and Ctrl+V in the other pane show the paste dialog; with
// "Always show this dialog" unchecked there (space on the box) and the paste
// confirmed, the next paste copies at once, with no dialog waiting for OK.
TEST_F(UserPathOpDialogsTest, UncheckingAlwaysShowMakesTheNextPasteRunAtOnce) {
  pvx_test::write_file(Path("/one/other.txt"), "other\n");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // Copies the row of the left pane and pastes it into the right one.
  const auto copyToRight = [&](const std::string& keys, const std::string& row) {
    if (!session.FocusMainWindow() || !session.Report()) return false;
    if (!session.Panes().empty() && !session.Panes()[0].focused) {
      session.Keys("Tab");
      if (!session.WaitForPanes(
              [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].focused; }))
        return false;
    }
    if (!session.KeysUntilCurrent(keys, row)) return false;
    session.Keys("ctrl+c Tab");
    if (!session.WaitForPanes(
            [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[1].focused; }))
      return false;
    session.Keys("ctrl+v");
    return true;
  };
  ASSERT_TRUE(copyToRight("Home Down Down", "notes.txt")) << session.report();
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }))
      << session.DescribeWindows();
  ASSERT_TRUE(session.FocusNewestWindow());
  ASSERT_TRUE(MoveFocusTo(session, "wxID_IGNORE")) << session.report();
  session.Keys("space");
  ASSERT_TRUE(MoveFocusTo(session, "combobox")) << session.report();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] {
    return pvx_test::read_file(Path("/two/notes.txt")) == "notes\n" &&
           session.Windows().size() == 1;
  })) << session.DescribeWindows();

  // No key is pressed after Ctrl+V: the copy happens by itself.
  ASSERT_TRUE(copyToRight("End", "other.txt")) << session.report();
  EXPECT_TRUE(WaitUntil(
      [&] {
        return pvx_test::read_file(Path("/two/other.txt")) == "other\n" &&
               session.Windows().size() == 1;
      },
      30))
      << session.DescribeWindows();
}

}  // namespace

// F5 with a target typed as a folder that does not exist yet ("newdir/")
// copies into a new folder of that name, and F6 moves into one, for one
// entry and for several marked entries; a folder under a missing folder is
// still a bad path, said in a box over the dialog, and nothing is made.
TEST_F(UserPathOpDialogsTest, ATargetEndingInASlashNamesANewFolderToCopyInto) {
  struct Case {
    const char* name;
    const char* keys;  // to the row the key acts on, and the marks
    const char* row;
    const char* marks;
    const char* key;
    const char* typed;  // after the second pane's folder
    std::vector<std::string> made;
    std::vector<std::string> gone;
  };
  pvx_test::write_file(Path("/one/more.txt"), "more\n");
  const Case cases[] = {
      {"one file copied", "End", "notes.txt", "", "F5", "/copied/", {"/two/copied/notes.txt"}, {}},
      {"two files copied",
       "Home Down Down",
       "more.txt",
       "Insert Insert",
       "F5",
       "/both/",
       {"/two/both/more.txt", "/two/both/notes.txt"},
       {}},
      {"one file moved",
       "Home Down Down",
       "more.txt",
       "",
       "F6",
       "/moved/",
       {"/two/moved/more.txt"},
       {"/one/more.txt"}},
  };
  auto openTarget = [&](Session& session, const char* key, const std::string& typed) {
    const size_t before = session.Windows().size();
    session.Keys(key);
    if (!WaitUntil([&] { return session.Windows().size() > before; })) return false;
    if (!session.FocusNewestWindow() || !MoveFocusTo(session, "combobox")) return false;
    session.Keys("ctrl+a");
    Type(typed);
    session.Keys("Return");
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(program_, {Path("/one"), Path("/two")});
    ASSERT_TRUE(StartFocused(session)) << session.report();
    ASSERT_TRUE(session.KeysUntilCurrent(c.keys, c.row)) << session.report();
    if (*c.marks) session.Keys(c.marks);
    const size_t before = session.Windows().size();
    ASSERT_TRUE(openTarget(session, c.key, Path("/two") + c.typed)) << session.report();
    for (const std::string& made : c.made)
      EXPECT_TRUE(WaitUntil([&] { return pvx_test::exists(Path(made)); })) << made;
    EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == before; }))
        << session.DescribeWindows();
    for (const std::string& gone : c.gone) EXPECT_FALSE(pvx_test::exists(Path(gone))) << gone;
  }

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("End", "notes.txt")) << session.report();
  const size_t before = session.Windows().size();
  ASSERT_TRUE(openTarget(session, "F5", Path("/two/missing/deeper/"))) << session.report();
  auto said = [&] {
    if (!session.Report()) return std::string();
    std::string text;
    for (const std::vector<std::string>& line : session.Lines("message"))
      if (line.size() >= 2) text += line[1];
    return text;
  };
  EXPECT_TRUE(WaitUntil([&] { return said() == "Bad path"; })) << session.report();
  EXPECT_FALSE(pvx_test::exists(Path("/two/missing")));
  // The box closes back to the dialog, which still waits for its target.
  ASSERT_TRUE(session.FocusNewestWindow());
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == before + 1; }))
      << session.DescribeWindows();
  EXPECT_FALSE(pvx_test::exists(Path("/two/missing")));
}
