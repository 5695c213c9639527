// The program as a user meets it: the commands of the main menu and the
// keys that run them, which show, hide, swap and switch the panels and the
// bars, driven by real key presses (userpath_session.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <map>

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
};

// The tab names the folder the user starts in. Both panels are shown, and
// the menu says so (and commands that cannot run yet are off); Ctrl+F2 hides the right one
// and the menu follows; Ctrl+U puts the left pane's folder on the right.
// No key is shown on two commands of the menu.
TEST_F(UserPathCommandsTest, PanelsShowSwapAndHideAsTheMenuSays) {
  // A session without a bus: the desktop's gvfs cannot be reached.
  program_.env()["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + Path("/no-bus");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // The tab is labelled with the active pane's folder from the start.
  EXPECT_NE(session.report().find("\ntitle\t" + Path("/one")), std::string::npos)
      << session.report();
  EXPECT_TRUE(session.MenuItem("Left Panel").checked) << session.report();
  EXPECT_TRUE(session.MenuItem("Right Panel").checked) << session.report();
  EXPECT_TRUE(session.MenuItem("Swap Panels").enabled) << session.report();
  // Commands whose code is not there yet are off rather than doing nothing.
  EXPECT_FALSE(session.MenuItem("Disconnect").enabled);
  EXPECT_TRUE(session.MenuItem("Ping...").enabled);
  // Network folders are the desktop's gvfs mounts: without gvfs on the
  // session bus the two commands are off, and their help (the status bar's
  // text while highlighted) says why. So is the update check in a build that
  // names no web site to ask.
  for (const char* label : {"Connect Network Folder...", "Disconnect Network Folder..."}) {
    EXPECT_FALSE(session.MenuItem(label).enabled) << label;
    EXPECT_NE(session.MenuItem(label).help.find("gvfs"), std::string::npos)
        << label << ": " << session.MenuItem(label).help;
  }
  EXPECT_FALSE(session.MenuItem("Check for Updates").enabled);
  EXPECT_NE(session.MenuItem("Check for Updates").help.find("web site"), std::string::npos)
      << session.MenuItem("Check for Updates").help;
  // Those that have landed are on: F12's user menu and Shift+F12's user-menu
  // file, F9's pane menu, the file manager, the volume label.
  for (const char* label :
       {"User Menu", "Open User Menu File...", "Panel Menu", "Open in the File Manager", "Label...",
        "Task List", "System Information"})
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
  // Hiding the last pane shown brings the other back in its place, with
  // the keys: the window is never without a pane.
  session.Keys("ctrl+F1");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[1].x < 0 && p[0].x >= 0 && p[0].focused;
  })) << session.report();
  EXPECT_TRUE(session.MenuItem("Right Panel").checked) << session.report();
  EXPECT_FALSE(session.MenuItem("Left Panel").checked) << session.report();
  session.Keys("ctrl+F1");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].x >= 0 && p[1].x >= 0;
  })) << session.report();
}

// F9 opens the pane menu below the caption; its Thumbnails switches the
// pane, which the View menu then shows checked.
TEST_F(UserPathCommandsTest, F9OpensThePaneMenuWhoseModesSwitchThePane) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Report());
  ASSERT_FALSE(session.MenuItem("Thumbnails").checked) << session.report();
  // "t" is also "Sort by Time": it goes to Thumbnails first, Enter takes it.
  ASSERT_TRUE(session.Choose("F9", "t Return")) << session.report();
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
  // The start made only the menus' titles (the report made their items):
  // nothing before the user opens a menu needs them.
  EXPECT_NE(session.report().find("\nmenus-waiting\t1\n"), std::string::npos) << session.report();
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
  // status bar name its folder (the bar's text comes a moment after the
  // panes).
  const std::string statusText = "\t" + Path("/one") + "\n";
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].active && !p[1].active &&
           session.report().find(statusText) != std::string::npos;
  })) << session.report();
  ASSERT_TRUE(session.Panes().size() == 2 && session.Panes()[0].active) << session.report();
  EXPECT_EQ(checked(), "Full") << session.report();
  EXPECT_NE(session.report().find("\ntitle\t" + Path("/one")), std::string::npos)
      << session.report();
  EXPECT_NE(session.report().find(statusText), std::string::npos) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].focused;
  })) << session.report();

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
    EXPECT_TRUE(session.Choose("alt+v", step.keys)) << step.keys;
    EXPECT_TRUE(modes(step.mode, 1)) << step.keys << "\n" << session.report();
    EXPECT_EQ(checked(), step.marks) << step.keys;
    // The keys still go to the pane's list in its new mode.
    EXPECT_TRUE(session.Panes()[0].focused) << step.keys << "\n" << session.report();
  }

  // The right pane is active after Tab: the marks are its own.
  ASSERT_TRUE(session.Choose("alt+v", "Down Down Return"));
  ASSERT_TRUE(modes(3, 1)) << session.report();
  session.Keys("Tab");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[1].focused && p[1].active;
  })) << session.report();
  EXPECT_EQ(checked(), "Full") << session.report();
  EXPECT_TRUE(session.Choose("alt+v", "Return"));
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

