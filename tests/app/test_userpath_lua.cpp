// The Lua console as a user meets it, on the real program driven by keys
// and clicks (userpath_session.h): opened from Tools > Lua Console in a New
// Window, lines typed and run by Enter, the smart keys, the history under Up
// and Down, the keys that do nothing where they must not, the paste rules
// (one line is typed in; several are typed in too and run only by Enter),
// cut and copy, the ways to close it (Ctrl+Q, the close button, os.exit,
// which leaves the program running, and the main window's close, which
// ends the program with it); and numbers written and read with
// '.' while the program runs under a comma-decimal locale.
#include <string>
#include <vector>

#include "userpath_session.h"

namespace {

using namespace userpath_test;

// The console's text as the report gives it, and its caret.
struct ConsoleView {
  bool shown = false;
  std::string title, text;
  long caret = -1, from = -1, to = -1;
};

ConsoleView Console(const Session& session) {
  ConsoleView view;
  for (const std::vector<std::string>& fields : session.Lines("console")) {
    if (fields.size() < 6) continue;
    view.shown = true;
    view.title = fields[1];
    view.caret = std::atol(fields[2].c_str());
    view.from = std::atol(fields[3].c_str());
    view.to = std::atol(fields[4].c_str());
    const std::string& escaped = fields[5];
    for (size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] != '\\' || i + 1 == escaped.size()) {
        view.text += escaped[i];
        continue;
      }
      const char next = escaped[++i];
      view.text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
  }
  return view;
}

// The keys that type the text on a keyboard, one xdotool key name each.
std::string KeysFor(const std::string& text) {
  std::string keys;
  for (char c : text) {
    std::string key;
    switch (c) {
      case ' ': key = "space"; break;
      case '(': key = "parenleft"; break;
      case ')': key = "parenright"; break;
      case '+': key = "plus"; break;
      case '-': key = "minus"; break;
      case '*': key = "asterisk"; break;
      case '/': key = "slash"; break;
      case '.': key = "period"; break;
      case ',': key = "comma"; break;
      case '=': key = "equal"; break;
      case '"': key = "quotedbl"; break;
      case '\'': key = "apostrophe"; break;
      case '?': key = "question"; break;
      case '_': key = "underscore"; break;
      default: key = std::string(1, c);
    }
    keys += (keys.empty() ? "" : " ") + key;
  }
  return keys;
}

class UserPathLuaTest : public UserPathTest {
 protected:
  // Tools > Lua Console in a New Window; true once the console shows its
  // banner and has the keys.
  bool OpenConsole(Session& session) {
    const size_t before = session.Windows().size();
    if (!session.FocusMainWindow() || !session.OpenMenu("alt+t")) return false;
    // The new window's command is on; the other one, whose behaviour
    // nothing says, stays off rather than do nothing.
    if (session.Report()) {
      EXPECT_TRUE(session.MenuItem("Lua Console in a New Window").enabled) << session.report();
      EXPECT_FALSE(session.MenuItem("Lua Console").enabled);
    }
    session.Keys("n");
    if (!WaitUntil([&] { return session.Windows().size() > before; })) return false;
    console_ = session.Windows().back();
    session.FocusNewestWindow();
    return WaitFor(session, [](const ConsoleView& view) {
      return view.text.rfind("Lua 5.1.", 0) == 0 && view.text.back() == '\n';
    });
  }
  template <class Condition>
  bool WaitFor(Session& session, Condition condition) {
    return WaitUntil([&] { return session.Report() && condition(Console(session)); });
  }
  // Presses the keys, then waits until the console's text is the one given.
  bool KeysUntilText(Session& session, const std::string& keys, const std::string& text) {
    session.Keys(keys);
    return WaitFor(session, [&](const ConsoleView& view) { return view.text == text; });
  }
  // Types the text, then waits until the console's text ends with it.
  bool Type(Session& session, const std::string& typed, const std::string& shows) {
    session.Keys(KeysFor(typed));
    return WaitFor(session, [&](const ConsoleView& view) {
      return view.text.size() >= shows.size() &&
             view.text.compare(view.text.size() - shows.size(), shows.size(), shows) == 0;
    });
  }
  // A key pressed, a settled report later: nothing is waited for, so what
  // the key did (or did not do) shows once the program handled a key sent
  // after it that does nothing itself (Insert).
  void KeysThenSettle(Session& session, const std::string& keys) {
    session.Keys(keys + " Insert");
    session.Report();
  }
  // The picture of the screen, kept beside the test (artifacts/lua-<name>.png).
  void Screenshot(const std::string& name) {
    mkdir("artifacts", 0755);
    pvx_test::system_bounded("import -window root artifacts/lua-" + name + ".png 2>/dev/null");
  }
  // Puts the text on the clipboard from another program (xclip, which stays
  // until another owner takes the clipboard or the display ends); true once
  // the clipboard gives it.
  bool OfferOnClipboard(const std::string& text) {
    pvx_test::TempDir folder;
    pvx_test::write_file(folder.file("clip.txt"), text);
    pvx_test::system_bounded("xclip -selection clipboard -i '" + folder.file("clip.txt") +
                             "' >/dev/null 2>&1");
    return WaitUntil([&] { return ClipboardText() == text; });
  }
  static std::string ClipboardText() {
    return BoundedOutput("xclip -selection clipboard -o 2>/dev/null");
  }
  std::string console_;
};

