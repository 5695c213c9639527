// The table viewer as a user meets it: F3 on a CSV file of a million rows
// and on a dBase table with its memo file from a pane, the choice of viewer
// answered with Enter; Ctrl+F finds a row, a click on a column title sorts,
// the copy menu hands the rows to another program, Save As writes a dBase
// table that python3-dbfread reads back, and Escape brings the panes back.
// Enter takes the keys to the fields of the record, Ctrl+Tab back, and each
// list prints itself. The tables shown come back under File > Open Recent,
// after a restart too, and a file gone meanwhile leaves the list when the
// user says so. F3 on an Access database asks which table to show, once,
// and shows its rows. Pictures of the viewer stay beside the tests.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/source_tree.h"
#include "userpath_session.h"

namespace {

using namespace userpath_test;

constexpr const char* kPython = "/usr/bin/python3";

class UserPathTablesTest : public UserPathTest {
 protected:
  std::string Python(const std::string& script) {
    const pvx_test::RunResult r =
        pvx_test::run_in(Path("/one"), std::string("timeout 300 ") + kPython + " -c " +
                                           pvx_test::shell_quote(script));
    EXPECT_EQ(0, r.status) << r.err;
    return r.out;
  }
  static std::string Clipboard() {
    return userpath_test::BoundedOutput("xclip -o -selection clipboard 2>/dev/null");
  }
  // An empty text owned by xclip (which stays until another program takes
  // the clipboard, its output not waited for).
  static void ClearClipboard() {
    pvx_test::system_bounded("xclip -selection clipboard -i /dev/null >/dev/null 2>&1");
  }
  static std::string TitleOf(const std::string& window) {
    return userpath_test::BoundedOutput("xdotool getwindowname " + window);
  }
  // The program's shown window with the title (a regular expression).
  static std::string WindowTitled(Session& session, const std::string& title) {
    std::string id;
    WaitUntil([&] {
      const std::string out = userpath_test::BoundedOutput(
          "xdotool search --all --onlyvisible --pid " + std::to_string(session.pid()) + " --name " +
          pvx_test::shell_quote(title) + " 2>/dev/null");
      id = out.substr(0, out.find('\n'));
      return !id.empty();
    });
    return id;
  }
  static bool Focus(const std::string& window) {
    return !window.empty() && Xdotool("windowfocus --sync " + window);
  }
  // F3 on the pane's file; when several viewers fit (a CSV file is text as
  // well) the choice comes and Enter takes the table viewer, the first. True
  // once the main window shows the file.
  static bool ViewAsTable(Session& session, const std::string& main, const std::string& file) {
    const auto shown = [&] { return TitleOf(main).find(file + " - ") == 0; };
    session.Keys("F3");
    if (!WaitUntil([&] { return shown() || session.Windows().size() > 1; }, 300)) return false;
    if (!shown()) {
      session.FocusNewestWindow();
      session.Keys("Return");
    }
    return WaitUntil(shown, 300);
  }
  // The dBase table of the tests: three records with memo texts.
  void MakePeople() {
    Python(
        "import dbf, datetime\n"
        "t = dbf.Table('people.dbf', 'name C(20); qty N(6,0); price N(8,2); born D; note M',"
        " dbf_type='db3', codepage='cp437')\n"
        "t.open(dbf.READ_WRITE)\n"
        "for n, q, p, d in (('Bob', 12, 1.5, 3), ('anna', -7, 22.25, 1), ('Cleo', 3, 0.5, 2)):\n"
        "  t.append((n, q, p, datetime.date(2020, 1, d), 'memo of ' + n * 200))\n"
        "t.close()\n");
  }
  // Down (up once the last row is reached) until the left pane's cursor is
  // on the file, each step waited for.
  static bool GoTo(Session& session, const std::string& file) {
    return session.CursorTo(file) && session.WaitForPanes([&](const std::vector<PaneLine>& p) {
      return p[0].focused && p[0].current == file;
    });
  }
  // The entries of File > Open Recent in the shown menu bar, in order
  // ("1 beta.csv"), from the program's report.
  static std::vector<std::string> Recent(Session& session) {
    std::vector<std::string> entries;
    if (!session.Report()) return entries;
    for (const MenuLine& item : session.Menu())
      if (item.label.size() > 2 && item.label[0] >= '1' && item.label[0] <= '9' &&
          item.label[1] == ' ')
        entries.push_back(item.label);
    return entries;
  }
  static bool Saw(const std::vector<std::string>& entries, const std::string& file) {
    for (const std::string& entry : entries)
      if (entry.find(file) != std::string::npos) return true;
    return false;
  }
  // F10 and Enter to the exit question: the program ends, and stores its
  // settings on the way.
  static void Quit(Session& session) {
    ASSERT_TRUE(session.FocusMainWindow());
    session.Keys("F10");
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; }))
        << session.DescribeWindows();
    session.FocusNewestWindow();
    session.Keys("Return");
    ASSERT_TRUE(WaitUntil([&] { return !session.Running(); })) << session.DescribeWindows();
    EXPECT_EQ(0, session.Finish());
  }
  static void Picture(const std::string& name) {
    mkdir("artifacts", 0755);
    char cwd[4096];
    const std::string shot = std::string(getcwd(cwd, sizeof cwd)) + "/artifacts/" + name;
    EXPECT_EQ(0, pvx_test::system_bounded("import -window root " + pvx_test::shell_quote(shot)));
  }
  // Copies the focused row through the list's context menu (the menu key,
  // then "Copy Row"); the row's cells joined by ";".
  static std::string CopyRow(Session& session) {
    ClearClipboard();
    session.Keys("Menu");
    std::string text;
    WaitUntil([&] {
      if (session.ShownWindows() > session.Windows().size()) session.Keys("c");
      text = Clipboard();
      return !text.empty();
    });
    return text;
  }
};

}  // namespace

