// The program as a user meets it: started as a child process on the test's
// display, driven by real key presses and watched through its test report
// (userpath_session.h). Start-up, Tab, exits and columns; what the lists
// show of entries: test_userpath_entries.cpp.
#include <gtest/gtest-spi.h>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

// Folders named on the command line open in the panes, whatever folders the
// last session left.
TEST_F(UserPathTest, FoldersOnTheCommandLineOpenInThePanes) {
  pvx_test::write_file(root_.path() + "/config/plenavox/plenavox.ini",
                       "[Test]\nLogExit=1\n[Debug]\nLogPath=" + program_.trace() +
                           "\n[Left]\ndir=" + Path("/two") + "\n[Right]\ndir=" + Path("/two") +
                           "\n");
  const struct {
    std::vector<std::string> args;
    std::string left, right;
  } cases[] = {
      {{Path("/one")}, Path("/one"), Path("/two")},
      {{Path("/one"), Path("/two/deeper")}, Path("/one"), Path("/two/deeper")},
  };
  for (const auto& c : cases) {
    Session session(program_, c.args);
    ASSERT_TRUE(session.ready()) << c.args[0];
    const std::vector<PaneLine> panes = session.Panes();
    ASSERT_EQ(panes.size(), 2u) << session.report();
    EXPECT_EQ(panes[0].folder, c.left) << session.report();
    EXPECT_EQ(panes[1].folder, c.right) << session.report();
    // The first folder is in the pane the user starts in.
    EXPECT_TRUE(panes[0].active) << session.report();
  }
}

// Tab in a file list goes to the other pane's list, and Enter then acts
// there; a second Tab comes back.
TEST_F(UserPathTest, TabMovesBetweenThePanesLists) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].focused;
  })) << session.report();

  session.Keys("Tab");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[1].focused && p[1].active && !p[0].active;
  })) << session.report();
  // The cursor starts on ".."; Down reaches "deeper", Enter goes into it.
  session.Keys("Down Return");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[1].folder == Path("/two/deeper") && p[0].folder == Path("/one");
  })) << session.report();

  session.Keys("Tab");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].active && !p[1].active;
  })) << session.report();
}

// The start brings in only what the first window needs: WebKitGTK, poppler
// and the libraries behind them are not in the program until the quick view
// first shows a web page; then they come with the program's own module,
// found beside the program.
TEST_F(UserPathTest, TheQuickViewsWebLibrariesComeWhenAPageIsFirstShown) {
  pvx_test::write_file(Path("/two/page.html"), "<html><title>t</title><p>hello</p></html>\n");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(session.ready()) << session.report();
  const std::string maps = "/proc/" + std::to_string(session.pid()) + "/maps";
  const auto loaded = [&](const char* library) {
    return pvx_test::read_file(maps).find(library) != std::string::npos;
  };
  ASSERT_TRUE(loaded("libgtk-3")) << maps;
  for (const char* library :
       {"pvx-quickweb.so", "libwebkit2gtk", "libjavascriptcoregtk", "libpoppler"})
    EXPECT_FALSE(loaded(library)) << library;

  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].focused;
  })) << session.report();
  // The right pane's cursor on the page; Ctrl+Q shows it in the left pane.
  session.Keys("Tab");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) { return p[1].focused; }))
      << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("End", "page.html", 1)) << session.report();
  session.Keys("ctrl+q");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) { return p[0].mode == 2; }))
      << session.report();
  EXPECT_TRUE(WaitUntil([&] { return loaded("pvx-quickweb.so") && loaded("libwebkit2gtk"); }))
      << pvx_test::read_file(maps);
}

// The ways out a user takes end the program cleanly: status 0, the exit
// steps run to the end, nothing printed by the sanitizers, and the exit
// question asked once (F10 asks; No ends the program). The end by SIGTERM:
// test_startup_exits.cpp.
TEST_F(UserPathTest, EachExitRouteEndsCleanlyAfterOneQuestion) {
  const struct {
    const char* name;
    const char* keys;  // null: the window manager's close message
    bool asks;
  } routes[] = {
      {"F10", "F10", true},
      {"File > Exit", "alt+f x", true},
      // Exit Now is the last entry of the File menu; the tray's Exit runs
      // the same command.
      {"File > Exit Now", "alt+f Up Return", false},
      {"close button", nullptr, true},
  };
  CheckProgramLeaks();
  for (const auto& route : routes) {
    std::remove(program_.trace().c_str());
    Session session(program_, {Path("/one")});
    ASSERT_TRUE(session.ready()) << route.name << ": " << session.report();
    ASSERT_TRUE(session.FocusMainWindow()) << route.name;
    if (route.keys)
      session.Keys(route.keys);
    else
      ASSERT_TRUE(session.CloseMainWindow()) << route.name;
    std::string question;
    if (route.asks) {
      // The question is the program's second window; Enter answers No.
      ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; })) << route.name;
      question = session.Windows().back();
      Xdotool("windowfocus --sync " + question);
      session.Keys("Return");
    }
    // Ended, and never another question on the way.
    std::string again;
    EXPECT_TRUE(WaitUntil([&] {
      if (!session.Running()) return true;
      const std::vector<std::string> windows = session.Windows();
      for (size_t i = 1; i < windows.size(); ++i)
        if (windows[i] != question) again = windows[i];
      return !again.empty();
    })) << route.name;
    EXPECT_EQ(again, "") << route.name << ": asked again";
    EXPECT_EQ(session.Finish(), 0) << route.name;
    EXPECT_EQ(pvx_test::read_file(program_.trace()), "dtor2") << route.name;
    const std::string errors = pvx_test::read_file(program_.errors());
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << route.name << ": " << errors;
  }
}

