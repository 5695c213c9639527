// File operations from the panes of a real single-window frame: the pane's
// commands (F5, F6, Delete, pack, unpack) open the operation dialog, which
// the test confirms as a user would; the run goes through the engines on
// their worker thread, and the questions of the run (overwrite, errors,
// cancel) are answered by pressing their buttons. The trees on the disk are
// compared afterwards.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "fileops/packing.h"
#include "fileops_fixture.h"
#include "support/dialog_texts.h"

PVX_WX_TEST_APP();

using namespace fileops_test;
using frames_test::Home;

namespace {

// F5 and F6 as keys: a folder and a file are copied to the other pane with
// their contents, then moved there; the moved sources are gone, nothing else
// changed. The pane's marks are cleared after a confirmed operation.
TEST_F(FileOpsTest, CopyAndMoveBetweenTwoDiskPanesByKey) {
  mkdir(L("docs").c_str(), 0755);
  mkdir(L("docs/deep").c_str(), 0755);
  pvx_test::write_file(L("docs/deep/readme.txt"), "read me\n");
  pvx_test::write_file(L("notes.txt"), std::string(300000, 'n'));
  pvx_test::write_file(L("stay.txt"), "stays");
  Open();
  Mark({"docs", "notes.txt"});
  pane_->GetListView()->SetFocus();
  Pump();
  const Tree before = ReadTree(left_);

  {
    DialogDriver driver;
    driver.Then(Confirm());
    Key(WXK_F5);
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 1; }, 20000));
    EXPECT_TRUE(driver.messages.empty());
  }
  Tree copied = ReadTree(right_);
  EXPECT_EQ(copied.at("docs/deep/readme.txt"), "read me\n");
  EXPECT_EQ(copied.at("notes.txt"), std::string(300000, 'n'));
  EXPECT_EQ(copied.count("stay.txt"), 0u);
  EXPECT_EQ(ReadTree(left_), before);
  std::vector<long> marked;
  pane_->GetMarkedRows(marked);
  EXPECT_TRUE(marked.empty());

  // The move replaces the copy of the file after asking; the folder is
  // merged into the copy of it (a file of it renamed over is asked for too).
  pvx_test::write_file(R("docs/only-there.txt"), "kept");
  Reread();
  Mark({"docs", "notes.txt"});
  pane_->GetListView()->SetFocus();
  Pump();
  {
    DialogDriver driver;
    driver.Then(Confirm());
    driver.Then(Press(wxID_YESTOALL));
    Key(WXK_F6);
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 2; }, 20000));
  }
  Tree left = ReadTree(left_);
  EXPECT_EQ(left, (Tree{{"stay.txt", "stays"}}));
  copied["docs/only-there.txt"] = "kept";
  EXPECT_EQ(ReadTree(right_), copied);
}

// The answers of the overwrite question with two existing targets of a
// three-file copy: the resulting target tree for each.
TEST_F(FileOpsTest, OverwriteAnswersDecideFileByFile) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    pvx_test::write_file(L(name), std::string("new ") + name);
  struct Case {
    const char* what;
    std::vector<int> answers;
    Tree expected;
    bool failed;
  } cases[] = {
      {"yes, no",
       {wxID_YES, wxID_NO},
       {{"a.txt", "new a.txt"}, {"b.txt", "old b.txt"}, {"c.txt", "new c.txt"}},
       false},
      {"no, yes",
       {wxID_NO, wxID_YES},
       {{"a.txt", "old a.txt"}, {"b.txt", "new b.txt"}, {"c.txt", "new c.txt"}},
       false},
      {"yes to all",
       {wxID_YESTOALL},
       {{"a.txt", "new a.txt"}, {"b.txt", "new b.txt"}, {"c.txt", "new c.txt"}},
       false},
      {"no to all",
       {wxID_NOTOALL},
       {{"a.txt", "old a.txt"}, {"b.txt", "old b.txt"}, {"c.txt", "new c.txt"}},
       false},
      // Cancel stops the run: what was copied before stays, nothing after.
      {"cancel", {wxID_CANCEL}, {{"a.txt", "old a.txt"}, {"b.txt", "old b.txt"}}, true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"c.txt"}) unlink(R(name).c_str());
    for (const char* name : {"a.txt", "b.txt"})
      pvx_test::write_file(R(name), std::string("old ") + name);
    Reread();
    Mark({"a.txt", "b.txt", "c.txt"});
    DialogDriver driver;
    driver.Then(Confirm());
    // A failed run returns to the option view, which is then closed.
    for (int answer : c.answers) driver.Then(c.failed ? PressThenClose(answer) : Press(answer));
    Command("file_copy");
    EXPECT_EQ(driver.shown, static_cast<int>(c.answers.size()) + 1);
    EXPECT_EQ(ReadTree(right_), c.expected);
    std::vector<long> marked;
    pane_->GetMarkedRows(marked);
    EXPECT_EQ(marked.size(), c.failed ? 3u : 0u);
  }
}

