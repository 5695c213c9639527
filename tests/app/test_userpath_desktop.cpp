// The program as a user meets it where it hands things to the desktop:
// documents to their applications, the folder to the file manager, pages to
// the web browser, a user menu's entry to its program; each a private
// program of the test that notes what it was given (userpath_session.h).
#include <sys/stat.h>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathDesktopTest : public UserPathTest {
 protected:
  // A private web browser, which notes the address it was given in the
  // file whose path this returns.
  std::string InstallBrowser() {
    return Install({"browser", "Test browser", " %u",
                    "text/html;x-scheme-handler/http;x-scheme-handler/https;", true});
  }
};

// The help lives on the program's website; a build that names none has no
// address to open: Help is off in the menu (and the website's other pages
// with it) and F1 opens nothing (no browser on "http:///help", no
// message), while the keys after it work as before.
TEST_F(UserPathDesktopTest, HelpWithoutAWebsiteIsOffAndF1OpensNothing) {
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
  ASSERT_TRUE(session.KeysUntilCurrent("F1 Down", "inner")) << session.report();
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
TEST_F(UserPathDesktopTest, EnterOnAFileOpensItOrSaysWhyNot) {
  // A private application for plain text, which notes what it was given.
  const std::string opened = Install({"text", "Test text", " %f", "text/plain;", true});
  pvx_test::write_file(Path("/one/zz.unknowable"), std::string("\x01\x02\x03\x04\xff\xfe", 6));

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "notes.txt", "zz.unknowable".
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  // F3 shows it in the window, which takes the file's name for its title;
  // Escape brings the panes back and the window's own title with them.
  const std::vector<std::string> shown = session.Windows();
  ASSERT_EQ(shown.size(), 1u);
  const auto titleOf = [](const std::string& window) {
    return userpath_test::BoundedOutput("xdotool getwindowname " + window);
  };
  const std::string title = titleOf(shown[0]);
  ASSERT_NE(title.find("Plenavox"), std::string::npos) << title;
  session.Keys("F3");
  EXPECT_TRUE(WaitUntil([&] { return titleOf(shown[0]).find("notes.txt") != std::string::npos; }));
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return titleOf(shown[0]) == title; })) << titleOf(shown[0]);
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].current == "notes.txt";
  })) << session.report();
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(opened), Path("/one/notes.txt"));
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, Path("/one"));

  session.Keys("End Return");
  EXPECT_TRUE(session.DismissMessage()) << session.report();
}

// F12 shows the user menu the folder holds. The menu came with the folder,
// not from the user: Enter on an entry first asks, naming the menu file, the
// program, its parameters as they will run and the folder it runs in; No
// (the answer Enter gives) and Escape run nothing and leave the menu open.
// Yes runs the entry, which gets the file under the cursor and the folder
// as its arguments and runs in the entry's own folder.
TEST_F(UserPathDesktopTest, TheFoldersUserMenuAsksBeforeAnEntryRuns) {
  // Programs with a window of their own: they run without a terminal.
  const std::string refused = Install({"other", "Other", "", "", false, true});
  const std::string ran = Install({"record", "Record", "", "", false, true});
  const std::string menu = Path("/one/usermenu.xml");
  pvx_test::write_file(menu,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<usermenu selection=\"0\">\n"
                       "  <menu name=\"Harmless\" file=\"" +
                           Path("/other.sh") + "\" folder=\"" + Path("/two") +
                           "\" parm=\"-x &lt;selection&gt;\"/>\n"
                           "  <menu name=\"Record\" file=\"" +
                           Path("/record.sh") + "\" folder=\"" + Path("/two") +
                           "\" parm=\"-s &lt;selection&gt; &lt;folder&gt;\"/>\n</usermenu>\n");

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "notes.txt", "usermenu.xml".
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  session.Keys("F12");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; })) << session.report();
  // The question over the menu, once shown: its text ("" when none came).
  const auto asked = [&]() -> std::string {
    std::string text;
    WaitUntil([&] {
      if (session.Windows().size() != 3 || !session.Report()) return false;
      const auto lines = session.Lines("message");
      if (!lines.empty() && lines[0].size() > 1) text = lines[0][1];
      return !text.empty();
    });
    return text;
  };

  // The first entry, answered with Enter (No), then with Escape.
  for (const char* answer : {"Return", "Escape"}) {
    ASSERT_TRUE(session.FocusNewestWindow());
    session.Keys("Return");
    const std::string question = asked();
    ASSERT_FALSE(question.empty()) << answer << "\n" << session.report();
    for (const std::string& shown :
         {menu, Path("/other.sh"), Path("/one/notes.txt"), Path("/two"), std::string("-x")})
      EXPECT_NE(question.find(shown), std::string::npos) << shown << " in: " << question;
    ASSERT_TRUE(session.FocusNewestWindow());
    session.Keys(answer);
    // The menu stays open for another choice.
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; })) << session.report();
  }

  // The second entry, answered Yes: it runs, and the menu closes.
  ASSERT_TRUE(session.FocusNewestWindow());
  session.Keys("Down Return");
  const std::string question = asked();
  ASSERT_FALSE(question.empty()) << session.report();
  EXPECT_NE(question.find(Path("/record.sh")), std::string::npos) << question;
  ASSERT_TRUE(session.FocusNewestWindow());
  session.Keys("alt+y");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(ran); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(ran),
            Path("/two") + "\n-s\n" + Path("/one/notes.txt") + "\n" + Path("/one") + "\n");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
  // The refused entry's program never started (it would have been started
  // before the one that ran).
  EXPECT_FALSE(pvx_test::exists(refused)) << pvx_test::read_file(refused);
}