TEST_F(UserPathTablesTest, F3ShowsAMillionRowCsvFileAndCtrlFFindsARow) {
  // A million rows written by Python's csv module; one row holds the word
  // looked for.
  Python(
      "import csv\n"
      "with open('big.csv', 'w', newline='') as f:\n"
      "  w = csv.writer(f)\n"
      "  w.writerow(['id', 'name', 'amount', 'note'])\n"
      "  for i in range(1000000):\n"
      "    w.writerow([i, 'name%d' % (i * 7919 % 100003), (i * 37 % 1000) / 4,"
      " 'needle' if i == 765432 else 'hay, \"x\"'])\n");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::vector<std::string> windows = session.Windows();
  ASSERT_EQ(windows.size(), 1u);
  const std::string main = windows[0];
  // "..", "inner", "big.csv", "notes.txt".
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "big.csv")) << session.report();
  ASSERT_TRUE(ViewAsTable(session, main, "big.csv")) << TitleOf(main);
  EXPECT_NE(TitleOf(main).find("Database"), std::string::npos) << TitleOf(main);

  // Ctrl+F: the text, Enter; the row found is the focused one.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("ctrl+f");
  const std::string find = WindowTitled(session, "^Find$");
  ASSERT_TRUE(Focus(find)) << session.DescribeWindows();
  Xdotool("type --delay 20 needle");
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }, 300))
      << session.DescribeWindows();
  ASSERT_TRUE(session.FocusMainWindow());
  EXPECT_EQ("765432;name" + std::to_string(765432L * 7919 % 100003) + ";" +
                std::to_string(765432 * 37 % 1000 / 4) + "." +
                std::to_string(765432 * 37 % 1000 % 4 * 25) + ";needle",
            CopyRow(session));

  // Escape: the panes again.
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("big.csv") == std::string::npos; }));
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].current == "big.csv";
  })) << session.report();
  EXPECT_TRUE(session.Running());
}

