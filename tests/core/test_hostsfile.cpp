// The hosts file steps with fixture files (read-only unless this user may
// write the file, nothing opened when it cannot be read) and the "exit now"
// request that arrives after the current event.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/frame.h>
#include <wx/stream.h>
#include <wx/xrc/xmlres.h>

#include "core/hostsfile.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;
using pvx_test::write_file;

struct Opened {
  int calls = 0;
  wxString name;
  std::string text;
  bool readOnly = false;
  wxDateTime modified;
};

// Builds an opener that writes into the caller's Opened by reference, so that object must outlive
// the returned function. It keeps at most the first 256 bytes of the stream, enough for the
// 20-byte fixture. The call is counted even when accept is false.
EditorOpener Recorder(Opened& opened, bool accept = true) {
  return [&opened, accept](const wxString& name, wxInputStream& stream, bool readOnly,
                           const wxDateTime& modified) {
    ++opened.calls;
    opened.name = name;
    opened.readOnly = readOnly;
    opened.modified = modified;
    char buffer[256];
    stream.Read(buffer, sizeof buffer);
    opened.text.assign(buffer, stream.LastRead());
    return accept;
  };
}

TEST(HostsFile, OpensReadOnlyUnlessWritable) {
  EXPECT_EQ(GetHostsFilePath(), "/etc/hosts");
  TempDir dir;
  const std::string hosts = dir.file("hosts");
  write_file(hosts, "127.0.0.1 localhost\n");
  Opened opened;
  ASSERT_TRUE(OpenSystemFileInEditor(wxString::FromUTF8(hosts), Recorder(opened)));
  EXPECT_EQ(opened.text, "127.0.0.1 localhost\n");
  EXPECT_FALSE(opened.readOnly);
  EXPECT_TRUE(opened.modified.IsValid());

  // The file stays readable, so it still opens; only the read-only flag may change.
  chmod(hosts.c_str(), 0444);
  ASSERT_TRUE(OpenSystemFileInEditor(wxString::FromUTF8(hosts), Recorder(opened)));
  // The superuser may write any file.
  EXPECT_EQ(opened.readOnly, geteuid() != 0);

  // The system's own file is not writable by a user.
  if (geteuid() != 0 && access("/etc/hosts", R_OK) == 0) {
    ASSERT_TRUE(OpenSystemFileInEditor(GetHostsFilePath(), Recorder(opened)));
    EXPECT_TRUE(opened.readOnly);
  }
}

TEST(HostsFile, NothingOpensWhenTheFileCannotBeRead) {
  TempDir dir;
  Opened opened;
  EXPECT_FALSE(OpenSystemFileInEditor(wxString::FromUTF8(dir.file("missing")), Recorder(opened)));
  EXPECT_EQ(opened.calls, 0);
  write_file(dir.file("hosts"), "x");
  // Here the file can be read but the opener declines: it is called once and the whole step
  // reports false.
  EXPECT_FALSE(
      OpenSystemFileInEditor(wxString::FromUTF8(dir.file("hosts")), Recorder(opened, false)));
  EXPECT_EQ(opened.calls, 1);
  // An empty opener also gives false, although the file is readable.
  EXPECT_FALSE(OpenSystemFileInEditor(wxString::FromUTF8(dir.file("hosts")), EditorOpener()));
}

TEST(PostExitNow, ArrivesAfterTheCurrentEvent) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "top");
  wxTheApp->SetTopWindow(frame);
  int exits = 0;
  // The request arrives as a menu command at the top window, which is why the frame was made the
  // top window first.
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++exits; }, XRCID("exitnow"));
  PostExitNow();
  // Still zero: the event is only queued until the pending events are processed.
  EXPECT_EQ(exits, 0);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(exits, 1);
  // Detach the frame first, so the application does not keep a pointer to a window being
  // destroyed.
  wxTheApp->SetTopWindow(nullptr);
  frame->Destroy();
}

}  // namespace
