// Network folders as a user connects them: Commands > Disk > Connect Network
// Folder, the address typed, the password typed into the login the server
// asks for, then Disconnect Network Folder with the folder chosen; against a
// loopback FTP server mounted through the gvfs daemon of the test's own
// session bus, which the program shares.
#include <sys/stat.h>

#include <sstream>

#include "filesystem/ftp_test_server.h"
#include "platform/netmount.h"
#include "support/file_environment.h"
#include "support/net_session.h"
#include "userpath_session.h"

PVX_TEST_FIXTURE(pvx_test::NetSession, netSession);

namespace {

using namespace userpath_test;

// The id of the program's shown window with the title; empty when none.
std::string ShownWindowTitled(const Session& program, const std::string& title) {
  std::istringstream lines(program.DescribeWindows());
  std::string line;
  while (std::getline(lines, line))
    if (line.find(" map=2 override=0 ") != std::string::npos && line.size() > title.size() + 2 &&
        line.compare(line.size() - title.size() - 2, title.size() + 2, "\"" + title + "\"") == 0)
      return line.substr(0, line.find(' '));
  return std::string();
}

class UserPathNetFoldersTest : public UserPathTest {
 protected:
  void SetUp() override {
    UserPathTest::SetUp();
    if (IsSkipped()) return;
    if (!netSession->why_not().empty()) GTEST_SKIP() << netSession->why_not();
    mkdir(Path("/site").c_str(), 0755);
    pvx_test::write_file(Path("/site/served.txt"), "served\n");
    ASSERT_GT(server_.start({Path("/site"), "--user", "tester", "secret"}), 0);
    address_ = "ftp://tester@127.0.0.1:" + std::to_string(server_.port()) + "/";
  }
  void TearDown() override {
    if (!address_.empty() && pvx_net_is_mounted(address_)) pvx_net_unmount(address_, 30, nullptr);
    UserPathTest::TearDown();
  }

  // Waits for the window with the title, gives it the keys and types.
  bool TypeInto(Session& program, const std::string& title, const std::string& text) {
    std::string id;
    if (!WaitUntil([&] { return !(id = ShownWindowTitled(program, title)).empty(); })) return false;
    if (!Xdotool("windowfocus --sync " + id)) return false;
    if (!text.empty() && !Xdotool("type --delay 10 '" + text + "'")) return false;
    program.Keys("Return");
    return WaitUntil(
        [&] { return program.DescribeWindows().find(id + " map=2 ") == std::string::npos; });
  }

  // Whether the session lists the server's mount.
  bool Listed() const {
    return pvx_test::command_output("gio mount -l 2>/dev/null")
               .find("127.0.0.1:" + std::to_string(server_.port())) != std::string::npos;
  }

  pvx_test::FtpServer server_;
  std::string address_;
};

TEST_F(UserPathNetFoldersTest, ConnectWithTheLoginThenDisconnect) {
  Session program(program_, {Path("/one"), Path("/two")});
  ASSERT_TRUE(StartFocused(program)) << program.report();

  // Commands > Disk > Connect Network Folder..., the address, Enter.
  ASSERT_TRUE(program.OpenMenu("alt+c"));
  program.Keys("d");
  program.Keys("n");
  ASSERT_TRUE(TypeInto(program, "Connect Network Folder", address_)) << program.DescribeWindows();
  // The server asks for the password.
  ASSERT_TRUE(TypeInto(program, "Network Folder Login", "secret")) << program.DescribeWindows();
  // Connected: the desktop gives it no folder here (no FUSE), and says so.
  ASSERT_TRUE(WaitUntil([&] { return Listed(); }));
  ASSERT_TRUE(program.DismissMessage()) << program.DescribeWindows();

  // Commands > Disk > Disconnect Network Folder..., Enter on the listed one.
  ASSERT_TRUE(program.FocusMainWindow());
  ASSERT_TRUE(program.OpenMenu("alt+c"));
  program.Keys("d");
  program.Keys("d");
  ASSERT_TRUE(TypeInto(program, "Disconnect Network Folder", "")) << program.DescribeWindows();
  // Asked afresh each time (the test's own GIO would learn of it only
  // from the bus's signals, which nothing here dispatches).
  EXPECT_TRUE(WaitUntil([&] { return !Listed(); })) << program.DescribeWindows();
  EXPECT_TRUE(program.Running());
}

}  // namespace
