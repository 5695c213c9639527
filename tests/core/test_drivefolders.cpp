// Per-drive working folders: remembering by volume, looking up bare drives.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include "core/drivefolders.h"
#include "filesystem/fs_test_util.h"

namespace {

TEST(DriveFolders, RememberAndLookUp) {
  pvx_test::TempDir dir;
  const wxString volume = dir.path();  // stands for a mounted volume
  wxFileName::Mkdir(dir.file("a/b"), 0700, wxPATH_MKDIR_FULL);
  WorkDirMap map;
  map.SetVolumeRoots(wxArrayString(1, &volume));

  EXPECT_TRUE(RememberWorkDir(map, wxString(dir.file("a"))));
  EXPECT_TRUE(RememberWorkDir(map, wxString(dir.file("a/b"))));  // later folder wins
  EXPECT_TRUE(RememberWorkDir(map, "/etc"));
  EXPECT_FALSE(RememberWorkDir(map, "//server/share/x"));  // network path
  EXPECT_FALSE(RememberWorkDir(map, "relative"));
  EXPECT_TRUE(RememberWorkDir(map, "D:\\data"));
  EXPECT_EQ(map.entries().size(), 3u) << "one entry per drive";
  EXPECT_EQ(map[volume], wxString(dir.file("a/b")));
  EXPECT_EQ(map["/"], "/etc");
  EXPECT_EQ(map["D"], "D:\\data");

  wxFileName folder = wxFileName::DirName("/unchanged");
  ASSERT_TRUE(LookupWorkDir(map, volume, folder));
  EXPECT_EQ(folder.GetPath(), wxString(dir.file("a/b")));
  folder = wxFileName::DirName("/unchanged");
  EXPECT_FALSE(LookupWorkDir(map, volume + "/", folder));  // only the bare drive
  EXPECT_FALSE(LookupWorkDir(map, "D:", folder));          // folder does not exist
  EXPECT_EQ(folder.GetPath(), "/unchanged");

  // A deleted folder is not returned; the entry stays.
  wxFileName::Rmdir(dir.file("a/b"));
  EXPECT_FALSE(LookupWorkDir(map, volume, folder));
  EXPECT_EQ(map.entries().count(volume), 1u);
}

}  // namespace
