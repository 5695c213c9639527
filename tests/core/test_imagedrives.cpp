// Disk images as drives of the program: an ISO made by genisoimage and a
// CPC disk image made by cpmtools are mounted into the drive list, entered
// like a drive's root, and unmounted; the mount list keeps them in the
// settings store. Slots are given back, and a full slot list loses no
// mounted volume.
#include "core/imagedrives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include <wx/fileconf.h>

#include "archive/archive_drivers.h"
#include "core/eject.h"
#include "core/fsclasses.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"

using pvx_test::run_in;
using pvx_test::write_file;

namespace {

class ImageDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    SetPathSeparatorOption('/');
    archive_register_drivers();
    for (int row : {VFS_ROW_ISO, VFS_ROW_DSK, VFS_ROW_ZIP}) EnableDriver(g_vfsDrivers[row].type);
    ASSERT_TRUE(pvx_test::have_tool("genisoimage"));
    ASSERT_EQ(0, run_in(dir_.path(),
                        "mkdir -p src/docs && printf 'read me\\n' > src/docs/readme.txt && "
                        "genisoimage -quiet -V PVXDISC -o disc.iso src && "
                        "cp disc.iso second.iso && printf text > plain.txt && "
                        "cd src && zip -q -r ../a.zip .")
                     .status);
  }
  void TearDown() override {
    UnmountAllImageDrives();
    ResetEnabledDrivers();
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }
  wxString path(const std::string& name) { return wxString::FromUTF8(dir_.file(name)); }

  static const DriveInfo* Find(const std::vector<DriveInfo>& drives, const wxString& root) {
    const auto it = std::find_if(drives.begin(), drives.end(),
                                 [&](const DriveInfo& d) { return d.root == root; });
    return it == drives.end() ? nullptr : &*it;
  }

  pvx_test::TempDir dir_;
  vfs_context* context_ = nullptr;
};

TEST_F(ImageDrives, AnIsoImageIsADriveUntilUnmounted) {
  DriveInfo drive;
  wxString error;
  ASSERT_TRUE(MountImageDrive(path("disc.iso"), &drive, &error)) << error;
  const wxChar letter = DriveLetterOf(drive.slot);
  ASSERT_NE(letter, 0);

  // Listed with the machine's volumes, in a slot of its own, as an optical
  // image drive with a name.
  const std::vector<DriveInfo> drives = GetDrives();
  const DriveInfo* listed = Find(drives, path("disc.iso"));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->slot, drive.slot);
  EXPECT_EQ(listed->label, "PVXDISC");
  EXPECT_EQ(listed->flags & (DRIVE_IMAGE | DRIVE_OPTICAL | DRIVE_READY | DRIVE_PRESENT),
            unsigned(DRIVE_IMAGE | DRIVE_OPTICAL | DRIVE_READY | DRIVE_PRESENT));
  EXPECT_EQ(std::count_if(drives.begin(), drives.end(),
                          [&](const DriveInfo& d) { return d.slot == drive.slot; }),
            1);
  EXPECT_TRUE(IsImageMountedOnDrive(letter));
  wxString image;
  ASSERT_TRUE(GetMountedImagePath(letter, &image));
  EXPECT_EQ(image, path("disc.iso"));

  // Its root is entered the way a pane goes to a drive.
  COVFileSystem fs;
  wxString remaining;
  ASSERT_TRUE(fs.OpenUserPath(listed->root + "/docs", &remaining, false));
  EXPECT_TRUE(remaining.empty());
  vfs_entry entry;
  EXPECT_TRUE(fs.StatItem("readme.txt", &entry));
  fs.Close();

  // The same image twice, and what is no disk image, are refused.
  EXPECT_FALSE(MountImageDrive(path("disc.iso"), nullptr, &error));
  EXPECT_TRUE(error.Contains("mounted already")) << error;
  for (const char* name : {"plain.txt", "a.zip", "missing.iso"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(MountImageDrive(path(name), nullptr, &error));
    EXPECT_EQ(Find(GetDrives(), path(name)), nullptr);
  }

  // Unmounting releases it; mounted again it gets its slot back.
  EXPECT_TRUE(UnmountImageDrive(letter));
  EXPECT_FALSE(UnmountImageDrive(letter));
  EXPECT_FALSE(IsImageMountedOnDrive(letter));
  EXPECT_EQ(Find(GetDrives(), path("disc.iso")), nullptr);
  // Ejecting an image drive unmounts it.
  DriveInfo again;
  ASSERT_TRUE(MountImageDrive(path("second.iso"), &again, &error)) << error;
  EXPECT_TRUE(EjectDrive(path("second.iso")));
  EXPECT_EQ(Find(GetDrives(), path("second.iso")), nullptr);

  ASSERT_TRUE(MountImageDrive(path("disc.iso"), &again, &error)) << error;
  EXPECT_EQ(again.slot, drive.slot);
  EXPECT_TRUE(UnmountImageDrive(path("disc.iso")));
  EXPECT_TRUE(GetImageDrives().empty());
}

