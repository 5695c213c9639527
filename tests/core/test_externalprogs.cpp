// The launchers on a private desktop whose recorder application writes down
// its arguments: tool templates with hostile file names, programs and
// documents, the open-with chooser, the file operations, the settings export
// and the requests of the stop actions (never sent to a real login manager).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/filename.h>

#include "core/coreutils.h"
#include "core/configstore.h"
#include "core/externalprogs.h"
#include "core/options.h"
#include "filesystem/desktop_env.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_path.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"

// Runs each launch function for real and compares what came out of it. A call such as RunProgram
// starts the desktop fixture's recorder, and take_record then gives back the received arguments,
// one per line. Text building is checked without a start: Words splits a filled template again
// with sh_split_command_line. ModalAnswer answers the dialogs and counts them, so a test can tell
// a silent failure from a reported one. Stop actions end in a sender function that the test
// installs and has to replace before it returns.
PVX_WX_TEST_APP();

namespace {

using pvx_test::exists;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

PVX_TEST_FIXTURE(pvx_test::DesktopEnv, g_desktop);

// Splits a command line with the library's own splitter and copies the words, so that the C array
// can be freed here. A null array gives an empty vector, so a case that expects words then fails
// in the comparison instead of crashing.
std::vector<std::wstring> Words(const wxString& text) {
  std::vector<std::wstring> out;
  wchar_t** words = sh_split_command_line(text.wc_str());
  for (wchar_t** w = words; w && *w; ++w) out.push_back(*w);
  if (words) vfs_free_string_array(&words);
  return out;
}

TEST(FillToolParameters, EachFileBecomesExactlyOneWord) {
  const wxString plain = "a.txt";
  // Mixes a blank, both kinds of quotes, a command substitution, a semicolon, backquotes and a
  // backslash, so one name covers splitting, quoting and expansion.
  const wxString hostile = "it's a \"x\" $(id);`y` \\z";
  // Closes first a double and then a single quote, each followed by an option. If the template's
  // quote stayed open around the inserted name, --evil or --worse would come out as a word of its
  // own.
  const wxString crafted = "x\" --evil \"' --worse '";
  struct Case {
    const char* pattern;
    const wxString* first;
    // Null means that there is no second file. %2 then disappears without leaving an empty word:
    // "%1 %2" with a.txt gives one word, not two.
    const wxString* second;
    std::vector<std::wstring> words;
  } cases[] = {
      {"%1 %2", &plain, nullptr, {L"a.txt"}},
      {"-x", &plain, &plain, {L"-x"}},
      {"%1 -o %1", &hostile, nullptr, {hostile.ToStdWstring(), L"-o", hostile.ToStdWstring()}},
      {"\"%1\" /convert=%2", &plain, &hostile, {L"a.txt", L"/convert=" + hostile.ToStdWstring()}},
      {"-P %1", &hostile, nullptr, {L"-P", hostile.ToStdWstring()}},
      // A placeholder inside a longer quoted word, or in single quotes: a
      // name that closes the template's quote adds no word.
      {"\"--in=%1\" -v", &crafted, nullptr, {L"--in=" + crafted.ToStdWstring(), L"-v"}},
      {"'%1' '--out=%2'",
       &crafted,
       &hostile,
       {crafted.ToStdWstring(), L"--out=" + hostile.ToStdWstring()}},
      {"--pair=%1,%2", &plain, &crafted, {L"--pair=a.txt," + crafted.ToStdWstring()}},
  };
  // Comparing words rather than the filled text leaves the quoting style free: only what the
  // started program would receive counts.
  for (const Case& c : cases) {
    const wxString filled = FillToolParameters(c.pattern, c.first, c.second);
    EXPECT_EQ(Words(filled), c.words) << c.pattern << " -> " << filled;
  }
  // Without placeholders the template is passed on unchanged; a name is
  // quoted even without a blank.
  EXPECT_EQ(FillToolParameters("-a \"b c\"", &plain, nullptr), "-a \"b c\"");
  EXPECT_EQ(FillToolParameters("%1", &plain, nullptr), "'a.txt'");
}

TEST(RunExternalTool, StartsTheProgramWithTheFilledTemplate) {
  ToolEntry tool;
  tool.path = wxString::FromUTF8(g_desktop->recorder());
  tool.parameters = "-d %1 %2";
  const wxString first = "one two.txt";
  const wxString second = "$HOME; rm -rf x";
  // The recorder must get exactly three arguments. The blank does not split the first name, and
  // $HOME and the semicolon arrive as plain characters.
  ASSERT_TRUE(RunExternalTool(nullptr, tool, &first, &second));
  EXPECT_EQ(g_desktop->take_record(), "-d\none two.txt\n$HOME; rm -rf x\n");
}

TEST(RunProgram, ProgramsDocumentsAndMissingFiles) {
  TempDir dir;
  // Splits into two words, "a b" and "c". The quotes only group and do not reach the program.
  const wxString parameters = "'a b' c";
  ASSERT_TRUE(RunProgram(nullptr, wxString::FromUTF8(g_desktop->recorder()), &parameters, nullptr));
  EXPECT_EQ(g_desktop->take_record(), "a b\nc\n");
  // A document opens by its path alone; the parameters are not glued to it.
  const std::string doc = dir.file("read me.txt");
  // The document has to exist, because RunProgram returns false for a missing path, as checked
  // further down.
  write_file(doc, "x");
  ASSERT_TRUE(RunProgram(nullptr, wxString::FromUTF8(doc), &parameters, nullptr));
  EXPECT_EQ(g_desktop->take_record(), doc + "\n");
  EXPECT_FALSE(RunProgram(nullptr, wxString::FromUTF8(dir.file("missing")), nullptr, nullptr));
  EXPECT_FALSE(RunProgram(nullptr, "", nullptr, nullptr));
  // An open quote in the parameters starts nothing.
  const wxString open = "'a";
  EXPECT_FALSE(RunProgram(nullptr, wxString::FromUTF8(g_desktop->recorder()), &open, nullptr));
}

TEST(ShowOpenWithDialog, OpensWithTheChosenApplication) {
  TempDir dir;
  const std::string doc = dir.file("x.txt");
  write_file(doc, "x");
  {
    // The block ends the OK answer before the cancelling one is set up below.
    pvx_test::ModalAnswer answer(wxID_OK);
    ASSERT_TRUE(ShowOpenWithDialog(nullptr, wxString::FromUTF8(doc), wxString(), false));
    EXPECT_EQ(answer.count, 1);
  }
  EXPECT_EQ(g_desktop->take_record(), doc + "\n");
  pvx_test::ModalAnswer cancel(wxID_CANCEL);
  EXPECT_FALSE(ShowOpenWithDialog(nullptr, wxString::FromUTF8(doc), wxString(), false));
  // No application for the type: nothing to choose, and no box unless asked.
  write_file(dir.file("x.unknownbin"), std::string("\x01\x02\x03\x00\xff", 5));
  // The cancelled chooser above was answered by the same object, so the count starts again from
  // zero for the two calls that follow.
  cancel.count = 0;
  EXPECT_FALSE(
      ShowOpenWithDialog(nullptr, wxString::FromUTF8(dir.file("x.unknownbin")), wxString(), false));
  EXPECT_EQ(cancel.count, 0);
  EXPECT_FALSE(
      ShowOpenWithDialog(nullptr, wxString::FromUTF8(dir.file("x.unknownbin")), wxString(), true));
  EXPECT_EQ(cancel.count, 1);
}

// The steps build on each other: "one" is renamed to "three", moved into "moved" and trashed from
// there, so an early failure makes the later checks meaningless. That is why the steps that must
// succeed use ASSERT.
TEST(ShellFileOperation, CopyMoveRenameAndTrash) {
  TempDir dir;
  mkdir(dir.file("src").c_str(), 0700);
  mkdir(dir.file("src/sub").c_str(), 0700);
  mkdir(dir.file("dst").c_str(), 0700);
  write_file(dir.file("src/sub/a|b.txt"), "data");
  // The link points to a directory outside the tree, so a copy that followed it would put a
  // directory in its place.
  ASSERT_EQ(symlink("/etc", dir.file("src/sub/link").c_str()), 0);
  wxArrayString names;
  names.Add(wxString::FromUTF8(dir.file("src")));
  const wxString dst = wxString::FromUTF8(dir.file("dst"));
  ASSERT_TRUE(ShellFileOperation(nullptr, SHELL_OP_COPY, names, dst));
  EXPECT_EQ(read_file(dir.file("dst/src/sub/a|b.txt")), "data");
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report the directory behind it.
  ASSERT_EQ(lstat(dir.file("dst/src/sub/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // copied as a link, not followed
  // Nothing is overwritten.
  write_file(dir.file("src/sub/a|b.txt"), "new");
  // dst/src is still there from the first copy. The source now holds "new", so finding "data"
  // afterwards proves that the refused copy left the old file alone.
  EXPECT_FALSE(ShellFileOperation(nullptr, SHELL_OP_COPY, names, dst));
  EXPECT_EQ(read_file(dir.file("dst/src/sub/a|b.txt")), "data");

  // Rename never replaces.
  write_file(dir.file("one"), "1");
  write_file(dir.file("two"), "2");
  wxArrayString one;
  one.Add(wxString::FromUTF8(dir.file("one")));
  EXPECT_FALSE(
      ShellFileOperation(nullptr, SHELL_OP_RENAME, one, wxString::FromUTF8(dir.file("two"))));
  EXPECT_EQ(read_file(dir.file("two")), "2");
  // Works only because the refused rename above left "one" in place.
  ASSERT_TRUE(
      ShellFileOperation(nullptr, SHELL_OP_RENAME, one, wxString::FromUTF8(dir.file("three"))));
  EXPECT_EQ(read_file(dir.file("three")), "1");

  wxArrayString three;
  three.Add(wxString::FromUTF8(dir.file("three")));
  mkdir(dir.file("moved").c_str(), 0700);
  ASSERT_TRUE(
      ShellFileOperation(nullptr, SHELL_OP_MOVE, three, wxString::FromUTF8(dir.file("moved"))));
  EXPECT_FALSE(exists(dir.file("three")));
  EXPECT_EQ(read_file(dir.file("moved/three")), "1");

  wxArrayString trash;
  trash.Add(wxString::FromUTF8(dir.file("moved/three")));
  ASSERT_TRUE(ShellFileOperation(nullptr, SHELL_OP_DELETE, trash, wxString()));
  EXPECT_FALSE(exists(dir.file("moved/three")));

  EXPECT_FALSE(ShellFileOperation(nullptr, 1, trash, dst));
  EXPECT_FALSE(ShellFileOperation(nullptr, 6, trash, dst));
}

TEST(ExportRegistryBranch, CopiesTheStoreFileAndRefusesPathNames) {
  const wxFileName store = GetRegistryStandInFileName();
  ASSERT_TRUE(store.IsOk());
  // The store's directory may not exist yet. With wxPATH_MKDIR_FULL the parents are created too,
  // and a directory that is already there is no error.
  ASSERT_TRUE(wxFileName::Mkdir(store.GetPath(), 0700, wxPATH_MKDIR_FULL));
  write_file(std::string(store.GetFullPath().utf8_str()), "[Options]\nx=1\n");
  const wxArrayString dirs = store.GetDirs();
  // The store lies in a vendor directory with an application directory inside it, so the last two
  // parts of its path are the names that the export expects.
  const wxString vendor = dirs[dirs.size() - 2];
  const wxString application = dirs[dirs.size() - 1];
  TempDir out;
  const wxString target = wxString::FromUTF8(out.file("export.ini"));
  ASSERT_TRUE(ExportRegistryBranch(target, vendor, application));
  EXPECT_EQ(read_file(out.file("export.ini")), "[Options]\nx=1\n");
  // Each name is tried in both positions. As part of a path, such names would point to a parent
  // directory, drop a level or start again at the root, so the export has to refuse them.
  for (const char* bad : {"..", ".", "", "a/../..", "/etc"}) {
    EXPECT_FALSE(ExportRegistryBranch(target, bad, application)) << bad;
    EXPECT_FALSE(ExportRegistryBranch(target, vendor, bad)) << bad;
  }
  // A well-formed name without a store behind it fails as well.
  EXPECT_FALSE(ExportRegistryBranch(target, vendor, "NoSuchApplication"));
}

TEST(WellKnownPrograms, AMissingProgramIsReportedOnlyWhenAsked) {
  pvx_test::ModalAnswer answer(wxID_OK);
  // No registry editor exists here.
  EXPECT_TRUE(GetWellKnownProgramPath(4).empty());
  // With 0 the failure is only returned. With 309 it also brings up one box, whose caption and
  // text are checked below.
  EXPECT_FALSE(RunWellKnownProgram(4, 0));
  EXPECT_EQ(answer.count, 0);
  EXPECT_FALSE(RunWellKnownProgram(4, 309));
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.lastCaption, GetAppName());
  EXPECT_EQ(answer.lastMessage, "Failed to launch browser");
  EXPECT_FALSE(RunDiskCopy(nullptr));
}

TEST(StopActions, RequestsGoToTheLoginManager) {
  std::vector<LoginRequest> sent;
  // The function keeps a reference to the local vector, so it must not stay installed after this
  // test ends.
  SetLoginRequestSender([&](const LoginRequest& request) {
    sent.push_back(request);
    return true;
  });
  struct Case {
    int kind;
    const char* method;
    bool interactive;
  } cases[] = {
      {STOP_LOCK, "Lock", false},        {STOP_STANDBY, "Hibernate", true},
      {STOP_BOOT, "Reboot", true},       {STOP_POWER, "PowerOff", true},
      {STOP_LOGOFF, "Terminate", false},
  };
  for (const Case& c : cases) {
    // Each action must send exactly one request, so the list is emptied before every case.
    sent.clear();
    EXPECT_TRUE(IsStopActionAvailable(c.kind)) << c.kind;
    ASSERT_TRUE(RunStopAction(c.kind)) << c.kind;
    ASSERT_EQ(sent.size(), 1u) << c.kind;
    EXPECT_EQ(sent[0].method, c.method);
    EXPECT_EQ(sent[0].withInteractive, c.interactive) << c.kind;
    EXPECT_TRUE(sent[0].path.StartsWith("/org/freedesktop/login1"));
  }
  sent.clear();
  // Kinds outside the known range are reported as unavailable and also refused when run directly,
  // without a request being sent.
  for (int kind : {-1, 6, 100}) {
    EXPECT_FALSE(IsStopActionAvailable(kind));
    EXPECT_FALSE(RunStopAction(kind));
  }
  EXPECT_TRUE(sent.empty());
  // A refused request is a failure.
  SetLoginRequestSender([](const LoginRequest&) { return false; });
  EXPECT_FALSE(RunStopAction(STOP_POWER));
  // The installed sender outlives the test, so an empty one replaces the refusing function for
  // whatever runs next.
  SetLoginRequestSender(LoginRequestSender());
}

}  // namespace
