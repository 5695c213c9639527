// The program as a user meets the image viewer's source text and its two
// small windows: F3 on an X pixmap and an X bitmap of a pane shows the
// picture with its text beside it; made writable, the text typed over
// becomes the picture when the keys go back to it (a click, or Ctrl+Tab),
// Ctrl+S writes it (read back by ImageMagick and netpbm), and a text that
// does not parse is kept and not saved. The Light window worked by its keys: Escape leaves the
// picture as it was, Enter applies. The properties show the picture's page.
// The text is searched by the Search menu and its keys (Ctrl+F, F3,
// Shift+F3, not found said in words) and printed in preview while it has
// the keys, the preview opened and closed by every route; a PNG beside it
// has no Search menu.
#include "userpath_session.h"

#include <unistd.h>

namespace {

using namespace userpath_test;

class UserPathImageSourceTest : public UserPathTest {
 protected:
  void SetUp() override {
    UserPathTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(pvx_test::system_bounded(
                  "cd " + pvx_test::shell_quote(Path("/one")) +
                  " && convert -size 8x6 xc:red a.xpm && convert -size 16x4 xc:white -fill black "
                  "-draw 'line 0,0 15,3' pbm:b.pbm && pbmtoxbm b.pbm > b.xbm && rm b.pbm && "
                  "convert -size 64x48 gradient:red-blue c.png"),
              0);
    // A pixmap whose text holds "c #" on two lines, the fifth and sixth.
    pvx_test::write_file(Path("/one/f.xpm"),
                         "/* XPM */\nstatic char *f[] = {\n/* a comment */\n\"2 2 2 1\",\n"
                         "\". c #FF0000\",\n\"x c #0000FF\",\n\".x\",\n\"x.\"\n};\n");
  }
  // The source text's selection: its start's line and the text.
  static std::pair<int, std::string> Selection(Session& session) {
    if (!session.Report()) return {0, ""};
    for (const auto& fields : session.Lines("styled"))
      if (fields.size() >= 6 && fields[1] == "stcwindow")
        return {std::atoi(fields[4].c_str()), fields[5]};
    return {0, ""};
  }
  // The program's message boxes shown now, by their text.
  static bool Says(Session& session, const std::string& text) {
    if (!session.Report()) return false;
    for (const auto& fields : session.Lines("message"))
      if (fields.size() >= 2 && fields[1].find(text) != std::string::npos) return true;
    return false;
  }
  static bool GoTo(Session& session, const std::string& name) { return session.CursorTo(name); }
  static void KeepScreenshot(const std::string& name) {
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return;
    std::string dir(exe, size_t(length));
    dir = dir.substr(0, dir.rfind('/') + 1) + "artifacts";
    mkdir(dir.c_str(), 0755);
    pvx_test::system_bounded("import -window root " + pvx_test::shell_quote(dir + "/" + name),
                             kQuestionSeconds);
  }
  // A click at a share of the main window's width and height.
  static void ClickAt(const std::string& window, double x, double y) {
    const std::string geometry = BoundedOutput("xdotool getwindowgeometry --shell " + window);
    const auto field = [&](const std::string& key) {
      const size_t at = geometry.find(key + "=");
      return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + key.size() + 1);
    };
    Xdotool("mousemove --window " + window + " " + std::to_string(int(field("WIDTH") * x)) + " " +
            std::to_string(int(field("HEIGHT") * y)) + " click 1");
  }
  // ImageMagick's count of pixels that differ ("0": the same picture).
  static std::string Differing(const std::string& a, const std::string& b) {
    return BoundedOutput("compare -metric AE " + pvx_test::shell_quote(a) + " " +
                         pvx_test::shell_quote(b) + " null: 2>&1");
  }
};

