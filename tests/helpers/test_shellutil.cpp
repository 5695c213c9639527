/*
 * Runs the shell helpers on a real file system and a private home, and compares their answers with
 * known paths, stat() results and the files left on disk. The Home fixture, reached through
 * g_home, holds the user's folder settings; the special folder test reads them, and the open test
 * adds its script, desktop entry and document under the same root. The removal tests each build a
 * tree in a TempDir of their own, call RemoveFolder with some flags, and check both the result and
 * what is left, since a call can succeed and still leave entries behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "helpers/shellutil.h"
#include "support/file_environment.h"

using pvx_test::exists;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// The user's folders point into a private folder before anything asks GLib
// for them (it keeps the first answer for the rest of the process).
struct Home : pvx_test::PrivateHome {
  // The settings file must lie in the private config folder before the first folder query, so it
  // is written while the fixture is being constructed.
  Home() : PrivateHome(true) {
    const std::string r = root.path();
    // $HOME in these values stands for the home folder under the root: "$HOME/Incoming" must come
    // back as root + "/home/Incoming".
    write_file(r + "/config/user-dirs.dirs",
               "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n"
               "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
  }
};
PVX_TEST_FIXTURE(Home, g_home);

// Gives back the full path of the new folder, so a caller can append names to it with a slash. The
// parent must exist already, because mkdir makes one level only.
std::string Make(const TempDir& t, const std::string& name) {
  mkdir(t.file(name).c_str(), 0700);
  return t.file(name);
}

}  // namespace

TEST(ShellUtil, SpecialFoldersAreTheUsersXdgFolders) {
  // The first three expected paths come from user-dirs.dirs, the others from the base folders
  // under the private root. The last case is an id outside the known ones, which must give an
  // empty path.
  const std::string r = g_home->root.path();
  struct Case {
    int id;
    std::string expected;
  } cases[] = {
      {SHELL_FOLDER_PERSONAL, r + "/home/Docs"},
      {SHELL_FOLDER_DOWNLOADS, r + "/home/Incoming"},
      {SHELL_FOLDER_DESKTOP, r + "/home/Desk"},
      {SHELL_FOLDER_APPDATA, r + "/config"},
      {SHELL_FOLDER_LOCAL_APPDATA, r + "/data"},
      {SHELL_FOLDER_PROGRAMS, r + "/data/applications"},
      {SHELL_FOLDER_STARTUP, r + "/config/autostart"},
      {SHELL_FOLDER_INTERNET_CACHE, r + "/cache"},
      {SHELL_FOLDER_PROFILE, r + "/home"},
      {SHELL_FOLDER_COMMON_PROGRAMS, r + "/sysdata/applications"},
      {SHELL_FOLDER_COMMON_STARTUP, r + "/sysconfig/autostart"},
      {0x7777, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSpecialFolderPath(c.id).ToStdString(), c.expected) << c.id;
}

TEST(ShellUtil, RemoveFolderFlags) {
  TempDir t;
  // Flags 0: only an empty folder goes.
  const std::string empty = Make(t, "empty");
  EXPECT_TRUE(RemoveFolder(empty, 0));
  EXPECT_FALSE(exists(empty));
  const std::string full = Make(t, "full");
  // One file is enough to make the folder non-empty, so the call with flags 0 must fail and leave
  // the file alone.
  write_file(full + "/f", "x");
  EXPECT_FALSE(RemoveFolder(full, 0));
  EXPECT_TRUE(exists(full + "/f"));

  // Flag 4 alone: files and empty subfolders go, the folder and a non-empty
  // subfolder stay.
  const std::string keep = Make(t, "keep");
  write_file(keep + "/a", "1");
  // A dot file counts as content like any other, so a listing that skips hidden names would fail
  // here.
  write_file(keep + "/.hidden", "1");
  mkdir((keep + "/sub").c_str(), 0700);
  mkdir((keep + "/deep").c_str(), 0700);
  write_file(keep + "/deep/x", "1");
  // The result is true although "deep" stays: without the recursive flag, a non-empty subfolder is
  // left out on purpose and is not a failure.
  EXPECT_TRUE(RemoveFolder(keep, REMOVE_FOLDER_CONTENTS));
  EXPECT_TRUE(exists(keep));
  EXPECT_FALSE(exists(keep + "/a"));
  EXPECT_FALSE(exists(keep + "/.hidden"));
  EXPECT_FALSE(exists(keep + "/sub"));
  EXPECT_TRUE(exists(keep + "/deep/x"));

  // Recursive with contents only: everything below goes, the folder stays.
  EXPECT_TRUE(RemoveFolder(keep, REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_CONTENTS));
  EXPECT_TRUE(exists(keep));
  EXPECT_FALSE(exists(keep + "/deep"));

  // A folder that does not exist is reported as a failure, not as already removed.
  EXPECT_FALSE(RemoveFolder(t.file("missing"), REMOVE_FOLDER_RECURSIVE));
}

TEST(ShellUtil, RecursiveRemovalNeverFollowsLinks) {
  TempDir t;
  const std::string outside = Make(t, "outside");
  write_file(outside + "/precious", "keep me");
  const std::string tree = Make(t, "tree");
  mkdir((tree + "/sub").c_str(), 0700);
  write_file(tree + "/sub/file", "x");
  // This link lies inside the tree, the next one is itself the path given to RemoveFolder. The two
  // cases are separate because the start path and the entries below it may be handled by different
  // code.
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/link").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), t.file("toplink").c_str()), 0);

  // The cast makes both list elements int, so that the loop's list has a single type.
  for (int flags : {int(REMOVE_FOLDER_RECURSIVE), REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_SHELL}) {
    EXPECT_TRUE(RemoveFolder(t.file("toplink"), flags));
    EXPECT_FALSE(exists(t.file("toplink")));
    // Each pass removes the link, so it is made again for the next pass and for the check after
    // the loop.
    ASSERT_EQ(symlink(outside.c_str(), t.file("toplink").c_str()), 0);
  }
  // Emptying a link would mean emptying the folder it points to, so with the contents flag a link
  // is refused.
  EXPECT_FALSE(RemoveFolder(t.file("toplink"), REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_CONTENTS));
  EXPECT_TRUE(RemoveFolder(tree, REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_SHELL));
  EXPECT_FALSE(exists(tree));
  // The file behind both links must have survived the calls above with its text unchanged.
  EXPECT_EQ(pvx_test::read_file(outside + "/precious"), "keep me");
}

TEST(ShellUtil, RemoveFolderReportsWhatStayed) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir t;
  const std::string tree = Make(t, "tree");
  mkdir((tree + "/locked").c_str(), 0700);
  write_file(tree + "/locked/file", "x");
  // Mode 0500 lets the folder be listed and entered but not changed, so the file in it cannot be
  // unlinked.
  chmod((tree + "/locked").c_str(), 0500);
  EXPECT_FALSE(RemoveFolder(tree, REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_CONTENTS));
  EXPECT_TRUE(exists(tree + "/locked/file"));
  // Write permission is given back so that the tree can be cleared away afterwards.
  chmod((tree + "/locked").c_str(), 0700);
}

TEST(ShellUtil, FileTimes) {
  TempDir t;
  write_file(t.file("f"), "abc");
  struct stat st;
  // The times are taken from stat() first, and the file is not read in between, so both sides must
  // agree to the second.
  ASSERT_EQ(stat(t.file("f").c_str(), &st), 0);
  FileTimes times;
  ASSERT_TRUE(GetFileTimes(t.wfile("f"), times));
  EXPECT_EQ(times.modification.GetTicks(), st.st_mtime);
  EXPECT_EQ(times.access.GetTicks(), st.st_atime);
  EXPECT_FALSE(GetFileTimes(t.wfile("none"), times));
}

TEST(ShellUtil, LibraryVersionsAndLogOff) {
  VersionInfoArray versions;
  FillLibraryVersions(versions);
  // The entries have a fixed order, so the checks below can go by index.
  ASSERT_EQ(versions.size(), 5u);
  EXPECT_EQ(versions[0].GetName(), "wxWidgets");
  EXPECT_EQ(versions[0].GetMajor(), 3);
  EXPECT_TRUE(versions[1].GetName().Lower().Contains("png"));
  EXPECT_TRUE(versions[3].GetName().Lower().Contains("zlib"));
  EXPECT_TRUE(versions[4].GetName().Lower().Contains("expat"));
  EXPECT_FALSE(LogOffSession(1));  // inhibited: nothing is asked
}

// The desktop's default application for the file's type is started with it;
// the test's own application reports the file it got through a FIFO.
TEST(ShellUtil, ShellExecuteOpenStartsTheDefaultApplication) {
  const std::string r = g_home->root.path();
  const std::string fifo = r + "/opened.fifo";
  // A FIFO lets the test wait for the started program: nothing can be read until the script writes
  // its first argument.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  write_file(r + "/opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + fifo + "'\n");
  chmod((r + "/opener.sh").c_str(), 0700);
  mkdir((r + "/data/applications").c_str(), 0700);
  write_file(r + "/data/applications/pvxtest-opener.desktop",
             "[Desktop Entry]\nType=Application\nName=Opener\nExec=" + r +
                 "/opener.sh %f\nMimeType=text/plain;application/octet-stream;\n");
  // Both types lead to the same entry, so the script is started whether the document is taken for
  // plain text or for unspecified bytes.
  write_file(r + "/config/mimeapps.list",
             "[Default Applications]\ntext/plain=pvxtest-opener.desktop\n"
             "application/octet-stream=pvxtest-opener.desktop\n");
  const std::string doc = r + "/home/notes.txt";
  write_file(doc, "plain words\n");

  // The reading end is opened first and without blocking: a blocking open would wait for a writer
  // that is not started yet. With a reader in place, the script's own open does not hang either.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(ShellExecuteOpen(wxString::FromUTF8(doc)));
  struct pollfd p = {fd, POLLIN, 0};
  // Waits up to 20 seconds, as the application starts in a process of its own.
  ASSERT_EQ(poll(&p, 1, 20000), 1) << "the opener did not report";
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  ASSERT_GT(n, 0);
  // The script prints the path without a newline, so the bytes must equal the document's path
  // exactly.
  EXPECT_EQ(std::string(buffer, n), doc);

  // An address with a scheme that no application handles, and an empty one, must both be reported
  // as not opened.
  EXPECT_FALSE(ShellExecuteOpen("pvx-no-such-scheme:thing"));
  EXPECT_FALSE(ShellExecuteOpen(""));
}
