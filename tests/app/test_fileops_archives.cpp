// Copies and moves between a disk pane and a pane inside an archive, the way
// a user does them: Enter goes into the archive, F5 or F6 starts the
// operation, the dialog is confirmed. What arrives on the disk is compared
// byte for byte; what arrives in an archive is checked by the format's own
// tools.
#include <algorithm>
#include <random>
#include <sstream>

#include "archive/ole_fixture.h"
#include "core/fsprompts.h"
#include "filesystem/vfs_archive.h"
#include "fileops_archives_fixture.h"
#include "helpers/modal_answer.h"

PVX_WX_TEST_APP();

using namespace fileops_test;

namespace {

// Bytes no compressor shrinks: a short copy cannot hide in them.
std::string Noise(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

const std::string kData = Noise(300 * 1024);
const std::string kText = "read me\n";

// The same small tree as the source of every archive kind.
void MakeSource(const std::string& src, bool flat) {
  const std::string docs = flat ? src : src + "/docs";
  mkdir(src.c_str(), 0755);
  mkdir(docs.c_str(), 0755);
  pvx_test::write_file(docs + "/data.bin", kData);
  pvx_test::write_file(docs + "/readme.txt", kText);
}

// F5 on a member inside each kind of archive copies it to the other pane's
// folder with every byte; a folder copied out of a zip keeps its tree. The
// archives are made by the formats' own tools (RAR, which no tool here
// writes, from a kept fixture; the compound file by the tests' writer). An
// installer package has a test of its own (test_fileops_msi.cpp): libmsi
// loses memory of its own on every package it opens, which only a
// whole-stack leak check (too slow for this test) tells from ours.
TEST_F(FileOpsArchivesTest, F5CopiesAMemberOutOfEachKindOfArchive) {
  for (const char* tool : {"zip", "tar", "gzip", "bzip2", "xorriso", "gcab", "arj", "unar"})
    ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  const std::string src = dir_.file("src"), flat = dir_.file("flat");
  MakeSource(src, false);
  MakeSource(flat, true);
  const std::string rar = pvx_test::source_path("tests/archive/fixtures/rar/rar5_stored.rar");
  const std::string make =
      "cd " + src + " && zip -q -r " + L("a.zip") + " docs && tar -czf " + L("c.tar.gz") +
      " docs && tar -cf " + L("b.tar") + " docs && tar -cjf " + L("g.tar.bz2") +
      " docs && xorriso -as mkisofs -quiet -J -o " + L("cd.iso") + " . 2>/dev/null && cd " + flat +
      " && gcab -c -z " + L("d.cab") + " data.bin readme.txt && arj a -y " + L("e.arj") +
      " data.bin readme.txt >/dev/null && gzip -c data.bin >" + L("data.bin.gz") +
      " && bzip2 -c data.bin >" + L("data.bin.bz2") + " && cp " + rar + " " + L("h.rar");
  auto [made, output] = RunTool(make);
  ASSERT_EQ(made, 0) << output;
  ASSERT_TRUE(
      pvx_test::write_ole_file(L("k.ole"), {{"Docs\\", "", 0}, {"Docs\\data.bin", kData, 0}}));
  const pvx_test::RunResult hello =
      pvx_test::run_in("/", "unar -q -o - " + rar + " helloworld.txt");
  ASSERT_EQ(hello.status, 0) << hello.err;
  ASSERT_FALSE(hello.out.empty());
  Open();
  struct Case {
    const char* what;
    std::vector<std::string> enter;  // the archive, then folders inside it
    const char* member;
    const std::string& bytes;
  } cases[] = {
      {"zip", {"a.zip", "docs"}, "data.bin", kData},
      {"tar", {"b.tar", "docs"}, "data.bin", kData},
      {"tar.gz", {"c.tar.gz", "c.tar", "docs"}, "data.bin", kData},
      {"tar.bz2", {"g.tar.bz2", "g.tar", "docs"}, "data.bin", kData},
      {"gz", {"data.bin.gz"}, "data.bin", kData},
      {"bz2", {"data.bin.bz2"}, "data.bin", kData},
      {"iso", {"cd.iso", "docs"}, "data.bin", kData},
      {"cab", {"d.cab"}, "data.bin", kData},
      {"arj", {"e.arj"}, "data.bin", kData},
      {"rar", {"h.rar"}, "helloworld.txt", hello.out},
      {"compound file", {"k.ole", "Docs"}, "data.bin", kData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Focus(pane_);
    ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(left_), nullptr));
    EnterAll(c.enter);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Run(WXK_F5, c.member), 1);
    EXPECT_TRUE(pvx_test::read_file(R(c.member)) == c.bytes);
    EXPECT_EQ(ReadTree(right_).size(), 1u);
    unlink(R(c.member).c_str());
  }
  // A whole folder out of the zip.
  ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(left_), nullptr));
  Enter("a.zip");
  EXPECT_EQ(Run(WXK_F5, "docs"), 1);
  EXPECT_EQ(ReadTree(right_),
            (Tree{{"docs/", ""}, {"docs/data.bin", kData}, {"docs/readme.txt", kText}}));
}

