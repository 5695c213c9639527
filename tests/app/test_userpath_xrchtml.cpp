// The XRC and HTML viewers as a user meets them: F3 on a resource file with
// two dialogs from a pane, the viewer and the resource chosen with Enter, a
// colour typed into the source shows in the preview after the quiet second,
// and Save As writes the file with the other resources, the comments and
// the CDATA still there (read back by xmllint); F3 on a UTF-16 page made by
// iconv, a new title and colour typed (a capital H stays an H), the page
// follows, Save writes the page back in UTF-16 byte for byte, and the
// remote image on the page never reaches the local listening socket.
// Pictures of both viewers stay beside the test.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathXrcHtmlTest : public UserPathTest {
 protected:
  static std::string TitleOf(const std::string& window) {
    return userpath_test::BoundedOutput("xdotool getwindowname " + window);
  }
  static std::string Clipboard() {
    return userpath_test::BoundedOutput("xclip -o -selection clipboard 2>/dev/null");
  }
  static void Type(const std::string& text) {
    Xdotool("type --delay 30 " + pvx_test::shell_quote(text));
  }
  // The screen's pixels of one colour ("#RRGGBB"), in a picture kept as
  // artifacts/<name>.png.
  static long PixelsOf(const std::string& colour, const std::string& name) {
    mkdir("artifacts", 0755);
    char cwd[4096];
    const std::string shot = std::string(getcwd(cwd, sizeof cwd)) + "/artifacts/" + name + ".png";
    if (pvx_test::system_bounded("import -window root " + pvx_test::shell_quote(shot)) != 0)
      return -1;
    const std::string histogram = userpath_test::BoundedOutput(
        "convert " + pvx_test::shell_quote(shot) + " -format %c histogram:info:- 2>/dev/null");
    for (size_t at = 0; at < histogram.size();) {
      const size_t end = histogram.find('\n', at);
      const std::string line = histogram.substr(at, end - at);
      if (line.find(colour) != std::string::npos) return std::atol(line.c_str());
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return 0;
  }
  // F4 (edit) on the pane's file, the first viewer of the choice taken with Enter;
  // true once a dialog the viewer asks (when `asks`) came and the window's
  // title starts with `title`.
  static bool View(Session& session, const std::string& main, const std::string& title, bool asks) {
    const std::vector<std::string> before = session.Windows();
    session.Keys("F4");
    std::string choice;
    if (!WaitUntil([&] { return NewWindow(session, before, &choice); }, 300)) return false;
    session.FocusNewestWindow();
    session.Keys("Return");
    if (asks) {
      // The viewer's own question (which resource) comes next.
      std::vector<std::string> seen = before;
      seen.push_back(choice);
      std::string question;
      if (!WaitUntil([&] { return NewWindow(session, seen, &question); }, 300)) return false;
      if (!Focus(question)) return false;
      session.Keys("Return");
    }
    return WaitUntil([&] { return TitleOf(main).find(title) == 0; }, 300);
  }
  // A shown window of the program that is not among the ones seen.
  static bool NewWindow(Session& session, const std::vector<std::string>& seen,
                        std::string* window) {
    for (const std::string& id : session.Windows())
      if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
        *window = id;
        return true;
      }
    return false;
  }
  static bool Focus(const std::string& window) { return Xdotool("windowfocus --sync " + window); }
  // Down the left pane, one row at a time, until the cursor is on the file
  // (the pane sorts by extension).
  static bool GoTo(Session& session, const std::string& file) { return session.CursorTo(file); }
  std::string Xpath(const std::string& file, const std::string& expression) {
    std::string out =
        userpath_test::BoundedOutput("xmllint --xpath " + pvx_test::shell_quote(expression) + " " +
                                     pvx_test::shell_quote(file) + " 2>&1");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

const char kResources[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- two dialogs of a program -->\n"
    "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.3.0.1\">\n"
    "\t<object class=\"wxDialog\" name=\"ask\">\n"
    "\t\t<bg>#FF0000</bg>\n"
    "\t\t<size>320,200</size>\n"
    "\t\t<object class=\"wxButton\" name=\"ok\"><label>OK</label></object>\n"
    "\t</object>\n"
    "\t<!-- the second one -->\n"
    "\t<object class=\"wxDialog\" name=\"tell\">\n"
    "\t\t<object class=\"wxStaticText\"><label><![CDATA[a < b & c]]></label></object>\n"
    "\t</object>\n"
    "</resource>\n";

}  // namespace

TEST_F(UserPathXrcHtmlTest, F4PreviewsAResourceThatSaveAsWritesBackIntoItsFile) {
  pvx_test::write_file(Path("/one/dialogs.xrc"), kResources);
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows().at(0);
  ASSERT_TRUE(GoTo(session, "dialogs.xrc")) << session.report();
  ASSERT_TRUE(View(session, main, "ask - ", true)) << TitleOf(main) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return PixelsOf("#FF0000", "xrc_viewer") > 20000; }));

  // The source has the keys, its text selected: line 4 is the dialog's
  // colour; the preview follows a second after the typing stops.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("ctrl+Home Down Down Down End Left Left Left Left Left");
  session.Keys("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("00FF00");
  ASSERT_TRUE(WaitUntil([&] { return PixelsOf("#00FF00", "xrc_viewer") > 20000; }));
  // (The source's tags are drawn in that red too, a few pixels.)
  EXPECT_LT(PixelsOf("#FF0000", "xrc_viewer"), 5000);

  // Save As (the viewer has no Save): a file beside the first.
  session.Keys("ctrl+shift+s");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() > 1; })) << session.DescribeWindows();
  session.FocusNewestWindow();
  const std::string saved = Path("/one/saved.xrc");
  // The chooser completes a name while it is typed: typed again until its
  // entry holds exactly the path (read back through the clipboard).
  bool exact = false;
  for (int attempt = 0; attempt < 5 && !exact; ++attempt) {
    session.Keys("ctrl+a");
    Type(saved);
    exact = WaitUntil(
        [&] {
          session.Keys("ctrl+a ctrl+c");
          return Clipboard() == saved;
        },
        10);
  }
  ASSERT_TRUE(exact) << "the chooser's entry held \"" << Clipboard() << "\"";
  session.Keys("Return");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("saved.xrc - ") == 0; }, 120))
      << TitleOf(main) << session.DescribeWindows();
  // Everything outside the edited dialog keeps its bytes; the dialog has the
  // new colour; the other dialog, both comments and the CDATA are there.
  const std::string original = kResources, written = pvx_test::read_file(saved);
  const size_t begin = original.find("<object class=\"wxDialog\" name=\"ask\">");
  const size_t end = original.find("\n\t<!-- the second one -->");
  EXPECT_EQ(original.substr(0, begin), written.substr(0, begin));
  ASSERT_GE(written.size(), original.size() - end);
  EXPECT_EQ(original.substr(end), written.substr(written.size() - (original.size() - end)));
  EXPECT_EQ("#00FF00", Xpath(saved, "string(//*[@name='ask']/*[local-name()='bg'])"));
  EXPECT_EQ("OK", Xpath(saved, "string(//*[@name='ok']/*[local-name()='label'])"));
  EXPECT_EQ("2", Xpath(saved, "count(/*[local-name()='resource']/*[local-name()='object'])"));
  EXPECT_EQ("2", Xpath(saved, "count(//comment())"));
  EXPECT_NE(std::string::npos, written.find("<![CDATA[a < b & c]]>"));
  EXPECT_EQ(kResources, pvx_test::read_file(Path("/one/dialogs.xrc")));
  // Escape: the panes again.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main).find("saved.xrc") == std::string::npos; }));
  EXPECT_TRUE(session.Running());
}

