// The editor window as a user reaches it in the program, with real keys
// (userpath_session.h): F4 on marked files, Shift+F4 and the editor's save
// dialog, a checksum report, every way out of the program with a modified
// page, and --run=editor with a file. The editor window's title is the
// current page's path, "*" when modified, and " - SrcEdit".
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathEditorTest : public UserPathTest {
 protected:
  void SetUp() override {
    UserPathTest::SetUp();
    if (IsSkipped()) return;
    pvx_test::write_file(Path("/one/second.txt"), "second\n");
  }
  // The program's shown window whose title matches the pattern (a regular
  // expression of xdotool's); "" when none comes.
  static std::string WindowMatching(Session& session, const std::string& pattern,
                                    int seconds = 60) {
    std::string id;
    WaitUntil(
        [&] {
          const std::string out = userpath_test::BoundedOutput(
              "xdotool search --all --onlyvisible --pid " + std::to_string(session.pid()) +
              " --name " + pvx_test::shell_quote(pattern) + " 2>/dev/null");
          id = out.substr(0, out.find('\n'));
          return !id.empty();
        },
        seconds);
    return id;
  }
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (std::string(".[]()*+?^$|\\").find(c) != std::string::npos) out += '\\';
      out += c;
    }
    return out;
  }
  // The editor window showing the file as its current page.
  std::string EditorShowing(Session& session, const std::string& path, bool modified = false) {
    return WindowMatching(session, "^" + Escaped(path) + (modified ? "\\*" : "") + " - SrcEdit$");
  }
  static std::string Title(const std::string& id) {
    std::string title = userpath_test::BoundedOutput("xdotool getwindowname " + id);
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
  }
  static bool Focus(const std::string& id) {
    return !id.empty() && Xdotool("windowfocus --sync " + id);
  }
  // The window manager's close message to a window.
  static bool CloseWindow(const std::string& id) { return Session::CloseWindow(id); }
  // Typed into the file chooser's name entry until it holds exactly the
  // path (a completion can land between keys on a busy machine); the whole
  // entry is then selected, so that Enter takes that text.
  static bool TypeNameChecked(Session& session, const std::string& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      session.Keys("ctrl+a");
      Xdotool("type --delay 20 " + pvx_test::shell_quote(path));
      if (WaitUntil(
              [&] {
                session.Keys("ctrl+a ctrl+c");
                return userpath_test::BoundedOutput("xclip -o -selection clipboard 2>/dev/null") ==
                       path;
              },
              10))
        return true;
      fprintf(stderr, "the chooser's entry held \"%s\" for \"%s\": typed again\n",
              userpath_test::BoundedOutput("xclip -o -selection clipboard 2>/dev/null").c_str(),
              path.c_str());
    }
    return false;
  }
  // A picture of the window, kept beside the test.
  static void Picture(const std::string& id, const std::string& name) {
    mkdir("artifacts", 0755);
    pvx_test::system_bounded("import -window " + id + " artifacts/" + name + " 2>/dev/null");
  }
  // F4 on notes.txt in the left pane: the editor window showing it.
  std::string EditNotes(Session& session) {
    // "..", "inner", "notes.txt", "second.txt".
    if (!session.KeysUntilCurrent("Down Down", "notes.txt")) return "";
    session.Keys("F4");
    return EditorShowing(session, Path("/one/notes.txt"));
  }
};

// Two marked files and F4: one editor window, a page each; the Window
// menu's next page shows the other one.
TEST_F(UserPathEditorTest, F4OnTwoMarkedFilesOpensTwoPagesOfOneWindow) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  session.Keys("Insert Insert F4");
  const std::string editor = EditorShowing(session, Path("/one/second.txt"));
  ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
  EXPECT_EQ(2u, session.Windows().size()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(editor));
  // The menus get their items when one first opens: the key of a menu's
  // command works before any has (F8 is the Window menu's next page).
  session.Keys("F8");
  EXPECT_TRUE(WaitUntil([&] { return Title(editor) == Path("/one/notes.txt") + " - SrcEdit"; }))
      << Title(editor);
  session.Keys("F8");
  EXPECT_TRUE(WaitUntil([&] { return Title(editor) == Path("/one/second.txt") + " - SrcEdit"; }))
      << Title(editor);
  ASSERT_TRUE(session.Choose("alt+w", "x")) << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return Title(editor) == Path("/one/notes.txt") + " - SrcEdit"; }))
      << Title(editor);
  Picture(editor, "editor-two-pages.png");
  // F4 again on a file already open: its page, no third one and no window.
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(session.KeysUntilCurrent("Down", "second.txt")) << session.report();
  session.Keys("F4");
  EXPECT_TRUE(WaitUntil([&] { return Title(editor) == Path("/one/second.txt") + " - SrcEdit"; }))
      << Title(editor);
  EXPECT_EQ(2u, session.Windows().size()) << session.DescribeWindows();
}