// F5 from a disk pane into a pane inside a zip and inside a tar: the new
// files and folders are in the archive, the old members unchanged, and the
// archive passes its own tool's test. A file copied onto a member of its
// name replaces it after the question, without a second member of that name.
TEST_F(FileOpsArchivesTest, F5CopiesIntoAZipAndATar) {
  const std::string src = dir_.file("src");
  MakeSource(src, false);
  auto [made, output] = RunTool("cd " + src + " && zip -q -r " + R("a.zip") + " docs && tar -cf " +
                                R("b.tar") + " docs");
  ASSERT_EQ(made, 0) << output;
  mkdir(L("new").c_str(), 0755);
  pvx_test::write_file(L("new/inner.txt"), "inner\n");
  pvx_test::write_file(L("readme.txt"), "a newer text\n");
  std::string added;
  for (int i = 0; added.size() < 50000; ++i) added += "line " + std::to_string(i) + "\n";
  pvx_test::write_file(L("added.txt"), added);
  Open();
  CPane* left = pane_;
  CPane* right = pane_->GetOtherPane();
  ASSERT_NE(right, nullptr);
  struct Case {
    const char* archive;
    std::string test, list, print;  // the peer's commands
  } cases[] = {
      {"a.zip", "unzip -t ", "zipinfo -1 ", "unzip -p "},
      {"b.tar", "tar -tvf ", "tar -tf ", "tar -xOf "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string archive = R(c.archive);
    Focus(right);
    ASSERT_TRUE(right->GoToDirectory(wxString::FromUTF8(right_), nullptr));
    Enter(c.archive);
    Enter("docs");
    Focus(left);
    Mark({"new", "added.txt"});
    DialogDriver driver;
    driver.Then(Confirm());
    Key(WXK_F5);
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 1; }, 20000));
    Pump();
    auto [tested, report] = RunTool(c.test + archive);
    EXPECT_EQ(tested, 0) << report;
    std::vector<std::string> members = Members(c.list + archive);
    for (std::string& m : members)
      if (!m.empty() && m.back() == '/') m.pop_back();
    EXPECT_EQ(members,
              (std::vector<std::string>{"docs", "docs/added.txt", "docs/data.bin", "docs/new",
                                        "docs/new/inner.txt", "docs/readme.txt"}));
    EXPECT_EQ(RunTool(c.print + archive + " docs/added.txt").second, added);
    EXPECT_EQ(RunTool(c.print + archive + " docs/new/inner.txt").second, "inner\n");
    EXPECT_EQ(RunTool(c.print + archive + " docs/data.bin").second, kData);
    // The pane inside the archive shows the new entries.
    pvx_test::PumpUntil([&] { return Rows(right).size() == 5; }, 5000);
    EXPECT_EQ(Rows(right).size(), 5u);

    // Onto a member of the same name: asked, then replaced.
    Focus(left);
    EXPECT_EQ(Run(WXK_F5, "readme.txt", {Press(wxID_YES)}), 2);
    EXPECT_EQ(RunTool(c.print + archive + " docs/readme.txt").second, "a newer text\n");
    members = Members(c.list + archive);
    EXPECT_EQ(std::count(members.begin(), members.end(), "docs/readme.txt"), 1);
    EXPECT_EQ(RunTool(c.test + archive).first, 0);
  }
}

