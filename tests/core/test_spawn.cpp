// Running files and typed commands: the command-line splitter, the scripts in
// the spawn folder (names, creation, quoting of hostile names, working
// folders), the program kinds from the desktop's application entries, and
// RunFile/RunCommandLine on a private desktop whose recorder application
// writes down the arguments it was given.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <wx/filename.h>

#include "core/spawn.h"
#include "filesystem/desktop_env.h"
#include "filesystem/sh_run.h"
#include "helpers/stdpaths.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::exists;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

// Before main: GIO reads HOME and the XDG folders once.
PVX_TEST_FIXTURE(pvx_test::DesktopEnv, g_desktop);

struct Fixture {
  Fixture() {
    // A desktop entry that asks for a terminal, and one windowed program
    // of ours for the http scheme.
    write_file(g_desktop->dir().file("data/applications/pvx-term.desktop"),
               "[Desktop Entry]\nType=Application\nName=Term\nExec=" + terminalProgram() +
                   "\nTerminal=true\n");
    write_file(terminalProgram(), "#!/bin/sh\n");
    chmod(terminalProgram().c_str(), 0700);
    write_file(g_desktop->dir().file("data/applications/pvx-web.desktop"),
               "[Desktop Entry]\nType=Application\nName=Web\nExec=" + g_desktop->recorder() +
                   " %U\nMimeType=x-scheme-handler/http;\n");
    write_file(g_desktop->dir().file("config/mimeapps.list"),
               "[Default Applications]\ntext/plain=pvx-recorder.desktop\n"
               "x-scheme-handler/http=pvx-web.desktop\n");
  }
  std::string terminalProgram() const { return g_desktop->dir().file("termprog"); }
};
PVX_TEST_FIXTURE(Fixture, g_fixture);