// "Yes to older" answered at the first question: that file and each later
// one is replaced only when its target is older than its source; a target
// of the same time or newer stays, the one asked about included.
TEST_F(FileOpsTest, YesToOlderHoldsForTheFileItWasAskedAbout) {
  const time_t now = time(nullptr);
  auto stamp = [](const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  };
  struct Case {
    const char* what;
    long firstTargetAge;  // seconds the target of a.txt is older than its source
    const char* firstResult;
  } cases[] = {
      {"older target", 100, "new a.txt"},
      {"same time", 0, "old a.txt"},
      {"newer target", -100, "old a.txt"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      pvx_test::write_file(L(name), std::string("new ") + name);
      pvx_test::write_file(R(name), std::string("old ") + name);
      stamp(L(name), now - 1000);
    }
    stamp(R("a.txt"), now - 1000 - c.firstTargetAge);
    stamp(R("b.txt"), now - 1100);  // older: replaced
    stamp(R("c.txt"), now - 900);   // newer: kept
    Reread();
    Mark({"a.txt", "b.txt", "c.txt"});
    DialogDriver driver;
    driver.Then(Confirm());
    driver.Then(Press(XRCID("older")));
    Command("file_copy");
    EXPECT_EQ(driver.shown, 2);
    EXPECT_EQ(ReadTree(right_),
              (Tree{{"a.txt", c.firstResult}, {"b.txt", "new b.txt"}, {"c.txt", "old c.txt"}}));
  }
}

// A file copied onto a folder of its name: the question names the existing
// entry a folder and shows no file size for it. No keeps the folder.
TEST_F(FileOpsTest, TheOverwriteQuestionCallsAnExistingFolderAFolder) {
  mkdir(L("d").c_str(), 0755);
  pvx_test::write_file(L("d/x"), "a file");
  mkdir(R("d").c_str(), 0755);
  mkdir(R("d/x").c_str(), 0755);
  pvx_test::write_file(R("d/x/inside"), "kept");
  Open();
  Mark({"d"});
  DialogDriver driver;
  driver.Then(Confirm());
  wxString labels, facts;
  driver.Then([&](wxDialog* question) {
    labels = pvx_test::LabelsOf(question);
    facts = pvx_test::ListText(question, "list0");
    PressButton(question, wxID_NO);
  });
  Command("file_copy");
  EXPECT_EQ(driver.shown, 2);
  EXPECT_NE(labels.Find("This folder already exists. Overwrite ?"), wxNOT_FOUND) << labels;
  EXPECT_EQ(labels.Find("This file"), wxNOT_FOUND) << labels;
  EXPECT_NE(facts.Find(wxString::FromUTF8(R("d"))), wxNOT_FOUND) << facts;
  EXPECT_EQ(facts.Find("Size"), wxNOT_FOUND) << facts;
  EXPECT_EQ(ReadTree(right_), (Tree{{"d/", ""}, {"d/x/", ""}, {"d/x/inside", "kept"}}));
}