TEST_F(UserPathImageSourceTest, F3OnPixmapAndBitmapEditsTheTextAndSavesIt) {
  ASSERT_TRUE(pvx_test::have_tool("xbmtopbm"));
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(GoTo(session, "a.xpm")) << session.report();
  const std::string main = session.Windows()[0];
  const auto title = [&] { return BoundedOutput("xdotool getwindowname " + main); };
  const std::string panes = title();
  // The file is text too: the question which viewer, the picture first.
  ASSERT_TRUE(session.KeysToNewWindow("F3", "Return")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return title().find("a.xpm") != std::string::npos; })) << title();
  EXPECT_NE(title().find("Read only"), std::string::npos) << title();
  KeepScreenshot("image_source_xpm.png");
  // Viewing: the text takes no keys. Edit > Read Only makes it writable.
  ASSERT_TRUE(session.Choose("alt+e", "y")) << session.report();
  ASSERT_TRUE(WaitUntil([&] { return title().find("Read only") == std::string::npos; })) << title();

  // Into the text, a whole new pixmap typed over the old one, then back to
  // the picture: it is the text's.
  ClickAt(main, 0.75, 0.4);
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && session.FocusClass().find("Editor") != std::string::npos;
  })) << session.FocusClass();
  session.Keys("ctrl+a");
  Xdotool(
      "type --delay 15 '/* XPM */ static char *a[] = {\"2 2 2 1\", \"a c #0000FF\", "
      "\"b c #00FF00\", \"ab\", \"ba\"};'");
  ClickAt(main, 0.25, 0.4);
  EXPECT_TRUE(WaitUntil([&] { return title().find("a.xpm*") != std::string::npos; })) << title();
  session.Keys("ctrl+s");
  const std::string xpm = Path("/one/a.xpm");
  const std::string expected = Path("/expected.png");
  ASSERT_EQ(pvx_test::system_bounded("convert -size 2x2 xc:blue -fill lime -draw 'point 1,0' "
                                     "-draw 'point 0,1' " +
                                     pvx_test::shell_quote(expected)),
            0);
  EXPECT_TRUE(WaitUntil([&] { return Differing(xpm, expected) == "0"; }))
      << Differing(xpm, expected);
  EXPECT_TRUE(WaitUntil([&] { return title().find("a.xpm*") == std::string::npos; })) << title();
  // The saved picture, larger: the text beside it is the one typed.
  session.Keys("8");
  EXPECT_TRUE(WaitUntil([&] {
    return session.Report() && session.MenuItem("Normal (1:1)").enabled;
  })) << session.report();
  KeepScreenshot("image_source_xpm_edited.png");

  // A text that does not parse: the picture stays, the save says so and
  // writes nothing.
  const std::string saved = pvx_test::read_file(xpm);
  ClickAt(main, 0.75, 0.4);
  session.Keys("ctrl+a");
  Xdotool("type --delay 15 'not a picture'");
  ClickAt(main, 0.25, 0.4);
  ASSERT_TRUE(session.KeysToNewWindow("ctrl+s", "Return")) << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_EQ(pvx_test::read_file(xpm), saved);
  // Closing asks about the unsaved text; No leaves the file as saved.
  session.FocusMainWindow();
  ASSERT_TRUE(session.KeysToNewWindow("Escape", "alt+n")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_EQ(pvx_test::read_file(xpm), saved);

  // The bitmap: every bit set in the text, saved, read by netpbm.
  ASSERT_TRUE(GoTo(session, "b.xbm")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("F3", "Return")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return title().find("b.xbm") != std::string::npos; })) << title();
  ASSERT_TRUE(session.Choose("alt+e", "y")) << session.report();
  // By keys alone this time: Ctrl+Tab to the text and back.
  session.Keys("ctrl+Tab");
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && session.FocusClass().find("Editor") != std::string::npos;
  })) << session.FocusClass();
  session.Keys("ctrl+a");
  Xdotool(
      "type --delay 15 '#define b_width 16\n#define b_height 4\nstatic char b_bits[] = "
      "{0xff,0xff,0xff,0xff,0xff,0xff,0xff,0xff};\n'");
  session.Keys("ctrl+Tab");
  EXPECT_TRUE(WaitUntil([&] { return title().find("b.xbm*") != std::string::npos; })) << title();
  KeepScreenshot("image_source_xbm_edited.png");
  session.Keys("ctrl+s");
  const std::string black = Path("/black.pbm");
  ASSERT_EQ(pvx_test::system_bounded("convert -size 16x4 xc:black " + pvx_test::shell_quote(black)),
            0);
  const std::string read = Path("/read.pbm");
  EXPECT_TRUE(WaitUntil([&] {
    return pvx_test::system_bounded("xbmtopbm " + pvx_test::shell_quote(Path("/one/b.xbm")) +
                                    " > " + pvx_test::shell_quote(read) + " 2>/dev/null") == 0 &&
           Differing(read, black) == "0";
  })) << Differing(read, black);
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_TRUE(session.Running());
}