// F6 out of a zip: the file arrives whole and only then leaves the archive,
// which stays sound. When the copy fails (the file-size limit of the
// process) the member stays where it was, nothing partial is left, and the
// run reports the failure. F6 to a bare name renames a member inside the
// zip. From a read-only archive (an ISO image) the member is copied and
// stays, and the user is told.
TEST_F(FileOpsArchivesTest, F6OutOfAnArchiveRemovesTheMemberOnlyAfterACompleteCopy) {
  const std::string src = dir_.file("src");
  MakeSource(src, false);
  auto [made, output] =
      RunTool("cd " + src + " && zip -q -r " + L("a.zip") +
              " docs && xorriso -as mkisofs -quiet -J -o " + L("cd.iso") + " . 2>/dev/null");
  ASSERT_EQ(made, 0) << output;
  const std::string zip = L("a.zip");
  Open();
  Enter("a.zip");
  Enter("docs");

  // The copy fails: the member stays.
  {
    int shown;
    {
      FileSizeLimit limit(64 * 1024);
      ASSERT_TRUE(limit.ok());
      shown = Run(WXK_F6, "data.bin", {PressThenClose(wxID_OK)});
    }
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(ReadTree(right_).empty());
    EXPECT_EQ(Members("zipinfo -1 " + zip),
              (std::vector<std::string>{"docs/", "docs/data.bin", "docs/readme.txt"}));
  }
  // The move goes through.
  EXPECT_EQ(Run(WXK_F6, "data.bin"), 1);
  EXPECT_EQ(pvx_test::read_file(R("data.bin")), kData);
  EXPECT_EQ(Members("zipinfo -1 " + zip), (std::vector<std::string>{"docs/", "docs/readme.txt"}));
  EXPECT_EQ(RunTool("unzip -t " + zip).first, 0);
  EXPECT_EQ(RunTool("unzip -p " + zip + " docs/readme.txt").second, kText);
  pvx_test::PumpUntil([&] { return Rows(pane_).size() == 2; }, 5000);
  EXPECT_EQ(Rows(pane_), (std::vector<std::wstring>{L"..", L"readme.txt"}));

  // F6 with a bare name renames the member where it is.
  {
    ASSERT_TRUE(pane_->SelectItemByName("readme.txt"));
    DialogDriver driver;
    driver.Then(Confirm("renamed.txt"));
    Key(WXK_F6);
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 1; }, 20000));
    Pump();
  }
  EXPECT_EQ(Members("zipinfo -1 " + zip), (std::vector<std::string>{"docs/", "docs/renamed.txt"}));
  EXPECT_EQ(RunTool("unzip -p " + zip + " docs/renamed.txt").second, kText);

  // An ISO image cannot lose a member: F6 copies it, says that the member
  // could not be removed, and the run counts as failed.
  unlink(R("data.bin").c_str());
  ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(left_), nullptr));
  const std::string image = pvx_test::read_file(L("cd.iso"));
  Enter("cd.iso");
  Enter("docs");
  EXPECT_EQ(Run(WXK_F6, "data.bin", {PressThenClose(wxID_OK)}), 2);
  EXPECT_EQ(pvx_test::read_file(L("cd.iso")), image);
  EXPECT_EQ(pvx_test::read_file(R("data.bin")), kData);
}