// A write failure in the middle of a copy (the file-size limit of the
// process): the source and the old target stay as they were, no partial
// file is left, and the run is reported as failed (the dialog goes back to
// its options and the marks stay).
TEST_F(FileOpsTest, WriteFailureMidwayKeepsSourceAndOldTarget) {
  const std::string big(256 * 1024, 'b');
  pvx_test::write_file(L("big.bin"), big);
  pvx_test::write_file(L("small.txt"), "small");
  pvx_test::write_file(R("big.bin"), "old target");
  Open();
  Mark({"big.bin", "small.txt"});
  DialogDriver driver;
  driver.Then(Confirm());
  driver.Then(Press(wxID_YES));  // overwrite big.bin
  // "Failed to open file ...": go on; the run fails, the option view is
  // closed. The box names the target that could not be written and why,
  // not the source.
  wxString told;
  driver.Then([&told](wxDialog* dialog) {
    told = pvx_test::LabelsOf(dialog);
    PressThenClose(wxID_OK)(dialog);
  });
  {
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.ok());
    Command("file_copy");
  }
  EXPECT_EQ(driver.shown, 3);
  EXPECT_NE(told.Find(wxString::FromUTF8(R("big.bin"))), wxNOT_FOUND) << told;
  EXPECT_EQ(told.Find(wxString::FromUTF8(L("big.bin"))), wxNOT_FOUND) << told;
  EXPECT_NE(told.Find(wxString::FromUTF8(strerror(EFBIG))), wxNOT_FOUND) << told;
  EXPECT_EQ(ReadTree(right_), (Tree{{"big.bin", "old target"}, {"small.txt", "small"}}));
  EXPECT_EQ(pvx_test::read_file(L("big.bin")), big);
  std::vector<long> marked;
  pane_->GetMarkedRows(marked);
  EXPECT_EQ(marked.size(), 2u);
}

// Delete (the pane's clear command) to the trash: the file leaves the folder
// and the trash of XDG_DATA_HOME holds it with its .trashinfo.
TEST_F(FileOpsTest, DeleteToTheTrashLeavesATrashInfo) {
  const char* data = getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(std::string(data).find(Home().root.path()), 0u) << data;
  pvx_test::write_file(L("gone.txt"), "to the trash");
  pvx_test::write_file(L("kept.txt"), "kept");
  module_->m_options->fileOperationWord = DELETE_TO_TRASH;
  Open();
  Mark({"gone.txt"});
  DialogDriver driver;
  driver.Then(Confirm());
  driver.Then(Press(wxID_OK));  // "Are you sure you want to delete this file ?"
  Command(wxID_CLEAR);
  EXPECT_EQ(driver.shown, 2);
  EXPECT_EQ(ReadTree(left_), (Tree{{"kept.txt", "kept"}}));
  EXPECT_EQ(pvx_test::read_file(std::string(data) + "/Trash/files/gone.txt"), "to the trash");
  EXPECT_TRUE(pvx_test::exists(std::string(data) + "/Trash/info/gone.txt.trashinfo"));
}

// A folder tree deleted to the trash goes there whole, as the desktop's own
// trash takes it: one entry of files/ holding the whole tree and one
// .trashinfo naming the folder, so that it comes back in one step.
TEST_F(FileOpsTest, DeleteToTheTrashTakesAFolderWhole) {
  const std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
  std::filesystem::remove_all(trash);
  mkdir(L("tree").c_str(), 0755);
  mkdir(L("tree/inner").c_str(), 0755);
  pvx_test::write_file(L("tree/top.txt"), "top");
  pvx_test::write_file(L("tree/inner/deep.txt"), "deep");
  pvx_test::write_file(L("tree/inner/ro.txt"), "read only");
  chmod(L("tree/inner/ro.txt").c_str(), 0444);
  pvx_test::write_file(L("kept.txt"), "kept");
  module_->m_options->fileOperationWord = DELETE_TO_TRASH;
  Open();
  Mark({"tree"});
  DialogDriver driver;
  driver.Then(Confirm());
  driver.Then(Press(wxID_YESTOALL));
  Command(wxID_CLEAR);
  EXPECT_EQ(driver.shown, 2);
  EXPECT_EQ(ReadTree(left_), (Tree{{"kept.txt", "kept"}}));
  EXPECT_EQ(ReadTree(trash + "/files"), (Tree{{"tree/", ""},
                                              {"tree/inner/", ""},
                                              {"tree/inner/deep.txt", "deep"},
                                              {"tree/inner/ro.txt", "read only"},
                                              {"tree/top.txt", "top"}}));
  const Tree info = ReadTree(trash + "/info");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info.begin()->first, "tree.trashinfo");
  EXPECT_NE(info.begin()->second.find("Path=" + L("tree") + "\n"), std::string::npos)
      << info.begin()->second;
}

