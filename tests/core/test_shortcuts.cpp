// Shortcuts as desktop entries on a private desktop: what is written is what
// the desktop starts (checked by launching the entry through GIO and
// recording the arguments), reading back, link names, symbolic links, and the
// start-up entry in the XDG autostart folder with the settings' choices.
#include <gtest/gtest.h>

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <wx/dir.h>
#include <wx/filename.h>

#include "core/shortcuts.h"
#include "filesystem/desktop_env.h"
#include "helpers/modal_answer.h"
#include "helpers/stdpaths.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::exists;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

PVX_TEST_FIXTURE(pvx_test::DesktopEnv, g_desktop);

wxString W(const std::string& text) { return wxString::FromUTF8(text); }

TEST(Shortcuts, TheDesktopStartsTheProgramWithExactlyTheArguments) {
  TempDir dir;
  const wxString arguments = "--tray 'a b\" $x' 100% \\`id\\`";
  const wxString folder = W(dir.path());
  ASSERT_TRUE(CreateShortcut(W(g_desktop->recorder()), W(dir.file("rec")), nullptr, &arguments,
                             &folder, SHOW_MIN_NO_ACTIVE));
  const std::string file = dir.file("rec.desktop");
  ASSERT_TRUE(exists(file));
  GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(file.c_str());
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(g_app_info_launch(G_APP_INFO(app), nullptr, nullptr, nullptr));
  g_object_unref(app);
  EXPECT_EQ(g_desktop->take_record(), "--tray\na b\" $x\n100%\n`id`\n");

  wxString target, readArguments, readFolder;
  int show = 0;
  ASSERT_TRUE(ReadShortcut(W(file), &target, &readArguments, &readFolder, &show));
  EXPECT_EQ(target, W(g_desktop->recorder()));
  EXPECT_EQ(readArguments, "--tray 'a b\" $x' 100% '`id`'");
  EXPECT_EQ(readFolder, folder);
  EXPECT_EQ(show, SHOW_MIN_NO_ACTIVE);
}

TEST(Shortcuts, NamesFoldersDocumentsAndLinks) {
  TempDir dir;
  // A bare name goes to the desktop folder; the working folder defaults to
  // the target's folder.
  ASSERT_TRUE(wxFileName::Mkdir(W(g_desktop->dir().file("Desktop")), 0700, wxPATH_MKDIR_FULL));
  ASSERT_TRUE(CreateShortcut(W(g_desktop->recorder()), "Tool", nullptr, nullptr, nullptr, -1));
  const std::string onDesktop = g_desktop->dir().file("Desktop/Tool.desktop");
  ASSERT_TRUE(exists(onDesktop));
  ShortcutInfo link;
  ASSERT_TRUE(LoadShortcut(W(onDesktop), link));
  EXPECT_EQ(link.workingFolder, W(g_desktop->dir().path()));
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(link.showCommand, -1);

  // A document or folder target gives an entry that opens it.
  mkdir(dir.file("a folder").c_str(), 0700);
  const wxString description = "My folder";
  ASSERT_TRUE(CreateShortcut(W(dir.file("a folder")), W(dir.file("f.desktop")), &description,
                             nullptr, nullptr, SHOW_NORMAL));
  ASSERT_TRUE(LoadShortcut(W(dir.file("f.desktop")), link));
  EXPECT_EQ(link.target, W(dir.file("a folder")));
  EXPECT_EQ(link.description, description);
  EXPECT_EQ(link.showCommand, SHOW_NORMAL);

  // Creating again replaces the entry.
  ASSERT_TRUE(CreateShortcut(W(g_desktop->recorder()), W(dir.file("f.desktop")), nullptr, nullptr,
                             nullptr, SHOW_MAXIMIZED));
  ASSERT_TRUE(LoadShortcut(W(dir.file("f.desktop")), link));
  EXPECT_EQ(link.target, W(g_desktop->recorder()));

  // A symbolic link reads as a shortcut to its target.
  ASSERT_EQ(symlink(dir.file("a folder").c_str(), dir.file("ln").c_str()), 0);
  ASSERT_TRUE(LoadShortcut(W(dir.file("ln")), link));
  EXPECT_EQ(link.target, W(dir.file("a folder")));

  // Not shortcuts: a missing file, a plain text file, an open quote in the
  // arguments (nothing written).
  write_file(dir.file("plain.txt"), "text");
  EXPECT_FALSE(LoadShortcut(W(dir.file("missing.desktop")), link));
  EXPECT_FALSE(LoadShortcut(W(dir.file("plain.txt")), link));
  const wxString open = "'a";
  EXPECT_FALSE(
      CreateShortcut(W(g_desktop->recorder()), W(dir.file("bad")), nullptr, &open, nullptr, -1));
  EXPECT_FALSE(exists(dir.file("bad.desktop")));

  EXPECT_EQ(GetPathFromItemIdList("file:///tmp/a%20b"), "/tmp/a b");
  EXPECT_EQ(GetPathFromItemIdList("/x/y"), "/x/y");
  EXPECT_EQ(GetPathFromItemIdList("http://example.org/"), "");
}

