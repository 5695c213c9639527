// Running a user-menu entry: the placeholders become whole arguments of the
// program (hostile folder and file names included, nothing reaches a shell),
// the entry's folder is the program's working folder, a user-menu file opens
// that menu instead of running, and a line that cannot run is told. The
// program is a recorder on a private desktop that writes down its working
// folder and every argument.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/log.h>

#include "core/services.h"
#include "core/usermenu.h"
#include "filesystem/desktop_env.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_path.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::exists;
using pvx_test::TempDir;
using pvx_test::write_file;

// Before main: GIO reads HOME and the XDG folders once.
PVX_TEST_FIXTURE(pvx_test::DesktopEnv, g_desktop);

// A windowed program (it has a desktop entry) that writes its working folder
// and then each argument, one a line, into the desktop's record.
struct WhereRecorder {
  WhereRecorder() {
    write_file(program(),
               "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" + g_desktop->fifo() + "'\n");
    chmod(program().c_str(), 0700);
    write_file(g_desktop->dir().file("data/applications/pvx-where.desktop"),
               "[Desktop Entry]\nType=Application\nName=Where\nExec=" + program() + " %F\n");
  }
  std::string program() const { return g_desktop->dir().file("where.sh"); }
};
PVX_TEST_FIXTURE(WhereRecorder, g_where);

std::vector<std::string> SplitWords(const wxString& line) {
  std::vector<std::string> words;
  wchar_t** split = sh_split_command_line(line.wc_str());
  for (wchar_t** w = split; w && *w; ++w) words.push_back(wxString(*w).utf8_string());
  if (split) vfs_free_string_array(&split);
  return words;
}

// Names a folder or file may have that mean something to a shell.
const char* const kHostileNames[] = {
    "plain",           "two words", "$(touch pwned)", ";rm -rf ~", "`touch pwned`",
    "it's \"quoted\"", "a|b&c>d<e", "back\\slash",    "-dash",     "*?[x]",
};