// In each menu of the main window an access key belongs to one entry, so
// that its letter runs the entry at once; a letter two entries share only
// moves between them and runs nothing. The window's own "Window" menu is
// held to it too.
TEST_F(UserPathCommandsTest, EachAccessKeyOfAMenuRunsItsOneEntry) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Report());
  std::map<std::string, std::map<char, std::vector<std::string>>> keys;
  size_t entries = 0;
  for (const std::vector<std::string>& fields : session.Lines("menukey")) {
    ASSERT_EQ(fields.size(), 3u) << session.report();
    const std::string& label = fields[2];
    ++entries;
    for (size_t at = 0; (at = label.find('&', at)) != std::string::npos && at + 1 < label.size();
         at += 2)
      if (label[at + 1] != '&') {
        keys[fields[1]][static_cast<char>(std::tolower(label[at + 1]))].push_back(label);
        break;
      }
  }
  // The menu bar itself, File, Edit, View, Go, ... and their sub-menus.
  EXPECT_GT(keys.size(), 8u) << session.report();
  EXPECT_GT(entries, 150u) << session.report();
  EXPECT_TRUE(keys.count("Window")) << session.report();
  for (const auto& [menu, letters] : keys)
    for (const auto& [letter, labels] : letters) {
      std::string shared;
      for (const std::string& label : labels) shared += " \"" + label + "\"";
      EXPECT_EQ(labels.size(), 1u)
          << (menu.empty() ? "the menu bar" : menu) << ": '" << letter << "' on" << shared;
    }

  // The letters the View menu once gave twice: "t" is Thumbnails' own, "e"
  // the left panel's tree's; each runs its entry and the menu goes.
  ASSERT_TRUE(session.FocusMainWindow());
  EXPECT_TRUE(session.Choose("alt+v", "t"));
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].mode == 3;
  })) << session.report();
  EXPECT_TRUE(session.Choose("alt+v", "b"));
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].mode == 0;
  })) << session.report();
  EXPECT_FALSE(session.MenuItem("Left Panel Tree").checked) << session.report();
  EXPECT_TRUE(session.Choose("alt+v", "e"));
  EXPECT_TRUE(WaitUntil([&] {
    return session.Report() && session.MenuItem("Left Panel Tree").checked;
  })) << session.report();
}

// A command this build or this desktop cannot run is off, and its help says
// why (the status bar and the item's tool tip show it): the web pages and
// the help without a web site, the docked console, and the disk dialogs
// the desktop does not have.
TEST_F(UserPathCommandsTest, CommandsThatCannotRunAreOffAndSayWhy) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Report());
  for (const char* label : {"Help", "Plenavox on the Web", "Change Log", "Check for Updates",
                            "Lua Console", "Format...", "Disk Copy..."}) {
    const MenuLine item = session.MenuItem(label);
    EXPECT_EQ(item.label, label) << session.report();
    EXPECT_FALSE(item.enabled) << label;
    // A sentence, not an address made of an empty site ("/changelog").
    EXPECT_GT(item.help.size(), 20u) << label << ": \"" << item.help << "\"";
    EXPECT_NE(item.help.find(' '), std::string::npos) << label << ": \"" << item.help << "\"";
  }
  // The commands that can run keep their own help, which says what they do
  // here, not the toolkit's words for a document's commands ("Close current
  // document", "Undo last action").
  const struct {
    const char* label;
    const char* says;
  } helps[] = {
      {"Exit Now", "Exit without questions"},
      {"Close Window", "window"},
      {"Undo", "trash"},
      {"Save Clipboard As...", "clipboard"},
  };
  for (const auto& h : helps)
    EXPECT_NE(session.MenuItem(h.label).help.find(h.says), std::string::npos)
        << h.label << ": \"" << session.MenuItem(h.label).help << "\"";
}

