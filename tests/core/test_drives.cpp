// Drives from recorded mount tables and a fake sysfs, known folders with the
// XDG folders pointed at a temporary folder, path aliases and the folder
// history.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <map>

#include <wx/filename.h>

#include "core/drives.h"
#include "core/optionsio.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"

namespace {

using pvx_test::TempDir;

// GLib keeps the user's folders for the process's life: they point at one
// temporary folder from before the toolkit starts.
TempDir* g_home = nullptr;
class HomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_home = new TempDir;
    setenv("HOME", g_home->path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", g_home->file(".config").c_str(), 1);
    setenv("XDG_DATA_HOME", g_home->file(".local/share").c_str(), 1);
    wxFileName::Mkdir(g_home->file(".config"), 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(g_home->file("Docs"), 0700, wxPATH_MKDIR_FULL);
    pvx_test::write_file(g_home->file(".config/user-dirs.dirs"),
                         "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  }
  void TearDown() override { delete g_home; }
};
PVX_TEST_ENVIRONMENT(HomeEnvironment);

}  // namespace

PVX_WX_TEST_APP();

namespace {

// One mountinfo line.
std::string Mount(int id, const std::string& point, const std::string& type,
                  const std::string& source) {
  return std::to_string(id) + " 1 8:1 / " + point + " rw,relatime shared:1 - " + type + " " +
         source + " rw\n";
}

TEST(Drives, FlagWordsFromTheMountTable) {
  TempDir dir;
  const std::string sys = dir.file("block");
  const std::string media = dir.file("media");
  // sdb is a removable USB stick; loop0 carries an image file.
  wxFileName::Mkdir(dir.file("devices/pci0/usb1/sdb"), 0700, wxPATH_MKDIR_FULL);
  pvx_test::write_file(dir.file("devices/pci0/usb1/sdb/removable"), "1\n");
  wxFileName::Mkdir(sys, 0700, wxPATH_MKDIR_FULL);
  ASSERT_EQ(symlink(dir.file("devices/pci0/usb1/sdb").c_str(), (sys + "/sdb").c_str()), 0);
  wxFileName::Mkdir(sys + "/loop0/loop", 0700, wxPATH_MKDIR_FULL);
  pvx_test::write_file(sys + "/loop0/loop/backing_file", "/home/u/disc.iso\n");
  wxFileName::Mkdir(sys + "/sda", 0700, wxPATH_MKDIR_FULL);
  pvx_test::write_file(sys + "/sda/removable", "0\n");
  // Mount points below /mnt are user volumes; the test cannot create them,
  // so their readiness is only what the machine has (absent: not ready).
  const std::string text = Mount(20, "/", "ext4", "/dev/sda1") +
                           Mount(21, "/proc", "proc", "proc") +
                           Mount(22, "/mnt/pvx-test-usb", "vfat", "/dev/sdb") +
                           Mount(23, "/mnt/pvx-test-dvd", "iso9660", "/dev/sr0") +
                           Mount(24, "/mnt/pvx-test-image", "iso9660", "/dev/loop0") +
                           Mount(25, "/mnt/pvx-test-net", "cifs", "//server/share");
  ResetDriveSlots();
  const std::vector<DriveInfo> drives = GetDrivesFrom(text, sys);
  ASSERT_EQ(drives.size(), 5u);
  const struct {
    const char* root;
    unsigned flags;
    const char* label;
  } expected[] = {
      {"/", 0x029, nullptr},                         // present, ready, local
      {"/mnt/pvx-test-usb", 0x2B1, "pvx-test-usb"},  // + removable, floppy kind, USB
      {"/mnt/pvx-test-dvd", 0x037, "pvx-test-dvd"},  // optical, removable medium, local
      {"/mnt/pvx-test-image", 0x137, "pvx-test-image"},
      {"/mnt/pvx-test-net", 0x041, "pvx-test-net"},
  };
  for (size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].slot, static_cast<int>(i));
    EXPECT_EQ(drives[i].root, expected[i].root);
    unsigned want = expected[i].flags;
    if (i > 0) want &= ~DRIVE_READY;  // these mount points do not exist here
    EXPECT_EQ(drives[i].flags & ~DRIVE_READY, want & ~DRIVE_READY) << expected[i].root;
    if (expected[i].label) {
      EXPECT_EQ(drives[i].label, expected[i].label);
    }
  }
  EXPECT_TRUE(drives[0].flags & DRIVE_READY);

  // Slots stay with their volumes: unmounting the DVD keeps the others' slots,
  // and a new volume takes a slot never used.
  const std::string later = Mount(20, "/", "ext4", "/dev/sda1") +
                            Mount(26, "/mnt/pvx-test-new", "ext4", "/dev/sda2") +
                            Mount(25, "/mnt/pvx-test-net", "cifs", "//server/share");
  const std::vector<DriveInfo> again = GetDrivesFrom(later, sys);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0].slot, 0);
  EXPECT_EQ(again[1].root, "/mnt/pvx-test-net");
  EXPECT_EQ(again[1].slot, 4);
  EXPECT_EQ(again[2].slot, 5);

  wxArrayString ready;
  ListReadyLocalDrives(ready, &drives);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0], "/");
  unsigned long long freeBytes = 0, total = 0;
  EXPECT_TRUE(GetDriveSpace(dir.path(), &freeBytes, &total));
  EXPECT_GT(total, 0u);
  EXPECT_FALSE(GetDriveSpace(dir.file("missing"), &freeBytes, &total));
  EXPECT_TRUE(WaitForDriveReady(dir.path(), 0));
  EXPECT_FALSE(WaitForDriveReady(dir.file("missing"), 0));
}

