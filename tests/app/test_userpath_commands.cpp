// The program as a user meets it: the commands of the main menu and the
// keys that run them, opening what is under the cursor, and what the
// program says when it cannot, driven by real key presses
// (userpath_session.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "support/fake_tray.h"
#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathCommandsTest : public UserPathTest {
 protected:
  // The prompt line has the height its text box needs, and every button of
  // the drive bar the width of its picture and label: nothing squashed or
  // clipped ("Fil", "py").
  static void ExpectPromptAndDriveBarWhole(const Session& session) {
    const Session::BarSize prompt = session.SizeOfBar("prompt");
    EXPECT_GT(prompt.bestHeight, 10) << session.report();
    EXPECT_GE(prompt.height, prompt.bestHeight) << session.report();
    const std::vector<Session::ToolLine> drives = session.Tools("tb1");
    EXPECT_FALSE(drives.empty()) << session.report();
    for (const Session::ToolLine& tool : drives) {
      EXPECT_TRUE(tool.fits) << tool.label << "\n" << session.report();
      EXPECT_GE(tool.width, tool.needed) << tool.label << "\n" << session.report();
    }
  }
  // Starts on the two folders with the keys going to the left pane.
  bool StartFocused(Session& session) {
    return session.ready() && session.FocusMainWindow() &&
           session.WaitForPanes(
               [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].focused; });
  }
  // Answers the program's message box with Enter; true when one came.
  static bool DismissMessage(Session& session) {
    if (!WaitUntil([&] { return session.Windows().size() >= 2; })) return false;
    std::system(("xdotool windowfocus --sync " + session.Windows().back()).c_str());
    session.Keys("Return");
    return WaitUntil([&] { return session.Windows().size() == 1; });
  }
  // A private web browser, which notes the address it was given in the
  // file whose path this returns.
  std::string InstallBrowser() {
    return Install({"browser", "Test browser", " %u",
                    "text/html;x-scheme-handler/http;x-scheme-handler/https;", true});
  }
  // All visible windows of the program, the override-redirect pop-up menus
  // included (Windows() leaves those out).
  static long ShownWindows(const Session& session) {
    const std::string out =
        userpath_test::Run("xdotool search --onlyvisible --pid " + std::to_string(session.pid()));
    return std::count(out.begin(), out.end(), '\n');
  }
  // Opens a menu with its key and, once it shows (keys sent before that
  // would go to the list), chooses in it with the keys; true when the menu
  // came and went.
  static bool Choose(Session& session, const std::string& open, const std::string& keys) {
    const long before = ShownWindows(session);
    session.Keys(open);
    if (!WaitUntil([&] { return ShownWindows(session) > before; })) return false;
    session.Keys(keys);
    return WaitUntil([&] { return ShownWindows(session) == before; });
  }
};

