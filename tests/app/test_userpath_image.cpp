// The program as a user meets the image viewer: F4 edits a picture of a
// pane (rotate, undo, zoom, a selection cropped),
// the clipboard takes the picture as PNG, Save As writes a JPEG, closing
// with changes asks, F3 on marked pictures shows them read-only as a
// slide show, and F3 on a picture of many colours is edited from the tool
// bar, saved as a GIF after the colour depth question and as a JPEG
// (userpath_session.h).
#include "userpath_session.h"

#include <unistd.h>

namespace {

using namespace userpath_test;

class UserPathImageTest : public UserPathTest {
 protected:
  void SetUp() override {
    UserPathTest::SetUp();
    if (IsSkipped()) return;
    // 64 x 48, not square, so that a quarter turn shows in the size.
    ASSERT_EQ(pvx_test::system_bounded("cd " + pvx_test::shell_quote(Path("/one")) +
                                       " && convert -size 64x48 gradient:red-blue a.png && "
                                       "convert -size 40x30 xc:green b.jpg && "
                                       "convert -size 30x20 xc:yellow c.gif"),
              0);
  }
  // The size of the picture on the clipboard, as ImageMagick reads the PNG
  // there ("" when there is none).
  std::string ClipboardSize() {
    const std::string file = Path("/clip.png");
    unlink(file.c_str());
    pvx_test::system_bounded("xclip -selection clipboard -t image/png -o > " +
                                 pvx_test::shell_quote(file) + " 2>/dev/null",
                             kQuestionSeconds);
    return userpath_test::BoundedOutput("identify -format '%m %wx%h' " +
                                        pvx_test::shell_quote(file) + " 2>/dev/null");
  }
  static bool GoTo(Session& session, const std::string& name) { return session.CursorTo(name); }
  // A picture of the screen kept beside the test program.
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
};

TEST_F(UserPathImageTest, F4EditsRotatesUndoesCropsCopiesAndSavesAsJpeg) {
  ASSERT_TRUE(pvx_test::have_tool("xclip") && pvx_test::have_tool("identify"));
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(GoTo(session, "a.png")) << session.report();
  const std::string main = session.Windows()[0];
  const auto title = [&] { return userpath_test::BoundedOutput("xdotool getwindowname " + main); };
  session.Keys("F4");
  ASSERT_TRUE(WaitUntil([&] { return title().find("a.png") != std::string::npos; })) << title();
  EXPECT_EQ(title().find("Read only"), std::string::npos) << title();

  // The picture as it is, then turned a quarter: the clipboard says so.
  session.Keys("ctrl+c");
  EXPECT_TRUE(WaitUntil([&] { return ClipboardSize() == "PNG 64x48"; })) << ClipboardSize();
  session.Keys("r");
  EXPECT_TRUE(WaitUntil([&] { return title().find("a.png*") != std::string::npos; })) << title();
  session.Keys("ctrl+c");
  EXPECT_TRUE(WaitUntil([&] { return ClipboardSize() == "PNG 48x64"; })) << ClipboardSize();
  session.Keys("ctrl+z ctrl+c");
  EXPECT_TRUE(WaitUntil([&] { return ClipboardSize() == "PNG 64x48"; })) << ClipboardSize();

  // Zoom keys: at 800 % the picture is large enough to drag a selection on.
  ASSERT_TRUE(session.Report());
  EXPECT_FALSE(session.MenuItem("Normal (1:1)").enabled) << session.report();
  session.Keys("KP_Add");
  EXPECT_TRUE(WaitUntil([&] {
    return session.Report() && session.MenuItem("Normal (1:1)").enabled;
  })) << session.report();
  session.Keys("8");
  const std::string geometry =
      userpath_test::BoundedOutput("xdotool getwindowgeometry --shell " + main);
  const auto field = [&](const std::string& key) {
    const size_t at = geometry.find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + key.size() + 1);
  };
  const int cx = field("WIDTH") / 2, cy = field("HEIGHT") / 2;
  ASSERT_GT(cx, 150) << geometry;
  Xdotool("mousemove --window " + main + " " + std::to_string(cx - 120) + " " +
          std::to_string(cy - 60) + " mousedown 1 mousemove --window " + main + " " +
          std::to_string(cx) + " " + std::to_string(cy) + " mousemove --window " + main + " " +
          std::to_string(cx + 120) + " " + std::to_string(cy + 60) + " mouseup 1");
  EXPECT_TRUE(WaitUntil([&] { return session.Report() && session.MenuItem("Crop").enabled; }))
      << session.report();
  KeepScreenshot("image_viewer_selection.png");
  session.Keys("c ctrl+c");
  // 240 x 120 window pixels at 800 % are 30 x 15 picture pixels.
  EXPECT_TRUE(WaitUntil([&] {
    const std::string size = ClipboardSize();
    return size == "PNG 30x15" || size == "PNG 31x16" || size == "PNG 30x16" || size == "PNG 31x15";
  })) << ClipboardSize();

