// Starting programs without a shell, launching through the desktop's
// applications, the prompt script and the prompt's words.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "filesystem/desktop_env.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_path.h"
#include "platform/pe_fixture.h"
#include "support/file_environment.h"

namespace {

// Starts programs by argument vector, typed command line, document, desktop application and
// written script, and compares what arrived with what was given. The shared environment supplies a
// recorder program, and take_record() returns the arguments it received, one on each line. The
// recorder blocks until its record is taken, so a start must be paired with a take, and a call
// that waits for the program needs a second thread to do the taking. The remaining tests cover
// prompt words and the recognition of file headers.
PVX_TEST_FIXTURE(pvx_test::DesktopEnv, g_env);

// Turns each byte into one wide character, which is right for ASCII only; a UTF-8 sequence would
// come out as several wrong characters.
std::wstring w(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string run(const std::string& command) { return pvx_test::command_output(command); }

}  // namespace

TEST(ShRun, ArgumentVectorsReachTheProgramUnchanged) {
  std::wstring recorder = w(g_env->recorder());
  // The null pointer ends the vector. The first element names the program and does not appear in
  // the record.
  const wchar_t* argv[] = {recorder.c_str(), L"a b", L"$(touch pwned)", L"x;y", L"'q'", nullptr};
  int pid = 0;
  ASSERT_TRUE(sh_run_argv(argv, w(g_env->dir().path()).c_str(), 0, &pid));
  // The record is taken before waitpid: the recorder doesn't end until then, so waiting first
  // would hang.
  std::string record = g_env->take_record();
  int status = 0;
  EXPECT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_EQ("a b\n$(touch pwned)\nx;y\n'q'\n", record);
  // The program ran in this folder, so a shell that expanded $(touch pwned) would have left the
  // file here.
  EXPECT_FALSE(pvx_test::exists(g_env->dir().file("pwned")));

  // A program that can't be started must be reported by the call itself, both for a full path and
  // for a name looked up in PATH.
  const wchar_t* missing[] = {L"/nonexistent/program", nullptr};
  EXPECT_FALSE(sh_run_argv(missing, nullptr, 0, nullptr));
  const wchar_t* not_in_path[] = {L"pvx-no-such-program", nullptr};
  EXPECT_FALSE(sh_run_argv(not_in_path, nullptr, 0, nullptr));
}

TEST(ShRun, TypedCommandLinesAreSplitNeverInterpreted) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> words;
  } cases[] = {
      {L"/usr/bin/ls -l", {L"/usr/bin/ls", L"-l"}},
      {L"prog 'a b' \"c d\" e\\ f", {L"prog", L"a b", L"c d", L"e f"}},
      {L"prog $(x) `y` ; z", {L"prog", L"$(x)", L"`y`", L";", L"z"}},
  };
  for (const Case& c : cases) {
    // The caller owns the returned array, which ends with a null pointer, and releases it with
    // vfs_free_string_array.
    wchar_t** words = sh_split_command_line(c.line);
    ASSERT_NE(nullptr, words) << c.line;
    size_t n = 0;
    for (; words[n]; ++n) EXPECT_EQ(c.words[n], words[n]);
    EXPECT_EQ(c.words.size(), n);
    vfs_free_string_array(&words);
  }
  // An unclosed quote gives null, not a partial list of words.
  EXPECT_EQ(nullptr, sh_split_command_line(L"prog 'open"));

  std::wstring line = w(g_env->recorder()) + L" -l 'a b' ; touch pwned";
  ASSERT_TRUE(sh_run_command_line(line.c_str(), nullptr, SH_RUN_HIDDEN));
  // The semicolon starts no second command: it and the words after it reach the recorder as plain
  // arguments.
  EXPECT_EQ("-l\na b\n;\ntouch\npwned\n", g_env->take_record());
  EXPECT_FALSE(pvx_test::exists("pwned"));

  // A program with typed parameters, and a document that opens with its
  // default application (the recorder stands for plain text).
  ASSERT_TRUE(sh_run_program(nullptr, w(g_env->recorder()).c_str(), L"-x \"y z\"", nullptr, 0));
  EXPECT_EQ("-x\ny z\n", g_env->take_record());
  // The quote, the blank and the dollar sign would each change the name if a shell saw it on the
  // way.
  std::string doc = g_env->dir().file("note's $x.txt");
  pvx_test::write_file(doc, "hello\n");
  ASSERT_TRUE(sh_run_program(nullptr, w(doc).c_str(), nullptr, nullptr, 0));
  EXPECT_EQ(doc + "\n", g_env->take_record());
}