// The tab names the folder the user starts in. Both panels are shown, and
// the menu says so (and commands that cannot run yet are off); Ctrl+F2 hides the right one
// and the menu follows; Ctrl+U puts the left pane's folder on the right.
// No key is shown on two commands of the menu.
TEST_F(UserPathCommandsTest, PanelsShowSwapAndHideAsTheMenuSays) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // The tab is labelled with the active pane's folder from the start.
  EXPECT_NE(session.report().find("\ntitle\t" + Path("/one")), std::string::npos)
      << session.report();
  EXPECT_TRUE(session.MenuItem("Left Panel").checked) << session.report();
  EXPECT_TRUE(session.MenuItem("Right Panel").checked) << session.report();
  EXPECT_TRUE(session.MenuItem("Swap Panels").enabled) << session.report();
  // Commands whose code is not there yet are off rather than doing nothing.
  for (const char* label : {"Ping...", "Task List", "Disconnect"})
    EXPECT_FALSE(session.MenuItem(label).enabled) << label;
  // Network folders are not connected from here yet: the two commands are
  // off, and their help (the status bar's text while highlighted) says where
  // to go instead.
  for (const char* label : {"Connect Network Folder...", "Disconnect Network Folder..."}) {
    EXPECT_FALSE(session.MenuItem(label).enabled) << label;
    EXPECT_NE(session.MenuItem(label).help.find("file manager"), std::string::npos)
        << label << ": " << session.MenuItem(label).help;
  }
  // Those that have landed are on: F12's user menu and Shift+F12's user-menu
  // file, F9's pane menu, the file manager, the volume label.
  for (const char* label : {"User Menu", "Open User Menu File...", "Panel Menu",
                            "Open in the File Manager", "Label..."})
    EXPECT_TRUE(session.MenuItem(label).enabled) << label;
  std::map<std::string, std::string> keys;
  for (const MenuLine& item : session.Menu()) {
    if (item.key.empty()) continue;
    EXPECT_EQ(keys.count(item.key), 0u)
        << item.key << " on " << keys[item.key] << " and " << item.label;
    keys[item.key] = item.label;
  }

  const std::vector<PaneLine> before = session.Panes();
  ASSERT_LT(before[0].x, before[1].x) << session.report();
  session.Keys("ctrl+u");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/one") && p[0].x > p[1].x && p[1].x >= 0;
  })) << session.report();

  // The pane now on the right goes; the one on the left stays and has the keys.
  session.Keys("ctrl+F2");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].x < 0 && p[1].x >= 0 && p[1].focused;
  })) << session.report();
  EXPECT_FALSE(session.MenuItem("Right Panel").checked) << session.report();
  EXPECT_TRUE(session.MenuItem("Left Panel").checked) << session.report();
  // The last pane shown stays.
  session.Keys("ctrl+F1");
  ASSERT_TRUE(session.Report());
  EXPECT_TRUE(session.MenuItem("Left Panel").checked) << session.report();
  session.Keys("ctrl+F2");
  EXPECT_TRUE(session.WaitForPanes(
      [&](const std::vector<PaneLine>& p) { return p[0].x >= 0 && p[1].x >= 0; }))
      << session.report();
}

// The help lives on the program's website; a build that names none has no
// address to open: Help is off in the menu (and the website's other pages
// with it) and F1 opens nothing (no browser on "http:///help", no
// message), while the keys after it work as before.
TEST_F(UserPathCommandsTest, HelpWithoutAWebsiteIsOffAndF1OpensNothing) {
  const std::string opened = InstallBrowser();
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const MenuLine help = session.MenuItem("Help");
  ASSERT_EQ(help.key, "F1") << session.report();
  EXPECT_FALSE(help.enabled) << session.report();
  // The other pages of the website are off with it ("/changelog" is no
  // address either).
  for (const char* label : {"Change Log", "Plenavox on the Web"}) {
    ASSERT_FALSE(session.MenuItem(label).label.empty()) << label << "\n" << session.report();
    EXPECT_FALSE(session.MenuItem(label).enabled) << label;
  }
  // F1, then a key whose effect shows: the keys are handled in order, so once
  // the cursor moved F1 has been handled too.
  session.Keys("F1 Down");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].current == "inner"; }))
      << session.report();
  // No message box came, and no browser has been given an address (the
  // command being off is what keeps it from starting one: a browser is a
  // process of its own, which no key of the program waits for).
  EXPECT_FALSE(pvx_test::exists(opened)) << pvx_test::read_file(opened);
  EXPECT_EQ(session.Windows().size(), 1u) << session.DescribeWindows();
  EXPECT_TRUE(session.Running());
}

// F3 shows a file in the window for a while; Enter on a file the folders
// do not hold hands it to the desktop: a document opens with its
// application; one that nothing opens is said so.
TEST_F(UserPathCommandsTest, EnterOnAFileOpensItOrSaysWhyNot) {
  // A private application for plain text, which notes what it was given.
  const std::string opened = Install({"text", "Test text", " %f", "text/plain;", true});
  pvx_test::write_file(Path("/one/zz.unknowable"), std::string("\x01\x02\x03\x04\xff\xfe", 6));

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "notes.txt", "zz.unknowable".
  session.Keys("Down Down");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p[0].current == "notes.txt"; }))
      << session.report();
  // F3 shows it in the window, which takes the file's name for its title;
  // Escape brings the panes back and the window's own title with them.
  const std::vector<std::string> shown = session.Windows();
  ASSERT_EQ(shown.size(), 1u);
  const auto titleOf = [](const std::string& window) {
    return userpath_test::Run("xdotool getwindowname " + window);
  };
  const std::string title = titleOf(shown[0]);
  ASSERT_NE(title.find("Plenavox"), std::string::npos) << title;
  session.Keys("F3");
  EXPECT_TRUE(
      WaitUntil([&] { return titleOf(shown[0]).find("notes.txt") != std::string::npos; }));
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return titleOf(shown[0]) == title; })) << titleOf(shown[0]);
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p[0].focused && p[0].current == "notes.txt"; }))
      << session.report();
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(opened), Path("/one/notes.txt"));
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, Path("/one"));

  session.Keys("End Return");
  EXPECT_TRUE(DismissMessage(session)) << session.report();
}