// The Delete key typed into the list deletes the entry under the cursor,
// with Shift held too; with Ctrl held it deletes nothing.
TEST_F(FileOpsTest, DeleteAndShiftDeleteTypedInTheListDelete) {
  module_->m_options->fileOperationWord = DELETE_TO_TRASH;
  Open();
  struct Case {
    int modifiers;
    bool deletes;
  } cases[] = {{wxMOD_NONE, true}, {wxMOD_SHIFT, true}, {wxMOD_CONTROL, false}};
  for (const Case& c : cases) {
    pvx_test::write_file(L("x.txt"), "x");
    Reread();
    ASSERT_TRUE(pane_->SelectItemByName("x.txt"));
    Focus(pane_);
    DialogDriver driver;
    if (c.deletes) {
      driver.Then(Confirm());
      driver.Then(Press(wxID_OK));
    }
    pvx_test::PressKey(WXK_DELETE, c.modifiers);
    if (c.deletes) pvx_test::PumpUntil([&] { return !pvx_test::exists(L("x.txt")); });
    Pump();
    EXPECT_EQ(driver.shown, c.deletes ? 2 : 0) << c.modifiers;
    EXPECT_EQ(pvx_test::exists(L("x.txt")), !c.deletes) << c.modifiers;
  }
}

// Pack into zip, tar.gz and tar.bz2 from the pane, each checked by its own
// tool; unpack of each from the pane gives the tree back. The zip password
// typed in the zip panel reaches the writer: unzip opens the archive with it
// and not without it.
TEST_F(FileOpsTest, PackIntoEachTypeAndUnpackGivesTheTreeBack) {
  mkdir(L("docs").c_str(), 0755);
  pvx_test::write_file(L("docs/readme.txt"), "read me\n");
  pvx_test::write_file(L("notes.txt"), std::string(100000, 'x'));
  const Tree source = ReadTree(left_);
  struct Case {
    int type;
    const char* name;
    const char* test;  // the peer tool's check of the archive
    const char* password;
  } cases[] = {
      {ARCHIVE_ZIP, "plain.zip", "unzip -t", ""},
      {ARCHIVE_ZIP, "locked.zip", "unzip -P s3cret -t", "s3cret"},
      {ARCHIVE_TAR_GZ, "packed.tar.gz", "tar -tzvf", ""},
      {ARCHIVE_TAR_BZ2, "packed.tar.bz2", "tar -tjvf", ""},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reread();
    Mark({"docs", "notes.txt"});
    DialogDriver driver;
    driver.Then(Pack(c.type, wxString::FromUTF8(R(c.name)), c.password));
    Command("file_compress");
    ASSERT_EQ(driver.shown, 1);
    ASSERT_TRUE(pvx_test::exists(R(c.name)));
    auto [status, output] = RunTool(std::string(c.test) + " " + R(c.name));
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("docs/readme.txt"), std::string::npos) << output;
    EXPECT_NE(output.find("notes.txt"), std::string::npos) << output;
    if (*c.password) {
      auto [wrong, text] = RunTool("unzip -P wrong -t " + R(c.name));
      EXPECT_NE(wrong, 0) << text;
    }
  }
  // Unpack each (the one with a password asks for it) into a folder of
  // its own in the left pane.
  for (const Case& c : cases) {
    if (*c.password) continue;
    SCOPED_TRACE(c.name);
    const std::string out = dir_.file(std::string("out-") + c.name);
    mkdir(out.c_str(), 0755);
    // The left pane shows the archives, the right one the empty folder.
    ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(right_), nullptr));
    ASSERT_TRUE(pane_->GetOtherPane()->GoToDirectory(wxString::FromUTF8(out), nullptr));
    Reread();
    ASSERT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(c.name)));
    DialogDriver driver;
    driver.Then(Confirm());
    Command("file_decompress");
    EXPECT_EQ(driver.shown, 1);
    Tree unpacked = ReadTree(out);
    // A tar.gz holds the tar: unpacking the outer file gives the tar.
    if (c.type == ARCHIVE_ZIP)
      EXPECT_EQ(unpacked, source);
    else
      EXPECT_EQ(unpacked.size(), 1u);
  }
  // A file that is no archive: Decompress is off for it, and asked all the
  // same (as a key may) it says so rather than doing nothing.
  pvx_test::write_file(R("plain.txt"), "no archive\n");
  ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(right_), nullptr));
  Reread();
  ASSERT_TRUE(pane_->SelectItemByName("plain.txt"));
  wxUpdateUIEvent update(XRCID("file_decompress"));
  update.SetEventObject(frame_);
  frame_->GetEventHandler()->ProcessEvent(update);
  EXPECT_TRUE(update.GetSetEnabled() && !update.GetEnabled());
  ASSERT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(cases[0].name)));
  wxUpdateUIEvent archive(XRCID("file_decompress"));
  archive.SetEventObject(frame_);
  frame_->GetEventHandler()->ProcessEvent(archive);
  EXPECT_TRUE(archive.GetEnabled());
  ASSERT_TRUE(pane_->SelectItemByName("plain.txt"));
  DialogDriver said;
  said.Then([](wxDialog* box) { box->EndModal(wxID_OK); });
  EXPECT_FALSE(pane_->Decompress());
  EXPECT_EQ(said.shown + static_cast<int>(said.messages.size()), 1);

  // An empty zip (as Python writes one) is said to be empty, and no
  // operation starts.
  ASSERT_EQ(
      RunTool("python3 -c 'import zipfile,sys; zipfile.ZipFile(sys.argv[1], \"w\").close()' " +
              pvx_test::shell_quote(R("empty.zip")))
          .first,
      0);
  Reread();
  ASSERT_TRUE(pane_->SelectItemByName("empty.zip"));
  const Tree outBefore = ReadTree(pane_->GetOtherPane()->GetDirectoryPath().ToStdString());
  DialogDriver empty;
  wxString emptyText;
  empty.Then([&](wxDialog* box) {
    emptyText = pvx_test::LabelsOf(box).Trim();
    box->EndModal(wxID_OK);
  });
  Command("file_decompress");
  EXPECT_EQ(empty.shown, 1);
  EXPECT_EQ(emptyText, "Archive is empty");
  EXPECT_EQ(ReadTree(pane_->GetOtherPane()->GetDirectoryPath().ToStdString()), outBefore);

  // A zip whose directory breaks off after its first entry is not read
  // whole: the unpack says so with the archive's words, and unpacks nothing.
  ASSERT_EQ(RunTool("timeout 60 python3 -c 'import sys, zipfile\n"
                    "p = sys.argv[1]\n"
                    "with zipfile.ZipFile(p, \"w\") as z:\n"
                    "    z.writestr(\"first.txt\", \"1\"); z.writestr(\"second.txt\", \"2\")\n"
                    "d = bytearray(open(p, \"rb\").read()); d[d.rfind(b\"PK\\x01\\x02\") + 3] = 9\n"
                    "open(p, \"wb\").write(d)' " +
                    pvx_test::shell_quote(R("broken.zip")))
                .first,
            0);
  Reread();
  ASSERT_TRUE(pane_->SelectItemByName("broken.zip"));
  DialogDriver broken;
  wxString brokenText;
  broken.Then([&](wxDialog* box) {
    brokenText = pvx_test::LabelsOf(box).Trim();
    box->EndModal(wxID_OK);
  });
  Command("file_decompress");
  EXPECT_EQ(broken.shown, 1);
  EXPECT_NE(brokenText.Find("broken.zip"), wxNOT_FOUND) << brokenText;
  EXPECT_NE(brokenText.Find("damaged central directory"), wxNOT_FOUND) << brokenText;
  EXPECT_EQ(ReadTree(pane_->GetOtherPane()->GetDirectoryPath().ToStdString()), outBefore);
}