TEST_F(UserPathLuaTest, TypedLinesRunOnEnterWithSmartKeysAndHistory) {
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(OpenConsole(session)) << session.DescribeWindows() << session.report();
  ConsoleView view = Console(session);
  EXPECT_EQ(view.title, "Lua terminal");
  const std::string banner = view.text;  // "Lua 5.1.x\n"
  EXPECT_EQ(banner.find('\n'), banner.size() - 1);
  EXPECT_EQ(view.caret, static_cast<long>(banner.size()));

  // Enter on the empty last line adds nothing, not even a line break.
  KeysThenSettle(session, "Return");
  EXPECT_EQ(Console(session).text, banner);

  // '?' at the start of the line is print() with the caret inside.
  ASSERT_TRUE(KeysUntilText(session, "question", banner + "print()"));
  EXPECT_EQ(Console(session).caret, static_cast<long>(banner.size() + 6));
  ASSERT_TRUE(KeysUntilText(session, KeysFor("1+1"), banner + "print(1+1)"));
  std::string text = banner + "print(1+1)\n2\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text)) << Console(session).text;
  Screenshot("first-line");

  // '(' comes with its ')', the caret between; a ')' typed then is one more.
  ASSERT_TRUE(KeysUntilText(session, KeysFor("x = ("), text + "x = ()"));
  EXPECT_EQ(Console(session).caret, static_cast<long>(text.size() + 5));
  ASSERT_TRUE(KeysUntilText(session, KeysFor("6)"), text + "x = (6))"));
  ASSERT_TRUE(KeysUntilText(session, "BackSpace", text + "x = (6)"));
  // Enter takes the whole line wherever the caret stands in it.
  text += "x = (6)\n";
  ASSERT_TRUE(KeysUntilText(session, "Home Return", text));
  // '"' comes in pairs too.
  ASSERT_TRUE(KeysUntilText(session, "question quotedbl", text + "print(\"\")"));
  ASSERT_TRUE(KeysUntilText(session, KeysFor("x=") + " End", text + "print(\"x=\")"));
  session.Keys("BackSpace");  // the ')'; the caret then stands at the end
  ASSERT_TRUE(KeysUntilText(session, KeysFor(", x*7)"), text + "print(\"x=\", x*7)"));
  text += "print(\"x=\", x*7)\nx=\t42\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text)) << Console(session).text;

  // A syntax error replaces the empty last line with Lua's message, which
  // names the chunk "line"; the console goes on.
  ASSERT_TRUE(KeysUntilText(session, KeysFor("1+1"), text + "1+1"));
  text += "1+1\n[string \"line\"]:1: unexpected symbol near '1'\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text)) << Console(session).text;
  Screenshot("error");

  // The history, newest last: Up from past the newest entry shows it; Up at
  // the oldest stays there; Down past the newest does nothing.
  ASSERT_TRUE(KeysUntilText(session, "Up", text + "1+1"));
  ASSERT_TRUE(KeysUntilText(session, "Up", text + "print(\"x=\", x*7)"));
  ASSERT_TRUE(KeysUntilText(session, "Up Up", text + "print(1+1)"));
  // Up at the oldest entry leaves the text and the caret alone: the key is
  // never the control's own, which would move the caret a line up.
  session.Keys("Home");
  ASSERT_TRUE(WaitFor(
      session, [&](const ConsoleView& v) { return v.caret == static_cast<long>(text.size()); }));
  KeysThenSettle(session, "Up");
  view = Console(session);
  EXPECT_EQ(view.text, text + "print(1+1)");
  EXPECT_EQ(view.caret, static_cast<long>(text.size()));
  ASSERT_TRUE(KeysUntilText(session, "Down Down Down", text + "1+1"));
  KeysThenSettle(session, "Down");
  EXPECT_EQ(Console(session).text, text + "1+1");
  ASSERT_TRUE(KeysUntilText(session, "End shift+Home BackSpace", text));

  // Backspace and Left at the start of the line do nothing; a character
  // beyond ASCII is not typed.
  ASSERT_TRUE(KeysUntilText(session, KeysFor("ab"), text + "ab"));
  KeysThenSettle(session, "Home BackSpace Left");
  view = Console(session);
  EXPECT_EQ(view.text, text + "ab");
  EXPECT_EQ(view.caret, static_cast<long>(text.size()));
  KeysThenSettle(session, "adiaeresis EuroSign");
  EXPECT_EQ(Console(session).text, text + "ab");
  // Delete takes the character after the caret.
  ASSERT_TRUE(KeysUntilText(session, "Delete", text + "b"));
  ASSERT_TRUE(KeysUntilText(session, "End BackSpace", text));

  // With the caret clicked into an earlier line, a typed character goes to
  // the end of the text.
  Xdotool("mousemove --window " + console_ + " 40 8 click 1");
  ASSERT_TRUE(WaitFor(session, [&](const ConsoleView& v) {
    return v.caret >= 0 && v.caret < static_cast<long>(banner.size());
  })) << Console(session).caret;
  ASSERT_TRUE(KeysUntilText(session, "z", text + "z"));
  Screenshot("typed-at-end");

  // A line that runs on is stopped, and the console (and the program,
  // whose thread it held) comes back.
  ASSERT_TRUE(KeysUntilText(session, "BackSpace", text));
  text += "while true do end\n";
  session.Keys(KeysFor("while true do end") + " Return");
  text += "stopped after running for more than 10 seconds\n";
  ASSERT_TRUE(WaitFor(session, [&](const ConsoleView& v) { return v.text == text; }))
      << Console(session).text;

  // Ctrl+Q closes the console; the program and its main window stay.
  session.FocusNewestWindow();
  session.Keys("ctrl+q");
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  ASSERT_TRUE(session.Report());
  EXPECT_FALSE(Console(session).shown);
  EXPECT_TRUE(session.Running());
}

