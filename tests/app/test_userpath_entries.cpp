// The program as a user meets it: what the lists and the status bar show of
// entries, and the in-place rename, driven by real key presses
// (userpath_session.h).
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathEntriesTest : public UserPathTest {};

// What the list shows is what the entry is: a link to a folder sits among
// the folders, shows no size of its own and Enter goes into it; a name with
// a line break is shown escaped on one line in the pane's status line.
TEST_F(UserPathEntriesTest, LinksToFoldersAndOddNamesShowWhatTheyAre) {
  ASSERT_EQ(symlink(Path("/two").c_str(), Path("/one/zlink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("/one/broken").c_str()), 0);
  pvx_test::write_file(Path("/one/odd\nname.txt"), "odd\n");
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].focused;
  })) << session.report();
  // "..", "inner", "zlink", then the files: the link sorts with the folders.
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "zlink")) << session.report();
  session.Keys("Return");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/one/zlink") && p[0].current == "..";
  })) << session.report();
  // Back up: the cursor returns to the link; the files follow.
  session.Keys("BackSpace");
  ASSERT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/one");
  })) << session.report();
  session.Keys("Home Down Down Down Down");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].current == "notes.txt" || p[0].current == "odd\\x0Aname.txt";
  })) << session.report();
  session.Keys("End");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].current == "odd\\x0Aname.txt" &&
           p[0].status.find("odd\\x0Aname.txt") != std::string::npos;
  })) << session.report();
}

// The status bar's clock shows the time and goes on showing it.
TEST_F(UserPathEntriesTest, StatusBarClockTicks) {
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  const std::string first = session.Clock();
  ASSERT_FALSE(first.empty()) << session.report();
  // The clock shows seconds: within a few seconds it shows another time.
  EXPECT_TRUE(WaitUntil([&] { return session.Report() && session.Clock() != first; }, 30))
      << session.report();
}

// The processor time the program has used since it started (all its
// threads, user and system), in clock ticks; -1 when unknown.
long CpuTicks(long pid) {
  const std::string stat = pvx_test::read_file("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may hold spaces: the fields are counted after it.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = -1, stime = -1;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 14) utime = std::atol(field.c_str());
    if (k == 15) stime = std::atol(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// Idle means asleep: with nothing to do, only the clock's tick of each
// second wakes the program. The program that woke every few milliseconds
// used an eighth of a processor doing nothing (and far more with the
// sanitizers). Processor time rather than wake-ups is measured: a machine busy
// with other work makes a sleeping program wait on its locks more often,
// but not do more work. Start-up work may still be finishing in the first
// stretches: one quiet stretch out of a few shows that nothing runs for
// nothing.
TEST_F(UserPathEntriesTest, TheIdleProgramSleeps) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_GE(CpuTicks(session.pid()), 0);
  const long perSecond = sysconf(_SC_CLK_TCK);
  std::vector<long> used;
  for (int stretch = 0; stretch < 8; ++stretch) {
    const long before = CpuTicks(session.pid());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() >= end; }, 10));
    used.push_back(CpuTicks(session.pid()) - before);
    // At most a fifth of a processor over the four seconds: room enough for
    // what the clock's ticks cost in a build with the sanitizers (about a
    // fourteenth).
    if (used.back() * 5 <= 4 * perSecond) break;
  }
  std::string seen;
  for (long ticks : used) seen += " " + std::to_string(ticks);
  EXPECT_LE(used.back() * 5, 4 * perSecond)
      << "processor time in each stretch of four seconds, in 1/" << perSecond << " s:" << seen;
  EXPECT_TRUE(session.Running());
}

