// The update information: reading the document, the table rows, and the
// whole page fetching from a loopback HTTP server started by the test.
#include "helpers/updateinfo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/sstream.h>
#include <wx/xrc/xmlres.h>

#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/stocktext.h"
#include "helpers/wx_test_app.h"
#include "helpers/xrcutil.h"
#include "support/python_server.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {
// The table reaches its window through the memory file system, as at start-up.
struct MemoryFs {
  MemoryFs() { RegisterFileSystemHandlers(false, true); }
};
void NeedMemoryFs() { static MemoryFs once; }
}  // namespace

// The page of the tools subsystem, reduced to what the test needs: the
// address is a setting, here a static the test fills.
class CUpdatePanel : public CUpdatePanelBase {
 public:
  static wxString s_address;
  static wxDateTime s_installed;
  static int s_checks;
  void InitUpdateLink() override {
    if (wxWindow* button = FindWindow("download")) button->SetToolTip(s_address);
  }
  void CheckForUpdates() override {
    ++s_checks;
    CheckForUpdatesAt(GetUpdateAddress(), "Plenavox", s_installed);
  }
  wxDECLARE_DYNAMIC_CLASS(CUpdatePanel);
};
wxIMPLEMENT_DYNAMIC_CLASS(CUpdatePanel, CUpdatePanelBase);
wxString CUpdatePanel::s_address;
wxDateTime CUpdatePanel::s_installed;
int CUpdatePanel::s_checks = 0;

namespace {

using pvx_test::DialogDriver;

bool Parse(const std::string& xml, UpdateReleaseArray& releases, const char* root = "Plenavox") {
  wxStringInputStream stream(wxString::FromUTF8(xml.c_str()));
  return ParseUpdateInfo(stream, root, releases);
}

TEST(UpdateInfo, ParseRootVersionsDatesAndPlatforms) {
  UpdateReleaseArray releases;
  ASSERT_TRUE(Parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<Plenavox>
  <stable version="2.1" date="2012-1-30" url="http://example.invalid/a" name="Stable" os="GTK"/>
  <beta version="2.1.3" date="2013-02-01" os="Windows"/>
  <lib date="2014-12-31" name="Extension library" os="Nothing"/>
</Plenavox>)",
                    releases));
  ASSERT_EQ(releases.size(), 3u);
  EXPECT_EQ(releases[0].label, "Stable");
  EXPECT_EQ(releases[0].platform, wxOS_UNIX_LINUX);
  EXPECT_EQ(releases[0].date, wxDateTime(30, wxDateTime::Jan, 2012));
  EXPECT_EQ(releases[0].major * 100 + releases[0].minor * 10 + releases[0].patch, 210);
  EXPECT_EQ(releases[1].label, "beta");  // no "name": the element name
  EXPECT_EQ(releases[1].platform, wxOS_WINDOWS_NT);
  EXPECT_EQ(releases[1].patch, 3);
  EXPECT_EQ(releases[2].major + releases[2].minor + releases[2].patch, 0);
  EXPECT_EQ(releases[2].platform, 0);

  // Another program's document, however valid its children.
  releases.clear();
  EXPECT_FALSE(Parse(R"(<Other><a date="2012-1-30"/></Other>)", releases));
  EXPECT_TRUE(releases.empty());
  EXPECT_FALSE(Parse("<Plenavox><a", releases));

  // A bad date stops the reading; the releases before it stay.
  for (const char* bad : {"2012/01/30", "2012-13-01", "2012-2-30", ""}) {
    releases.clear();
    const std::string xml = std::string("<Plenavox><a date=\"2012-1-1\"/><b date=\"") + bad +
                            "\"/><c date=\"2012-1-2\"/></Plenavox>";
    EXPECT_FALSE(Parse(xml, releases)) << bad;
    EXPECT_EQ(releases.size(), 1u) << bad;
  }
}

TEST(UpdateInfo, ComparisonWords) {
  bool same = true;
  EXPECT_EQ(GetVersionComparisonText(10, 5, &same), "Newer");
  EXPECT_FALSE(same);
  EXPECT_EQ(GetVersionComparisonText(5, 10, nullptr), "Older");
  EXPECT_EQ(GetVersionComparisonText(7, 7, &same), "Same");
  EXPECT_TRUE(same);
}