// In a folder without a user-menu file F12 shows the program's own menu,
// which the user made: Enter runs its entry at once, no question asked.
TEST_F(UserPathDesktopTest, TheProgramsOwnUserMenuRunsWithoutAQuestion) {
  const std::string ran = Install({"record", "Record", "", "", false, true});
  pvx_test::write_file(Path("/config/plenavox/plenavox.ini"),
                       "[Usermenu]\nMRUList=a\nIndex=0\na=Record|" + Path("/record.sh") + "|" +
                           Path("/one") + "|-o <folder>\n");

  Session session(program_, {Path("/two"), Path("/one")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("F12");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; })) << session.report();
  ASSERT_TRUE(session.FocusNewestWindow());
  session.Keys("Return");
  // A question would hold the run until answered: no key answers one here.
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(ran); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(ran), Path("/one") + "\n-o\n" + Path("/two") + "\n");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// Two marked text files and Edit > Compare Files: with the built-in
// comparison on, the compare page is written and opens in the browser,
// which gets the page with both files' lines.
TEST_F(UserPathDesktopTest, CompareFilesOpensThePageOfDifferencesInTheBrowser) {
  pvx_test::write_file(Path("/config/plenavox/plenavox.ini"),
                       "[Test]\nLogExit=1\nIntDiff=1\n[Debug]\nLogPath=" + program_.trace() + "\n");
  pvx_test::write_file(Path("/one/a.txt"), "same\nleft <only>\nend\n");
  pvx_test::write_file(Path("/one/b.txt"), "same\nright only\nend\n");
  const std::string opened = InstallBrowser();

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "a.txt", "b.txt", "notes.txt": Insert marks and moves on.
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "a.txt")) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Insert Insert", "notes.txt")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("alt+e l", "Return")) << session.report();
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  std::string page = pvx_test::read_file(opened);
  if (page.rfind("file://", 0) == 0) page = page.substr(7);
  EXPECT_TRUE(page.size() > 10 && page.substr(page.size() - 10) == "/diff.html") << page;
  const std::string html = pvx_test::read_file(page);
  for (const std::string& text :
       {Path("/one/a.txt"), Path("/one/b.txt"), std::string("left &lt;only&gt;"),
        std::string("right only"), std::string("1 changes between the files.")})
    EXPECT_NE(html.find(text), std::string::npos) << text;
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// Ctrl+Shift+X opens the pane's folder in the desktop's file manager, which
// gets the folder whole, whatever its name holds.
TEST_F(UserPathDesktopTest, CtrlShiftXOpensTheFolderInTheFileManager) {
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

// Shift+Enter hands the item under the cursor to the desktop where Enter
// would go into it: a folder opens in the file manager, whatever its name
// holds, and the pane stays where it is; a file opens in its application.
TEST_F(UserPathDesktopTest, ShiftEnterOpensTheItemWithTheDesktop) {
  const std::string folder = Path("/one/$(touch pwned); `x` it's");
  mkdir(folder.c_str(), 0755);
  const std::string opened =
      Install({"opener", "Test opener", " %f", "inode/directory;text/plain;", true});

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "$(touch pwned)...", "inner", "notes.txt".
  session.Keys("Down");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].current.rfind("$(touch", 0) == 0;
  })) << session.report();
  session.Keys("shift+Return");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(opened), folder);
  EXPECT_FALSE(pvx_test::exists(folder + "/pwned"));
  EXPECT_FALSE(pvx_test::exists(Path("/one/pwned")));
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, Path("/one"));

  std::remove(opened.c_str());
  session.Keys("End shift+Return");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(opened), Path("/one/notes.txt"));
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(session.Panes()[0].folder, Path("/one"));
  EXPECT_EQ(session.Windows().size(), 1u) << session.DescribeWindows();
}

}  // namespace
