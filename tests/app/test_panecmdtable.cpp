// What the pane's commands show in the menus: enabled or not, checked or
// not, for the item under the cursor or the marked ones, on the disk and
// inside an archive, asked the way the frame asks before it shows a menu.
#include <sys/stat.h>

#include <cstdlib>

#include "filesystem/fs_test_util.h"
#include "core/imagedrives.h"
#include "panecmds_fixture.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class PaneCommandTableTest : public PaneCmdsFixture {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    EnableDriver(g_vfsDrivers[VFS_ROW_ISO].type);
  }
  void TearDown() override {
    UnmountAllImageDrives();
    PaneCmdsFixture::TearDown();
  }
  // A case of the tables below: the marked names, then the cursor's item.
  static std::string Describe(const std::vector<std::string>& marked, const std::string& cursor) {
    std::string label = cursor;
    for (const std::string& name : marked) label += " +" + name;
    return label;
  }
  void MarkAndPut(const std::vector<std::string>& marked, const std::string& cursor) {
    Mark(marked);
    ASSERT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(cursor)));
  }
  bool Checked(const char* name) {
    wxUpdateUIEvent event(XRCID(name));
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
    return event.GetSetChecked() && event.GetChecked();
  }
};

// View wants files only; edit wants exactly one file the user may write;
// Shift+Enter wants a selection on the disk.
TEST_F(PaneCommandTableTest, ViewEditAndOpenFollowTheSelection) {
  pvx_test::write_file(L("a.txt"), "text");
  pvx_test::write_file(L("b.txt"), "more");
  pvx_test::write_file(L("empty.txt"), "");
  pvx_test::write_file(L("ro.txt"), "read only");
  chmod(L("ro.txt").c_str(), 0444);
  mkdir(L("sub").c_str(), 0755);
  Open();
  Focus(pane_);

  struct Case {
    std::vector<std::string> marked;  // empty: the cursor's item alone
    const char* cursor;
    bool view, edit, open;
  };
  const Case cases[] = {
      {{}, "a.txt", true, true, true},
      {{}, "empty.txt", true, true, true},
      {{}, "ro.txt", true, false, true},
      {{}, "sub", false, false, true},
      {{}, "..", false, false, false},
      {{"a.txt", "b.txt"}, "sub", true, false, true},
      {{"a.txt", "sub"}, "a.txt", false, false, true},
      {{"empty.txt", "ro.txt"}, "a.txt", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.marked, c.cursor));
    ASSERT_NO_FATAL_FAILURE(MarkAndPut(c.marked, c.cursor));
    EXPECT_EQ(Enabled("view"), c.view);
    EXPECT_EQ(Enabled("int_view"), c.view);
    EXPECT_EQ(Enabled("edit"), c.edit);
    EXPECT_EQ(Enabled("int_edit"), c.edit);
    EXPECT_EQ(Enabled("file_open"), c.open);
  }
  pane_->SetAllMarks(false);
  // Enter works on ".." too; the "disable" commands never are on.
  ASSERT_TRUE(pane_->SelectItemByName(".."));
  EXPECT_TRUE(Enabled("file_openexplore"));
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(Enabled(XRCID(wxString::Format("disable%d", i))));
}

// Inside an archive the disk's commands are off, view stays on.
TEST_F(PaneCommandTableTest, InsideAnArchiveTheDiskCommandsAreOff) {
  pvx_test::write_file(L("inner.txt"), "inside");
  const std::string zip = "cd '" + left_ + "' && zip -q pack.zip inner.txt && rm inner.txt";
  ASSERT_EQ(pvx_test::system_bounded(zip.c_str()), 0);
  Open();
  Focus(pane_);
  ASSERT_TRUE(pane_->SelectItemByName("pack.zip"));
  EXPECT_TRUE(Enabled("file_open"));
  Command("file_openexplore");
  ASSERT_FALSE(pane_->IsDisk());
  ASSERT_TRUE(pane_->SelectItemByName("inner.txt"));
  EXPECT_TRUE(Enabled("view"));
  EXPECT_FALSE(Enabled("file_open"));
  EXPECT_FALSE(Enabled("explorer"));
}

// Unpack takes exactly one archive: the one marked, else the one under
// the cursor; two marked, or a folder among them, unpack nothing.
TEST_F(PaneCommandTableTest, UnpackWantsExactlyOneArchive) {
  pvx_test::write_file(L("inner.txt"), "inside");
  const std::string zip =
      "cd '" + left_ + "' && zip -q one.zip inner.txt && zip -q two.zip inner.txt";
  ASSERT_EQ(pvx_test::system_bounded(zip.c_str()), 0);
  mkdir(L("sub").c_str(), 0755);
  Open();
  Focus(pane_);
  struct Case {
    std::vector<std::string> marked;
    const char* cursor;
    bool on;
  } const cases[] = {
      {{}, "one.zip", true},
      {{}, "inner.txt", false},
      {{"one.zip"}, "inner.txt", true},
      {{"inner.txt"}, "one.zip", false},
      {{"one.zip", "two.zip"}, "one.zip", false},
      {{"one.zip", "sub"}, "one.zip", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.marked, c.cursor));
    ASSERT_NO_FATAL_FAILURE(MarkAndPut(c.marked, c.cursor));
    EXPECT_EQ(Enabled("file_decompress"), c.on);
  }
}