// Shift+F4: a new text in the pane's folder; typed, Ctrl+S asks for the
// name in the editor's save dialog, and the file holds the text, as UTF-8
// without a mark. Saved, Escape closes the window without a question.
TEST_F(UserPathEditorTest, NewTextFileIsTypedAndSavedThroughTheEditorsDialog) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  session.Keys("shift+F4");
  const std::string editor =
      WindowMatching(session, "^" + Escaped(Path("/one/")) + ".* - SrcEdit$");
  ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(editor));
  session.Keys("h i");
  ASSERT_TRUE(WaitUntil([&] { return Title(editor).find("* - SrcEdit") != std::string::npos; }))
      << Title(editor);
  session.Keys("ctrl+s");
  const std::string dialog = WindowMatching(session, "^Save file$");
  ASSERT_TRUE(Focus(dialog)) << session.DescribeWindows();
  // The dialog starts in the pane's folder: the name alone puts the file
  // there (a whole path would open the chooser's folder completion).
  const std::string typed = Path("/one/typed.txt");
  ASSERT_TRUE(TypeNameChecked(session, "typed.txt"));
  Picture(dialog, "editor-save-dialog.png");
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::read_file(typed) == "hi"; }))
      << pvx_test::read_file(typed);
  EXPECT_TRUE(WaitUntil([&] { return Title(editor) == typed + " - SrcEdit"; })) << Title(editor);
  ASSERT_TRUE(Focus(editor));
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
}

// The MD5 report of a file is a page named after it, in the pane's folder,
// with no file behind it: Ctrl+S asks where instead of writing "MD5".
TEST_F(UserPathEditorTest, TheChecksumReportIsAPageNamedAfterIt) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Down Down", "notes.txt")) << session.report();
  ASSERT_TRUE(session.OpenMenu("alt+f"));
  // "Checks&ums and Encoding" > "&MD5 Checksum...", then its question.
  ASSERT_TRUE(session.KeysToNewWindow("u m", "Return")) << session.DescribeWindows();
  const std::string editor = EditorShowing(session, Path("/one/MD5"));
  ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(editor));
  session.Keys("ctrl+s");
  const std::string dialog = WindowMatching(session, "^Save file$");
  ASSERT_TRUE(Focus(dialog)) << session.DescribeWindows();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return WindowMatching(session, "^Save file$", 1).empty(); }));
  EXPECT_FALSE(pvx_test::exists(Path("/one/MD5")));
}

// Every way out of the program with a modified page asks about it once;
// Cancel keeps the program and the page. Answered No, the program ends and
// the file is as it was. Exit Now (the session's end) has no Cancel.
TEST_F(UserPathEditorTest, EachExitRouteWithAModifiedPageAsksOnceAndCancelKeepsIt) {
  const struct {
    const char* name;
    const char* keys;  // null: the window manager's close message
    bool trayQuestion;
    bool mayCancel;
  } routes[] = {
      {"F10", "F10", true, true},
      {"File > Exit", "alt+f x", true, true},
      {"close button", nullptr, true, true},
      {"File > Exit Now", "alt+f Up Return", false, false},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    Session session(program_, {Path("/one"), Path("/two")});
    ASSERT_TRUE(StartFocused(session)) << session.report();
    const std::string editor = EditNotes(session);
    ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
    ASSERT_TRUE(Focus(editor));
    session.Keys("x");
    ASSERT_FALSE(EditorShowing(session, Path("/one/notes.txt"), true).empty()) << Title(editor);

    const auto leave = [&] {
      EXPECT_TRUE(session.FocusMainWindow());
      if (route.keys)
        session.Keys(route.keys);
      else
        EXPECT_TRUE(session.CloseMainWindow());
      if (route.trayQuestion) {
        // The program's own exit question first (Enter: No, no tray).
        EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() >= 3; }))
            << session.DescribeWindows();
        session.FocusNewestWindow();
        session.Keys("Return");
      }
      return WindowMatching(session, "^Unsaved changes$");
    };
    if (route.mayCancel) {
      const std::string question = leave();
      ASSERT_TRUE(Focus(question)) << session.DescribeWindows();
      session.Keys("Escape");
      EXPECT_TRUE(
          WaitUntil([&] { return WindowMatching(session, "^Unsaved changes$", 1).empty(); }));
      EXPECT_TRUE(session.Running());
      EXPECT_EQ(Path("/one/notes.txt") + "* - SrcEdit", Title(editor));
      EXPECT_EQ(3u - 1u, session.Windows().size()) << session.DescribeWindows();
    }
    const std::string question = leave();
    ASSERT_TRUE(Focus(question)) << session.DescribeWindows();
    session.Keys("alt+n");
    EXPECT_TRUE(WaitUntil([&] { return !session.Running(); })) << session.DescribeWindows();
    EXPECT_EQ(0, session.Finish());
    EXPECT_EQ("notes\n", pvx_test::read_file(Path("/one/notes.txt")));
  }
}

// With nothing modified the program ends with no question of the editor.
TEST_F(UserPathEditorTest, AnUnmodifiedEditorAsksNothingAtTheEnd) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_FALSE(EditNotes(session).empty()) << session.DescribeWindows();
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("F10");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 3; }));
  session.FocusNewestWindow();
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return !session.Running(); })) << session.DescribeWindows();
  EXPECT_EQ(0, session.Finish());
}