// F12 shows the user menu the folder holds; Enter runs its selected entry,
// which gets the file under the cursor and the folder as its arguments and
// runs in the entry's own folder.
TEST_F(UserPathCommandsTest, TheFoldersUserMenuRunsAnEntryForTheFileUnderTheCursor) {
  // A program with a window of its own: it runs without a terminal.
  const std::string ran = Install({"record", "Record", "", "", false, true});
  const std::string script = Path("/record.sh");
  pvx_test::write_file(Path("/one/usermenu.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<usermenu selection=\"0\">\n"
                       "  <menu name=\"Record\" file=\"" + script + "\" folder=\"" + Path("/two") +
                           "\" parm=\"-s &lt;selection&gt; &lt;folder&gt;\"/>\n</usermenu>\n");

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "notes.txt", "usermenu.xml".
  session.Keys("Down Down");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p[0].current == "notes.txt"; }))
      << session.report();
  session.Keys("F12");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; })) << session.report();
  std::system(("xdotool windowfocus --sync " + session.Windows().back()).c_str());
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(ran); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(ran),
            Path("/two") + "\n-s\n" + Path("/one/notes.txt") + "\n" + Path("/one") + "\n");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// Two marked text files and Edit > Compare Files: with the built-in
// comparison on, the compare page is written and opens in the browser,
// which gets the page with both files' lines.
TEST_F(UserPathCommandsTest, CompareFilesOpensThePageOfDifferencesInTheBrowser) {
  pvx_test::write_file(Path("/config/plenavox/plenavox.ini"),
                       "[Test]\nLogExit=1\nIntDiff=1\n[Debug]\nLogPath=" + program_.trace() + "\n");
  pvx_test::write_file(Path("/one/a.txt"), "same\nleft <only>\nend\n");
  pvx_test::write_file(Path("/one/b.txt"), "same\nright only\nend\n");
  const std::string opened = InstallBrowser();

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "a.txt", "b.txt", "notes.txt": Insert marks and moves on.
  session.Keys("Down Down");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p[0].current == "a.txt"; }))
      << session.report();
  session.Keys("Insert Insert");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p[0].current == "notes.txt"; }))
      << session.report();
  session.Keys("alt+e l");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; })) << session.report();
  std::system(("xdotool windowfocus --sync " + session.Windows().back()).c_str());
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  std::string page = pvx_test::read_file(opened);
  if (page.rfind("file://", 0) == 0) page = page.substr(7);
  EXPECT_TRUE(page.size() > 10 && page.substr(page.size() - 10) == "/diff.html") << page;
  const std::string html = pvx_test::read_file(page);
  for (const std::string& text : {Path("/one/a.txt"), Path("/one/b.txt"),
                                  std::string("left &lt;only&gt;"), std::string("right only")})
    EXPECT_NE(html.find(text), std::string::npos) << text;
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// Ctrl+Shift+X opens the pane's folder in the desktop's file manager, which
// gets the folder whole, whatever its name holds.
TEST_F(UserPathCommandsTest, CtrlShiftXOpensTheFolderInTheFileManager) {
  const std::string folder = Path("/$(touch pwned); `x` it's");
  mkdir(folder.c_str(), 0755);
  const std::string opened = Install({"manager", "Test manager", " %f", "inode/directory;", true});

  Session session(program_, {folder, Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("ctrl+shift+x");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(opened), folder);
  EXPECT_FALSE(pvx_test::exists(folder + "/pwned"));
  EXPECT_FALSE(pvx_test::exists(Path("/pwned")));
}

// F9 opens the pane menu below the caption; its Thumbnails switches the
// pane, which the View menu then shows checked.
TEST_F(UserPathCommandsTest, F9OpensThePaneMenuWhoseModesSwitchThePane) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Report());
  ASSERT_FALSE(session.MenuItem("Thumbnails").checked) << session.report();
  // "t" is also "Sort by Time": it goes to Thumbnails first, Enter takes it.
  ASSERT_TRUE(Choose(session, "F9", "t Return")) << session.report();
  ASSERT_TRUE(session.Report());
  EXPECT_TRUE(session.MenuItem("Thumbnails").checked) << session.report();
  EXPECT_FALSE(session.MenuItem("Full").checked);
}

