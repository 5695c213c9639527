// Network folders against a real FTP server on the loopback, mounted through
// the gvfs daemon of a private session bus: the login the server asks for is
// answered in the program's login dialog (a wrong password is asked again),
// the share is listed among the connected folders, read through GIO and
// disconnected from the disconnect dialog. A refused server, a cancelled
// login and an address of no network kind fail and never report success.
#include <gio/gio.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "fileops/netdrives.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/ftp_test_server.h"
#include "helpers/dialog_driver.h"
#include "helpers/messagebox.h"
#include "helpers/wx_test_app.h"
#include "support/net_session.h"
#include "support/source_tree.h"

PVX_TEST_FIXTURE(pvx_test::NetSession, session);
PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

class NetDrivesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc"));
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/fileops.xrc")));
  }
  void SetUp() override {
    if (!session->why_not().empty()) GTEST_SKIP() << session->why_not();
    ASSERT_TRUE(pvx_net_available()) << "gvfs is not installed for the private bus";
    const std::string root = dir_.file("root");
    mkdir(root.c_str(), 0755);
    mkdir((root + "/pub").c_str(), 0755);
    pvx_test::write_file(root + "/pub/a.txt", "from the server\n");
    ASSERT_GT(server_.start({root, "--user", "tester", "secret"}), 0);
    address_ = "ftp://tester@127.0.0.1:" + std::to_string(server_.port()) + "/";
    frame_ = new wxFrame(nullptr, wxID_ANY, "net");
    frame_->Show();
  }
  void TearDown() override {
    if (!address_.empty() && pvx_net_is_mounted(address_)) pvx_net_unmount(address_, 30, nullptr);
    if (frame_) frame_->Destroy();
  }

  // Answers every dialog the connect shows: the login dialogs with the
  // passwords in turn (cancelling once they run out), the program's message
  // boxes with OK, recording their texts.
  void Answer(DialogDriver& driver, std::vector<std::string> passwords) {
    for (int i = 0; i < 8; ++i)
      driver.Then([this, passwords](wxDialog* dialog) {
        if (auto* login = dynamic_cast<CNetLoginDialog*>(dialog)) {
          const size_t round = logins_++;
          if (round >= passwords.size()) {
            login->EndModal(wxID_CANCEL);
            return;
          }
          if (auto* user = dynamic_cast<wxTextCtrl*>(login->FindWindow("user")))
            user->ChangeValue("tester");
          dynamic_cast<wxTextCtrl*>(login->FindWindow("password"))->ChangeValue(passwords[round]);
          pvx_test::PressButton(login, wxID_OK);
          return;
        }
        if (dynamic_cast<CMessageBox*>(dialog)) {
          boxes_.push_back(Labels(dialog));
          dialog->EndModal(wxID_OK);
          return;
        }
        if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
      });
  }

  static wxString Labels(wxWindow* window) {
    wxString text;
    for (wxWindow* child : window->GetChildren()) {
      if (auto* label = dynamic_cast<wxStaticText*>(child)) text += label->GetLabel();
      text += Labels(child);
    }
    return text;
  }

  // The messages shown so far, for a failure's account.
  std::string Said() const {
    std::string said;
    for (const wxString& box : boxes_) said += "\"" + box.utf8_string() + "\" ";
    return said.empty() ? "none" : said;
  }

  static bool Listed(const std::string& address) {
    for (const pvx_net_mount_info& mount : pvx_net_list_mounts())
      if (address.rfind(mount.uri, 0) == 0 || mount.uri.rfind(address, 0) == 0) return true;
    return false;
  }

  pvx_test::TempDir dir_;
  pvx_test::FtpServer server_;
  std::string address_;
  wxFrame* frame_ = nullptr;
  size_t logins_ = 0;
  std::vector<wxString> boxes_;
};