// The drive is named by the image's volume identifier: the primary one, or
// the Joliet one where the image has it (case and accents kept).
TEST_F(ImageDrives, AnImageDriveIsNamedByItsVolumeIdentifier) {
  const struct {
    const char* options;
    const char* label;
  } cases[] = {
      {"-V Primary_ID", "Primary_ID"},
      {"-J -V 'Joliet Disc \xc3\xa7'", "Joliet Disc \xc3\xa7"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string name = "named" + std::to_string(n++) + ".iso";
    ASSERT_EQ(0, run_in(dir_.path(),
                        std::string("genisoimage -quiet ") + c.options + " -o " + name + " src")
                     .status);
    DriveInfo drive;
    ASSERT_TRUE(MountImageDrive(path(name), &drive));
    EXPECT_EQ(drive.label, wxString::FromUTF8(c.label));
    const std::vector<DriveInfo> drives = GetDrives();
    const DriveInfo* listed = Find(drives, path(name));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->label, wxString::FromUTF8(c.label));
  }
}

// A CPC disk is a drive too: not optical, entered through its root, and its
// space is what its own directory says (and changes as files go in), not
// that of the disk holding the image file. An ISO has none free.
TEST_F(ImageDrives, ACpcDiskIsADriveWithItsOwnSpace) {
  for (const char* tool : {"dskform", "cpmcp"}) ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  ASSERT_EQ(0, run_in(dir_.path(),
                      "dskform -type edsk -format cpcdata disk.dsk >/dev/null && "
                      "head -c 3000 /dev/zero > note.txt && "
                      "cpmcp -f cpcdata -T edsk disk.dsk note.txt 0:note.txt && "
                      "cpmcp -f cpcdata -T edsk disk.dsk note.txt 3:other.txt")
                   .status);
  DriveInfo drive;
  wxString error;
  ASSERT_TRUE(MountImageDrive(path("disk.dsk"), &drive, &error)) << error;
  EXPECT_EQ(drive.flags & (DRIVE_IMAGE | DRIVE_READY | DRIVE_OPTICAL),
            unsigned(DRIVE_IMAGE | DRIVE_READY));
  const std::vector<DriveInfo> drives = GetDrives();
  const DriveInfo* listed = Find(drives, path("disk.dsk"));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->slot, drive.slot);

  COVFileSystem fs;
  wxString remaining;
  ASSERT_TRUE(fs.OpenUserPath(listed->root, &remaining, false));
  EXPECT_TRUE(remaining.empty());
  vfs_entry entry;
  ASSERT_TRUE(fs.StatItem("note.txt", &entry));
  fs.Close();

  unsigned long long freeBytes = 0, total = 0, hostFree = 0, hostTotal = 0;
  ASSERT_TRUE(GetDriveSpace(listed->root, &freeBytes, &total));
  ASSERT_TRUE(GetDriveSpace(wxString::FromUTF8(dir_.path()), &hostFree, &hostTotal));
  EXPECT_EQ(total, 178u * 1024);            // 180 KiB less the two directory blocks
  EXPECT_EQ(freeBytes, total - 2 * 3072u);  // two files of three 1 KiB blocks
  EXPECT_NE(total, hostTotal);
  ASSERT_EQ(0, run_in(dir_.path(), "cpmcp -f cpcdata -T edsk disk.dsk note.txt 0:more.txt").status);
  ASSERT_TRUE(GetDriveSpace(listed->root, &freeBytes, &total));
  EXPECT_EQ(freeBytes, total - 3 * 3072u);

  DriveInfo disc;
  ASSERT_TRUE(MountImageDrive(path("disc.iso"), &disc, &error)) << error;
  ASSERT_TRUE(GetDriveSpace(disc.root, &freeBytes, &total));
  EXPECT_EQ(freeBytes, 0u);
  EXPECT_GT(total, 0u);
  EXPECT_LE(total,
            static_cast<unsigned long long>(wxFileName::GetSize(path("disc.iso")).GetValue()));

  // An image gone from under its drive has no space to tell.
  ASSERT_EQ(0, rename(dir_.file("disk.dsk").c_str(), dir_.file("moved.dsk").c_str()));
  EXPECT_FALSE(GetDriveSpace(listed->root, &freeBytes, &total));
  EXPECT_TRUE(UnmountImageDrive(DriveLetterOf(drive.slot)));
}

