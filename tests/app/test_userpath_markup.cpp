// The XML viewer as a user meets it: F3 on an XML file of a pane (written
// in ISO-8859-1 by iconv), the choice of viewer answered with Enter; Read
// Only switched off from the Edit menu, a line typed into the source marks
// the title at once and the tree follows after the quiet second, Ctrl+S
// writes the file back in ISO-8859-1 byte for byte; a source typed broken
// empties the tree with "Syntax error" and Ctrl+S saves it as typed; Escape
// brings the panes back. A "billion laughs" file is refused by the XML
// viewer at once and offered as text. A picture of the viewer stays beside
// the test.
#include <sys/stat.h>
#include <unistd.h>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

class UserPathMarkupTest : public UserPathTest {
 protected:
  static std::string TitleOf(const std::string& window) {
    return userpath_test::BoundedOutput("xdotool getwindowname " + window);
  }
  // The status bar's message field, from a fresh report.
  static std::string Message(Session& session) {
    if (!session.Report()) return std::string();
    const auto lines = session.Lines("statusmessage");
    return lines.empty() || lines[0].size() < 2 ? std::string() : lines[0][1];
  }
  // F3 on the pane's file; the choice of viewers comes (an XML file is text
  // as well) and Enter takes the first. True once the main window shows
  // the file.
  static bool View(Session& session, const std::string& main, const std::string& file) {
    const auto shown = [&] { return TitleOf(main).find(file + " - ") == 0; };
    const size_t before = session.Windows().size();
    session.Keys("F3");
    if (!WaitUntil([&] { return shown() || session.Windows().size() > before; }, 300)) return false;
    if (!shown()) {
      session.FocusNewestWindow();
      session.Keys("Return");
    }
    return WaitUntil(shown, 300);
  }
  std::string Latin1(const std::string& utf8) {
    const std::string source = Path("/latin1.utf8");
    pvx_test::write_file(source, utf8);
    return pvx_test::command_output("iconv -f UTF-8 -t ISO-8859-1 " +
                                    pvx_test::shell_quote(source));
  }
  // The pane's cursor on the file, a row at a time, each step waited for.
  static bool MoveTo(Session& session, const std::string& name) { return session.CursorTo(name); }
  static void Type(const std::string& text) {
    Xdotool("type --delay 30 " + pvx_test::shell_quote(text));
  }
};

}  // namespace

TEST_F(UserPathMarkupTest, F3OnAnXmlFileEditsTheSourceTheTreeFollowsAndCtrlSSavesInItsEncoding) {
  ASSERT_TRUE(pvx_test::have_tool("iconv"));
  const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<root>\n";
  const std::string first = head + "  <a t=\"\xC3\xA9t\xC3\xA9\">caf\xC3\xA9</a>\n</root>\n";
  const std::string file = Path("/one/doc.xml");
  pvx_test::write_file(file, Latin1(first));
  ASSERT_EQ(first.size() - 3, pvx_test::read_file(file).size());

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows().at(0);
  ASSERT_TRUE(MoveTo(session, "doc.xml")) << session.report();
  ASSERT_TRUE(View(session, main, "doc.xml")) << TitleOf(main);
  EXPECT_NE(TitleOf(main).find("XML"), std::string::npos) << TitleOf(main);
  EXPECT_NE(TitleOf(main).find("Read only"), std::string::npos) << TitleOf(main);
  ASSERT_TRUE(session.FocusMainWindow());
  ASSERT_TRUE(WaitUntil([&] { return Message(session) == "Reloaded"; })) << session.report();
  // The source has the focus.
  ASSERT_TRUE(session.Report());
  EXPECT_NE(session.report().find("focus\twxStyledTextCtrl"), std::string::npos)
      << session.report();

  // Edit > Read Only: editing allowed, the title says so.
  ASSERT_TRUE(session.Choose("alt+e", "y")) << session.DescribeWindows();
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("Read only") == std::string::npos; }))
      << TitleOf(main);

  // A new element typed on the line before "</root>".
  session.Keys("ctrl+End Up Home");
  Type("  <b n=\"2\">naive</b>");
  session.Keys("Return");
  // The title is marked at once; the tree follows once the typing pauses,
  // with no further input (the toolkit sends no idle events by itself).
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("doc.xml*") == 0; })) << TitleOf(main);
  ASSERT_TRUE(WaitUntil([&] { return Message(session) == "Reloaded"; })) << session.report();

  mkdir("artifacts", 0755);
  char cwd[4096];
  const std::string shot = std::string(getcwd(cwd, sizeof cwd)) + "/artifacts/xml_viewer.png";
  EXPECT_EQ(0, pvx_test::system_bounded("import -window root " + pvx_test::shell_quote(shot)));

  // Ctrl+S: the file holds the edited text, in ISO-8859-1 again.
  const std::string second =
      head + "  <a t=\"\xC3\xA9t\xC3\xA9\">caf\xC3\xA9</a>\n  <b n=\"2\">naive</b>\n</root>\n";
  const std::string secondBytes = Latin1(second);
  session.Keys("ctrl+s");
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::read_file(file) == secondBytes; }))
      << pvx_test::read_file(file);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("doc.xml*") != 0; })) << TitleOf(main);

  // A source that no longer parses: the tree goes, and Ctrl+S writes what
  // was typed, not the last text that parsed.
  session.Keys("ctrl+End Up Home");
  Type("<open>");
  ASSERT_TRUE(WaitUntil([&] { return Message(session) == "Syntax error"; })) << session.report();
  session.Keys("ctrl+s");
  const std::string broken =
      head +
      "  <a t=\"\xC3\xA9t\xC3\xA9\">caf\xC3\xA9</a>\n  <b n=\"2\">naive</b>\n"
      "<open></root>\n";
  const std::string brokenBytes = Latin1(broken);
  ASSERT_TRUE(WaitUntil([&] { return pvx_test::read_file(file) == brokenBytes; }))
      << pvx_test::read_file(file);
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("doc.xml*") != 0; })) << TitleOf(main);

  // Escape: the panes again.
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("doc.xml") == std::string::npos; }))
      << TitleOf(main) << session.DescribeWindows();
  ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
    return p[0].active && p[0].current == "doc.xml";
  })) << session.report();
  EXPECT_TRUE(session.Running());
}

