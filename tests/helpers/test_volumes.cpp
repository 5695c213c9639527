/*
 * Runs a fixed mount table through the parser and then through the volume listing, checking order,
 * names and kinds. ParseMountInfo gets the text directly, while GetMountedVolumesFrom reads it
 * from a temporary file beside a made-up sysfs block folder, so neither result depends on the
 * machine. The listing fills three parallel arrays, where one index describes one volume. The last
 * test reads the real table and can therefore check only the root and the equal lengths.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "filesystem/fs_test_util.h"
#include "helpers/volumes.h"

using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// The optional fields before the lone "-" vary in number from none to two, so type and source must
// be found from the dash. \040 is an escaped space. The last good line mounts /home a second time.
const char kMountInfo[] =
    "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "22 21 0:5 / /proc rw - proc proc rw\n"
    "23 21 0:20 / /sys rw shared:2 - sysfs sysfs rw\n"
    "24 21 8:3 / /home rw shared:3 - ext4 /dev/sda3 rw\n"
    "25 21 8:17 / /media/me/USB\\040STICK rw shared:4 master:9 - vfat /dev/sdb1 rw\n"
    "26 21 11:0 / /run/media/me/CDROM ro - iso9660 /dev/sr0 ro\n"
    "27 21 2:0 / /mnt/floppy rw - vfat /dev/fd0 rw\n"
    "28 21 2:2 / /mnt/usbfloppy rw - vfat /dev/fd2 rw\n"
    "29 21 0:40 / /srv/share rw - nfs4 server:/export rw\n"
    "30 21 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "31 24 8:4 / /home rw - xfs /dev/sda4 rw\n"
    "broken line\n";

}  // namespace

TEST(Volumes, ParseKeepsOrderDecodesAndReplacesOvermounts) {
  const std::vector<MountEntry> entries = ParseMountInfo(kMountInfo);
  // Eleven lines are well formed and the broken one is dropped. The second /home takes over the
  // slot of the first, leaving 10 entries with /home still at index 3.
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[3].mountPoint, "/home");
  EXPECT_EQ(entries[3].fsType, "xfs");  // the later mount on /home
  EXPECT_EQ(entries[4].mountPoint, "/media/me/USB STICK");
  EXPECT_EQ(entries[8].source, "server:/export");
}

TEST(Volumes, UserVolumesWithKinds) {
  TempDir t;
  // sysfs: sdb is removable, sda is not; sdb1 is a partition of sdb.
  const std::string block = t.path() + "/block";
  // mkdir creates one level at a time, so parents come before children.
  for (const char* d : {"/block", "/block/sda", "/block/sdb", "/block/sdb/sdb1"})
    mkdir((t.path() + d).c_str(), 0700);
  write_file(block + "/sda/removable", "0\n");
  write_file(block + "/sdb/removable", "1\n");
  // The link leads from the partition's name into its disk's folder, where the removable flag is
  // found one level up.
  symlink((block + "/sdb/sdb1").c_str(), (block + "/sdb1").c_str());
  write_file(t.file("mountinfo"), kMountInfo);

  wxArrayString paths, names;
  wxArrayInt kinds;
  // Of the 10 parsed entries, proc, sysfs and the tmpfs under /run are left out, which makes 7.
  ASSERT_EQ(GetMountedVolumesFrom(t.file("mountinfo"), block, paths, names, kinds), 7u);
  // fd0 counts as a floppy but fd2 as removable, and the network share as a disk. Names are the
  // last path component, except for the root.
  const struct {
    const char* path;
    const char* name;
    int kind;
  } expected[] = {
      {"/", "File System", VOLUME_KIND_DISK},
      {"/home", "home", VOLUME_KIND_DISK},
      {"/media/me/USB STICK", "USB STICK", VOLUME_KIND_REMOVABLE},
      {"/run/media/me/CDROM", "CDROM", VOLUME_KIND_CDROM},
      {"/mnt/floppy", "floppy", VOLUME_KIND_FLOPPY},
      {"/mnt/usbfloppy", "usbfloppy", VOLUME_KIND_REMOVABLE},
      {"/srv/share", "share", VOLUME_KIND_DISK},
  };
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(paths[i], expected[i].path);
    EXPECT_EQ(names[i], expected[i].name);
    EXPECT_EQ(kinds[i], expected[i].kind) << expected[i].path;
  }
}

TEST(Volumes, TheMachinesOwnTableListsTheRoot) {
  wxArrayString paths, names;
  wxArrayInt kinds;
  GetMountedVolumes(paths, names, kinds);
  EXPECT_NE(paths.Index("/"), wxNOT_FOUND);
  EXPECT_EQ(paths.size(), names.size());
  EXPECT_EQ(paths.size(), kinds.size());
}