TEST(UserMenuParameters, PlaceholdersBecomeWholeWords) {
  const UserMenuContext context{"/srv/my files", "report final.txt"};
  struct Case {
    const char* parm;
    std::vector<std::string> words;
  } cases[] = {
      {"<selection>", {"/srv/my files/report final.txt"}},
      {"-d <folder> -f <selection>",
       {"-d", "/srv/my files", "-f", "/srv/my files/report final.txt"}},
      {"--in=<folder>/x", {"--in=/srv/my files/x"}},
      {"\"<selection>\"", {"/srv/my files/report final.txt"}},
      {"'a b' c", {"a b", "c"}},
      {"<folder><selection>", {"/srv/my files/srv/my files/report final.txt"}},
      {"  ", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    wxString words;
    ASSERT_TRUE(FillUserMenuParameters(c.parm, context, &words)) << c.parm;
    EXPECT_EQ(SplitWords(words), c.words) << c.parm;
  }
  // Without an item the placeholder gives no word at all.
  wxString words;
  ASSERT_TRUE(FillUserMenuParameters("-f <selection> x", UserMenuContext{"/srv", ""}, &words));
  EXPECT_EQ(SplitWords(words), (std::vector<std::string>{"-f", "x"}));
  // An open quote does not split.
  EXPECT_FALSE(FillUserMenuParameters("\"<selection>", context, &words));

  for (const char* name : kHostileNames) {
    const UserMenuContext hostile{wxString::FromUTF8(std::string("/t/") + name),
                                  wxString::FromUTF8(name)};
    ASSERT_TRUE(FillUserMenuParameters("<folder> <selection>", hostile, &words)) << name;
    EXPECT_EQ(SplitWords(words), (std::vector<std::string>{std::string("/t/") + name,
                                                           std::string("/t/") + name + "/" + name}))
        << name;
  }
}

TEST(UserMenuFile, OnlyAUserMenuNamedSoOpensAsAMenu) {
  TempDir dir;
  const std::string menu =
      "<?xml version=\"1.0\"?>\n<usermenu selection=\"0\"><menu name=\"a\"/></usermenu>\n";
  write_file(dir.file("usermenu.xml"), menu);
  write_file(dir.file("USERMENU.XML"), menu);
  write_file(dir.file("other.xml"), menu);
  mkdir(dir.file("broken").c_str(), 0700);
  write_file(dir.file("broken/usermenu.xml"), "<usermenu><menu></usermenu>");
  mkdir(dir.file("nota").c_str(), 0700);
  write_file(dir.file("nota/usermenu.xml"), "<?xml version=\"1.0\"?><list/>");
  struct Case {
    std::string path;
    bool menu;
  } cases[] = {{dir.file("usermenu.xml"), true},       {dir.file("USERMENU.XML"), true},
               {dir.file("other.xml"), false},         {dir.file("broken/usermenu.xml"), false},
               {dir.file("nota/usermenu.xml"), false}, {dir.file("missing/usermenu.xml"), false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsUserMenuFile(wxString::FromUTF8(c.path)), c.menu) << c.path;
}

TEST(RunUserMenuItem, HostileNamesReachTheProgramAsArgumentsInItsFolder) {
  for (const char* name : kHostileNames) {
    TempDir tmp;
    // The pane's folder and item, and the entry's working folder, all
    // carry the name.
    const std::string folder = tmp.file(name);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << name;
    write_file(folder + "/" + name, "x");
    const std::string work = tmp.file(std::string("work ") + name);
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0) << name;
    UserMenuItem item;
    item.name = "Show";
    item.file = wxString::FromUTF8(g_where->program());
    item.folder = wxString::FromUTF8(work);
    item.parm = "-x <selection> <folder>/sub";
    ASSERT_TRUE(RunUserMenuItem(
        nullptr, item, UserMenuContext{wxString::FromUTF8(folder), wxString::FromUTF8(name)}))
        << name;
    EXPECT_EQ(g_desktop->take_record(),
              work + "\n-x\n" + folder + "/" + name + "\n" + folder + "/sub\n")
        << name;
    // Nothing of the name ran.
    EXPECT_FALSE(exists(work + "/pwned")) << name;
    EXPECT_FALSE(exists(folder + "/pwned")) << name;
    EXPECT_FALSE(exists("pwned")) << name;
  }
}

TEST(RunUserMenuItem, EmptyFolderRunsWhereTheProgramRuns) {
  TempDir tmp;
  UserMenuItem item;
  item.file = "<folder>/where.sh";
  item.parm = "<selection>";
  // The program itself may come from the placeholders.
  ASSERT_TRUE(RunUserMenuItem(nullptr, item,
                              UserMenuContext{wxString::FromUTF8(g_desktop->dir().path()), "a b"}));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(g_desktop->take_record(), std::string(cwd) + "\n" + g_desktop->dir().path() + "/a b\n");
}

TEST(RunUserMenuItem, AUserMenuFileOpensThatMenuInsteadOfRunning) {
  TempDir tmp;
  write_file(tmp.file("usermenu.xml"),
             "<?xml version=\"1.0\"?>\n<usermenu selection=\"0\"><menu name=\"a\"/></usermenu>\n");
  struct Settings : CSettingsServices {
    int shown = 0;
    wxString file, folder, selection;
    bool fromFolder = false;
    bool ShowUserMenu(wxWindow*, const wxString& f, const UserMenuContext& c) override {
      ++shown;
      file = f;
      folder = c.folder;
      selection = c.selection;
      fromFolder = c.fromFolder;
      return true;
    }
  } settings;
  ScopedService<CSettingsServices> installed(&settings);
  UserMenuItem item;
  item.file = "<folder>/usermenu.xml";
  const wxString folder = wxString::FromUTF8(tmp.path());
  EXPECT_TRUE(RunUserMenuItem(nullptr, item, UserMenuContext{folder, "x.txt"}));
  EXPECT_EQ(settings.shown, 1);
  EXPECT_EQ(settings.file, folder + "/usermenu.xml");
  EXPECT_EQ(settings.folder, folder);
  EXPECT_EQ(settings.selection, "x.txt");
  EXPECT_FALSE(settings.fromFolder);
  // A menu that a folder's own menu opens is no more the user's own: its
  // entries ask before they run as well.
  UserMenuContext foreign{folder, "x.txt"};
  foreign.fromFolder = true;
  EXPECT_TRUE(RunUserMenuItem(nullptr, item, foreign));
  EXPECT_EQ(settings.shown, 2);
  EXPECT_TRUE(settings.fromFolder);
}

TEST(RunUserMenuItem, ALineThatCannotRunIsToldAndRunsNothing) {
  pvx_test::ModalAnswer boxes(wxID_OK);
  wxLogNull quiet;  // the box's own resource is not loaded here
  UserMenuItem item;
  item.file = wxString::FromUTF8(g_where->program());
  item.parm = "\"<selection>";
  EXPECT_FALSE(RunUserMenuItem(nullptr, item, UserMenuContext{"/srv", "a"}));
  EXPECT_EQ(boxes.count, 1);
  // A file left empty has nothing to run.
  item.file.clear();
  item.parm.clear();
  EXPECT_FALSE(RunUserMenuItem(nullptr, item, UserMenuContext()));
  EXPECT_EQ(boxes.count, 2);
}

}  // namespace