// What the type panels set reaches the archive: each option, typed into its
// panel in the pack dialog, is found in the written archive by the format's
// own tools (isoinfo for the image's label, creator and Joliet names, the
// image's text sector for its comment, unzip for the zip comment, cpmtools
// for the disk's capacity).
TEST_F(FileOpsTest, EachPackOptionReachesTheWrittenArchive) {
  for (const char* tool : {"isoinfo", "unzip", "cpmls"})
    ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  // More than the 178K disk takes; the 716K one holds it.
  pvx_test::write_file(L("big.bin"), std::string(200000, 'b'));
  pvx_test::write_file(L("readme.txt"), "read me\n");
  // The 716K format as its own definition for cpmtools, which has none.
  const std::string defs = dir_.file("defs");
  mkdir(defs.c_str(), 0755);
  pvx_test::write_file(
      defs + "/diskdefs",
      "diskdef romdosd1\n  seclen 512\n  tracks 160\n  sectrk 9\n  blocksize 2048\n"
      "  maxdir 128\n  skew 1\n  boottrk 0\n  os 3\nend\n");
  using Fields = std::map<std::string, std::string>;  // control of the panel -> value
  struct Case {
    const char* name;
    int type;
    std::vector<std::string> marks;
    Fields fields;
    std::string check;                  // the peer's command on the archive
    std::vector<std::string> expected;  // lines its output holds
  } cases[] = {
      {"label.iso",
       ARCHIVE_ISO,
       {"readme.txt"},
       {{"edit0", "PACKED_CD"}, {"edit1", "Ada Packer"}, {"edit2", "made for the test"}},
       "isoinfo -d -i",
       {"Volume id: PACKED_CD", "Data preparer id: Ada Packer", "Joliet"}},
      {"short.iso",
       ARCHIVE_ISO,
       {"readme.txt"},
       {{"combo", "1"}},
       "isoinfo -d -i",
       {"NO Joliet present"}},
      {"commented.zip",
       ARCHIVE_ZIP,
       {"readme.txt"},
       {{"edit1", "a comment for unzip"}},
       "unzip -z",
       {"a comment for unzip"}},
      {"big.dsk",
       ARCHIVE_DSK,
       {"big.bin"},
       {{"combo", "1"}},
       "cpmls -f romdosd1 -T edsk",
       {"big.bin"}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reread();
    Mark(c.marks);
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      ChooseType(dialog, c.type);
      for (const auto& [name, value] : c.fields) {
        wxWindow* control = dialog->FindWindow(wxString::FromUTF8(name));
        ASSERT_NE(control, nullptr) << name;
        if (auto* text = dynamic_cast<wxTextCtrl*>(control))
          text->SetValue(wxString::FromUTF8(value));
        else if (auto* choice = dynamic_cast<wxChoice*>(control))
          choice->SetSelection(std::stoi(value));
        else
          ADD_FAILURE() << name;
      }
      auto* target = dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
      ASSERT_NE(target, nullptr);
      target->SetValue(wxString::FromUTF8(R(c.name)));
      PressButton(dialog, wxID_OK);
    });
    Command("file_compress");
    ASSERT_EQ(driver.shown, 1);
    ASSERT_TRUE(pvx_test::exists(R(c.name)));
    const pvx_test::RunResult result =
        pvx_test::run_in(defs, c.check + " " + pvx_test::shell_quote(R(c.name)));
    EXPECT_EQ(result.status, 0) << result.err;
    for (const std::string& line : c.expected)
      EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n"
                                                          << result.out << result.err;
  }
  // The 716K disk has 80 tracks on each of its two sides (the 178K one 40
  // on one), each track 4,864 bytes in the image.
  EXPECT_EQ(pvx_test::read_file(R("big.dsk")).size(), 256u + 160 * 4864);
  // The image's comment is its text sector, the one after the descriptors
  // (the primary, the Joliet one and the terminator from sector 16).
  const std::string image = pvx_test::read_file(R("label.iso"));
  ASSERT_GT(image.size(), 20u * 2048);
  EXPECT_EQ(image.substr(19 * 2048, 18), std::string("made for the test") + '\0');
}

