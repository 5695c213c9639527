// The pane's commands that ask the user for a file or an application, as a
// user reaches them in the program: Shift+F12's user-menu file, the Edit
// menu's Save Clipboard As and the File menu's Open With, driven by real
// key presses through the toolkit's own file chooser and choice list
// (userpath_session.h).
#include <signal.h>
#include <spawn.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <wx/fileconf.h>
#include <wx/wfstream.h>

#include "filesystem/ftp_test_server.h"
#include "settings/ftpsites.h"
#include "userpath_session.h"

namespace {

using namespace userpath_test;

// Another program (xclip) owning the clipboard with a file's bytes until
// the test ends it: as text, or in the one format named. A peer that ends
// before it owns the clipboard (seen once on a loaded machine, after a whole
// minute of asking it) is started again, at most three times in all; what it
// said is kept for the test's message.
class ClipboardOwner {
 public:
  explicit ClipboardOwner(const std::string& file, const std::string& target = std::string())
      : file_(file), target_(target), errors_(file + ".xclip-errors") {
    const std::string text = pvx_test::read_file(file);
    const std::string read =
        "xclip -o -selection clipboard" +
        (target.empty() ? std::string() : " -t " + pvx_test::shell_quote(target)) + " 2>/dev/null";
    int starts = 0;
    owned_ = WaitUntil([&] {
      if (pid_ <= 0 || Ended()) {
        if (starts == 3) return false;
        ++starts;
        Start();
        if (pid_ <= 0) return false;
      }
      return userpath_test::BoundedOutput(read) == text;
    });
  }
  ~ClipboardOwner() { Stop(); }
  bool owned() const { return owned_; }
  // What the peer said on its error output, and how it ended if it did.
  std::string why() const { return ended_ + pvx_test::read_file(errors_); }

 private:
  void Start() {
    std::vector<const char*> argv = {"xclip", "-quiet", "-selection", "clipboard"};
    if (!target_.empty()) argv.insert(argv.end(), {"-t", target_.c_str()});
    argv.insert(argv.end(), {"-i", file_.c_str(), nullptr});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    if (posix_spawnp(&pid_, "xclip", &actions, nullptr, const_cast<char**>(argv.data()), environ) !=
        0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Whether the peer has ended (it is then reaped).
  bool Ended() {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ended_ += "xclip ended with status " + std::to_string(status) + "\n";
    pid_ = -1;
    return true;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string file_, target_, errors_;
  std::string ended_;
  pid_t pid_ = -1;
  bool owned_ = false;
};

class UserPathPaneCommandsTest : public UserPathTest {
 protected:
  // The program's shown window with the title, once there; "" when none
  // comes. The file chooser's title does not name the program, so
  // Session::Windows() does not find it.
  static std::string WindowTitled(Session& session, const std::string& title) {
    std::string id;
    WaitUntil([&] {
      const std::string out = userpath_test::BoundedOutput(
          "xdotool search --all --onlyvisible --pid " + std::to_string(session.pid()) + " --name " +
          pvx_test::shell_quote("^" + title + "$") + " 2>/dev/null");
      id = out.substr(0, out.find('\n'));
      return !id.empty();
    });
    return id;
  }
  // The window with the title, given the keys.
  static bool FocusWindowTitled(Session& session, const std::string& title) {
    const std::string id = WindowTitled(session, title);
    return !id.empty() && Xdotool("windowfocus --sync " + id);
  }
  // The name typed into the file chooser's name field in place of the one
  // it proposes; a whole path takes the chooser to its folder.
  static void TypeName(Session& session, const std::string& path) {
    session.Keys("ctrl+a");
    Xdotool("type --delay 20 " + pvx_test::shell_quote(path));
  }
  // The same, made sure of: the chooser completes a name in its entry while
  // it is typed, and a busy machine lets a completion land between typed
  // keys. The entry's text is copied to the clipboard and read back; until
  // it is exactly the path, the path is typed again. True once it is; the
  // whole entry is then selected, so that Enter takes that text.
  static bool TypeNameChecked(Session& session, const std::string& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      TypeName(session, path);
      const bool exact = WaitUntil(
          [&] {
            session.Keys("ctrl+a ctrl+c");
            return userpath_test::BoundedOutput("xclip -o -selection clipboard 2>/dev/null") ==
                   path;
          },
          10);
      if (exact) return true;
      fprintf(stderr, "the chooser's entry held \"%s\" for \"%s\": typed again\n",
              userpath_test::BoundedOutput("xclip -o -selection clipboard 2>/dev/null").c_str(),
              path.c_str());
    }
    return false;
  }
};

// Shift+F12 asks for a user-menu file in the toolkit's file chooser: an
// existing one is shown and its entry runs with Enter; a new name shows an
// empty menu, which Escape leaves unwritten.
TEST_F(UserPathPaneCommandsTest, ShiftF12ShowsTheChosenUserMenuFile) {
  const std::string record = Install({"record", "Record", " %f", "", false, true});
  WriteRecordUserMenu("/two/menus.xml", "&lt;selection&gt; &lt;folder&gt;");

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // "..", "inner", "notes.txt".
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  session.Keys("shift+F12");
  ASSERT_TRUE(FocusWindowTitled(session, "Open User Menu File")) << session.report();
  ASSERT_TRUE(TypeNameChecked(session, Path("/two/menus.xml")));
  session.Keys("Return");
  // Enter runs the menu's selected entry.
  ASSERT_TRUE(FocusWindowTitled(session, "User menu \\[menus.xml\\]")) << session.report();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(record); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(record),
            Path("/two") + "\n" + Path("/one/notes.txt") + "\n" + Path("/one") + "\n");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));

  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("shift+F12");
  ASSERT_TRUE(FocusWindowTitled(session, "Open User Menu File")) << session.report();
  ASSERT_TRUE(TypeNameChecked(session, Path("/two/new menu.xml")));
  session.Keys("Return");
  ASSERT_TRUE(FocusWindowTitled(session, "User menu \\[new menu.xml\\]")) << session.report();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
  EXPECT_FALSE(pvx_test::exists(Path("/two/new menu.xml")));
}