TEST_F(UserPathTablesTest, F3ShowsADBaseTableThatSortsAndSavesAsDBase) {
  MakePeople();
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::vector<std::string> windows = session.Windows();
  ASSERT_EQ(windows.size(), 1u);
  const std::string main = windows[0];
  // "..", "inner", "notes.txt", "people.dbf", "people.dbt": down one row
  // at a time, each step waited for, up again from the last.
  for (int step = 0; step < 10; ++step) {
    ASSERT_TRUE(session.Report());
    const std::string at = session.Panes()[0].current;
    if (at == "people.dbf") break;
    session.Keys(at == "people.dbt" ? "Up" : "Down");
    session.WaitForPanes([&](const std::vector<PaneLine>& p) { return p[0].current != at; });
  }
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].current == "people.dbf";
  })) << session.report();
  ASSERT_TRUE(ViewAsTable(session, main, "people.dbf")) << TitleOf(main);
  ASSERT_TRUE(session.FocusMainWindow());
  // The first record: its text, numbers, date (in the locale's form) and
  // memo, read from the memo file beside the table.
  const std::string first = CopyRow(session);
  EXPECT_EQ(0u, first.find("Bob;12;1.5;")) << first;
  std::string memo = "memo of ";
  for (int i = 0; i < 200; ++i) memo += "Bob";
  EXPECT_EQ(first.size() - memo.size(), first.rfind(";" + memo) + 1) << first;

  // A click on the title of the second column (the columns are 150 pixels
  // wide, their titles at the top of the viewer) sorts by it, ascending;
  // Copy All hands over the rows in that order.
  const std::string geometry =
      userpath_test::BoundedOutput("xdotool getwindowgeometry --shell " + main);
  const auto field = [&](const std::string& name) {
    const size_t at = geometry.find(name + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + name.size() + 1);
  };
  const int x = field("X") + 2 + 150 + 40, y = field("Y") + 67;
  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  const auto names = [&] {
    ClearClipboard();
    session.Keys("ctrl+c");
    std::string order;
    WaitUntil([&] {
      const std::string all = Clipboard();
      order.clear();
      for (size_t at = 0; at < all.size(); at = all.find('\n', at) + 1) {
        order += all.substr(at, all.find(';', at) - at) + " ";
        if (all.find('\n', at) == std::string::npos) break;
      }
      return !all.empty();
    });
    return order;
  };
  ASSERT_TRUE(WaitUntil([&] { return names() == "anna Cleo Bob "; })) << names();
  // The picture of the viewer as the user sees it.
  mkdir("artifacts", 0755);
  char cwd[4096];
  const std::string shot = std::string(getcwd(cwd, sizeof cwd)) + "/artifacts/table_viewer.png";
  EXPECT_EQ(0, pvx_test::system_bounded("import -window root " + pvx_test::shell_quote(shot)));

  // Save As (Ctrl+Shift+S) a dBase table beside it; the viewer then shows
  // the new file.
  session.Keys("ctrl+shift+s");
  const std::string chooser = WindowTitled(session, "^Select a file$");
  ASSERT_TRUE(Focus(chooser)) << session.DescribeWindows();
  const std::string saved = Path("/two/saved.dbf");
  for (int attempt = 0; attempt < 5; ++attempt) {
    session.Keys("ctrl+a");
    Xdotool("type --delay 20 " + pvx_test::shell_quote(saved));
    if (WaitUntil(
            [&] {
              session.Keys("ctrl+a ctrl+c");
              return Clipboard() == saved;
            },
            10))
      break;
  }
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("saved.dbf - ") == 0; }, 120))
      << TitleOf(main);
  const pvx_test::RunResult read = pvx_test::run_in(
      Path("/two"),
      std::string("timeout 60 ") + kPython + " -c " +
          pvx_test::shell_quote("import dbfread\n"
                                "t = dbfread.DBF('saved.dbf', load=True)\n"
                                "print([(f.name, f.type) for f in t.fields])\n"
                                "for r in t.records: print(r['NAME'], r['QTY'], r['PRICE'],"
                                " r['BORN'], len(r['NOTE']))\n"));
  ASSERT_EQ(0, read.status) << read.err;
  EXPECT_EQ(
      "[('NAME', 'C'), ('QTY', 'N'), ('PRICE', 'F'), ('BORN', 'D'), ('NOTE', 'M')]\n"
      "Bob 12 1.5 2020-01-03 608\n"
      "anna -7 22.25 2020-01-01 808\n"
      "Cleo 3 0.5 2020-01-02 808\n",
      read.out);
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main).find("saved.dbf") == std::string::npos; }));
  EXPECT_TRUE(session.Running());
}