  // Save As a JPEG: the file is a JPEG of the cropped picture.
  session.FocusMainWindow();
  ASSERT_TRUE(session.KeysToNewWindow("ctrl+shift+s", "ctrl+a"));
  Xdotool("type --delay 20 out.jpg");
  session.Keys("Return");
  const std::string out = Path("/one/out.jpg");
  EXPECT_TRUE(WaitUntil([&] {
    return userpath_test::BoundedOutput("identify -format '%m %w' " + pvx_test::shell_quote(out) +
                                        " 2>/dev/null")
               .rfind("JPEG 3", 0) == 0;
  })) << userpath_test::BoundedOutput("ls -la " + pvx_test::shell_quote(Path("/one")));
  EXPECT_TRUE(WaitUntil([&] { return title().find("out.jpg -") != std::string::npos; })) << title();

  // A change, then Escape: the question comes; Cancel keeps the viewer and
  // the change, No closes without writing.
  session.FocusMainWindow();
  session.Keys("r");
  ASSERT_TRUE(WaitUntil([&] { return title().find("out.jpg*") != std::string::npos; })) << title();
  const std::string saved = pvx_test::read_file(out);
  ASSERT_TRUE(session.KeysToNewWindow("Escape", "Escape"));
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_NE(title().find("out.jpg*"), std::string::npos) << title();
  session.FocusMainWindow();
  ASSERT_TRUE(session.KeysToNewWindow("Escape", "alt+n"));
  EXPECT_TRUE(WaitUntil([&] { return title().find("Image") == std::string::npos; })) << title();
  EXPECT_EQ(pvx_test::read_file(out), saved);
  EXPECT_EQ(ClipboardSize().substr(0, 4), "PNG ");
  EXPECT_TRUE(session.Running());
}

namespace {

// A tool of the viewer's tool bar by its tip: enabled, and its centre on
// the screen (x < 0 when there is none).
struct ViewerTool {
  bool enabled = false;
  int x = -1, y = -1;
};
ViewerTool FindViewerTool(const Session& session, const std::string& tip) {
  for (const std::vector<std::string>& fields : session.Lines("viewertool"))
    if (fields.size() >= 7 && fields[1] == tip)
      return {fields[2] == "1", std::atoi(fields[3].c_str()) + std::atoi(fields[5].c_str()) / 2,
              std::atoi(fields[4].c_str()) + std::atoi(fields[6].c_str()) / 2};
  return ViewerTool();
}

}  // namespace