// The View menu switches the active pane between its modes, and its check
// marks say which mode that pane shows: from the start, before the window
// has the keyboard, the left pane is the active one in its full list;
// Brief, Full and Thumbnails from the menu by keys; after Tab the marks
// follow the other pane; Ctrl+Q shows the quick view in the other pane, and
// again takes it back.
TEST_F(UserPathCommandsTest, TheViewMenuSwitchesTheActivePanesMode) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(session.ready()) << session.report();
  const auto checked = [&] {
    std::string marks;
    for (const char* label : {"Brief", "Full", "Thumbnails", "Quick View"})
      if (session.MenuItem(label).checked) marks += std::string(marks.empty() ? "" : ",") + label;
    return marks;
  };
  const auto modes = [&](int left, int right) {
    return session.WaitForPanes([&](const std::vector<PaneLine>& p) {
      return p.size() == 2 && p[0].mode == left && p[1].mode == right;
    });
  };
  // Before the test gives the window the keyboard (a window in front may
  // keep it for long), the menu's commands have a pane, and the tab and the
  // status bar name its folder.
  ASSERT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].active && !p[1].active;
  })) << session.report();
  EXPECT_EQ(checked(), "Full") << session.report();
  EXPECT_NE(session.report().find("\ntitle\t" + Path("/one")), std::string::npos)
      << session.report();
  EXPECT_NE(session.report().find("\t" + Path("/one") + "\n"), std::string::npos)
      << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[0].focused; }))
      << session.report();

  // Each row: the menu's keys, the left pane's mode after them, the marks.
  // The menu opens on its first row, Brief. "f" is Full's own letter; the
  // others share theirs ("Bars", "Sort by Time", "Left Panel Tree"), so the
  // arrows go to them.
  const struct {
    const char* keys;
    int mode;
    const char* marks;
  } steps[] = {
      {"Return", 0, "Brief"},
      {"f", 1, "Full"},
      {"Down Down Return", 3, "Thumbnails"},
      {"Return", 0, "Brief"},
      {"Down Down Return", 3, "Thumbnails"},
      {"f", 1, "Full"},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(Choose(session, "alt+v", step.keys)) << step.keys;
    EXPECT_TRUE(modes(step.mode, 1)) << step.keys << "\n" << session.report();
    EXPECT_EQ(checked(), step.marks) << step.keys;
    // The keys still go to the pane's list in its new mode.
    EXPECT_TRUE(session.Panes()[0].focused) << step.keys << "\n" << session.report();
  }

  // The right pane is active after Tab: the marks are its own.
  ASSERT_TRUE(Choose(session, "alt+v", "Down Down Return"));
  ASSERT_TRUE(modes(3, 1)) << session.report();
  session.Keys("Tab");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p.size() == 2 && p[1].focused && p[1].active; }))
      << session.report();
  EXPECT_EQ(checked(), "Full") << session.report();
  EXPECT_TRUE(Choose(session, "alt+v", "Return"));
  EXPECT_TRUE(modes(3, 0)) << session.report();
  EXPECT_EQ(checked(), "Brief");

  // Ctrl+Q: the left pane shows what is under the right one's cursor, and
  // the same key brings its thumbnails back.
  session.Keys("ctrl+q");
  EXPECT_TRUE(modes(2, 0)) << session.report();
  EXPECT_EQ(checked(), "Brief");
  session.Keys("ctrl+q");
  EXPECT_TRUE(modes(3, 0)) << session.report();
}