// Tools > Edit Hosts File for a user who may not write the file: the page
// is read-only, so typing changes nothing and Escape leaves without a
// question; the file stays as it was.
TEST_F(UserPathEditorTest, TheHostsFileOpensReadOnlyForAUserWhoMayNotWriteIt) {
  if (access("/etc/hosts", R_OK) != 0) GTEST_SKIP() << "no readable /etc/hosts";
  const std::string hosts = pvx_test::read_file("/etc/hosts");
  ASSERT_TRUE(program_.RunUnprivileged());
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.Choose("alt+t", "h")) << session.DescribeWindows();
  const std::string editor = EditorShowing(session, "/etc/hosts");
  ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(editor));
  session.Keys("x y Escape");
  EXPECT_TRUE(WaitUntil([&] {
    return session.Windows().size() == 1 ||
           !WindowMatching(session, "^Unsaved changes$", 1).empty();
  }));
  EXPECT_EQ(1u, session.Windows().size()) << session.DescribeWindows();
  EXPECT_EQ(hosts, pvx_test::read_file("/etc/hosts"));
}

// A quick Ctrl+Q in the editor window (the keys gone before the program
// reads them) closes it, and the panes' key bar shows its plain keys again
// without another key pressed.
TEST_F(UserPathEditorTest, CtrlQClosesTheEditorAndTheKeyBarLeavesItsCtrlKeys) {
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
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string editor = EditNotes(session);
    ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
    ASSERT_TRUE(Focus(editor));
    session.Keys("ctrl+q");
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
        << session.DescribeWindows();
    EXPECT_TRUE(WaitUntil([&] { return session.Report() && labels() == plain; }, 10))
        << labels() << "\n"
        << session.report();
    ASSERT_TRUE(session.FocusMainWindow());
    // Back to the top, where EditNotes starts.
    session.Keys("Home");
  }
}

// A dozen files marked and F4: a page each in one window, whose tab row
// no longer fits; neither building nor drawing it troubles the toolkit
// (the session fails on a critical; a gadget drawn with negative
// dimensions is a warning, looked for here).
TEST_F(UserPathEditorTest, ADozenPagesOpenWithoutToolkitComplaints) {
  ASSERT_EQ(0, mkdir(Path("/many").c_str(), 0755));
  for (int i = 1; i <= 12; ++i)
    pvx_test::write_file(Path("/many/a-page-with-a-long-name-" + std::to_string(100 + i) + ".txt"),
                         "page " + std::to_string(i) + "\n");
  Session session(program_, {Path("/many"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Down", "a-page-with-a-long-name-101.txt"))
      << session.report();
  std::string marks;
  for (int i = 0; i < 12; ++i) marks += " Insert";
  session.Keys(marks.substr(1) + " F4");
  const std::string editor = EditorShowing(session, Path("/many/a-page-with-a-long-name-112.txt"));
  ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(editor));
  // The next page after the last is the first, and eleven more bring the
  // last back: the tab row scrolls both ways.
  session.Keys("F8");
  EXPECT_TRUE(WaitUntil([&] {
    return Title(editor) == Path("/many/a-page-with-a-long-name-101.txt") + " - SrcEdit";
  })) << Title(editor);
  for (int i = 0; i < 11; ++i) session.Keys("F8");
  EXPECT_TRUE(WaitUntil([&] {
    return Title(editor) == Path("/many/a-page-with-a-long-name-112.txt") + " - SrcEdit";
  })) << Title(editor);
  Picture(editor, "editor-a-dozen-pages.png");
  ASSERT_TRUE(CloseWindow(editor));
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  session.Keys("F10");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 2; }));
  session.FocusNewestWindow();
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return !session.Running(); })) << session.DescribeWindows();
  EXPECT_EQ(0, session.Finish());
  const std::string errors = pvx_test::read_file(program_.errors());
  EXPECT_EQ(std::string::npos, errors.find("negative dimensions")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("gtk_box_gadget_distribute")) << errors;
}

// --run=editor with a file: the editor window alone shows it; closing it
// ends the program.
TEST_F(UserPathEditorTest, RunEditorWithAFileShowsItAloneAndItsCloseEndsTheProgram) {
  Session session(program_, {"--run=editor", Path("/one/notes.txt")});
  ASSERT_TRUE(session.ready()) << session.report();
  const std::string editor = EditorShowing(session, Path("/one/notes.txt"));
  ASSERT_FALSE(editor.empty()) << session.DescribeWindows();
  EXPECT_EQ(1u, session.Windows().size()) << session.DescribeWindows();
  ASSERT_TRUE(Focus(editor));
  // Let the page paint before the picture is taken.
  session.Keys("End");
  Picture(editor, "editor-window.png");
  ASSERT_TRUE(CloseWindow(editor));
  EXPECT_TRUE(WaitUntil([&] { return !session.Running(); })) << session.DescribeWindows();
  EXPECT_EQ(0, session.Finish());
}

}  // namespace