TEST_F(UserPathImageSourceTest, TheTextIsSearchedAndPrintedInPreview) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(GoTo(session, "f.xpm")) << session.report();
  const std::string main = session.Windows()[0];
  const auto title = [&] { return BoundedOutput("xdotool getwindowname " + main); };
  const std::string panes = title();
  ASSERT_TRUE(session.KeysToNewWindow("F3", "Return")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return title().find("f.xpm") != std::string::npos; })) << title();
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && session.MenuItem("Find...").enabled &&
           session.MenuItem("Find Next").key == "F3";
  })) << session.report();

  // Ctrl+F in the text: the editor's find dialog; its Find button finds
  // the first "c #" and Escape closes the dialog, the match selected.
  session.Keys("ctrl+Tab");
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && session.FocusClass().find("Editor") != std::string::npos;
  })) << session.FocusClass();
  ASSERT_TRUE(session.KeysToNewWindow("ctrl+f", "")) << session.DescribeWindows();
  Xdotool("type --delay 15 'c #'");
  KeepScreenshot("image_source_find.png");
  session.Keys("alt+f");
  ASSERT_TRUE(
      WaitUntil([&] { return Selection(session) == std::make_pair(5, std::string("c #")); }, 20))
      << session.report();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  session.FocusMainWindow();
  ASSERT_TRUE(
      WaitUntil([&] { return Selection(session) == std::make_pair(5, std::string("c #")); }, 20))
      << session.report();
  // F3 the next one, Shift+F3 back, F3 again past the last wraps to the first.
  session.Keys("F3");
  ASSERT_TRUE(WaitUntil([&] { return Selection(session).first == 6; }, 20)) << session.report();
  session.Keys("shift+F3");
  EXPECT_TRUE(WaitUntil([&] { return Selection(session).first == 5; })) << session.report();
  session.Keys("F3 F3");
  EXPECT_TRUE(WaitUntil([&] { return Selection(session).first == 5; })) << session.report();

  // Search > Find... for a text that is not there: said so, and the
  // selection stays.
  ASSERT_TRUE(session.OpenMenu("alt+s")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("f", "")) << session.DescribeWindows();
  Xdotool("type --delay 15 'nowhere'");
  session.Keys("Return");
  EXPECT_TRUE(WaitUntil([&] { return Says(session, "No more occurances of \"nowhere\""); }))
      << session.report();
  KeepScreenshot("image_source_not_found.png");
  // The message over the dialog goes with Enter, then the dialog with Escape.
  session.FocusNewestWindow();
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 2; }))
      << session.DescribeWindows();
  session.FocusNewestWindow();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  session.FocusMainWindow();
  // Now F3 looks for "nowhere" from the keys too, and says so again.
  session.Keys("F3");
  EXPECT_TRUE(WaitUntil([&] { return Says(session, "nowhere"); })) << session.report();
  ASSERT_TRUE(session.DismissMessage()) << session.DescribeWindows();
  session.FocusMainWindow();
  EXPECT_EQ(Selection(session), std::make_pair(5, std::string("c #")));

  // While the text has the keys, print preview shows the text; the preview
  // opens by its key, by File > Print Preview and by the tool bar, and
  // closes by Escape, by its Close button and by the window manager.
  const auto preview = [&] {
    for (const std::string& id : session.Windows())
      if (BoundedOutput("xdotool getwindowname " + id).rfind("Print preview", 0) == 0) return id;
    return std::string();
  };
  ASSERT_TRUE(session.KeysToNewWindow("ctrl+shift+p", "")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return !preview().empty(); })) << session.DescribeWindows();
  KeepScreenshot("image_source_print_preview.png");
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return preview().empty(); })) << session.DescribeWindows();

  session.FocusMainWindow();
  ASSERT_TRUE(session.OpenMenu("alt+f")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("w", "")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return !preview().empty(); })) << session.DescribeWindows();
  session.Keys("alt+c");
  ASSERT_TRUE(WaitUntil([&] { return preview().empty(); })) << session.DescribeWindows();

  session.FocusMainWindow();
  ASSERT_TRUE(WaitUntil([&] {
    return session.Report() && session.FocusClass().find("Editor") != std::string::npos;
  })) << session.FocusClass();
  std::vector<std::string> tool;
  ASSERT_TRUE(WaitUntil([&] {
    if (!session.Report()) return false;
    for (const auto& fields : session.Lines("viewertool"))
      if (fields.size() >= 7 && fields[1] == "Print preview" && fields[2] == "1") tool = fields;
    return !tool.empty();
  })) << session.report();
  Xdotool("mousemove " +
          std::to_string(std::atoi(tool[3].c_str()) + std::atoi(tool[5].c_str()) / 2) + " " +
          std::to_string(std::atoi(tool[4].c_str()) + std::atoi(tool[6].c_str()) / 2) + " click 1");
  ASSERT_TRUE(WaitUntil([&] { return !preview().empty(); })) << session.DescribeWindows();
  ASSERT_TRUE(Session::CloseWindow(preview())) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return preview().empty(); })) << session.DescribeWindows();

  // The text is still searched after the previews (for "nowhere" still),
  // and Escape closes the viewer.
  session.FocusMainWindow();
  session.Keys("F3");
  EXPECT_TRUE(WaitUntil([&] { return Says(session, "nowhere"); })) << session.report();
  ASSERT_TRUE(session.DismissMessage()) << session.DescribeWindows();
  session.FocusMainWindow();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return title() == panes; })) << title();

  // A picture that is no text: no Search menu, F3 is the panes' again.
  ASSERT_TRUE(GoTo(session, "c.png")) << session.report();
  session.Keys("F3");
  ASSERT_TRUE(WaitUntil([&] { return title().find("c.png") != std::string::npos; })) << title();
  ASSERT_TRUE(session.Report()) << session.report();
  EXPECT_TRUE(session.MenuItem("Find...").label.empty()) << session.report();
  EXPECT_FALSE(session.MenuItem("Rotate +90").label.empty()) << session.report();
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_TRUE(session.Running());
}

