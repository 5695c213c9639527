// The update page of the tools: the address made from the site (the test
// names it through PVX_TEST_WEBSITE, as the program's user-path test does),
// the companion library's release measured against nothing while no library
// is loaded, hostile names kept as text, and an https site whose certificate
// no authority signed refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/xrc/xmlres.h>

#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/helpersinit.h"
#include "helpers/wx_test_app.h"
#include "helpers/xrcutil.h"
#include "support/python_server.h"
#include "support/source_tree.h"
#include "tools/updatecheck.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

class UpdateCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterHelperClasses();
    RegisterFileSystemHandlers(false, true);
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/panels.xrc")));
  }
  void SetUp() override { setenv("PVX_TEST_MODE", "1", 1); }
  void TearDown() override {
    unsetenv("PVX_TEST_MODE");
    unsetenv("PVX_TEST_WEBSITE");
  }

  // Runs the dialog against the site until its first check is done: the
  // table's text, the button's tool tip and the messages shown.
  struct Outcome {
    wxString table, address;
    std::vector<wxString> messages;
  };
  static Outcome Check(const std::string& site) {
    setenv("PVX_TEST_WEBSITE", site.c_str(), 1);
    Outcome outcome;
    DialogDriver driver;
    driver.Then([&](wxDialog* d) {
      CUpdatePanelBase* panel = static_cast<CUpdateDialog*>(d)->GetPanel();
      ASSERT_TRUE(dynamic_cast<CUpdatePanel*>(panel));
      // The first check starts once the page is up and runs beside it.
      EXPECT_TRUE(pvx_test::PumpUntil(
          [&] { return !panel->IsChecking() && d->FindWindow(wxID_CANCEL)->IsEnabled(); }, 60000));
      outcome.table = dynamic_cast<wxHtmlWindow*>(d->FindWindow("html"))->ToText();
      outcome.address = panel->GetUpdateAddress();
      pvx_test::PressButton(d, wxID_CANCEL);
    });
    ShowUpdateDialog(nullptr, wxIcon());
    outcome.messages = driver.messages;
    return outcome;
  }
};