TEST(ShRun, DesktopApplications) {
  std::string doc = g_env->dir().file("a b.txt");
  pvx_test::write_file(doc, "text\n");
  ASSERT_TRUE(sh_open_default(w(doc).c_str(), nullptr));
  EXPECT_EQ(doc + "\n", g_env->take_record());
  ASSERT_TRUE(sh_open_with_app(L"pvx-recorder.desktop", w(doc).c_str(), nullptr));
  EXPECT_EQ(doc + "\n", g_env->take_record());
  EXPECT_FALSE(sh_open_with_app(L"pvx-none.desktop", w(doc).c_str(), nullptr));

  wchar_t** apps = sh_list_apps_for_file(w(doc).c_str());
  ASSERT_NE(nullptr, apps);
  ASSERT_NE(nullptr, apps[0]);
  // The recorder is the default for this type and has to come first in the list.
  EXPECT_STREQ(L"pvx-recorder.desktop", apps[0]);
  vfs_free_string_array(&apps);

  // The same default as the desktop's own tool reports.
  EXPECT_EQ("pvx-recorder.desktop\n", run("xdg-mime query default text/plain 2>/dev/null"));
  wchar_t command[4096];
  ASSERT_TRUE(sh_get_shell_command(L"text/plain", command, 4096));
  EXPECT_EQ(w(g_env->recorder()), command);
  EXPECT_FALSE(sh_get_shell_command(L"application/x-pvx-nothing", command, 4096));

  wchar_t display[256], type[256];
  ASSERT_TRUE(sh_get_display_and_type_name(w(doc).c_str(), display, 256, type, 256));
  EXPECT_STREQ(L"a b.txt", display);
  // The wording of the type name isn't fixed here, so the test only asks that there is one.
  EXPECT_NE(L'\0', type[0]);
}

TEST(ShRun, PromptScriptQuotesEveryName) {
  const pvx_test::TempDir& dir = g_env->dir();
  // Holds a quote, a command substitution, backquotes and a semicolon; the script has to change
  // into this folder without acting on them.
  std::string odd = dir.file("it's $(touch pwned) `x`;");
  ASSERT_EQ(0, mkdir(odd.c_str(), 0700));
  std::string script = dir.file("cmd.sh");
  std::wstring folder = w(odd);
  // An empty folder entry is accepted and does not stop the script.
  const wchar_t* folders[] = {L"", folder.c_str()};
  const wchar_t* args[] = {L"a b", L"$HOME", L"it's"};
  ASSERT_TRUE(
      sh_write_batch_file(w(script).c_str(), w(g_env->recorder()).c_str(), args, 3, folders, 2));
  struct stat st;
  ASSERT_EQ(0, stat(script.c_str(), &st));
  // Owner only, and executable; the mask removes the file type bits from st_mode.
  EXPECT_EQ(0700u, st.st_mode & 0777);
  // The recorder blocks until its record is taken: take it alongside.
  std::string record;
  std::thread reader([&record] { record = g_env->take_record(); });
  // With /dev/null as input, the script's wait for Enter meets end of file at once and the test
  // does not hang.
  std::string output = run("sh '" + script + "' < /dev/null");
  reader.join();
  EXPECT_EQ("a b\n$HOME\nit's\n", record);
  EXPECT_FALSE(pvx_test::exists(dir.file("pwned")));
  EXPECT_NE(std::string::npos, output.find("Press Enter"));

  // The last folder, where the program runs, missing stops the script
  // before the program runs; an earlier one missing (the other pane's
  // folder, removed meanwhile) does not.
  const wchar_t* gone[] = {L"/nonexistent/folder"};
  ASSERT_TRUE(sh_write_batch_file(w(script).c_str(), L"/bin/echo", nullptr, 0, gone, 1));
  EXPECT_EQ("", run("sh '" + script + "' < /dev/null 2>/dev/null"));
  const wchar_t* pwd_args[] = {L"-c", L"pwd"};
  const wchar_t* first_gone[] = {L"/nonexistent/folder", folder.c_str()};
  ASSERT_TRUE(sh_write_batch_file(w(script).c_str(), L"/bin/sh", pwd_args, 2, first_gone, 2));
  // Only the start is compared, because the script can print more after the program's own output.
  EXPECT_EQ(odd + "\n",
            run("sh '" + script + "' < /dev/null 2>/dev/null").substr(0, odd.size() + 1));

  char quoted[64];
  // A single quote can't stand inside single quotes, so the text is closed, an escaped quote added
  // and the text opened again: it's becomes 'it'\''s'.
  sh_shell_quote(L"it's", quoted, sizeof quoted);
  EXPECT_STREQ("'it'\\''s'", quoted);
}