// Edit > Save Clipboard As (the menu's last command) proposes a text file
// in the pane's folder; the chooser's Save writes another program's
// clipboard text there.
TEST_F(UserPathPaneCommandsTest, SaveClipboardAsWritesAnotherProgramsText) {
  const std::string text = "from another program\nsecond line \xc3\xa9\n";
  pvx_test::write_file(Path("/clip.txt"), text);
  ClipboardOwner peer(Path("/clip.txt"));
  ASSERT_TRUE(peer.owned()) << peer.why();

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.OpenMenu("alt+e"));
  session.Keys("End Return");
  ASSERT_TRUE(FocusWindowTitled(session, "Save As")) << session.report();
  // The proposed name, in the pane's folder: Enter saves it there.
  session.Keys("Return");
  const std::string saved = Path("/one/Clipboard.txt");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(saved); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(saved), text);

  // Another name, in the other folder, the next time.
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.OpenMenu("alt+e"));
  session.Keys("End Return");
  ASSERT_TRUE(FocusWindowTitled(session, "Save As")) << session.report();
  TypeName(session, Path("/two/kept.txt"));
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(Path("/two/kept.txt")); }))
      << session.report();
  EXPECT_EQ(pvx_test::read_file(Path("/two/kept.txt")), text);
}

// The Paste command follows another program's clipboard: on while it
// offers a file list or text, off once it offers nothing a pane takes; the
// menu never waits for the other program to say so. Ctrl+V copies the
// other program's file into the pane's folder.
TEST_F(UserPathPaneCommandsTest, PasteFollowsAnotherProgramsClipboard) {
  pvx_test::write_file(Path("/two/offered.txt"), "offered\n");
  pvx_test::write_file(Path("/uris"), "file://" + Path("/two/offered.txt") + "\r\n");
  pvx_test::write_file(Path("/words"), "some words");
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  auto pasteEnabled = [&](bool enabled) {
    return WaitUntil(
        [&] { return session.Report() && session.MenuItem("Paste").enabled == enabled; });
  };
  // Each owner takes the clipboard over from the one before, so that it is
  // never left without one between the steps.
  auto files = std::make_unique<ClipboardOwner>(Path("/uris"), "text/uri-list");
  ASSERT_TRUE(files->owned()) << files->why();
  ASSERT_TRUE(pasteEnabled(true)) << session.report();
  session.Keys("ctrl+v");
  // A confirmation of the copy, when the settings ask for one, is taken.
  const std::string pasted = Path("/one/offered.txt");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(pasted) || session.Windows().size() > 1; }))
      << session.report();
  if (!pvx_test::exists(pasted)) {
    session.FocusNewestWindow();
    session.Keys("Return");
  }
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::read_file(pasted) == "offered\n"; }))
      << session.report();
  EXPECT_TRUE(pvx_test::exists(Path("/two/offered.txt")));
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();

  auto nothing = std::make_unique<ClipboardOwner>(Path("/words"), "application/x-unknown");
  ASSERT_TRUE(nothing->owned()) << nothing->why();
  files.reset();
  EXPECT_TRUE(pasteEnabled(false)) << session.report();
  auto text = std::make_unique<ClipboardOwner>(Path("/words"));
  ASSERT_TRUE(text->owned()) << text->why();
  nothing.reset();
  EXPECT_TRUE(pasteEnabled(true)) << session.report();
}