// A bare panel with the page's two controls.
struct Page {
  Page() : frame(nullptr, wxID_ANY, "f") {
    NeedMemoryFs();
    panel = new CUpdatePanelBase;
    panel->Create(&frame);
    new wxHtmlWindowLink(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_DEFAULT_STYLE,
                         "html");
    new wxButton(panel, XRCID("download"), "Recheck", wxDefaultPosition, wxDefaultSize, 0,
                 wxDefaultValidator, "download");
  }
  wxFrame frame;
  CUpdatePanelBase* panel;
};

TEST(UpdateInfo, RowsVersionsStatusAndEscaping) {
  Page page;
  const wxDateTime installed(15, wxDateTime::Mar, 2012, 17, 30);
  UpdateRelease release;
  release.date = wxDateTime(15, wxDateTime::Mar, 2012);
  release.platform = wxOS_UNIX_LINUX;
  release.url = "http://example.invalid/get?a=1&b=2";
  struct Case {
    int major, minor, patch;
    int dayOffset;
    const char* version;
    const char* status;
  };
  const Case cases[] = {
      {2, 1, 0, 0, "2.1", "<b>Same</b>"},
      {2, 1, 3, 1, "2.1.3", "<b>Newer</b>"},
      {0, 0, 0, -1, "", "<b>Older</b>"},
  };
  for (const Case& c : cases) {
    UpdateRelease r = release;
    r.major = c.major;
    r.minor = c.minor;
    r.patch = c.patch;
    r.date += wxDateSpan::Days(c.dayOffset);
    page.panel->AddRelease(r, installed, "Beta");
    const wxArrayString& rows = page.panel->GetRows();
    ASSERT_GE(rows.size(), 2u);
    const wxArrayString cells = wxSplit(rows.Last(), '\t', 0);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[1], c.version);
    EXPECT_EQ(cells[2], "Beta");
    EXPECT_EQ(cells[4], c.status);
    EXPECT_TRUE(cells[0].EndsWith("/GTK")) << cells[0];
    EXPECT_EQ(cells[5], "<a href=\"http://example.invalid/get?a=1&amp;b=2\">Download</a>");
  }
  EXPECT_EQ(page.panel->GetRows()[0],
            "<b>Platform</b>\t<b>Version</b>\t<b>Release</b>\t<b>Date</b>\t<b></b>\t<b></b>");

  // What the document says is shown as text: markup in a label is escaped
  // and an address that is no web address gives no link. Without an
  // installed time there is no status; another system's release is not bold.
  UpdateRelease hostile = release;
  hostile.platform = wxOS_WINDOWS_NT;
  hostile.url = "javascript:alert(1)";
  page.panel->AddRelease(hostile, installed, "<img src=x>");
  wxArrayString cells = wxSplit(page.panel->GetRows().Last(), '\t', 0);
  EXPECT_EQ(cells[0], "Windows");
  EXPECT_EQ(cells[2], "&lt;img src=x&gt;");
  EXPECT_EQ(cells[4], "Same");
  EXPECT_EQ(cells[5], "javascript:alert(1)");
  page.panel->AddRelease(release, wxDateTime(), "Stable");
  cells = wxSplit(page.panel->GetRows().Last(), '\t', 0);
  EXPECT_EQ(cells[4], "");

  page.panel->ShowReleases();
  EXPECT_TRUE(page.panel->GetRows().empty());
  auto* html = dynamic_cast<wxHtmlWindow*>(page.panel->FindWindow("html"));
  const wxString text = html->ToText();
  EXPECT_TRUE(text.Contains("<img src=x>")) << text;  // shown, not rendered
  EXPECT_TRUE(text.Contains("2.1.3"));
}

TEST(UpdateInfo, LinkHandlers) {
  Page page;
  auto* html = dynamic_cast<wxHtmlWindowLink*>(page.panel->FindWindow("html"));
  int own = 0;
  html->m_handlers["own"] = [&own](wxWindow*) { ++own; };
  html->OnLinkClicked(wxHtmlLinkInfo("own"));
  EXPECT_EQ(own, 1);
  // A link that comes with another mouse event than a left release is ignored.
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  wxHtmlLinkInfo pressed("own");
  pressed.SetEvent(&down);
  html->OnLinkClicked(pressed);
  EXPECT_EQ(own, 1);
  // "wx" shows the toolkit's information box.
  DialogDriver driver;
  html->OnLinkClicked(wxHtmlLinkInfo("wx"));
  EXPECT_EQ(driver.messages.size(), 1u);
}