// F2 renames in place; a typed path is refused with a message and the file
// stays where it was.
TEST_F(UserPathEntriesTest, RenameInPlaceRefusesAPath) {
  Session session(program_, {Path("/one")});
  ASSERT_TRUE(session.ready()) << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  // F2 is pressed once no edit box has the keys (one still open from
  // before would take it), and the name typed once the new edit box has
  // them: typed sooner, its first letters would go elsewhere.
  const auto editing = [&](bool open) {
    return WaitUntil(
        [&] { return session.Report() && (session.FocusClass() == "wxBlockingTextCtrl") == open; });
  };
  const auto rename = [&](const std::string& name) {
    if (!editing(false)) return false;
    session.Keys("F2");
    if (!editing(true)) return false;
    session.Keys("ctrl+a");
    Xdotool("type --delay 20 " + pvx_test::shell_quote(name));
    session.Keys("Return");
    return true;
  };
  ASSERT_TRUE(rename("inner/moved.txt")) << session.FocusClass() << "\n" << session.report();
  // The refusal is a message box: the program's second window.
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; })) << session.report();
  session.FocusNewestWindow();
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
  EXPECT_TRUE(pvx_test::exists(Path("/one/notes.txt")));
  EXPECT_FALSE(pvx_test::exists(Path("/one/inner/moved.txt")));
  // A plain name is taken.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("Escape");
  ASSERT_TRUE(rename("renamed.txt")) << session.FocusClass() << "\n" << session.report();
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::exists(Path("/one/renamed.txt")); }));
  EXPECT_FALSE(pvx_test::exists(Path("/one/notes.txt")));
  // The list shows the new name under the cursor, and the pane's status
  // line with it.
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].current == "renamed.txt" && p[0].status.find("renamed.txt") != std::string::npos;
  })) << session.report();
}

// A name being edited in place in one pane is given up when the user clicks
// into the other pane: the file keeps its name and the other pane has the
// keys.
TEST_F(UserPathEntriesTest, ClickingIntoTheOtherPaneCancelsTheRename) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("Down Down");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[0].current == "notes.txt";
  })) << session.report();
  const auto editing = [&](bool open) {
    return WaitUntil(
        [&] { return session.Report() && (session.FocusClass() == "wxBlockingTextCtrl") == open; });
  };
  ASSERT_TRUE(editing(false)) << session.FocusClass();
  session.Keys("F2");
  ASSERT_TRUE(editing(true)) << session.FocusClass() << "\n" << session.report();
  session.Keys("ctrl+a");
  Xdotool("type --delay 20 changed.txt");

  // Into the right pane's list, half-way down the window.
  const std::vector<std::string> windows = session.Windows();
  ASSERT_FALSE(windows.empty());
  const std::string geometry =
      userpath_test::BoundedOutput("xdotool getwindowgeometry --shell " + windows.front());
  auto field = [&](const char* name) {
    const size_t at = geometry.find(std::string(name) + "=");
    return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + strlen(name) + 1);
  };
  const int top = field("Y"), height = field("HEIGHT");
  ASSERT_GE(height, 0) << geometry;
  ASSERT_TRUE(session.Report());
  const std::vector<PaneLine> panes = session.Panes();
  ASSERT_EQ(panes.size(), 2u);
  ASSERT_GE(panes[1].x, 0) << session.report();
  Xdotool("mousemove --sync " + std::to_string(panes[1].x + 40) + " " +
          std::to_string(top + height / 2) + " click 1");
  EXPECT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p.size() == 2 && p[1].active && p[1].focused;
  })) << session.report();
  EXPECT_TRUE(editing(false)) << session.FocusClass();
  EXPECT_TRUE(pvx_test::exists(Path("/one/notes.txt")));
  EXPECT_FALSE(pvx_test::exists(Path("/one/changed.txt")));

  // Left for a place in its own list, the edit gives the file its new name.
  Xdotool("mousemove --sync " + std::to_string((panes[0].x + panes[1].x) / 2) + " " +
          std::to_string(top + height / 2) + " click 1");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].active && p[0].focused;
  })) << session.report();
  session.Keys("Home Down Down");
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].current == "notes.txt";
  })) << session.report();
  session.Keys("F2");
  ASSERT_TRUE(editing(true)) << session.FocusClass() << "\n" << session.report();
  session.Keys("ctrl+a");
  Xdotool("type --delay 20 kept.txt");
  // Somewhere else in the list: a move to where the pointer is already
  // never ends.
  Xdotool("mousemove --sync " + std::to_string((panes[0].x + panes[1].x) / 2) + " " +
          std::to_string(top + height / 2 + 20) + " click 1");
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::exists(Path("/one/kept.txt")); }));
  EXPECT_FALSE(pvx_test::exists(Path("/one/notes.txt")));
  EXPECT_TRUE(session.Running());
}

}  // namespace