TEST_F(UserPathLuaTest, PastedTextIsTypedInAndRunsOnlyOnEnter) {
  if (!pvx_test::have_tool("xclip"))
    GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh)";
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(OpenConsole(session)) << session.DescribeWindows() << session.report();
  const std::string banner = Console(session).text;

  // One line: typed in at the caret, run by Enter.
  ASSERT_TRUE(OfferOnClipboard("40+2"));
  session.FocusNewestWindow();
  ASSERT_TRUE(KeysUntilText(session, "question ctrl+v", banner + "print(40+2)"));
  std::string text = banner + "print(40+2)\n42\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text)) << Console(session).text;

  // Several lines: typed in whole, nothing runs (no output, no file made)
  // until Enter runs them as one chunk; they are one entry of the history.
  const std::string marker = Path("/pasted-ran");
  const std::string chunk =
      "print('one')\nlocal f = io.open('" + marker + "', 'w') f:write('x') f:close()\nprint('two')";
  ASSERT_TRUE(OfferOnClipboard(chunk));
  session.FocusNewestWindow();
  ASSERT_TRUE(KeysUntilText(session, "ctrl+v", text + chunk));
  KeysThenSettle(session, "End");
  EXPECT_EQ(Console(session).text, text + chunk);
  EXPECT_FALSE(pvx_test::exists(marker));
  Screenshot("pasted");
  text += chunk + "\none\ntwo\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text)) << Console(session).text;
  EXPECT_TRUE(pvx_test::exists(marker));
  ASSERT_TRUE(KeysUntilText(session, "Up", text + chunk));
  ASSERT_TRUE(KeysUntilText(session, "Up", text + "print(40+2)"));
  ASSERT_TRUE(KeysUntilText(session, "End shift+Home BackSpace", text));

  // Cut takes a selection of the input to the clipboard; copy leaves it.
  ASSERT_TRUE(KeysUntilText(session, KeysFor("abc"), text + "abc"));
  session.Keys("shift+Home ctrl+x");
  ASSERT_TRUE(WaitFor(session, [&](const ConsoleView& v) { return v.text == text; }));
  EXPECT_TRUE(WaitUntil([] { return ClipboardText() == "abc"; })) << ClipboardText();
  ASSERT_TRUE(KeysUntilText(session, "ctrl+v", text + "abc"));
  ASSERT_TRUE(KeysUntilText(session, "shift+Left BackSpace", text + "ab"));
  session.Keys("shift+Home ctrl+c");
  EXPECT_TRUE(WaitUntil([] { return ClipboardText() == "ab"; })) << ClipboardText();
  ASSERT_TRUE(session.Report());
  EXPECT_EQ(Console(session).text, text + "ab");

  // The close button closes the console; the program stays.
  ASSERT_TRUE(Session::CloseWindow(console_));
  ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_TRUE(session.Running());
}