TEST(UpdateInfo, DownloadLinkAsksFirst) {
  wxFrame frame(nullptr, wxID_ANY, "f");
  auto* html = new wxUpdateHtmlWindow;
  html->Create(&frame);
  int followed = 0;
  html->m_handlers["http://example.invalid/setup"] = [&followed](wxWindow*) { ++followed; };
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc")));
  struct Case {
    int press;  // 0: Escape
    int followed;
  };
  for (const Case& c : {Case{0, 0}, Case{wxID_CANCEL, 0}, Case{wxID_NO, 1}}) {
    followed = 0;
    DialogDriver driver;
    wxString text;
    driver.Then([&](wxDialog* d) {
      text = XRCCTRL(*d, "text", wxStaticText)->GetLabel();
      if (c.press) {
        pvx_test::PressButton(d, c.press);
      } else {
        pvx_test::SendCharHook(d, WXK_ESCAPE);
      }
    });
    html->OnLinkClicked(wxHtmlLinkInfo("http://example.invalid/setup"));
    EXPECT_EQ(text, "Close Plenavox first?");
    EXPECT_EQ(followed, c.followed);
  }
}

// python3's http.server on a free loopback port, serving one folder.
class HttpServer : public pvx_test::PythonServer {
 public:
  explicit HttpServer(const std::string& folder)
      : PythonServer({"-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder}) {}
};

TEST(UpdateInfo, PageFetchesOverHttpAndReportsFailures) {
  NeedMemoryFs();
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/panels.xrc")));
  pvx_test::TempDir dir;
  pvx_test::write_file(dir.file("version.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Plenavox>"
                       "<stable version=\"2.1.3\" date=\"2012-1-30\" name=\"Stable\" os=\"GTK\" "
                       "url=\"http://example.invalid/setup\"/></Plenavox>");
  pvx_test::write_file(dir.file("other.xml"), "<Other/>");
  HttpServer server(dir.path());
  ASSERT_GT(server.port(), 0);
  const wxString base = wxString::Format("http://127.0.0.1:%d/", server.port());
  CUpdatePanel::s_installed = wxDateTime(1, wxDateTime::Jan, 2012);

  struct Case {
    const char* path;
    const char* message;  // nullptr: the table is shown
  };
  const Case cases[] = {
      {"version.xml", nullptr},
      {"missing.xml", "File not found"},
      {"other.xml", "Bad file format"},
  };
  for (const Case& c : cases) {
    CUpdatePanel::s_address = base + c.path;
    CUpdatePanel::s_checks = 0;
    DialogDriver driver;
    wxString shown;
    bool closeEnabled = false;
    driver.Then([&](wxDialog* d) {
      // The check runs beside the window; its answer comes back as an event.
      CUpdatePanelBase* panel = static_cast<CUpdateDialog*>(d)->GetPanel();
      EXPECT_TRUE(pvx_test::PumpUntil(
          [&] { return CUpdatePanel::s_checks > 0 && !panel->IsChecking(); }, 20000));
      shown = dynamic_cast<wxHtmlWindow*>(d->FindWindow("html"))->ToText();
      closeEnabled = d->FindWindow(wxID_CANCEL)->IsEnabled();
      pvx_test::PressButton(d, wxID_CANCEL);
    });
    ShowUpdateDialog(nullptr, wxIcon());
    EXPECT_EQ(CUpdatePanel::s_checks, 1) << c.path;
    EXPECT_TRUE(closeEnabled);
    if (c.message) {
      ASSERT_EQ(driver.messages.size(), 1u) << c.path;
      EXPECT_TRUE(driver.messages[0].StartsWith(c.message)) << driver.messages[0];
      EXPECT_FALSE(shown.Contains("2.1.3"));
    } else {
      EXPECT_TRUE(driver.messages.empty()) << driver.messages[0];
      EXPECT_TRUE(shown.Contains("2.1.3")) << shown;
      EXPECT_TRUE(shown.Contains("Newer")) << shown;
    }
  }
  // Nothing listening: the failure names the address.
  CUpdatePanel::s_address = "http://127.0.0.1:1/version.xml";
  CUpdatePanel::s_checks = 0;
  DialogDriver driver;
  driver.Then([](wxDialog* d) {
    CUpdatePanelBase* panel = static_cast<CUpdateDialog*>(d)->GetPanel();
    EXPECT_TRUE(pvx_test::PumpUntil(
        [&] { return CUpdatePanel::s_checks > 0 && !panel->IsChecking(); }, 20000));
    pvx_test::PressButton(d, wxID_CANCEL);
  });
  ShowUpdateDialog(nullptr, wxIcon());
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_TRUE(driver.messages[0].Contains("127.0.0.1:1")) << driver.messages[0];
}

// Check after check while the window handles its events: the fetch's
// connection must never be seen by the window's own event handling (once,
// an event for a connection already closed crashed the program).
TEST(UpdateInfo, ChecksInARowWhileTheWindowRuns) {
  NeedMemoryFs();
  pvx_test::TempDir dir;
  pvx_test::write_file(dir.file("version.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Plenavox>"
                       "<stable version=\"2.1.3\" date=\"2012-1-30\" name=\"Stable\" os=\"GTK\" "
                       "url=\"http://example.invalid/setup\"/></Plenavox>");
  HttpServer server(dir.path());
  ASSERT_GT(server.port(), 0);
  const wxString address = wxString::Format("http://127.0.0.1:%d/version.xml", server.port());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "update");
  auto* panel = new CUpdatePanelBase;
  panel->Create(frame);
  DialogDriver driver;
  for (int round = 0; round < 25; ++round) {
    ASSERT_TRUE(
        panel->CheckForUpdatesAt(address, "Plenavox", wxDateTime(1, wxDateTime::Jan, 2012)));
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return !panel->IsChecking(); }, 20000)) << round;
  }
  // A failed fetch or an unreadable answer would have said so in a message.
  EXPECT_TRUE(driver.messages.empty()) << driver.messages[0];
  frame->Destroy();
}