// A console program that writes its working folder and each argument, one
// a line, into the file "out" beside it. Its folder name is hostile.
class ConsoleProgram {
 public:
  ConsoleProgram() {
    folder_ = tmp_.file("bin dir 'q\" $HOME;x");
    mkdir(folder_.c_str(), 0700);
    program_ = folder_ + "/rec.sh";
    write_file(program_,
               "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                   tmp_.file("out") + "'\n");
    chmod(program_.c_str(), 0700);
  }
  wxString program() const { return wxString::FromUTF8(program_); }
  std::string folder() const { return folder_; }
  std::string output() const { return exists(tmp_.file("out")) ? read_file(tmp_.file("out")) : ""; }
  const TempDir& tmp() const { return tmp_; }

 private:
  TempDir tmp_;
  std::string folder_;
  std::string program_;
};

// Runs the scripts at once instead of in a terminal, with no input (so the
// final wait for Enter ends), and notes what it was given.
class SyncRunner {
 public:
  SyncRunner() {
    SetScriptRunner([this](const wxString& script, const wxString& folder) {
      ++runs;
      lastScript = script;
      lastFolder = folder;
      const wchar_t* argv[] = {L"/bin/sh", L"-c", L"exec /bin/sh \"$0\" </dev/null",
                               script.wc_str(), nullptr};
      int pid = 0;
      if (!sh_run_argv(argv, nullptr, 0, &pid)) return false;
      int status = 0;
      waitpid(pid, &status, 0);
      return WIFEXITED(status);
    });
  }
  ~SyncRunner() { SetScriptRunner(ScriptRunner()); }
  int runs = 0;
  wxString lastScript;
  wxString lastFolder;
};

TEST(SplitCommandLine, ProgramEndsAtTheFirstBlankOutsideQuotes) {
  struct Case {
    const char* text;
    const char* program;
    const char* parameters;
  } cases[] = {
      {"/usr/bin/ls -l", "/usr/bin/ls", "-l"},
      {"prog  /a b", "prog", "/a b"},
      {"\"/my dir/prog\" /x", "/my dir/prog", "/x"},
      {"\"/a/b c\"", "/a/b c", ""},
      {"/a/\"b c\"/d -x", "/a/\"b c\"/d", "-x"},
      {"ls", "ls", ""},
      {"www.example.org/a b", "www.example.org/a b", ""},
      {"http://x.org/?q=a b", "http://x.org/?q=a b", ""},
      {"FTP.example.org", "FTP.example.org", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    wxString program, parameters;
    SplitCommandLine(wxString::FromUTF8(c.text), &program, &parameters);
    EXPECT_EQ(program, wxString::FromUTF8(c.program)) << c.text;
    EXPECT_EQ(parameters, wxString::FromUTF8(c.parameters)) << c.text;
  }
}

TEST(SpawnScript, NamesCountUpPastFilesAndLinksThatExist) {
  TempDir base;
  ResetSpawnCounter();
  wxString first, second, third;
  ASSERT_TRUE(WriteSpawnScript("/bin/true", "", base.path(), wxArrayString(), &first));
  EXPECT_EQ(first, base.path() + "/spawn/00000000.sh");
  struct stat st;
  ASSERT_EQ(stat(base.file("spawn").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(first.utf8_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The first script is still there: the next takes the next number.
  ASSERT_TRUE(WriteSpawnScript("/bin/true", "", base.path(), wxArrayString(), &second));
  EXPECT_EQ(second, base.path() + "/spawn/00000001.sh");

  // A link planted at the next name is neither followed nor replaced.
  write_file(base.file("victim"), "keep");
  ASSERT_EQ(symlink(base.file("victim").c_str(), base.file("spawn/00000002.sh").c_str()), 0);
  ASSERT_TRUE(WriteSpawnScript("/bin/true", "", base.path(), wxArrayString(), &third));
  EXPECT_EQ(third, base.path() + "/spawn/00000003.sh");
  EXPECT_EQ(read_file(base.file("victim")), "keep");
}

TEST(SpawnScript, FailuresWriteNothing) {
  TempDir base;
  wxString script = "x";
  // An open quote in the parameters.
  EXPECT_FALSE(WriteSpawnScript("/bin/true", "a 'b", base.path(), wxArrayString(), &script));
  EXPECT_TRUE(script.empty());
  // No spawn base, and a spawn folder that is a link to somewhere else.
  EXPECT_FALSE(WriteSpawnScript("/bin/true", "", "", wxArrayString(), &script));
  TempDir other;
  ASSERT_EQ(symlink(other.path().c_str(), base.file("spawn").c_str()), 0);
  EXPECT_FALSE(WriteSpawnScript("/bin/true", "", base.path(), wxArrayString(), &script));
  EXPECT_FALSE(exists(other.file("00000000.sh")));
}

TEST(SpawnScript, HostileNamesReachTheProgramAsTheyAre) {
  ConsoleProgram console;
  TempDir base;
  const std::string first = console.tmp().file("work \"1\" $(id);'x'");
  const std::string second = console.tmp().file("other");
  mkdir(first.c_str(), 0700);
  mkdir(second.c_str(), 0700);
  wxArrayString folders;
  folders.Add(wxString::FromUTF8(first));
  folders.Add(wxString::FromUTF8(console.tmp().file("missing")));
  folders.Add(wxString::FromUTF8(second));
  wxString script;
  ASSERT_TRUE(WriteSpawnScript(console.program(), "'a b' \"c'd\" '$HOME;rm -f x' `id` \\$y",
                               base.path(), folders, &script));
  const wchar_t* argv[] = {L"/bin/sh", L"-c", L"exec /bin/sh \"$0\" </dev/null", script.wc_str(),
                           nullptr};
  int pid = 0;
  ASSERT_TRUE(sh_run_argv(argv, nullptr, 0, &pid));
  waitpid(pid, nullptr, 0);
  // It ends in the list's first folder; the missing one is left out.
  EXPECT_EQ(console.output(), first + "\na b\nc'd\n$HOME;rm -f x\n`id`\n$y\n");
}

TEST(ProgramKind, FromTheFileAndTheDesktopEntries) {
  ConsoleProgram console;
  write_file(console.tmp().file("doc.txt"), "text");
  EXPECT_EQ(GetProgramKind(wxString::FromUTF8(console.tmp().file("doc.txt"))), SH_EXE_OTHER);
  EXPECT_EQ(GetProgramKind(wxString::FromUTF8(console.tmp().file("none"))), SH_EXE_OTHER);
  EXPECT_EQ(GetProgramKind(wxString::FromUTF8(console.folder())), SH_EXE_OTHER);
  EXPECT_EQ(GetProgramKind(console.program()), SH_EXE_CONSOLE);
  EXPECT_EQ(GetProgramKind(wxString::FromUTF8(g_desktop->recorder())), SH_EXE_WINDOWS);
  EXPECT_EQ(GetProgramKind(wxString::FromUTF8(g_fixture->terminalProgram())), SH_EXE_CONSOLE);
}

TEST(RunFile, ConsoleProgramRunsThroughAScriptInTheWorkingFolder) {
  ConsoleProgram console;
  TempDir base;
  SyncRunner runner;
  const wxString work = wxString::FromUTF8(console.tmp().path());
  const wxString parameters = "-l 'x y' ;z";
  wxArrayString folders;
  folders.Add(wxString::FromUTF8(console.folder()));
  ASSERT_TRUE(
      RunFile(console.program(), &work, &parameters, wxString::FromUTF8(base.path()), folders));
  EXPECT_EQ(runner.runs, 1);
  EXPECT_EQ(runner.lastFolder, work);
  EXPECT_TRUE(runner.lastScript.StartsWith(wxString::FromUTF8(base.file("spawn/"))));
  EXPECT_EQ(console.output(), console.folder() + "\n-l\nx y\n;z\n");
}

TEST(RunFile, WindowedProgramsAndDocumentsStartWithoutAScript) {
  SyncRunner runner;
  TempDir base;
  const wxString parameters = "a 'b c' $x;y";
  ASSERT_TRUE(RunFile(wxString::FromUTF8(g_desktop->recorder()), nullptr, &parameters,
                      wxString::FromUTF8(base.path()), wxArrayString()));
  EXPECT_EQ(g_desktop->take_record(), "a\nb c\n$x;y\n");

  // A document opens with its application, by its path alone.
  const std::string doc = base.file("notes; $x.txt");
  write_file(doc, "text");
  ASSERT_TRUE(RunFile(wxString::FromUTF8(doc), nullptr, nullptr, wxString::FromUTF8(base.path()),
                      wxArrayString()));
  EXPECT_EQ(g_desktop->take_record(), doc + "\n");
  EXPECT_EQ(runner.runs, 0);
}

TEST(RunUserMenuFile, ProgramFolderAndParametersOfTheItem) {
  SyncRunner runner;
  TempDir base;
  ASSERT_TRUE(RunUserMenuFile(nullptr, wxString::FromUTF8(g_desktop->recorder()),
                              wxString::FromUTF8(base.path()), "-x 'y z'",
                              wxString::FromUTF8(base.path())));
  EXPECT_EQ(g_desktop->take_record(), "-x\ny z\n");
  // A console program of the menu goes through a script in the program's
  // temporary folder when no base is given.
  ConsoleProgram console;
  ASSERT_TRUE(RunUserMenuFile(nullptr, console.program(), wxString(), "a", wxString()));
  EXPECT_EQ(runner.runs, 1);
  EXPECT_TRUE(runner.lastScript.StartsWith(GetProgramTempFolder() + "/spawn/"));
  EXPECT_EQ(console.output().substr(console.output().find('\n') + 1), "a\n");
  RemoveProgramTempFolder();
}

TEST(RunCommandLine, TypedLinesRunTheProgramWithItsWords) {
  TempDir base;
  SyncRunner runner;
  // A program found in PATH by its bare name.
  TempDir bin;
  const std::string tool = bin.file("pvx-tool");
  write_file(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + bin.file("out") + "'\n");
  chmod(tool.c_str(), 0700);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
  ASSERT_TRUE(RunCommandLine("pvx-tool -l", wxString::FromUTF8(base.path()), wxArrayString()));
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(read_file(bin.file("out")), "-l\n");

  // A path with blanks, a single quote, '$' and ';' in it, shell-quoted as
  // the program inserts names into the line.
  const std::string folder = bin.file("my 'tools' $x;y");
  mkdir(folder.c_str(), 0700);
  ASSERT_EQ(rename(tool.c_str(), (folder + "/tool").c_str()), 0);
  char quoted[512];
  sh_shell_quote(wxString::FromUTF8(folder + "/tool").wc_str(), quoted, sizeof quoted);
  const wxString line = wxString::FromUTF8(std::string(quoted) + " -l \"x y\"");
  ASSERT_TRUE(RunCommandLine(line, wxString::FromUTF8(base.path()), wxArrayString()));
  EXPECT_EQ(read_file(bin.file("out")), "-l\nx y\n");
  EXPECT_EQ(runner.runs, 2);
}

// The line is read by the user's shell, in the first folder of the list (the
// active pane's), not in the folder the program was started in.
TEST(RunCommandLine, TheShellReadsTheLineInThePanesFolder) {
  TempDir base, work, other;
  SyncRunner runner;
  write_file(work.file("build.sh"), "#!/bin/sh\necho built > built.txt\n");
  chmod(work.file("build.sh").c_str(), 0700);
  write_file(work.file("a.txt"), "1");
  write_file(work.file("b.txt"), "2");
  const std::string oldShell = getenv("SHELL") ? getenv("SHELL") : "";
  setenv("SHELL", "/bin/sh", 1);
  wxArrayString folders;
  folders.Add(wxString::FromUTF8(work.path()));
  folders.Add(wxString::FromUTF8(other.path()));
  const wxString spawn = wxString::FromUTF8(base.path());
  struct Case {
    const char* line;
    const char* file;
    const char* content;
  } cases[] = {
      {"./build.sh", "built.txt", "built\n"},
      {"ls ?.txt | wc -l > count", "count", "2\n"},
      {"X=7; echo \"$X\" $((X * 6)) >> vars", "vars", "7 42\n"},
      {"cat a.txt b.txt > joined 2>/dev/null && echo ok > status", "status", "ok\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RunCommandLine(c.line, spawn, folders)) << c.line;
    EXPECT_EQ(exists(work.file(c.file)) ? read_file(work.file(c.file)) : "", c.content) << c.line;
  }
  EXPECT_EQ(runner.lastFolder, wxString::FromUTF8(work.path()));
  // A path to nothing starts nothing: the caller says so.
  const int runs = runner.runs;
  EXPECT_FALSE(RunCommandLine("./missing.sh -x", spawn, folders));
  EXPECT_EQ(runner.runs, runs);
  setenv("SHELL", oldShell.c_str(), 1);
}

TEST(RunCommandLine, WebAddressesOpenInTheBrowser) {
  SyncRunner runner;
  TempDir base;
  ASSERT_TRUE(
      RunCommandLine("www.example.org/a", wxString::FromUTF8(base.path()), wxArrayString()));
  EXPECT_EQ(g_desktop->take_record(), "http://www.example.org/a\n");
  EXPECT_EQ(runner.runs, 0);
}

}  // namespace