TEST_F(UserPathMarkupTest, ABillionLaughsIsRefusedByTheXmlViewerAndShownAsText) {
  std::string bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    bytes += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j)
      bytes += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    bytes += "\">\n";
  }
  bytes += "]>\n<lolz>&lol9;</lolz>\n";
  pvx_test::write_file(Path("/one/lol.xml"), bytes);

  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows().at(0);
  ASSERT_TRUE(MoveTo(session, "lol.xml")) << session.report();
  ASSERT_TRUE(View(session, main, "lol.xml")) << TitleOf(main);
  // The first choice is the text viewer: the XML viewer did not take it.
  EXPECT_EQ(TitleOf(main).find("XML"), std::string::npos) << TitleOf(main);
  EXPECT_NE(TitleOf(main).find("Text"), std::string::npos) << TitleOf(main);
  session.Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("lol.xml") == std::string::npos; }));
  EXPECT_TRUE(session.Running());
}

// Every way out of the XML viewer gives the keys back to the pane it was
// opened from, the file's row still current: Escape, F10, Ctrl+F4 and File
// > Close, and Escape once the tree had the keys. (The main window's close
// button ends the program, viewer or not.)
TEST_F(UserPathMarkupTest, ClosingTheXmlViewerGivesTheKeysBackToItsPane) {
  pvx_test::write_file(Path("/one/doc.xml"), "<root><a x=\"1\"/><b/></root>\n");
  const struct {
    const char* name;
    const char* keys;
    bool treeFirst;  // the tree has the keys when the viewer closes
  } routes[] = {
      {"Escape", "Escape", false},
      {"F10", "F10", false},
      {"Ctrl+F4", "ctrl+F4", false},
      {"File > Close", "alt+f c", false},
      {"Escape from the tree", "Escape", true},
      {"F10 from the tree", "F10", true},
  };
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  const std::string main = session.Windows().at(0);
  ASSERT_TRUE(MoveTo(session, "doc.xml")) << session.report();
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    ASSERT_TRUE(session.FocusMainWindow());
    ASSERT_TRUE(View(session, main, "doc.xml")) << TitleOf(main);
    ASSERT_TRUE(session.FocusMainWindow());
    ASSERT_TRUE(WaitUntil([&] { return Message(session) == "Reloaded"; })) << session.report();
    ASSERT_TRUE(WaitUntil([&] {
      return session.Report() && session.FocusClass() == "wxStyledTextCtrl";
    })) << session.report();
    if (route.treeFirst) {
      // A click into the tree, the left half of the viewer; again while
      // the viewer still hands the keys to its source as it settles.
      ASSERT_TRUE(WaitUntil([&] {
        Xdotool("mousemove --window " + main + " 120 220 click 1");
        return session.Report() && session.FocusClass().find("Tree") != std::string::npos;
      })) << session.report();
    }
    session.Keys(route.keys);
    ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find("doc.xml") == std::string::npos; }))
        << TitleOf(main) << session.DescribeWindows();
    ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
      return p.size() == 2 && p[0].active && p[0].focused && p[0].current == "doc.xml";
    })) << session.report();
    // The keys reach the pane: Up moves its cursor off the file, Down back.
    session.Keys("Up");
    ASSERT_TRUE(session.WaitForPanes([](const std::vector<PaneLine>& p) {
      return p.size() == 2 && p[0].current != "doc.xml";
    })) << session.report();
    ASSERT_TRUE(session.KeysUntilCurrent("Down", "doc.xml")) << session.report();
  }
  EXPECT_TRUE(session.Running());
}