// A file the pane opened to tell its kind is closed when the window goes
// out of sight (the tray, another desktop); the cursor stays on its row
// when the window comes back.
TEST_F(PaneCommandTableTest, HidingTheWindowClosesTheFilesThePaneKeptOpen) {
  pvx_test::write_file(L("inner.txt"), "inside");
  const std::string zip = "cd '" + left_ + "' && zip -q pack.zip inner.txt";
  ASSERT_EQ(pvx_test::system_bounded(zip.c_str()), 0);
  Open();
  ASSERT_TRUE(pane_->SelectItemByName("pack.zip"));
  COVFileSystem* folder = nullptr;
  PaneFileRecord* record = pane_->GetCurrentRecord(&folder);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(FileItem::IsArchive(record, folder, true));
  ASSERT_NE(record->local_file, nullptr);
  module_->GetPanes().Broadcast(129, 0, 0, true);
  EXPECT_EQ(record->local_file, nullptr);
  module_->GetPanes().Broadcast(131, 0, 0, true);
  EXPECT_EQ(pane_->GetCurrentRecordName(), "pack.zip");
  // The kind found stays known.
  EXPECT_TRUE(FileItem::IsArchive(record, folder, false));
}

// A disc that arrives opens in the active pane when the options ask for
// discs; the pane stays where it is
// when they do not. When the other pane shows the disc already, that pane
// becomes the active one instead. A pane whose folder went with its volume
// goes to the home folder.
TEST_F(PaneCommandTableTest, AVolumeThatArrivesOpensInTheActivePane) {
  const std::string disc = dir_.file("disc");
  mkdir(disc.c_str(), 0755);
  pvx_test::write_file(disc + "/track.txt", "music");
  const std::string iso = dir_.file("disc.iso");
  ASSERT_EQ(
      pvx_test::system_bounded(
          ("xorriso -as mkisofs -quiet -J -o '" + iso + "' '" + disc + "' 2>/dev/null").c_str()),
      0);
  pvx_test::write_file(L("here.txt"), "here");
  Open();
  Focus(pane_);
  DriveInfo drive;
  wxString error;
  ASSERT_TRUE(MountImageDrive(wxString::FromUTF8(iso), &drive, &error)) << error;
  const int letter = DriveLetterOf(drive.slot);
  CPane* right = pane_->GetOtherPane();
  const wxString rightBefore = right->GetDirectoryPath();

  module_->m_options->words[OPT_DEVCHG_CD] = 0;
  module_->NotifyDriveChange(letter, true, DRIVE_FLAG_MEDIA);
  EXPECT_TRUE(pane_->IsDisk());
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(left_));

  module_->m_options->words[OPT_DEVCHG_CD] = 1;
  module_->NotifyDriveChange(letter, true, DRIVE_FLAG_MEDIA);
  EXPECT_FALSE(pane_->IsDisk());
  EXPECT_EQ(pane_->GetFolder()->GetFsRootPath(), drive.root);
  EXPECT_NE(pane_->GetFileList().Find(L"track.txt"), -1);
  EXPECT_EQ(right->GetDirectoryPath(), rightBefore);

  // Shown in the left pane, and the right one is active: the left one
  // becomes active again rather than the disc opening twice.
  CPane* left = pane_;
  Focus(right);
  ASSERT_TRUE(right->IsActivePane());
  module_->NotifyDriveChange(letter, true, DRIVE_FLAG_MEDIA);
  fileops_test::Pump();
  EXPECT_TRUE(left->IsActivePane());
  EXPECT_FALSE(right->IsActivePane());
  EXPECT_EQ(right->GetDirectoryPath(), rightBefore);

  // A folder whose volume went: home.
  const std::string gone = dir_.file("gone");
  mkdir(gone.c_str(), 0755);
  bool showErrors = false;
  ASSERT_TRUE(right->SetDirectoryPath(wxString::FromUTF8(gone), &showErrors));
  rmdir(gone.c_str());
  module_->NotifyDriveChange('Z', false, 0);
  EXPECT_EQ(right->GetDirectoryPath(), wxGetHomeDir());
}