TEST_F(NetDrivesTest, ConnectsWithTheLoginAskedForReadsAndDisconnects) {
  {
    DialogDriver driver;
    Answer(driver, {"wrong", "secret"});
    wxString folder;
    ASSERT_TRUE(ConnectNetworkAddress(frame_, wxString::FromUTF8(address_), folder))
        << logins_ << " logins asked; messages: " << Said();
    // The wrong password is asked again, the right one lets us in.
    EXPECT_EQ(logins_, 2u);
    // Without gvfs's FUSE folder the share has none on this disk, and the
    // user is told rather than shown an empty pane.
    EXPECT_TRUE(folder.empty());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].Find("no folder on this disk"), wxNOT_FOUND) << boxes_[0];
  }
  EXPECT_TRUE(pvx_net_is_mounted(address_));
  EXPECT_TRUE(Listed(address_));
  // The server's own file, read through the mount.
  GFile* file = g_file_new_for_uri((address_ + "pub/a.txt").c_str());
  char* contents = nullptr;
  gsize length = 0;
  EXPECT_TRUE(g_file_load_contents(file, nullptr, &contents, &length, nullptr, nullptr));
  EXPECT_EQ(std::string(contents ? contents : "", length), "from the server\n");
  g_free(contents);
  g_object_unref(file);
  // The server's folders are its shares.
  EXPECT_NE(pvx_net_list_shares(address_).find("/pub"), std::string::npos);
  // Connecting again is no error and asks no login (the same word about
  // the missing folder).
  {
    DialogDriver driver;
    Answer(driver, {});
    wxString folder;
    EXPECT_TRUE(ConnectNetworkAddress(frame_, wxString::FromUTF8(address_), folder));
    EXPECT_EQ(logins_, 2u);
    EXPECT_EQ(boxes_.size(), 2u);
  }

  // The disconnect dialog lists it; OK disconnects it.
  {
    DialogDriver driver;
    wxString row;
    driver.Then([&row](wxDialog* dialog) {
      auto* list = dynamic_cast<wxListBox*>(dialog->FindWindow("list"));
      if (list && list->GetCount() > 0) row = list->GetString(0);
      pvx_test::PressButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(DisconnectNetworkFolder(frame_));
    EXPECT_NE(row.Find("127.0.0.1"), wxNOT_FOUND) << row;
  }
  EXPECT_FALSE(pvx_net_is_mounted(address_));
  EXPECT_FALSE(Listed(address_));
  // With nothing connected the command says so.
  {
    DialogDriver driver;
    Answer(driver, {});
    EXPECT_FALSE(DisconnectNetworkFolder(frame_));
    ASSERT_EQ(boxes_.size(), 3u);
    EXPECT_NE(boxes_[2].Find("No network folder is connected"), wxNOT_FOUND) << boxes_[2];
  }
}

TEST_F(NetDrivesTest, FailuresAreReportedAndNeverSuccess) {
  // A port nobody listens on: the reason is shown.
  pvx_test::FtpServer closed;
  const int port = closed.start({dir_.path()});
  closed.stop(SIGKILL);
  struct Case {
    const char* what;
    std::string address;
    std::vector<std::string> passwords;
    bool message;  // an error box (a cancel by the user shows none)
  } cases[] = {
      {"refused", "ftp://127.0.0.1:" + std::to_string(port) + "/", {}, true},
      {"login cancelled", address_, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    logins_ = 0;
    DialogDriver driver;
    Answer(driver, c.passwords);
    wxString folder;
    EXPECT_FALSE(ConnectNetworkAddress(frame_, wxString::FromUTF8(c.address), folder));
    EXPECT_TRUE(folder.empty());
    EXPECT_FALSE(pvx_net_is_mounted(c.address));
    ASSERT_EQ(boxes_.size(), c.message ? 1u : 0u);
    if (c.message) EXPECT_NE(boxes_[0].Find("Could not connect"), wxNOT_FOUND) << boxes_[0];
  }
  // An address of no network kind is refused before anything is asked.
  std::string error;
  EXPECT_FALSE(pvx_net_mount("http://127.0.0.1/", pvx_net_prompts(), 5, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(pvx_net_unmount(address_, 5, &error));
  EXPECT_FALSE(error.empty());
}

// The connect dialog takes the network's addresses, turns a Windows server
// path into its smb:// address and refuses anything else with a message.
TEST_F(NetDrivesTest, ConnectDialogTakesNetworkAddressesOnly) {
  struct Case {
    const char* typed;
    const char* address;  // null: refused
  } cases[] = {
      {"sftp://user@host/folder", "sftp://user@host/folder"},
      {"  smb://server/share  ", "smb://server/share"},
      {"\\\\server\\share\\music", "smb://server/share/music"},
      {"dav://host/path", "dav://host/path"},
      {"/home/user", nullptr},
      {"server", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CNetConnectDialog dialog;
    ASSERT_TRUE(dialog.Create(frame_));
    dynamic_cast<wxComboBox*>(dialog.FindWindow("address"))->SetValue(c.typed);
    DialogDriver driver;
    Answer(driver, {});
    boxes_.clear();
    EXPECT_EQ(dialog.TransferDataFromWindow(), c.address != nullptr);
    if (c.address)
      EXPECT_EQ(dialog.GetAddress(), c.address);
    else
      EXPECT_EQ(boxes_.size(), 1u);
  }
}

// Whether the commands are offered is answered without a connection: a
// session whose bus is not there has no network folders.
TEST_F(NetDrivesTest, NoBusNoNetworkFolders) {
  const std::string bus = getenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_.file("no-bus")).c_str(), 1);
  EXPECT_FALSE(pvx_net_available());
  EXPECT_FALSE(NetworkFoldersAvailable());
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  EXPECT_TRUE(pvx_net_available());
}

}  // namespace