TEST(ShRun, PromptWords) {
  struct Case {
    // The command word may end without a blank before a dot or a slash, so "cd.." gives "..", but
    // "cdx" is no command. Case is ignored, and blanks and quotes around the rest are removed.
    const wchar_t* line;
    int word;
    const wchar_t* rest;
  } cases[] = {
      {L"cd \"/tmp/my folder\"", SH_WORD_CHDIR, L"/tmp/my folder"},
      {L"cd..", SH_WORD_CHDIR, L".."},
      {L"CD/usr", SH_WORD_CHDIR, L"/usr"},
      {L"chdir   x  ", SH_WORD_CHDIR, L"x"},
      {L"md new", SH_WORD_MKDIR, L"new"},
      {L"mkdir", SH_WORD_MKDIR, L""},
      {L"label x", SH_WORD_LABEL, L"x"},
      {L"clrscr", SH_WORD_CLRSCR, L""},
      {L"Exit", SH_WORD_EXIT, L""},
      {L"ls -l", SH_WORD_NONE, L"ls -l"},
      {L"cdx", SH_WORD_NONE, L"cdx"},
  };
  for (const Case& c : cases) {
    wchar_t line[64];
    // The parser writes the rest of the line back into the same buffer, so the literal is copied
    // to a writable one. For SH_WORD_NONE the line stays as typed.
    wcscpy(line, c.line);
    EXPECT_EQ(c.word, sh_parse_prompt_command(line, 64)) << c.line;
    EXPECT_STREQ(c.rest, line);
  }
  EXPECT_TRUE(sh_is_quoted(L"\"a\""));
  EXPECT_FALSE(sh_is_quoted(L"\"a"));
  EXPECT_FALSE(sh_is_quoted(L""));
}

TEST(ShRun, ExecutableKindsAndHeaders) {
  using pvx_test::PeFixture;
  struct Case {
    PeFixture::Kind kind;
    bool console;
    int type;
  } cases[] = {{PeFixture::MZ, false, SH_EXE_MSDOS},
               {PeFixture::NE, false, SH_EXE_WIN16},
               {PeFixture::PE32, true, SH_EXE_CONSOLE},
               {PeFixture::PE64, false, SH_EXE_WINDOWS}};
  for (const Case& c : cases) {
    PeFixture f;
    f.kind = c.kind;
    f.console = c.console;
    std::string path = g_env->dir().file("x.exe");
    pvx_test::write_file(path, pvx_test::make_executable(f));
    EXPECT_EQ(c.type, sh_get_exe_type(w(path).c_str()));
  }
  EXPECT_EQ(SH_EXE_OTHER, sh_get_exe_type(L"/bin/sh"));

  // A metafile header in little-endian words: type 1, a header size of 9 words (18 bytes) and
  // version 0x0300. Setting byte 5 to 2 makes the version 0x0200, which is refused.
  unsigned char wmf[18] = {1, 0, 9, 0, 0, 3};
  EXPECT_TRUE(sh_is_metafile_header(wmf, sizeof wmf));
  wmf[5] = 2;
  EXPECT_FALSE(sh_is_metafile_header(wmf, sizeof wmf));
  unsigned char emf[88] = {1};
  // The signature " EMF" at offset 40.
  emf[40] = 0x20, emf[41] = 0x45, emf[42] = 0x4D, emf[43] = 0x46;
  // The version is a little-endian field at offset 44, so a 1 in byte 46 stands for 0x10000.
  emf[46] = 1;  // version 0x10000
  EXPECT_TRUE(sh_is_emf_header(emf, sizeof emf));
  emf[46] = 0;
  EXPECT_FALSE(sh_is_emf_header(emf, sizeof emf));

  EXPECT_NE(nullptr, sh_load_module("libc.so.6"));
  EXPECT_EQ(nullptr, sh_load_module("libpvx-none.so"));
  EXPECT_EQ(geteuid() == 0, sh_is_process_elevated());
}