// A right-click in the rows brings the list's copy menu, whose Copy All
// hands the whole table to another program, as the Edit menu's Copy (on as
// well) does.
TEST_F(UserPathTablesTest, CopyAllOfTheRowsMenuCopiesTheWholeTable) {
  pvx_test::write_file(Path("/one/small.csv"),
                       "id,name,amount\n1,alpha,10\n2,beta,20\n3,gamma,30\n");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows()[0];
  ASSERT_TRUE(GoTo(session, "small.csv")) << session.report();
  ASSERT_TRUE(ViewAsTable(session, main, "small.csv")) << TitleOf(main);
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && session.MenuItem("Copy").enabled; }))
      << session.report();
  ASSERT_TRUE(session.FocusMainWindow());
  ClearClipboard();
  // Below the third row, inside the records list (the left half).
  const std::string geometry =
      userpath_test::BoundedOutput("xdotool getwindowgeometry --shell " + main);
  const auto field = [&](const std::string& name) {
    const size_t at = geometry.find(name + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + name.size() + 1);
  };
  const size_t before = session.ShownWindows();
  Xdotool("mousemove " + std::to_string(field("X") + 200) + " " + std::to_string(field("Y") + 220) +
          " click 3");
  ASSERT_TRUE(WaitUntil([&] { return session.ShownWindows() > before; }))
      << session.DescribeWindows();
  Picture("table_viewer_rows_menu.png");
  session.Keys("a");
  std::string all;
  EXPECT_TRUE(WaitUntil([&] {
    return (all = Clipboard()) == "1;alpha;10\r\n2;beta;20\r\n3;gamma;30";
  })) << all;
  EXPECT_TRUE(WaitUntil([&] { return session.ShownWindows() == before; }))
      << session.DescribeWindows();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main).find("small.csv") == std::string::npos; }));
}

// Enter on a record gives the keys to its fields (one "name:" and value a
// row), Ctrl+Tab takes them back to the records; Copy copies the list the
// user is in, and Print Preview shows that list's rows.
TEST_F(UserPathTablesTest, EnterShowsTheFieldsOfTheRecordAndCtrlTabGoesBack) {
  MakePeople();
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows()[0];
  ASSERT_TRUE(GoTo(session, "people.dbf")) << session.report();
  ASSERT_TRUE(ViewAsTable(session, main, "people.dbf")) << TitleOf(main);
  ASSERT_TRUE(session.FocusMainWindow());
  const auto copied = [&] {
    ClearClipboard();
    session.Keys("ctrl+c");
    std::string text;
    WaitUntil([&] { return !(text = Clipboard()).empty(); });
    return text;
  };
  ASSERT_EQ(0u, copied().find("Bob;12;1.5;"));
  // Down to the second record, Enter: its fields.
  session.Keys("Down");
  session.Keys("Return");
  std::string fields;
  ASSERT_TRUE(WaitUntil([&] { return (fields = copied()).find("NAME:;anna") == 0; })) << fields;
  EXPECT_NE(fields.find("QTY:;-7"), std::string::npos) << fields;
  EXPECT_NE(fields.find("NOTE:;memo of annaanna"), std::string::npos) << fields;
  Picture("table_viewer_record.png");

  // Ctrl+Tab: the records again, the second one still current.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("ctrl+Tab");
  std::string rows;
  ASSERT_TRUE(WaitUntil([&] { return (rows = copied()).find("Bob;12;1.5;") == 0; })) << rows;
  const std::string row = CopyRow(session);
  EXPECT_EQ(0u, row.find("anna;-7;22.25;")) << row;

  // Enter again, then Print Preview: the fields of the record, in a frame
  // of their own that the close button of its title bar ends.
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return (fields = copied()).find("NAME:;anna") == 0; })) << fields;
  const size_t before = session.Windows().size();
  session.Keys("ctrl+shift+p");
  const std::string preview = WindowTitled(session, "Print Preview");
  ASSERT_FALSE(preview.empty()) << session.DescribeWindows();
  Picture("table_viewer_record_preview.png");
  ASSERT_TRUE(Session::CloseWindow(preview));
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == before; }))
      << session.DescribeWindows();

  // The keys come back to the list once the preview has gone; Escape then
  // closes the viewer.
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(WaitUntil([&] { return session.Report() && session.FocusClass() == "wxListView"; }))
      << session.report();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main).find("people.dbf") == std::string::npos; }));
  EXPECT_TRUE(session.Running());
}