class WebSite : public pvx_test::PythonServer {
 public:
  explicit WebSite(const std::string& folder)
      : PythonServer({"-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder}) {}
};

// The table's text from one release's version to the next one's: that
// release's row (the rows come in the answer's order).
wxString RowOf(const wxString& table, const wxString& version, const wxString& next) {
  const int from = table.Find(version);
  if (from == wxNOT_FOUND) return wxString();
  const wxString rest = table.Mid(from);
  const int to = next.empty() ? wxNOT_FOUND : rest.Find(next);
  return to == wxNOT_FOUND ? rest : rest.Left(to);
}

TEST_F(UpdateCheckTest, ReleasesAgainstThisBuildAndHostileNamesAsText) {
  pvx_test::TempDir site;
  mkdir(site.file("download").c_str(), 0755);
  pvx_test::write_file(site.file("download/version.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Plenavox>"
                       "<stable version=\"9.8.7\" date=\"2099-01-30\" name=\"Stable\" os=\"GTK\" "
                       "url=\"https://example.invalid/setup\"/>"
                       "<old version=\"1.0.1\" date=\"2001-01-30\" name=\"Beta\"/>"
                       "<lib version=\"4.4\" date=\"2099-02-03\" name=\"Extension library\"/>"
                       "<x version=\"6.6\" date=\"2030-01-01\" "
                       "name=\"&lt;img src=x onerror=alert(1)&gt;\" url=\"javascript:x()\"/>"
                       "</Plenavox>");
  WebSite server(site.path());
  ASSERT_GT(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  wxTheApp->SetAppName("Plenavox");
  const Outcome outcome = Check(base);
  EXPECT_TRUE(outcome.messages.empty()) << outcome.messages[0];
  EXPECT_EQ(outcome.address, base + "/download/version.xml");
  // Measured against this build: newer in 2099, older in 2001.
  EXPECT_TRUE(RowOf(outcome.table, "9.8.7", "1.0.1").Contains("Newer")) << outcome.table;
  EXPECT_TRUE(RowOf(outcome.table, "1.0.1", "4.4").Contains("Older")) << outcome.table;
  // No companion library is loaded: its release is not compared.
  const wxString library = RowOf(outcome.table, "4.4", "6.6");
  ASSERT_FALSE(library.empty()) << outcome.table;
  EXPECT_FALSE(library.Contains("Newer") || library.Contains("Older") || library.Contains("Same"))
      << library;
  // Markup in a name is shown as text.
  EXPECT_TRUE(outcome.table.Contains("<img src=x onerror=alert(1)>")) << outcome.table;
}

TEST_F(UpdateCheckTest, AnHttpsSiteWithAnUnknownCertificateIsRefused) {
  if (!pvx_test::have_tool("openssl")) GTEST_SKIP() << "openssl is not installed";
  pvx_test::TempDir site;
  mkdir(site.file("download").c_str(), 0755);
  pvx_test::write_file(site.file("download/version.xml"),
                       "<Plenavox><stable version=\"9.8.7\" date=\"2099-01-30\"/></Plenavox>");
  ASSERT_EQ(pvx_test::system_bounded(
                "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                site.file("key.pem") + "' -out '" + site.file("cert.pem") + "' 2>/dev/null"),
            0);
  pvx_test::PythonServer server(pvx_test::PythonServer::Script(
      "import functools, http.server, ssl, sys\n"
      "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[3])\n"
      "server = http.server.HTTPServer(('127.0.0.1', 0), handler)\n"
      "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
      "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
      "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
      "print(server.server_address[1], flush=True)\n"
      "server.serve_forever()\n",
      {site.file("cert.pem"), site.file("key.pem"), site.path()}));
  ASSERT_GT(server.port(), 0);
  const Outcome outcome = Check("https://127.0.0.1:" + std::to_string(server.port()));
  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_TRUE(outcome.messages[0].StartsWith("File not found")) << outcome.messages[0];
  EXPECT_TRUE(outcome.messages[0].Lower().Contains("certificate")) << outcome.messages[0];
  EXPECT_FALSE(outcome.table.Contains("9.8.7"));
}

// A site that takes the request and never answers: the check would wait
// out its two minutes. The window that closes meanwhile stops it and goes
// at once.
TEST_F(UpdateCheckTest, ClosingTheWindowStopsACheckStillWaiting) {
  pvx_test::PythonServer server(
      pvx_test::PythonServer::Script("import socket\n"
                                     "listener = socket.socket()\n"
                                     "listener.bind(('127.0.0.1', 0))\n"
                                     "listener.listen(4)\n"
                                     "print(listener.getsockname()[1], flush=True)\n"
                                     "while True:\n"
                                     "    connection, _ = listener.accept()\n"
                                     "    while connection.recv(4096):\n"
                                     "        pass\n",
                                     {}));
  ASSERT_GT(server.port(), 0);
  for (const char* scheme : {"http", "https"}) {
    setenv("PVX_TEST_WEBSITE",
           (std::string(scheme) + "://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    DialogDriver driver;
    bool waiting = false;
    driver.Then([&](wxDialog* d) {
      CUpdatePanelBase* panel = static_cast<CUpdateDialog*>(d)->GetPanel();
      // The check is under way (its first start comes once the page is up).
      EXPECT_TRUE(pvx_test::PumpUntil([&] { return panel->IsChecking(); }, 10000));
      waiting = panel->IsChecking() && !d->FindWindow(wxID_CANCEL)->IsEnabled();
      d->EndModal(wxID_CANCEL);
    });
    const auto start = std::chrono::steady_clock::now();
    ShowUpdateDialog(nullptr, wxIcon());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(waiting) << scheme;
    EXPECT_LT(took, std::chrono::seconds(30)) << scheme;
    EXPECT_TRUE(driver.messages.empty()) << scheme;
  }
}

}  // namespace
