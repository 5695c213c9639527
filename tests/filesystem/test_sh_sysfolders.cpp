// Special folders from the XDG settings, program search, well-known tools,
// version strings and executable headers of generated executables.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "filesystem/desktop_env.h"
#include "filesystem/sh_sysfolders.h"
#include "platform/pe_fixture.h"
#include "support/file_environment.h"

namespace {

// Checks the lookup of folders, programs and tools against a desktop set up in a temporary folder,
// then the version strings and header values of executables generated on the spot. Env adds a
// user-dirs.dirs file with unusual names for two folders, so a result such as Dl shows that the
// file was really read. PATH and the current folder belong to the whole process, so the test that
// changes them restores PATH and moves to / before it ends.
struct Env : pvx_test::DesktopEnv {
  Env() {
    write_file(dir().path() + "/config/user-dirs.dirs",
               "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  }
  static void write_file(const std::string& path, const std::string& text) {
    pvx_test::write_file(path, text);
  }
};
PVX_TEST_FIXTURE(Env, g_env);

std::wstring w(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring folder(int index) {
  wchar_t out[4096] = L"unchanged";
  return sh_get_special_folder_path(index, out, 4096) ? std::wstring(out) : L"<none>";
}

}  // namespace

TEST(ShSysFolders, SpecialFolders) {
  std::string home = g_env->dir().path();
  EXPECT_EQ(w(home + "/Dl"), folder(SH_FOLDER_DOWNLOADS));
  EXPECT_EQ(w(home + "/Docs"), folder(SH_FOLDER_DOCUMENTS));
  EXPECT_EQ(w(home), folder(SH_FOLDER_PROFILE));
  EXPECT_EQ(w(home + "/config/autostart"), folder(SH_FOLDER_STARTUP));
  EXPECT_EQ(w(home + "/data/applications"), folder(SH_FOLDER_START_MENU));
  // Programs added to the system live each in a folder under /opt, never among
  // the system's own in /usr/bin (a self-extractor offers this folder).
  EXPECT_EQ(L"/opt", folder(SH_FOLDER_PROGRAM_FILES));
  for (int none : {SH_FOLDER_WINDOWS, SH_FOLDER_SYSTEM, SH_FOLDER_CD_BURNING,
                   SH_FOLDER_QUICK_LAUNCH, SH_FOLDER_COMMON_DESKTOP})
    EXPECT_EQ(L"<none>", folder(none)) << none;
  EXPECT_EQ(L"", folder(18));  // past the table: true, nothing written
  std::wstring exe = folder(SH_FOLDER_EXECUTABLE);
  // The folder of the running test program, which is expected to lie below tests/filesystem.
  EXPECT_NE(std::wstring::npos, exe.find(L"tests/filesystem"));
  wchar_t temp[4096];
  ASSERT_TRUE(sh_get_special_folder(SH_FOLDER_TEMP, temp, 4096));
  // The temporary folder must equal its own resolved path, so it has to exist and hold no symbolic
  // link or trailing slash. An empty answer is resolved as "/" and then fails the comparison, as
  // does a null result, which becomes "".
  char* real = realpath(temp[0] ? std::string(temp, temp + wcslen(temp)).c_str() : "/", nullptr);
  EXPECT_EQ(std::string(temp, temp + wcslen(temp)), real ? real : "");
  std::free(real);
}

TEST(ShSysFolders, ProgramSearchNeverUsesTheCurrentFolder) {
  const pvx_test::TempDir& dir = g_env->dir();
  std::string bin = dir.file("bin");
  mkdir(bin.c_str(), 0700);
  pvx_test::write_file(bin + "/tool", "#!/bin/sh\n");
  chmod((bin + "/tool").c_str(), 0700);
  pvx_test::write_file(bin + "/plain", "not executable");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (".:" + bin).c_str(), 1);
  wchar_t out[4096] = L"unchanged";
  EXPECT_TRUE(sh_find_program(L"tool", out, 4096));
  EXPECT_EQ(w(bin + "/tool"), out);
  // The file lies in a searched folder but has no execute permission.
  EXPECT_FALSE(sh_find_program(L"plain", out, 4096));
  wcscpy(out, L"unchanged");
  // A full path is only confirmed: the call returns true and leaves the buffer as it was, so a
  // caller must go on using its own path.
  EXPECT_TRUE(sh_find_program(w(bin + "/tool").c_str(), out, 4096));
  EXPECT_STREQ(L"unchanged", out);
  // "." in PATH is not searched, even when the tool lies there.
  ASSERT_EQ(0, chdir(bin.c_str()));
  setenv("PATH", ".", 1);
  EXPECT_FALSE(sh_find_program(L"tool", out, 4096));
  ASSERT_EQ(0, chdir("/"));
  setenv("PATH", old_path.c_str(), 1);
}

TEST(ShSysFolders, WellKnownTools) {
  wchar_t out[4096];
  EXPECT_TRUE(sh_get_well_known_tool(SH_TOOL_TASK_MANAGER, out, 4096));
  // Which task manager is found depends on the system, so only a non-empty answer is asked for.
  EXPECT_NE(L'\0', out[0]);
  ASSERT_TRUE(sh_get_well_known_tool(SH_TOOL_NOTEPAD, out, 4096));
  // The text editor is the default application for plain text, here the recorder.
  EXPECT_EQ(w(g_env->recorder()), out);
  ASSERT_TRUE(sh_get_default_program(0, out, 4096));
  EXPECT_EQ(w(g_env->recorder()), out);
  ASSERT_TRUE(sh_get_default_tool(1, out, 4096));
  EXPECT_EQ(w(g_env->recorder()), out);
  EXPECT_FALSE(sh_get_well_known_tool(SH_TOOL_REGEDIT, out, 4096));
  EXPECT_FALSE(sh_get_well_known_tool(SH_TOOL_OV, out, 4096));
  EXPECT_FALSE(sh_get_default_program(6, out, 4096));
  EXPECT_FALSE(sh_get_default_tool(5, out, 4096));

  std::string record;
  // Reading starts before the tool does, so the recorder can finish even if the call waits for it.
  std::thread reader([&record] { record = g_env->take_record(); });
  EXPECT_TRUE(sh_run_well_known_tool(nullptr, SH_TOOL_NOTEPAD, L"'a b' c", nullptr));
  reader.join();
  EXPECT_EQ("a b\nc\n", record);

  wchar_t** env = nullptr;
  sh_load_system_entry_points();
  // The caller gets a pointer to a copy that it does not free itself. sh_free_environment takes no
  // argument and releases it; afterwards this call gives null and env must not be used.
  env = sh_get_environment_copy();
  ASSERT_NE(nullptr, env);
  bool home = false;
  // The array ends with a null pointer, and each entry has the form NAME=value.
  for (wchar_t** e = env; *e; ++e) home = home || wcsncmp(*e, L"HOME=", 5) == 0;
  EXPECT_TRUE(home);
  sh_free_environment();
  EXPECT_EQ(nullptr, sh_get_environment_copy());
}

TEST(ShSysFolders, VersionStringsAndExeInfo) {
  using pvx_test::PeFixture;
  struct Case {
    // Commas with blanks become dots, leading blanks go, and the text ends after the number:
    // "1.2.3 (build 7)" gives "1.2.3".
    std::u16string file_version;
    uint16_t code_page;
    bool translation;
    // Null means that no version may be found.
    const wchar_t* expected;
  } cases[] = {
      {u"5, 1, 2600, 0", 0x04B0, true, L"5.1.2600.0"},
      {u"1.2.3 (build 7)", 0x04B0, true, L"1.2.3"},
      {u"  2.0", 0x04E4, false, L"2.0"},  // no translation table: 0409/04E4
      {u"3.1", 0x04B0, false, L"3.1"},    // then 0409/04B0
      {u"4.0", 0x0000, false, nullptr},   // a table no rule reaches
  };
  for (const Case& c : cases) {
    PeFixture f;
    f.code_page = c.code_page;
    f.with_translation = c.translation;
    // The leading blank in the company name checks that other strings are trimmed too.
    f.strings = {{u"FileVersion", c.file_version}, {u"CompanyName", u" Orvisk"}};
    std::string path = g_env->dir().file("v.exe");
    pvx_test::write_file(path, pvx_test::make_executable(f));
    wchar_t out[64];
    bool found = sh_get_file_version(w(path).c_str(), out, 64);
    EXPECT_EQ(c.expected != nullptr, found);
    if (c.expected) {
      EXPECT_STREQ(c.expected, out);
      ASSERT_TRUE(sh_get_version_string(w(path).c_str(), L"CompanyName", out, 64));
      EXPECT_STREQ(L"Orvisk", out);
    }
  }

  PeFixture f;
  // Seconds since 1970, as the header stores them, so the value comes back without conversion.
  f.link_time = 1600000000;
  std::string path = g_env->dir().file("i.exe");
  pvx_test::write_file(path, pvx_test::make_executable(f));
  int64_t link = 0, size = 0;
  uint32_t image = 0;
  vfs_time created = 0;
  ASSERT_TRUE(sh_get_exe_info(w(path).c_str(), &link, &created, &image, &size));
  EXPECT_EQ(1600000000, link);
  EXPECT_EQ(0x3000u, image);
  EXPECT_EQ(static_cast<int64_t>(pvx_test::read_file(path).size()), size);
  f.kind = PeFixture::NE;
  pvx_test::write_file(path, pvx_test::make_executable(f));
  // Null is accepted for results the caller doesn't want. The older NE header has neither a link
  // time nor an image size, so these come back as -1 and 0 while the call still succeeds.
  ASSERT_TRUE(sh_get_exe_info(w(path).c_str(), &link, nullptr, &image, nullptr));
  EXPECT_EQ(-1, link);
  EXPECT_EQ(0u, image);
  // An existing file that is no such executable fails just like a missing one.
  EXPECT_FALSE(sh_get_exe_info(L"/bin/sh", &link, nullptr, nullptr, nullptr));
  EXPECT_FALSE(sh_get_exe_info(L"/nonexistent", nullptr, nullptr, nullptr, nullptr));
}