// Each table shown joins File > Open Recent of the table viewer; the list
// is stored at the exit and comes back at the next start, where an entry
// opens its table again. An entry whose file went asks whether to drop it,
// and Yes drops it for good.
TEST_F(UserPathTablesTest, RecentTablesComeBackAfterARestartAndAMissingOneLeaves) {
  pvx_test::write_file(Path("/one/alpha.csv"), "id,word\n1,first\n2,second\n");
  pvx_test::write_file(Path("/one/beta.csv"), "id,word\n7,seventh\n");
  const std::string ini = Path("/config/plenavox/plenavox.ini");
  {
    Session session(program_, {Path("/one"), Path("/two")});
    ASSERT_TRUE(StartFocused(session)) << session.report();
    const std::string main = session.Windows()[0];
    ASSERT_TRUE(GoTo(session, "alpha.csv")) << session.report();
    ASSERT_TRUE(ViewAsTable(session, main, "alpha.csv")) << TitleOf(main);
    std::vector<std::string> recent;
    ASSERT_TRUE(WaitUntil([&] { return Saw(recent = Recent(session), "alpha.csv"); }))
        << session.report();
    ASSERT_TRUE(session.FocusMainWindow());
    session.Keys("Escape");
    ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("alpha.csv") == std::string::npos; }));
    Quit(session);
  }
  EXPECT_NE(pvx_test::read_file(ini).find(Path("/one/alpha.csv")), std::string::npos)
      << pvx_test::read_file(ini);

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows()[0];
  ASSERT_TRUE(GoTo(session, "beta.csv")) << session.report();
  ASSERT_TRUE(ViewAsTable(session, main, "beta.csv")) << TitleOf(main);
  // The table just shown first, the one of the last run below it.
  std::vector<std::string> recent;
  ASSERT_TRUE(WaitUntil([&] {
    recent = Recent(session);
    return recent.size() == 2 && Saw({recent[0]}, "beta.csv") && Saw({recent[1]}, "alpha.csv");
  })) << session.report();
  // File > Open Recent > 2: alpha.csv in the same viewer.
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.OpenMenu("alt+f"));
  ASSERT_TRUE(session.OpenMenu("r"));
  session.Keys("2");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("alpha.csv - ") == 0; })) << TitleOf(main);
  ASSERT_TRUE(WaitUntil([&] {
    recent = Recent(session);
    return recent.size() == 2 && Saw({recent[0]}, "alpha.csv");
  })) << session.report();

  // beta.csv goes; its entry asks whether to drop it, and Enter (Yes) does.
  ASSERT_EQ(0, unlink(Path("/one/beta.csv").c_str()));
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.OpenMenu("alt+f"));
  ASSERT_TRUE(session.OpenMenu("r"));
  session.Keys("2");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; }))
      << session.DescribeWindows();
  Picture("table_viewer_recent_missing.png");
  session.FocusNewestWindow();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] {
    recent = Recent(session);
    return recent.size() == 1 && Saw(recent, "alpha.csv");
  })) << session.report();
  // The viewer still shows what it showed.
  EXPECT_EQ(0u, TitleOf(main).find("alpha.csv - ")) << TitleOf(main);
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("alpha.csv") == std::string::npos; }));
  Quit(session);
  const std::string stored = pvx_test::read_file(ini);
  EXPECT_NE(stored.find(Path("/one/alpha.csv")), std::string::npos) << stored;
  EXPECT_EQ(stored.find(Path("/one/beta.csv")), std::string::npos) << stored;
}