std::string Autostart() { return g_desktop->dir().file("config/autostart"); }

size_t AutostartFiles() {
  wxArrayString files;
  return wxDir::GetAllFiles(W(Autostart()), &files, wxEmptyString, wxDIR_FILES);
}

TEST(StartupShortcut, ChoicesOfTheSettings) {
  const wxString executable = GetStandardFolder(STD_FOLDER_EXECUTABLE, false).GetFullPath();
  pvx_test::ModalAnswer answer(wxID_OK);
  // "None" with no entry: success, no message.
  ASSERT_TRUE(ApplyStartupChoice(0, nullptr));
  EXPECT_EQ(answer.count, 0);

  wxString path;
  ASSERT_TRUE(CreateStartupShortcut(true, SHOW_MIN_NO_ACTIVE, &path));
  EXPECT_EQ(path, W(Autostart() + "/plenavox.desktop"));
  ASSERT_TRUE(ApplyStartupChoice(1, nullptr));  // made again: still one file
  EXPECT_EQ(AutostartFiles(), 1u);
  ShortcutInfo link;
  ASSERT_TRUE(LoadShortcut(path, link));
  EXPECT_EQ(link.target, executable);
  EXPECT_EQ(link.arguments, "--tray");
  EXPECT_EQ(link.showCommand, SHOW_MIN_NO_ACTIVE);
  EXPECT_EQ(link.workingFolder, wxFileName(executable).GetPath());

  // The desktop starts the entry by its command line alone: the window state
  // is in it, where the start-up reads it.
  struct Case {
    int choice;
    int show;
    const char* arguments;
  } cases[] = {{2, SHOW_MIN_NO_ACTIVE, "--show=7"},
               {4, SHOW_MAXIMIZED, "--show=3"},
               {3, SHOW_NORMAL, ""},
               {9, SHOW_NORMAL, ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ApplyStartupChoice(c.choice, nullptr));
    ASSERT_TRUE(LoadShortcut(path, link));
    EXPECT_EQ(link.arguments, c.arguments) << c.choice;
    EXPECT_EQ(link.showCommand, c.show) << c.choice;
  }
  EXPECT_EQ(answer.count, 0);

  ASSERT_TRUE(ApplyStartupChoice(0, nullptr));
  EXPECT_FALSE(exists(Autostart() + "/plenavox.desktop"));
  ASSERT_TRUE(RemoveStartupShortcut(&path));

  // An autostart "folder" that is a file: creating fails with message 319.
  ASSERT_EQ(rmdir(Autostart().c_str()), 0);
  write_file(Autostart(), "");
  EXPECT_FALSE(ApplyStartupChoice(1, nullptr));
  EXPECT_EQ(answer.count, 1);
  EXPECT_TRUE(answer.lastMessage.Contains(path)) << answer.lastMessage;
  unlink(Autostart().c_str());
}

}  // namespace