// Ctrl+PgDn is on where it leads: a folder, an archive, a file whose kind
// is not known yet; off on ".." and on a file already found not to be an
// archive (the menus never read a file to decide).
TEST_F(PaneCommandTableTest, CtrlPgDnIsOnWhereItLeads) {
  mkdir(L("sub").c_str(), 0755);
  pvx_test::write_file(L("sub/inner.txt"), "inner");
  pvx_test::write_file(L("plain.txt"), "not an archive\n");
  ASSERT_EQ(pvx_test::system_bounded(("cd '" + left_ + "' && zip -qr pack.zip sub").c_str()), 0);
  module_->m_options->words[OPT_CONFIRM_ARCHIVE] = 0;
  Open();
  Focus(pane_);
  struct Case {
    const char* name;
    bool on;
  };
  for (const Case& c :
       {Case{"..", false}, Case{"sub", true}, Case{"pack.zip", true}, Case{"plain.txt", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(pane_->SelectItemByName(c.name));
    EXPECT_EQ(Enabled(wxID_DOWN), c.on);
  }
  // Tried once (the notice is switched off): known now, the key is off.
  const wxString folder = pane_->GetDirectoryPath();
  Command(wxID_DOWN);
  EXPECT_EQ(pane_->GetDirectoryPath(), folder);
  EXPECT_FALSE(Enabled(wxID_DOWN));
  // The archive is entered, and its kind known keeps the key on for it.
  ASSERT_TRUE(pane_->SelectItemByName("pack.zip"));
  Command(wxID_DOWN);
  ASSERT_FALSE(pane_->IsDisk());
  EXPECT_NE(pane_->GetFileList().Find(L"sub"), -1);
  Command(wxID_UP);
  ASSERT_TRUE(pane_->SelectItemByName("pack.zip"));
  EXPECT_TRUE(Enabled(wxID_DOWN));
}

// A pane inside a disc image that is mounted as a drive leaves it when the
// image is unmounted: the image file still reads, but the drive the pane
// showed is gone. A pane elsewhere stays where it is.
TEST_F(PaneCommandTableTest, APaneOnAnImageDriveLeavesItWhenTheImageIsUnmounted) {
  const std::string disc = dir_.file("disc");
  mkdir(disc.c_str(), 0755);
  mkdir((disc + "/songs").c_str(), 0755);
  pvx_test::write_file(disc + "/songs/track.txt", "music");
  const std::string iso = dir_.file("disc.iso");
  ASSERT_EQ(
      pvx_test::system_bounded(
          ("xorriso -as mkisofs -quiet -J -o '" + iso + "' '" + disc + "' 2>/dev/null").c_str()),
      0);
  Open();
  Focus(pane_);
  module_->m_options->words[OPT_DEVCHG_CD] = 0;
  module_->OnDeviceChange(0, nullptr, 0);  // the drives as they are now
  DriveInfo drive;
  wxString error;
  ASSERT_TRUE(MountImageDrive(wxString::FromUTF8(iso), &drive, &error)) << error;
  const wxChar letter = DriveLetterOf(drive.slot);
  module_->OnDeviceChange(0, nullptr, 0);  // arrived; the options open nothing
  CPane* right = pane_->GetOtherPane();
  const wxString rightBefore = right->GetDirectoryPath();
  bool showErrors = false;
  ASSERT_TRUE(pane_->SetDirectoryPath(drive.root + "/songs", &showErrors));
  ASSERT_FALSE(pane_->IsDisk());
  ASSERT_NE(pane_->GetFileList().Find(L"track.txt"), -1);

  // Unmounted the way the mount list does it: the drives are read again.
  ASSERT_TRUE(UnmountImageDrive(letter));
  module_->OnDeviceChange(0, nullptr, 0);
  fileops_test::Pump();
  EXPECT_TRUE(pane_->IsDisk());
  EXPECT_EQ(pane_->GetDirectoryPath(), wxGetHomeDir());
  EXPECT_EQ(right->GetDirectoryPath(), rightBefore);
}

// The view modes are checked for the mode shown; Ctrl+Q shows the quick
// view in the other pane and is checked while it does; choosing the mode
// shown again goes back to the one before.
TEST_F(PaneCommandTableTest, ViewModesAndTheQuickViewKeyAreChecked) {
  pvx_test::write_file(L("a.txt"), "text");
  Open();
  Focus(pane_);
  CPane* right = pane_->GetOtherPane();
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(pane_->SelectItemByName("a.txt"));
  Command(wxID_VIEW_DETAILS);
  EXPECT_FALSE(Checked("mode_quick"));
  EXPECT_FALSE(Checked("quick_key"));
  Command("quick_key");
  ASSERT_TRUE(right->IsQuickView());
  EXPECT_TRUE(Checked("quick_key"));
  Command("quick_key");
  EXPECT_FALSE(right->IsQuickView());
  EXPECT_FALSE(Checked("quick_key"));

  Command(wxID_VIEW_LIST);
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_BRIEF);
  EXPECT_TRUE(Enabled(wxID_VIEW_LIST));
  {
    wxUpdateUIEvent event(wxID_VIEW_LIST);
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(event.GetChecked());
  }
  Command(wxID_VIEW_LIST);
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_FULL);
}

}  // namespace