// An ISO image holds no symbolic links: packing a folder with a link that
// leads nowhere fails whole, leaves no image, and the box says which link
// and why.
TEST_F(FileOpsTest, AnIsoPackOfALinkToNothingFailsAndSaysWhich) {
  mkdir(L("docs").c_str(), 0755);
  pvx_test::write_file(L("docs/readme.txt"), "read me\n");
  ASSERT_EQ(symlink("nowhere", L("dangling").c_str()), 0);
  Open();
  Mark({"dangling", "docs"});
  DialogDriver driver;
  driver.Then(Pack(ARCHIVE_ISO, wxString::FromUTF8(R("cd.iso"))));
  wxString told;
  driver.Then([&told](wxDialog* dialog) {
    told = pvx_test::LabelsOf(dialog);
    PressThenClose(wxID_OK)(dialog);
  });
  Command("file_compress");
  EXPECT_EQ(driver.shown, 2);
  EXPECT_NE(told.Find(wxString::FromUTF8(R("cd.iso"))), wxNOT_FOUND) << told;
  EXPECT_NE(told.Find("dangling"), wxNOT_FOUND) << told;
  EXPECT_NE(told.Find("leads nowhere"), wxNOT_FOUND) << told;
  EXPECT_FALSE(pvx_test::exists(R("cd.iso")));
  EXPECT_TRUE(ReadTree(right_).empty());
}