// Slots go back when images are unmounted: many more images than slots
// mount one after another. With every slot held by a mounted volume or an
// image, one more image is refused with the reason, and a volume mounted
// then is still listed (without a slot) rather than dropped.
TEST_F(ImageDrives, SlotsAreGivenBackAndAFullListLosesNoVolume) {
  ResetDriveSlots();
  for (int i = 0; i < 3 * DRIVE_SLOT_COUNT; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "many" + std::to_string(i) + ".iso";
    ASSERT_EQ(0, link(dir_.file("disc.iso").c_str(), dir_.file(name).c_str()));
    DriveInfo drive;
    wxString error;
    ASSERT_TRUE(MountImageDrive(path(name), &drive, &error)) << error;
    ASSERT_TRUE(i % 2 ? UnmountImageDrive(path(name)) : EjectDrive(path(name)));
  }
  EXPECT_TRUE(GetImageDrives().empty());

  // A mount table of 30 volumes, then two images fill the slots.
  auto volume = [](int n) {
    return std::to_string(100 + n) + " 1 8:1 / /mnt/pvx-test-" + std::to_string(n) +
           " rw,relatime shared:1 - ext4 /dev/sdz" + std::to_string(n) + " rw\n";
  };
  std::string table;
  for (int n = 0; n < DRIVE_SLOT_COUNT - 2; ++n) table += volume(n);
  ResetDriveSlots();
  std::vector<DriveInfo> drives = GetDrivesFrom(table, dir_.file("no-sysfs"));
  ASSERT_EQ(drives.size(), size_t(DRIVE_SLOT_COUNT - 2));
  DriveInfo a, b;
  ASSERT_TRUE(MountImageDrive(path("disc.iso"), &a));
  ASSERT_TRUE(MountImageDrive(path("second.iso"), &b));
  wxString error;
  ASSERT_EQ(0, link(dir_.file("disc.iso").c_str(), dir_.file("third.iso").c_str()));
  EXPECT_FALSE(MountImageDrive(path("third.iso"), nullptr, &error));
  EXPECT_TRUE(error.StartsWith("No drive is free")) << error;

  // A volume mounted now is listed last, without a slot; the others keep theirs.
  drives = GetDrivesFrom(table + volume(40), dir_.file("no-sysfs"));
  ASSERT_EQ(drives.size(), size_t(DRIVE_SLOT_COUNT - 1));
  EXPECT_EQ(drives.back().root, "/mnt/pvx-test-40");
  EXPECT_EQ(drives.back().slot, -1);
  for (int n = 0; n < DRIVE_SLOT_COUNT - 2; ++n) EXPECT_EQ(drives[n].slot, n);
  // An image unmounted gives it a slot.
  EXPECT_TRUE(UnmountImageDrive(DriveLetterOf(a.slot)));
  drives = GetDrivesFrom(table + volume(40), dir_.file("no-sysfs"));
  EXPECT_EQ(drives.back().root, "/mnt/pvx-test-40");
  EXPECT_EQ(drives.back().slot, a.slot);

  // Volumes that went away keep their slots until a newcomer needs one: the
  // image takes the slot of the volume gone longest, and a volume that comes
  // back to a free slot list gets its own again.
  std::string fewer;
  for (int n = 2; n < DRIVE_SLOT_COUNT - 2; ++n) fewer += volume(n);
  GetDrivesFrom(fewer + volume(40), dir_.file("no-sysfs"));                           // 0 and 1 go
  GetDrivesFrom(fewer.substr(volume(2).size()) + volume(40), dir_.file("no-sysfs"));  // then 2
  ASSERT_TRUE(MountImageDrive(path("third.iso"), &a, &error)) << error;
  EXPECT_EQ(a.slot, 0);
  drives = GetDrivesFrom(table + volume(40), dir_.file("no-sysfs"));
  ASSERT_EQ(drives.size(), size_t(DRIVE_SLOT_COUNT - 1));
  EXPECT_EQ(drives[0].root, "/mnt/pvx-test-1");  // its own slot, still free
  EXPECT_EQ(drives[0].slot, 1);
  EXPECT_EQ(drives[1].slot, 2);
  // Volume 0 finds its slot taken by the image and every other one held.
  EXPECT_EQ(drives.back().root, "/mnt/pvx-test-0");
  EXPECT_EQ(drives.back().slot, -1);
  UnmountAllImageDrives();
  ResetDriveSlots();
}

