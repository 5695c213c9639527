/*
 * Checks the helpers that resolve standard folders, make the temporary folder of the process,
 * clear out folders left by ended processes, and build or split paths. The folder tests run in a
 * private home, so expected paths can be written relative to its root and no real user folder is
 * touched. Some tests depend on disk state left by others: the creation test expects that the user
 * data folder has not been made before it runs.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "helpers/stdpaths.h"
#include "platform/fsname.h"
#include "support/file_environment.h"

using pvx_test::exists;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// HOME and the XDG variables point into a private folder before GLib reads
// them (it keeps the first answer for the rest of the process).
struct Home : pvx_test::PrivateHome {
  Home() : PrivateHome(false) {
    const std::string r = root.path();
    // GLib reads the documents folder from this file and puts in the value of $HOME, which is why
    // the first test expects home/Documents below the root.
    write_file(r + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  }
};
PVX_TEST_FIXTURE(Home, g_home);

// readlink adds no terminating zero, so the string is built from the returned length. If the call
// fails, both the name and the folder come out empty. For "/build/tests/run" the result is
// "/build/tests".
std::string ExeFolder() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string exe(buffer, n > 0 ? n : 0);
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace

TEST(StdPaths, EveryKindResolvesToTheUsersFolders) {
  const std::string r = g_home->root.path();
  const std::string exeFolder = ExeFolder();
  struct Case {
    int kind;
    std::string folder;
  } cases[] = {
      {STD_FOLDER_SYSTEM_CONFIG, r + "/sysconfig/plenavox"},
      {STD_FOLDER_USER_CONFIG, r + "/config"},
      {STD_FOLDER_DATA, exeFolder},
      {STD_FOLDER_LOCAL_DATA, exeFolder},
      {STD_FOLDER_USER_DATA, r + "/data/plenavox"},
      {STD_FOLDER_USER_LOCAL_DATA, r + "/data/plenavox"},
      {STD_FOLDER_DOCUMENTS, r + "/home/Documents"},
      {STD_FOLDER_PLUGINS, exeFolder + "/plugins"},
      {STD_FOLDER_HOME, r + "/home"},
      {STD_FOLDER_LOCALE, exeFolder + "/locale"},
      {STD_FOLDER_PROGRAM, exeFolder},
      {STD_FOLDER_COMMON_PROGRAMS, r + "/sysdata/applications"},
  };
  for (const Case& c : cases) {
    // With false the folder is only named, not made; the next test starts by checking that
    // data/plenavox is still absent.
    const wxFileName folder = GetStandardFolder(c.kind, false);
    EXPECT_EQ(GetFolderPath(folder).ToStdString(), c.folder) << c.kind;
    // An empty full name is how wxFileName marks a folder rather than a file.
    EXPECT_TRUE(folder.GetFullName().empty()) << c.kind;
  }
  // This kind names a file, not a folder, so it is checked apart from the table.
  const wxFileName exe = GetStandardFolder(STD_FOLDER_EXECUTABLE, false);
  EXPECT_EQ(exe.GetPath().ToStdString(), exeFolder);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(exe.GetFullPath().ToStdString(), std::string(self, size_t(n)));
  // 14 and -1 are not valid kinds, and asking for creation does not change that: the name returned
  // is not OK.
  EXPECT_FALSE(GetStandardFolder(14, true).IsOk());
  EXPECT_FALSE(GetStandardFolder(-1, true).IsOk());
}

TEST(StdPaths, CreateMakesOnePrivateLevel) {
  const std::string r = g_home->root.path();
  EXPECT_FALSE(exists(r + "/data/plenavox"));
  GetStandardFolder(STD_FOLDER_USER_DATA, true);
  struct stat st;
  ASSERT_EQ(stat((r + "/data/plenavox").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask leaves only the permission bits; the folder must be open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A missing parent is not made.
  GetStandardFolder(STD_FOLDER_SYSTEM_CONFIG, true);
  EXPECT_TRUE(exists(r + "/sysconfig/plenavox"));
}

TEST(StdPaths, TemporaryFolderIsPrivateAndUnique) {
  const wxString temp = GetProgramTempFolder();
  const std::string native = pvx_name_to_native(temp.wc_str());
  // Below $TMPDIR, never the small $XDG_RUNTIME_DIR; named by the process.
  const char* tmpdir = getenv("TMPDIR");
  const std::string prefix =
      std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/pvx-" + std::to_string(getpid()) + "-";
  // Searching backwards from position 0 can match only there, so this tests that the path starts
  // with the prefix.
  ASSERT_EQ(native.rfind(prefix, 0), 0u) << native;
  // Six characters follow the process id, as in "pvx-1234-AbC123".
  EXPECT_EQ(native.size(), prefix.size() + 6);
  EXPECT_EQ(GetProgramTempFolder(), temp);  // one per process
  EXPECT_EQ(GetFolderPath(GetStandardFolder(STD_FOLDER_TEMP, false)), temp);
  struct stat st;
  // lstat does not follow links, so a symbolic link in place of the folder would be reported as
  // itself and fail the mode check.
  ASSERT_EQ(lstat(native.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  wxFileName sub;
  ASSERT_TRUE(CreateTempSubfolder(sub, "pvx", true));
  EXPECT_EQ(GetFolderPath(sub), temp + "/pvx");
  ASSERT_EQ(stat((native + "/pvx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(CreateTempSubfolder(sub, "pvx", true));  // already there
  // With false the call still succeeds and fills in the name, but makes nothing on disk.
  EXPECT_TRUE(CreateTempSubfolder(sub, "later", false));
  EXPECT_FALSE(exists(native + "/later"));
}

// A run that crashed leaves its folder: the next start removes it when its
// process is gone, and nothing else.
TEST(StdPaths, StaleTemporaryFoldersOfEndedProcessesAreRemoved) {
  // $TMPDIR is the test's own folder (tests/support/with-display.sh).
  const char* tmpdir = getenv("TMPDIR");
  // The cleanup acts on everything in this folder and its count is checked exactly, so the test
  // needs one that other programs do not use.
  if (!tmpdir || !*tmpdir) GTEST_SKIP() << "no test-owned TMPDIR";
  const std::string tmp = tmpdir;
  // A process id that is certainly free now: a child that has ended.
  const pid_t child = fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it copied from
  // the parent.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // The child must be reaped: until then it remains as a zombie and its id still counts as in use.
  waitpid(child, nullptr, 0);
  const std::string dead = tmp + "/pvx-" + std::to_string(child) + "-AbC123";
  // The parent of the test process is still running, so a folder with its id must stay.
  const std::string alive = tmp + "/pvx-" + std::to_string(getppid()) + "-xyz789";
  // The id is dead, but the last part has eleven characters instead of six, so the name does not
  // fit the pattern.
  const std::string other = tmp + "/pvx-" + std::to_string(child) + "-toolongname";
  const std::string file = tmp + "/pvx-" + std::to_string(child) + "-file01";
  const std::string target = tmp + "/target";
  // The link's name fits and its id is dead. It must stay, and the file behind it must not be
  // reached through it.
  const std::string link = tmp + "/pvx-" + std::to_string(child) + "-link01";
  for (const std::string& d : {dead, dead + "/sub", alive, other, target}) mkdir(d.c_str(), 0700);
  // A file in a nested folder means that the removal has to work through the whole subtree.
  write_file(dead + "/sub/big.bin", "member");
  write_file(file, "not a folder");
  write_file(target + "/keep", "kept");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // Makes this process's own folder before the cleanup, so that it is there to be wrongly removed.
  const wxString own = GetProgramTempFolder();

  // The count is of top-level folders: the dead one is 1, however much it holds.
  EXPECT_EQ(RemoveStaleProgramTempFolders(), 1);
  EXPECT_FALSE(exists(dead));
  for (const std::string& kept : {alive, other, file, link, target + "/keep"})
    EXPECT_TRUE(exists(kept)) << kept;
  EXPECT_TRUE(exists(pvx_name_to_native(own.wc_str())));
}

TEST(StdPaths, MakeFilePath) {
  // A slash or dot is added only where it is missing: "/tmp/" with "txt" and "/tmp" with ".txt"
  // both give "/tmp/a.txt". Empty parts add nothing, and a backslash is an ordinary character in a
  // name here.
  struct Case {
    const char* folder;
    const char* name;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"/tmp/", "a", "txt", "/tmp/a.txt"},
      {"/tmp", "a", ".txt", "/tmp/a.txt"},
      {"/tmp", "", "", "/tmp"},
      {"", "a", "txt", "a.txt"},
      {"/", "etc", "", "/etc"},
      {"/x", "back\\slash", "", "/x/back\\slash"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeFilePath(c.folder, c.name, c.ext), c.expected) << c.folder << "|" << c.name;
  EXPECT_EQ(MakeFilePath(wxString('d', 5000), "a", ""), "");  // refused, not cut
}

TEST(StdPaths, FolderPathsAndFileNames) {
  // The root keeps its slash, since without it the path would be empty, while "/tmp/" loses the
  // one at its end.
  EXPECT_EQ(GetFolderPath(MakeFolderFileName("/")), "/");
  EXPECT_EQ(GetFolderPath(MakeFolderFileName("/tmp/")), "/tmp");
  EXPECT_EQ(GetFolderPath(MakeFileName("/tmp/a.txt")), "/tmp/a.txt");
  EXPECT_EQ(MakeFileName("/tmp/a.txt").GetExt(), "txt");
  EXPECT_EQ(GetFolderPath(wxFileName::DirName("C:\\Temp\\", wxPATH_DOS), wxPATH_DOS), "C:\\Temp");
  // The backslash stays, because "C:" alone means the current folder of that drive.
  EXPECT_EQ(GetFolderPath(wxFileName::DirName("C:\\", wxPATH_DOS), wxPATH_DOS), "C:\\");

  TempDir t;
  mkdir(t.file("dir").c_str(), 0700);
  write_file(t.file("file.txt"), "x");
  wxArrayString paths;
  paths.Add(t.wfile("dir"));
  paths.Add(t.wfile("file.txt"));
  wxArrayFileName names;
  EXPECT_EQ(AppendFileNames(names, paths), 2u);
  ASSERT_EQ(names.GetCount(), 2u);
  // The entry for the existing folder becomes a folder name, with an empty file part; the other
  // keeps "file.txt" as its name.
  EXPECT_TRUE(names[0].GetFullName().empty());
  EXPECT_EQ(names[1].GetFullName(), "file.txt");
  wxArrayString folders;
  EXPECT_EQ(AppendFolderPaths(folders, names), 2u);
  EXPECT_EQ(folders[0], t.wfile("dir"));
  EXPECT_EQ(folders[1], t.wfile("file.txt"));
}

TEST(StdPaths, ViewerFileInfo) {
  TempDir t;
  write_file(t.file("v.bin"), std::string(1234, 'x'));
  ViewerFileInfo info;
  ASSERT_TRUE(FillViewerFileInfo(wxFileName(t.wfile("v.bin")), info));
  EXPECT_EQ(info.name, t.wfile("v.bin"));
  EXPECT_EQ(info.size.GetValue(), 1234);
  struct stat st;
  stat(t.file("v.bin").c_str(), &st);
  // The time is held in milliseconds, so it is divided by 1000 to compare with the whole seconds
  // of st_mtime.
  EXPECT_EQ((info.written / 1000).GetValue(), static_cast<int64_t>(st.st_mtime));
  ViewerFileInfo untouched;
  // The preset 7 shows that a failed call leaves the size as it was.
  untouched.size = 7;
  EXPECT_FALSE(FillViewerFileInfo(wxFileName(t.wfile("none")), untouched));
  EXPECT_EQ(untouched.size.GetValue(), 7);
}