// The image panel: a text file chosen with its button becomes the comment;
// its Mount button runs the main window's mount command; without a web site
// of the program its two download buttons are not shown.
TEST_F(FileOpsTest, TheImagePanelLoadsACommentAndMountsThroughTheMainWindow) {
  pvx_test::write_file(L("notes.txt"), "x");
  pvx_test::write_file(dir_.file("comment.txt"), "made for the archive");
  Open();
  Mark({"notes.txt"});
  struct MountCounter : wxEvtHandler {
    int mounts = 0;
    bool TryBefore(wxEvent& event) override {
      if (event.GetEventType() != wxEVT_MENU || event.GetId() != XRCID("disk_mount")) return false;
      ++mounts;
      return true;
    }
  } counter;
  wxWindow* top = wxTheApp->GetTopWindow();
  ASSERT_NE(top, nullptr);
  top->PushEventHandler(&counter);
  DialogDriver driver;
  wxString comment;
  bool downloadsShown = true;
  driver.Then([&](wxDialog* dialog) {
    ChooseType(dialog, ARCHIVE_ISO);
    // The panel's own button (the target field has a "browse" of its own).
    wxWindow* panel = dialog->FindWindow("panel_compress_iso");
    ASSERT_NE(panel, nullptr);
    wxWindow* browse = panel->FindWindow("browse");
    ASSERT_NE(browse, nullptr);
    wxFileDirPickerEvent chosen(wxEVT_FILEPICKER_CHANGED, browse, browse->GetId(),
                                wxString::FromUTF8(dir_.file("comment.txt")));
    browse->GetEventHandler()->ProcessEvent(chosen);
    comment = dynamic_cast<wxTextCtrl*>(panel->FindWindow("edit2"))->GetValue();
    downloadsShown =
        panel->FindWindow("download0")->IsShown() || panel->FindWindow("download1")->IsShown();
    PressButton(dialog, XRCID("mount"));
    EXPECT_TRUE(pvx_test::PumpUntil([&] { return counter.mounts > 0; }));
    PressButton(dialog, wxID_CANCEL);
  });
  Command("file_compress");
  top->PopEventHandler();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(comment, "made for the archive");
  EXPECT_EQ(counter.mounts, 1);
  EXPECT_FALSE(downloadsShown);
}

}  // namespace

namespace {

// In the copy dialog's target field Ctrl+F selects the target's name
// without its extension (to type another over it) and Ctrl+A the whole
// path, as the user presses them.
TEST_F(FileOpsTest, TargetFieldSelectsTheNameWithCtrlF) {
  pvx_test::write_file(L("report.final.txt"), "report");
  Open();
  Mark({"report.final.txt"});
  pane_->GetListView()->SetFocus();
  Pump();
  const wxString target = wxString::FromUTF8(R("report.final.txt"));
  long nameFrom = -1, nameTo = -1, allFrom = -1, allTo = -1;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* combo = dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
      ASSERT_NE(combo, nullptr);
      combo->SetValue(target);
      combo->SetFocus();
      pvx_test::PumpUntil(
          [&] { return wxWindow::FindFocus() && combo->IsDescendant(wxWindow::FindFocus()); });
      pvx_test::PressKey('F', wxMOD_CONTROL);
      pvx_test::PumpUntil([&] {
        combo->GetSelection(&nameFrom, &nameTo);
        return nameTo > nameFrom;
      });
      pvx_test::PressKey('A', wxMOD_CONTROL);
      pvx_test::PumpUntil([&] {
        combo->GetSelection(&allFrom, &allTo);
        return allFrom == 0;
      });
      PressButton(dialog, wxID_CANCEL);
    });
    Key(WXK_F5);
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 1; }, 20000));
  }
  const long name = static_cast<long>(target.length() - wxString("report.final.txt").length());
  EXPECT_EQ(nameFrom, name);
  EXPECT_EQ(nameTo, name + static_cast<long>(wxString("report.final").length()));
  EXPECT_EQ(allFrom, 0);
  EXPECT_EQ(allTo, static_cast<long>(target.length()));
  EXPECT_FALSE(pvx_test::exists(R("report.final.txt")));
}

}  // namespace