// An open console does not keep the program running: closing the main
// window with the window manager's close or with the exit key (after its
// one question, answered No by Enter) ends the program, the console's
// window with it, cleanly.
TEST_F(UserPathLuaTest, ClosingTheMainWindowEndsTheProgramWithItsConsole) {
  const struct {
    const char* name;
    const char* keys;  // null: the window manager's close message
  } routes[] = {{"close button", nullptr}, {"F10", "F10"}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    Session session(program_, {Path("/one")});
    ASSERT_TRUE(session.ready()) << session.report();
    ASSERT_TRUE(OpenConsole(session)) << session.DescribeWindows() << session.report();
    ASSERT_EQ(session.Windows().size(), 2u) << session.DescribeWindows();
    ASSERT_TRUE(session.FocusMainWindow());
    if (route.keys)
      session.Keys(route.keys);
    else
      ASSERT_TRUE(session.CloseMainWindow());
    // The question is the program's third window; Enter answers No.
    ASSERT_TRUE(WaitUntil([&] { return session.Windows().size() >= 3; }))
        << session.DescribeWindows();
    Xdotool("windowfocus --sync " + session.Windows().back());
    session.Keys("Return");
    // A program still running is ended by the session, as the desktop would.
    const bool ended = WaitUntil([&] { return !session.Running(); });
    EXPECT_TRUE(ended) << session.DescribeWindows();
    if (ended) EXPECT_EQ(session.Finish(), 0);
  }
}

TEST_F(UserPathLuaTest, NumbersUseThePointUnderACommaDecimalLocale) {
  program_.env()["LC_ALL"] = "de_DE.UTF-8";
  program_.env()["LANG"] = "de_DE.UTF-8";
  Session session(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(session)) << session.report();
  ASSERT_TRUE(OpenConsole(session)) << session.DescribeWindows() << session.report();
  std::string text = Console(session).text;
  // The program runs under the German locale...
  ASSERT_TRUE(Type(session, "?os.setlocale(nil, 'numeric'", "print(os.setlocale(nil, 'numeric'))"));
  text += "print(os.setlocale(nil, 'numeric'))\nde_DE.UTF-8\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text))
      << Console(session).text << "\n(is the de_DE.UTF-8 locale made? scripts/install-deps.sh)";
  // ...and Lua reads and writes its numbers with the point.
  ASSERT_TRUE(Type(session, "?3.25 + 1, 1/4, calc.unit(1, 'mile', 'meter'",
                   "print(3.25 + 1, 1/4, calc.unit(1, 'mile', 'meter'))"));
  text += "print(3.25 + 1, 1/4, calc.unit(1, 'mile', 'meter'))\n4.25\t0.25\t1609.344\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text)) << Console(session).text;
  ASSERT_TRUE(Type(session, "?'2.5' * 2 .. ''", "print('2.5' * 2 .. '')"));
  text += "print('2.5' * 2 .. '')\n5\n";
  ASSERT_TRUE(KeysUntilText(session, "Return", text)) << Console(session).text;
  Screenshot("comma-locale");
  // os.exit closes the console, not the program.
  session.Keys(KeysFor("os.exit(") + " Return");
  EXPECT_TRUE(WaitUntil([&] { return session.Windows().size() == 1; }))
      << session.DescribeWindows();
  EXPECT_TRUE(session.Running());
  ASSERT_TRUE(session.Report());
  EXPECT_FALSE(Console(session).shown);
}

}  // namespace