// File > Open With offers the file's own applications first, and every
// application of the desktop for a file of a type nothing declares; the
// one chosen gets the file's path.
TEST_F(UserPathPaneCommandsTest, OpenWithOpensTheFileWithTheChosenApplication) {
  // Its name sorts before any installed application's.
  const std::string record =
      Install({"record", "0 Test recorder", " %f", "text/plain;", true, true});
  pvx_test::write_file(Path("/one/zz.unknowable"), std::string("\x01\x02\x03\x04\xff\xfe", 6));

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // File > Open With on the row under the cursor, its list given the
  // keys: the arguments the chosen application got (its first line, the
  // folder it ran in, left out), "" when none ran.
  const auto openWith = [&](const std::string& keys) -> std::string {
    std::remove(record.c_str());
    if (!session.OpenMenu("alt+f")) return "";
    if (!session.KeysToNewWindow("h", keys)) return "";
    if (!WaitUntil([&] { return pvx_test::exists(record); })) return "";
    const std::string text = pvx_test::read_file(record);
    return text.substr(text.find('\n') + 1);
  };
  // "..", "inner", "notes.txt", "zz.unknowable".
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  // The type's own application is the list's first row.
  ASSERT_EQ(openWith("Return"), Path("/one/notes.txt") + "\n") << session.report();
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));

  // A file of a type nothing declares: every application, by name.
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.KeysUntilCurrent("End", "zz.unknowable")) << session.report();
  EXPECT_EQ(openWith("End Home Return"), Path("/one/zz.unknowable") + "\n") << session.report();
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }));
}

// Alt+F10 asks for a folder in the toolkit's folder chooser, starting at
// the pane's folder; the folder typed there opens in the pane. Shift+F10's
// network chooser (the same chooser, whose other locations hold the
// network's shares) opens the folder chosen in it too.
TEST_F(UserPathPaneCommandsTest, TheFolderChoosersOpenTheChosenFolderInThePane) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("alt+F10");
  ASSERT_TRUE(FocusWindowTitled(session, "Select a directory")) << session.report();
  // Checked as typed: on a busy machine the chooser's completion lands
  // between typed keys, and Enter then takes another folder or none.
  ASSERT_TRUE(TypeNameChecked(session, Path("/two/deeper/"))) << session.report();
  session.Keys("Return");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/two/deeper") && p[0].focused;
  })) << session.report();

  session.Keys("shift+F10");
  ASSERT_TRUE(FocusWindowTitled(session, "Network Neighborhood")) << session.report();
  ASSERT_TRUE(TypeNameChecked(session, Path("/one/inner/"))) << session.report();
  session.Keys("Return");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/one/inner");
  })) << session.report();
}

// The folder menu's Downloads (Alt+Home, then its key) with no download
// folder set asks for one under "Web download folder"; the chosen folder
// opens in the pane and is kept: the next time it opens without a
// question.
TEST_F(UserPathPaneCommandsTest, DownloadsAsksForTheFolderTheFirstTimeOnly) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Choose("alt+Home", "o")) << session.report();
  ASSERT_TRUE(FocusWindowTitled(session, "Web download folder")) << session.report();
  // Typed until the chooser's entry holds it: the chooser comes up while
  // the menu lets go of the keyboard.
  ASSERT_TRUE(TypeNameChecked(session, Path("/two/deeper/"))) << session.report();
  session.Keys("Return");
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/two/deeper");
  })) << session.report();

  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("BackSpace");
  ASSERT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/two");
  })) << session.report();
  ASSERT_TRUE(session.Choose("alt+Home", "o")) << session.report();
  EXPECT_TRUE(session.WaitForPanes([&](const std::vector<PaneLine>& p) {
    return p[0].folder == Path("/two/deeper");
  })) << session.report();
  EXPECT_EQ(session.Windows().size(), 1u) << session.DescribeWindows();
}

// Ctrl+Z (Undo) in a pane opens the desktop's trash, where deleted files
// are put back: the desktop's handler of the trash gets its address.
TEST_F(UserPathPaneCommandsTest, UndoOpensTheDesktopsTrash) {
  const std::string opened =
      Install({"trash", "Trash", " %u", "x-scheme-handler/trash;", true, false});
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("ctrl+z");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::exists(opened); })) << session.report();
  EXPECT_EQ(pvx_test::read_file(opened), "trash:///");
  EXPECT_EQ(session.Windows().size(), 1u) << session.DescribeWindows();
}