// View > Reset Layout puts back what the user took away: the tool bar and
// the prompt hidden from View > Bars, and the right panel hidden with
// Ctrl+F2.
TEST_F(UserPathCommandsTest, ResetLayoutBringsBackTheBarsAndPanels) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  for (const char* bar : {"tb0", "tb1", "keybar", "prompt"})
    EXPECT_TRUE(session.BarShown(bar)) << bar << "\n" << session.report();
  {
    SCOPED_TRACE("at start");
    ExpectPromptAndDriveBarWhole(session);
  }
  // Bars is the sixth row from the menu's end; in it Toolbar is the first
  // row and Prompt the fourth.
  for (const char* keys : {"Return", "Down Down Down Return"}) {
    const long before = ShownWindows(session);
    session.Keys("alt+v");
    ASSERT_TRUE(WaitUntil([&] { return ShownWindows(session) > before; })) << keys;
    session.Keys("End Up Up Up Up Up Up Right");
    ASSERT_TRUE(WaitUntil([&] { return ShownWindows(session) > before + 1; })) << keys;
    session.Keys(keys);
    ASSERT_TRUE(WaitUntil([&] { return ShownWindows(session) == before; })) << keys;
  }
  session.Keys("ctrl+F2");
  ASSERT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[1].x < 0 && !session.BarShown("tb0") && !session.BarShown("prompt");
  })) << session.report();
  EXPECT_TRUE(session.BarShown("tb1"));

  // Reset Layout is the fifth row from the end.
  ASSERT_TRUE(Choose(session, "alt+v", "End Up Up Up Up Up Return"));
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].x >= 0 && p[1].x > p[0].x && session.BarShown("tb0") &&
           session.BarShown("prompt");
  })) << session.report();
  SCOPED_TRACE("after Reset Layout");
  ExpectPromptAndDriveBarWhole(session);
}

// A folder that cannot be entered is said so, and the pane stays where it
// was rather than showing an empty list.
TEST_F(UserPathCommandsTest, AFolderPastThePathLimitIsSaidSo) {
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
  session.Keys("Down");
  ASSERT_TRUE(session.WaitForPanes(
      [&](const std::vector<PaneLine>& p) { return p[0].current == name; }))
      << session.report();
  session.Keys("Return");
  EXPECT_TRUE(DismissMessage(session)) << session.report();
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, deep);
}

// A folder the user may not read is said so when entered, and the pane stays
// where it was rather than showing the folder as empty. Root reads every
// folder, so the program runs as an ordinary user here.
TEST_F(UserPathCommandsTest, AnUnreadableFolderIsSaidSo) {
  ASSERT_EQ(mkdir(Path("/one/locked").c_str(), 0755), 0);
  pvx_test::write_file(Path("/one/locked/inside.txt"), "hidden\n");
  ASSERT_TRUE(program_.RunUnprivileged());
  ASSERT_EQ(chmod(Path("/one/locked").c_str(), 0), 0);

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "locked", "notes.txt".
  session.Keys("Down Down");
  ASSERT_TRUE(session.WaitForPanes(
      [](const std::vector<PaneLine>& p) { return p[0].current == "locked"; }))
      << session.report();
  session.Keys("Return");
  EXPECT_TRUE(DismissMessage(session)) << session.report();
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, Path("/one"));
  EXPECT_EQ(session.Panes()[0].current, "locked");
  chmod(Path("/one/locked").c_str(), 0755);
}

// Going to the tray is a way out that comes back: the hot key brings the
// window again with every command as before (Options among them, where the
// tray choice is undone), and Exit Now still ends the program.
TEST_F(UserPathCommandsTest, TheWindowComesBackFromTheTrayWithItsCommands) {
  pvx_test::FakeTrayHost tray;
  ASSERT_TRUE(tray.ok());
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("F10");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; })) << session.report();
  std::system(("xdotool windowfocus --sync " + session.Windows().back()).c_str());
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