// A server that takes the connection and never answers, and one whose
// answer has no end: the window keeps handling its events meanwhile, the
// check ends with its time-out or at the size limit, and says so.
// A loopback port that takes connections (into its backlog) and answers
// only what the test makes it answer.
struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    url = wxString::Format("http://127.0.0.1:%d/version.xml", ntohs(address.sin_port));
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  wxString url;
};

// A server that takes the connection and never answers, and one whose
// answer has no end: the window keeps handling its events meanwhile, the
// check ends with its time-out or at the size limit, and says so.
TEST(UpdateInfo, SlowOrEndlessServersNeitherFreezeTheWindowNorFillTheMemory) {
  NeedMemoryFs();
  Listener silent;
  ASSERT_FALSE(silent.url.empty());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "update");
  auto* panel = new CUpdatePanelBase;
  panel->Create(frame);
  // Long enough that the window's next event comes before it on a busy
  // machine: whether the check was still running is taken in that event.
  panel->SetCheckTimeout(5);
  ASSERT_TRUE(panel->CheckForUpdatesAt(silent.url, "Plenavox", wxDateTime()));
  EXPECT_FALSE(panel->CheckForUpdatesAt(silent.url, "Plenavox", wxDateTime())) << "one at a time";
  int handled = 0;
  bool checkingMeanwhile = false;
  frame->CallAfter([&] {
    ++handled;
    checkingMeanwhile = panel->IsChecking();
  });
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return handled == 1; }, 20000));
  EXPECT_TRUE(checkingMeanwhile) << "the window went on while the server was silent";
  DialogDriver driver;
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return !panel->IsChecking(); }, 20000));
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_TRUE(driver.messages[0].Contains(silent.url)) << driver.messages[0];
  frame->Destroy();

  // An answer longer than the limit is refused, not kept.
  Listener endless;
  ASSERT_FALSE(endless.url.empty());
  std::thread server([&endless] {
    const int peer = accept(endless.fd, nullptr, nullptr);
    if (peer < 0) return;
    char request[1024];
    (void)!read(peer, request, sizeof request);
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n";
    (void)!send(peer, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string block(65536, 'x');
    while (send(peer, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
    }
    close(peer);
  });
  wxMemoryBuffer data;
  wxString why;
  EXPECT_FALSE(FetchUpdateInfo(endless.url, data, &why, 10, 256 * 1024));
  EXPECT_EQ(data.GetDataLen(), 0u);
  EXPECT_TRUE(why.Contains("larger")) << why;
  server.join();
}

}  // namespace