// F3 on an Access database from a pane (the tests' checked-in one, two
// tables): the program asks which table, once; Down and Enter take the
// second, whose rows the viewer shows as mdb-export gives them, a NULL as an
// empty cell. Escape brings the panes back. The next F3 preselects the table
// chosen last, and Escape on the question opens nothing. A damaged copy
// gives a message, not a viewer.
TEST_F(UserPathTablesTest, F3OnAnAccessDatabaseAsksForTheTableOnceAndShowsItsRows) {
  const std::string database =
      pvx_test::read_file(pvx_test::source_path("tests/tables/fixtures/shop.mdb"));
  pvx_test::write_file(Path("/one/shop.mdb"), database);
  // A copy whose customers' rows were overwritten.
  std::string damaged = database;
  damaged.replace(5 * 4096, 4096, 4096, '\0');
  pvx_test::write_file(Path("/one/damaged.mdb"), damaged);
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows()[0];
  const std::string panesTitle = TitleOf(main);
  ASSERT_TRUE(GoTo(session, "shop.mdb")) << session.report();
  // F3: the question of the table, a window of its own (no other viewer
  // takes a database, so no choice of viewer comes first).
  const auto askForTable = [&]() -> std::string {
    session.Keys("F3");
    if (!WaitUntil([&] { return session.Windows().size() > 1; }, 300)) return "";
    return session.Windows().back();
  };
  const std::string question = askForTable();
  Picture("table_viewer_access_question.png");
  ASSERT_FALSE(question.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(question)) << session.DescribeWindows();
  session.Keys("Down");
  session.Keys("Return");
  ASSERT_TRUE(
      WaitUntil([&] { return TitleOf(main).find("Order Lines") != std::string::npos; }, 300))
      << TitleOf(main) << "\n"
      << session.DescribeWindows();
  // Asked once: no second question comes over the viewer.
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  ASSERT_TRUE(session.FocusMainWindow());
  // Every row, in the file's order: the texts and numbers as mdb-export has
  // them (the dates in the locale's form, not compared), a NULL an empty
  // cell in its own place.
  ClearClipboard();
  session.Keys("ctrl+c");
  std::string all;
  ASSERT_TRUE(WaitUntil([&] { return !(all = Clipboard()).empty(); })) << session.report();
  std::vector<std::string> lines;
  for (size_t at = 0; at <= all.size();) {
    const size_t end = std::min(all.find('\n', at), all.size());
    std::string line = all.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  ASSERT_EQ(5u, lines.size()) << all;
  const auto startsAndEnds = [](const std::string& line, const std::string& start,
                                const std::string& end) {
    return line.size() >= start.size() + end.size() && line.compare(0, start.size(), start) == 0 &&
           line.compare(line.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(startsAndEnds(lines[0],
                            "1001;1;Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                            "e;2;4.25;0.5;",
                            ";0"))
      << lines[0];
  EXPECT_EQ(
      "1001;2;Sm\xC3\xB8rrebr\xC3\xB8"
      "d;1;12.99;1.25;;1",
      lines[1]);
  EXPECT_TRUE(startsAndEnds(lines[2], "1002;1;Tea, \"Earl Grey\";10;0.1;", ";0")) << lines[2];
  EXPECT_TRUE(startsAndEnds(lines[3], "1003;255;;-5;-0.0025;3.75;", ";1")) << lines[3];
  EXPECT_TRUE(startsAndEnds(
      lines[4], "-2147483648;0;\xE6\x97\xA5\xE6\x9C\xAC\xE8\x8C\xB6;32767;123456789.125;-0.0625;",
      ";0"))
      << lines[4];
  Picture("table_viewer_access.png");

  // Escape: the panes again, the cursor still on the database.
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == panesTitle; })) << TitleOf(main);
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].current == "shop.mdb";
  })) << session.report();

  // F3 again: the table chosen last is preselected, Enter takes it.
  const std::string again = askForTable();
  ASSERT_FALSE(again.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(again)) << session.DescribeWindows();
  session.Keys("Return");
  ASSERT_TRUE(
      WaitUntil([&] { return TitleOf(main).find("Order Lines") != std::string::npos; }, 300))
      << TitleOf(main);
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main) == panesTitle; })) << TitleOf(main);

  // F3 and Escape on the question: no viewer, no message, the panes as
  // they were.
  const std::string cancelled = askForTable();
  ASSERT_FALSE(cancelled.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(cancelled)) << session.DescribeWindows();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].current == "shop.mdb";
  })) << session.report();
  EXPECT_EQ(panesTitle, TitleOf(main));

  // F3 on the damaged copy, Up to its first table (the second one is
  // preselected, as chosen last) and Enter: the program says it cannot open
  // the file, and Enter on that brings the panes back.
  ASSERT_TRUE(GoTo(session, "damaged.mdb")) << session.report();
  const std::string damagedQuestion = askForTable();
  ASSERT_FALSE(damagedQuestion.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(damagedQuestion)) << session.DescribeWindows();
  session.Keys("Up");
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::string> windows = session.Windows();
    return windows.size() == 2 && windows.back() != damagedQuestion;
  })) << session.DescribeWindows();
  Picture("table_viewer_access_damaged.png");
  session.FocusNewestWindow();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].focused && p[0].current == "damaged.mdb";
  })) << session.report();
  EXPECT_EQ(panesTitle, TitleOf(main));
  EXPECT_TRUE(session.Running());
}