TEST_F(UserPathXrcHtmlTest, F4ShowsAUtf16PageThatSaveWritesBackInUtf16) {
  // A page that asks for a remote image, from a port that listens and
  // counts who calls.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(listener, 16));
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string remote =
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/picture.png";
  const std::string page =
      "<html>\r\n"
      "<head><title>First page</title></head>\r\n"
      "<body bgcolor=\"#FF0000\">\r\n"
      "<p>caf\xC3\xA9 \xE2\x82\xAC <img src=\"" +
      remote +
      "\"></p>\r\n"
      "</body></html>\r\n";
  pvx_test::write_file(Path("/page.txt"), page);
  const std::string bytes =
      "\xFF\xFE" + pvx_test::command_output("iconv -f UTF-8 -t UTF-16LE " +
                                            pvx_test::shell_quote(Path("/page.txt")));
  pvx_test::write_file(Path("/one/page.html"), bytes);

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows().at(0);
  ASSERT_TRUE(GoTo(session, "page.html")) << session.report();
  ASSERT_TRUE(View(session, main, "First page - ", false)) << TitleOf(main);
  ASSERT_TRUE(WaitUntil([&] { return PixelsOf("#FF0000", "html_viewer") > 20000; }));

  // A new title (typed with a capital H) and a new colour.
  ASSERT_TRUE(session.FocusMainWindow());
  session.Keys("ctrl+Home Down End");
  for (int i = 0; i < 15; ++i) session.Keys("Left");
  session.Keys("BackSpace BackSpace BackSpace BackSpace");
  Type("Hi");
  session.Keys("Down End Left Left BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("00FF00");
  // The title follows the page (with the modified mark).
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("First Hi* - ") == 0; }, 120))
      << TitleOf(main);
  ASSERT_TRUE(WaitUntil([&] { return PixelsOf("#00FF00", "html_viewer") > 20000; }));

  // Save (Ctrl+S) writes the page in the encoding it came in, mark and all.
  session.Keys("ctrl+s");
  std::string edited = page;
  edited.replace(edited.find("page</title>"), 4, "Hi");
  edited.replace(edited.find("FF0000"), 6, "00FF00");
  pvx_test::write_file(Path("/edited.txt"), edited);
  const std::string expected =
      "\xFF\xFE" + pvx_test::command_output("iconv -f UTF-8 -t UTF-16LE " +
                                            pvx_test::shell_quote(Path("/edited.txt")));
  EXPECT_TRUE(WaitUntil([&] { return pvx_test::read_file(Path("/one/page.html")) == expected; }))
      << pvx_test::read_file(Path("/one/page.html")).size() << " bytes";
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main).find("First Hi - ") == 0; })) << TitleOf(main);
  const int caller = accept(listener, nullptr, nullptr);
  EXPECT_LT(caller, 0) << "the page's remote image was fetched";
  if (caller >= 0) close(caller);
  close(listener);
  session.Keys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main).find("First Hi") == std::string::npos; }));
  EXPECT_TRUE(session.Running());
}