TEST_F(ImageDrives, TheMountListRemembersImagesAndTheirDrives) {
  wxFileConfig config(wxString(), wxString(), path("settings.ini"), wxString(),
                      wxCONFIG_USE_LOCAL_FILE);
  const std::vector<MountItem> items = {
      {path("disc.iso"), 'X'},     // mounted at the last run
      {path("missing.iso"), 'Y'},  // gone since
      {path("second.iso"), 0},     // listed, not mounted
  };
  // The group's other settings stay; a shorter list leaves no old entry.
  config.Write("/Mount/EnableAutoMount", 1);
  config.Write("/Mount/d", "Z|" + path("old.iso"));
  config.SetPath("/Options");
  ASSERT_TRUE(SaveMountList(&config, items, 1));
  config.SetPath("/");
  EXPECT_EQ(config.ReadLong("/Mount/EnableAutoMount", 0), 1);
  EXPECT_FALSE(config.Exists("/Mount/d"));
  EXPECT_EQ(config.Read("/Mount/MRUList", ""), "abc");
  EXPECT_EQ(config.Read("/Mount/a", ""), "X|" + path("disc.iso"));
  EXPECT_EQ(config.Read("/Mount/c", ""), "|" + path("second.iso"));
  EXPECT_EQ(config.ReadLong("/Mount/Index", -1), 1);

  // At start-up the entries with a drive are mounted again; one that fails
  // loses its drive, one not mounted stays so.
  EXPECT_EQ(RemountImageDrives(&config), 1);
  std::vector<MountItem> read;
  int selected = -1;
  ASSERT_TRUE(LoadMountList(&config, read, &selected));
  ASSERT_EQ(read.size(), 3u);
  const std::vector<DriveInfo> images = GetImageDrives();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].root, path("disc.iso"));
  EXPECT_EQ(read[0].letter, DriveLetterOf(images[0].slot));
  EXPECT_EQ(read[1].letter, 0);
  EXPECT_EQ(read[2].letter, 0);
  EXPECT_EQ(read[2].path, path("second.iso"));

  // A drive unmounted from a pane is forgotten in the list.
  EXPECT_TRUE(ForgetMountedDrive(&config, read[0].letter));
  EXPECT_FALSE(ForgetMountedDrive(&config, read[0].letter));
  read.clear();
  LoadMountList(&config, read);
  EXPECT_EQ(read[0].letter, 0);
  EXPECT_EQ(read[0].path, path("disc.iso"));
}

}  // namespace