// F6 from the disk into a zip: the sources go only once the new archive is
// in place. When the new archive cannot be written (the file-size limit
// stops it, though each new file alone fits), the user is told, the
// sources and the old archive stay as they were.
TEST_F(FileOpsArchivesTest, F6IntoAZipRemovesTheSourcesOnlyOnceTheArchiveIsWritten) {
  const std::string src = dir_.file("src");
  MakeSource(src, false);
  auto [made, output] = RunTool("cd " + src + " && zip -q -0 -r " + R("a.zip") + " docs");
  ASSERT_EQ(made, 0) << output;
  const std::string zip = R("a.zip");
  const std::string old = pvx_test::read_file(zip);
  pvx_test::write_file(L("one.txt"), "one\n");
  pvx_test::write_file(L("two.txt"), "two\n");
  Open();
  CPane* left = pane_;
  Focus(pane_->GetOtherPane());
  Enter("a.zip");
  Focus(left);
  {
    FileSizeLimit limit(100 * 1024);
    ASSERT_TRUE(limit.ok());
    Mark({"one.txt", "two.txt"});
    DialogDriver driver;
    driver.Then(Confirm());
    driver.Then(PressThenClose(wxID_OK));  // the archive could not be changed
    Key(WXK_F6);
    pvx_test::PumpUntil([&] { return driver.shown == 2; }, 20000);
    Pump();
    EXPECT_EQ(driver.shown, 2);
  }
  EXPECT_EQ(pvx_test::read_file(zip), old);
  EXPECT_EQ(pvx_test::read_file(L("one.txt")), "one\n");
  EXPECT_EQ(pvx_test::read_file(L("two.txt")), "two\n");

  Mark({"one.txt", "two.txt"});
  DialogDriver driver;
  driver.Then(Confirm());
  Key(WXK_F6);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 1; }, 20000));
  Pump();
  EXPECT_FALSE(pvx_test::exists(L("one.txt")));
  EXPECT_FALSE(pvx_test::exists(L("two.txt")));
  EXPECT_EQ(Members("zipinfo -1 " + zip),
            (std::vector<std::string>{"docs/", "docs/data.bin", "docs/readme.txt", "one.txt",
                                      "two.txt"}));
  EXPECT_EQ(RunTool("unzip -t " + zip).first, 0);
  EXPECT_EQ(RunTool("unzip -p " + zip + " two.txt").second, "two\n");
}

// A move into a zip that the user cancels is no move: the file moved
// before the cancel (Cancel at the question about the next file) stays
// where it was, and the archive keeps its bytes.
TEST_F(FileOpsArchivesTest, ACancelledMoveIntoAZipLeavesSourcesAndArchive) {
  const std::string src = dir_.file("src");
  mkdir(src.c_str(), 0755);
  pvx_test::write_file(src + "/two.txt", "old two\n");
  auto [made, output] = RunTool("cd " + src + " && zip -q " + R("a.zip") + " two.txt");
  ASSERT_EQ(made, 0) << output;
  const std::string zip = R("a.zip");
  const std::string old = pvx_test::read_file(zip);
  pvx_test::write_file(L("one.txt"), "one\n");
  pvx_test::write_file(L("two.txt"), "two\n");
  Open();
  CPane* left = pane_;
  Focus(pane_->GetOtherPane());
  Enter("a.zip");
  Focus(left);
  Mark({"one.txt", "two.txt"});
  DialogDriver driver;
  driver.Then(Confirm());
  driver.Then(PressThenClose(wxID_CANCEL));  // overwrite two.txt? (one.txt is in by then)
  Key(WXK_F6);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 2; }, 20000));
  Pump();
  EXPECT_TRUE(driver.messages.empty());
  EXPECT_EQ(pvx_test::read_file(L("one.txt")), "one\n");
  EXPECT_EQ(pvx_test::read_file(L("two.txt")), "two\n");
  EXPECT_TRUE(pvx_test::read_file(zip) == old);
  EXPECT_EQ(Members("zipinfo -1 " + zip), (std::vector<std::string>{"two.txt"}));
}