// Holding Ctrl shows the key bar of the Ctrl keys (made when it is first
// shown); letting go brings the plain one back.
TEST_F(UserPathCommandsTest, HoldingCtrlShowsTheCtrlKeyBar) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const auto labels = [&] {
    std::string text;
    for (const Session::ToolLine& tool : session.Tools("keybar")) text += tool.label + "|";
    return text;
  };
  ASSERT_TRUE(session.Report());
  const std::string plain = labels();
  ASSERT_FALSE(plain.empty()) << session.report();
  Xdotool("keydown ctrl");
  std::string held;
  const bool changed = WaitUntil([&] {
    if (!session.Report()) return false;
    held = labels();
    return !held.empty() && held != plain;
  });
  Xdotool("keyup ctrl");
  ASSERT_TRUE(changed) << session.report();
  EXPECT_TRUE(session.BarShown("keybar")) << session.report();
  EXPECT_TRUE(WaitUntil([&] { return session.Report() && labels() == plain; })) << session.report();
  // Held again: the bar made the first time comes back.
  Xdotool("keydown ctrl");
  EXPECT_TRUE(WaitUntil([&] { return session.Report() && labels() == held; })) << session.report();
  Xdotool("keyup ctrl");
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
    const size_t before = session.ShownWindows();
    session.Keys("alt+v");
    ASSERT_TRUE(WaitUntil([&] { return session.ShownWindows() > before; })) << keys;
    session.Keys("End Up Up Up Up Up Up Right");
    ASSERT_TRUE(WaitUntil([&] { return session.ShownWindows() > before + 1; })) << keys;
    session.Keys(keys);
    ASSERT_TRUE(WaitUntil([&] { return session.ShownWindows() == before; })) << keys;
  }
  session.Keys("ctrl+F2");
  ASSERT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[1].x < 0 && !session.BarShown("tb0") && !session.BarShown("prompt");
  })) << session.report();
  EXPECT_TRUE(session.BarShown("tb1"));

  // Reset Layout is the fifth row from the end.
  ASSERT_TRUE(session.Choose("alt+v", "End Up Up Up Up Up Return"));
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].x >= 0 && p[1].x > p[0].x && session.BarShown("tb0") &&
           session.BarShown("prompt");
  })) << session.report();
  SCOPED_TRACE("after Reset Layout");
  ExpectPromptAndDriveBarWhole(session);
}

// Ctrl+Q on a folder of many files counts it in the quick view of the other
// pane, the window blocked while it counts; Escape gives the count up: the
// window answers again long before the whole tree could have been counted,
// and the quick view shows what was counted so far.
TEST_F(UserPathCommandsTest, EscapeGivesUpTheQuickViewsFolderCount) {
  // 60 folders of 2,000 empty files: seconds to count under the sanitizers.
  constexpr int kFolders = 60, kFiles = 2000;
  const std::string big = Path("/one/big");
  ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string sub = big + "/d" + std::to_string(folder);
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const int dir = open(sub.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int file = 0; file < kFiles; ++file) {
      const int fd = openat(dir, std::to_string(file).c_str(), O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    close(dir);
  }
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "big", "inner", "notes.txt".
  ASSERT_TRUE(session.KeysUntilCurrent("Down", "big")) << session.report();
  // Escape follows at once: it waits in the queue while the count runs.
  const auto started = std::chrono::steady_clock::now();
  session.Keys("ctrl+q Escape");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[1].mode == 2;
  })) << session.report();
  const auto answered = std::chrono::steady_clock::now() - started;
  const std::vector<std::vector<std::string>> quick = session.Lines("quick");
  ASSERT_EQ(quick.size(), 1u) << session.report();
  ASSERT_EQ(quick[0].size(), 4u) << session.report();
  EXPECT_NE(quick[0][1].find("big"), std::string::npos)
      << quick[0][1] << " | " << quick[0][2] << " | " << quick[0][3];
  EXPECT_LT(std::stoll(quick[0][2]), static_cast<long long>(kFolders) * kFiles)
      << "files counted; answered after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count() << " ms";
  // The keys work again: Ctrl+Q takes the quick view back.
  session.Keys("ctrl+q");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[1].mode != 2;
  })) << session.report();
}

}  // namespace