// The settings are saved at every exit, but the file is written only when
// they changed: an exit after a session that changed nothing leaves the
// file as it was (not even replaced by the same bytes), and a change (the
// folder a pane shows) is written.
TEST_F(UserPathTest, AnExitThatChangedNothingLeavesTheSettingsFileAlone) {
  const std::string file = Path("/config/plenavox/plenavox.ini");
  const auto identity = [&file] {
    struct stat st;
    return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto runAndExit = [&](const std::string& folder) {
    Session session(program_, {Path(folder)});
    ASSERT_TRUE(session.ready()) << session.report();
    ASSERT_TRUE(session.FocusMainWindow());
    session.Keys("alt+f Up Return");  // File > Exit Now: no question
    ASSERT_TRUE(WaitUntil([&] { return !session.Running(); }));
    EXPECT_EQ(session.Finish(), 0);
  };
  // The first exit adds every option; the layout then reads back in the
  // order the toolkit keeps its panels, which the second exit writes.
  runAndExit("/one");
  runAndExit("/one");
  const std::string first = pvx_test::read_file(file);
  ASSERT_NE(first.find(Path("/one")), std::string::npos) << first;

  // An exit whose settings come out as they were leaves the file alone. On
  // a loaded machine the docking layout's saved bar sizes now and then come
  // out otherwise for one exit (then the file is rightly written): the
  // exits go on until two of them left the same text, at most five.
  int alone = 0;
  for (int exits = 0; exits < 5 && alone < 2; ++exits) {
    const std::string before = pvx_test::read_file(file);
    const ino_t was = identity();
    runAndExit("/one");
    if (pvx_test::read_file(file) != before) continue;
    EXPECT_EQ(identity(), was) << "rewritten although nothing changed";
    ++alone;
  }
  EXPECT_EQ(alone, 2) << pvx_test::read_file(file);
  const ino_t written = identity();

  runAndExit("/two");
  const std::string changed = pvx_test::read_file(file);
  EXPECT_NE(changed.find(Path("/two")), std::string::npos) << changed;
  EXPECT_NE(identity(), written);
}

// Ctrl+W closes the two-pane window; the main window stays with its own
// menu (a new window, mount, exit) and then ends cleanly from that menu.
TEST_F(UserPathTest, ClosingTheLastWindowLeavesTheMainWindowsOwnMenu) {
  CheckProgramLeaks();
  std::remove(program_.trace().c_str());
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_EQ(session.Panes().size(), 2u) << session.report();
  // The two-pane window's menu: the panels' commands.
  EXPECT_TRUE(session.MenuItem("Swap Panels").enabled) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("ctrl+w");
  EXPECT_TRUE(WaitUntil([&] { return session.Report() && session.Panes().empty(); }))
      << session.report();
  EXPECT_EQ(session.MenuItem("Swap Panels").label, "") << session.report();
  for (const char* label : {"Mount...", "Exit Now"})
    EXPECT_TRUE(session.MenuItem(label).enabled) << label << ": " << session.report();
  EXPECT_NE(session.MenuItem("New Text File").label, "") << session.report();
  // File > Exit Now, the last entry of the File menu.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("alt+f Up Return");
  EXPECT_TRUE(WaitUntil([&] { return !session.Running(); }));
  EXPECT_EQ(session.Finish(), 0);
  EXPECT_EQ(pvx_test::read_file(program_.trace()), "dtor2");
  const std::string errors = pvx_test::read_file(program_.errors());
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
}

// At the first start every column shows a short name, a size, a date and a
// type whole, and the name column takes the width the others leave.
TEST_F(UserPathTest, NoColumnCutsAShortEntryAtFirstStart) {
  for (const char* name : {"/one/readme.txt", "/one/photo.jpg", "/one/archive.tar.gz",
                           "/one/Makefile", "/one/script.sh", "/one/notes.md"})
    pvx_test::write_file(Path(name), std::string(123456, 'x'));
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  EXPECT_EQ(session.report().find("\ncut\t"), std::string::npos) << session.report();
}

// An xdotool command that fails (here one about a window that is not
// there, as a window gone under load) fails the test at once, saying which
// command and how, and the test's waits then end at once instead of each
// running out its minute.
TEST_F(UserPathTest, AFailedXdotoolCommandFailsTheTestAtOnce) {
  ::testing::TestPartResultArray failures;
  bool ran = true, waited = true;
  int looks = 0;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    ran = Xdotool("getwindowname 1");
    waited = WaitUntil([&] {
      ++looks;
      return false;
    });
  }
  EXPECT_FALSE(ran);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                .find("\"xdotool getwindowname 1\" failed (exit status 1)"),
            std::string::npos)
      << failures.GetTestPartResult(0).message();
  EXPECT_FALSE(waited);
  EXPECT_EQ(looks, 0);
}

}  // namespace