class KnownFolders : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("TEMPDRIVE"); }
  TempDir& dir_ = *g_home;
};

TEST_F(KnownFolders, ResolveToXdgFoldersOrFail) {
  wxFileName folder = wxFileName::DirName("/unchanged");
  ASSERT_TRUE(ResolveKnownFolder(nullptr, 1, folder, "", ""));
  EXPECT_EQ(folder.GetPath(), wxString(dir_.file("Docs")));
  ASSERT_TRUE(ResolveKnownFolder(nullptr, 13, folder, "", ""));  // the user's profile
  EXPECT_EQ(folder.GetPath(), wxString(dir_.path()));
  // Windows' own folder has no counterpart: failure, folder unchanged.
  folder = wxFileName::DirName("/unchanged");
  EXPECT_FALSE(ResolveKnownFolder(nullptr, 3, folder, "", ""));
  EXPECT_EQ(folder.GetPath(), "/unchanged");
  EXPECT_FALSE(ResolveKnownFolder(nullptr, 19, folder, "", ""));
  ASSERT_TRUE(ResolveKnownFolder(nullptr, 19, folder, "", "/srv/down"));
  EXPECT_EQ(folder.GetPath(), "/srv/down");
  ASSERT_TRUE(ResolveKnownFolder(nullptr, 14, folder, "/opt/plugins", ""));
  EXPECT_EQ(folder.GetPath(), "/opt/plugins");
  EXPECT_TRUE(ResolveKnownFolder(nullptr, 25, folder, "", ""));  // unknown number
  EXPECT_EQ(folder.GetPath(), "/opt/plugins");
  EXPECT_EQ(GetStartupShortcutPath().GetFullPath().ToStdString(),
            dir_.file(".config/autostart/plenavox.desktop"));
}

TEST_F(KnownFolders, PathAliases) {
  setenv("TEMPDRIVE", "/tmp/t", 1);
  const std::vector<StoredFavorite> favorites = {{"/srv/data", "Data"}};
  const struct {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"TEMPDRIVE:sub", true, "/tmp/t/sub"},
      {"TEMPDRIVE:", true, "/tmp/t"},
      {"TEMPDRIVE://sub", true, "/tmp/t/sub"},
      {"data:x/y", true, "/srv/data/x/y"},
      {"nosuch:x", false, "nosuch:x"},
      {"/plain/path", true, "/plain/path"},
      {"C:", false, "C:"},
  };
  for (const auto& c : cases) {
    wxString path = c.in;
    EXPECT_EQ(ExpandPathAlias(path, favorites), c.ok) << c.in;
    EXPECT_EQ(path, c.out) << c.in;
  }
  wxString p = "a/b\\c";
  SetPathSeparators(p, 0);
  EXPECT_EQ(p, "a\\b\\c");
  PrependSeparator(p, '/');
  EXPECT_EQ(p, "/a\\b\\c");
  EXPECT_EQ(GetPathRoot("/home/u"), "/");
}

TEST(DirHistory, AddReplaceAndTrim) {
  CDirHistory history;
  history.Add("/a", "x");
  history.Add("/a/", "y");  // same folder: the name changes
  ASSERT_EQ(history.entries.size(), 1u);
  wxFileName folder;
  wxString name;
  ASSERT_TRUE(history.GetCurrent(&folder, &name));
  EXPECT_EQ(name, "y");
  EXPECT_EQ(folder.GetPath(), "/a");
  for (int i = 0; i < 41; ++i) history.Add(wxString::Format("/f%d", i), "");
  EXPECT_EQ(history.entries.size(), 40u);
  EXPECT_EQ(history.entries[0], "/f1|");
  EXPECT_EQ(history.position, 39);
  history.position -= 2;  // the pane went back twice
  history.Add("/new", "n");
  EXPECT_EQ(history.entries.size(), 39u);
  EXPECT_EQ(history.entries.Last(), "/new|n");
  history.position = 0;
  history.ReplaceCurrentName("ignored");  // not the last entry
  EXPECT_EQ(history.entries[0], "/f1|");
  CDirHistory::SplitEntry("/odd|folder|item", &folder, &name);
  EXPECT_EQ(name, "item");
  EXPECT_EQ(folder.GetPath(), "/odd|folder");
  history.Clear();
  EXPECT_TRUE(history.entries.empty());
  EXPECT_EQ(history.position, 0);
}

TEST(NormalizeTypedFolder, QuotesAndTrailingSeparatorsGo) {
  TempDir dir;
  const wxString folder = wxString::FromUTF8(dir.file("a \\b:c"));
  ASSERT_TRUE(wxFileName::Mkdir(folder));
  struct Case {
    wxString typed;
    wxString result;
    bool exists;
  } cases[] = {
      {"\"" + folder + "/\"", folder, true},
      {folder + "//", folder, true},
      {"/", "/", true},
      {folder + "/missing/", folder + "/missing", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    wxString path = c.typed;
    EXPECT_EQ(NormalizeTypedFolder(path), c.exists) << c.typed;
    EXPECT_EQ(path, c.result) << c.typed;
  }
  // Too long for a host path: refused and left whole, never cut.
  wxString tooLong = "/" + wxString('x', 5000);
  const wxString before = tooLong;
  EXPECT_FALSE(NormalizeTypedFolder(tooLong));
  EXPECT_EQ(tooLong, before);
}

}  // namespace