// Edit > Undo where the desktop has no program for the trash (the
// program sees the machine's shared data without its programs) says so,
// rather than doing nothing; Enter closes the message and the panes go on.
TEST_F(UserPathPaneCommandsTest, UndoWithoutAProgramForTheTrashSaysSo) {
  const std::string share = Path("/share");
  mkdir(share.c_str(), 0755);
  if (DIR* dir = opendir("/usr/share")) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && name != "applications")
        symlink(("/usr/share/" + name).c_str(), (share + "/" + name).c_str());
    }
    closedir(dir);
  }
  program_.env()["XDG_DATA_DIRS"] = share;
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // Not Choose: it waits for the windows shown before the menu, and the
  // message may come up before that wait has seen the menu gone.
  ASSERT_TRUE(session.OpenMenu("alt+e")) << session.DescribeWindows();
  ASSERT_TRUE(session.Keys("u"));
  std::string said;
  ASSERT_TRUE(WaitUntil([&] {
    if (!session.Report()) return false;
    for (const std::vector<std::string>& line : session.Lines("message"))
      if (line.size() > 1) said = line[1];
    return !said.empty();
  })) << session.report();
  EXPECT_NE(said.find("No program"), std::string::npos) << said;
  EXPECT_NE(said.find("trash"), std::string::npos) << said;
  ASSERT_TRUE(session.DismissMessage()) << session.DescribeWindows();
  EXPECT_TRUE(session.Running());
}

// Shift+F4 with no external text editor chosen makes the new text in the
// editor window: test_userpath_editor.cpp.

// Ctrl+F asks for the FTP master password, then shows the site list; Enter connects to its chosen
// site, the connection's check closes by itself, and the pane lists the site with FTP checked and
// Disconnect on in the menu.
TEST_F(UserPathPaneCommandsTest, CtrlFBrowsesAnFtpSiteInThePane) {
  const std::string master = "master pw";
  mkdir(Path("/served").c_str(), 0755);
  mkdir(Path("/served/docs").c_str(), 0755);
  pvx_test::write_file(Path("/served/readme.txt"), "hello");
  pvx_test::FtpServer server;
  ASSERT_GT(server.start({Path("/served"), "--user", "tester", "s3cret pw"}), 0);
  {
    // Added to the settings the program starts with, read and written as
    // streams: this test process has no toolkit application for file paths.
    const std::string ini = Path("/config/plenavox/plenavox.ini");
    wxFileInputStream in(ini);
    ASSERT_TRUE(in.IsOk());
    wxFileConfig config(in);
    config.SetExpandEnvVars(false);
    FtpSiteInfo site;
    site.title = "loopback";
    site.host = "127.0.0.1";
    site.port = server.port();
    site.user = "tester";
    site.password = "s3cret pw";
    ASSERT_TRUE(WriteFtpSites(&config, {site}, 0, master));
    wxFileOutputStream out(ini);
    ASSERT_TRUE(config.Save(out));
  }
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  EXPECT_FALSE(session.MenuItem("Disconnect").enabled) << session.report();
  session.Keys("ctrl+f");
  // The master password, checked against the settings.
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }))
      << session.DescribeWindows();
  const std::string prompt = session.Windows().back();
  Xdotool("windowfocus --sync " + prompt);
  Xdotool("type --delay 20 " + pvx_test::shell_quote(master));
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::string> windows = session.Windows();
    return windows.size() == 2 && windows.back() != prompt;
  })) << session.DescribeWindows();
  // The site list, its site chosen: Enter connects.
  session.FocusNewestWindow();
  session.Keys("Return");
  const bool listed = session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].folder.rfind("ftp://127.0.0.1", 0) == 0 && !p[0].current.empty();
  });
  if (const char* shot = std::getenv("PVX_SHOT"))
    pvx_test::system_bounded(
        ("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > " + std::string(shot)).c_str());
  ASSERT_TRUE(listed) << session.report() << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  ASSERT_TRUE(session.Report());
  EXPECT_TRUE(session.MenuItem("FTP").checked) << session.report();
  EXPECT_TRUE(session.MenuItem("Disconnect").enabled) << session.report();
  // No program runs on the site: the command line's programs run in the
  // other pane's disk folder, which the status bar's folder field names.
  EXPECT_TRUE(WaitUntil([&] { return session.Report() && session.StatusFolder() == Path("/two"); }))
      << session.StatusFolder();
  // The site's files: its folder first, then its file. The keyboard goes
  // back to the main window when the connection window closes; without a
  // window manager nobody gives it back, and a key pressed before would
  // reach no window.
  ASSERT_TRUE(session.FocusMainWindow()) << session.DescribeWindows();
  EXPECT_TRUE(session.KeysUntilCurrent("End", "readme.txt")) << session.report();
  EXPECT_TRUE(session.KeysUntilCurrent("Up", "docs")) << session.report();
}

}  // namespace