TEST_F(UserPathImageSourceTest, LightByKeysAndThePropertiesPage) {
  ASSERT_TRUE(pvx_test::have_tool("xclip"));
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(GoTo(session, "c.png")) << session.report();
  const std::string main = session.Windows()[0];
  const auto title = [&] { return BoundedOutput("xdotool getwindowname " + main); };
  const std::string panes = title();
  session.Keys("F4");
  ASSERT_TRUE(WaitUntil([&] { return title().find("c.png") != std::string::npos; })) << title();
  // The picture as the clipboard takes it, to compare with later.
  const auto clip = [&](const std::string& name) {
    const std::string file = Path("/" + name);
    unlink(file.c_str());
    session.FocusMainWindow();
    session.Keys("ctrl+c");
    WaitUntil([&] {
      pvx_test::system_bounded("xclip -selection clipboard -t image/png -o > " +
                                   pvx_test::shell_quote(file) + " 2>/dev/null",
                               kQuestionSeconds);
      return BoundedOutput("identify -format %w " + pvx_test::shell_quote(file) + " 2>/dev/null") ==
             "64";
    });
    return file;
  };
  const std::string original = clip("original.png");

  // Filter > Light: the slider moved by its keys previews; Escape ends the
  // window and the picture is the very one it was.
  ASSERT_TRUE(session.OpenMenu("alt+i")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("l", "Right Right Right Right Right Right"))
      << session.DescribeWindows();
  KeepScreenshot("image_light_preview.png");
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_EQ(Differing(clip("escaped.png"), original), "0");
  EXPECT_EQ(title().find("c.png*"), std::string::npos) << title();

  // Again, Tab to the contrast and Enter: applied, the window stays.
  ASSERT_TRUE(session.OpenMenu("alt+i")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("l", "Tab Tab Right Right Right Right Return"))
      << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return title().find("c.png*") != std::string::npos; })) << title();
  EXPECT_EQ(session.Windows().size(), 2u) << session.DescribeWindows();
  session.FocusNewestWindow();
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_NE(Differing(clip("applied.png"), original), "0");

  // File > Properties: the page of the picture under the file's facts.
  session.FocusMainWindow();
  ASSERT_TRUE(session.OpenMenu("alt+f")) << session.report();
  ASSERT_TRUE(session.KeysToNewWindow("t", "")) << session.DescribeWindows();
  KeepScreenshot("image_properties.png");
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  session.FocusMainWindow();
  ASSERT_TRUE(session.KeysToNewWindow("Escape", "alt+n")) << session.DescribeWindows();
  EXPECT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_TRUE(session.Running());
}

}  // namespace