TEST_F(UserPathImageTest, F3ThenTheToolBarAndSaveAsGifAskAndJpegWrites) {
  ASSERT_TRUE(pvx_test::have_tool("xclip") && pvx_test::have_tool("identify"));
  // Thousands of colours: a GIF cannot hold them without a question.
  ASSERT_EQ(pvx_test::system_bounded("cd " + pvx_test::shell_quote(Path("/one")) +
                                     " && convert -size 64x48 plasma:fractal d.png"),
            0);
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(GoTo(session, "d.png")) << session.report();
  const std::string main = session.Windows()[0];
  const auto title = [&] { return userpath_test::BoundedOutput("xdotool getwindowname " + main); };
  session.Keys("F3");
  ASSERT_TRUE(WaitUntil([&] { return title().find("d.png") != std::string::npos; })) << title();
  EXPECT_NE(title().find("Read only"), std::string::npos) << title();
  // Viewing: the tool bar is there, its Rotate tool off until editing (the
  // bar's tools follow the document's mode when the program is next idle).
  EXPECT_TRUE(WaitUntil([&] {
    if (!session.Report()) return false;
    const ViewerTool tool = FindViewerTool(session, "Rotate");
    return tool.x >= 0 && !tool.enabled;
  })) << session.report();
  EXPECT_TRUE(FindViewerTool(session, "Copy").enabled) << session.report();
  KeepScreenshot("image_viewer_toolbar.png");
  // Edit > Read Only makes it writable; a click on Rotate turns it.
  ASSERT_TRUE(session.Choose("alt+e", "y"));
  ASSERT_TRUE(WaitUntil([&] { return title().find("Read only") == std::string::npos; })) << title();
  ViewerTool rotate;
  ASSERT_TRUE(WaitUntil([&] {
    if (!session.Report()) return false;
    rotate = FindViewerTool(session, "Rotate");
    return rotate.enabled;
  })) << session.report();
  Xdotool("mousemove " + std::to_string(rotate.x) + " " + std::to_string(rotate.y) + " click 1");
  EXPECT_TRUE(WaitUntil([&] { return title().find("d.png*") != std::string::npos; })) << title();
  session.FocusMainWindow();
  session.Keys("ctrl+c");
  EXPECT_TRUE(WaitUntil([&] { return ClipboardSize() == "PNG 48x64"; })) << ClipboardSize();

  // Save As a GIF: the colour depth is asked (8 bits proposed), then written.
  ASSERT_TRUE(session.KeysToNewWindow("ctrl+shift+s", "ctrl+a"));
  Xdotool("type --delay 20 out.gif");
  session.Keys("Return");
  const auto newestName = [&] {
    const std::vector<std::string> windows = session.Windows();
    return windows.size() < 2
               ? std::string()
               : userpath_test::BoundedOutput("xdotool getwindowname " + windows.back());
  };
  ASSERT_TRUE(WaitUntil([&] {
    const std::string name = newestName();
    return !name.empty() && name.find("Save") == std::string::npos;
  })) << session.DescribeWindows();
  KeepScreenshot("image_viewer_depth_question.png");
  session.FocusNewestWindow();
  session.Keys("Return");
  const std::string gif = Path("/one/out.gif");
  EXPECT_TRUE(WaitUntil([&] {
    return userpath_test::BoundedOutput("identify -format '%m %wx%h' " +
                                        pvx_test::shell_quote(gif) + " 2>/dev/null") == "GIF 48x64";
  })) << userpath_test::BoundedOutput("ls -la " + pvx_test::shell_quote(Path("/one")));
  EXPECT_TRUE(WaitUntil([&] { return title().find("out.gif -") != std::string::npos; })) << title();

  // Save As a JPEG: no question, a JPEG of the picture.
  session.FocusMainWindow();
  ASSERT_TRUE(session.KeysToNewWindow("ctrl+shift+s", "ctrl+a"));
  Xdotool("type --delay 20 OUT.JPG");
  session.Keys("Return");
  const std::string jpeg = Path("/one/OUT.JPG");
  EXPECT_TRUE(WaitUntil([&] {
    return userpath_test::BoundedOutput("identify -format '%m %wx%h' " +
                                        pvx_test::shell_quote(jpeg) + " 2>/dev/null") ==
           "JPEG 48x64";
  })) << userpath_test::BoundedOutput("ls -la " + pvx_test::shell_quote(Path("/one")));
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();

  // A change, then Escape: closing asks; No closes without writing.
  session.FocusMainWindow();
  session.Keys("r");
  ASSERT_TRUE(WaitUntil([&] { return title().find("*") != std::string::npos; })) << title();
  ASSERT_TRUE(session.KeysToNewWindow("Escape", "alt+n"));
  EXPECT_TRUE(WaitUntil([&] { return title().find("Image") == std::string::npos; })) << title();
  EXPECT_EQ(userpath_test::BoundedOutput("identify -format '%m %wx%h' " +
                                         pvx_test::shell_quote(gif) + " 2>/dev/null"),
            "GIF 48x64");
  EXPECT_TRUE(session.Running());
}

TEST_F(UserPathImageTest, F3ShowsMarkedPicturesReadOnlyAsASlideShow) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  // The list is sorted by type: c.gif, b.jpg, a.png, notes.txt.
  ASSERT_TRUE(GoTo(session, "c.gif")) << session.report();
  const std::string main = session.Windows()[0];
  const auto title = [&] { return userpath_test::BoundedOutput("xdotool getwindowname " + main); };
  const std::string panes = title();
  // Three marked pictures (Insert marks and moves on): F3 shows the first
  // marked one, read-only, and plays them in turn until stopped.
  // One key at a time: each waits for the cursor it moves.
  ASSERT_TRUE(session.KeysUntilCurrent("Insert", "b.jpg")) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Insert", "a.png")) << session.report();
  ASSERT_TRUE(session.KeysUntilCurrent("Insert", "notes.txt")) << session.report();
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return !p.empty() && p[0].status.find("in 3 files") != std::string::npos;
  })) << session.report();
  session.Keys("F3");
  ASSERT_TRUE(WaitUntil([&] { return title().find("c.gif") != std::string::npos; })) << title();
  EXPECT_NE(title().find("Read only"), std::string::npos) << title();
  EXPECT_TRUE(WaitUntil([&] { return title().find("b.jpg") != std::string::npos; })) << title();
  // Viewing changes nothing: rotate is not there to press.
  ASSERT_TRUE(session.Report());
  EXPECT_FALSE(session.MenuItem("Rotate +90").enabled) << session.report();
  EXPECT_TRUE(session.MenuItem("Slideshow").checked) << session.report();
  EXPECT_TRUE(WaitUntil([&] { return title().find("a.png") != std::string::npos; })) << title();
  EXPECT_TRUE(WaitUntil([&] { return title().find("c.gif") != std::string::npos; })) << title();
  KeepScreenshot("image_viewer_slideshow.png");
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return title() == panes; })) << title();
  EXPECT_TRUE(session.Running());
}

}  // namespace