// The password a member asks for while it is copied out of a zip is asked
// over the operation's dialog (where the run shows), not over the main
// window, behind that dialog. The question dismissed, the copy fails and
// says so.
TEST_F(FileOpsArchivesTest, ThePasswordQuestionOpensOverTheOperationDialog) {
  pvx_test::write_file(dir_.file("secret.txt"), "secret\n");
  auto [made, output] =
      RunTool("cd " + dir_.path() + " && zip -q -P s3cret " + L("locked.zip") + " secret.txt");
  ASSERT_EQ(made, 0) << output;
  Open();
  Enter("locked.zip");
  wxWindow* parent = nullptr;
  wxWindow* operation = nullptr;
  const int shown = Run(WXK_F5, "secret.txt",
                        {[&](wxDialog* question) {
                           parent = question->GetParent();
                           for (wxWindow* window : wxTopLevelWindows)
                             if (dynamic_cast<CFileDialog*>(window)) operation = window;
                           question->EndModal(wxID_CANCEL);
                         },
                         PressThenClose(wxID_OK)});  // "Failed to open file ..."
  EXPECT_EQ(shown, 3);
  ASSERT_NE(operation, nullptr);
  EXPECT_EQ(parent, operation);
  EXPECT_FALSE(pvx_test::exists(R("secret.txt")));
}

// F5 from the disk into user area 0 of a CPC disk image, and F5 back out of
// it: the file comes out with every byte, and once the pane leaves the image
// (and the save question is answered Yes) cpmtools list and read the new file
// beside the one that was there.
TEST_F(FileOpsArchivesTest, F5CopiesIntoAndOutOfUserAreaZeroOfACpcImage) {
  for (const char* tool : {"dskform", "cpmcp", "cpmls"})
    ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  const std::string disk = L("disk.dsk");
  const std::string cpm = "cpmcp -f cpcdata -T edsk " + disk + " ";
  pvx_test::write_file(dir_.file("top.txt"), kText);
  auto [made, output] = RunTool("dskform -type edsk -format cpcdata " + disk + " && " + cpm +
                                dir_.file("top.txt") + " 0:top.txt");
  ASSERT_EQ(made, 0) << output;
  const std::string data = Noise(16 * 1024);  // whole 128-byte records
  pvx_test::write_file(R("in.bin"), data);
  InstallFileSystemPrompts();
  Open();
  CPane* left = pane_;
  CPane* right = pane_->GetOtherPane();
  ASSERT_NE(right, nullptr);
  Enter("disk.dsk");
  EXPECT_EQ(Rows(left), (std::vector<std::wstring>{L"..", L"TOP.TXT"}));

  Focus(right);
  EXPECT_EQ(Run(WXK_F5, "in.bin"), 1);
  pvx_test::PumpUntil([&] { return Rows(left).size() == 3; }, 5000);
  EXPECT_EQ(Rows(left), (std::vector<std::wstring>{L"..", L"IN.BIN", L"TOP.TXT"}));

  // Out again, into an empty folder.
  unlink(R("in.bin").c_str());
  right->Reread(true);
  Focus(left);
  EXPECT_EQ(Run(WXK_F5, "IN.BIN"), 1);
  EXPECT_EQ(ReadTree(right_), (Tree{{"IN.BIN", data}}));

  // Leaving the image writes it back.
  {
    pvx_test::ModalAnswer reply(wxID_YES);
    ASSERT_TRUE(pane_->SelectItemByName(".."));
    Key(WXK_RETURN);
    pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath() == wxString::FromUTF8(left_); },
                        20000);
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(reply.lastMessage, "disk.dsk is modified - save changes ?");
  }
  vfs_set_save_changes_prompt(nullptr);
  vfs_set_write_back_failed(nullptr);
  auto [listed, names] = RunTool("cpmls -f cpcdata -T edsk " + disk);
  EXPECT_EQ(listed, 0) << names;
  EXPECT_EQ(names, "0:\nin.bin\ntop.txt\n");
  auto [copied, report] = RunTool(cpm + "0:in.bin " + dir_.file("back.bin"));
  ASSERT_EQ(copied, 0) << report;
  EXPECT_EQ(pvx_test::read_file(dir_.file("back.bin")), data);
}

}  // namespace
